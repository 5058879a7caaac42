#include "document/Patch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmo {
namespace {

using Points = std::vector<Vec2>;

constexpr std::array<Vec2, 4> unitSquare{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

Patch patchOf(const Points& corners, std::optional<Points> offsets = std::nullopt) {
    auto warp = Warp::make(corners);
    if (!warp) throw std::invalid_argument("corners give no warp");
    return Patch{*warp, std::move(offsets)};
}

// A quad with some perspective, well inside the canvas.
const Points tilted{{0.2, 0.15}, {0.75, 0.2}, {0.8, 0.8}, {0.15, 0.85}};
// Gentle bends of every pin.
const Points gentle{{0.01, -0.04}, {0.03, 0.02}, {-0.02, 0.05}, {-0.03, -0.01}, {0.04, 0.03}};

void expectNear(Vec2 a, Vec2 b, double tolerance, const std::string& what = {}) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

std::string text(Vec2 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

TEST(PatchBend, CornersStayAndEachPinTakesItsOwnOffset) {
    const Points offsets{{0.1, -0.2}, {0.3, 0.05}, {-0.15, 0.25}, {-0.05, 0.1}, {0.2, 0.3}};
    const Patch patch = patchOf(tilted, offsets);
    for (Vec2 corner : unitSquare)
        EXPECT_EQ(patch.bend(corner), corner);
    for (int k = 0; k < 5; ++k)
        expectNear(patch.bend(Patch::pins[k]), Patch::pins[k] + offsets[k], 1e-15,
                   "pin " + std::to_string(k));
    // Along an edge only that edge's pin counts.
    const Vec2 onTop = patch.bend({0.25, 0});
    expectNear(onTop, Vec2{0.25, 0} + 0.75 * offsets[0], 1e-15);

    const Patch flat = patchOf(tilted);
    EXPECT_EQ(flat.bend({0.3, 0.7}), (Vec2{0.3, 0.7}));
}

TEST(PatchValid, BendOffsetsWithinLimits) {
    const Points middle{{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}};
    const Points zero(5);
    const struct {
        const char* what;
        Points corners;
        std::optional<Points> offsets;
        bool valid;
    } cases[]{
        {"no bends", tilted, std::nullopt, true},
        {"five zero offsets", tilted, zero, true},
        {"gentle bends", tilted, gentle, true},
        {"four offsets", tilted, Points(4), false},
        {"six offsets", tilted, Points(6), false},
        {"no offsets at all", tilted, Points{}, false},
        {"an offset of length 2", middle, Points{{0, -2}, {}, {}, {}, {}}, false},
        // Every sample stays on the canvas, but the centre folds the lower cells over.
        {"folding centre", middle, Points{{}, {}, {}, {}, {0, 0.6}}, false},
        {"small centre", middle, Points{{}, {}, {}, {}, {0, 0.1}}, true},
        {"pushed off the canvas", tilted, Points{{0, -0.5}, {}, {}, {}, {}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patchOf(c.corners, c.offsets).valid(), c.valid) << c.what;
}

TEST(PatchValid, BentEdgeMustStayOnTheCanvas) {
    // The bottom corners lie on the canvas's bottom edge.
    const Points corners{{0.2, 0.3}, {0.8, 0.3}, {0.8, 1}, {0.2, 1}};
    auto bottom = [&](double dy) { return patchOf(corners, Points{{}, {}, {0, dy}, {}, {}}).valid(); };
    EXPECT_TRUE(bottom(0));
    EXPECT_TRUE(bottom(-0.001));
    EXPECT_FALSE(bottom(0.001));
}

// A bend can carry samples past the quad's horizon, where the projective divide reflects them
// back onto the canvas: the canvas test alone would pass them.
TEST(PatchValid, NoSampleBeyondTheHorizon) {
    // The sides meet just above the tiny top edge, so the horizon lies just below the bottom one.
    const Points steep{{0.4999, 0.5001}, {0.5001, 0.5001}, {1, 1}, {0, 1}};
    const Patch beyond = patchOf(steep, Points{{}, {}, {0, 0.9}, {}, {}});
    const Vec2 pin = beyond.bend(Patch::pins[2]);
    const auto [x, y, w] = beyond.warp.matrix.apply({pin.x, pin.y, 1});
    ASSERT_LT(w, 0);
    ASSERT_TRUE(x / w >= 0 && x / w <= 1 && y / w >= 0 && y / w <= 1); // reflected onto the canvas
    EXPECT_FALSE(beyond.valid());
    EXPECT_TRUE(patchOf(steep, Points{{}, {}, {0, -0.1}, {}, {}}).valid());
}

TEST(PatchMesh, MeshPositionFollowsTheBentSamples) {
    const Patch bent = patchOf(tilted, gentle);
    // On a sample the mesh shows exactly the bent and warped point.
    for (Vec2 s : Points{{0, 0}, {0.5, 0}, {3 / 32.0, 17 / 32.0}, {1, 1}, {0.5, 0.5}})
        expectNear(bent.meshPosition(s), Warp::transform(bent.bend(s), bent.warp.matrix), 1e-14, text(s));
    // Inside a cell it interpolates linearly on the cell's triangle, which differs from the
    // curved bend a little.
    const Vec2 mid{(10 + 0.3) / 32, (4 + 0.2) / 32};
    const Vec2 a = bent.bend({10 / 32.0, 4 / 32.0});
    const Vec2 bx = bent.bend({11 / 32.0, 4 / 32.0}), by = bent.bend({10 / 32.0, 5 / 32.0});
    expectNear(bent.meshPosition(mid), Warp::transform(a + (bx - a) * 0.3 + (by - a) * 0.2, bent.warp.matrix),
               1e-14);
    // The second triangle is taken from the bottom-right sample.
    const Vec2 late{(10 + 0.8) / 32, (4 + 0.6) / 32};
    const Vec2 d = bent.bend({11 / 32.0, 5 / 32.0});
    const Vec2 dx = bent.bend({10 / 32.0, 5 / 32.0}), dy = bent.bend({11 / 32.0, 4 / 32.0});
    expectNear(bent.meshPosition(late),
               Warp::transform(d + (dx - d) * 0.2 + (dy - d) * 0.4, bent.warp.matrix), 1e-14);

    const Patch flat = patchOf(tilted);
    expectNear(flat.meshPosition({0.3, 0.6}), Warp::transform({0.3, 0.6}, flat.warp.matrix), 0);
}

TEST(PatchLocal, InvertsTheDrawnMesh) {
    const std::vector<Patch> patches{
        patchOf(tilted),
        patchOf(tilted, gentle),
        patchOf(tilted, Points(5)),
        patchOf({{0.1, 0.1}, {0.9, 0.4}, {0.9, 0.6}, {0.1, 0.9}},
                Points{{0, -0.1}, {0.05, 0}, {0, 0.08}, {-0.02, 0}, {0.1, -0.05}}),
    };
    for (const Patch& patch : patches) {
        ASSERT_TRUE(patch.valid());
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 20; ++i) {
                // Inset a hair: an unbent patch takes no tolerance at its border.
                const Vec2 p{0.0005 + i / 20.0 * 0.999, 0.0005 + j / 20.0 * 0.99 + 0.0004 * i};
                const auto back = patch.local(patch.meshPosition(p));
                ASSERT_TRUE(back) << text(p);
                expectNear(*back, p, 1e-9, text(p));
            }
    }
    // The bent search tolerates rounding on the border, so even the corners come back.
    const Patch bent = patchOf(tilted, gentle);
    for (Vec2 corner : unitSquare) {
        const auto back = bent.local(bent.meshPosition(corner));
        ASSERT_TRUE(back) << text(corner);
        expectNear(*back, corner, 1e-9);
    }
}

TEST(PatchLocal, PointsOffTheSurfaceHaveNoLocalPoint) {
    const Patch flat = patchOf(tilted);
    EXPECT_FALSE(flat.local({0.05, 0.5}));
    EXPECT_FALSE(flat.local({0.5, 0.95}));

    // The top edge bulges up: a point above the straight edge but inside the bulge is on the
    // bent surface, a point above the bulge is not, and a point below the straight edge with the
    // edge pulled down is off it.
    const Points square{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    const Patch up = patchOf(square, Points{{0, -0.1}, {}, {}, {}, {}});
    const auto inBulge = up.local({0.5, 0.17});
    ASSERT_TRUE(inBulge);
    EXPECT_NEAR(inBulge->x, 0.5, 1e-9);
    EXPECT_FALSE(up.local({0.5, 0.13}));
    const Patch down = patchOf(square, Points{{0, 0.1}, {}, {}, {}, {}});
    EXPECT_FALSE(down.local({0.5, 0.21}));
    EXPECT_TRUE(down.local({0.5, 0.28}));
}

TEST(PatchBoundedLocal, OffTheSurfaceLandsOnTheBoundary) {
    const Points square{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    const Size size{1920, 1080};
    for (const Patch& patch : {patchOf(square), patchOf(square, gentle)}) {
        // Inside: the plain inverse.
        const Vec2 inside = patch.meshPosition({0.3, 0.4});
        expectNear(patch.boundedLocal(inside, size), *patch.local(inside), 0);
        for (Vec2 outside : Points{{0.1, 0.5}, {0.5, 0.05}, {0.95, 0.95}, {0.5, 0.9}, {0, 0}}) {
            const Vec2 l = patch.boundedLocal(outside, size);
            const double toEdge = std::min({l.x, 1 - l.x, l.y, 1 - l.y});
            EXPECT_NEAR(toEdge, 0, 1e-6) << text(outside);
            EXPECT_TRUE(l.x >= 0 && l.x <= 1 && l.y >= 0 && l.y <= 1) << text(outside);
        }
    }
    const Patch flat = patchOf(square);
    expectNear(flat.boundedLocal({0.1, 0.5}, size), {0, 0.5}, 1e-12);
    expectNear(flat.boundedLocal({0.95, 0.1}, size), {1, 0}, 1e-12);
}

// Off the surface, a handle lands on the boundary point nearest in pixels: on a wide canvas the
// nearest point in normalised units is another one.
TEST(PatchBoundedLocal, NearestIsMeasuredInPixels) {
    const Patch quad = patchOf(Points{{0.3, 0.3}, {0.7, 0.1}, {0.8, 0.8}, {0.2, 0.7}});
    const Vec2 l = quad.boundedLocal({0.5, 0.05}, Size{1920, 1080});
    EXPECT_NEAR(l.x, 0.672, 5e-4);
    EXPECT_NEAR(l.y, 0, 1e-9);
}

TEST(PatchCurve, FollowsTheBendAtAboutOnePointPerCell) {
    const Patch flat = patchOf(tilted);
    const auto corners = flat.curve(unitSquare);
    ASSERT_EQ(corners.size(), 4u);
    for (int k = 0; k < 4; ++k)
        expectNear(corners[k], tilted[k], 1e-12);

    const Patch bent = patchOf(tilted, gentle);
    const auto outline = bent.curve(unitSquare);
    ASSERT_EQ(outline.size(), 4u * 32);
    expectNear(outline[0], tilted[0], 1e-12);
    expectNear(outline[32], tilted[1], 1e-12);
    // Point 16 of edge 0 is the top pin, moved by its offset.
    expectNear(outline[16], Warp::transform(Patch::pins[0] + gentle[0], bent.warp.matrix), 1e-12);

    // A short edge still gives one point; a diagonal of length √2 gives ceil(32√2) = 46.
    const Points triangle{{0, 0}, {1, 1}, {1, 0.99}};
    EXPECT_EQ(bent.curve(triangle).size(), 46u + 1 + 46);
}

} // namespace
} // namespace velmo
