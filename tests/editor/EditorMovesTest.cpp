// Moving corners, groups and handles over small hand-built maps: shared and locked corners, the
// canvas limits of a group, the handle rules, merges and arrow-key steps, with their messages.
// Every refusal leaves the document's bytes as they were.

#include "document/FaceGeometry.h"
#include "document/HandMap.h"
#include "editor/Editor.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

// Two surfaces side by side sharing the edge x = 0.5, and a third apart.
struct Moves : ::testing::Test {
    Editor editor{nullptr};
    HandMap hand{{1920, 1080}};
    Uuid topMiddle, bottomMiddle;
    Face left, right, apart;

    void SetUp() override {
        const Uuid a = hand.vertex({0.2, 0.2}), d = hand.vertex({0.2, 0.6});
        topMiddle = hand.vertex({0.5, 0.2});
        bottomMiddle = hand.vertex({0.5, 0.6});
        const Uuid b = hand.vertex({0.8, 0.2}), c = hand.vertex({0.8, 0.6});
        left = hand.face({a, topMiddle, bottomMiddle, d});
        right = hand.face({topMiddle, b, c, bottomMiddle});
        apart = hand.rect({0.85, 0.7}, {0.95, 0.9});
        editor.setMap(hand.map);
        editor.previousSizeChanged();
        editor.select(left.id);
    }
    Vec2 at(const Uuid& corner) const { return editor.map().vertices.at(corner); }
    std::string bytes() const { return editor.map().encode(); }
    void lock(const Face& f) {
        MapFile map = editor.map();
        for (Face& g : map.faces)
            if (g.id == f.id) g.locked = true;
        editor.setMap(map);
    }
    const Face& stored(const Face& f) const {
        for (const Face& g : editor.map().faces)
            if (g.id == f.id) return g;
        throw std::logic_error("no such surface");
    }
};

TEST_F(Moves, ASharedCornerMovesEverySurfaceThatUsesIt) {
    editor.setMessage("Keep the corners in order.");
    editor.move(topMiddle, {0.55, 0.15});
    EXPECT_EQ(at(topMiddle), (Vec2{0.55, 0.15}));
    EXPECT_EQ(editor.message(), "");
    EXPECT_EQ(editor.map().points(stored(right))[0], (Vec2{0.55, 0.15}));
    // Clamped into the canvas.
    editor.move(topMiddle, {0.5, -0.3});
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0}));
}

TEST_F(Moves, ACornerMoveThatBreaksASurfaceOrALockIsRefused) {
    const struct {
        const char* what;
        bool lockRight;
        Vec2 to;
        const char* message;
    } cases[] = {
        {"folds the left surface", false, {0.1, 0.2}, "Keep the corners in order."},
        {"folds the right surface", false, {0.9, 0.4}, "Keep the corners in order."},
        {"not a number", false, {std::nan(""), 0.2}, "Keep the corners in order."},
        {"a locked neighbour", true, {0.52, 0.2}, "A locked surface shares this corner."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.lockRight) lock(right);
        const std::string before = bytes();
        editor.move(topMiddle, c.to);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(editor.message(), c.message);
    }
    editor.move(Uuid::make(), {0.5, 0.5});
    EXPECT_EQ(editor.message(), "Keep the corners in order.");
}

TEST_F(Moves, AGroupMovesTogetherAndStopsAtTheCanvasEdge) {
    const SurfaceMove group(editor.map(), stored(left));
    editor.translate(group, {0.1, 0}); // no step open: nothing
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0.2}));

    editor.beginGesture();
    editor.translate(group, {0.1, 0.05});
    EXPECT_NEAR(at(topMiddle).x, 0.6, 1e-12);
    EXPECT_NEAR(at(bottomMiddle).y, 0.65, 1e-12);
    EXPECT_EQ(editor.map().points(stored(apart))[0], (Vec2{0.85, 0.7})); // not connected
    // Measured from the start, and stopped at the right edge while y follows.
    editor.translate(group, {0.5, 0.1});
    EXPECT_NEAR(editor.map().points(stored(right))[1].x, 1, 1e-12);
    EXPECT_NEAR(at(topMiddle).y, 0.3, 1e-12);
    const std::string atEdge = bytes();
    editor.setMessage("kept");
    editor.translate(group, {0.7, 0.1});
    EXPECT_EQ(bytes(), atEdge);
    EXPECT_EQ(editor.message(), "kept"); // nothing moved: the message stays
    editor.end();
    editor.undo(false);
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0.2})); // the drag was one step
}

