// The analyser over synthetic signals: band placement and levels of sines, attacks of clicks, the
// decay of silence, a still waveform picture, the sample layouts it reads and the blocks it refuses.

#include "audio/AudioSignalAnalyzer.h"

#include "Signals.h"
#include "audio/AudioInput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace velmo {
namespace {

using test::feedBlock;
using test::Tone;

// The Q of the two second-order stages that together make each band's fourth-order filter. The
// single-stage filters, the DC blocker and the wave's low-pass, use the third value, 1/sqrt 2.
constexpr double q1 = 0.541196100146197;
constexpr double q2 = 1.3065629648763766;
constexpr double butterworth = 0.7071067811865476;

std::unique_ptr<AudioSignalAnalyzer> fresh() {
    return std::make_unique<AudioSignalAnalyzer>();
}

// Compares the coefficients only. The delays z1 and z2 differ as soon as a filter has processed
// samples. Exact equality holds because both sides come from the same function with the same
// arguments.
bool sameResponse(const BiquadFilter& a, const BiquadFilter& b) {
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST(BiquadFilter, CookbookResponsesAndTheIdentityOutsideTheirRange) {
    // A low-pass passes DC whole; a high-pass blocks it.
    const auto low = BiquadFilter::lowPass(1000, 48000, butterworth);
    // At DC the gain is (b0 + b1 + b2) / (1 + a1 + a2), so equal sums mean a gain of 1. For the
    // high-pass below the numerator must be 0.
    EXPECT_NEAR(low.b0 + low.b1 + low.b2, 1 + low.a1 + low.a2, 1e-12);
    const auto high = BiquadFilter::highPass(1000, 48000, butterworth);
    EXPECT_NEAR(high.b0 + high.b1 + high.b2, 0, 1e-12);
    // A cutoff at half the sample rate or at 0, a rate of 0, a Q of 0 and a cutoff that is no
    // number have no usable response. Each gives the default filter, which passes samples through
    // unchanged.
    for (const auto& f : {BiquadFilter::lowPass(24000, 48000, 1), BiquadFilter::highPass(0, 48000, 1),
                          BiquadFilter::lowPass(100, 0, 1), BiquadFilter::highPass(100, 48000, 0),
                          BiquadFilter::lowPass(std::nan(""), 48000, 1)})
        EXPECT_EQ(f, BiquadFilter{});
}

// A sample rate with the cutoffs in Hz that the analyser must choose for it.
struct Bands {
    double rate;
    double bass, midLow, midHigh, high, dc, wave;
};

class AnalyzerBands : public ::testing::TestWithParam<Bands> {};

// Nothing calls configure here: the first block brings its rate and builds the filters. In each
// band stage 1 takes q1 and stage 2 takes q2.
TEST_P(AnalyzerBands, TheFirstBlockBuildsTheFiltersForItsRate) {
    const Bands c = GetParam();
    auto a = fresh();
    feedBlock(*a, Tone::sine(440, 0.5, c.rate).block(256), 1, c.rate);
    EXPECT_EQ(a->configuredSampleRate, c.rate);
    EXPECT_TRUE(sameResponse(a->bassLowPassStage1, BiquadFilter::lowPass(c.bass, c.rate, q1)));
    EXPECT_TRUE(sameResponse(a->bassLowPassStage2, BiquadFilter::lowPass(c.bass, c.rate, q2)));
    EXPECT_TRUE(sameResponse(a->midHighPassStage1, BiquadFilter::highPass(c.midLow, c.rate, q1)));
    EXPECT_TRUE(sameResponse(a->midLowPassStage2, BiquadFilter::lowPass(c.midHigh, c.rate, q2)));
    EXPECT_TRUE(sameResponse(a->highHighPassStage1, BiquadFilter::highPass(c.high, c.rate, q1)));
    EXPECT_TRUE(sameResponse(a->highHighPassStage2, BiquadFilter::highPass(c.high, c.rate, q2)));
    EXPECT_TRUE(sameResponse(a->dcBlocker, BiquadFilter::highPass(c.dc, c.rate, butterworth)));
    EXPECT_TRUE(sameResponse(a->waveLowPass, BiquadFilter::lowPass(c.wave, c.rate, butterworth)));
    // A smoothing step for a time constant t is 1 - exp(-1 / (rate * t)). At 48000 Hz, 8 ms is 384
    // samples and the step is about 0.0026; the 2 ms follower moves about four times as fast.
    EXPECT_DOUBLE_EQ(a->powerAlphaBass, 1 - std::exp(-1 / (c.rate * 0.008)));
    EXPECT_DOUBLE_EQ(a->fastAlphaHigh, 1 - std::exp(-1 / (c.rate * 0.002)));
}

// Cutoffs are held to 0.42 of the rate, which keeps them below half of it. At 4000 Hz that is
// 1680, so both 2000 and 3000 come down to it. At 8000 Hz the limit is 3360 and nothing changes.
INSTANTIATE_TEST_SUITE_P(Rates, AnalyzerBands,
                         ::testing::Values(Bands{48000, 160, 220, 2000, 3000, 25, 700},
                                           Bands{8000, 160, 220, 2000, 3000, 25, 700},
                                           Bands{4000, 160, 220, 1680, 1680, 25, 700}));

TEST(AudioSignalAnalyzer, ReconfiguresOnlyForADifferentRateAndKeepsLevelsAndRing) {
    auto a = fresh();
    Tone tone = Tone::sine(440, 0.5);
    tone.run(*a, 0.2);
    // This copy includes the delays, so the equality below shows that a rate differing by a
    // fraction of a hertz neither rebuilds the filters nor clears their history.
    const auto filters = a->midLowPassStage1;
    a->configure(48000.4);
    EXPECT_EQ(a->configuredSampleRate, 48000);
    EXPECT_EQ(a->midLowPassStage1, filters);

    const float level = a->level;
    const auto ring = a->waveRing;
    a->configure(44100);
    EXPECT_EQ(a->configuredSampleRate, 44100);
    // Delays gathered at the old rate mean nothing to the new coefficients and start from 0. The
    // level and the waveform ring carry over, so the display does not drop out.
    EXPECT_EQ(a->midLowPassStage1.z1, 0);
    EXPECT_EQ(a->dcBlocker.z2, 0);
    EXPECT_EQ(a->level, level);
    EXPECT_EQ(a->waveRing, ring);
    // A rate that is infinite or negative is ignored and the last good one stays.
    a->configure(std::numeric_limits<double>::infinity());
    a->configure(-1);
    EXPECT_EQ(a->configuredSampleRate, 44100);
}

struct Sine {
    double hz, amplitude;
    float level, bass, mid, high; // expected, each within the tolerance
    float tolerance;
};

// GoogleTest finds this by its name and prints it for a failing parameter in place of raw bytes.
void PrintTo(const Sine& s, std::ostream* os) {
    *os << s.hz << " Hz at " << s.amplitude;
}

class AnalyzerSines : public ::testing::TestWithParam<Sine> {};

TEST_P(AnalyzerSines, LandInTheirBandAtTheirLevel) {
    const Sine s = GetParam();
    auto a = fresh();
    // Half a second gives the filters and the level followers time to settle before the frame is
    // compared.
    const MusicFrame f = Tone::sine(s.hz, s.amplitude).run(*a, 0.5);
    EXPECT_NEAR(f.level, s.level, s.tolerance);
    EXPECT_NEAR(f.bass, s.bass, s.tolerance);
    EXPECT_NEAR(f.mid, s.mid, s.tolerance);
    EXPECT_NEAR(f.high, s.high, s.tolerance);
}

// A sine of amplitude A has an RMS of A/sqrt 2: -3 dBFS at full scale reads 1, -23 dBFS reads
// (54 - 23) / 48. Out of band the fourth-order slopes leave a little.
INSTANTIATE_TEST_SUITE_P(Tones, AnalyzerSines,
                         ::testing::Values(Sine{60, 1.0, 1, 1, 0.12f, 0, 0.1f},
                                           Sine{1000, 1.0, 1, 0, 1, 0.33f, 0.1f},
                                           Sine{6000, 1.0, 1, 0, 0.27f, 1, 0.1f},
                                           Sine{1000, 0.1, 0.6456f, 0, 0.6456f, 0, 0.025f},
                                           Sine{90, 0.1, 0.6456f, 0.63f, 0, 0, 0.04f}));

TEST(AudioSignalAnalyzer, SilenceAfterSoundDecaysToExactZero) {
    auto a = fresh();
    Tone::sine(1000, 1.0).run(*a, 0.3);
    // Exactly 1 is possible because the level is clamped: a full-scale sine lies at -3 dBFS, above
    // the -6 dBFS that already reads 1.
    ASSERT_EQ(a->level, 1);
    Tone silence = Tone::silence();
    MusicFrame f = silence.run(*a, 0.3);
    EXPECT_GT(f.level, 0.001f) << "the release takes its time";
    f = silence.run(*a, 0.7);
    // An exponential release only comes near 0. The exact comparison holds because values that
    // have become tiny are cut to 0, which lets a listener see that the sound has ended.
    EXPECT_EQ(f, MusicFrame{});
}

TEST(AudioSignalAnalyzer, AClickRaisesTheAttackWhichFallsBackInAboutHalfASecond) {
    auto a = fresh();
    // Silence first configures the filters and leaves the followers at rest, so the click is the
    // only thing that can raise the attack.
    Tone::silence().run(*a, 0.1);
    std::vector<float> click(480, 0.0f);
    click[200] = 1;
    EXPECT_EQ(feedBlock(*a, click).onset, 1);
    Tone silence = Tone::silence();
    // With the 65 ms release that decayFrame applies to the onset, e^-6.15 = 0.002 is left after
    // 0.40 s. After 0.46 s it is 0.0008, small enough to be cut to 0.
    const MusicFrame later = silence.run(*a, 0.40);
    EXPECT_GT(later.onset, 0.001f);
    EXPECT_EQ(silence.run(*a, 0.06).onset, 0);
}

TEST(AudioSignalAnalyzer, AClickTrainTriggersAnAttackOnEveryClick) {
    auto a = fresh();
    // A click every quarter second, 10 ms blocks: the attack jumps on each and has fallen between.
    Tone train([](std::int64_t i) { return i % 12000 == 6000 ? 1.0f : 0.0f; });
    // A round of 25 blocks of 480 is 12000 samples, one period of the train. The click at sample
    // 6000 falls in block 12, which covers 5760 to 6239, so block 11 is the last one before it and
    // shows what remains of the previous click.
    for (int click = 0; click < 6; ++click) {
        // Both start at values that fail the checks, so a block that was never reached cannot
        // pass.
        float before = 1, peak = 0;
        for (int block = 0; block < 25; ++block) {
            const float onset = feedBlock(*a, train.block(480)).onset;
            if (block == 11) before = onset;
            if (block == 12) peak = onset;
        }
        EXPECT_LT(before, 0.05f) << "click " << click;
        EXPECT_EQ(peak, 1) << "click " << click;
    }
}

TEST(AudioSignalAnalyzer, ASteadyToneDrawsAStillPictureStartingAtARisingCrossing) {
    auto a = fresh();
    // Blocks of 512 samples drift against the 480-sample period of 100 Hz: only the trigger search
    // keeps the picture in place.
    Tone tone = Tone::sine(100, 0.5);
    // The level followers and the ring settle first, so that the loop measures only movement of
    // the picture and not its build-up. Each block of 512 ends 32 samples later in the period than
    // the one before.
    tone.run(*a, 0.5, 512);
    MusicFrame previous = a->frame();
    float moved = 0;
    for (int block = 0; block < 20; ++block) {
        const MusicFrame f = feedBlock(*a, tone.block(512));
        for (std::size_t i = 0; i < f.wave.size(); ++i)
            moved = std::max(moved, std::fabs(f.wave[i] - previous.wave[i]));
        previous = f;
    }
    EXPECT_LT(moved, 0.03f);
    // One period from a rising zero crossing: up first, crest in the first half, trough in the second.
    EXPECT_NEAR(previous.wave[0], 0, 0.2f);
    EXPECT_GT(previous.wave[1], previous.wave[0]);
    // The sixteen points span one period, so point 4 lies at the crest and point 12 at the trough.
    // The tone's amplitude is only 0.5, so going beyond 0.5 also needs the picture to be scaled
    // up.
    EXPECT_GT(previous.wave[4], 0.5f);
    EXPECT_LT(previous.wave[12], -0.5f);

    const MusicFrame quiet = Tone::silence().run(*a, 1.0);
    EXPECT_EQ(quiet.wave, (std::array<float, 16>{}));
}

TEST(AudioSignalAnalyzer, ThePictureWaitsForSixteenSamples) {
    auto a = fresh();
    // Fifteen samples are one short of the picture's sixteen points, so it stays flat. The next
    // block goes to the same analyser and brings the total to 79.
    EXPECT_EQ(feedBlock(*a, Tone::sine(1000, 1).block(15)).wave, (std::array<float, 16>{}));
    EXPECT_NE(feedBlock(*a, Tone::sine(1000, 1).block(64)).wave, (std::array<float, 16>{}));
}

// Two ways of offering the same sound leave the analyser in the same state.
template<class Sample> AudioBuffer bufferOf(const std::vector<Sample>& samples, std::uint32_t channels = 1) {
    // The buffer holds the channel count, the size in bytes and a borrowed pointer, so the vector
    // must outlive it.
    return {channels, std::uint32_t(samples.size() * sizeof(Sample)), samples.data()};
}

// Each case offers a layout to one analyser and the expected mono samples to another, then
// compares their whole state, not just the frame.
TEST(AudioSignalAnalyzer, MixesChannelsAndFormatsToTheSameMonoSignal) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<AudioBuffer> buffers;
        AudioStreamFormat format;
        std::vector<float> mono;
    };
    // Interleaved as left, right, left, right: eight values are four frames. The last pair is
    // swapped, and it still sums to 0.
    const std::vector<float> opposite{1, -1, 1, -1, 1, -1, -1, 1};
    // A sample that is not finite counts as 0 but keeps its place in the average: (0 + 0.5) / 2 =
    // 0.25, not 0.5.
    const std::vector<float> poisoned{inf, 0.5f, 0.5f, nan, inf, 0.5f, 0.5f, -inf};
    const std::vector<std::int16_t> lowest16{-32768, -32768, 16384, 0};
    // Integers are divided by the size of their most negative value: 2^30 / 2^31 = 0.5. So the
    // minimum reads exactly -1.
    const std::vector<std::int32_t> lowest32{std::numeric_limits<std::int32_t>::min(), 1 << 30, 0,
                                             -(1 << 30)};
    // Exact binary fractions, so the mixed sum equals the mono sample bit for bit.
    const std::vector<float> left{0.25f, 0.5f, 0.75f, 1}, right{0.75f, 0, -0.25f, 0.5f}, third{1, 1, 1, 1};
    const std::vector<float> leftInf{inf, 0.5f, 0.75f, 1};
    // In planar form the sum is divided by the buffers actually read, at most one for each
    // channel. Two buffers for four channels give (0.25 + 0.75) / 2 = 0.5 for the first frame, and
    // a third buffer for two channels is left out. The cases point into the vectors above.
    const std::vector<Case> cases{
        {"opposite stereo cancels", {bufferOf(opposite, 2)}, test::floatFormat(48000, 2), {0, 0, 0, 0}},
        {"a non-finite sample adds nothing",
         {bufferOf(poisoned, 2)},
         test::floatFormat(48000, 2),
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"16-bit full scale is -1",
         {bufferOf(lowest16)},
         {48000, 1, AudioSampleFormat::int16, true},
         {-1, -1, 0.5f, 0}},
        {"32-bit full scale is -1",
         {bufferOf(lowest32)},
         {48000, 1, AudioSampleFormat::int32, true},
         {-1, 0.5f, 0, -0.5f}},
        {"planar stereo",
         {bufferOf(left), bufferOf(right)},
         {48000, 2, AudioSampleFormat::float32, false},
         {0.5f, 0.25f, 0.25f, 0.75f}},
        {"planar stereo, a non-finite side is 0",
         {bufferOf(leftInf), bufferOf(right)},
         {48000, 2, AudioSampleFormat::float32, false},
         {0.375f, 0.25f, 0.25f, 0.75f}},
        {"three buffers for two channels read two",
         {bufferOf(left), bufferOf(right), bufferOf(third)},
         {48000, 2, AudioSampleFormat::float32, false},
         {0.5f, 0.25f, 0.25f, 0.75f}},
        {"two buffers for four channels divide by two",
         {bufferOf(left), bufferOf(right)},
         {48000, 4, AudioSampleFormat::float32, false},
         {0.5f, 0.25f, 0.25f, 0.75f}},
    };
    for (const Case& c : cases) {
        auto offered = fresh();
        auto mono = fresh();
        // The count of 1000 frames is far more than the buffers hold. The byte sizes limit the
        // read, so the write index below moves by four only.
        offered->processFrame({c.buffers}, 1000, c.format);
        feedBlock(*mono, c.mono);
        EXPECT_TRUE(*offered == *mono) << c.name;
        EXPECT_EQ(offered->waveWriteIndex, std::int64_t(c.mono.size())) << c.name;
    }
}

