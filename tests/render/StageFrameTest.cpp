#include "render/StageFrame.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Draw = StagePlan::Draw;

StageState preview() {
    StageState s;
    s.canvas = {1920, 1080};
    s.backing = {960, 600};
    s.now = 10;
    return s;
}

StageState projector(bool blackout = false) {
    StageState s = preview();
    s.output = true;
    s.projecting = true;
    s.blackout = blackout;
    s.backing = {1920, 1080};
    return s;
}

TEST(StageFrame, IdlePreviewLeadsAndDrawsAtItsOwnResolution) {
    const StagePlan plan = planStage(preview());
    EXPECT_FALSE(plan.live);
    EXPECT_TRUE(plan.leads);
    EXPECT_EQ(plan.draw, Draw::own);
    // max(960 / 1920, 600 / 1080) = 0.5556, rounded up to whole pixels.
    EXPECT_EQ(plan.size, (PixelSize{1067, 600}));
}

TEST(StageFrame, PreviewNeverRendersAboveTheCanvas) {
    StageState s = preview();
    s.backing = {3840, 2400};
    EXPECT_EQ(planStage(s).size, (PixelSize{1920, 1080}));
}

TEST(StageFrame, PreviewWithoutBackingPixelsSkips) {
    StageState s = preview();
    s.backing = {0, 600};
    EXPECT_EQ(planStage(s).draw, Draw::skip);
}

TEST(StageFrame, ScanLayersDrawAtFullCanvasSize) {
    StageState s = preview();
    s.scanLayers = true;
    EXPECT_EQ(planStage(s).size, (PixelSize{1920, 1080}));
}

TEST(StageFrame, LiveProjectorLeadsAndRendersTheSharedFrame) {
    StageState s = projector();
    StagePlan plan = planStage(s);
    EXPECT_TRUE(plan.live);
    EXPECT_TRUE(plan.leads);
    EXPECT_EQ(plan.draw, Draw::shared);
    EXPECT_TRUE(plan.makeShared);
    s.sharedFrame = PixelSize{1920, 1080};
    EXPECT_FALSE(planStage(s).makeShared);
    s.canvas = {1280, 720}; // the map was resized: a new shared frame
    EXPECT_TRUE(planStage(s).makeShared);
}

TEST(StageFrame, LivePreviewCopiesAFreshSharedFrameAndFallsBackWhenItIsStale) {
    StageState s = preview();
    s.projecting = true;
    s.blackout = false;
    s.sharedFrame = PixelSize{1920, 1080};
    s.lastOutput = 9.95;
    StagePlan plan = planStage(s);
    EXPECT_FALSE(plan.leads);
    EXPECT_EQ(plan.draw, Draw::copyShared);
    EXPECT_EQ(plan.size, (PixelSize{1920, 1080})); // live: the canvas size, not the view's
    s.lastOutput = 9.85;                           // the projector stopped drawing
    EXPECT_EQ(planStage(s).draw, Draw::own);
    s.lastOutput = 9.99;
    s.sharedFrame.reset();
    EXPECT_EQ(planStage(s).draw, Draw::own);
}

TEST(StageFrame, BlackoutShowsBlackOnTheProjectorWhileThePreviewLeads) {
    StageState out = projector(true);
    out.sharedFrame = PixelSize{1920, 1080};
    const StagePlan plan = planStage(out);
    EXPECT_FALSE(plan.live);
    EXPECT_FALSE(plan.leads);
    EXPECT_FALSE(plan.drawLayers);
    EXPECT_EQ(plan.draw, Draw::own);
    EXPECT_TRUE(plan.releaseShared);

    StageState pre = preview();
    pre.projecting = true;
    pre.blackout = true;
    const StagePlan previewPlan = planStage(pre);
    EXPECT_TRUE(previewPlan.leads);
    EXPECT_TRUE(previewPlan.drawLayers);
}

TEST(StageFrame, FrameCounterPublishesRoundedRateOncePerSecond) {
    FrameCounter counter{.last = 0, .count = 0};
    std::optional<int> published;
    for (int i = 1; i <= 60; ++i)
        published = counter.tick(i / 60.0);
    ASSERT_TRUE(published); // the 60th frame lands on 1 s
    EXPECT_EQ(*published, 60);
    EXPECT_EQ(counter.count, 0);
    EXPECT_FALSE(counter.tick(1.5));
    // 45 frames over 1.5 s: 30 a second; halves round away from zero.
    FrameCounter half{.last = 0, .count = 0};
    for (int i = 0; i < 4; ++i)
        half.tick(0.1);
    EXPECT_EQ(half.tick(2.0), 3); // 5 frames / 2 s = 2.5 -> 3
}

TEST(StageFrame, TheProjectorKeepsToItsDisplayAndThePreviewToThirtyFramesASecond) {
    struct Case {
        bool output;
        double display, rate;
    } cases[] = {
        {true, 60, 60},  {true, 144, 144}, {true, 50, 50},  {true, 0, 60},  {true, -1, 60},
        {false, 60, 30}, {false, 144, 30}, {false, 24, 24}, {false, 0, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramePacer::rate(c.output, c.display), c.rate) << c.output << " on " << c.display;
}

// Where swaps return at once, each frame waits for one period after the last one began.
TEST(StageFrame, ThePacerHoldsEachFrameOnePeriodAfterTheLastBegan) {
    FramePacer pacer;
    EXPECT_EQ(pacer.wait(10, 30), 0); // the first frame is due at once
    pacer.started = 10;
    EXPECT_NEAR(pacer.wait(10.004, 30), 1 / 30.0 - 0.004, 1e-9); // a fast frame waits the rest
    EXPECT_EQ(pacer.wait(10.05, 30), 0);                         // a slow one is followed at once
    EXPECT_NEAR(pacer.wait(10.001, 60), 1 / 60.0 - 0.001, 1e-9);
}

} // namespace
} // namespace velmo
