/*
 * Runs sound capture from the user's switch to the meters. Turning it on passes through the
 * permission check into a capture start; audio buffers then fill a meter box per source, which a
 * 60 Hz timer and the frame drivers read without consuming anything. Results from other threads
 * are posted back and carry the generation or the box they belong to, so an answer to a superseded
 * start is dropped. Failures that end capture all go through stopAndReset, which returns the
 * object to its idle state and leaves the message to show.
 */
#include "audio/AudioInput.h"

#include "audio/ComputerSound.h"
#include "audio/MicrophoneSession.h"
#include "support/MainThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmo {

namespace {

// The handler shares ownership of its box, so a buffer that arrives after the box has been
// replaced still has somewhere valid to go, and its readings no longer reach the meters.
AudioBufferHandler feeding(std::shared_ptr<RealtimeMeterBox> box) {
    return [box = std::move(box)](const AudioBufferList& buffers, std::int64_t frames,
                                  const AudioStreamFormat& format) { box->feed(buffers, frames, format); };
}

// Rounds up, so a timer set with the result does not aim before the deadline: 16,666,667 ns become
// 17 ms. A deadline already past gives 0, which also keeps the unsigned subtraction from wrapping.
std::chrono::milliseconds millisecondsUntil(std::uint64_t deadline, std::uint64_t now) {
    if (deadline <= now) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds((deadline - now + 999'999) / 1'000'000);
}

// NaN and both infinities become 0 rather than the nearer limit, so a broken reading shows as
// silence and not as full scale.
float finiteIn(float v, float low, float high) {
    return std::isfinite(v) ? std::clamp(v, low, high) : 0.0f;
}

} // namespace

std::string_view label(SoundSource source) {
    switch (source) {
    case SoundSource::microphone:
        return "Microphone";
    case SoundSource::computer:
        return "Computer sound";
    case SoundSource::all:
        return "All sources";
    }
    return {};
}

// The match is exact, including case, because it compares against the very texts label() returns.
std::optional<SoundSource> soundSource(std::string_view text) {
    for (SoundSource source : allSoundSources)
        if (label(source) == text) return source;
    return std::nullopt;
}

std::string_view message(AudioInputError error) {
    switch (error) {
    case AudioInputError::permissionDenied:
        return "Microphone access denied. Allow Velmo to use the microphone in the system settings.";
    case AudioInputError::permissionRestricted:
        return "Microphone access is restricted on this computer.";
    case AudioInputError::noInputDevice:
        return "No audio input device is available.";
    case AudioInputError::disconnectedNoDevice:
        return "Audio input disconnected. No audio input device is available.";
    }
    return {};
}

AudioInput::AudioInput(QObject* parent)
    : AudioInput(Seams{std::make_unique<DesktopAudioPermissionProvider>(),
                       std::make_unique<MicrophoneSession>(), std::make_unique<ComputerSound>()},
                 parent) {}

// Both timers are single-shot: each poll arms the next one itself, and a failed reconnect is
// retried just once. The retry reads the stored generation and failure when it fires.
AudioInput::AudioInput(Seams seams, QObject* parent)
    : QObject(parent), permissions_(std::move(seams.permissions)), session_(std::move(seams.session)),
      computer_(std::move(seams.computer)) {
    pollTimer_.setSingleShot(true);
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, &AudioInput::pollMeters);
    reconnectTimer_.setSingleShot(true);
    reconnectTimer_.setTimerType(Qt::PreciseTimer);
    connect(&reconnectTimer_, &QTimer::timeout, this,
            [this] { completeReconnectRetry(reconnectGeneration_, reconnectFallback_); });
}

AudioInput::~AudioInput() {
    session_->stop();
    if (computerBox_) computer_->stop();
}

void AudioInput::setEnabled(bool on) {
    if (!on) {
        stopAndReset();
        return;
    }
    // Comes before the early return, so switching on clears an old message even when capture is
    // already running.
    publishError(std::nullopt);
    // A reconnect waiting for its retry still counts as enabled, so switching on again leaves that
    // retry in place.
    if (enabled_ && desiredEnabled_ && !permissionRequestInFlight_) return;
    publishDesired(true);
    // Computer sound alone needs no microphone permission; the combined source does, and goes
    // through the check below.
    if (source_ == SoundSource::computer) {
        startCaptureSession();
        return;
    }
    switch (permissions_->authorizationStatus()) {
    case AudioPermission::authorized:
        startCaptureSession();
        return;
    case AudioPermission::restricted:
        stopWith(AudioInputError::permissionRestricted);
        return;
    case AudioPermission::notDetermined: {
        if (permissionRequestInFlight_) return;
        // The flag and generation are set before the request, because a provider may answer within
        // the call itself. Switching on again while the question is open returns above, so the
        // first request keeps its valid generation.
        permissionRequestInFlight_ = true;
        const std::uint64_t g = ++generation_;
        permissions_->requestAccess([life = life_.link(), g](bool granted) {
            life.post([g, granted](AudioInput& input) { input.handlePermissionResult(granted, g); });
        });
        return;
    }
    default:
        stopWith(AudioInputError::permissionDenied);
        return;
    }
}

void AudioInput::handlePermissionResult(bool granted, std::uint64_t g) {
    if (g != generation_ || !desiredEnabled_) return;
    permissionRequestInFlight_ = false;
    if (granted)
        startCaptureSession();
    else
        stopWith(AudioInputError::permissionDenied);
}

void AudioInput::select(SoundSource source) {
    if (source == source_) return;
    // Has to be read before stopAndReset, which clears the wish. Restarting through setEnabled
    // repeats the permission check, since the new source may need one the old did not.
    const bool wanted = desiredEnabled_;
    stopAndReset();
    source_ = source;
    emit changed();
    if (wanted) setEnabled(true);
}

void AudioInput::stopAndReset(std::optional<std::string> errorMessage) {
    // Advancing the generation first makes permission answers, device changes and retries still on
    // their way fail their check when they arrive.
    ++generation_;
    publishDesired(false);
    permissionRequestInFlight_ = false;
    pollTimer_.stop();
    reconnectTimer_.stop();
    session_->stop();
    // The box is dropped before the stop, so a failure message posted by the ending capture finds
    // no matching box and is ignored.
    if (computerBox_) {
        computerBox_.reset();
        computer_->stop();
    }
    // A fresh box cuts off late buffers of the stopped session, which keep writing to the old one.
    meterBox_ = std::make_shared<RealtimeMeterBox>();
    publishEnabled(false);
    publishMeters({});
    publishError(std::move(errorMessage));
}

void AudioInput::startCaptureSession() {
    reconnectTimer_.stop();
    const std::uint64_t g = ++generation_;
    // The microphone starts first and reports failure at once. With the combined source, its
    // failure ends the whole start before computer sound is opened.
    if (source_ != SoundSource::computer) {
        if (auto failure = beginEngineCapture(g)) {
            stopAndReset(userFacingMessage(*failure));
            return;
        }
    }
    if (source_ != SoundSource::microphone) {
        auto box = std::make_shared<RealtimeMeterBox>();
        computerBox_ = box;
        // Computer capture opens asynchronously, so its failure can come after enabled is
        // published. It is recognised by its box, not by the generation, because a microphone
        // reconnect advances the generation while the same computer capture goes on. The weak
        // pointer keeps the callback from prolonging the box's life. With the combined source,
        // such a failure stops the microphone too.
        computer_->start(feeding(box), [life = life_.link(),
                                        weakBox = std::weak_ptr<RealtimeMeterBox>(box)](std::string text) {
            life.post([weakBox, text = std::move(text)](AudioInput& input) {
                const auto box = weakBox.lock();
                if (box && box == input.computerBox_) input.stopAndReset(text);
            });
        });
    }
    publishError(std::nullopt);
    publishEnabled(true);
    startPollingIfNeeded();
}

// Each attempt gets an empty box, so readings from the previous device cannot show up as current
// ones. The generation passed in decides whether a later device change from this session is still
// heeded.
std::optional<CaptureFailure> AudioInput::beginEngineCapture(std::uint64_t g) {
    meterBox_ = std::make_shared<RealtimeMeterBox>();
    return session_->start(feeding(meterBox_), [life = life_.link(), g] {
        life.post([g](AudioInput& input) { input.handleConfigurationChange(g); });
    });
}

// Restarts only the microphone; a running computer capture is left alone unless permission has
// gone or the retry fails. Capture stays published as enabled while the retry waits, so polling
// continues and the combined source still shows the computer's sound.
void AudioInput::handleConfigurationChange(std::uint64_t g) {
    if (g != generation_ || !desiredEnabled_) return;
    reconnectTimer_.stop();
    session_->stop();
    publishMeters({});
    switch (permissions_->authorizationStatus()) {
    case AudioPermission::restricted:
        stopWith(AudioInputError::permissionRestricted);
        return;
    case AudioPermission::authorized: {
        // The new generation makes further change notices from the session just stopped stale, so
        // a burst of them causes one restart.
        const std::uint64_t f = ++generation_;
        if (auto failure = beginEngineCapture(f)) {
            // The first failure is kept for choosing the final message, and the second attempt
            // follows after 250 ms, giving the sound system time to settle.
            reconnectGeneration_ = f;
            reconnectFallback_ = *failure;
            reconnectTimer_.start(std::chrono::milliseconds(reconnectDelayNanoseconds / 1'000'000));
            return;
        }
        publishError(std::nullopt);
        publishEnabled(true);
        startPollingIfNeeded();
        return;
    }
    default:
        stopWith(AudioInputError::permissionDenied);
        return;
    }
}

void AudioInput::completeReconnectRetry(std::uint64_t f, const CaptureFailure& fallback) {
    // A stop, a new start or another device change since the timer was armed has moved the
    // generation on, and the retry then does nothing.
    if (generation_ != f || !desiredEnabled_) return;
    if (auto failure = beginEngineCapture(f)) {
        const auto noDevice = AudioInputError::noInputDevice;
        // A missing device reported by either attempt is enough for the disconnected message;
        // otherwise the newer failure is the one shown.
        if (failure->known == noDevice || fallback.known == noDevice)
            stopWith(AudioInputError::disconnectedNoDevice);
        else
            stopAndReset(userFacingMessage(*failure));
        return;
    }
    publishError(std::nullopt);
    publishEnabled(true);
    startPollingIfNeeded();
}

void AudioInput::startPollingIfNeeded() {
    // A running timer keeps its rhythm, as after a reconnect with polling still under way.
    if (pollTimer_.isActive()) return;
    const std::uint64_t now = monotonicNanoseconds();
    nextPoll_ = now + pollIntervalNanoseconds;
    pollTimer_.start(millisecondsUntil(nextPoll_, now));
}

void AudioInput::pollMeters() {
    const std::uint64_t now = monotonicNanoseconds();
    publishMeters(clampFrame(currentMusic(now)));
    // Keep to the 60 Hz grid on average; after a stall, start it afresh rather than catching up.
    nextPoll_ += pollIntervalNanoseconds;
    // For a poll due at 100 ms that runs at 120, the next stays at about 116.7 and fires at once.
    // If it runs at 140, even the slot at 133.3 has passed, so the next is set to about 156.7.
    if (nextPoll_ + pollIntervalNanoseconds < now) nextPoll_ = now + pollIntervalNanoseconds;
    pollTimer_.start(millisecondsUntil(nextPoll_, now));
}

// Ageing always starts from the stored snapshot and never from an earlier result, so callers may
// ask at different rates without affecting one another.
MusicFrame AudioInput::currentMusic(std::uint64_t now) const {
    if (!enabled_) return {};
    const auto heard = [now](const RealtimeMeterBox& box) {
        const MeterSnapshot snapshot = box.snapshot();
        // A zero time means the box has received nothing yet, so there is no frame to age.
        if (snapshot.lastUpdateUptime == 0) return MusicFrame{};
        const std::uint64_t last = snapshot.lastUpdateUptime;
        // A buffer can arrive after the caller read the clock, putting the update later than now;
        // that counts as fresh, and testing it first avoids an unsigned wrap. At an age of 100 ms
        // the frame is decayed by the 20 ms beyond the limit.
        if (now < last || now - last <= staleTimeoutNanoseconds) return clampFrame(snapshot.frame);
        return decayFrame(snapshot.frame, double(now - last - staleTimeoutNanoseconds) / 1e9);
    };
    const MusicFrame microphone = heard(*meterBox_);
    if (!computerBox_) return microphone;
    const MusicFrame computer = heard(*computerBox_);
    if (source_ != SoundSource::all) return computer;

    MusicFrame merged;
    merged.level = std::max(microphone.level, computer.level);
    merged.bass = std::max(microphone.bass, computer.bass);
    merged.mid = std::max(microphone.mid, computer.mid);
    merged.high = std::max(microphone.high, computer.high);
    merged.onset = std::max(microphone.onset, computer.onset);
    // The waves are mixed by loudness: levels of 0.6 and 0.2 give the microphone a weight of 0.75
    // and the computer 0.25. The weights add up to 1, so the mix stays in range, and the small
    // floor prevents a division by zero when both are silent.
    const float w = microphone.level / std::max(microphone.level + computer.level, 1e-6f);
    for (std::size_t i = 0; i < merged.wave.size(); ++i)
        merged.wave[i] = w * microphone.wave[i] + (1 - w) * computer.wave[i];
    return merged;
}

MusicFrame AudioInput::clampFrame(const MusicFrame& frame) {
    MusicFrame out;
    out.level = finiteIn(frame.level, 0, 1);
    out.bass = finiteIn(frame.bass, 0, 1);
    out.mid = finiteIn(frame.mid, 0, 1);
    out.high = finiteIn(frame.high, 0, 1);
    out.onset = finiteIn(frame.onset, 0, 1);
    for (std::size_t i = 0; i < out.wave.size(); ++i)
        out.wave[i] = finiteIn(frame.wave[i], -1, 1);
    return out;
}

// A zero, negative or non-finite dt skips the ageing, but the wave is still cleaned at the end.
MusicFrame AudioInput::decayFrame(const MusicFrame& frame, double dt) {
    MusicFrame out = frame;
    if (std::isfinite(dt) && dt > 0) {
        // The levels fall with the analyser's release times.
        using A = AudioSignalAnalyzer;
        out.level = A::follow(frame.level, 0, dt, A::levelResponse);
        out.bass = A::follow(frame.bass, 0, dt, A::bassResponse);
        out.mid = A::follow(frame.mid, 0, dt, A::midResponse);
        out.high = A::follow(frame.high, 0, dt, A::highResponse);
        out.onset = AudioSignalAnalyzer::decayOnset(frame.onset, dt);
        // The wave fades exponentially with a 55 ms time constant: after 20 ms about 70 % is left.
        const float fade = float(std::exp(-dt / 0.055));
        for (float& w : out.wave)
            w *= fade;
    }
    // Samples under 0.001 become exactly zero, so a full-scale wave ends after about 0.38 s
    // instead of trailing off indefinitely.
    for (float& w : out.wave)
        w = (!std::isfinite(w) || std::fabs(w) < 0.001f) ? 0.0f : std::clamp(w, -1.0f, 1.0f);
    return out;
}

// Known failures use their fixed text. Otherwise the server's description is trimmed, so "
// busy\n" reads "Audio input unavailable: busy", and a blank one gives the general sentence.
std::string AudioInput::userFacingMessage(const CaptureFailure& failure) {
    if (failure.known) return std::string(message(*failure.known));
    const auto& text = failure.description;
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return "Unable to start audio input.";
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return "Audio input unavailable: " + text.substr(first, last - first + 1);
}

// Like the other publishers, it stores the value before emitting, so a listener reads the new
// state, and stays quiet when nothing changed.
void AudioInput::publishEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    emit changed();
}

void AudioInput::publishDesired(bool on) {
    if (desiredEnabled_ == on) return;
    desiredEnabled_ = on;
    emit changed();
}

void AudioInput::publishError(std::optional<std::string> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit changed();
}

// The meters have their own signal, so their frequent updates do not trigger listeners of
// changed().
void AudioInput::publishMeters(const MusicFrame& frame) {
    if (meters_ == frame) return;
    meters_ = frame;
    emit metersChanged();
}

} // namespace velmo
