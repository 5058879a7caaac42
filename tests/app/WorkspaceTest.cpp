#include "app/views/Workspace.h"

#include "app/WorkspaceRules.h"
#include "app/views/Lifecycle.h"
#include "app/views/Palette.h"
#include "app/views/SurfaceList.h"
#include "editor/Editor.h"
#include "harness/FakeDesk.h"
#include "render/views/RendererContext.h"
#include "render/views/SurfaceView.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QToolButton>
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
    static void SetUpTestSuite() {
        // The application's look and icons, as the program sets them.
        applyTheme(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        gpu = RendererContext::create();
    }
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

namespace velmo {
namespace {

using EditorWindowList = EditorWindow;

TEST_F(EditorWindowList, ShowsLightStudyAndEditsThroughTheList) {
    QListView& list = window->surfaceList();
    const MapFile& map = editor->map();
    ASSERT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.model()->index(0, 0).data().toString().toStdString(), map.faces[2].name);

    // A click on a row selects its surface.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(1, 0)).center());
    EXPECT_EQ(editor->selected(), map.faces[1].id);
    EXPECT_EQ(window->hintLine().text().toStdString(), hint(*editor));

    // Dropping the top row below the bottom one sends it to the back.
    const Uuid front = map.faces[2].id;
    std::unique_ptr<QMimeData> dragged(list.model()->mimeData({list.model()->index(0, 0)}));
    const QRect bottom = list.visualRect(list.model()->index(2, 0));
    auto& surfaces = static_cast<SurfaceList&>(list);
    EXPECT_TRUE(surfaces.dropRows(*dragged, QPoint(bottom.center().x(), bottom.bottom() - 2)));
    EXPECT_EQ(editor->map().faces[0].id, front);
    EXPECT_EQ(list.model()->index(2, 0).data().toString().toStdString(), editor->map().faces[0].name);

    // The context menu of the bottom row: it cannot move further back.
    std::unique_ptr<QMenu> menu(surfaces.contextMenu(2));
    std::vector<std::pair<std::string, bool>> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items.push_back({action->text().toStdString(), action->isEnabled()});
    EXPECT_EQ(
        items,
        (std::vector<std::pair<std::string, bool>>{
            {"Move Up", true}, {"Move Down", false}, {"Bring to Front", true}, {"Send to Back", false}}));
    menu->actions().front()->trigger();
    EXPECT_EQ(editor->map().faces[1].id, front);

    // Tools: the hint line follows, and a refusal shows in orange.
    editor->setTool(Tool::draw);
    EXPECT_EQ(window->hintLine().text(), QStringLiteral("Click corner 1 of 4 around the face. Esc cancels."));
    editor->setTool(Tool::polygon);
    EXPECT_EQ(window->hintLine().text(),
              QStringLiteral("Click around any shape. Press Return or click the first point to close it."));
    editor->setMessage("Keep the corners in order.");
    EXPECT_EQ(window->hintLine().text(), QStringLiteral("Keep the corners in order."));
    EXPECT_EQ(window->hintLine().palette().color(QPalette::WindowText).red(), 255);
}

TEST_F(EditorWindowList, HeaderControlsNeverTakeTheKeyboardFocus) {
    for (QToolButton* control : window->findChildren<QToolButton*>())
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->text().toStdString();
}

// The bounding box of the light pixels a widget paints: its glyph over the dark panel.
QRect glyph(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(EditorWindowList, TheHeadersIconButtonsDrawTheirIconsAtFullSize) {
    for (const char* tip : {"Add a surface", "Undo", "Redo"}) {
        SCOPED_TRACE(tip);
        QToolButton* control = nullptr;
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String(tip)) control = b;
        ASSERT_TRUE(control);
        // Breeze draws these glyphs across more than half the icon's square (11 of 16 for the plus);
        // a button too small for its padding shrinks the icon to a speck.
        const QRect box = glyph(*control);
        EXPECT_GE(std::max(box.width(), box.height()), control->iconSize().width() * 5 / 8)
            << box.width() << " x " << box.height();
    }
}

} // namespace
} // namespace velmo
