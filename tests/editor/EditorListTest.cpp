// The surface list's operations over small hand-built maps: removing surfaces with shared corners
// and reference photos, restacking rows and its bounds, and joining a new surface to each edge.

#include "document/HandMap.h"
#include "editor/Editor.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

struct List : ::testing::Test {
    Editor editor{nullptr};

    void use(const MapFile& map) {
        editor.setMap(map);
        editor.previousSizeChanged();
    }
    // The document's order by name, back to front.
    std::string order() const {
        std::string names;
        for (const Face& f : editor.map().faces)
            names += f.name;
        return names;
    }
    // Surfaces A, B, C side by side, C in front.
    void abc() {
        HandMap hand;
        for (const char* name : {"A", "B", "C"})
            hand.rect({0.1, 0.1}, {0.3, 0.3}).name = name;
        use(hand.map);
    }
    const Face& named(const std::string& name) const {
        for (const Face& f : editor.map().faces)
            if (f.name == name) return f;
        throw std::logic_error("no such surface");
    }
};

TEST_F(List, RemovingASurfaceKeepsTheCornersOthersShare) {
    // Two surfaces sharing an edge, and a lone one.
    HandMap hand;
    const Uuid a = hand.vertex({0.1, 0.1}), b = hand.vertex({0.4, 0.1}), c = hand.vertex({0.4, 0.4}),
               d = hand.vertex({0.1, 0.4}), e = hand.vertex({0.7, 0.1}), f = hand.vertex({0.7, 0.4});
    const Face left = hand.face({a, b, c, d}), right = hand.face({b, e, f, c});
    const Face lone = hand.rect({0.8, 0.8}, {0.9, 0.9});
    use(hand.map);
    editor.setReferences({{left.id, SurfacePhoto{}}, {lone.id, SurfacePhoto{}}});

    editor.select(left.id);
    editor.remove();
    EXPECT_EQ(editor.map().faces.size(), 2u);
    EXPECT_EQ(editor.map().vertices.size(), 8u); // a and d go; b and c stay with the right one
    EXPECT_FALSE(editor.map().vertices.contains(a));
    EXPECT_TRUE(editor.map().vertices.contains(b));
    EXPECT_EQ(editor.selected(), lone.id); // the front-most
    EXPECT_FALSE(editor.references().contains(left.id));
    EXPECT_TRUE(editor.references().contains(lone.id));

    // Undo brings the surface back, without its photo.
    editor.undo(false);
    EXPECT_EQ(editor.map(), hand.map);
    EXPECT_FALSE(editor.references().contains(left.id));

    editor.select(lone.id);
    editor.remove();
    EXPECT_EQ(editor.map().vertices.size(), 6u); // a lone surface takes its four corners along
    editor.select(right.id);
    editor.remove();
    editor.remove();
    EXPECT_TRUE(editor.map().faces.empty());
    EXPECT_TRUE(editor.map().vertices.empty());
    EXPECT_EQ(editor.selected(), std::nullopt);
}