TEST(AudioSignalAnalyzer, RefusedBlocksReturnThePreviousFrameAndChangeNothing) {
    auto a = fresh();
    Tone::sine(1000, 0.5).run(*a, 0.1);
    // A full copy of the state, made while sound is still in it, so that a refused block that
    // cleared or decayed anything would show.
    const auto before = std::make_unique<AudioSignalAnalyzer>(*a);
    const std::vector<float> samples(64, 0.5f);
    const AudioBuffer good = bufferOf(samples);
    // Three bytes hold not even one float32 sample, let alone a stereo frame of eight bytes.
    const AudioBuffer tooSmall{2, 3, samples.data()};
    // The size promises 64 samples but there is no data, so the pointer must be checked as well as
    // the size.
    const AudioBuffer empty{1, 256, nullptr};
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<AudioBuffer> buffers;
        std::int64_t frames;
        AudioStreamFormat format;
    };
    const std::vector<Case> cases{
        {"no frames", {good}, 0, test::floatFormat()},
        {"no channels", {good}, 64, test::floatFormat(48000, 0)},
        {"no rate", {good}, 64, test::floatFormat(0)},
        {"a rate that is no number", {good}, 64, test::floatFormat(nan)},
        {"no buffers", {}, 64, test::floatFormat()},
        {"less than one frame", {tooSmall}, 64, test::floatFormat(48000, 2)},
        {"no data", {empty}, 64, test::floatFormat()},
        {"planar without data", {good, empty}, 64, {48000, 2, AudioSampleFormat::float32, false}},
        {"planar with too few bytes", {good, tooSmall}, 64, {48000, 2, AudioSampleFormat::float32, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a->processFrame({c.buffers}, c.frames, c.format), before->frame()) << c.name;
        EXPECT_TRUE(*a == *before) << c.name;
    }
    // Only whole frames of the offered count are read.
    a->processFrame({{&good, 1}}, 10, test::floatFormat());
    // The buffer holds 64 samples and 10 are offered, so the smaller number decides.
    EXPECT_EQ(a->waveWriteIndex, before->waveWriteIndex + 10);
}

