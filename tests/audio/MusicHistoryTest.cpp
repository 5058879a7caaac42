/*
 * Checks a history of music frames kept in bins of a thirtieth of a second, and the curves read
 * from it. Recording turns a time into a whole tick and a fraction; bin 0 holds the newest frame,
 * and older ones move up by the ticks elapsed. The spectrum and trail curves then blend
 * neighbouring bins by that fraction, so they depend on what was recorded before. The current
 * frame is passed in separately and supplies point 0.
 */
#include "audio/MusicHistory.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Level and waveform are fixed but not zero, so a kept frame differs from a cleared bin even when
// its bands are 0.
MusicFrame frame(float bass, float mid, float high, float onset) {
    MusicFrame f{0.5f, bass, mid, high, onset, {}};
    f.wave.fill(0.25f);
    return f;
}

TEST(MusicHistoryRecord, SameTickKeepsTheLargestOnsetThenShiftsByElapsedTicks) {
    MusicHistory h;
    h.record(frame(0.1f, 0, 0, 0.3f), 1.00);
    h.record(frame(0.2f, 0, 0, 0.8f), 1.01);
    h.record(frame(0.3f, 0, 0, 0.1f), 1.02);
    // At 30 ticks a second 1.02 s is 30.6: tick 30, fraction 0.6. All three records share that
    // tick, so nothing shifts.
    EXPECT_EQ(h.tick, 30);
    EXPECT_NEAR(h.fraction, 0.6f, 1e-5f);
    EXPECT_EQ(h.bins[0].bass, 0.3f);  // the newest frame
    EXPECT_EQ(h.bins[0].onset, 0.8f); // but the attack inside the tick survives

    const MusicFrame later = frame(0.4f, 0, 0, 0.2f);
    h.record(later, 1.12);
    // 1.12 s is 33.6, three ticks on: the old bin 0 lands in bin 3 and the skipped ticks 31 and 32
    // leave empty bins.
    EXPECT_EQ(h.tick, 33);
    EXPECT_EQ(h.bins[0], later); // a new tick does not inherit the old onset
    EXPECT_EQ(h.bins[1], MusicFrame{});
    EXPECT_EQ(h.bins[2], MusicFrame{});
    EXPECT_EQ(h.bins[3].bass, 0.3f);
    EXPECT_EQ(h.bins[3].onset, 0.8f);
    for (std::size_t j = 4; j < MusicHistory::binCount; ++j)
        EXPECT_EQ(h.bins[j], MusicFrame{}) << j;
}

TEST(MusicHistoryRecord, OldFramesFallOffAndLongGapsOrBackwardClocksClear) {
    const MusicFrame first = frame(0.9f, 0.9f, 0.9f, 0.9f);
    struct Case {
        int ticksLater;
        bool kept;
    };
    for (const Case c : {Case{15, true}, Case{16, false}, Case{40, false}, Case{-1, false}}) {
        MusicHistory h;
        // Half a tick past 100 keeps rounding in the division away from a tick boundary.
        h.record(first, 100.5 / 30);
        const MusicFrame next = frame(0.1f, 0, 0, 0);
        h.record(next, (100.5 + c.ticksLater) / 30);
        EXPECT_EQ(h.tick, 100 + c.ticksLater);
        EXPECT_EQ(h.bins[0], next) << c.ticksLater;
        for (std::size_t j = 1; j < MusicHistory::binCount; ++j) {
            const bool expectFirst = c.kept && int(j) == c.ticksLater;
            EXPECT_EQ(h.bins[j], expectFirst ? first : MusicFrame{}) << c.ticksLater << " bin " << j;
        }
    }
}

TEST(MusicHistoryCurves, BeforeTheFirstRecordTheyHoldTheCurrentFrame) {
    const MusicHistory h;
    const MusicFrame current = frame(0.2f, 0.4f, 0.6f, 0.8f);
    // The amount 2 must leave the current frame alone: its bass comes back as 0.2, not boosted.
    // The trail below is different, with zeros after point 0.
    const auto curves = h.spectrum(SoundDrive::mix, 2, current);
    for (std::size_t j = 0; j < MusicHistory::binCount; ++j) {
        EXPECT_EQ(curves[0][j], 0.2f);
        EXPECT_EQ(curves[1][j], 0.4f);
        EXPECT_EQ(curves[2][j], 0.6f);
    }
    MusicHistory::Curve trail{};
    trail[0] = 0.8f;
    EXPECT_EQ(h.trail(SoundDrive::hits, 1, current), trail);
}

