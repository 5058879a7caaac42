// The sound panel's decisions: which rows show in each state, their texts and values, the meters'
// fill and spoken value, and the waveform's geometry.

#include "audio/SoundPanelModel.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmo {
namespace {

// Everything but the name keeps the value a new Face starts with, so a test that changes one field
// sees the effect of that field alone.
Face surface() {
    Face f;
    f.name = "Wall";
    return f;
}

TEST(SoundPanelModel, RowsFollowTheCaptureStateAndTheSelectedSurface) {
    const Face plain = surface();
    Face camera = surface();
    camera.camera = true;
    Face movie = surface();
    movie.media = true;
    Face still = surface();
    still.reacts = false;
    struct Case {
        const char* name;
        bool desired, enabled;
        std::optional<std::string> error;
        const Face* face;
        bool live, showReacts, showDrive, caption;
    };
    // After the name, each row gives the desired and enabled flags, the error and the face, then
    // the expected live, reacts, drive and caption. The desired flag can be ahead of the enabled
    // one: in "asking" the toggle is already on while no live row shows yet. An error takes the
    // caption's place.
    const std::vector<Case> cases{
        {"off", false, false, std::nullopt, &plain, false, false, false, true},
        {"off with a message", false, false, "No audio input device is available.", &plain, false, false,
         false, false},
        {"asking", true, false, std::nullopt, &plain, false, false, false, true},
        {"running", true, true, std::nullopt, &plain, true, true, true, false},
        {"running, nothing selected", true, true, std::nullopt, nullptr, true, false, false, false},
        {"running on a camera surface", true, true, std::nullopt, &camera, true, false, false, false},
        {"running on a movie surface", true, true, std::nullopt, &movie, true, false, false, false},
        {"running, not reacting", true, true, std::nullopt, &still, true, true, false, false},
    };
    for (const Case& c : cases) {
        SoundPanelInput in;
        in.desiredEnabled = c.desired;
        in.enabled = c.enabled;
        in.error = c.error;
        in.face = c.face;
        const SoundPanelModel m = SoundPanelModel::make(in);
        // The toggle follows what was asked for, not whether capture runs, so it does not jump
        // back while an answer is awaited.
        EXPECT_EQ(m.toggle, c.desired) << c.name;
        EXPECT_EQ(m.error, c.error) << c.name;
        EXPECT_EQ(m.live, c.live) << c.name;
        EXPECT_EQ(m.showReacts, c.showReacts) << c.name;
        EXPECT_EQ(m.showDrive, c.showDrive) << c.name;
        EXPECT_EQ(m.caption.has_value(), c.caption) << c.name;
    }
}

// The input is left off and without an error, the state in which a caption shows at all.
TEST(SoundPanelModel, CaptionsNameWhatEachSourceHears) {
    const std::vector<std::pair<SoundSource, std::string>> cases{
        {SoundSource::microphone, "Use the input selected in the sound settings."},
        {SoundSource::computer, "React to audio playing on this computer."},
        {SoundSource::all, "Use this computer's playback and the microphone together."},
    };
    for (const auto& [source, text] : cases) {
        SoundPanelInput in;
        in.source = source;
        EXPECT_EQ(SoundPanelModel::make(in).caption, text);
        EXPECT_EQ(SoundPanelModel::make(in).source, source);
    }
}

TEST(SoundPanelModel, SurfaceRowsShowTheStoredValuesOrTheirDefaults) {
    // Both flags must be on below, since the surface rows only exist while capture runs.
    Face face = surface();
    SoundPanelInput in;
    in.enabled = in.desiredEnabled = true;
    in.face = &face;
    SoundPanelModel m = SoundPanelModel::make(in);
    EXPECT_TRUE(m.reacts);
    EXPECT_EQ(m.drive, SoundDrive::mix);
    EXPECT_EQ(m.response, 0.7f);
    EXPECT_EQ(m.motionText, "70%");

    // The input holds a pointer to this face, so the next make sees the change without being given
    // the face again. 0.456 is 45.6 percent, which rounds to 46%.
    face.drive = SoundDrive::hits;
    face.response = 0.456f;
    m = SoundPanelModel::make(in);
    EXPECT_EQ(m.drive, SoundDrive::hits);
    EXPECT_EQ(m.motionText, "46%");

    // Off, the rows go but the stored values stay for when it comes back on.
    face.reacts = false;
    m = SoundPanelModel::make(in);
    EXPECT_FALSE(m.showDrive);
    EXPECT_EQ(face.drive, SoundDrive::hits);
}

// A setting shows the nearest percent, while a meter may say 100% only when it is really full:
// 0.999 gives "100%" as a setting and "99%" on a meter. 0.005 is the halfway case, which goes up
// to 1% or down to 0%.
TEST(SoundPanelModel, PercentagesRoundForSettingsAndTruncateForMeters) {
    const std::vector<std::tuple<float, std::string, std::string>> cases{
        {0.0f, "0%", "0%"},   {0.999f, "100%", "99%"}, {0.456f, "46%", "45%"},
        {0.005f, "1%", "0%"}, {1.0f, "100%", "100%"},
    };
    for (const auto& [value, rounded, truncated] : cases) {
        EXPECT_EQ(roundedPercent(value), rounded) << value;
        EXPECT_EQ(truncatedPercent(value), truncated) << value;
    }
}

TEST(SoundPanelModel, MetersShowTheAdjustedFrame) {
    SoundPanelInput in;
    in.enabled = in.desiredEnabled = true;
    // The second, fourth and fifth values are the ones checked below as bass, treble and attack. A
    // sensitivity of 1 leaves them unchanged, so the fills can be compared exactly.
    in.meters = {0.5f, 0.999f, 0.25f, 1.0f, 0.5f, {}};
    in.meters.wave.fill(0.5f);
    in.sensitivity = 1;
    SoundPanelModel m = SoundPanelModel::make(in);
    EXPECT_EQ(m.meters[0].label, "Bass");
    EXPECT_EQ(m.meters[0].fill, 0.999f);
    EXPECT_EQ(m.meters[0].spoken, "99%");
    EXPECT_EQ(m.meters[1].label, "Mids");
    EXPECT_EQ(m.meters[2].label, "Treble");
    EXPECT_EQ(m.meters[2].fill, 1.0f);
    EXPECT_EQ(m.meters[3].label, "Attack");
    EXPECT_EQ(m.meters[3].value, 0.5f);

    // No sensitivity, nothing shown however loud the sound.
    in.sensitivity = 0;
    m = SoundPanelModel::make(in);
    // The whole frame must equal an empty one, so the waveform filled with 0.5 above has to be
    // flattened too, not just the meters.
    EXPECT_EQ(m.frame, MusicFrame{});
    for (const SoundMeter& meter : m.meters)
        EXPECT_EQ(meter.fill, 0);

    in.sensitivity = 2;
    EXPECT_EQ(SoundPanelModel::make(in).frame, in.meters.adjusted(2));
}

TEST(SoundPanelModel, AMeterFillsItsShareAndNothingForBadValues) {
    EXPECT_EQ(meterFill(0.5f), 0.5f);
    EXPECT_EQ(meterFill(2.0f), 1.0f);
    EXPECT_EQ(meterFill(-0.1f), 0.0f);
    // Comparisons with NaN are false, so std::clamp alone would hand it back; it has to come out
    // as an empty bar instead.
    EXPECT_EQ(meterFill(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(SoundPanelModel, WavePointsSpanTheBoxAroundItsMiddle) {
    MusicFrame f;
    f.wave[0] = 1;
    f.wave[15] = -1;
    // Sixteen points make fifteen steps, so point 5 of a 150 wide box lies at 150 * 5 / 15 = 50. Y
    // grows downwards: silence sits at 16, a sample of 1 at 32 * 0.04 = 1.28 and a sample of -1 at
    // 30.72, which leaves a small margin at both edges.
    const auto points = wavePoints(f, 150, 32);
    EXPECT_EQ(points[0][0], 0);
    EXPECT_EQ(points[15][0], 150);
    EXPECT_DOUBLE_EQ(points[5][0], 50);
    EXPECT_DOUBLE_EQ(points[5][1], 16);
    EXPECT_DOUBLE_EQ(points[0][1], 32 * (0.5 - 0.46));
    EXPECT_DOUBLE_EQ(points[15][1], 32 * (0.5 + 0.46));
}

} // namespace
} // namespace velmo
