/*
 * Builds small maps by hand and checks what a SurfaceMove works out from a map and one of its
 * faces. The move gathers the face's connected group through shared vertex ids, keeps each
 * vertex's starting position, and derives how far the group can shift before it meets the canvas
 * edge. The bounds lower and upper are offsets from the present position, not coordinates. Locks
 * and bends of other members count for the whole group.
 */
#include "document/SurfaceMove.h"

#include "HandMap.h"
#include "document/Patch.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

// Three surfaces in a chain (first and second share a corner, second and third share another)
// and a fourth on its own.
struct Chain : HandMap {
    // a2 belongs to the first and second surface and b2 to the second and third, so the chain has
    // 4 + 3 + 3 = 10 distinct vertices.
    Uuid a0, a1, a2, a3, b1, b2, b3, c1, c2, c3;
    Chain() {
        a0 = vertex({0.1, 0.1}), a1 = vertex({0.3, 0.1}), a2 = vertex({0.3, 0.3}), a3 = vertex({0.1, 0.3});
        b1 = vertex({0.5, 0.3}), b2 = vertex({0.5, 0.5}), b3 = vertex({0.3, 0.5});
        c1 = vertex({0.7, 0.5}), c2 = vertex({0.7, 0.6}), c3 = vertex({0.5, 0.6});
        face({a0, a1, a2, a3});
        face({a2, b1, b2, b3});
        face({b2, c1, c2, c3});
        rect({0.8, 0.8}, {0.9, 0.9});
    }
};

TEST(SurfaceMove, TakesEverySurfaceConnectedThroughCorners) {
    Chain chain;
    const MapFile& map = chain.map;
    // Each member is used as the starting point in turn, so links have to be followed both
    // forwards and backwards along the chain.
    for (int from : {0, 1, 2}) {
        const SurfaceMove move(map, map.faces[from]);
        EXPECT_EQ(move.id, map.faces[from].id);
        EXPECT_EQ(move.vertices.size(), 10u) << from;
        for (const auto& [id, start] : move.vertices)
            EXPECT_EQ(start, map.vertices.at(id));
        for (const Uuid& corner : map.faces[3].corners)
            EXPECT_FALSE(move.vertices.contains(corner));
        EXPECT_FALSE(move.locked);
        // Corners span 0.1 to 0.7 across and 0.1 to 0.6 down.
        EXPECT_NEAR(move.lower.x, -0.1, 1e-12);
        // The group's top is at 0.1, so it can go up by 0.1. Its bottom is at 0.6, which leaves 1
        // - 0.6 = 0.4 below.
        EXPECT_NEAR(move.lower.y, -0.1, 1e-12);
        EXPECT_NEAR(move.upper.x, 0.3, 1e-12);
        EXPECT_NEAR(move.upper.y, 0.4, 1e-12);
    }
    const SurfaceMove alone(map, map.faces[3]);
    EXPECT_EQ(alone.vertices.size(), 4u);
    EXPECT_NEAR(alone.upper.x, 0.1, 1e-12);
    EXPECT_NEAR(alone.lower.x, -0.8, 1e-12);
}

TEST(SurfaceMove, AnyLockedMemberLocksTheGroup) {
    Chain chain;
    // The locked surface shares no corner with the first one and is reached only through the
    // second.
    chain.map.faces[2].locked = true;
    EXPECT_TRUE(SurfaceMove(chain.map, chain.map.faces[0]).locked);
    EXPECT_TRUE(SurfaceMove(chain.map, chain.map.faces[2]).locked);
    EXPECT_FALSE(SurfaceMove(chain.map, chain.map.faces[3]).locked);
    chain.map.faces[2].locked = false;
    // The reverse case: a lock outside the group must not hold it.
    chain.map.faces[3].locked = true;
    EXPECT_FALSE(SurfaceMove(chain.map, chain.map.faces[0]).locked);
}

TEST(SurfaceMove, RangeStopsAtTheCanvasEdges) {
    HandMap hand;
    hand.rect({0, 0.2}, {0.9, 1});
    const SurfaceMove move(hand.map, hand.map.faces[0]);
    // Compared exactly, since a corner lying on the edge leaves no room at all, not even a
    // rounding remainder.
    EXPECT_EQ(move.lower.x, 0);
    EXPECT_NEAR(move.upper.x, 0.1, 1e-12);
    EXPECT_NEAR(move.lower.y, -0.2, 1e-12);
    EXPECT_EQ(move.upper.y, 0);
}

TEST(SurfaceMove, BulgingBendsLimitTheRange) {
    HandMap hand;
    Face& face = hand.rect({0.2, 0.5}, {0.8, 0.9});
    EXPECT_NEAR(SurfaceMove(hand.map, face).upper.y, 0.1, 1e-12);
    // The bottom pin pushed down by a fifth of the height: the bottom edge bulges to 0.98.
    face.bends = std::vector<Vec2>{{}, {}, {0, 0.2}, {}, {}};
    // The bend has to be one that a valid surface can have, or the range below would prove little.
    ASSERT_TRUE((Patch{*Warp::make(hand.map.points(face)), face.bends}.valid()));
    const SurfaceMove move(hand.map, face);
    EXPECT_NEAR(move.upper.y, 0.02, 1e-12);
    EXPECT_NEAR(move.upper.x, 0.2, 1e-12);
    // Only the bulging side loses room: the top edge is still straight at 0.5.
    EXPECT_NEAR(move.lower.y, -0.5, 1e-12);

    // A neighbour's bends count as well.
    const Uuid right = face.corners[1], bottomRight = face.corners[2];
    hand.face({right, hand.vertex({0.9, 0.5}), hand.vertex({0.9, 0.9}), bottomRight});
    hand.map.faces[0].bends.reset();
    hand.map.faces[1].bends = std::vector<Vec2>{{0, -0.5}, {}, {}, {}, {}};
    // The neighbour's top edge is at 0.5 and its height is 0.4. Its pin rises by half of that, to
    // 0.3, which is all the room left above.
    EXPECT_NEAR(SurfaceMove(hand.map, hand.map.faces[0]).lower.y, -0.3, 1e-12);
}

TEST(SurfaceMove, MissingCornersAreSkipped) {
    HandMap hand;
    // The last id has no vertex in the map. The other three still form the move.
    hand.face({hand.vertex({0.2, 0.2}), hand.vertex({0.6, 0.2}), hand.vertex({0.6, 0.6}), Uuid::make()});
    const SurfaceMove move(hand.map, hand.map.faces[0]);
    EXPECT_EQ(move.vertices.size(), 3u);
    EXPECT_NEAR(move.upper.y, 0.4, 1e-12);
}

} // namespace
} // namespace velmo
