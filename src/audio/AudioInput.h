#pragma once
// Sound capture, owned by the editor: turns capture of the microphone, the computer's own sound or
// both on and off, restarts the microphone when the sound hardware changes, publishes its state and
// meters for the sound panel, and answers the frame drivers with the sound of the moment.
// Constructing it starts nothing; nothing about it is saved. Main thread only.

#include "audio/AudioCapture.h"
#include "audio/MusicFrame.h"
#include "audio/RealtimeMeterBox.h"
#include "support/MainThread.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What is captured, in the order the source picker lists them.
enum class SoundSource { microphone, computer, all };
inline constexpr std::array<SoundSource, 3> allSoundSources{SoundSource::microphone, SoundSource::computer,
                                                            SoundSource::all};
// "Microphone", "Computer sound", "All sources".
std::string_view label(SoundSource source);
// The source a label names, or none.
std::optional<SoundSource> soundSource(std::string_view label);

class AudioInput : public QObject {
    Q_OBJECT
public:
    struct Seams {
        std::unique_ptr<AudioPermissionProviding> permissions;
        std::unique_ptr<AudioCaptureSession> session;
        std::unique_ptr<ComputerCapture> computer;
    };

    // Over the desktop's sound server.
    explicit AudioInput(QObject* parent = nullptr);
    explicit AudioInput(Seams seams, QObject* parent = nullptr);
    // Stops both captures.
    ~AudioInput() override;

    // The "Sound input" toggle: on asks for what the chosen source needs and starts it; off stops
    // everything. Turning it on clears the shown message.
    void setEnabled(bool on);
    // The source picker: a different source stops capture and, when it was wanted, starts again.
    void select(SoundSource source);
    // The sound to render now (CLOCK_MONOTONIC nanoseconds): silence while capture is not running;
    // a frame older than 80 ms fades towards silence rather than freezing.
    MusicFrame currentMusic(std::uint64_t nowUptimeNanoseconds) const;
    // The full stop (on quit, with no message): late results of an earlier start are dropped, both
    // captures stop, the meters fall silent, and `errorMessage` becomes the shown error.
    void stopAndReset(std::optional<std::string> errorMessage = std::nullopt);

    // Capture is running.
    bool enabled() const { return enabled_; }
    // The user wants capture on: true also while permission is asked or a reconnect waits.
    bool desiredEnabled() const { return desiredEnabled_; }
    SoundSource source() const { return source_; }
    // What the panel shows, refreshed at 60 Hz while capture runs.
    const MusicFrame& meters() const { return meters_; }
    // The message under the sound controls, or none.
    const std::optional<std::string>& error() const { return error_; }

    // Each value made finite and brought into range.
    static MusicFrame clampFrame(const MusicFrame& frame);
    // A snapshot `dt` seconds past its freshness limit, aged towards silence.
    static MusicFrame decayFrame(const MusicFrame& frame, double dt);
    static std::string userFacingMessage(const CaptureFailure& failure);

    static constexpr std::uint64_t pollIntervalNanoseconds = 16'666'667;
    static constexpr std::uint64_t reconnectDelayNanoseconds = 250'000'000;
    static constexpr std::uint64_t staleTimeoutNanoseconds = 80'000'000;

signals:
    // enabled, desiredEnabled, source or error changed.
    void changed();
    void metersChanged();

private:
    void startCaptureSession();
    void handlePermissionResult(bool granted, std::uint64_t generation);
    std::optional<CaptureFailure> beginEngineCapture(std::uint64_t generation);
    void handleConfigurationChange(std::uint64_t generation);
    void completeReconnectRetry(std::uint64_t expectedGeneration, const CaptureFailure& fallbackError);
    void startPollingIfNeeded();
    void pollMeters();
    void stopWith(AudioInputError error) { stopAndReset(std::string(message(error))); }

    void publishEnabled(bool on);
    void publishDesired(bool on);
    void publishError(std::optional<std::string> error);
    void publishMeters(const MusicFrame& frame);

    bool enabled_ = false;
    MusicFrame meters_;
    std::optional<std::string> error_;
    std::unique_ptr<AudioPermissionProviding> permissions_;
    std::unique_ptr<AudioCaptureSession> session_;
    SoundSource source_ = SoundSource::microphone;
    bool desiredEnabled_ = false;
    std::unique_ptr<ComputerCapture> computer_;
    std::shared_ptr<RealtimeMeterBox> computerBox_;
    std::shared_ptr<RealtimeMeterBox> meterBox_ = std::make_shared<RealtimeMeterBox>();
    bool permissionRequestInFlight_ = false;
    std::uint64_t generation_ = 0;
    QTimer pollTimer_;
    std::uint64_t nextPoll_ = 0;
    QTimer reconnectTimer_;
    std::uint64_t reconnectGeneration_ = 0;
    CaptureFailure reconnectFallback_;
    // Callbacks from other threads post through its links: a task runs only while the input lives.
    MainThread::Lifeline<AudioInput> life_{this};
};

} // namespace velmo
