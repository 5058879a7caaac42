#include "app/views/Workspace.h"

#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "render/views/RendererContext.h"
#include "render/views/SurfaceView.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(Workspace, ShowsTheDarkEditorWindowWithItsPreview) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    applyTheme(*app);
    auto gpu = RendererContext::create();
    Editor editor(&gpu->renderer(), [&] { return gpu->makeCurrent(); });
    Workspace window(editor, *gpu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmo"));
    EXPECT_EQ(window.size(), QSize(1360, 820));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 60);
    EXPECT_EQ(window.palette().color(QPalette::Highlight), toQColor(Color::accent));
    // The preview keeps the canvas's proportions.
    const QSize preview = window.preview().size();
    EXPECT_NEAR(double(preview.width()) / preview.height(),
                editor.map().size.width / editor.map().size.height, 0.01);
}

} // namespace
} // namespace velmo
