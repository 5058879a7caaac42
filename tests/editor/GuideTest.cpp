// The overlay's pointer logic over a real editor without a window: what a press hits, where the
// pointer snaps, how each tool's press, drag and release become edits and one undo step, the Alt
// paths, and gestures that end without their mouse-up. The view is 1000 by 500 points over a
// canvas of 1000 by 1000 pixels, so point distances differ between the axes.

#include "editor/Guide.h"

#include "document/HandMap.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

constexpr Vec2 view{1000, 500};

// A view point `dx`, `dy` points away from a normalised point.
Vec2 at(Vec2 p, double dx = 0, double dy = 0) {
    return {p.x * view.x + dx, p.y * view.y + dy};
}

struct Overlay : ::testing::Test {
    Editor editor{nullptr};
    Guide guide{editor, false};
    HandMap hand{{1000, 1000}};
    // Two surfaces side by side sharing the edge x = 0.5, and one apart on the right.
    Uuid a, topMiddle, bottomMiddle, d, b, c;
    Uuid left, right, apart;

    void SetUp() override {
        a = hand.vertex({0.2, 0.2});
        topMiddle = hand.vertex({0.5, 0.2});
        bottomMiddle = hand.vertex({0.5, 0.6});
        d = hand.vertex({0.2, 0.6});
        b = hand.vertex({0.7, 0.2});
        c = hand.vertex({0.7, 0.6});
        left = hand.face({a, topMiddle, bottomMiddle, d}).id;
        right = hand.face({topMiddle, b, c, bottomMiddle}).id;
        apart = hand.rect({0.8, 0.7}, {0.95, 0.9}).id;
        guide.resize(view);
        install();
    }
    void install() {
        editor.setMap(hand.map);
        editor.previousSizeChanged();
        editor.select(std::nullopt);
    }
    Face& stored(const Uuid& id) {
        for (Face& f : hand.map.faces)
            if (f.id == id) return f;
        throw std::logic_error("no such surface");
    }
    const Face& live(const Uuid& id) const {
        for (const Face& f : editor.map().faces)
            if (f.id == id) return f;
        throw std::logic_error("no such surface");
    }
    Vec2 pos(const Uuid& corner) const { return editor.map().vertices.at(corner); }
    void click(Vec2 p, bool alt = false) {
        guide.mouseDown(p, alt);
        guide.mouseUp(p, alt);
    }
    // Press, drag through `to` and release there; the undo steps it recorded.
    int drag(Vec2 from, Vec2 to, bool alt = false) {
        int steps = 0;
        const auto count = QObject::connect(&editor, &Editor::historyChanged, [&] { ++steps; });
        guide.mouseDown(from, alt);
        guide.mouseDragged((from + to) / 2, alt);
        guide.mouseDragged(to, alt);
        guide.mouseUp(to, alt);
        QObject::disconnect(count);
        EXPECT_FALSE(editor.stepOpen());
        return steps;
    }
    // Makes `id` a particle surface with its emitter at local `origin`.
    void emitter(const Uuid& id, Vec2f origin, float direction, float aspect = 1) {
        Face& f = stored(id);
        f.material = MaterialLibrary::particles;
        ParticleSettings settings(ParticlePreset::fountain);
        settings.pointSource = true;
        settings.origin = origin;
        settings.direction = direction;
        f.particles = settings;
        f.aspect = aspect;
        install();
        editor.select(id);
    }
};

