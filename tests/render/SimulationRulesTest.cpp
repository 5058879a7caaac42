// The simulation's frame arithmetic: resets, step counts and the clock, the uniform block, the
// heat solver's plan, and the sizes of its particles and textures.

#include "render/SimulationRules.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SimulationClock, ResetsTakeOneStepAndEmbersSolveSixteen) {
    for (const bool heat : {false, true}) {
        const SimulationFrame first = simulationFrame(std::nullopt, 7.5f, false, heat);
        // A reset sets the clock to the current time and takes one particle step. With heat the
        // solver takes 16, so that the first picture already has developed flames.
        EXPECT_EQ(first, (SimulationFrame{true, 1, heat ? 16 : 1, 7.5f}));
        // A pause of 0.6 s, a jump back and a changed emitter list restart too.
        EXPECT_TRUE(simulationFrame(7.5f, 8.1f, false, heat).reset);
        // Going back 2 ms restarts, while the 0.5 ms in the next test does not: tiny backward
        // jitter is tolerated.
        EXPECT_TRUE(simulationFrame(7.5f, 7.498f, false, heat).reset);
        const SimulationFrame changed = simulationFrame(7.5f, 7.5f + 1.0f / 60, true, heat);
        EXPECT_TRUE(changed.reset);
        EXPECT_EQ(changed.solverSteps, heat ? 16 : 1);
    }
}

TEST(SimulationClock, FramesTakeWholeStepsOfASixtiethAtMostSix) {
    struct Case {
        float elapsed;
        int steps;
        float clock; // from 10 s
    };
    // Time short of a whole step is carried over: 0.09 s is 5.4 steps, so 5 are taken and the
    // clock stops at 10 + 5/60. Past the cap the backlog is dropped: 0.2 s is 12 steps, so 6 are
    // taken and the clock jumps to 10.2.
    for (const Case c : {Case{1.0f / 60, 1, 10 + 1.0f / 60}, Case{1.0f / 30, 2, 10 + 2.0f / 60},
                         Case{0.005f, 0, 10}, Case{-0.0005f, 0, 10}, Case{0.09f, 5, 10 + 5.0f / 60},
                         Case{0.2f, 6, 10.2f}, Case{0.5f, 6, 10.5f}}) {
        const SimulationFrame f = simulationFrame(10.0f, 10 + c.elapsed, false, true);
        EXPECT_FALSE(f.reset) << c.elapsed;
        EXPECT_EQ(f.steps, c.steps) << c.elapsed;
        EXPECT_EQ(f.solverSteps, c.steps) << c.elapsed;
        EXPECT_NEAR(f.clock, c.clock, 1e-5f) << c.elapsed;
    }
}

TEST(SimulationBlock, CarriesTheFrameAndCountsTheEmitterEdges) {
    MusicFrame sound;
    sound.bass = 0.5f;
    sound.onset = 1;
    const SimulationFrame frame{false, 2, 2, 12};
    const Float4 origin{0.3f, 0.6f, 0.8f, 1};
    const SimulationUniforms u = simulationUniforms(Effect::embers, 1.5f, 0.25f, sound, frame, origin, 12);
    EXPECT_EQ(u.clock, (Float4{12, 1.0f / 60, 1.5f, 0.25f}));
    EXPECT_EQ(u.sound, (Float4{0.5f, 0, 0, 1}));
    // The last three lanes are the reset flag, the step count and the particle count.
    EXPECT_EQ(u.state, (Float4{18, 0, 2, 8192}));
    // The origin's w of 1 marks a cut-out and gives way to the edge count, whose sign carries that
    // mark.
    EXPECT_EQ(u.root, (Float4{0.3f, 0.6f, 0.8f, 12}));
    // Edges of the outline (no origin cut-out) count negatively; none is 0.
    EXPECT_EQ(simulationUniforms(Effect::frost, 1, 0.5f, {}, frame, {}, 12).root.w, -12);
    EXPECT_EQ(simulationUniforms(Effect::frost, 1, 0.5f, {}, frame, {}, 0).root.w, 0);
    EXPECT_EQ(simulationUniforms(Effect::swarm, 1, 0.5f, {}, {true, 1, 1, 3}, {}, 0).state,
              (Float4{8, 1, 1, 147456}));
}

TEST(SimulationBlock, SolverStepsCountBackAndOnlyTheFirstOfAResetStartsFromNothing) {
    const SimulationFrame reset{true, 1, 16, 4};
    const SimulationUniforms block = simulationUniforms(Effect::embers, 1, 0.5f, {}, reset, {}, 0);
    // Sixteen steps end at the frame's clock, so step i runs at 4 - (15 - i) / 60: the first at
    // 3.75, the last at 4.
    EXPECT_FLOAT_EQ(solverStep(block, reset, 0).clock.x, 4 - 15.0f / 60);
    EXPECT_EQ(solverStep(block, reset, 0).state.y, 1);
    EXPECT_FLOAT_EQ(solverStep(block, reset, 15).clock.x, 4);
    EXPECT_EQ(solverStep(block, reset, 1).state.y, 0);
    EXPECT_EQ(solverStep(block, reset, 1).state.z, 1); // the steps lane stays the frame's

    // The flag is 2 for the very first iteration of a reset, which has no earlier result to start
    // from, 1 for the first iteration of any other step, and 0 for the rest.
    EXPECT_EQ(relaxFlag(true, 0, 0), 2u);
    EXPECT_EQ(relaxFlag(true, 1, 0), 1u);
    EXPECT_EQ(relaxFlag(false, 0, 0), 1u);
    for (int iteration = 1; iteration < relaxIterations; ++iteration)
        EXPECT_EQ(relaxFlag(true, 0, iteration), 0u);
}

TEST(SimulationSizes, CountsGridsAndSegments) {
    EXPECT_EQ(simulationCount(Effect::swarm), 147456);
    EXPECT_EQ(simulationCount(Effect::frost), 73728);
    EXPECT_EQ(simulationCount(Effect::embers), 8192);
    EXPECT_EQ(simulationCount(Effect::trace), 0);
    EXPECT_TRUE(hasHeat(Effect::embers));
    EXPECT_FALSE(hasHeat(Effect::frost));
    // The longer side is fixed and the other follows the aspect: 576 / (16 / 9) = 324. Below
    // aspect 1 the height is the longer one, so 0.5 gives 288 x 576.
    EXPECT_EQ(simulationSize(16.0f / 9, gridSide), (std::array<int, 2>{576, 324}));
    EXPECT_EQ(simulationSize(16.0f / 9, lightSide), (std::array<int, 2>{1920, 1080}));
    EXPECT_EQ(simulationSize(0.5f, gridSide), (std::array<int, 2>{288, 576}));
    // 576 / 40 would be about 14, so the short side is raised to its minimum of 32.
    EXPECT_EQ(simulationSize(40, gridSide), (std::array<int, 2>{576, 32}));
    // An empty list yields one zero vector, so the buffer made from it is never empty; the edge
    // count of 0 tells the two cases apart.
    EXPECT_EQ(segmentData({}), (std::vector<Float4>{Float4{}}));
    EXPECT_EQ(segmentData({{1, 2, 3, 4}}).size(), 1u);
}

} // namespace
} // namespace velmo
