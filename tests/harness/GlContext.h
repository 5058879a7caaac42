#pragma once
// A headless OpenGL 4.5 core context for tests: EGL on Mesa's surfaceless platform, no display
// server needed. GlTest makes one per test suite and keeps it current.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmo::test {

class GlContext {
public:
    // Creates and makes current a 4.5 core context; `error` says why when it fails.
    static std::unique_ptr<GlContext> create(std::string& error);
    ~GlContext();
    void makeCurrent();

private:
    GlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::unique_ptr<GlContext> context_;
    static std::string error_;
};

// Reads back an RGBA8 texture, rows in memory order (row 0 first).
std::vector<unsigned char> readTexture(GLuint texture, int width, int height);

} // namespace velmo::test
