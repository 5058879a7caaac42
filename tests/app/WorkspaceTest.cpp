#include "app/views/Palette.h"
#include "app/views/Workspace.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(Workspace, ShowsTheDarkEditorWindow) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_TRUE(app);
    applyTheme(*app);
    Workspace window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmo"));
    EXPECT_EQ(window.size(), QSize(1360, 820));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 60);
    EXPECT_EQ(window.palette().color(QPalette::Highlight), toQColor(Color::accent));
}

} // namespace
} // namespace velmo