TEST_F(List, ALockedOrMissingSurfaceIsNotRemoved) {
    abc();
    MapFile map = editor.map();
    map.faces[1].locked = true;
    use(map);
    editor.select(map.faces[1].id);
    editor.setTool(Tool::mask);
    const std::string bytes = editor.map().encode();
    editor.remove();
    editor.select(std::nullopt);
    editor.remove();
    EXPECT_EQ(editor.map().encode(), bytes);
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(List, RowsMoveToTheirDestinationInTheListsOrder) {
    const struct {
        std::set<int> from;
        int to;
        std::string order; // the document's, back to front
        std::string selected;
    } cases[] = {
        {{2}, 0, "BCA", "A"}, // the back row to the front
        {{0}, 3, "CAB", "C"}, // send to back
        {{1}, 0, "ACB", "B"}, // move up
        {{1}, 3, "BAC", "B"}, // move down: {i} to i + 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        abc();
        editor.reorderSurfaces(c.from, c.to);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(editor.selected(), named(c.selected).id);
        EXPECT_EQ(editor.tool(), Tool::select);
        editor.undo(false);
        EXPECT_EQ(order(), "ABC"); // one step
    }

    // Several rows keep their relative order: with A..E (list E D C B A), {0, 2} to 4.
    HandMap hand;
    for (const char* name : {"A", "B", "C", "D", "E"})
        hand.rect({0.1, 0.1}, {0.3, 0.3}).name = name;
    use(hand.map);
    editor.reorderSurfaces({0, 2}, 4);
    EXPECT_EQ(order(), "ACEBD"); // list D B E C A
    EXPECT_EQ(editor.selected(), named("E").id);
}

TEST_F(List, MovesThatChangeNothingOrFallOutsideTheListDoNothing) {
    abc();
    editor.select(named("B").id);
    editor.setMessage("kept");
    const struct {
        const char* what;
        std::set<int> from;
        int to;
    } cases[] = {
        {"Move Up on the top row", {0}, -1},
        {"Move Down on the bottom row", {2}, 4},
        {"onto its own place", {1}, 1},
        {"just below its own place", {1}, 2},
        {"no rows", {}, 0},
        {"a row past the end", {3}, 0},
        {"a negative row", {-1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.reorderSurfaces(c.from, c.to);
        EXPECT_EQ(order(), "ABC");
        EXPECT_FALSE(editor.canUndo());
        EXPECT_EQ(editor.selected(), named("B").id);
        EXPECT_EQ(editor.message(), "kept");
    }
}

TEST_F(List, ReorderingWhileDrawingKeepsTheToolAndTheDraft) {
    abc();
    editor.setTool(Tool::draw);
    editor.addPoint({0.5, 0.5});
    editor.reorderSurfaces({2}, 0);
    EXPECT_EQ(order(), "BCA");
    EXPECT_EQ(editor.tool(), Tool::draw);
    EXPECT_EQ(editor.draft().size(), 1u);
    EXPECT_EQ(editor.selected(), std::nullopt);
}

TEST_F(List, JoiningAnEdgeStartsASurfaceThatSharesIt) {
    for (int edge = 0; edge < 4; ++edge) {
        SCOPED_TRACE(edge);
        HandMap hand;
        const Face middle = hand.rect({0.4, 0.4}, {0.6, 0.6});
        use(hand.map);
        editor.select(middle.id);
        editor.setEdge(edge);
        editor.join();
        ASSERT_EQ(editor.draft().size(), 2u);
        EXPECT_EQ(editor.tool(), Tool::draw);
        EXPECT_EQ(editor.selected(), std::nullopt);
        EXPECT_EQ(editor.edge(), std::nullopt);
        const Uuid from = middle.corners[std::size_t((edge + 1) % 4)], to = middle.corners[std::size_t(edge)];
        EXPECT_EQ(editor.draft()[0], (Pin{from, hand.map.vertices.at(from)}));
        EXPECT_EQ(editor.draft()[1], (Pin{to, hand.map.vertices.at(to)}));

        // Clicking a joined corner again does nothing; two clicks on the far side complete it.
        editor.setSnap(from);
        editor.addPoint(hand.map.vertices.at(from));
        EXPECT_EQ(editor.draft().size(), 2u);
        editor.setSnap(std::nullopt);
        const Vec2 a = hand.map.vertices.at(to), b = hand.map.vertices.at(from);
        const Vec2 out = Vec2{0.5, 0.5} + (a + b - Vec2{1, 1}) * 2.0; // beyond the edge's midpoint
        const Vec2 along = b - a;
        editor.addPoint(out + along * 0.5 * -1.0);
        editor.addPoint(out + along * 0.5);
        ASSERT_EQ(editor.map().faces.size(), 2u);
        const Face& joined = editor.map().faces.back();
        EXPECT_EQ(std::count(joined.corners.begin(), joined.corners.end(), from), 1);
        EXPECT_EQ(std::count(joined.corners.begin(), joined.corners.end(), to), 1);
        EXPECT_EQ(editor.map().vertices.size(), 6u);
        EXPECT_TRUE(editor.map().valid());
    }
}

TEST_F(List, ABentEdgeOrAnOutlineCannotBeJoined) {
    const struct {
        const char* what;
        std::optional<std::vector<Vec2>> bends;
        bool outline;
        bool joins;
    } cases[] = {
        {"no bends", std::nullopt, false, true},
        {"straight edge, bent elsewhere", std::vector<Vec2>{{0, 0}, {0.01, 0}, {0, 0}, {0, 0}, {0, 0}}, false,
         true},
        {"bent edge", std::vector<Vec2>{{0, 0.01}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, false, false},
        {"outline", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandMap hand;
        Face& f = hand.rect({0.4, 0.4}, {0.6, 0.6});
        f.bends = c.bends;
        if (c.outline) f.outline = std::vector<Vec2>{{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
        use(hand.map);
        editor.select(f.id);
        editor.setEdge(0);
        editor.join();
        EXPECT_EQ(editor.tool(), c.joins ? Tool::draw : Tool::select);
        EXPECT_EQ(editor.draft().size(), c.joins ? 2u : 0u);
    }
    // No edge picked.
    abc();
    editor.select(named("A").id);
    editor.join();
    EXPECT_EQ(editor.tool(), Tool::select);
}

} // namespace
} // namespace velmo
