// The audio input's state table against fake capture: starting and stopping, permission answers,
// source changes, failure texts, the reconnect after a device change, the computer-sound failure,
// late callbacks of an earlier start, and the sound it answers from the two meter boxes.

#include "audio/AudioInput.h"

#include "FakeCapture.h"
#include "Signals.h"
#include "harness/EventLoop.h"

#include <QCoreApplication>
#include <deque>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::deliver;
using test::FakeComputer;
using test::FakePermissions;
using test::FakeSession;
using test::settle;
using test::Tone;
using test::waitFor;

// The input owns the three fakes once they are moved into it. The tests steer them and read their
// counters through the raw pointers, which are valid only while the input lives.
class AudioInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::application();
        auto p = std::make_unique<FakePermissions>();
        auto s = std::make_unique<FakeSession>();
        auto c = std::make_unique<FakeComputer>();
        // The raw pointers are taken here because the moves into Seams below leave p, s and c
        // null.
        permissions = p.get();
        session = s.get();
        computer = c.get();
        input = std::make_unique<AudioInput>(AudioInput::Seams{std::move(p), std::move(s), std::move(c)});
    }
    void TearDown() override {
        // The input is destroyed first. Events still queued are then run with the receiver gone,
        // so nothing posted by this test is left for the next one.
        input.reset();
        QCoreApplication::processEvents();
    }

    FakePermissions* permissions = nullptr;
    FakeSession* session = nullptr;
    FakeComputer* computer = nullptr;
    std::unique_ptr<AudioInput> input;
};

TEST_F(AudioInputTest, ConstructingStartsNothingAndAnswersSilence) {
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(input->desiredEnabled());
    EXPECT_EQ(input->source(), SoundSource::microphone);
    // The time is arbitrary: with no sound received there is nothing to age, and the answer is the
    // default frame.
    EXPECT_EQ(input->currentMusic(123456789), MusicFrame{});
    EXPECT_EQ(session->starts, 0);
    EXPECT_EQ(computer->starts, 0);
}

// One full cycle: start, sound, meters, stop, a late buffer and a second start. A separate
// analyser fed with the same blocks gives the expected frame, so the comparison can be exact
// rather than approximate.
TEST_F(AudioInputTest, StartsAndStopsTheMicrophoneAndItsMeters) {
    int metered = 0;
    QObject::connect(input.get(), &AudioInput::metersChanged, [&] { ++metered; });
    input->setEnabled(true);
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(input->desiredEnabled());
    EXPECT_EQ(session->starts, 1);
    EXPECT_EQ(computer->starts, 0);

    // Nothing heard, nothing published: an idle panel is never redrawn.
    settle(60);
    EXPECT_EQ(metered, 0);

    Tone tone = Tone::sine(1000, 0.5);
    AudioSignalAnalyzer expected;
    for (int i = 0; i < 10; ++i) {
        const auto block = tone.block(480);
        deliver(session->handler, block);
        test::feedBlock(expected, block);
    }
    // Read straight after the last block, well inside the 80 ms before a snapshot starts to age,
    // so the frame must equal the analyser's own.
    EXPECT_EQ(input->currentMusic(monotonicNanoseconds()), expected.frame());
    // The meters are published through the event loop, unlike currentMusic, which answers at once.
    // Hence the wait here.
    ASSERT_TRUE(waitFor([&] { return input->meters().mid > 0.5f; }));

    // A copy of the handler taken before the stop stands for a device thread that still delivers
    // its last buffer after it.
    const AudioBufferHandler old = session->handler;
    input->setEnabled(false);
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(input->desiredEnabled());
    EXPECT_EQ(session->stops, 1);
    EXPECT_EQ(input->meters(), MusicFrame{});
    // A buffer still in flight for the stopped capture goes nowhere.
    deliver(old, tone.block(480));
    EXPECT_EQ(input->currentMusic(monotonicNanoseconds()), MusicFrame{});
    input->setEnabled(true);
    // A new start must not bring back the tone from before the stop: until a new buffer arrives
    // the answer is silence.
    EXPECT_EQ(input->currentMusic(monotonicNanoseconds()), MusicFrame{});
}