TEST_F(Moves, AGroupWithALockedMemberOrNoRoomDoesNotMove) {
    lock(right);
    editor.beginGesture();
    const std::string before = bytes();
    editor.translate(SurfaceMove(editor.map(), stored(left)), {0.05, 0});
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(editor.message(), "Unlock the linked surfaces to move them together.");
    editor.end();

    HandMap full;
    const Face canvas = full.rect({0, 0}, {1, 1});
    editor.setMap(full.map);
    editor.select(canvas.id);
    editor.beginGesture();
    editor.translate(SurfaceMove(editor.map(), stored(canvas)), {0.3, -0.2});
    EXPECT_EQ(editor.message(), "This object fills the canvas. Move a corner inward to make room.");
    EXPECT_EQ(editor.map(), full.map);
    editor.end();

    // A surface the move was not made for, another tool, or Play: silently nothing.
    editor.setMap(hand.map);
    editor.select(apart.id);
    editor.setMessage("");
    editor.beginGesture();
    editor.translate(SurfaceMove(editor.map(), stored(left)), {0.01, 0});
    editor.setPlaying(true);
    editor.translate(SurfaceMove(editor.map(), stored(apart)), {0.01, 0});
    EXPECT_EQ(editor.map(), hand.map);
    EXPECT_EQ(editor.message(), "");
}

TEST_F(Moves, BendPinsKeepSharedEdgesStraightAndTheGridUnfolded) {
    // Left's right edge (1) is shared; its top edge (0) and centre (4) are free.
    const std::string before = bytes();
    editor.moveControl(Control::bend(1), {0.55, 0.4});
    EXPECT_EQ(editor.message(), "Shared edges stay straight. Move a shared corner instead.");
    EXPECT_EQ(bytes(), before);

    // The centre pin moves even so: its offset is the local point's distance from the pin.
    editor.moveControl(Control::bend(4), {0.37, 0.42});
    EXPECT_EQ(editor.message(), "");
    ASSERT_TRUE(stored(left).bends);
    EXPECT_NEAR((*stored(left).bends)[4].x, 0.17 / 0.3 - 0.5, 1e-9);
    EXPECT_NEAR((*stored(left).bends)[4].y, 0.22 / 0.4 - 0.5, 1e-9);

    // Pulled past the top edge the grid would fold.
    const std::string bent = bytes();
    editor.moveControl(Control::bend(4), {0.35, 0.05});
    EXPECT_EQ(editor.message(), "Keep the grid inside the frame without folding it.");
    EXPECT_EQ(bytes(), bent);

    // Off the canvas: placed at the nearest canvas point first.
    editor.moveControl(Control::bend(0), {0.35, -0.5});
    EXPECT_EQ(editor.message(), "");
    EXPECT_NEAR((*stored(left).bends)[0].y, -0.5, 1e-9);
    EXPECT_TRUE(editor.map().valid());
}

