/*
 * Shares one context among the tests of a suite: it is made before the first, made current again
 * before each, and destroyed after the last.
 */
#include "harness/GlContext.h"

#include <vector>

namespace velmo::test {

std::unique_ptr<GlContext> GlTest::context_;
std::string GlTest::error_;

void GlTest::SetUpTestSuite() {
    // A failure is kept in error_ and reported by SetUp, so each test names the reason.
    if (!context_) context_ = GlContext::create(error_);
}

void GlTest::TearDownTestSuite() {
    context_.reset();
}

void GlTest::SetUp() {
    ASSERT_TRUE(context_) << "headless OpenGL: " << error_;
    context_->makeCurrent();
}

std::vector<unsigned char> readTexture(GLuint texture, int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    return pixels;
}

} // namespace velmo::test