// The expected analyser is only configured and has heard nothing. Equality with it means that
// levels, ring and filter delays are cleared while the rate and coefficients stay.
TEST(AudioSignalAnalyzer, ResetReturnsToSilenceAndKeepsTheFilters) {
    auto a = fresh();
    Tone::sine(1000, 0.5).run(*a, 0.2);
    a->reset();
    auto expected = fresh();
    expected->configure(48000);
    EXPECT_TRUE(*a == *expected);
}

// The scale is linear in decibels, (dB + 54) / 48, and clamped: -30 dB gives 24 / 48 = 0.5, and
// 0.51, about -5.8 dB, gives 1. A value that is no number reads as silence.
TEST(AudioSignalAnalyzer, NormalizesFromMinus54ToMinus6Decibels) {
    EXPECT_EQ(AudioSignalAnalyzer::normalizeRMS(std::pow(10.0, -54.0 / 20)), 0);
    EXPECT_NEAR(AudioSignalAnalyzer::normalizeRMS(std::pow(10.0, -30.0 / 20)), 0.5f, 1e-6f);
    EXPECT_EQ(AudioSignalAnalyzer::normalizeRMS(0.51), 1);
    EXPECT_EQ(AudioSignalAnalyzer::normalizeRMS(1e-10), 0);
    EXPECT_EQ(AudioSignalAnalyzer::normalizeRMS(std::nan("")), 0);
}

