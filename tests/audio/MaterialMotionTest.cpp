#include "audio/MaterialMotion.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

MusicFrame bassOnly(float bass) {
    MusicFrame f;
    f.bass = bass;
    return f;
}

TEST(MaterialMotion, SilkFollowsABassStepWithoutOvershoot) {
    MaterialMotion m;
    // Hand-computed for τ 0.043 s and h = 1.65/60 per frame; the first update assumes one frame passed.
    const float body[] = {0.1350835f, 0.3657439f, 0.5715148f};
    const float force[] = {0.4724623f, 0.7217039f, 0.8531883f};
    for (int i = 0; i < 3; ++i) {
        const MusicFrame out = m.update(bassOnly(1), Effect::silk, i / 60.0);
        EXPECT_NEAR(out.bass, body[i], 1e-5f) << i;
        EXPECT_NEAR(m.force[0], force[i], 1e-5f) << i;
    }
    float last = m.body[0];
    for (int i = 3; i < 120; ++i) {
        const float b = m.update(bassOnly(1), Effect::silk, i / 60.0).bass;
        EXPECT_GE(b, last) << i;
        EXPECT_LE(b, 1.0f) << i;
        last = b;
    }
    EXPECT_GT(last, 0.999f);
}

TEST(MaterialMotion, ABassHitRisesThenDecaysWithTheEffectsOwnConstants) {
    // Bloom's bass lane (τ 0.124 s): a hit lasting three frames at 60 frames a second.
    const float expected[] = {0.021241f, 0.073595f, 0.143845f, 0.201558f, 0.230622f, 0.240150f,
                              0.236764f, 0.225223f, 0.208907f, 0.190171f, 0.170623f, 0.151328f};
    MaterialMotion m;
    for (int i = 0; i < 12; ++i) {
        const float bass = m.update(bassOnly(i < 3 ? 1.0f : 0.0f), Effect::bloom, 5 + i / 60.0).bass;
        EXPECT_NEAR(bass, expected[i], 1e-5f) << i;
    }
    // A slower effect moves less on the same hit.
    MaterialMotion slow;
    for (int i = 0; i < 3; ++i)
        slow.update(bassOnly(1), Effect::blueMarble, 5 + i / 60.0);
    EXPECT_LT(slow.body[0], expected[2]);
}

TEST(MaterialMotion, LanesHaveTheirOwnConstantsAndLevelAndWavePassThrough) {
    MaterialMotion m;
    MusicFrame in{0.7f, 1, 1, 1, 1, {}};
    in.wave[5] = -0.5f;
    const MusicFrame out = m.update(in, Effect::vault, 0);
    // Vault: bass 0.063, mid 0.17, high 0.032, onset 0.049 — the mid lane lags most, the high least.
    EXPECT_LT(out.mid, out.bass);
    EXPECT_LT(out.onset, out.high);
    EXPECT_LT(out.bass, out.onset);
    EXPECT_EQ(out.level, 0.7f);
    EXPECT_EQ(out.wave, in.wave);
}

TEST(MaterialMotion, EffectsSharingARowMoveAlike) {
    const std::pair<Effect, Effect> pairs[] = {
        {Effect::trace, Effect::features},   {Effect::vault, Effect::fracture},
        {Effect::mercury, Effect::caustics}, {Effect::aurora, Effect::swarm},
        {Effect::strata, Effect::erosion},   {Effect::neural, Effect::embers}};
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(MaterialMotion::timeConstants(a), MaterialMotion::timeConstants(b));
}

TEST(MaterialMotion, RippleAndPrismPassTheFrameAndKeepTheirState) {
    for (Effect e : {Effect::ripple, Effect::prism}) {
        MaterialMotion m;
        MusicFrame wild{2, 3, -1, 5, -4, {}};
        EXPECT_EQ(m.update(wild, e, 1), wild);
        EXPECT_EQ(m, MaterialMotion{});
    }
}

TEST(MaterialMotion, FrostAfterAPauseStartsFromRestWithTheLongestStep) {
    MaterialMotion m;
    for (int i = 0; i < 30; ++i)
        m.update(bassOnly(1), Effect::frost, i / 60.0);
    ASSERT_GT(m.body[0], 0.5f);
    // h = 1.65 · 0.066 = 0.1089 against τ 0.19 s, from zero.
    EXPECT_NEAR(m.update(bassOnly(1), Effect::frost, 29 / 60.0 + 1).bass, 0.1131442f, 1e-5f);
    EXPECT_NEAR(m.force[0], 0.4362576f, 1e-5f);
}

TEST(MaterialMotion, AClockRunningBackwardsReturnsToRest) {
    MaterialMotion m;
    for (int i = 0; i < 30; ++i)
        m.update(bassOnly(1), Effect::frost, 10 + i / 60.0);
    // No time passes on the backward step, so nothing moves away from zero.
    EXPECT_EQ(m.update(bassOnly(1), Effect::frost, 9).bass, 0.0f);
    EXPECT_EQ(m.force, MaterialMotion::Lanes{});
    EXPECT_EQ(m.previous, 9.0);
    EXPECT_GT(m.update(bassOnly(1), Effect::frost, 9 + 1 / 60.0).bass, 0.0f);
}

} // namespace
} // namespace velmo
