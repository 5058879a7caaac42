#include "audio/ComputerSound.h"

#include "audio/PulseCapture.h"

namespace velmo {

ComputerSound::ComputerSound() = default;

ComputerSound::~ComputerSound() {
    if (!worker_.joinable()) return;
    stop();
    worker_.request_stop();
    worker_.join();
}

std::string ComputerSound::failureMessage(int code) {
    return "Computer sound unavailable (" + std::to_string(code) +
           "). Check that the sound server lets Velmo record its output.";
}

void ComputerSound::post(std::function<void()> work) {
    {
        std::lock_guard lock(lock_);
        queue_.push_back(std::move(work));
        if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { this->work(stop); });
    }
    wake_.notify_one();
}

void ComputerSound::work(std::stop_token stop) {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(lock_);
            // Everything queued before the stop still runs, so the last tear-down is never skipped.
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (queue_.empty()) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next();
    }
}

void ComputerSound::start(AudioBufferHandler receive, std::function<void(std::string message)> failure) {
    post([this, receive = std::move(receive), failure = std::move(failure)] {
        open(++runs_, receive, failure);
    });
}

void ComputerSound::stop() {
    post([this] {
        ++runs_;
        active_.reset();
    });
}

void ComputerSound::open(std::uint64_t run, const AudioBufferHandler& receive, const Failure& failure) {
    active_.reset();
    // The default output changed or went away: capture the new default, unless a later start or
    // stop has been asked for meanwhile.
    auto changed = [this, run, receive, failure] {
        post([this, run, receive, failure] {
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