// Sound goes stale when no buffers follow it. Up to the timeout the frame is answered unchanged,
// and past it the levels fade by the time beyond the timeout.
TEST_F(AudioInputTest, AgesASnapshotOnlyPastEightyMilliseconds) {
    input->setEnabled(true);
    AudioSignalAnalyzer expected;
    // One block of 4800 samples rather than ten of 480, so that there is a single arrival time to
    // reason about.
    const auto block = Tone::sine(1000, 0.5).block(4800);
    // The block's stamp is expected between the two clock readings. Counting from before gives an
    // age of at most the timeout, and counting from after gives at least 85 ms beyond it. The
    // times are unsigned, so for before - 1 a plain subtraction of the stamp would wrap to a huge
    // age instead of a small negative one.
    const std::uint64_t before = monotonicNanoseconds();
    deliver(session->handler, block);
    const std::uint64_t after = monotonicNanoseconds();
    // The input clamps what it answers, so the expected frame takes the same path.
    const MusicFrame fresh = AudioInput::clampFrame(test::feedBlock(expected, block));
    EXPECT_EQ(input->currentMusic(before + AudioInput::staleTimeoutNanoseconds), fresh);
    // A clock read on another core may be behind the stamp.
    EXPECT_EQ(input->currentMusic(before - 1), fresh);
    // Only the 85 ms past the timeout count. With the level's release of 85 ms that leaves e^-1 =
    // 0.37 of it, between the two bounds. Ageing by the whole 165 ms would leave 0.14 and fail the
    // lower one.
    const std::uint64_t later = after + AudioInput::staleTimeoutNanoseconds + 85'000'000;
    const MusicFrame aged = input->currentMusic(later);
    EXPECT_LT(aged.level, fresh.level * 0.4f);
    EXPECT_GT(aged.level, fresh.level * 0.3f);
}

// The microphone's permission is set to denied so that consulting it at all would show, either as
// a refused start or as an error.
TEST_F(AudioInputTest, ComputerSoundNeverAsksForTheMicrophone) {
    permissions->status = AudioPermission::denied;
    input->select(SoundSource::computer);
    input->setEnabled(true);
    EXPECT_TRUE(input->enabled());
    EXPECT_EQ(session->starts, 0);
    EXPECT_EQ(computer->starts, 1);
    EXPECT_TRUE(permissions->questions.empty());
    EXPECT_FALSE(input->error());
}

// While a question is open, desiredEnabled is already true and enabled still false. The answer
// only starts capture if the wish still stands when it arrives. The fake's status stays
// notDetermined, so each new start after an off asks again and the list of questions grows to
// three.
TEST_F(AudioInputTest, AsksOnceAndStartsOnlyWhenTheAnswerIsStillWanted) {
    permissions->status = AudioPermission::notDetermined;
    input->setEnabled(true);
    // Asking for on twice while the question is open must not put a second question to the user.
    input->setEnabled(true);
    ASSERT_EQ(permissions->questions.size(), 1u);
    EXPECT_TRUE(input->desiredEnabled());
    EXPECT_FALSE(input->enabled());
    permissions->questions[0](true);
    ASSERT_TRUE(waitFor([&] { return input->enabled(); }));
    EXPECT_EQ(session->starts, 1);

    // Off before the answer: a late yes leaves capture off.
    input->setEnabled(false);
    input->setEnabled(true);
    ASSERT_EQ(permissions->questions.size(), 2u);
    input->setEnabled(false);
    permissions->questions[1](true);
    // Leaves time for whatever the late answer queued. Checking at once would pass even if the
    // answer were about to start capture.
    settle(30);
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(input->desiredEnabled());
    EXPECT_EQ(session->starts, 1);

    // A refusal ends off with the message.
    input->setEnabled(true);
    ASSERT_EQ(permissions->questions.size(), 3u);
    permissions->questions[2](false);
    ASSERT_TRUE(waitFor([&] { return !input->desiredEnabled(); }));
    EXPECT_EQ(input->error(),
              "Microphone access denied. Allow Velmo to use the microphone in the system settings.");
}