TEST_F(Overlay, HoverSnapsOntoTheNearestEligibleCornerOnlyWhereSnappingApplies) {
    stored(apart).outline = std::vector<Vec2>{{0, 0}, {1, 0}, {0.5, 1}};
    const Uuid hidden = hand.rect({0.05, 0.05}, {0.1, 0.1}).id;
    stored(hidden).visible = false;
    install();
    struct Case {
        const char* what;
        Tool tool;
        bool snapping, alt;
        Vec2 pointer;
        std::optional<Uuid> snap;
    };
    const Case cases[] = {
        {"10 points from a corner", Tool::draw, true, false, at({0.2, 0.2}, 10, 0), a},
        {"11 points is too far", Tool::draw, true, false, at({0.2, 0.2}, 0, 11.001), std::nullopt},
        {"polygon tool", Tool::polygon, true, false, at({0.5, 0.6}, -3, 4), bottomMiddle},
        {"the nearer of two corners", Tool::draw, true, false, at({0.7, 0.2}, -6, 0), b},
        {"Alt held", Tool::draw, true, true, at({0.2, 0.2}, 2, 0), std::nullopt},
        {"snapping off", Tool::draw, false, false, at({0.2, 0.2}, 2, 0), std::nullopt},
        {"mask tool", Tool::mask, true, false, at({0.2, 0.2}, 2, 0), std::nullopt},
        {"select tool without a drag", Tool::select, true, false, at({0.2, 0.2}, 2, 0), std::nullopt},
        {"freeform outline", Tool::draw, true, false, at({0.8, 0.7}, 2, 0), std::nullopt},
        {"hidden surface", Tool::draw, true, false, at({0.05, 0.05}, 2, 0), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        editor.setTool(k.tool);
        editor.setSnapping(k.snapping);
        guide.mouseMoved(k.pointer, k.alt);
        EXPECT_EQ(editor.snap(), k.snap);
        ASSERT_TRUE(editor.pointer());
        const Vec2 expected = k.snap ? pos(*k.snap) : Vec2{k.pointer.x / view.x, k.pointer.y / view.y};
        EXPECT_NEAR(editor.pointer()->x, expected.x, 1e-12);
        EXPECT_NEAR(editor.pointer()->y, expected.y, 1e-12);
    }
    // Off the view the pointer is clamped onto the canvas; leaving the view clears it.
    editor.setTool(Tool::select);
    guide.mouseMoved({-40, 900}, false);
    EXPECT_EQ(editor.pointer(), (Vec2{0, 1}));
    guide.mouseExited();
    EXPECT_FALSE(editor.pointer());
}

TEST_F(Overlay, CornerDragMovesTheSharedVertexAsOneStep) {
    editor.select(left);
    EXPECT_EQ(drag(at({0.5, 0.2}, 4, 0), at({0.55, 0.1})), 1);
    EXPECT_EQ(pos(topMiddle), (Vec2{0.55, 0.1}));
    EXPECT_EQ(editor.map().points(live(right))[0], (Vec2{0.55, 0.1}));
    EXPECT_EQ(editor.selected(), left);
    EXPECT_EQ(editor.active(), topMiddle);
    EXPECT_FALSE(editor.stepOpen());
    editor.undo(false);
    EXPECT_EQ(pos(topMiddle), (Vec2{0.5, 0.2}));

    // The corner's surface is selected by the press; an unselected surface's own corner too.
    EXPECT_EQ(drag(at({0.7, 0.6}), at({0.72, 0.62})), 1);
    EXPECT_EQ(editor.selected(), right);
}

TEST_F(Overlay, CornerDragSnapsAndMergesOnlyUnderTheSelectToolWithoutAlt) {
    const Uuid near = hand.rect({0.75, 0.25}, {0.78, 0.3}).id;
    install();
    const Uuid target = live(near).corners[0];
    const std::size_t vertices = editor.map().vertices.size();
    // Warp tool and Alt: the corner lands where the pointer is, no merge.
    editor.select(right);
    editor.setTool(Tool::warp);
    EXPECT_EQ(drag(at({0.7, 0.2}), at({0.75, 0.25}, -5, 0)), 1);
    EXPECT_EQ(editor.map().vertices.size(), vertices);
    EXPECT_NEAR(pos(b).x, 0.745, 1e-12);
    editor.undo(false);
    editor.setTool(Tool::select);
    EXPECT_EQ(drag(at({0.7, 0.2}), at({0.75, 0.25}, -5, 0), true), 1);
    EXPECT_EQ(editor.map().vertices.size(), vertices);
    editor.undo(false);

    // Select tool: 5 points off the other corner snaps onto it and the release joins them.
    EXPECT_EQ(drag(at({0.7, 0.2}), at({0.75, 0.25}, -5, 0)), 1);
    EXPECT_EQ(editor.map().vertices.size(), vertices - 1);
    EXPECT_EQ(live(right).corners[1], target);
    EXPECT_EQ(editor.active(), target);
    EXPECT_FALSE(editor.snap());
    editor.undo(false);
    EXPECT_EQ(editor.map().vertices.size(), vertices);
}

TEST_F(Overlay, ALockedSurfacesCornerSelectsAndExplainsWithoutAStep) {
    stored(right).locked = true;
    install();
    click(at({0.5, 0.2}));
    EXPECT_EQ(editor.message(), "This corner belongs to a locked surface.");
    EXPECT_EQ(editor.selected(), right); // the topmost surface with that corner, locked or not
    EXPECT_EQ(editor.active(), topMiddle);
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_FALSE(guide.busy());
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(Overlay, TheSelectedSurfacesCornerIsFoundFirst) {
    // Both surfaces use the shared corner; the left one lies below, yet selected it keeps it.
    editor.select(left);
    click(at({0.5, 0.6}, 3, 3));
    EXPECT_EQ(editor.selected(), left);
    EXPECT_EQ(editor.active(), bottomMiddle);
    editor.select(std::nullopt);
    click(at({0.5, 0.6}, 3, 3));
    EXPECT_EQ(editor.selected(), right); // the topmost surface without a selection
}

TEST_F(Overlay, AHandleBeatsACornerAndTheEmitterBeatsHandles) {
    // A surface 16 points wide: its top bend pin lies 8 points from its corner.
    const Uuid small = hand.rect({0.1, 0.8}, {0.116, 0.9}).id;
    install();
    editor.select(small);
    editor.setTool(Tool::warp);
    guide.mouseDown(at({0.1, 0.8}), false);
    EXPECT_EQ(editor.control(), Control::bend(0));
    EXPECT_FALSE(editor.active());
    guide.mouseUp(at({0.1, 0.8}), false);

    // A cut-out point beside the emitter: the emitter wins within 13 points.
    stored(left).cuts = {{{0.55, 0.5}, {0.7, 0.5}, {0.6, 0.7}}};
    emitter(left, {0.5f, 0.5f}, 0);
    const Vec2 e = *editor.emitterPosition();
    guide.mouseDown(at(e, 12, 0), false);
    EXPECT_EQ(editor.control(), Control::emitter());
    EXPECT_TRUE(editor.stepOpen());
    guide.mouseUp(at(e, 12, 0), false);
    // With Alt the same press reaches the cut-out's handle.
    guide.mouseDown(at(e, 12, 0), true);
    EXPECT_EQ(editor.control(), Control::cut(0, 0));
    guide.mouseUp(at(e, 12, 0), true);
}

TEST_F(Overlay, EmitterDragKeepsTheGrabOffsetAsOneStep) {
    emitter(left, {0.5f, 0.5f}, 0);
    const Vec2 e = *editor.emitterPosition();
    EXPECT_EQ(drag(at(e, 6, 0), at(e, 56, 40)), 1);
    const Vec2 moved = *editor.emitterPosition();
    EXPECT_NEAR(moved.x, e.x + 50 / view.x, 1e-6);
    EXPECT_NEAR(moved.y, e.y + 40 / view.y, 1e-6);
    EXPECT_EQ(guide.cursor(), Guide::Cursor::arrow);
    // Hovering the emitter shows the open hand, but not with Alt.
    guide.mouseMoved(at(moved, 3, 3), false);
    EXPECT_EQ(guide.cursor(), Guide::Cursor::openHand);
    guide.mouseMoved(at(moved, 3, 3), true);
    EXPECT_EQ(guide.cursor(), Guide::Cursor::arrow);
}

TEST_F(Overlay, AimDragTurnsTheEmitterInTheSurfacesOwnAxes) {
    // Direction 0 points along the surface's u axis: the arrow runs 54 points to the right.
    emitter(left, {0.5f, 0.5f}, 0);
    const Vec2 e = *editor.emitterPosition();
    auto aim = guide.aim();
    ASSERT_TRUE(aim);
    EXPECT_FALSE(aim->reversed);
    EXPECT_NEAR(guide.dist(aim->tip, e), 54, 1e-6);
    EXPECT_NEAR(aim->tip.y, e.y, 1e-9);
    EXPECT_TRUE(aim->hits(aim->tip, view));
    EXPECT_FALSE(aim->hits(e + Vec2{10 / view.x, 0}, view)); // the emitter's own disc

    // Pressing the shaft and dragging straight down turns it to 90 degrees, as one step.
    guide.mouseDown(at(e, 40, 0), false);
    EXPECT_TRUE(guide.aiming());
    EXPECT_EQ(guide.cursor(), Guide::Cursor::closedHand);
    guide.mouseDragged(at(e, 0, 60), false);
    EXPECT_FLOAT_EQ(live(left).particles->direction, 90);
    EXPECT_FALSE(editor.pointer());
    // Within 5 points of the emitter nothing changes.
    guide.mouseDragged(at(e, -3, -3), false);
    EXPECT_FLOAT_EQ(live(left).particles->direction, 90);
    guide.mouseUp(at(e, -3, -3), false);
    EXPECT_FALSE(editor.stepOpen());
    editor.undo(false);
    EXPECT_FLOAT_EQ(live(left).particles->direction, 0);
}

TEST_F(Overlay, AimDividesTheUAxisByTheAspect) {
    // The left surface is 300 by 400 points; with aspect 2 a unit of u counts half its width, so
    // 45 degrees of the surface leans toward v on screen, and 45 degrees on screen is less.
    guide.resize({1000, 1000});
    emitter(left, {0.5f, 0.5f}, 45, 2);
    const Vec2 e = *editor.emitterPosition();
    const auto aim = guide.aim();
    ASSERT_TRUE(aim);
    const Vec2 toTip = guide.point(aim->tip - e);
    EXPECT_NEAR(std::atan2(toTip.y, toTip.x) * 180 / M_PI, std::atan2(400, 150) * 180 / M_PI, 1e-3);
    guide.mouseDown(guide.point(aim->tip), false);
    guide.mouseDragged(guide.point(e) + Vec2{30, 30}, false);
    guide.mouseUp(guide.point(e) + Vec2{30, 30}, false);
    EXPECT_NEAR(live(left).particles->direction, std::atan2(30.0 / 400, 30.0 / 150) * 180 / M_PI, 1e-3);
}

TEST_F(Overlay, AnArrowThatWouldLeaveTheCanvasIsReversedAndPointsAwayFromThePointer) {
    // An emitter 30 points from the right edge, aimed right: the tip would leave the canvas.
    hand.map.vertices[b] = {0.97, 0.2};
    hand.map.vertices[c] = {0.97, 0.6};
    emitter(right, {1.0f - 0.0001f, 0.5f}, 0);
    const Vec2 e = *editor.emitterPosition();
    const auto aim = guide.aim();
    ASSERT_TRUE(aim);
    EXPECT_TRUE(aim->reversed);
    EXPECT_LT(aim->tip.x, e.x);
    // Dragging the reversed arrow below the emitter aims the stream up: away from the pointer.
    guide.mouseDown(guide.point(aim->tip), false);
    guide.mouseDragged(at(e, 0, 40), false);
    EXPECT_FLOAT_EQ(live(right).particles->direction, 270);
    // While dragged it stays reversed, wherever its tip now lies.
    ASSERT_TRUE(guide.aim());
    EXPECT_TRUE(guide.aim()->reversed);
    guide.mouseUp(at(e, 0, 40), false);
}

TEST_F(Overlay, SurfaceDragStartsAfterThreePointsAndIsOneStep) {
    // A click without moving selects and leaves no step.
    guide.mouseDown(at({0.3, 0.4}), false);
    guide.mouseDragged(at({0.3, 0.4}, 2, 0), false);
    guide.mouseUp(at({0.3, 0.4}, 2, 0), false);
    EXPECT_EQ(editor.selected(), left);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_EQ(editor.map(), hand.map);

    // A real drag moves the connected group by the pointer's offset from the press.
    EXPECT_EQ(drag(at({0.3, 0.4}), at({0.3, 0.4}, 50, 25)), 1);
    EXPECT_NEAR(pos(a).x, 0.25, 1e-12);
    EXPECT_NEAR(pos(a).y, 0.25, 1e-12);
    EXPECT_NEAR(pos(c).x, 0.75, 1e-12);
    EXPECT_EQ(guide.cursor(), Guide::Cursor::arrow);
}

TEST_F(Overlay, OutlinePressesTakeTheFirstSurfaceWithinSevenPoints) {
    struct Case {
        const char* what;
        Vec2 press;
        std::optional<Uuid> selected;
        std::optional<int> edge;
    };
    // The apart surface runs from (800, 350) to (950, 450) in view points.
    const Case cases[] = {
        {"6 points above the top edge", at({0.875, 0.7}, 0, -6), apart, 0},
        {"6 points right of the right edge", at({0.95, 0.8}, 6, 0), apart, 1},
        {"6 points below the bottom edge", at({0.875, 0.9}, 0, 6), apart, 2},
        {"6 points left of the left edge", at({0.8, 0.8}, -6, 0), apart, 3},
        {"7 points is too far", at({0.875, 0.7}, 0, -7), std::nullopt, std::nullopt},
        {"inside: no edge", at({0.875, 0.8}), apart, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        editor.select(std::nullopt);
        click(k.press);
        EXPECT_EQ(editor.selected(), k.selected);
        EXPECT_EQ(editor.edge(), k.edge);
    }
    // Two outlines in reach: the topmost surface wins over the nearer one below it; the
    // selected surface is tried before all others.
    const Uuid over = hand.rect({0.805, 0.75}, {0.9, 0.85}).id; // left edge 5 points inside
    install();
    click(at({0.8, 0.8}, 0.5, 0));
    EXPECT_EQ(editor.selected(), over);
    editor.select(apart);
    click(at({0.8, 0.8}, 4.5, 0));
    EXPECT_EQ(editor.selected(), apart);
    EXPECT_EQ(editor.edge(), 3);
}

TEST_F(Overlay, OnlyUnbentEdgesOfPlainQuadsArePicked) {
    stored(apart).bends = std::vector<Vec2>{{0, 0.02}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const Uuid sphere = hand.rect({0.05, 0.7}, {0.25, 0.9}).id;
    stored(sphere).projection = ProjectionModel::sphere;
    install();
    click(at({0.95, 0.8}, 5, 0)); // the straight right edge of a bent surface
    EXPECT_EQ(editor.selected(), apart);
    EXPECT_EQ(editor.edge(), 1);
    click(at({0.875, 0.7}, 0, -1)); // the bent top edge, bulging inward
    EXPECT_EQ(editor.selected(), apart);
    EXPECT_FALSE(editor.edge());
    click(at({0.15, 0.9}, 0, -2)); // a sphere's circle touches its bottom edge
    EXPECT_EQ(editor.selected(), sphere);
    EXPECT_FALSE(editor.edge());
}

TEST_F(Overlay, FreeformSurfacesAreTakenByTheirOutlineUnlessWarping) {
    stored(apart).outline = std::vector<Vec2>{{0.5, 0}, {1, 1}, {0, 1}};
    install();
    // Its quad's top-left corner is neither a corner, its outline nor inside it.
    click(at({0.8, 0.7}, 1, 1));
    EXPECT_FALSE(editor.selected());
    EXPECT_FALSE(editor.active());
    click(at({0.875, 0.7}, 0, 2)); // the outline's tip
    EXPECT_EQ(editor.selected(), apart);
    // Its outline points are its handles.
    guide.mouseDown(at({0.875, 0.7}), false);
    EXPECT_EQ(editor.control(), Control::outline(0));
    guide.mouseUp(at({0.875, 0.7}), false);
    // Under the warp tool its corners drag.
    editor.setTool(Tool::warp);
    EXPECT_EQ(drag(at({0.8, 0.7}), at({0.78, 0.68})), 1);
    EXPECT_NEAR(pos(live(apart).corners[0]).x, 0.78, 1e-12);
}

TEST_F(Overlay, EmptyCanvasDeselectsUnderSelectAndKeepsTheSelectionUnderWarp) {
    editor.select(left);
    editor.setTool(Tool::warp);
    click(at({0.05, 0.05}));
    EXPECT_EQ(editor.selected(), left);
    // The warp tool drags only the selected surface's corners.
    click(at({0.7, 0.6}));
    EXPECT_EQ(editor.selected(), left);
    EXPECT_FALSE(editor.active());
    editor.setTool(Tool::select);
    click(at({0.05, 0.05}));
    EXPECT_FALSE(editor.selected());
}

TEST_F(Overlay, PathToolsCloseNearTheFirstPointOnlyFromThreePoints) {
    for (Tool tool : {Tool::polygon, Tool::mask}) {
        SCOPED_TRACE(int(tool));
        install();
        editor.select(left);
        editor.setTool(tool);
        const std::size_t faces = editor.map().faces.size();
        click(at({0.25, 0.25}));
        click(at({0.45, 0.25}));
        click(at({0.25, 0.25}, 5, 5)); // the third point, though near the first
        EXPECT_EQ(editor.draft().size(), 3u);
        click(at({0.35, 0.5}));
        click(at({0.25, 0.25}, 5, 5)); // closes the path
        EXPECT_TRUE(editor.draft().empty());
        if (tool == Tool::polygon)
            EXPECT_EQ(editor.map().faces.size(), faces + 1);
        else
            EXPECT_EQ(live(left).cuts.size(), 1u);
    }
}

TEST_F(Overlay, TheDrawToolSharesASnappedCorner) {
    editor.setTool(Tool::draw);
    click(at({0.7, 0.2}, 4, -4));
    ASSERT_EQ(editor.draft().size(), 1u);
    EXPECT_EQ(editor.draft()[0].id, b);
    EXPECT_EQ(editor.draft()[0].p, pos(b));
    click(at({0.7, 0.2}, -4, 4)); // the same corner again is refused
    EXPECT_EQ(editor.draft().size(), 1u);
    click(at({0.7, 0.2}, -4, 4), true); // with Alt: a new corner where the pointer is
    ASSERT_EQ(editor.draft().size(), 2u);
    EXPECT_NE(editor.draft()[1].id, b);
    EXPECT_NEAR(editor.draft()[1].p.x, 0.696, 1e-12);
}

// Whatever cuts a corner drag short, its step closes with what it changed and the gesture is gone:
// a later mouse-up merges nothing and records nothing.
TEST_F(Overlay, AGestureEndsCleanlyWhenItsMouseUpIsLost) {
    hand.rect({0.75, 0.25}, {0.78, 0.3});
    struct Case {
        const char* what;
        std::function<void(Editor&, Guide&)> cut;
        bool kept; // the drag's change is recorded
    };
    const Case cases[] = {
        {"mouse-up lost", [](Editor&, Guide& g) { g.cancel(); }, true},
        {"tool changed", [](Editor& e, Guide&) { e.setTool(Tool::draw); }, true},
        {"Play turned on", [](Editor& e, Guide&) { e.show(true); }, true},
        {"document replaced",
         [](Editor& e, Guide&) {
             e.setSaved(e.map()); // nothing to ask about
             e.load(MapFile::example(), std::nullopt, "Light Study");
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        editor.show(false);
        install();
        editor.select(right);
        guide.mouseDown(at({0.7, 0.2}), false);
        guide.mouseDragged(at({0.75, 0.25}, -5, 0), false);
        ASSERT_TRUE(editor.gesturing());
        ASSERT_TRUE(editor.snap());
        const std::size_t vertices = editor.map().vertices.size();
        k.cut(editor, guide);
        EXPECT_FALSE(guide.busy());
        EXPECT_FALSE(editor.stepOpen());
        EXPECT_FALSE(editor.gesturing());
        EXPECT_FALSE(editor.snap());
        EXPECT_EQ(editor.canUndo(), k.kept);
        if (k.kept) {
            EXPECT_EQ(editor.map().vertices.size(), vertices); // no merge
        }
        const MapFile after = editor.map();
        guide.mouseDragged(at({0.1, 0.1}), false);
        guide.mouseUp(at({0.1, 0.1}), false);
        EXPECT_EQ(editor.map(), after);
        EXPECT_FALSE(editor.stepOpen());
        if (k.kept) {
            editor.undo(false);
            EXPECT_EQ(pos(b), (Vec2{0.7, 0.2}));
            EXPECT_FALSE(editor.canUndo());
        }
    }
}

TEST_F(Overlay, ASurfaceDragAndAnAimDragEndCleanlyToo) {
    guide.mouseDown(at({0.3, 0.4}), false);
    guide.mouseDragged(at({0.3, 0.4}, 20, 0), false);
    editor.setTool(Tool::warp);
    EXPECT_FALSE(guide.busy());
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_TRUE(editor.canUndo());

    emitter(left, {0.5f, 0.5f}, 0);
    const Vec2 e = *editor.emitterPosition();
    guide.mouseDown(at(e, 40, 0), false);
    guide.mouseDragged(at(e, 0, 40), false);
    guide.cancel();
    EXPECT_FALSE(guide.aiming());
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_EQ(guide.cursor(), Guide::Cursor::arrow);
    EXPECT_FLOAT_EQ(live(left).particles->direction, 90);
}

TEST_F(Overlay, PlayAndTheProjectorCopyIgnoreThePointer) {
    Guide copy(editor, true);
    copy.resize(view);
    copy.mouseDown(at({0.3, 0.4}), false);
    copy.mouseMoved(at({0.3, 0.4}), false);
    EXPECT_FALSE(editor.selected());
    EXPECT_FALSE(editor.pointer());

    editor.show(true);
    guide.mouseMoved(at({0.3, 0.4}), false);
    guide.mouseDown(at({0.3, 0.4}), false);
    guide.mouseUp(at({0.3, 0.4}), false);
    EXPECT_FALSE(editor.selected());
    EXPECT_FALSE(editor.pointer());
}

} // namespace
} // namespace velmo
