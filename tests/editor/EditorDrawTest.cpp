// Adding surfaces over small hand-built maps: the draw tool's corner orders, the polygon and mask
// tools' outlines with their limits, the full-frame and curved surfaces, and every message.

#include "document/HandMap.h"
#include "editor/Editor.h"
#include "harness/Shapes.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

// Drives a bare editor, built with no renderer, through the calls the drawing tools make, and
// checks the resulting map, draft, selection, tool and message. A test puts a map in place with
// use(), picks a tool, and feeds points in map coordinates, where 0 to 1 spans the frame. The draw
// tool turns its fourth point into a surface by itself, while the polygon and mask tools collect a
// draft that finishPath() closes or refuses. The selection matters to the mask tool, so the
// fixture for cut-outs builds on this one and selects its surface before picking the tool.
struct Draw : ::testing::Test {
    Editor editor{nullptr};

    // Puts a document in place with nothing to undo.
    void use(const MapFile& map) {
        editor.setMap(map);
        editor.previousSizeChanged();
        editor.select(std::nullopt);
    }
    void click(std::initializer_list<Vec2> points) {
        for (Vec2 p : points)
            editor.addPoint(p);
    }
    // New surfaces go to the end of the list, so this is the one just added. The reference points
    // into the editor's current map, so read it afresh after each edit instead of keeping it.
    const Face& last() const { return editor.map().faces.back(); }
    std::vector<Vec2> cornersOf(const Face& f) const { return editor.map().points(f); }
};

