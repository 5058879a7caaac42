#pragma once
// Capture of what the computer itself plays: the monitor of the sound server's default output, so
// surfaces react to music from any program without a microphone. The sound keeps playing on the
// speakers; nothing is recorded or stored. Set-up and tear-down run in order on a thread of its own,
// so start and stop return at once. A change of the default output restarts the capture on the new
// one.

#include "audio/AudioCapture.h"
#include "support/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmo {

class PulseCapture;

class ComputerSound final : public ComputerCapture {
public:
    ComputerSound();
    // Tears down the running capture and waits for it.
    ~ComputerSound() override;

    void start(AudioBufferHandler receive, std::function<void(std::string message)> failure) override;
    void stop() override;

    // The text shown when the output cannot be captured, for a sound server's error code.
    static std::string failureMessage(int code);

private:
    using Failure = std::function<void(std::string)>;
    // On the capture thread: replaces the running capture by a new one for start number `run`.
    void open(std::uint64_t run, const AudioBufferHandler& receive, const Failure& failure);

    // Touched only on the capture thread.
    std::unique_ptr<PulseCapture> active_;
    std::uint64_t runs_ = 0;
    SerialQueue queue_; // last: its thread ends before the rest goes
};

} // namespace velmo
