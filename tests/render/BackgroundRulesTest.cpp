// The background engine's rules that need no GPU: sizing, the step clock, program keys and the
// sanitising of what the uniform block receives.

#include "document/Kinds.h"
#include "render/ProjectBackgrounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The engine's functions take the preset as a plain int, so the tests convert named presets here
// and pass raw numbers such as 20 or -1 where they want one out of range.
int value(BackgroundPreset preset) {
    return int(preset);
}

// Each row gives the inputs of one extent() call and the size it must return. Sizes are cut down
// to whole pixels, not rounded: with a budget of 1.6 M pixels, a 1920 × 1080 picture scales by
// sqrt(1.6 / 2.0736) = 0.8784, which gives 1686.5 × 948.7 and so 1686 × 948.
TEST(BackgroundRules, Sizing) {
    struct Case {
        BackgroundPreset preset;
        float aspect;
        bool persistent;
        float resolution;
        int width, height;
        // The drawn size relative to the live size at full resolution, before cutting to whole
        // pixels. The jupiter thumbnail is 640 wide against a live 1686.5, hence 0.3795.
        float pixels;
    };
    const Case cases[] = {
        // The light budget covers a 16:9 picture in full; 1.6 M shrinks it; the heaviest stop at half.
        {BackgroundPreset::plasma, 16.0f / 9, true, 1, 1920, 1080, 1},
        {BackgroundPreset::jupiter, 16.0f / 9, true, 1, 1686, 948, 1},
        {BackgroundPreset::galaxyCenter, 16.0f / 9, true, 1, 960, 540, 1},
        // Live resolution scales the budget, within 0.25 ... 1.
        {BackgroundPreset::plasma, 16.0f / 9, true, 0.5f, 960, 540, 0.5f},
        {BackgroundPreset::plasma, 16.0f / 9, true, 0.1f, 480, 270, 0.25f},
        {BackgroundPreset::plasma, 16.0f / 9, true, 3, 1920, 1080, 1},
        // Narrow and wide aspects are held to 0.2 ... 5 of the reference height.
        {BackgroundPreset::plasma, 0.1f, true, 1, 216, 1080, 1},
        {BackgroundPreset::plasma, 0.2f, true, 1, 216, 1080, 1},
        {BackgroundPreset::hexHive, 8, true, 1, 3464, 692, 1},
        {BackgroundPreset::hexHive, 5, true, 1, 3464, 692, 1},
        // Thumbnails: a third of the budget scale, half for the cauldron.
        {BackgroundPreset::jupiter, 16.0f / 9, false, 1, 640, 360, 0.3795f},
        {BackgroundPreset::plasma, 1.5f, false, 1, 540, 360, 1.0f / 3},
        {BackgroundPreset::cauldron, 16.0f / 9, false, 1, 960, 540, 0.5692f},
        {BackgroundPreset::galaxyCenter, 16.0f / 9, false, 1, 640, 360, 2.0f / 3},
        // The heaviest budget at a quarter of the live resolution, wide and narrow.
        {BackgroundPreset::bolt, 5, true, 0.25f, 433, 86, 0.25f},
        {BackgroundPreset::bolt, 0.01f, true, 0.25f, 27, 135, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.preset)) + " at aspect " + std::to_string(c.aspect));
        const auto e = PB::extent(value(c.preset), c.aspect, 1, c.persistent, c.resolution);
        // The result is dereferenced below, so a refusal has to end the test here.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->width, c.width);
        EXPECT_EQ(e->height, c.height);
        EXPECT_NEAR(e->pixels, c.pixels, 1e-3);
    }
}

// Presets 0 to 19 are accepted, and 20 and -1 lie just outside. The aspect must be finite and
// above zero, while the time need only be finite: -3 passes.
TEST(BackgroundRules, SizingRefusesWhatCannotBeDrawn) {
    EXPECT_FALSE(PB::extent(20, 1.5f, 1, true, 1));
    EXPECT_FALSE(PB::extent(-1, 1.5f, 1, true, 1));
    for (const float aspect : {0.0f, -1.0f, nan, inf})
        EXPECT_FALSE(PB::extent(0, aspect, 1, true, 1)) << aspect;
    for (const float time : {nan, inf, -inf})
        EXPECT_FALSE(PB::extent(0, 1.5f, time, true, 1)) << time;
    EXPECT_TRUE(PB::extent(19, 1.5f, -3, true, 1));
    EXPECT_TRUE(PB::extent(0, 1.5f, 1, true, nan)); // an unusable resolution counts as full
}

// Finite values are clamped to 0 ... 1 by both functions. NaN and the infinities are not clamped
// but replaced, by 0.5 for detail and by 0 for sound, so +inf does not end up as 1.
TEST(BackgroundRules, Sanitising) {
    struct Case {
        float in, detail, sound;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 0.3f}, {-0.2f, 0, 0},   {0, 0, 0},
        {1, 1, 1},          {1.7f, 1, 1},    {nan, 0.5f, 0},
        {inf, 0.5f, 0},     {-inf, 0.5f, 0}, {1e-30f, 1e-30f, 1e-30f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PB::sanitisedDetail(c.in), c.detail) << c.in;
        EXPECT_EQ(PB::sanitisedSound(c.in), c.sound) << c.in;
    }
}

