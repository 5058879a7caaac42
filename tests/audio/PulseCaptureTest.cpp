// Capture through a real sound server of the test's own: tones played into it come back through
// the microphone and the computer-sound paths at their band and level, device changes are noticed,
// a monitor as the default microphone counts as no device, and a missing server reads as a message.

#include "PulseDaemon.h"
#include "audio/AudioInput.h"
#include "audio/ComputerSound.h"
#include "audio/MicrophoneSession.h"
#include "audio/RealtimeMeterBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// What a capture delivered: the meters of its buffers and the largest buffer seen.
struct Listener {
    std::shared_ptr<RealtimeMeterBox> box = std::make_shared<RealtimeMeterBox>();
    std::shared_ptr<std::atomic<std::int64_t>> largest = std::make_shared<std::atomic<std::int64_t>>(0);
    std::shared_ptr<AudioStreamFormat> format = std::make_shared<AudioStreamFormat>();

    // The lambda holds its own shared pointers, not the Listener. A handler taken from a
    // temporary, as in Listener().handler(), therefore stays usable after that temporary is gone.
    AudioBufferHandler handler() const {
        return [box = box, largest = largest, format = format](
                   const AudioBufferList& buffers, std::int64_t frames, const AudioStreamFormat& f) {
            // Tracks the longest delivery in frames, which the tests use as a bound on latency.
            if (frames > *largest) *largest = frames;
            *format = f;
            box->feed(buffers, frames, f);
        };
    }
    // Waits until the last frame satisfies the condition.
    bool hears(const std::function<bool(const MusicFrame&)>& wanted,
               std::chrono::milliseconds patience = 3s) const {
        // Looks at the latest snapshot every 10 ms, so the wanted state has to last longer than a
        // poll to be seen reliably. A steady clock keeps the deadline independent of changes to
        // the system time.
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            if (wanted(box->snapshot().frame)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

// A signal that can be awaited from another thread.
struct Flag {
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    std::string text;
    void raise(std::string t = {}) {
        // Flag and text change under one lock, so a waiter that sees the flag also sees its text.
        std::lock_guard lock(m);
        set = true;
        text = std::move(t);
        cv.notify_all();
    }
    bool wait(std::chrono::milliseconds patience = 3s) {
        std::unique_lock lock(m);
        // The predicate is tested before sleeping, so a signal raised before the wait begins still
        // counts, and spurious wakeups do not.
        return cv.wait_for(lock, patience, [this] { return set; });
    }
};

class PulseCaptureTest : public ::testing::Test {
protected:
    // One server serves the whole suite. Its default sink and source carry over from test to test,
    // so a test that changes them has to put them back.
    static void SetUpTestSuite() { daemon = new test::PulseDaemon(); }
    static void TearDownTestSuite() {
        delete daemon;
        daemon = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a server.
        if (!daemon->ready()) GTEST_FAIL() << "the test's sound server did not start";
    }
    static test::PulseDaemon* daemon;
};
test::PulseDaemon* PulseCaptureTest::daemon = nullptr;

// A tone of amplitude 0.5 is -9 dBFS RMS: (54 - 9) / 48 in its band, little elsewhere.
constexpr float expectedLevel = 45.0f / 48;

struct Band {
    // The member pointer names the field that should light up for this frequency, so one loop can
    // check the three bands.
    double hz;
    float MusicFrame::*band;
    const char* name;
};

TEST_F(PulseCaptureTest, TheMicrophoneHearsTonesInTheirBandsInSmallFragments) {
    for (const Band& b : {Band{90, &MusicFrame::bass, "bass"}, Band{1000, &MusicFrame::mid, "mid"},
                          Band{6000, &MusicFrame::high, "high"}}) {
        Listener listener;
        MicrophoneSession session;
        test::TonePlayer tone(b.hz, 0.5f);
        ASSERT_EQ(session.start(listener.handler(), [] {}), std::nullopt) << b.name;
        // Accepts 0.8875 to 0.9875 around the expected 0.9375.
        EXPECT_TRUE(listener.hears([&](const MusicFrame& f) {
            return std::fabs(f.*b.band - expectedLevel) < 0.05f;
        })) << b.name
            << " reads " << listener.box->snapshot().frame.*b.band;
        // The tone's first edge is a click heard in every band; judge the others once it has passed.
        std::this_thread::sleep_for(400ms);
        const MusicFrame f = listener.box->snapshot().frame;
        for (float MusicFrame::*other : {&MusicFrame::bass, &MusicFrame::mid, &MusicFrame::high})
            if (other != b.band) {
                EXPECT_LT(f.*other, 0.45f) << b.name;
            }
        EXPECT_EQ(listener.format->sampleFormat, AudioSampleFormat::float32);
        EXPECT_EQ(listener.format->sampleRate, 48000);
        // About 10 ms a fragment; a default-buffered stream would deliver seconds at once.
        EXPECT_LE(*listener.largest, 48000 / 20) << b.name;
        session.stop();
    }
}

TEST_F(PulseCaptureTest, ComputerSoundHearsWhatTheDefaultOutputPlays) {
    Listener listener;
    Flag failed;
    ComputerSound sound;
    test::TonePlayer tone(1000, 0.5f);
    // The callback refers to `failed`, which is declared before `sound` and so is destroyed after
    // it.
    sound.start(listener.handler(), [&](std::string text) { failed.raise(std::move(text)); });
    EXPECT_TRUE(listener.hears([](const MusicFrame& f) { return std::fabs(f.mid - expectedLevel) < 0.05f; }))
        << "mid reads " << listener.box->snapshot().frame.mid;
    std::this_thread::sleep_for(400ms);
    EXPECT_LT(listener.box->snapshot().frame.bass, 0.3f);
    EXPECT_LE(*listener.largest, 48000 / 20);
    EXPECT_FALSE(failed.set) << failed.text;

    // Stopped, nothing more arrives.
    sound.stop();
    // The first pause lets a delivery already under way finish. Over the second, a capture still
    // running would deliver about ten fragments and move the stamp.
    std::this_thread::sleep_for(100ms);
    const auto stamp = listener.box->snapshot().lastUpdateUptime;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(listener.box->snapshot().lastUpdateUptime, stamp);
}

TEST_F(PulseCaptureTest, ANewDefaultOutputMovesComputerSoundToIt) {
    Listener listener;
    ComputerSound sound;
    // The tone goes to an output that is not the default yet, so the capture should run but hear
    // silence.
    test::TonePlayer tone(1000, 0.5f, "velmo_headphones");
    sound.start(listener.handler(), [](std::string) {});
    // Wait for the capture to run before judging its silence.
    const auto end = std::chrono::steady_clock::now() + 3s;
    // A stamp of 0 means that no buffer has arrived; without this wait, the silence check could
    // pass on a capture that never ran.
    while (listener.box->snapshot().lastUpdateUptime == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(listener.box->snapshot().frame.mid, 0.1f) << "the speakers are silent";
    ASSERT_EQ(daemon->pactl("set-default-sink velmo_headphones"), 0);
    // The capture is not started again: the same start has to follow the default to its new
    // output.
    EXPECT_TRUE(listener.hears([](const MusicFrame& f) { return f.mid > 0.8f; }));
    ASSERT_EQ(daemon->pactl("set-default-sink velmo_speakers"), 0);
}

TEST_F(PulseCaptureTest, AMonitorAsTheDefaultSourceIsNoMicrophone) {
    ASSERT_EQ(daemon->pactl("set-default-source velmo_speakers.monitor"), 0);
    MicrophoneSession session;
    EXPECT_EQ(session.start(Listener().handler(), [] {}), CaptureFailure::of(AudioInputError::noInputDevice));
    ASSERT_EQ(daemon->pactl("set-default-source velmo_mic"), 0);
    // The same session is used again, so a refused start must not prevent a later one. The default
    // source was restored just before.
    EXPECT_EQ(session.start(Listener().handler(), [] {}), std::nullopt);
}

TEST_F(PulseCaptureTest, ANewDefaultSourceIsAConfigurationChange) {
    MicrophoneSession session;
    Flag changed;
    ASSERT_EQ(session.start(Listener().handler(), [&] { changed.raise(); }), std::nullopt);
    // Starting must not itself be reported as a change, so the flag has to stay down for a while
    // before the default moves.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(changed.set) << "nothing changed yet";
    ASSERT_EQ(daemon->pactl("set-default-source velmo_mic2"), 0);
    EXPECT_TRUE(changed.wait());
    // Stopped before the default is put back, because restoring it is a second change. `changed`
    // is also destroyed before `session`, being declared after it.
    session.stop();
    ASSERT_EQ(daemon->pactl("set-default-source velmo_mic"), 0);
}

TEST_F(PulseCaptureTest, TheAudioInputMetersBothSourcesTogether) {
    // QCoreApplication keeps a reference to argc and uses argv throughout its life, so both are
    // static and outlive it.
    static int argc = 1;
    static char name[] = "pulse_capture_test";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    AudioInput input;
    input.select(SoundSource::all);
    test::TonePlayer tone(1000, 0.5f);
    input.setEnabled(true);
    EXPECT_TRUE(input.enabled()) << input.error().value_or("");
    QElapsedTimer clock;
    clock.start();
    while (input.meters().mid < 0.8f && clock.elapsed() < 3000) {
        // This thread has to run the event loop itself while it waits, as no exec() call does so.
        // Each pass handles events for at most about 5 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    EXPECT_GT(input.meters().mid, 0.8f);
    input.stopAndReset();
    // The tone is still playing at this point, so the empty frame comes from the reset and not
    // from silence.
    EXPECT_EQ(input.currentMusic(monotonicNanoseconds()), MusicFrame{});
}

// Uses no fixture, since it needs a server address where nothing listens.
TEST(PulseCaptureWithoutServer, AMissingServerReadsAsAMessage) {
    char pattern[] = "/tmp/velmo-nopulse-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    // The directory is new and empty, so no socket exists at this path. The last argument makes
    // setenv replace a value already set.
    setenv("PULSE_SERVER", (std::string("unix:") + pattern + "/none").c_str(), 1);
    MicrophoneSession session;
    // The microphone reports failure as the result of start, whereas computer sound below returns
    // nothing and reports through its callback, which has to be awaited.
    const auto failure = session.start(Listener().handler(), [] {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(AudioInput::userFacingMessage(*failure), "Audio input unavailable: Connection refused");

    Flag failed;
    ComputerSound sound;
    sound.start(Listener().handler(), [&](std::string text) { failed.raise(std::move(text)); });
    ASSERT_TRUE(failed.wait());
    EXPECT_EQ(failed.text,
              "Computer sound unavailable (6). Check that the sound server lets Velmo record its output.");
    // rmdir removes only an empty directory, which holds here as the test creates nothing in it.
    rmdir(pattern);
}

} // namespace
} // namespace velmo