TEST_F(Moves, OutlineAndCutOutPointsStayOnTheSurfaceAndUncrossed) {
    MapFile map = editor.map();
    Face& f = map.faces[0];
    f.outline = std::vector<Vec2>{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    f.cuts = {{{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}}};
    editor.setMap(map);
    const std::string before = bytes();

    const struct {
        const char* what;
        Control control;
        Vec2 to;
        const char* message;
    } refused[] = {
        {"outline point off the surface", Control::outline(0), {0.1, 0.1}, "Use Warp to extend the frame."},
        {"outline crossing itself", Control::outline(0), {0.48, 0.55}, "Keep the path from crossing itself."},
        {"cut-out crossing itself",
         Control::cut(0, 0),
         {0.395, 0.4},
         "Keep the cutout from crossing itself."},
        {"cut-out point off the surface", Control::cut(0, 0), {0.1, 0.1}, ""},
        {"no such point", Control::cut(0, 4), {0.3, 0.3}, "unchanged"},
        {"no such cut-out", Control::cut(1, 0), {0.3, 0.3}, "unchanged"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        editor.setMessage("unchanged");
        editor.moveControl(c.control, c.to);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(editor.message(), c.message);
    }

    editor.moveControl(Control::outline(0), {0.25, 0.25});
    EXPECT_NEAR((*stored(left).outline)[0].x, 0.05 / 0.3, 1e-9);
    editor.moveControl(Control::cut(0, 2), {0.35, 0.5});
    EXPECT_NEAR(stored(left).cuts[0][2].x, 0.5, 1e-9);
    EXPECT_NEAR(stored(left).cuts[0][2].y, 0.75, 1e-9);
    EXPECT_TRUE(editor.map().valid());
}

TEST_F(Moves, TheEmitterDraggedOffTheSurfaceLandsOnItsBoundary) {
    MapFile map = editor.map();
    map.faces[0].selectLibrary(MaterialLibrary::particles);
    map.faces[0].particles = ParticleSettings(ParticlePreset::fountain);
    map.faces[0].particles->pointSource = true;
    editor.setMap(map);
    ASSERT_TRUE(editor.position(Control::emitter(), stored(left)));
    editor.moveControl(Control::emitter(), {0.05, 0.4});
    const Vec2f origin = stored(left).particles->origin;
    EXPECT_FLOAT_EQ(origin.x, 0);
    EXPECT_NEAR(origin.y, 0.5, 1e-6);
    editor.moveControl(Control::emitter(), {0.35, 0.3});
    EXPECT_NEAR(stored(left).particles->origin.x, 0.5, 1e-6);

    // Locked or hidden surfaces keep their handles.
    lock(left);
    const std::string before = bytes();
    editor.moveControl(Control::emitter(), {0.3, 0.3});
    EXPECT_EQ(bytes(), before);
}

TEST_F(Moves, AMergedCornerJoinsTheTargetAndBecomesActive) {
    // The apart surface's top-left corner dropped onto the right surface's bottom-right corner.
    HandMap two;
    const Face a = two.rect({0.1, 0.1}, {0.4, 0.4});
    const Face b = two.rect({0.42, 0.42}, {0.7, 0.7});
    editor.setMap(two.map);
    editor.select(b.id);
    editor.setMessage("kept");
    editor.beginGesture();
    editor.merge(b.corners[0], a.corners[2]);
    editor.end();
    EXPECT_EQ(stored(b).corners[0], a.corners[2]);
    EXPECT_FALSE(editor.map().vertices.contains(b.corners[0]));
    EXPECT_EQ(editor.map().vertices.size(), 7u);
    EXPECT_EQ(editor.active(), a.corners[2]);
    EXPECT_EQ(editor.message(), "kept");
    EXPECT_TRUE(editor.map().valid());

    // Refused without a word: into a corner of the same surface, itself, an unknown corner, a
    // locked surface's corner.
    const std::string before = bytes();
    editor.merge(b.corners[1], b.corners[2]);
    editor.merge(b.corners[1], b.corners[1]);
    editor.merge(b.corners[1], Uuid::make());
    EXPECT_EQ(bytes(), before);
    lock(b);
    const std::string locked = bytes();
    editor.merge(b.corners[1], a.corners[1]);
    EXPECT_EQ(bytes(), locked);
    EXPECT_EQ(editor.message(), "kept");
}

TEST_F(Moves, ACornerMergedOntoASharedCornerJoinsAllThree) {
    // The apart surface's top-left corner dropped on the corner left and right already share.
    editor.select(apart.id);
    editor.beginGesture();
    editor.merge(apart.corners[0], topMiddle);
    editor.end();
    for (const Face* f : {&left, &right, &apart}) {
        const auto& corners = stored(*f).corners;
        EXPECT_EQ(std::count(corners.begin(), corners.end(), topMiddle), 1);
    }
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0.2})); // the target stays where it was
    EXPECT_EQ(editor.map().vertices.size(), 9u);
    EXPECT_EQ(editor.active(), topMiddle);
    EXPECT_TRUE(editor.map().valid());
    editor.undo(false);
    EXPECT_EQ(editor.map(), hand.map);
}

TEST_F(Moves, ArrowKeysMoveTheHandleElseTheCornerElseTheSurface) {
    // The surface: one step per press, of the pixels over the canvas size.
    editor.nudge({10, 0});
    EXPECT_NEAR(at(topMiddle).x, 0.5 + 10.0 / 1920, 1e-12);
    EXPECT_FALSE(editor.stepOpen());
    editor.undo(false);
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0.2}));

    // The active corner.
    editor.setActive(topMiddle);
    editor.nudge({0, 10});
    EXPECT_NEAR(at(topMiddle).y, 0.2 + 10.0 / 1080, 1e-12);
    EXPECT_EQ(at(bottomMiddle), (Vec2{0.5, 0.6}));

    // A picked handle comes first.
    editor.setControl(Control::bend(4));
    editor.nudge({-3, 0});
    ASSERT_TRUE(stored(left).bends);
    EXPECT_NEAR((*stored(left).bends)[4].x, -3.0 / 1920 / 0.3, 1e-6);
    EXPECT_NEAR(at(topMiddle).y, 0.2 + 10.0 / 1080, 1e-12);

    // Warp with neither handle nor corner, Play, another tool, a refused step: nothing recorded.
    const struct {
        const char* what;
        std::function<void()> setUp;
    } nothing[] = {
        {"warp tool", [&] { editor.setTool(Tool::warp); }},
        {"play", [&] { editor.select(left.id), editor.setPlaying(true); }},
        {"draw tool", [&] { editor.setTool(Tool::draw); }},
        {"locked group", [&] { editor.select(left.id), lock(right); }},
    };
    for (const auto& c : nothing) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const std::string before = bytes();
        editor.previousSizeChanged();
        editor.nudge({1, 0});
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(editor.canUndo());
        editor.setPlaying(false);
    }
}

TEST_F(Moves, ANudgeInsideADragJoinsItsStep) {
    editor.beginGesture();
    editor.move(topMiddle, {0.52, 0.2});
    editor.setActive(topMiddle);
    editor.nudge({1, 0});
    EXPECT_TRUE(editor.gesturing());
    editor.end();
    editor.undo(false);
    EXPECT_EQ(at(topMiddle), (Vec2{0.5, 0.2}));
}

} // namespace
} // namespace velmo