// The inputs are out of range on purpose, to show that uniforms() sanitises them itself: the NaN
// detail arrives as 0.5 in the clock, and the NaN mid and the negative high both arrive as 0.
TEST(BackgroundRules, UniformBlock) {
    MusicFrame sound;
    sound.level = 2;
    sound.bass = 0.5f;
    sound.mid = nan;
    sound.high = -1;
    sound.onset = 1;
    const int index = value(BackgroundPreset::galaxyCenter);
    // The time given here differs from the 3.5 given to uniforms() below; the clock must carry the
    // latter.
    const auto e = PB::extent(index, 16.0f / 9, 3, true, 1);
    ASSERT_TRUE(e);
    const PB::Uniforms u = PB::uniforms(index, *e, 3.5f, nan, sound);
    // The last two components are the reciprocals of the width and height.
    EXPECT_EQ(u.size, (Float4{960, 540, 1.0f / 960, 1.0f / 540}));
    EXPECT_EQ(u.clock, (Float4{3.5f, 0, 0.5f, 1}));
    EXPECT_EQ(u.sound, (Float4{0.5f, 0, 0, 1}));
    EXPECT_EQ(u.grade, (Float4{1.28f, 1.08f, 1.16f, 1}));
    EXPECT_EQ(u.extra0, Float4{});
    EXPECT_EQ(u.extra1, Float4{});
    // The shader reads the block by byte offset. Two vectors of 16 bytes precede sound and five
    // precede extra1, so inserting or reordering members breaks these numbers.
    EXPECT_EQ(offsetof(PB::Uniforms, sound), 32u);
    EXPECT_EQ(offsetof(PB::Uniforms, extra1), 80u);
}

// A key joins the vertex name, the fragment name and the numeric value of the format with spaces.
// The format has to take part, or one pair of shaders built for two formats would share an entry.
TEST(BackgroundRules, ProgramKeys) {
    EXPECT_EQ(PB::programKey("pbTriangle", "pbPlasma", PB::Format::rgba8), "pbTriangle pbPlasma 80");
    EXPECT_EQ(PB::programKey("pbTriangle", "pbCauldronStep", PB::Format::rgba16f),
              "pbTriangle pbCauldronStep 115");
    EXPECT_NE(PB::programKey("pbTriangle", "pbPlasma", PB::Format::rgba8),
              PB::programKey("pbTriangle", "pbPlasma", PB::Format::rgba16f));
}

// lead() returns the given number of times, oldest first and 1/60 s apart, with the last one
// exactly the requested time. TheFollowerDrawsEachRibbonWhereItsModelPutsIt uses it to replay a
// simulation.
TEST(BackgroundRules, Lead) {
    EXPECT_TRUE(PB::lead(0, 5).empty());
    EXPECT_EQ(PB::lead(1, 5), std::vector<float>{5});
    const auto three = PB::lead(3, 1);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[0], 1 - 2.0f / 60);
    EXPECT_FLOAT_EQ(three[1], 1 - 1.0f / 60);
    EXPECT_FLOAT_EQ(three[2], 1);
}

// due() returns the 1/60 s steps to simulate and moves the clock it is given. A fraction of a step
// leaves the clock alone, so it adds up over later frames. A stall of 0.2 s holds 12 steps: 4 run
// and the clock jumps over the rest. After 5/60 s, 4 run and the fifth stays pending. A restart
// gives a single step at the new time.
TEST(BackgroundRules, Due) {
    struct Case {
        const char* what;
        std::optional<float> seconds;
        float time;
        int limit;
        std::vector<float> steps; // offsets from the old clock, or the absolute time when it restarts
        bool restarts;
        float after;
    };
    const float s = 10;
    const Case cases[] = {
        {"first frame", std::nullopt, 3, 4, {3}, true, 3},
        {"60 fps: one step a frame", s, s + 1.0f / 60, 4, {1.0f / 60}, false, s + 1.0f / 60},
        {"30 fps: two", s, s + 2.0f / 60, 4, {1.0f / 60, 2.0f / 60}, false, s + 2.0f / 60},
        {"faster than 60: none yet", s, s + 0.5f / 60, 4, {}, false, s},
        {"a 0.2 s stall: 4 steps and the clock jumps",
         s,
         s + 0.2f,
         4,
         {1.0f / 60, 2.0f / 60, 3.0f / 60, 4.0f / 60},
         false,
         s + 0.2f},
        {"a 0.3 s stall: start again", s, s + 0.3f, 4, {s + 0.3f}, true, s + 0.3f},
        {"backwards: start again", s, s - 0.5f, 4, {s - 0.5f}, true, s - 0.5f},
        {"a hair backwards: nothing", s, s - 0.0005f, 4, {}, false, s},
        {"limit reached exactly: no jump",
         s,
         s + 5.0f / 60,
         4,
         {1.0f / 60, 2.0f / 60, 3.0f / 60, 4.0f / 60},
         false,
         s + 4.0f / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own clock, because due() changes it.
        PB::Clock clock;
        clock.seconds = c.seconds;
        const auto steps = PB::due(clock, c.time, c.limit);
        ASSERT_EQ(steps.size(), c.steps.size());
        // Restarting cases compare absolute times, which also keeps the first frame from
        // dereferencing an empty clock. The sizes were asserted equal above, so both lists can be
        // indexed together.
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_NEAR(steps[i], c.restarts ? c.steps[i] : *c.seconds + c.steps[i], 1e-5);
        // The clock must hold a time afterwards even if it came in empty.
        ASSERT_TRUE(clock.seconds);
        EXPECT_NEAR(*clock.seconds, c.after, 1e-5);
    }
}

// The table is indexed by the preset's numeric value, so its entries have to follow the order of
// the enum. A blank entry fails both checks.
TEST(BackgroundRules, TableNamesEveryPreset) {
    for (const BackgroundPreset preset : allBackgroundPresets) {
        const auto& spec = PB::specs[std::size_t(preset)];
        EXPECT_EQ(spec.fragment.substr(0, 2), "pb") << name(preset);
        EXPECT_FALSE(spec.file.empty()) << name(preset);
    }
}

} // namespace
} // namespace velmo
