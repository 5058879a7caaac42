// The overlay widget on a real preview stage under X: a corner dragged with the mouse through the
// window system moves the document and leaves one undo step; a window that disappears mid-drag
// still closes the step; the projector's copy takes no clicks and shows no cursor.

#include "editor/views/GuideView.h"

#include "document/HandMap.h"
#include "render/views/RendererContext.h"
#include "render/views/SurfaceView.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

// Member order matters here. The editor keeps the renderer's address and a callback into gpu, and
// the view is a child of window. Destruction runs in reverse, so window deletes the view while the
// editor and the GL context still exist.
struct Preview : ::testing::Test {
    std::unique_ptr<RendererContext> gpu = RendererContext::create();
    Editor editor{&gpu->renderer(), [this] { return gpu->makeCurrent(); }};
    HandMap hand{{1920, 1080}};
    Uuid corner;
    QWidget window;
    SurfaceView* view = nullptr;

    void SetUp() override {
        hand.rect({0.25, 0.25}, {0.75, 0.75});
        corner = hand.map.faces.back().corners[0];
        editor.setMap(hand.map);
        editor.previousSizeChanged();
        editor.select(std::nullopt);
        window.resize(800, 450);
        view = new SurfaceView(editor, *gpu, false, &window);
        view->setGeometry(0, 0, 800, 450);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Scales a normalised canvas point to window pixels and truncates, so 0.25 of 450 gives 112
    // rather than 112.5.
    QPoint at(Vec2 p) const { return QPoint(int(p.x * 800), int(p.y * 450)); }
};

TEST_F(Preview, DraggingACornerMovesItAsOneUndoStep) {
    GuideView* overlay = view->findChild<GuideView*>();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), view->rect());
    QWindow* w = window.windowHandle();
    // The press lands slightly off the corner, which must still be picked up within the overlay's
    // reach.
    const QPoint from = at({0.25, 0.25}) + QPoint(2, 1);
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(w, from + QPoint(10 * step, 5 * step));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(40, 20));

    EXPECT_EQ(editor.selected(), hand.map.faces.back().id);
    EXPECT_EQ(editor.active(), corner);
    const Vec2 moved = editor.map().vertices.at(corner);
    // The corner ends exactly under the pointer, without keeping the offset of the press: 200 + 2
    // + 40 = 242 pixels across and 112 + 1 + 20 = 133 down.
    EXPECT_NEAR(moved.x, (200 + 2 + 40) / 800.0, 1e-9);
    EXPECT_NEAR(moved.y, (112 + 1 + 20) / 450.0, 1e-9);
    EXPECT_FALSE(editor.stepOpen());
    ASSERT_TRUE(editor.canUndo());
    // A single undo must restore the whole map and leave nothing more to undo, which shows that
    // the four moves were merged into one step.
    editor.undo(false);
    EXPECT_EQ(editor.map(), hand.map);
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(Preview, AWindowHiddenMidDragClosesTheStep) {
    QWindow* w = window.windowHandle();
    const QPoint from = at({0.75, 0.75});
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, from + QPoint(-30, -30));
    // Without a running gesture the hide below would prove nothing.
    ASSERT_TRUE(editor.gesturing());
    // No mouse release is ever sent, so hiding the window has to close the step by itself and keep
    // the change undoable.
    window.hide();
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_TRUE(editor.canUndo());
}

TEST_F(Preview, TheProjectorCopyTakesNoClicksAndHidesTheCursor) {
    SurfaceView projector(editor, *gpu, true);
    GuideView* copy = projector.findChild<GuideView*>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(copy->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(copy->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(copy->guide().output());
}

} // namespace
} // namespace velmo
