// The follower's chain model and its segment list, in float32. Expectations are worked out by
// hand from the model's rules: shapes with binary-exact coordinates compare exactly, stepped
// positions to a few float32 steps.

#include "render/FollowerRibbons.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using Point = Ribbons::Point;

struct Segment {
    Point from, to;
    int ribbon;
    float half;
};

std::vector<Segment> records(const std::vector<Float4>& list) {
    EXPECT_EQ(list.size() % 2, 0u);
    std::vector<Segment> out;
    for (std::size_t k = 0; k + 1 < list.size(); k += 2) {
        EXPECT_EQ(list[k + 1].z, 0.0f);
        EXPECT_EQ(list[k + 1].w, 0.0f);
        out.push_back({{list[k].x, list[k].y}, {list[k].z, list[k].w}, int(list[k + 1].x), list[k + 1].y});
    }
    return out;
}

std::vector<Segment> ofRibbon(const std::vector<Segment>& all, int ribbon) {
    std::vector<Segment> out;
    for (const Segment& s : all)
        if (s.ribbon == ribbon) out.push_back(s);
    return out;
}

// A model whose fifteen ribbons all have the shape `shape(j)` for point j.
template<class Shape> Ribbons shaped(Shape shape) {
    Ribbons r = Ribbons::make(1920, 1080);
    for (auto& ribbon : r.points)
        for (int j = 0; j < Ribbons::length; ++j)
            ribbon[std::size_t(j)] = shape(j);
    return r;
}

