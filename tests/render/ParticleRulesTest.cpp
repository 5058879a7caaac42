// The particle engine's frame arithmetic: the clock and its warm-up, the cleaning of emitter
// settings, trails, live counts, texture sizes and the dispatches of a frame.

#include "render/ParticleRules.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace velmo {
namespace {

// Each case pins the results of pure functions with hand-worked numbers, so nothing here needs a
// GL context. The functions form a chain: advanceClock turns the frame time into whole steps of
// 1/120 s, particleDispatches groups those steps, and particleUniforms packs one dispatch together
// with the cleaned emitter and the trail plan. The clock is the one state carried from frame to
// frame, and advanceClock changes it in place. The counts and texture sizes depend on their
// arguments alone.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(ParticleClock, AFirstFramePreRollsBetweenTheWarmUpAndThreeSecondsMore) {
    struct Case {
        float time, warmUp;
        int steps;
    };
    // The pre-roll is the shortest time congruent to the frame time modulo 3 s that is not under
    // the warm-up, rounded to whole steps. Time 10 leaves 1 s, which is under 1.5, so it becomes 4
    // s or 480 steps; -5 also leaves 1 s. Time 7.49 already lies between 4.5 and 7.5, and 7.49 ×
    // 120 = 898.8 rounds to 899.
    for (const Case c : {Case{10, 1.5f, 480}, Case{1.3f, 1.5f, 516}, Case{-5, 1.5f, 480},
                         Case{4.5f, 4.5f, 540}, Case{7.49f, 4.5f, 899}, Case{0, 1.4f, 360}}) {
        ParticleClock clock;
        const ClockAdvance a = advanceClock(clock, c.time, c.warmUp);
        EXPECT_TRUE(a.reset) << c.time;
        EXPECT_EQ(a.steps, c.steps) << c.time;
        EXPECT_EQ(a.stepBase, 0u);
        EXPECT_EQ(clock.steps, std::uint32_t(c.steps));
        EXPECT_EQ(clock.seconds, c.time);
        EXPECT_GE(float(a.steps) / 120, c.warmUp - 1e-3f);
        EXPECT_LT(float(a.steps) / 120, c.warmUp + 3);
    }
}

TEST(ParticleClock, FramesTakeWholeStepsAndLongGapsOrJumpsBackRestart) {
    struct Case {
        float dt;
        int steps;
        bool reset;
        float seconds; // after the frame, from a clock at 10 s
    };
    for (const Case c : {
             Case{1.0f / 60, 2, false, 10 + 2.0f / 120}, // 60 frames a second
             Case{0.012f, 1, false, 10 + 1.0f / 120},    // the unused part of a step is kept
             Case{0.003f, 0, false, 10},                 // less than half a step
             Case{0.2f, 12, false, 10.2f},               // a stall: at most 12, the clock catches up
             Case{0.5f, 12, false, 10.5f}, Case{-0.04f, 0, false, 10}, // a small jump back waits
             Case{0.6f, 0, true, 10.6f},                               // a pause restarts
             Case{-0.06f, 0, true, 9.94f},                             // so does a real jump back
         }) {
        ParticleClock clock{10.0f, 1000};
        const ClockAdvance a = advanceClock(clock, 10 + c.dt, 1.5f);
        EXPECT_EQ(a.reset, c.reset) << c.dt;
        // A restart takes a pre-roll as its steps, which the case above covers, so here only the
        // flag and the clock's new time are compared.
        if (!c.reset) {
            EXPECT_EQ(a.steps, c.steps) << c.dt;
            EXPECT_EQ(a.stepBase, 1000u) << c.dt;
            EXPECT_EQ(clock.steps, 1000u + std::uint32_t(c.steps)) << c.dt;
        }
        EXPECT_NEAR(*clock.seconds, c.seconds, 1e-5f) << c.dt;
    }
    // The step counter is unsigned and overflows by design: the maximum plus 2 steps comes to 1,
    // and the frame still gets its normal step count.
    ParticleClock nearWrap{1.0f, std::numeric_limits<std::uint32_t>::max()};
    EXPECT_EQ(advanceClock(nearWrap, 1 + 1.0f / 60, 1.5f).steps, 2);
    EXPECT_EQ(nearWrap.steps, 1u); // wraps
}

