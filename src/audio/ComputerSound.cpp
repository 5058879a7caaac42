#include "audio/ComputerSound.h"

#include "audio/PulseCapture.h"

namespace velmo {

ComputerSound::ComputerSound() = default;

ComputerSound::~ComputerSound() {
    if (queue_.started()) stop(); // the queue runs this last tear-down before its thread ends
}

std::string ComputerSound::failureMessage(int code) {
    return "Computer sound unavailable (" + std::to_string(code) +
           "). Check that the sound server lets Velmo record its output.";
}

void ComputerSound::start(AudioBufferHandler receive, std::function<void(std::string message)> failure) {
    queue_.async([this, receive = std::move(receive), failure = std::move(failure)] {
        open(++runs_, receive, failure);
    });
}

void ComputerSound::stop() {
    queue_.async([this] {
        ++runs_;
        active_.reset();
    });
}

void ComputerSound::open(std::uint64_t run, const AudioBufferHandler& receive, const Failure& failure) {
    active_.reset();
    // The default output changed or went away: capture the new default, unless a later start or
    // stop has been asked for meanwhile.
    auto changed = [this, run, receive, failure] {
        queue_.async([this, run, receive, failure] {
            if (run == runs_) open(run, receive, failure);
        });
    };
    auto opened = PulseCapture::open(PulseCapture::Device::defaultOutputMonitor, "Velmo Computer Sound",
                                     receive, std::move(changed));
    if (opened) {
        active_ = std::move(*opened);
        return;
    }
    failure(failureMessage(opened.error().code));
}

} // namespace velmo
