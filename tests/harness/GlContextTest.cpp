/*
 * Checks the version and profile of the headless context, then which way up pictures land in
 * memory. The drawing test fills the upper-left quarter of an 8 × 8 texture with red, reads the
 * texture back and compares every pixel. Both tests run in the suite's one context, so GL state
 * that a test changes would reach the next.
 */
#include "harness/GlContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmo::test {
namespace {

using HeadlessGl = GlTest;

TEST_F(HeadlessGl, IsCoreProfile45) {
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // Joins the version into one number, so 4.5 gives 45 and a newer 4.6 gives 46 and passes too.
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// compile the caller's link check ends the test.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

// With the upper-left clip convention, the top of the picture (canvas y = 0) is row 0 in memory.
TEST_F(HeadlessGl, UpperLeftClipPutsTheTopInRowZero) {
    constexpr int size = 8;
    GLuint texture = 0, framebuffer = 0, vao = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, size, size);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    ASSERT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // A quad over the canvas square (0, 0)..(0.5, 0.5), y down, mapped to clip space as the
    // renderer maps it: x' = 2x − 1, y' = 1 − 2y.
    const char* vertex = R"(#version 450 core
        const vec2 corners[4] = vec2[](vec2(0, 0), vec2(0.5, 0), vec2(0, 0.5), vec2(0.5, 0.5));
        void main() {
            vec2 p = corners[gl_VertexID];
            gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
        })";
    const char* fragment = R"(#version 450 core
        layout(location = 0) out vec4 color;
        void main() { color = vec4(1.0, 0.0, 0.0, 1.0); })";
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    // The canvas top maps to y' = 1, which this convention places at row 0. The quad spans y' from
    // 1 down to 0, so it fills rows 0 to 3; with the lower-left convention it would fill rows 4 to
    // 7.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glCreateVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const auto pixels = readTexture(texture, size, size);
    // Four bytes a pixel with red first: pixel 3 of row 2 is at (2 × 8 + 3) × 4 = 76.
    auto red = [&](int x, int row) { return pixels[(std::size_t(row) * size + x) * 4]; };
    for (int row = 0; row < size; ++row)
        for (int x = 0; x < size; ++x)
            EXPECT_EQ(red(x, row), (row < size / 2 && x < size / 2) ? 255 : 0) << "pixel " << x << ", row " << row;

    // Puts back the GL defaults, since the context outlives this test.
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

} // namespace
} // namespace velmo::test