TEST(ParticleEmitter, SettingsAreCleanedIntoTheirRanges) {
    ParticleSettings s(ParticlePreset::fountain);
    const CleanEmitter plain = cleanEmitter(s, {}, {0.1f, 0.2f, 0.3f});
    EXPECT_FLOAT_EQ(plain.direction, 1.5f * std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(plain.spread, 52 * std::numbers::pi_v<float> / 180);
    EXPECT_FLOAT_EQ(plain.rate, 0.5f);
    EXPECT_EQ(plain.origin, (Vec2f{0.5f, 0.94f}));

    s.trails = 4;
    // From here every field is out of range or not finite. Out-of-range values go to the nearest
    // limit, while those that are not finite take a fallback of their own: 0.5 for the origin's x,
    // a quarter turn (straight down) for the direction, 1 for the size.
    s.rate = -1;
    s.bounce = nan;
    s.turbulence = inf;
    s.origin = {nan, -3};
    s.direction = nan;
    s.spread = 400;
    s.velocity = 0.01f;
    s.gravity = -inf;
    s.size = nan;
    MusicFrame loud;
    loud.level = 2;
    loud.bass = nan;
    loud.onset = -1;
    loud.high = 0.25f;
    const CleanEmitter e = cleanEmitter(s, loud, {nan, 2, -1});
    EXPECT_EQ(e.trails, 1);
    EXPECT_EQ(e.rate, 0);
    EXPECT_EQ(e.bounce, 0);
    EXPECT_EQ(e.turbulence, 0); // not finite counts as not good
    EXPECT_EQ(e.origin, (Vec2f{0.5f, 0}));
    EXPECT_FLOAT_EQ(e.direction, std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(e.spread, 2 * std::numbers::pi_v<float>);
    EXPECT_EQ(e.velocity, 0.1f);
    EXPECT_EQ(e.gravity, 0); // not finite: no pull
    EXPECT_EQ(e.size, 1);
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.bass, 0);
    EXPECT_EQ(e.onset, 0);
    EXPECT_EQ(e.high, 0.25f);
    EXPECT_EQ(e.tint, (std::array<float, 3>{0, 1, 0}));

    s.velocity = 5;
    s.gravity = -2.5f;
    s.size = 0.1f;
    // Directions are clamped, not wrapped: -10° becomes 0, not 350°.
    s.direction = -10;
    s.origin = {2, 0.25f};
    const CleanEmitter high = cleanEmitter(s, {}, {});
    EXPECT_EQ(high.velocity, 3);
    EXPECT_EQ(high.gravity, -2);
    EXPECT_EQ(high.size, 0.25f);
    EXPECT_EQ(high.direction, 0);
    EXPECT_EQ(high.origin, (Vec2f{1, 0.25f}));
}

TEST(ParticleTrail, PointsPhaseAndStepFollowTheTrailLength) {
    const auto& kinds = particleKinds;
    for (const int kind : {3, 5, 6}) {
        const TrailPlan none = trailPlan(kinds[std::size_t(kind)], 0, 100);
        EXPECT_EQ(none.step, 0) << kind; // snow, fireflies and confetti draw no ribbons at 0
        EXPECT_EQ(none.points, 1);
    }
    // 20 points 9 steps apart span 180 steps, or 1.5 s. The other plans here keep their spacing at
    // 9 steps or less too.
    const TrailPlan fireflies = trailPlan(kinds[5], 1, 0);
    EXPECT_EQ(fireflies.points, 20);
    EXPECT_EQ(fireflies.phase, 1); // before any step
    EXPECT_FLOAT_EQ(fireflies.step, 9);

    const TrailPlan rain = trailPlan(kinds[0], 0.3f, 7); // 0.066 s: one point
    EXPECT_EQ(rain.points, 1);
    EXPECT_EQ(rain.phase, 1);
    EXPECT_NEAR(rain.step, 0.066f * 120, 1e-4f);

    // 0.68 s is 81.6 steps; nine gaps of 9 steps would cover only 81, so it takes 10 points 8.16
    // steps apart.
    const TrailPlan vortex = trailPlan(kinds[4], 0.7f, 5); // 0.68 s: 10 points
    EXPECT_EQ(vortex.points, 10);
    EXPECT_FLOAT_EQ(vortex.phase, 0.5f); // (5 - 1) mod 10 + 1 of 10
    EXPECT_LE(vortex.step, 9);
}

TEST(ParticleCount, RateSetsTheLiveMotesAndMeteorsComeInGroups) {
    EXPECT_EQ(activeCount(0, 0.63f), 4410);
    EXPECT_EQ(activeCount(4, 1), 18000);
    EXPECT_EQ(activeCount(5, 0), 0);
    EXPECT_EQ(activeCount(7, 0), 0);
    // Meteors come in 32 groups of 96. A rate of 0.01 asks for 0.32 of a group, yet any rate above
    // 0 here gives at least one; 0.85 × 32 = 27.2 gives 27 whole groups.
    EXPECT_EQ(activeCount(7, 0.01f), 96);
    EXPECT_EQ(activeCount(7, 0.85f), 27 * 96);
    EXPECT_EQ(activeCount(7, 1), 3072);
    EXPECT_EQ(particleKind(ParticlePreset::meteors), 7);
    // A preset value outside the known ones lands on the last kind, so it cannot index past the
    // table.
    EXPECT_EQ(particleKind(ParticlePreset(12)), 7);
}

TEST(ParticleSizes, LightAndFieldTexturesFollowTheAspect) {
    struct Case {
        float aspect;
        std::array<int, 2> light, field;
    };
    // The light texture is 1920 on its longer side and at least 32 on the other: aspect 100 would
    // give 19. The field is 576 high until its width would pass 1024; then the height is cut to
    // whole pixels and the width follows from it, so aspect 100 gives 10 rows and 1000 columns.
    // Aspect 0.001 still keeps one column.
    for (const Case c : {Case{16.0f / 9, {1920, 1080}, {1024, 576}}, Case{1, {1920, 1920}, {576, 576}},
                         Case{0.5f, {960, 1920}, {288, 576}}, Case{4, {1920, 480}, {1024, 256}},
                         Case{100, {1920, 32}, {1000, 10}}, Case{0.001f, {32, 1920}, {1, 576}}}) {
        EXPECT_EQ(particleLightSize(c.aspect), c.light) << c.aspect;
        EXPECT_EQ(collisionFieldSize(c.aspect), c.field) << c.aspect;
    }
}

TEST(ParticleDispatch, ALiveWarmUpNeverHearsThisFramesSound) {
    const ClockAdvance reset{480, 0, true};
    const auto split = particleDispatches(reset, 10, true, true);
    ASSERT_EQ(split.size(), 2u);
    // The warm-up runs first, stamped 1/60 s earlier and without sound. The last 2 steps continue
    // from step base 478 without another reset, which would throw the warm-up away, and they alone
    // hear the sound.
    EXPECT_EQ(split[0], (ParticleDispatch{478, 10 - 1.0f / 60, 0, true, false}));
    EXPECT_EQ(split[1], (ParticleDispatch{2, 10, 478, false, true}));

    EXPECT_EQ(particleDispatches(reset, 10, false, true),
              (std::vector<ParticleDispatch>{{480, 10, 0, true, true}}));
    EXPECT_EQ(particleDispatches(reset, 10, true, false),
              (std::vector<ParticleDispatch>{{480, 10, 0, true, true}}));
    // Only two steps leave no earlier part to split off, so a single dispatch remains.
    EXPECT_EQ(particleDispatches({2, 0, true}, 10, true, true).size(), 1u);
    EXPECT_EQ(particleDispatches({2, 96, false}, 10, true, true),
              (std::vector<ParticleDispatch>{{2, 10, 96, false, true}}));
    EXPECT_TRUE(particleDispatches({0, 96, false}, 10, true, true).empty());
}

TEST(ParticleDispatch, TheUniformBlockCarriesTheFrame) {
    MusicFrame sound;
    sound.bass = 0.5f;
    sound.level = 0.25f;
    const CleanEmitter e = cleanEmitter(ParticleSettings(ParticlePreset::sparks), sound, {1, 0.5f, 0});
    // 40 is the step total once this dispatch is done: base 38 plus its 2 steps.
    const TrailPlan trail = trailPlan(particleKinds[2], e.trails, 40);
    const ParticleUniforms heard =
        particleUniforms(2, 2, 960, e, trail, false, 4500, true, {2, 10, 38, false, true});
    EXPECT_EQ(heard.clock, (Float4{10, 1.0f / 120, 2, 960}));
    EXPECT_FLOAT_EQ(heard.emitter.x, 0.34f); // origin x × aspect
    EXPECT_EQ(heard.sound.x, 0.5f);
    EXPECT_EQ(heard.tint, (Float4{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(heard.counts, (std::array<std::uint32_t, 4>{2, 9000, 4500, 38}));
    EXPECT_EQ(heard.flags, (std::array<std::uint32_t, 4>{0, 1, std::uint32_t(trail.points), 2}));
    const ParticleUniforms silent =
        particleUniforms(2, 2, 960, e, trail, true, 4500, false, {478, 9, 0, true, false});
    // A dispatch that does not hear the sound gets zeros in the sound lane, but the level in the
    // tint's fourth lane stays at 0.25.
    EXPECT_EQ(silent.sound, Float4{});
    EXPECT_EQ(silent.tint.w, 0.25f);
    EXPECT_EQ(silent.look.w, 1);
    EXPECT_EQ(silent.flags[0], 1u);
    EXPECT_EQ(silent.flags[1], 0u);
}

} // namespace
} // namespace velmo
