/*
 * Checks the geometry that places surfaces on the canvas, starting with bare numbers and ending
 * with whole documents. The first tests cover the warp between the unit square and a quad, the
 * matrix behind it, and outline polygons. The later ones build faces and ask for their silhouette,
 * whether a point hits them and which edges they share. Hits combine the earlier parts: a canvas
 * point is judged in the surface's own 0 to 1 coordinates against outline, circle and cut-outs. Y
 * runs downward throughout, which settles what clockwise means.
 */
#include "document/Geometry.h"

#include "HandMap.h"
#include "document/FaceGeometry.h"
#include "harness/Shapes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace velmo {
namespace {

using Points = std::vector<Vec2>;

// Corner k here belongs to point k of a quad, so both must be listed clockwise from the same
// start.
constexpr std::array<Vec2, 4> unitCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// The axes are checked separately, so a failure shows both differences; the distance between the
// points may reach 1.41 times the tolerance.
void expectNear(Vec2 a, Vec2 b, double tolerance, const std::string& what = {}) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST(Warp, MapsTheUnitCornersOntoTheQuadAndBack) {
    const std::vector<Points> quads{
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{0.2, 0.1}, {0.8, 0.15}, {0.9, 0.85}, {0.1, 0.95}},
        // Strong perspective: the right side is much shorter than the left.
        {{0.1, 0.1}, {0.9, 0.4}, {0.9, 0.6}, {0.1, 0.9}},
        // The cube top of the demonstration map.
        {{0.5, 0.075}, {0.755, 0.28}, {0.5, 0.49}, {0.245, 0.28}},
    };
    for (const auto& quad : quads) {
        const auto warp = Warp::make(quad);
        // Fatal, because the optional is dereferenced below. The second corner's x differs between
        // the quads (1, 0.8, 0.9, 0.755) and so tells which one failed.
        ASSERT_TRUE(warp) << quad[1].x;
        for (int k = 0; k < 4; ++k) {
            expectNear(Warp::transform(unitCorners[k], warp->matrix), quad[k], 1e-12);
            expectNear(Warp::transform(quad[k], warp->inverse), unitCorners[k], 1e-12);
        }
        // Inner points have no expected canvas position written down, so they are only sent
        // through both matrices and compared with where they began.
        for (Vec2 p : Points{{0.5, 0.5}, {0.25, 0.75}, {0.9, 0.1}}) {
            const Vec2 canvas = Warp::transform(p, warp->matrix);
            expectNear(Warp::transform(canvas, warp->inverse), p, 1e-12);
        }
    }
}

TEST(Warp, MatrixHoldsTheProjectiveColumns) {
    // An affine quad (a parallelogram) has no perspective terms: g = h = 0.
    const auto warp = Warp::make(Points{{0.1, 0.2}, {0.5, 0.2}, {0.6, 0.7}, {0.2, 0.7}});
    ASSERT_TRUE(warp);
    // Indexed by column, then row. For this quad, column 2 is the first corner, and columns 0 and
    // 1 are the edges from it to the second and fourth corners, (0.4, 0) and (0.1, 0.5). Their sum
    // sends (1, 1) to (0.1 + 0.4 + 0.1, 0.2 + 0 + 0.5) = (0.6, 0.7), the third corner.
    const auto& c = warp->matrix.columns;
    EXPECT_NEAR(c[0][2], 0, 1e-15);
    EXPECT_NEAR(c[1][2], 0, 1e-15);
    EXPECT_EQ(c[2][0], 0.1);
    EXPECT_EQ(c[2][1], 0.2);
    EXPECT_EQ(c[2][2], 1);
    EXPECT_NEAR(c[0][0], 0.4, 1e-15);
    EXPECT_NEAR(c[1][0], 0.1, 1e-15);
    EXPECT_NEAR(c[1][1], 0.5, 1e-15);
}