TEST(AudioInputFrames, ClampMakesEveryValueFiniteAndInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values are level, bass, mid, high and onset in this order. Infinity becomes 0 like NaN,
    // not the upper limit. Levels are held to 0 to 1 and the wave to -1 to 1.
    MusicFrame f{nan, 2, -1, 0.5f, std::numeric_limits<float>::infinity(), {}};
    f.wave[0] = nan;
    f.wave[1] = -3;
    f.wave[2] = 0.25f;
    const MusicFrame c = AudioInput::clampFrame(f);
    EXPECT_EQ(c.level, 0);
    EXPECT_EQ(c.bass, 1);
    EXPECT_EQ(c.mid, 0);
    EXPECT_EQ(c.high, 0.5f);
    EXPECT_EQ(c.onset, 0);
    EXPECT_EQ(c.wave[0], 0);
    EXPECT_EQ(c.wave[1], -1);
    EXPECT_EQ(c.wave[2], 0.25f);
}

TEST(AudioInputFrames, DecayAgesLevelsWithTheirReleaseAndFadesTheWave) {
    MusicFrame f{1, 1, 1, 1, 1, {}};
    f.wave.fill(0.5f);
    f.wave[3] = 0.0005f;
    // Each value fades by exp(-dt / its release). At 85 ms the level is left with e^-1 = 0.37,
    // while the wave, with 55 ms, goes from 0.5 to about 0.11.
    const MusicFrame d = AudioInput::decayFrame(f, 0.085);
    EXPECT_NEAR(d.level, std::exp(-1.0), 1e-5);
    EXPECT_NEAR(d.bass, std::exp(-0.085 / 0.095), 1e-5);
    EXPECT_NEAR(d.mid, std::exp(-0.085 / 0.075), 1e-5);
    EXPECT_NEAR(d.high, std::exp(-0.085 / 0.055), 1e-5);
    EXPECT_NEAR(d.onset, std::exp(-0.085 / 0.065), 1e-5);
    EXPECT_NEAR(d.wave[0], 0.5 * std::exp(-0.085 / 0.055), 1e-5);
    EXPECT_EQ(d.wave[3], 0);
    // After two seconds even the slowest release leaves far less than the cut-off, so the whole
    // frame is exactly silent.
    EXPECT_EQ(AudioInput::decayFrame(f, 2.0), MusicFrame{});

    // A time of zero or less must not age the frame; a negative one put into the exponential would
    // make the levels grow.
    for (const double dt : {0.0, -1.0}) {
        const MusicFrame same = AudioInput::decayFrame(f, dt);
        EXPECT_EQ(same.level, 1);
        EXPECT_EQ(same.onset, 1);
        EXPECT_EQ(same.wave[0], 0.5f);
        EXPECT_EQ(same.wave[3], 0) << "tiny wave values are zeroed even without ageing";
    }
}

} // namespace
} // namespace velmo
