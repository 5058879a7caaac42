#include "app/views/Workspace.h"

#include "app/views/Lifecycle.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "harness/FakeDesk.h"
#include "render/views/RendererContext.h"
#include "render/views/SurfaceView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

namespace velmo {
namespace {

// The editor window over a real renderer, with the desktop's questions faked.
struct EditorWindow : ::testing::Test {
    static void SetUpTestSuite() { gpu = RendererContext::create(); }
    static void TearDownTestSuite() { gpu.reset(); }
    void SetUp() override {
        editor = std::make_unique<Editor>(&gpu->renderer(), [] { return gpu->makeCurrent(); });
        editor->attachDocuments(&desk);
        window = std::make_unique<Workspace>(*editor, *gpu);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        lifecycle.connect(*editor, window.get());
    }
    // The window's keys go to the editor only while it is the active window.
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        editor.reset();
    }
    void edit() {
        editor->update(editor->map().faces.at(0).id, [](Face& f) { f.name = "edited"; });
    }

    static inline std::unique_ptr<RendererContext> gpu;
    test::FakeDesk desk;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Workspace> window;
    Lifecycle lifecycle;
};

TEST_F(EditorWindow, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindowAndTheOutput) {
    edit();
    editor->setProjecting(true);
    desk.answer = DocumentHost::Choice::cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(desk.questions.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(editor->projecting());

    desk.answer = DocumentHost::Choice::discard;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor->projecting());
}

TEST_F(EditorWindow, TheWindowsKeysReachTheEditor) {
    activate();
    editor->setTool(Tool::polygon);
    editor->setDraft({Pin{Uuid::make(), {0.1, 0.1}}, Pin{Uuid::make(), {0.2, 0.1}}});
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(editor->draft().size(), 1u);
    editor->setEdge(1);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(editor->tool(), Tool::select);
    EXPECT_TRUE(editor->draft().empty());
    EXPECT_FALSE(editor->edge());

    // Space hides and shows the projection while projecting; a held Space toggles once.
    editor->setProjecting(true);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(editor->blackout());
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(window.get(), &held);
    EXPECT_FALSE(editor->blackout());

    // Arrows step the active corner by a canvas pixel, ten with Shift; Ctrl+arrow is not ours.
    const Face first = editor->map().faces.at(0);
    const Uuid corner = first.corners[0];
    editor->select(first.id);
    editor->setActive(corner);
    const Vec2 start = editor->map().vertices.at(corner);
    QTest::keyClick(window.get(), Qt::Key_Right);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ControlModifier);
    const Vec2 moved = editor->map().vertices.at(corner);
    EXPECT_NEAR((moved.x - start.x) * editor->map().size.width, 1, 1e-6);
    EXPECT_NEAR((moved.y - start.y) * editor->map().size.height, 10, 1e-6);

    // Delete removes the selected surface, but not in Play mode.
    editor->select(first.id);
    editor->show(true);
    editor->select(first.id);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(editor->map().faces.at(0).id, first.id);
    editor->show(false);
    editor->select(first.id);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_NE(editor->map().faces.at(0).id, first.id);

    // Return closes a shape of three points into a new surface.
    const std::size_t surfaces = editor->map().faces.size();
    editor->setTool(Tool::polygon);
    editor->setDraft(
        {Pin{Uuid::make(), {0.1, 0.1}}, Pin{Uuid::make(), {0.3, 0.1}}, Pin{Uuid::make(), {0.2, 0.3}}});
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(editor->map().faces.size(), surfaces + 1);

    // A text field keeps its keys.
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_FALSE(editor->blackout());
    EXPECT_EQ(field->text(), QStringLiteral(" "));
}

} // namespace
} // namespace velmo