// The turn at a corner is the cross product of the two edges that meet there, positive when
// clockwise with y down, and all four must exceed 2e-6. The counter-clockwise square turns by -1,
// a collinear or repeated corner by 0, and the concave corner by -0.36 + 0.16 = -0.2. A turn that
// is not a number fails the comparison as well.
TEST(Warp, RefusesQuadsThatAreNotStrictlyConvexAndClockwise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        Points points;
    } cases[]{
        {"counter-clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"three points", {{0, 0}, {1, 0}, {1, 1}}},
        {"five points", {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"no points", {}},
        {"three collinear corners", {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 1}}},
        {"bow-tie", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"concave", {{0, 0}, {1, 0}, {0.4, 0.4}, {0, 1}}},
        {"repeated corner", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}},
        {"not a number", {{0, 0}, {1, 0}, {1, nan}, {0, 1}}},
        // Every corner turns by exactly the tolerance: the test is strict.
        {"turns of exactly 2e-6", {{0, 0}, {2e-6, 0}, {2e-6, 1}, {0, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Warp::make(c.points)) << c.what;
    // The same shape made slightly wider turns by 2.0001e-6 at each corner and passes.
    EXPECT_TRUE(Warp::make(Points{{0, 0}, {2.0001e-6, 0}, {2.0001e-6, 1}, {0, 1}}));
}

TEST(Mat3, InverseUndoesTheMatrix) {
    const auto warp = Warp::make(Points{{0.1, 0.1}, {0.9, 0.4}, {0.9, 0.6}, {0.1, 0.9}});
    ASSERT_TRUE(warp);
    const Mat3 m = warp->matrix, inv = warp->inverse;
    for (int c = 0; c < 3; ++c) {
        std::array<double, 3> unit{};
        // Feeding in the three unit vectors reads out the columns of the product. Since nothing is
        // divided afterwards, an inverse that is right only up to a common factor fails here,
        // although it would map points correctly.
        unit[c] = 1;
        const auto back = inv.apply(m.apply(unit));
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(back[r], unit[r], 1e-12);
    }
    EXPECT_EQ(Mat3::identity().inverted(), Mat3::identity());
}

TEST(Polygon, ValidOutlines) {
    // An outline may wind either way and may be concave, unlike a warp's quad. The notch stops at
    // y = 0.11, clear of the edge at 0.1, while the touching case puts it on that edge. The range
    // has no slack, as 1.0000001 and -1e-12 show, and the tiny triangle has an area of only 0.8 *
    // 2e-6 / 2 = 8e-7.
    const struct {
        const char* what;
        Points points;
        bool valid;
    } cases[]{
        {"square of side 0.5", {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, true},
        {"counter-clockwise square", {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}}, true},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"unit square on the border", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"64 points", test::ring(64, {0.5, 0.5}, 0.4), true},
        {"concave notch", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.5}, {0.5, 0.5}, {0.5, 0.11}}, true},
        {"bow-tie", {{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}}, false},
        {"repeated point", {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.2}, {0.8, 0.8}}, false},
        {"closing point repeated", {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.2}}, false},
        {"two points", {{0.2, 0.2}, {0.8, 0.2}}, false},
        {"65 points", test::ring(65, {0.5, 0.5}, 0.4), false},
        {"point slightly above 1", {{0.2, 0.2}, {1.0000001, 0.2}, {0.8, 0.8}}, false},
        {"point slightly below 0", {{0.2, -1e-12}, {0.8, 0.2}, {0.8, 0.8}}, false},
        {"three collinear points", {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}}, false},
        // A vertex resting on a non-neighbouring edge.
        {"touching edges", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.5}, {0.5, 0.5}, {0.5, 0.1}}, false},
        // Two non-neighbouring edges meeting at one shared point.
        {"pinched", {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.5}, {0.9, 0.9}, {0.1, 0.9}, {0.5, 0.5}}, false},
        {"tiny area", {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.100002}}, false},
        {"not a number", {{0.2, 0.2}, {std::numeric_limits<double>::quiet_NaN(), 0.2}, {0.8, 0.8}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Polygon::valid(c.points), c.valid) << c.what;
}

