// The feedback backgrounds' plans, which need no GPU: what each steps with, the size a fresh
// history matures at, the ring vector, and how many steps the frames of a show run.

#include "render/BackgroundFeedback.h"

#include "document/Kinds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;
using BP = BackgroundPreset;

TEST(BackgroundFeedback, Kinds) {
    struct Case {
        BP preset;
        std::string_view step;
        PB::Format format;
        int preroll;
    };
    const Case cases[] = {
        {BP::cauldron, "pbCauldronStep", PB::Format::rgba8, 240},
        {BP::gobstopper, "pbRingStep", PB::Format::rgba16f, 1200},
        {BP::easterLily, "pbRingStep", PB::Format::rgba16f, 1200},
        {BP::caustics, "pbCausticsStep", PB::Format::rgba8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.preset)));
        const feedback::Kind* kind = feedback::kind(int(c.preset));
        ASSERT_TRUE(kind);
        EXPECT_EQ(kind->step, c.step);
        EXPECT_EQ(kind->format, c.format);
        EXPECT_EQ(kind->preroll, c.preroll);
        EXPECT_EQ(PB::specs[std::size_t(c.preset)].drawing, PB::Drawing::feedback);
    }
    // Exactly these four are feedback backgrounds.
    int kinds = 0;
    for (const BP preset : allBackgroundPresets) {
        EXPECT_EQ(feedback::kind(int(preset)) != nullptr,
                  PB::specs[std::size_t(preset)].drawing == PB::Drawing::feedback)
            << name(preset);
        kinds += feedback::kind(int(preset)) != nullptr;
    }
    EXPECT_EQ(kinds, 4);
    EXPECT_FALSE(feedback::kind(20));
    EXPECT_FALSE(feedback::kind(-1));
}

TEST(BackgroundFeedback, PrerollSize) {
    struct Case {
        const char* what;
        BP preset;
        float aspect;
        bool persistent;
        float resolution;
        feedback::Preroll plan;
    };
    const Case cases[] = {
        // Live states mature at their thumbnail size and are scaled up once.
        {"live cauldron, 16:9", BP::cauldron, 16.0f / 9, true, 1, {960, 540, 0.5692f, true}},
        {"live gobstopper, 16:9", BP::gobstopper, 16.0f / 9, true, 1, {640, 360, 0.3795f, true}},
        {"live caustics, 16:9", BP::caustics, 16.0f / 9, true, 1, {640, 360, 0.3795f, true}},
        {"live gobstopper, narrow", BP::gobstopper, 0.2f, true, 1, {72, 360, 1.0f / 3, true}},
        {"live lily, wide", BP::easterLily, 5, true, 1, {1800, 360, 0.6364f, true}},
        // A state no larger than its thumbnail matures as it is.
        {"lily thumbnail", BP::easterLily, 16.0f / 9, false, 1, {640, 360, 0.3795f, false}},
        {"cauldron thumbnail", BP::cauldron, 16.0f / 9, false, 1, {960, 540, 0.5692f, false}},
        {"live lily at a quarter", BP::easterLily, 16.0f / 9, true, 0.25f, {421, 237, 0.25f, false}},
        {"live cauldron at a half", BP::cauldron, 16.0f / 9, true, 0.5f, {843, 474, 0.5f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = PB::extent(int(c.preset), c.aspect, 1, c.persistent, c.resolution);
        ASSERT_TRUE(e);
        const auto plan = feedback::preroll(int(c.preset), *e);
        EXPECT_EQ(plan.width, c.plan.width);
        EXPECT_EQ(plan.height, c.plan.height);
        EXPECT_NEAR(plan.pixels, c.plan.pixels, 1e-3);
        EXPECT_EQ(plan.scaled, c.plan.scaled);
    }
}

TEST(BackgroundFeedback, RingVector) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        BP preset;
        float detail;
        Float4 vector;
    };
    const Case cases[] = {
        {BP::gobstopper, 0, {0, 8, 0, 0}},
        {BP::gobstopper, 0.5f, {0, 20, 0, 0}},
        {BP::gobstopper, 1, {0, 32, 0, 0}},
        {BP::easterLily, 0, {1, 8, 0, 0}},
        {BP::easterLily, 0.5f, {1, 20, 0, 0}},
        {BP::easterLily, 1, {1, 32, 0, 0}},
        {BP::easterLily, 0.27f, {1, 14, 0, 0}},
        {BP::gobstopper, 3, {0, 32, 0, 0}},
        {BP::gobstopper, -1, {0, 8, 0, 0}},
        {BP::gobstopper, nan, {0, 20, 0, 0}},
        {BP::cauldron, 0.5f, {}},
        {BP::caustics, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feedback::rings(int(c.preset), c.detail), c.vector) << name(c.preset) << " at " << c.detail;
}

// A matured history keeps 60 steps a second of surface time at any frame rate, at most four a
// frame, and evenly, also a quarter of an hour into a show, where float rounding is coarse.
TEST(BackgroundFeedback, StepsPerFrame) {
    struct Case {
        double fps;
        int fewest, most;
    };
    const Case cases[] = {{60, 1, 1}, {30, 2, 2}, {24, 2, 3}, {20, 3, 3}, {144, 0, 1}, {15, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " frames a second");
        PB::Clock clock;
        const double start = 1000;
        EXPECT_EQ(PB::due(clock, float(start), feedback::stepLimit).size(), 1u); // the clock starts
        int total = 0, fewest = 1000, most = 0;
        const int frames = int(c.fps * 2);
        for (int f = 1; f <= frames; ++f) {
            const int n = int(PB::due(clock, float(start + f / c.fps), feedback::stepLimit).size());
            fewest = std::min(fewest, n);
            most = std::max(most, n);
            total += n;
        }
        EXPECT_EQ(fewest, c.fewest);
        EXPECT_EQ(most, c.most);
        EXPECT_NEAR(total, 120, 1);
    }
}

} // namespace
} // namespace velmo
