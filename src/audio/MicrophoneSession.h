#pragma once
// Microphone capture: the sound server's default source, restarted by the audio input whenever the
// default source changes or the device goes away.

#include "audio/AudioCapture.h"

#include <memory>
#include <mutex>

namespace velmo {

class PulseCapture;

class MicrophoneSession final : public AudioCaptureSession {
public:
    MicrophoneSession();
    ~MicrophoneSession() override;

    // Blocks for as long as the sound server takes to open the stream (a few seconds at most).
    std::optional<CaptureFailure> start(AudioBufferHandler bufferHandler,
                                        std::function<void()> onConfigurationChange) override;
    void stop() override;

private:
    std::mutex stateLock_;
    std::unique_ptr<PulseCapture> capture_;
};

} // namespace velmo
