// The application's renderer context on the display the test run provides: an OpenGL 4.5 core
// context shared with the views, in which the renderer is prepared and draws.

#include "render/views/RendererContext.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(RendererContext, PreparesTheRendererInASharedCoreContext) {
    std::unique_ptr<RendererContext> gpu;
    try {
        gpu = RendererContext::create();
    } catch (const RendererError& failure) {
        FAIL() << failure.what();
    }
    EXPECT_EQ(gpu->context().shareContext(), QOpenGLContext::globalShareContext());
    EXPECT_EQ(gpu->context().format().profile(), QSurfaceFormat::CoreProfile);
    ASSERT_TRUE(gpu->makeCurrent());
    const auto target = RenderTarget::make(16, 16);
    ASSERT_TRUE(target);
    EXPECT_TRUE(gpu->renderer().render({&*target}, {}, 0, MusicFrame{}, false, false));
}

} // namespace
} // namespace velmo
