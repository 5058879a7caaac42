#pragma once
// One renderer for a whole suite of GL tests: building its programs is the slow part, so the suite
// builds them once and every case says why when they failed to build.

#include "harness/GlContext.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace velmo::test {

class RendererTest : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (!context_) return;
        try {
            renderer_ = std::make_unique<Renderer>();
        } catch (const RendererError& error) {
            failure_ = error.what();
        }
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        GlTest::TearDownTestSuite();
    }
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer_) << failure_;
    }

    static inline std::unique_ptr<Renderer> renderer_;
    static inline std::string failure_;
};

} // namespace velmo::test