// The cases share one input, so each start begins with the previous case's message still set and
// must replace it. A failed start also drops the wish, which is what lets the next
// setEnabled(true) try again.
TEST_F(AudioInputTest, ShowsTheMessageOfEveryFailedStartAndClearsItOnTheNextTry) {
    struct Case {
        // Empty means authorized, so that the start reaches the session and fails there.
        std::optional<AudioPermission> status;
        std::optional<CaptureFailure> failure;
        std::string message;
    };
    // The first three cases stop at the permission, the others at the session. A system text is
    // trimmed and put after a prefix: "  Connection refused\n" becomes "Audio input unavailable:
    // Connection refused". A text of white space alone falls back to the general message.
    const std::vector<Case> cases{
        {AudioPermission::restricted, std::nullopt, "Microphone access is restricted on this computer."},
        {AudioPermission::denied, std::nullopt,
         "Microphone access denied. Allow Velmo to use the microphone in the system settings."},
        {AudioPermission(7), std::nullopt,
         "Microphone access denied. Allow Velmo to use the microphone in the system settings."},
        {std::nullopt, CaptureFailure::of(AudioInputError::noInputDevice),
         "No audio input device is available."},
        {std::nullopt, CaptureFailure::of(AudioInputError::permissionDenied),
         "Microphone access denied. Allow Velmo to use the microphone in the system settings."},
        {std::nullopt, CaptureFailure{std::nullopt, 6, "  Connection refused\n"},
         "Audio input unavailable: Connection refused"},
        {std::nullopt, CaptureFailure{std::nullopt, 6, " \n"}, "Unable to start audio input."},
    };
    for (const Case& c : cases) {
        permissions->status = c.status.value_or(AudioPermission::authorized);
        // Queued only when the case has a failure. An answer left over from a case that stops at
        // the permission would fail a later start instead.
        if (c.failure) session->answers.push_back(c.failure);
        input->setEnabled(true);
        EXPECT_FALSE(input->enabled()) << c.message;
        EXPECT_FALSE(input->desiredEnabled()) << c.message;
        EXPECT_EQ(input->error(), c.message);
    }
    permissions->status = AudioPermission::authorized;
    // No answer is queued any more, so this start succeeds and must clear the last case's message.
    input->setEnabled(true);
    EXPECT_TRUE(input->enabled());
    EXPECT_FALSE(input->error());
}

// With all sources the microphone starts first, and its failure ends the attempt before the
// computer's capture is touched.
TEST_F(AudioInputTest, AFailedMicrophoneNeverLeavesAllSourcesRunningHalf) {
    input->select(SoundSource::all);
    session->answers.push_back(CaptureFailure::of(AudioInputError::noInputDevice));
    input->setEnabled(true);
    EXPECT_FALSE(input->enabled());
    EXPECT_EQ(computer->starts, 0);
}

// Each change while capture is wanted stops the old sources and starts the new ones. The
// microphone starts once for itself, again for all sources and a third time when chosen alone,
// even though it was running throughout.
TEST_F(AudioInputTest, ChangingTheSourceRestartsOnlyWhenCaptureWasWanted) {
    input->select(SoundSource::microphone);
    EXPECT_EQ(session->stops, 0) << "the current source changes nothing";
    input->select(SoundSource::computer);
    EXPECT_FALSE(input->desiredEnabled()) << "off stays off";
    EXPECT_EQ(computer->starts, 0);

    input->select(SoundSource::microphone);
    input->setEnabled(true);
    input->select(SoundSource::all);
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(input->desiredEnabled());
    EXPECT_EQ(session->starts, 2);
    EXPECT_EQ(computer->starts, 1);
    input->select(SoundSource::microphone);
    EXPECT_EQ(computer->stops, 1);
    EXPECT_EQ(session->starts, 3);
}