TEST(Polygon, ContainsByTheEvenOddRule) {
    // An L shape: the square (0.1..0.9) without its top-right quarter.
    const Points ell{{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}, {0.9, 0.5}, {0.9, 0.9}, {0.1, 0.9}};
    const struct {
        Vec2 p;
        bool inside;
    } cases[]{
        {{0.3, 0.3}, true},   {{0.7, 0.7}, true},   {{0.3, 0.7}, true},   {{0.7, 0.3}, false},
        {{0.05, 0.5}, false}, {{0.95, 0.7}, false}, {{0.3, 0.95}, false}, {{0.5, 0.05}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Polygon::contains(c.p, ell), c.inside) << c.p.x << ", " << c.p.y;

    // A self-crossing outline: its two lobes are inside, and so is nothing else.
    const Points bowtie{{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}};
    // Crossing outlines are not valid polygons, but contains must still give a defined answer for
    // them.
    EXPECT_TRUE(Polygon::contains({0.8, 0.5}, bowtie));
    EXPECT_TRUE(Polygon::contains({0.2, 0.5}, bowtie));
    EXPECT_FALSE(Polygon::contains({0.5, 0.2}, bowtie));

    EXPECT_FALSE(Polygon::contains({0.5, 0.5}, Points{}));
    // A horizontal edge through the point never divides by zero or counts.
    EXPECT_TRUE(Polygon::contains({0.5, 0.5}, Points{{0, 0}, {1, 0}, {1, 0.5}, {0.8, 0.5}, {1, 1}, {0, 1}}));
}

TEST(ProjectionCircle, SixtyFourPointsClockwiseFromTheRight) {
    const auto& circle = projectionCircle();
    ASSERT_EQ(circle.size(), 64u);
    // One step is 360 / 64 = 5.625 degrees, so 16 steps make a quarter turn and index 16 is the
    // bottom point, where y is 1.
    expectNear(circle[0], {1, 0.5}, 1e-15);
    expectNear(circle[16], {0.5, 1}, 1e-15);
    expectNear(circle[32], {0, 0.5}, 1e-15);
    expectNear(circle[48], {0.5, 0}, 1e-15);
    EXPECT_GT(circle[1].y, 0.5); // clockwise on the y-down square
    for (Vec2 p : circle) {
        // The bounds are exact because Polygon::valid accepts nothing outside 0 to 1; one point
        // rounded outward would spoil the circle as an outline.
        EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
        EXPECT_NEAR(length(p - Vec2{0.5, 0.5}), 0.5, 1e-15);
    }
    EXPECT_TRUE(Polygon::valid(circle));
    EXPECT_EQ(&circle, &projectionCircle());
}

TEST(FaceGeometry, SilhouetteIsTheOutlineElseTheSphereCircle) {
    Face face = Face::make("S", Effect::trace, {}, 1);
    EXPECT_FALSE(silhouette(face));
    face.projection = ProjectionModel::cylinder;
    EXPECT_FALSE(silhouette(face));
    face.projection = ProjectionModel::sphere;
    ASSERT_TRUE(silhouette(face));
    // Compares storage instead of contents: the result is a view of the shared circle, not a copy
    // of it.
    EXPECT_EQ(silhouette(face)->data(), projectionCircle().data());
    // The projection is still a sphere here, so the outline has to win over the circle.
    face.outline = Points{{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
    ASSERT_TRUE(silhouette(face));
    EXPECT_TRUE(std::ranges::equal(*silhouette(face), *face.outline));
}

TEST(FaceGeometry, HitIsOnTheVisibleAreaOnly) {
    test::HandMap hand;
    // The surface starts at 0.2 and is 0.4 wide and high, so local = (canvas - 0.2) / 0.4 on both
    // axes. The cut-outs, outline and bends set below are in local units.
    hand.rect({0.2, 0.2}, {0.6, 0.6});
    Face& face = hand.map.faces[0];
    // Local (0.5, 0.5) is canvas (0.4, 0.4); local (0.05, 0.05) is canvas (0.22, 0.22).
    EXPECT_TRUE(hit(hand.map, {0.4, 0.4}, face));
    EXPECT_TRUE(hit(hand.map, {0.22, 0.22}, face));
    EXPECT_FALSE(hit(hand.map, {0.1, 0.4}, face));

    face.cuts = {{}, {{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}}};
    EXPECT_FALSE(hit(hand.map, {0.4, 0.4}, face)); // inside the cut-out
    EXPECT_TRUE(hit(hand.map, {0.3, 0.3}, face));  // the empty cut-out takes nothing

    face.projection = ProjectionModel::sphere;
    // Local (0.05, 0.05) is 0.636 from the centre, beyond the radius of 0.5. The next point, local
    // (0.25, 0.25), is 0.354 away.
    EXPECT_FALSE(hit(hand.map, {0.22, 0.22}, face)); // outside the circle
    EXPECT_TRUE(hit(hand.map, {0.3, 0.3}, face));

    face.outline = Points{{0, 0}, {0.5, 0}, {0, 0.5}}; // replaces the circle
    EXPECT_TRUE(hit(hand.map, {0.22, 0.22}, face));
    EXPECT_FALSE(hit(hand.map, {0.5, 0.5}, face)); // outside the outline
    // Outline and projection both have to go before the bend is tested, as either would shut out
    // the points above the top edge.
    face.outline.reset();
    face.projection.reset();

    // A bulging bent edge carries the surface past its straight edge.
    face.bends = Points{{0, -0.2}, {}, {}, {}, {}};
    // The bend of 0.2 is 0.2 * 0.4 = 0.08 on the canvas, so the middle of the top edge rises from
    // y = 0.2 to about 0.12. That leaves 0.17 on the surface and 0.1 off it.
    EXPECT_TRUE(hit(hand.map, {0.4, 0.17}, face));
    EXPECT_FALSE(hit(hand.map, {0.4, 0.1}, face));

    // Corners missing from the table give no warp and no hit.
    face.corners[0] = Uuid::make();
    // With all corners present this point would hit: it is local (0.5, 0.25), inside the surface
    // and above the cut-out.
    EXPECT_FALSE(hit(hand.map, {0.4, 0.3}, face));
}

TEST(FaceGeometry, SharedEdgesOfTheDemonstrationCube) {
    const MapFile cube = MapFile::example();
    ASSERT_EQ(cube.faces.size(), 3u);
    const Face &top = cube.faces[0], &left = cube.faces[1], &right = cube.faces[2];
    // Top A B C D, left D C F E, right C B G F.
    const struct {
        const Face& face;
        // Edge i joins corner i to corner i + 1, wrapping after 3. Neighbours run along a common
        // edge in opposite directions: Top's edge 2 goes from C to D and Left's edge 0 from D to
        // C, so a match must not depend on direction.
        int edge;
        bool shared;
    } cases[]{
        {top, 0, false},  {top, 1, true},    {top, 2, true},    {top, 3, false},
        {left, 0, true},  {left, 1, true},   {left, 2, false},  {left, 3, false},
        {right, 0, true}, {right, 1, false}, {right, 2, false}, {right, 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shared(cube, c.face, c.edge), c.shared) << c.face.name << c.edge;

    // A lone surface shares no edge, not even with itself.
    test::HandMap hand;
    hand.rect({0.2, 0.2}, {0.4, 0.4});
    EXPECT_FALSE(shared(hand.map, hand.map.faces[0], 1));
}

} // namespace
} // namespace velmo