TEST(FollowerRibbons, ANewModelHasEveryPointOnTheTargetInReferenceLines) {
    struct Case {
        int width, height;
        Point view;
    };
    const Case cases[] = {
        {1920, 1080, {1920, 1080}}, // one unit a pixel
        {960, 540, {1920, 1080}},   // the same picture at half the pixels
        {1080, 1080, {1080, 1080}},
        {640, 1280, {540, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Ribbons r = Ribbons::make(c.width, c.height);
        EXPECT_FLOAT_EQ(r.view.x, c.view.x);
        EXPECT_EQ(r.view.y, c.view.y);
        EXPECT_EQ(r.target, (Point{0.5f * c.view.x, 367.2f}));
        for (const auto& ribbon : r.points)
            for (const Point& p : ribbon)
                EXPECT_EQ(p, r.target);
    }
}

TEST(FollowerRibbons, AStepMovesTheTargetThenEachHeadThenEachPointAfterItsMovedPredecessor) {
    // At time 0 the target aims at (0.5 + 0.28, 0.32 + 0.08) of the view = (1497.6, 432) and
    // covers 0.12765957 of the way there. Without wander each head's goal is that new target;
    // head i covers c = c0 / (1 - c0 / 2) of the way (c0 = 0.085 + 0.028 i / 14), and point j of
    // a resting ribbon moves f^j as far as its head (f from 0.23 + 0.045 i / 14 likewise).
    Ribbons r = Ribbons::make(1920, 1080);
    r.step(0, 0);
    EXPECT_FLOAT_EQ(r.target.x, 1028.629785f);
    EXPECT_FLOAT_EQ(r.target.y, 375.472340f);
    struct Case {
        int ribbon, point;
        Point at;
    };
    const Case cases[] = {
        {0, 0, {966.092461f, 367.934359f}},  {0, 1, {961.583352f, 367.390850f}},
        {0, 2, {960.411492f, 367.249600f}},  {14, 0, {968.219571f, 368.190752f}},
        {14, 1, {962.620733f, 367.515892f}}, {14, 2, {960.835596f, 367.300719f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + " point " + std::to_string(c.point));
        const Point p = r.points[std::size_t(c.ribbon)][std::size_t(c.point)];
        EXPECT_NEAR(p.x, c.at.x, 2e-4);
        EXPECT_NEAR(p.y, c.at.y, 2e-4);
    }
}

TEST(FollowerRibbons, WanderOffsetsEachHeadsGoalOnItsOwnPhase) {
    // One step from rest at time t: B = wander (18 + 46 a), m = t + 1.618 i, and the goal is the
    // new target + (0.26 B sin 1.46m + B cos 0.92m, 0.72 B sin 0.84m + 0.2 B cos 1.18m).
    struct Case {
        float time, wander;
        int ribbon;
        Point head;
    };
    const Case cases[] = {
        {1.0f, 1.5f, 7, {968.124072f, 364.761725f}},
        {2.5f, 1.0f, 0, {963.471129f, 370.015005f}},
        {2.5f, 1.0f, 14, {961.600009f, 374.023168f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + " at " + std::to_string(c.time));
        Ribbons r = Ribbons::make(1920, 1080);
        r.step(c.time, c.wander);
        EXPECT_NEAR(r.points[std::size_t(c.ribbon)][0].x, c.head.x, 5e-4);
        EXPECT_NEAR(r.points[std::size_t(c.ribbon)][0].y, c.head.y, 5e-4);
    }
}

TEST(FollowerRibbons, APrerollSpreadsTheRibbonsAndNoWanderKeepsTheHeadsOnTheTargetsPath) {
    const auto preroll = [](float wander) {
        Ribbons r = Ribbons::make(1920, 1080);
        for (int k = 0; k < 360; ++k)
            r.step(6.0f - float(359 - k) / 60.0f, wander);
        return r;
    };
    const auto farthest = [](const Ribbons& r, auto distance) {
        float most = 0;
        for (const auto& ribbon : r.points)
            most = std::max(most, distance(ribbon));
        return most;
    };
    const auto fromTarget = [](const Ribbons& r) {
        return [&r](const auto& ribbon) {
            return std::hypot(ribbon[0].x - r.target.x, ribbon[0].y - r.target.y);
        };
    };
    const auto headToTail = [](const auto& ribbon) {
        return std::hypot(ribbon[0].x - ribbon[29].x, ribbon[0].y - ribbon[29].y);
    };
    const Ribbons still = preroll(0), wandering = preroll(2);
    // The target has moved for six seconds and every ribbon trails it a long way.
    EXPECT_GT(farthest(still, headToTail), 200.0f);
    EXPECT_LT(farthest(still, fromTarget(still)), 32.0f);
    EXPECT_GT(farthest(wandering, fromTarget(wandering)), 120.0f);
}

TEST(FollowerRibbons, ARestingRibbonIsOneSegmentAtItsPointWithItsWidth) {
    // Half width = scale × swell × 12.825 × (2.8 + 5.2 i / 14) + 2: the rim of 2 pixels does not
    // swell.
    struct Case {
        float scale, swell;
        int ribbon;
        float half;
    };
    const Case cases[] = {
        {1, 1, 0, 37.91f},       {1, 1, 14, 104.6f},         {1, 1, 7, 71.255f},
        {1, 1.35f, 0, 50.4785f}, {0.5f, 1.35f, 14, 71.255f}, {0.5f, 1, 0, 19.955f},
    };
    const Ribbons r = Ribbons::make(1920, 1080);
    for (const Case& c : cases) {
        SCOPED_TRACE("ribbon " + std::to_string(c.ribbon) + " scale " + std::to_string(c.scale) + " swell " +
                     std::to_string(c.swell));
        const auto all = records(r.segments(c.scale, c.swell));
        ASSERT_EQ(all.size(), 15u);
        const Segment& s = all[std::size_t(c.ribbon)];
        EXPECT_EQ(s.ribbon, c.ribbon);
        EXPECT_EQ(s.from, (Point{960 * c.scale, 367.2f * c.scale}));
        EXPECT_EQ(s.to, s.from);
        EXPECT_FLOAT_EQ(s.half, c.half);
    }
}

TEST(FollowerRibbons, SegmentsFollowTheCurvesFromTheTailToTheHead) {
    // A bump: the tail and every point but 28 at 0, point 28 at (0, 64). The first piece runs
    // from the tail around (0, 64) to (0, 32): |tail - 2 control + end| = 96, so it takes the
    // most pieces, 8, at y = 128u - 96u²; the second from (0, 32) around 0 to 0 is 32(1 - u)².
    // After that every point is on the last one and is merged, the head too.
    const Ribbons bump = shaped([](int j) { return j == 28 ? Point{0, 64} : Point{0, 0}; });
    const float ys[] = {14.5f, 26, 34.5f, 40, 42.5f, 42, 38.5f, 32, 24.5f, 18, 12.5f, 8, 4.5f, 2, 0.5f, 0};
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto all = records(bump.segments(scale, 1));
        ASSERT_EQ(all.size(), 15u * 16);
        const auto mine = ofRibbon(all, 3);
        ASSERT_EQ(mine.size(), 16u);
        float from = 0;
        for (std::size_t k = 0; k < mine.size(); ++k) {
            EXPECT_EQ(mine[k].from, (Point{0, from * scale}));
            EXPECT_EQ(mine[k].to, (Point{0, ys[k] * scale}));
            from = ys[k];
        }
    }

    // A straight ribbon, points 2 apart: the first piece bends by 1 and takes ⌈2.5⌉ = 3 pieces,
    // every later one is straight (one piece, from midpoint to midpoint), and the head ends it.
    const Ribbons straight = shaped([](int j) { return Point{2.0f * float(j), 0}; });
    const auto line = ofRibbon(records(straight.segments(1, 1)), 0);
    ASSERT_EQ(line.size(), 3u + 27 + 1);
    EXPECT_EQ(line[0].from, (Point{58, 0}));
    EXPECT_FLOAT_EQ(line[0].to.x, 511.0f / 9);
    EXPECT_FLOAT_EQ(line[1].to.x, 502.0f / 9);
    EXPECT_EQ(line[2].to, (Point{55, 0}));
    for (std::size_t k = 3; k < 30; ++k)
        EXPECT_EQ(line[k].to, (Point{55.0f - 2 * float(k - 2), 0}));
    EXPECT_EQ(line[30].from, (Point{1, 0}));
    EXPECT_EQ(line[30].to, (Point{0, 0}));
}

TEST(FollowerRibbons, PointsWithinAQuarterPixelMergeIntoTheLastEmittedOne) {
    // Points 1/8 apart along x: the tail is at 3.625 and the midpoints at (2m - 1) / 16. A curve
    // point becomes the start of the next segment only when it is emitted, so the skipped ones
    // add up: the first segment reaches 3.3125, then every second midpoint lies exactly a
    // quarter from the last (and counts), down to 1/16; the head, 1/16 away, is merged.
    const Ribbons fine = shaped([](int j) { return Point{0.125f * float(j), 0}; });
    const auto line = ofRibbon(records(fine.segments(1, 1)), 9);
    ASSERT_EQ(line.size(), 14u);
    EXPECT_EQ(line[0].from, (Point{3.625f, 0}));
    EXPECT_EQ(line[0].to, (Point{3.3125f, 0}));
    for (std::size_t k = 1; k < line.size(); ++k) {
        EXPECT_EQ(line[k].from, line[k - 1].to);
        EXPECT_EQ(line[k].to, (Point{3.3125f - 0.25f * float(k), 0}));
    }
    EXPECT_EQ(line.back().to, (Point{0.0625f, 0}));
}

TEST(FollowerRibbons, ThePaletteCarriesTheTargetTheColoursAndTheWidths) {
    Ribbons r = Ribbons::make(960, 540);
    r.target = {1000, 400};
    const auto p = r.palette(0.5f, 1.35f);
    EXPECT_EQ(p[0], (Float4{500, 200, 595.2f, 0.5f}));
    EXPECT_EQ(p[1], (Float4{140 / 255.0f, 198 / 255.0f, 1, 0.42f}));
    // Colours repeat every five ribbons; the strength grows from 0.42 to 0.6.
    EXPECT_EQ(p[6].x, p[1].x);
    EXPECT_EQ(p[6].z, p[1].z);
    EXPECT_FLOAT_EQ(p[6].w, 0.42f + 0.18f * 5 / 14);
    EXPECT_FLOAT_EQ(p[15].x, 103 / 255.0f);
    EXPECT_FLOAT_EQ(p[15].w, 0.6f);
    EXPECT_EQ(p[16], Float4{});
    EXPECT_FLOAT_EQ(p[17].x, 1.35f * 2.8f);
    EXPECT_FLOAT_EQ(p[31].x, 1.35f * 8);
    EXPECT_EQ(p[31].y, 0.0f);
    EXPECT_EQ(p[32], Float4{});
    EXPECT_FLOAT_EQ(Ribbons::swell(1), 1.35f);
}

} // namespace
} // namespace velmo
