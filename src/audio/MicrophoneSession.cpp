#include "audio/MicrophoneSession.h"

#include "audio/PulseCapture.h"

#include <pulse/def.h>

namespace velmo {

MicrophoneSession::MicrophoneSession() = default;

MicrophoneSession::~MicrophoneSession() {
    stop();
}

std::optional<CaptureFailure> MicrophoneSession::start(AudioBufferHandler bufferHandler,
                                                       std::function<void()> onConfigurationChange) {
    stop();
    auto opened = PulseCapture::open(PulseCapture::Device::defaultSource, "Velmo Microphone",
                                     std::move(bufferHandler), std::move(onConfigurationChange));
    if (!opened) {
        // A server that refuses the recording for access reasons is this desktop's "denied".
        if (!opened.error().known && opened.error().code == PA_ERR_ACCESS)
            return CaptureFailure::of(AudioInputError::permissionDenied);
        return opened.error();
    }
    std::lock_guard lock(stateLock_);
    capture_ = std::move(*opened);
    return std::nullopt;
}

void MicrophoneSession::stop() {
    std::unique_ptr<PulseCapture> stopping;
    {
        std::lock_guard lock(stateLock_);
        stopping = std::move(capture_);
    }
    // Closed outside the lock: closing waits for the stream's thread.
}

} // namespace velmo