TEST_F(Draw, FourClicksInEitherTurningDirectionGiveTheSameCornerOrder) {
    const Vec2 a{0.1, 0.1}, b{0.4, 0.1}, c{0.4, 0.5}, d{0.1, 0.5};
    const struct {
        const char* what;
        std::vector<Vec2> clicks;
    } cases[] = {{"clockwise", {a, b, c, d}}, {"counter-clockwise", {a, d, c, b}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use(HandMap({1920, 1080}).map);
        editor.setTool(Tool::draw);
        for (Vec2 p : c.clicks)
            editor.addPoint(p);
        ASSERT_EQ(editor.map().faces.size(), 1u);
        // Corners are stored as top left, top right, bottom right, bottom left. Clicking a, d, c,
        // b has to swap the second and fourth points to get there; the third click is c in both
        // directions, so both cases expect a, b, c, d.
        EXPECT_EQ(cornersOf(last()), (std::vector<Vec2>{a, b, c.clicks[2], d}));
        EXPECT_EQ(last().name, "Surface 1");
        EXPECT_EQ(last().effect, Effect::trace);
        EXPECT_EQ(last().tint, tint(Effect::trace));
        EXPECT_EQ(editor.selected(), last().id);
        EXPECT_EQ(editor.tool(), Tool::select);
        EXPECT_TRUE(editor.draft().empty());
        EXPECT_TRUE(editor.map().valid());
        // One step of its own.
        editor.undo(false);
        EXPECT_TRUE(editor.map().faces.empty());
    }
}

// Each case breaks the order in its own way. In the first, (0.3, 0.2) lies inside the triangle of
// the other three, since 0.3 + 0.2 is below the 0.7 of its slanted edge. The surface already in
// the map shows that a refusal leaves existing content alone.
TEST_F(Draw, CornersInNeitherOrderAreRefusedAndTheLastIsTakenBack) {
    const struct {
        const char* what;
        std::vector<Vec2> clicks;
    } cases[] = {
        {"one inside the others' triangle", {{0.1, 0.1}, {0.6, 0.1}, {0.3, 0.2}, {0.1, 0.6}}},
        {"crossed", {{0.1, 0.1}, {0.5, 0.5}, {0.5, 0.1}, {0.1, 0.5}}},
        {"three in a line", {{0.1, 0.1}, {0.3, 0.1}, {0.5, 0.1}, {0.3, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandMap hand({1920, 1080});
        hand.rect({0.6, 0.6}, {0.9, 0.9});
        use(hand.map);
        const std::string bytes = editor.map().encode();
        // A refused case leaves three points in the draft. They must be gone before the next case
        // clicks, or its first point would count as a fourth corner.
        editor.setTool(Tool::draw);
        for (Vec2 p : c.clicks)
            editor.addPoint(p);
        EXPECT_EQ(editor.map().encode(), bytes);
        // Only the fourth point is dropped. The first three stay, so the user can place the last
        // corner again without starting over.
        ASSERT_EQ(editor.draft().size(), 3u);
        EXPECT_EQ(editor.draft()[2].p, c.clicks[2]);
        EXPECT_EQ(editor.message(), "Trace the corners in order. Undo to change the last point.");
        EXPECT_FALSE(editor.canRedo());
    }
}

TEST_F(Draw, TheAspectAddsTopAndBottomOverLeftAndRightInPixels) {
    use(HandMap({1920, 1080}).map);
    editor.setTool(Tool::draw);
    // Top and bottom are 960 pixels each and left and right 540 each, so the aspect is 1920 /
    // 1080. Taken in map coordinates, without the frame's size, it would come out as 1.
    click({{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}});
    EXPECT_EQ(last().aspect, float(1920.0 / 1080.0));
    editor.addFullFrame();
    EXPECT_EQ(last().aspect, float(1920.0 / 1080.0));

    // Clamped to 0.25...4.
    editor.setTool(Tool::draw);
    // Here the sums are 3840 pixels over 21.6, about 178, far beyond the upper limit.
    click({{0, 0.6}, {1, 0.6}, {1, 0.61}, {0, 0.61}});
    EXPECT_EQ(last().aspect, 4);
}

// The search starts at the number of surfaces plus one, so two surfaces start it at 3 even when
// "Surface 1" and "Surface 2" are free. Only an exact match counts as taken: neither "surface 3"
// nor "Surface 03" blocks "Surface 3".
TEST_F(Draw, ANameTakesTheFirstFreeNumberFromTheCountUp) {
    const struct {
        std::vector<std::string> names;
        std::string next;
    } cases[] = {
        {{"Wall", "Surface 3"}, "Surface 4"},
        {{"Wall", "Door"}, "Surface 3"},
        {{"Surface 3", "Surface 4"}, "Surface 5"},
        {{"surface 3", "Surface 03"}, "Surface 3"},
    };
    for (const auto& c : cases) {
        HandMap hand;
        for (const std::string& name : c.names)
            hand.rect({0.7, 0.7}, {0.8, 0.8}).name = name;
        use(hand.map);
        editor.setTool(Tool::draw);
        click({{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}});
        EXPECT_EQ(last().name, c.next);
    }
}

TEST_F(Draw, ASnappedClickUsesTheStoredCornerAndSharesIt) {
    HandMap hand;
    const Face wall = hand.rect({0.5, 0.1}, {0.8, 0.4});
    use(hand.map);
    const Uuid shared = wall.corners[0]; // (0.5, 0.1)
    editor.setTool(Tool::draw);
    editor.addPoint({0.1, 0.1});
    // The snap stays set across clicks until it is changed or cleared, which is why the next two
    // clicks both refer to this corner.
    editor.setSnap(shared);
    editor.addPoint({0.503, 0.098}); // the pointer, a little off the corner it snapped to
    EXPECT_EQ(editor.draft()[1].p, (Vec2{0.5, 0.1}));
    editor.addPoint({0.52, 0.11}); // the same corner again: nothing
    EXPECT_EQ(editor.draft().size(), 2u);
    editor.setSnap(wall.corners[3]); // (0.5, 0.4)
    editor.addPoint({0.49, 0.41});
    // Without this the last click would still refer to the wall's bottom left corner and be
    // ignored as a repeat, leaving the surface unfinished.
    editor.setSnap(std::nullopt);
    editor.addPoint({0.1, 0.4});

    ASSERT_EQ(editor.map().faces.size(), 2u);
    EXPECT_EQ(last().corners[1], shared);
    EXPECT_EQ(last().corners[2], wall.corners[3]);
    EXPECT_EQ(editor.map().vertices.at(shared), (Vec2{0.5, 0.1}));
    // The wall's four corners plus the two free clicks. Copies of the shared corners would make it
    // eight, and moving one surface's corner would then no longer move the other's.
    EXPECT_EQ(editor.map().vertices.size(), 6u);
    EXPECT_TRUE(editor.map().valid());
}

TEST_F(Draw, APolygonNeedsThreePointsAndFramesItsOutline) {
    use(HandMap({2000, 1000}).map);
    editor.setTool(Tool::polygon);
    click({{0.2, 0.2}, {0.6, 0.2}});
    const std::string bytes = editor.map().encode();
    editor.finishPath();
    EXPECT_EQ(editor.message(),
              "Use at least three points and avoid crossed edges. Delete removes the last point.");
    EXPECT_EQ(editor.draft().size(), 2u);
    EXPECT_EQ(editor.map().encode(), bytes);

    editor.addPoint({0.4, 0.6});
    EXPECT_EQ(editor.message(), "");
    editor.finishPath();
    ASSERT_EQ(editor.map().faces.size(), 1u);
    EXPECT_EQ(last().name, "Shape 1");
    // The corners are the box around the points, and the outline is stored relative to that box.
    // The third point becomes ((0.4 - 0.2) / 0.4, (0.6 - 0.2) / 0.4), which is (0.5, 1).
    EXPECT_EQ(cornersOf(last()), (std::vector<Vec2>{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}}));
    ASSERT_TRUE(last().outline);
    const auto& outline = *last().outline;
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[0], (Vec2{0, 0}));
    EXPECT_EQ(outline[1], (Vec2{1, 0}));
    EXPECT_NEAR(outline[2].x, 0.5, 1e-12);
    EXPECT_NEAR(outline[2].y, 1, 1e-12);
    // The box is 0.4 of each side, 800 by 400 pixels.
    EXPECT_EQ(last().aspect, 2);
    EXPECT_EQ(editor.selected(), last().id);
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_TRUE(editor.map().valid());

    // A second one takes the count plus one, without looking at names.
    editor.setTool(Tool::polygon);
    click({{0.7, 0.7}, {0.9, 0.7}, {0.8, 0.9}});
    editor.finishPath();
    EXPECT_EQ(last().name, "Shape 2");
}

TEST_F(Draw, APolygonTooFlatForAWarpAsksForALargerOutline) {
    use(HandMap().map);
    editor.setTool(Tool::polygon);
    // Four points with no crossed edges, so the outline itself passes. It is the box's height of
    // 0.00015 that is refused, with a message of its own.
    click({{0.1, 0.1}, {0.11, 0.1}, {0.11, 0.10015}, {0.1, 0.10015}});
    editor.finishPath();
    EXPECT_EQ(editor.message(), "Draw a larger outline.");
    EXPECT_EQ(editor.draft().size(), 4u);
    EXPECT_TRUE(editor.map().faces.empty());
}

TEST_F(Draw, TheSixtyFourthPointClosesTheOutline) {
    use(HandMap().map);
    editor.setTool(Tool::polygon);
    // No finishPath() here: the last point of the ring closes the shape.
    for (Vec2 p : test::ring(64, {0.5, 0.5}, 0.3))
        editor.addPoint(p);
    ASSERT_EQ(editor.map().faces.size(), 1u);
    EXPECT_EQ(last().outline->size(), 64u);

    // An invalid outline of 64 stays, and further clicks are refused.
    editor.setTool(Tool::polygon);
    auto crossed = test::ring(64, {0.5, 0.5}, 0.3);
    // Swapping two distant points makes the edges around them cross, so closing at the 64th point
    // fails. Unlike the draw tool, the polygon tool keeps that last point in the draft.
    std::swap(crossed[10], crossed[40]);
    for (Vec2 p : crossed)
        editor.addPoint(p);
    EXPECT_EQ(editor.map().faces.size(), 1u);
    EXPECT_EQ(editor.draft().size(), 64u);
    editor.addPoint({0.5, 0.5});
    EXPECT_EQ(editor.message(), "Maximum 64 points. Adjust the last point with Delete.");
    EXPECT_EQ(editor.draft().size(), 64u);
}

struct Mask : Draw {
    // A copy from before any edit, used for its id. Read the surface's current state through
    // surface().
    Face wall;
    void SetUp() override {
        HandMap hand({1000, 1000});
        wall = hand.rect({0.2, 0.2}, {0.6, 0.6});
        use(hand.map);
        editor.select(wall.id);
        editor.setTool(Tool::mask);
    }
    const Face& surface() const { return editor.map().faces.front(); }
};

TEST_F(Mask, ACutOutIsTracedInsideTheSurfaceInItsOwnSquare) {
    click({{0.3, 0.3}, {0.5, 0.3}, {0.4, 0.5}});
    editor.finishPath();
    ASSERT_EQ(surface().cuts.size(), 1u);
    const auto& cut = surface().cuts[0];
    // Cut-outs are stored relative to the surface, which spans 0.2 to 0.6: (0.3 - 0.2) / 0.4 is
    // 0.25 and (0.5 - 0.2) / 0.4 is 0.75.
    EXPECT_NEAR(cut[0].x, 0.25, 1e-9);
    EXPECT_NEAR(cut[1].x, 0.75, 1e-9);
    EXPECT_NEAR(cut[2].y, 0.75, 1e-9);
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.selected(), wall.id);
    EXPECT_TRUE(editor.draft().empty());
    editor.undo(false);
    EXPECT_TRUE(surface().cuts.empty());
}

TEST_F(Mask, AClickOffTheSurfaceOrInsideACutOutIsRefused) {
    click({{0.3, 0.3}, {0.5, 0.3}, {0.4, 0.5}});
    editor.finishPath();
    // Closing the cut-out switched back to the select tool, so the mask tool has to be picked
    // again.
    editor.setTool(Tool::mask);
    const std::string bytes = editor.map().encode();
    const struct {
        const char* what;
        std::function<void()> setUp;
        Vec2 p;
    } cases[] = {
        {"off the surface", [] {}, {0.7, 0.3}},
        {"inside a cut-out", [] {}, {0.4, 0.35}},
        {"nothing selected", [&] { editor.setSelected(std::nullopt); }, {0.25, 0.25}},
        {"locked",
         [&] {
             editor.setMap([&] {
                 MapFile m = editor.map();
                 m.faces[0].locked = true;
                 return m;
             }());
         },
         {0.25, 0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        editor.addPoint(c.p);
        EXPECT_EQ(editor.message(), "Click inside the selected surface.");
        EXPECT_TRUE(editor.draft().empty());
    }
    // Only the cut-outs are compared, because the locked case changes the map itself.
    EXPECT_EQ(editor.map().faces[0].cuts, MapFile::decode(bytes)->faces[0].cuts);
}

TEST_F(Mask, APointOffTheSurfaceKeepsTheCutOutFromClosing) {
    // The draft is set directly because addPoint() would refuse (0.7, 0.3), which lies right of
    // the wall. This reaches the separate check made on closing.
    editor.setDraft({{Uuid::make(), {0.3, 0.3}}, {Uuid::make(), {0.7, 0.3}}, {Uuid::make(), {0.4, 0.5}}});
    const std::string bytes = editor.map().encode();
    editor.finishPath();
    EXPECT_EQ(editor.message(), "Keep the cutout inside the surface.");
    EXPECT_EQ(editor.draft().size(), 3u);
    EXPECT_EQ(editor.map().encode(), bytes);
}

TEST_F(Mask, ANinthCutOutIsNotAddedAndTheDraftStays) {
    MapFile map = editor.map();
    // The eight small triangles sit near the wall's top left corner, around 0.204 to 0.208 in the
    // map, so the clicks below do not land inside a cut-out.
    map.faces[0].cuts.assign(8, {{0.01, 0.01}, {0.02, 0.01}, {0.01, 0.02}});
    editor.setMap(map);
    click({{0.3, 0.3}, {0.5, 0.3}, {0.4, 0.5}});
    const std::string bytes = editor.map().encode();
    editor.finishPath();
    EXPECT_EQ(editor.map().encode(), bytes);
    EXPECT_EQ(editor.draft().size(), 3u);
    // The limit is kept silently, unlike the other refusals.
    EXPECT_EQ(editor.message(), "");
}

TEST_F(Mask, TheFirstCutOutOfAnOvergrowthSurfaceRestartsItsGrowth) {
    MapFile map = editor.map();
    map.faces[0].effect = Effect::overgrowth;
    editor.setMap(map);
    // The offset of 42 is a marker: if it is still there afterwards, the clock was not restarted.
    editor.setClocks({{wall.id, SurfaceClock{1, 42}}});
    click({{0.3, 0.3}, {0.5, 0.3}, {0.4, 0.5}});
    editor.finishPath();
    EXPECT_NE(editor.clocks().at(wall.id).offset, 42); // started again from now

    editor.setClocks({{wall.id, SurfaceClock{1, 42}}});
    editor.setTool(Tool::mask);
    // This triangle lies above the first cut-out, which starts at y = 0.3, so its points are
    // accepted.
    click({{0.45, 0.25}, {0.55, 0.25}, {0.5, 0.28}});
    editor.finishPath();
    EXPECT_EQ(surface().cuts.size(), 2u);
    EXPECT_EQ(editor.clocks().at(wall.id).offset, 42);
}

TEST_F(Draw, FullFrameAndCurvedSurfaces) {
    use(HandMap({1920, 1080}).map);
    editor.setPlaying(true);
    editor.setGrid(GridMode::faces);
    editor.addFullFrame();
    EXPECT_EQ(last().name, "Full frame");
    EXPECT_EQ(last().effect, Effect::vault);
    EXPECT_EQ(last().tint, tint(Effect::vault));
    EXPECT_EQ(cornersOf(last()), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(editor.selected(), last().id);
    EXPECT_TRUE(editor.playing()); // Play stays on
    EXPECT_EQ(editor.grid(), GridMode::off);

    // Half the width as a share of the frame: 0.36 of the height is 388.8 pixels, or 0.2025 of
    // 1920. The surface is then 777.6 pixels both ways, hence the aspect of 1.
    const double dx = 0.36 * 1080 / 1920;
    const struct {
        ProjectionModel model;
        const char* name;
        Effect effect;
    } cases[] = {{ProjectionModel::sphere, "Globe", Effect::blueMarble},
                 {ProjectionModel::cylinder, "Cylinder", Effect::silk}};
    for (const auto& c : cases) {
        // Set again for each model, since adding a curved surface stops playing, while adding a
        // full frame does not.
        editor.setPlaying(true);
        editor.addCurved(c.model);
        EXPECT_EQ(last().name, c.name);
        EXPECT_EQ(last().effect, c.effect);
        EXPECT_EQ(last().tint, tint(c.effect));
        EXPECT_EQ(last().projection, c.model);
        EXPECT_EQ(last().aspect, 1);
        const auto at = cornersOf(last());
        EXPECT_NEAR(at[0].x, 0.5 - dx, 1e-12);
        EXPECT_NEAR(at[0].y, 0.14, 1e-12);
        EXPECT_NEAR(at[2].x, 0.5 + dx, 1e-12);
        EXPECT_NEAR(at[2].y, 0.86, 1e-12);
        EXPECT_FALSE(editor.playing());
        EXPECT_EQ(editor.selected(), last().id);
    }
    EXPECT_EQ(editor.map().faces.size(), 3u);
    EXPECT_TRUE(editor.map().valid());
    EXPECT_EQ(tint(Effect::blueMarble), (Rgb{1, 1, 1}));
}

} // namespace
} // namespace velmo
