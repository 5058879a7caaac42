#include "document/TracePath.h"

#include "HandMap.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

TEST(TracePath, LoneSurfaceIsOneLoopOfItsFourEdges) {
    HandMap hand({1920, 1080});
    const Vec2 p[4]{{0.2, 0.1}, {0.7, 0.15}, {0.8, 0.8}, {0.1, 0.7}};
    hand.face({hand.vertex(p[0]), hand.vertex(p[1]), hand.vertex(p[2]), hand.vertex(p[3])});
    const auto paths = TracePath::outlines(hand.map);
    ASSERT_EQ(paths.size(), 1u);
    const TracePath& path = paths.at(hand.map.faces[0].id);

    double w[4], total = 0;
    for (int k = 0; k < 4; ++k) {
        const Vec2 d = p[(k + 1) % 4] - p[k];
        w[k] = std::hypot(d.x * 1920, d.y * 1080);
        total += w[k];
    }
    double along = 0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(path.start[k], along / total) << k;
        EXPECT_FLOAT_EQ(path.span[k], w[k] / total) << k;
        along += w[k];
    }
}

// Two squares of side 0.2 on a square canvas: left (a) and right (b), sharing a's right edge.
struct Pair : HandMap {
    Pair() {
        const Uuid a0 = vertex({0.2, 0.2}), a1 = vertex({0.4, 0.2}), a2 = vertex({0.4, 0.4}),
                   a3 = vertex({0.2, 0.4});
        face({a0, a1, a2, a3});
        face({a1, vertex({0.6, 0.2}), vertex({0.6, 0.4}), a2});
    }
};

TEST(TracePath, SharedEdgeIsInsideAndTheOtherSixMakeOneLoop) {
    Pair pair;
    const auto paths = TracePath::outlines(pair.map);
    ASSERT_EQ(paths.size(), 2u);
    const TracePath& a = paths.at(pair.map.faces[0].id);
    const TracePath& b = paths.at(pair.map.faces[1].id);
    EXPECT_EQ(a.start[1], 0);
    EXPECT_EQ(a.span[1], 0);
    EXPECT_EQ(b.start[3], 0);
    EXPECT_EQ(b.span[3], 0);
    // The loop starts with a's top edge and turns right at the shared corner onto b: a0, b0, b1,
    // b2, a2, a3, each a sixth.
    const float sixth = 1.0f / 6;
    const std::pair<float, float> expected[]{{a.start[0], 0}, {b.start[0], 1}, {b.start[1], 2},
                                             {b.start[2], 3}, {a.start[2], 4}, {a.start[3], 5}};
    for (const auto& [start, k] : expected)
        EXPECT_FLOAT_EQ(start, k / 6) << k;
    for (int k : {0, 2, 3})
        EXPECT_FLOAT_EQ(a.span[k], sixth);
    for (int k : {0, 1, 2})
        EXPECT_FLOAT_EQ(b.span[k], sixth);
}

TEST(TracePath, OnlyVisibleFlatTraceSurfacesOfTheEffectsLibraryTakePart) {
    const struct {
        const char* what;
        void (*change)(Face&);
    } cases[]{
        {"hidden", [](Face& f) { f.visible = false; }},
        {"another effect", [](Face& f) { f.effect = Effect::ripple; }},
        {"particles", [](Face& f) { f.material = MaterialLibrary::particles; }},
        {"backgrounds", [](Face& f) { f.material = MaterialLibrary::backgrounds; }},
        {"camera", [](Face& f) { f.camera = true; }},
        {"media", [](Face& f) { f.media = true; }},
        {"outline",
         [](Face& f) {
             f.outline = std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}};
         }},
        {"sphere", [](Face& f) { f.projection = ProjectionModel::sphere; }},
    };
    for (const auto& c : cases) {
        Pair pair;
        c.change(pair.map.faces[1]);
        const auto paths = TracePath::outlines(pair.map);
        EXPECT_EQ(paths.size(), 1u) << c.what;
        EXPECT_FALSE(paths.contains(pair.map.faces[1].id)) << c.what;
        // The left square is alone again: its right edge is back on its own loop.
        const TracePath& a = paths.at(pair.map.faces[0].id);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(a.span[k], 0.25f) << c.what;
            EXPECT_FLOAT_EQ(a.start[k], 0.25f * k) << c.what;
        }
    }
    // Off and false stored explicitly still take part; so do the other projections.
    Pair pair;
    pair.map.faces[1].camera = false;
    pair.map.faces[1].media = false;
    pair.map.faces[1].projection = ProjectionModel::cylinder;
    EXPECT_EQ(TracePath::outlines(pair.map).at(pair.map.faces[0].id).span[1], 0);
}

TEST(TracePath, WhereTheOutlineTouchesItselfTheLowestEdgeContinues) {
    // Two squares meeting at one corner v, the first's bottom-right and the second's top-left.
    HandMap hand;
    const Uuid v = hand.vertex({0.4, 0.4});
    hand.face({hand.vertex({0.2, 0.2}), hand.vertex({0.4, 0.2}), v, hand.vertex({0.2, 0.4})});
    hand.face({v, hand.vertex({0.6, 0.4}), hand.vertex({0.6, 0.6}), hand.vertex({0.4, 0.6})});
    const auto paths = TracePath::outlines(hand.map);
    // At v the loop that came down the first square's right edge takes that square's bottom edge
    // (the lower index) rather than the second's top edge, so each square closes its own loop.
    for (const Face& face : hand.map.faces) {
        const TracePath& path = paths.at(face.id);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(path.span[k], 0.25f);
            EXPECT_FLOAT_EQ(path.start[k], 0.25f * k);
        }
    }
}

TEST(TracePath, ThreeInARowLeaveTheMiddleOnlyItsTopAndBottom) {
    HandMap hand({2000, 1000});
    std::vector<Uuid> top, bottom;
    for (int i = 0; i < 4; ++i) {
        top.push_back(hand.vertex({0.1 + 0.2 * i, 0.3}));
        bottom.push_back(hand.vertex({0.1 + 0.2 * i, 0.5}));
    }
    for (int i = 0; i < 3; ++i)
        hand.face({top[i], top[i + 1], bottom[i + 1], bottom[i]});
    const auto paths = TracePath::outlines(hand.map);
    const TracePath& middle = paths.at(hand.map.faces[1].id);
    EXPECT_EQ(middle.span[1], 0);
    EXPECT_EQ(middle.span[3], 0);
    // Edges of 400 pixels across and 200 down: 6 × 400 + 2 × 200 = 2800 in all.
    EXPECT_FLOAT_EQ(middle.span[0], 400.0f / 2800);
    EXPECT_FLOAT_EQ(middle.span[2], 400.0f / 2800);
    float sum = 0;
    for (const auto& [id, path] : paths)
        for (float s : path.span)
            sum += s;
    EXPECT_FLOAT_EQ(sum, 1);
    EXPECT_TRUE(TracePath::outlines(MapFile{}).empty());
}

} // namespace
} // namespace velmo