// Bins [B, A, 0, ...] recorded a quarter into tick 11: point 0 is the current frame, point 1 is A
// moved a quarter of the way towards the current frame, point 2 a quarter of A, the rest zero. The
// newest bin itself is never read: the current frame stands for it.
class ScrollingCurves : public ::testing::Test {
protected:
    void SetUp() override {
        history.record(frame(0.4f, 0.2f, 0.6f, 0.5f), 10.5 / 30);
        // 0.7 occurs nowhere else in the fixture, so a curve that read the newest bin would miss
        // its expected values.
        history.record(frame(0.7f, 0.7f, 0.7f, 0.7f), 11.25 / 30);
        ASSERT_FLOAT_EQ(history.fraction, 0.25f);
    }
    static void expectCurve(const MusicHistory::Curve& c, float current, float a, const char* what) {
        EXPECT_FLOAT_EQ(c[0], current) << what;
        EXPECT_NEAR(c[1], a + 0.25f * (current - a), 1e-6f) << what;
        EXPECT_NEAR(c[2], 0.25f * a, 1e-6f) << what;
        for (std::size_t j = 3; j < c.size(); ++j)
            EXPECT_EQ(c[j], 0.0f) << what << " " << j;
    }
    MusicHistory history;
    const MusicFrame current{0.3f, 0.1f, 0.9f, 0.5f, 0.2f, {}};
};

TEST_F(ScrollingCurves, FullMixAdjustsEachBinByTheAmount) {
    const auto s = history.spectrum(SoundDrive::mix, 2, current);
    // Only the recorded bin is adjusted, 0.4 to 0.571. Point 1 is then 0.571 + 0.25 · (0.1 −
    // 0.571) = 0.454, and point 2 is 0.143.
    expectCurve(s[0], 0.1f, 0.8f / 1.4f, "bass"); // 2·0.4 / (0.4 + 1)
    expectCurve(s[1], 0.9f, 0.4f / 1.2f, "mid");
    expectCurve(s[2], 0.5f, 1.2f / 1.6f, "high");
    expectCurve(history.trail(SoundDrive::mix, 2, current), 0.2f, 1.0f / 1.5f, "trail");
}

TEST_F(ScrollingCurves, OneDriveScalesThatValueIntoEveryCurve) {
    const auto s = history.spectrum(SoundDrive::hits, 0.5f, current);
    // The recorded onset 0.5 times 0.5 gives 0.25 in all three curves, while point 0 still shows
    // the current frame's own band.
    expectCurve(s[0], 0.1f, 0.25f, "bass");
    expectCurve(s[1], 0.9f, 0.25f, "mid");
    expectCurve(s[2], 0.5f, 0.25f, "high");
    expectCurve(history.trail(SoundDrive::mid, 0.5f, current), 0.2f, 0.1f, "trail of mid");
    expectCurve(history.trail(SoundDrive::high, 0.5f, current), 0.2f, 0.3f, "trail of high");
    expectCurve(history.spectrum(SoundDrive::bass, 0.5f, current)[2], 0.5f, 0.2f, "high curve of bass");
}

TEST(MusicHistoryCurrent, MixIsAdjustedAndOneDriveFillsAStillFrame) {
    const MusicFrame a = frame(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_EQ(MusicHistory::current(SoundDrive::mix, 3, a), a.adjusted(3));
    // High 0.6 times 0.5 fills all five scalars with 0.3; the waveform becomes zero although the
    // input's was 0.25.
    EXPECT_EQ(MusicHistory::current(SoundDrive::high, 0.5f, a),
              (MusicFrame{0.3f, 0.3f, 0.3f, 0.3f, 0.3f, {}}));
    EXPECT_EQ(MusicHistory::current(SoundDrive::hits, 0.5f, a),
              (MusicFrame{0.4f, 0.4f, 0.4f, 0.4f, 0.4f, {}}));
}

} // namespace
} // namespace velmo
