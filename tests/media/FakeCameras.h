#pragma once
// A scripted camera backend: cameras that open (or fail) on request, a gate that holds an open
// in progress, and sessions whose pictures the test pushes as the capture thread would.

#include "harness/EventLoop.h"
#include "media/CameraBackend.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace velmo::test {

class FakeCameras : public CameraBackend {
public:
    std::vector<CameraDevice> list;
    CameraAccess accessState = CameraAccess::authorised;
    std::map<std::string, ScanCameraError> failures;
    bool frameOnStart = false;

    std::vector<CameraDevice> devices() override {
        std::lock_guard lock(mutex_);
        return list;
    }
    void watch(std::function<void()> c,
               std::function<void(std::optional<std::string>, std::optional<std::string>)> d) override {
        ++watches;
        connected = std::move(c);
        disconnected = std::move(d);
    }
    CameraAccess access() override { return accessState; }
    void requestAccess(std::function<void(bool)> answer) override {
        ++prompts;
        pendingAnswer = std::move(answer);
    }

    Expected<std::unique_ptr<CameraSession>, ScanCameraError> open(const std::string& id, bool) override {
        std::unique_lock lock(mutex_);
        opening.push_back(id);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held.contains(id); });
        if (const auto f = failures.find(id); f != failures.end()) return Unexpected{f->second};
        return std::unique_ptr<CameraSession>(new Session(*this, id));
    }

    // Holds opens of `id` until released.
    void hold(const std::string& id) {
        std::lock_guard lock(mutex_);
        held.insert(id);
    }
    void release(const std::string& id) {
        std::lock_guard lock(mutex_);
        held.erase(id);
        changed_.notify_all();
    }
    // Waits until an open of `id` has begun.
    void awaitOpening(const std::string& id) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return std::find(opening.begin(), opening.end(), id) != opening.end(); });
    }

    // The cameras streaming now.
    std::set<std::string> live() {
        std::lock_guard lock(mutex_);
        std::set<std::string> ids;
        for (const auto& [id, sink] : sinks_)
            ids.insert(id);
        return ids;
    }
    // Hands a picture to the session of `id`, as its capture thread; false when it has none.
    bool push(const std::string& id, const RawFrame& frame) {
        std::lock_guard lock(mutex_); // a session ends only between pictures
        const auto s = sinks_.find(id);
        if (s == sinks_.end()) return false;
        s->second.second.frame(frame);
        return true;
    }
    void fail(const std::string& id, const std::string& message) {
        std::lock_guard lock(mutex_);
        if (const auto s = sinks_.find(id); s != sinks_.end()) s->second.second.error(message);
    }
    void interrupt(const std::string& id, bool interrupted) {
        std::lock_guard lock(mutex_);
        if (const auto s = sinks_.find(id); s != sinks_.end()) s->second.second.interrupted(interrupted);
    }

    int prompts = 0;
    int watches = 0;
    std::function<void(bool)> pendingAnswer;
    std::function<void()> connected;
    std::function<void(std::optional<std::string>, std::optional<std::string>)> disconnected;
    std::vector<std::string> opening;
    std::set<std::string> held;

    static inline std::vector<std::uint8_t> picture{10, 20, 30, 255, 40, 50, 60, 255};

private:
    struct Session : CameraSession {
        Session(FakeCameras& owner, std::string id) : owner(owner), id(std::move(id)) {}
        ~Session() override {
            std::lock_guard lock(owner.mutex_);
            // A later session on the same camera may have taken the slot already.
            if (const auto s = owner.sinks_.find(id); s != owner.sinks_.end() && s->second.first == this)
                owner.sinks_.erase(s);
        }
        bool start(CaptureSink sink) override {
            if (owner.frameOnStart) sink.frame(RawFrame{PixelFormat::bgra, 2, 1, 8, picture, true});
            std::lock_guard lock(owner.mutex_);
            owner.sinks_[id] = {this, std::move(sink)};
            return true;
        }
        FakeCameras& owner;
        std::string id;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::pair<const Session*, CaptureSink>> sinks_;
};

} // namespace velmo::test
