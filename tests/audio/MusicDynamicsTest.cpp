#include "audio/MusicDynamics.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

MusicFrame bands(float bass, float mid, float high, float onset = 0) {
    MusicFrame f{0.4f, bass, mid, high, onset, {}};
    f.wave[3] = -0.7f;
    return f;
}

TEST(MusicDynamics, FirstFrameMeasuresEachBandAgainstItselfAndPassesLevelAndWave) {
    MusicDynamics d;
    const MusicFrame in = bands(0.5f, 0.5f, 0.5f, 0.5f);
    const MusicFrame out = d.process(in, 12.0);
    // Peak 0.5, floor 0: the band fills its whole range, n = 1.
    EXPECT_NEAR(out.bass, 0.53f * 0.5f + 0.66f, 1e-6f);
    EXPECT_NEAR(out.mid, 0.59f * 0.5f + 0.66f, 1e-6f);
    EXPECT_NEAR(out.high, 0.66f * 0.5f + 0.66f, 1e-6f);
    EXPECT_NEAR(out.onset, 0.825f, 1e-6f);
    EXPECT_EQ(out.level, in.level);
    EXPECT_EQ(out.wave, in.wave);
    EXPECT_EQ(d.previous, 12.0);
    EXPECT_EQ(d.peak, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(d.floor, (std::array<float, 3>{}));
}

TEST(MusicDynamics, QuietBandsGetNoBoostAndLoudOnesAreCapped) {
    MusicDynamics d;
    const MusicFrame out = d.process(bands(0.03f, 0.9f, 1.0f, 0.7f), 0);
    EXPECT_NEAR(out.bass, 0.53f * 0.03f, 1e-7f); // below the gate
    EXPECT_EQ(out.mid, 1.0f);
    EXPECT_EQ(out.high, 1.0f);
    EXPECT_EQ(out.onset, 1.0f);
}

TEST(MusicDynamics, FloorRisesAndPeakDecaysBetweenFrames) {
    MusicDynamics d;
    d.process(bands(0.5f, 0, 0), 1.00);
    d.process(bands(0.5f, 0, 0), 1.05);
    EXPECT_NEAR(d.floor[0], 0.0494624f, 1e-6f); // 0.5 · (1 − e^(−0.05/0.48))
    EXPECT_NEAR(d.peak[0], 0.5f, 1e-7f);
    const MusicFrame out = d.process(bands(0.3f, 0, 0), 1.10);
    EXPECT_NEAR(d.floor[0], 0.0742468f, 1e-6f);
    EXPECT_NEAR(d.peak[0], 0.4830525f, 1e-6f); // 0.5 · e^(−0.05/1.45)
    // 0.53 · 0.3 + 0.66 · (0.3 − floor) / (peak − floor)
    EXPECT_NEAR(out.bass, 0.5234692f, 1e-5f);
}

TEST(MusicDynamics, FloorIsCappedJustAboveAFallingBand) {
    MusicDynamics d;
    for (int i = 0; i <= 10; ++i)
        d.process(bands(0.9f, 0, 0), 0.1 * i);
    EXPECT_NEAR(d.floor[0], 0.787937f, 1e-5f);
    d.process(bands(0.1f, 0, 0), 1.1);
    EXPECT_NEAR(d.floor[0], 0.22f, 1e-6f); // not the 0.6586 the slow rise alone would leave
}

// After a gap the floor starts from zero but still takes the longest step of 0.1 s; after a clock
// running backwards it takes no step at all.
TEST(MusicDynamics, GapsAndBackwardClocksRestart) {
    struct Case {
        const char* name;
        double time;
        float floor, bass;
    };
    for (const Case& c : {Case{"gap", 3.0 + 0.41, 0.0564191f, 0.819f}, Case{"backwards", 2.9, 0.0f, 0.819f},
                          Case{"short pause", 3.0 + 0.35, -1, -1}}) {
        MusicDynamics d;
        for (int i = 0; i <= 10; ++i)
            d.process(bands(0.9f, 0.9f, 0.9f), 2.0 + 0.1 * i);
        const MusicFrame out = d.process(bands(0.3f, 0.3f, 0.3f), c.time);
        if (c.floor < 0) {
            // Still the old floor (capped at 0.42) and peak: the band sits below its range.
            EXPECT_NEAR(d.floor[0], 0.42f, 1e-6f) << c.name;
            EXPECT_GT(d.peak[0], 0.5f) << c.name;
            EXPECT_NEAR(out.bass, 0.53f * 0.3f, 1e-6f) << c.name;
        } else {
            EXPECT_NEAR(d.floor[0], c.floor, 1e-6f) << c.name;
            EXPECT_NEAR(d.peak[0], 0.3f, 1e-7f) << c.name;
            EXPECT_NEAR(out.bass, c.bass, 1e-5f) << c.name;
        }
    }
}

TEST(MusicDynamics, SilenceRestartsButAFaintSignalDoesNot) {
    MusicDynamics d;
    for (int i = 0; i <= 10; ++i)
        d.process(bands(0.9f, 0.6f, 0.3f), 0.1 * i);
    MusicDynamics faint = d;

    d.process(MusicFrame{}, 1.1);
    EXPECT_EQ(d.floor, (std::array<float, 3>{}));
    EXPECT_EQ(d.peak, (std::array<float, 3>{}));
    // Sound coming back is measured afresh: the band fills its range again.
    EXPECT_NEAR(d.process(bands(0.5f, 0, 0), 1.15).bass, 0.925f, 1e-5f);

    MusicFrame whisper;
    whisper.level = 0.001f;
    faint.process(whisper, 1.1);
    EXPECT_GT(faint.floor[0], 0.1f);
    EXPECT_GT(faint.peak[0], 0.8f);
}

} // namespace
} // namespace velmo
