#pragma once
// The half of the capture service that works off the main thread: it configures, starts and
// tears down the camera session on a serial session thread, turns each captured picture into a
// CameraFrame on the capture thread, and leaves it in a one-slot mailbox shared with ScanCamera.
// Every result carries the generation it was started with; stale ones are dropped.

#include "media/CameraBackend.h"
#include "media/CameraFrame.h"
#include "support/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmo {

class FrameConverter;

struct FrameMailbox {
    std::uint64_t generation = 0;      // whose frames are wanted
    bool accepting = false;            // the pipeline may post frames
    std::optional<CameraFrame> latest; // newest undelivered frame
    bool deliveryScheduled = false;    // a hop to the main thread is pending
};

// The mailbox and its lock, shared by the service and the pipeline.
struct SharedMailbox {
    std::mutex lock;
    FrameMailbox box;
};

class CapturePipeline : public std::enable_shared_from_this<CapturePipeline> {
public:
    // Called from any thread; each only hands the call to the main thread.
    struct Handlers {
        std::function<void(std::uint64_t generation)> onFrame;
        std::function<void(std::uint64_t generation, std::string message)> onError;
        std::function<void(std::uint64_t generation, bool interrupted)> onInterrupted;
    };
    // Called on the session thread, for a start that is still current: none on success.
    using Completion = std::function<void(std::optional<ScanCameraError>)>;

    static std::shared_ptr<CapturePipeline> make(std::shared_ptr<SharedMailbox> mailbox,
                                                 std::shared_ptr<CameraBackend> backend, bool color,
                                                 bool keepSample, Handlers handlers);
    ~CapturePipeline();

    // start, stop and shutdown are called on the main thread.
    // Queues the configuration of camera `deviceID` for `generation` on the session thread.
    void start(std::string deviceID, std::uint64_t generation, Completion completion);
    // Queues a tear-down if the pipeline ever started; the work does not keep the pipeline alive.
    void stop();
    // The same tear-down, keeping the pipeline alive until it is done: for the owner's release.
    void shutdown();

    // The capture thread's handling of one picture.
    void captureOutput(const RawFrame& raw, FrameConverter& converter);

private:
    CapturePipeline(std::shared_ptr<SharedMailbox> mailbox, std::shared_ptr<CameraBackend> backend,
                    bool color, bool keepSample, Handlers handlers);
    std::optional<ScanCameraError> configureAndStart(const std::string& deviceID, std::uint64_t generation);
    void teardownSession();
    std::uint64_t mailboxGeneration();

    std::shared_ptr<SharedMailbox> mailbox_;
    std::shared_ptr<CameraBackend> backend_;
    bool color_;
    bool keepSample_;
    const Handlers handlers_;
    bool hasStarted_ = false;                // main thread only
    std::unique_ptr<CameraSession> session_; // session thread only
    SerialQueue sessionQueue_;               // last: its thread ends before the rest goes
};

} // namespace velmo
