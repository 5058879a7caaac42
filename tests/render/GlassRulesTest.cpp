// The liquid glass's rules that need no GPU: when the probes are redrawn, what each probe
// holds, the ring meshes' indices and the block each ring is drawn with.

#include "render/BackgroundGlass.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;

TEST(GlassRules, ProbeCadence) {
    struct Case {
        const char* what;
        std::optional<float> captured;
        float time;
        bool due;
    };
    const Case cases[] = {
        {"the first frame", std::nullopt, 3, true},
        {"a frame 1/60 s on", 3, 3 + 1.0f / 60, false},
        {"a frame 1/30 s on", 3, 3 + 1.0f / 30, false},
        {"the same time", 3, 3, false},
        {"1/15 s on", 3, 3 + 1.0f / 15, true},
        {"four 60 Hz frames on, summed in float", 1000, 1000 + 1.0f / 60 + 1.0f / 60 + 1.0f / 60 + 1.0f / 60,
         true},
        {"a second on", 3, 4, true},
        {"back by 1/30 s", 3, 3 - 1.0f / 30, false},
        {"back by more than 1/15 s", 3, 2.9f, true},
        {"across the 15 s loop", 14.99f, 15.06f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundGlass::probesDue(c.captured, c.time), c.due) << c.what;
}

TEST(GlassRules, EachProbeHoldsTheOtherTwoRings) {
    EXPECT_EQ(BackgroundGlass::reflected(0), (std::array{1, 2}));
    EXPECT_EQ(BackgroundGlass::reflected(1), (std::array{0, 2}));
    EXPECT_EQ(BackgroundGlass::reflected(2), (std::array{0, 1}));
}

TEST(GlassRules, GridIndices) {
    // Two quads by one: vertices 0 1 2 over 3 4 5.
    EXPECT_EQ(BackgroundGlass::grid(2, 1), (std::vector<std::uint16_t>{0, 3, 1, 3, 4, 1, 1, 4, 2, 4, 5, 2}));
    const auto surface = BackgroundGlass::grid(BackgroundGlass::surfaceColumns, BackgroundGlass::surfaceRows);
    const auto probe = BackgroundGlass::grid(BackgroundGlass::probeColumns, BackgroundGlass::probeRows);
    EXPECT_EQ(surface.size(), 147'456u);
    EXPECT_EQ(probe.size(), 46'080u);
    // The last quad: 24638 and 24639 in the last row but one, over 25023 and 25024.
    EXPECT_EQ(std::vector(surface.end() - 6, surface.end()),
              (std::vector<std::uint16_t>{24638, 25023, 24639, 25023, 25024, 24639}));
    EXPECT_EQ(*std::max_element(surface.begin(), surface.end()), 385 * 65 - 1);
    // Grids whose vertices 16-bit indices cannot number give nothing.
    EXPECT_TRUE(BackgroundGlass::grid(0, 4).empty());
    EXPECT_TRUE(BackgroundGlass::grid(300, 300).empty());
}

TEST(GlassRules, RingBlocks) {
    PB::Uniforms frame{};
    frame.size = {1920, 1080, 1.0f / 1920, 1.0f / 1080};
    frame.clock = {31.5f, 0, 0.5f, 1};
    frame.sound = {0.5f, 0.2f, 0.1f, 1};

    const GlassRingUniforms picture = BackgroundGlass::ringUniforms(1, frame, std::nullopt);
    EXPECT_EQ(picture.shape, (Float4{3.08f, 2.66f, 0.43f, 0.12f}));
    EXPECT_EQ(picture.place, (Float4{-11.06f, 3.45f, 0.3f, -0.12f}));
    EXPECT_FLOAT_EQ(picture.motion.x, 1.5f); // 31.5 within the 15 s loop
    EXPECT_FLOAT_EQ(picture.motion.y, 2.2f);
    EXPECT_FLOAT_EQ(picture.motion.z, 1.3f); // 2 × 0.5 × (1 + 0.6 × 0.5)
    EXPECT_EQ(picture.motion.z, picture.motion.w);
    EXPECT_EQ(picture.grid, (Float4{384, 64, 16.0f / 9, 0}));
    EXPECT_EQ(picture.eye, (Float4{0, 0, 0, 1.5f}));

    // Drawn into probe 2, the ring is seen from ring 2's place, over the coarser grid.
    const GlassRingUniforms probe = BackgroundGlass::ringUniforms(1, frame, 2);
    EXPECT_EQ(probe.shape, picture.shape);
    EXPECT_EQ(probe.motion, picture.motion);
    EXPECT_EQ(probe.grid, (Float4{160, 48, 16.0f / 9, 0}));
    EXPECT_EQ(probe.eye, (Float4{3.93f, -3.5f, 0.5f, 1}));

    // Detail 0 is still glass whatever the bass; negative times wrap into the loop too.
    frame.clock = {-1, 0, 0, 1};
    frame.sound.x = 1;
    const GlassRingUniforms still = BackgroundGlass::ringUniforms(0, frame, std::nullopt);
    EXPECT_EQ(still.motion.z, 0);
    EXPECT_FLOAT_EQ(still.motion.x, 14);
}

} // namespace
} // namespace velmo