// The numbers of the merged frame are the larger of the two sources, while the wave is a mix
// weighted by each source's share of the level.
TEST_F(AudioInputTest, MergesBothSourcesByTheirLevels) {
    input->select(SoundSource::all);
    input->setEnabled(true);
    AudioSignalAnalyzer mic, comp;
    // Different amplitudes keep the weights apart. Once settled, 0.02 reads a level of about 0.35
    // and 0.3 about 0.84, so the microphone's share w is near 0.3. Equal tones would not tell a
    // weighted mix from a plain average.
    Tone quiet = Tone::sine(200, 0.02), loud = Tone::sine(700, 0.3);
    for (int i = 0; i < 10; ++i) {
        const auto a = quiet.block(480), b = loud.block(480);
        deliver(session->handler, a);
        deliver(computer->receive, b);
        test::feedBlock(mic, a);
        test::feedBlock(comp, b);
    }
    const MusicFrame m = mic.frame(), c = comp.frame();
    const MusicFrame merged = input->currentMusic(monotonicNanoseconds());
    EXPECT_EQ(merged.level, std::max(m.level, c.level));
    EXPECT_EQ(merged.bass, std::max(m.bass, c.bass));
    EXPECT_EQ(merged.high, std::max(m.high, c.high));
    EXPECT_EQ(merged.onset, std::max(m.onset, c.onset));
    const float w = m.level / (m.level + c.level);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(merged.wave[i], w * m.wave[i] + (1 - w) * c.wave[i], 1e-6f);

    // With the computer alone chosen, the microphone's box is not read.
    input->select(SoundSource::computer);
    input->setEnabled(true);
    // This block must leave no trace, since the expected frame below is made from the computer's
    // block alone. The analyser there is new, so the restart must also have dropped the ten
    // earlier blocks.
    deliver(session->handler, quiet.block(480));
    AudioSignalAnalyzer alone;
    const auto block = loud.block(480);
    deliver(computer->receive, block);
    EXPECT_EQ(input->currentMusic(monotonicNanoseconds()), test::feedBlock(alone, block));
}

// The session counts failed starts too, so the counter traces the whole sequence: 1 for the start,
// 2 for a change that recovers at once, 3 and 4 for a failure and its retry, 5 and 6 for two
// failures in a row.
TEST_F(AudioInputTest, ADeviceChangeRestartsTheMicrophoneAndRetriesOnceAfter250Milliseconds) {
    input->select(SoundSource::all);
    input->setEnabled(true);
    ASSERT_EQ(session->starts, 1);

    // A restart that works at once: no message, the computer's capture untouched.
    session->configurationChange();
    ASSERT_TRUE(waitFor([&] { return session->starts == 2; }));
    EXPECT_TRUE(input->enabled());
    EXPECT_EQ(computer->starts, 1);
    EXPECT_EQ(computer->stops, 0);

    // Unplugged: the immediate restart fails, the retry comes a quarter second later and resumes.
    session->answers.push_back(CaptureFailure::of(AudioInputError::noInputDevice));
    // One queued failure is used up by the immediate restart. The queue is then empty, so the
    // retry succeeds.
    session->configurationChange();
    ASSERT_TRUE(waitFor([&] { return session->starts == 4; }));
    // Indexes 2 and 3 are the third and fourth starts: the failed restart and the retry, which
    // must wait at least 250 ms.
    EXPECT_GE(session->startTimes[3] - session->startTimes[2], 250);
    EXPECT_TRUE(input->enabled());
    EXPECT_TRUE(input->desiredEnabled());
    EXPECT_FALSE(input->error());

    // Unplugged for good: the one retry finds nothing either.
    session->answers.push_back(CaptureFailure::of(AudioInputError::noInputDevice));
    session->answers.push_back(CaptureFailure::of(AudioInputError::noInputDevice));
    session->configurationChange();
    ASSERT_TRUE(waitFor([&] { return !input->desiredEnabled(); }));
    // Two failures were queued and two starts were made: after the single retry the input gives up
    // instead of trying on.
    EXPECT_EQ(session->starts, 6);
    EXPECT_EQ(input->error(), "Audio input disconnected. No audio input device is available.");
    // The computer's capture ran on through the earlier restarts and stops only now, when the
    // whole input gives up.
    EXPECT_EQ(computer->stops, 1);

    // A retry that fails otherwise shows its own message.
    input->select(SoundSource::microphone);
    input->setEnabled(true);
    session->answers.push_back(CaptureFailure{std::nullopt, 1, "Access denied"});
    // The first failure is not shown, because a retry follows it. The second one decides the
    // message, and without a missing device it lacks the "disconnected" wording.
    session->answers.push_back(CaptureFailure{std::nullopt, 3, "Timeout"});
    session->configurationChange();
    ASSERT_TRUE(waitFor([&] { return !input->desiredEnabled(); }));
    EXPECT_EQ(input->error(), "Audio input unavailable: Timeout");
}

