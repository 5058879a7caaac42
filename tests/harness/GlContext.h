#pragma once
// GL tests: GlTest makes one headless context per test suite and keeps it current.

#include "harness/EglContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace velmo::test {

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
