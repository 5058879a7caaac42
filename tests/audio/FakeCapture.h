#pragma once
// Capture seams that the tests drive by hand: permission answers, microphone starts that succeed or
// fail as told, and the computer-sound start and its failure.

#include "Signals.h"
#include "audio/AudioCapture.h"

#include <QElapsedTimer>
#include <deque>
#include <vector>

namespace velmo::test {

// Answers as told; the questions asked wait in `questions` until the test answers them.
struct FakePermissions : AudioPermissionProviding {
    AudioPermission status = AudioPermission::authorized;
    std::vector<std::function<void(bool)>> questions;
    void requestAccess(std::function<void(bool)> completion) override {
        questions.push_back(std::move(completion));
    }
    AudioPermission authorizationStatus() override { return status; }
};

struct FakeSession : AudioCaptureSession {
    // What the next starts answer; empty means success.
    std::deque<std::optional<CaptureFailure>> answers;
    int starts = 0, stops = 0;
    bool running = false;
    AudioBufferHandler handler;
    std::function<void()> configurationChange;
    std::vector<qint64> startTimes;
    QElapsedTimer clock;

    FakeSession() { clock.start(); }
    std::optional<CaptureFailure> start(AudioBufferHandler h, std::function<void()> change) override {
        ++starts;
        startTimes.push_back(clock.elapsed());
        handler = std::move(h);
        configurationChange = std::move(change);
        std::optional<CaptureFailure> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        running = !answer;
        return answer;
    }
    void stop() override {
        ++stops;
        running = false;
    }
};

struct FakeComputer : ComputerCapture {
    int starts = 0, stops = 0;
    AudioBufferHandler receive;
    std::function<void(std::string)> failure;
    void start(AudioBufferHandler r, std::function<void(std::string)> f) override {
        ++starts;
        receive = std::move(r);
        failure = std::move(f);
    }
    void stop() override { ++stops; }
};

// Feeds one block of a tone to a handler the way a capture thread does.
inline void deliver(const AudioBufferHandler& handler, const std::vector<float>& samples) {
    const AudioBuffer buffer{1, std::uint32_t(samples.size() * sizeof(float)), samples.data()};
    handler({{&buffer, 1}}, std::int64_t(samples.size()), test::floatFormat());
}

} // namespace velmo::test