// Every start hands out its own callbacks, and those of an earlier start must do nothing even
// though capture is running again.
TEST_F(AudioInputTest, DropsLateCallbacksOfAnEarlierStart) {
    input->setEnabled(true);
    // Copied because the next start puts a new callback in its place.
    const auto staleChange = session->configurationChange;
    input->setEnabled(false);
    input->setEnabled(true);
    staleChange();
    settle(30);
    // Two starts come from the two calls of setEnabled(true). A third would be the stale change
    // restarting the microphone.
    EXPECT_EQ(session->starts, 2);

    // A retry pending when capture stops never runs.
    session->answers.push_back(CaptureFailure::of(AudioInputError::noInputDevice));
    session->configurationChange();
    ASSERT_TRUE(waitFor([&] { return session->starts == 3; }));
    input->setEnabled(false);
    // Longer than the 250 ms of the retry, so one that was not cancelled would have run and raised
    // the count to 4.
    settle(320);
    EXPECT_EQ(session->starts, 3);
    EXPECT_FALSE(input->error());
}

// Only the computer's capture fails, yet the microphone is stopped with it, so all sources never
// run on as half of themselves.
TEST_F(AudioInputTest, AComputerSoundFailureStopsEverythingUnlessItIsStale) {
    input->select(SoundSource::all);
    input->setEnabled(true);
    const auto staleFailure = computer->failure;
    input->setEnabled(false);
    input->setEnabled(true);
    staleFailure("Computer sound unavailable (1). Check that the sound server lets Velmo record its output.");
    settle(30);
    EXPECT_TRUE(input->enabled());

    // The off and on above already counted one stop each, so the checks below compare with the
    // counts from here.
    const int micStops = session->stops, computerStops = computer->stops;
    computer->failure(
        "Computer sound unavailable (1). Check that the sound server lets Velmo record its output.");
    ASSERT_TRUE(waitFor([&] { return !input->enabled(); }));
    EXPECT_EQ(input->error(),
              "Computer sound unavailable (1). Check that the sound server lets Velmo record its output.");
    EXPECT_EQ(session->stops, micStops + 1);
    EXPECT_EQ(computer->stops, computerStops + 1);
}

TEST_F(AudioInputTest, StopAndResetShowsItsMessageAndPublishes) {
    int published = 0;
    QObject::connect(input.get(), &AudioInput::changed, [&] { ++published; });
    input->stopAndReset("The microphone is unavailable.");
    EXPECT_EQ(input->error(), "The microphone is unavailable.");
    input->stopAndReset();
    EXPECT_FALSE(input->error());
    EXPECT_FALSE(input->enabled());
    // One signal for each call. There is no wait before this check, so both must have been emitted
    // inside stopAndReset.
    EXPECT_EQ(published, 2);
}

TEST(SoundSource, LabelsNameTheSourcesBothWays) {
    for (SoundSource s : allSoundSources)
        EXPECT_EQ(soundSource(label(s)), s);
    EXPECT_EQ(label(SoundSource::all), "All sources");
    // The lookup goes by the label's exact text, and the lower-case word is not one.
    EXPECT_FALSE(soundSource("microphone"));
}

} // namespace
} // namespace velmo
