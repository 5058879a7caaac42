/*
 * Runs one camera session across three threads. The caller queues starts and tear-downs on the
 * serial session thread, which alone touches `session_`; the capture thread converts pictures and
 * puts them in the mailbox. The mailbox's generation number ties them together: work that finds
 * another number there than the one it began with is given up. The lock is held only for short
 * checks and swaps, never while a camera opens, a picture is converted or a handler runs.
 */
#include "media/CapturePipeline.h"

#include "media/FrameConverter.h"
#include "support/HostClock.h"

namespace velmo {

std::string ScanCameraError::text() const {
    switch (kind) {
    case deviceNotFound:
        return "Selected camera is not available.";
    case cannotAddInput:
        return "Could not connect to the selected camera.";
    case cannotAddOutput:
        return "Could not configure video output.";
    case failedToStart:
        return "Camera session failed to start.";
    case denied:
        return "Camera access denied. Allow Velmo to use the camera in the system settings.";
    case restricted:
        return "Camera access is restricted on this computer.";
    case system:
        return detail;
    }
    // Reached only for a `kind` outside the enumerators.
    return "Camera session failed to start.";
}

std::shared_ptr<CapturePipeline> CapturePipeline::make(std::shared_ptr<SharedMailbox> mailbox,
                                                       std::shared_ptr<CameraBackend> backend, bool color,
                                                       bool keepSample, Handlers handlers) {
    return std::shared_ptr<CapturePipeline>(
        new CapturePipeline(std::move(mailbox), std::move(backend), color, keepSample, std::move(handlers)));
}

CapturePipeline::CapturePipeline(std::shared_ptr<SharedMailbox> mailbox,
                                 std::shared_ptr<CameraBackend> backend, bool color, bool keepSample,
                                 Handlers handlers)
    : mailbox_(std::move(mailbox)), backend_(std::move(backend)), color_(color), keepSample_(keepSample),
      handlers_(std::move(handlers)) {}

CapturePipeline::~CapturePipeline() = default;

// Takes the mailbox lock, which is not recursive, so it must not be called with that lock held.
std::uint64_t CapturePipeline::mailboxGeneration() {
    std::lock_guard lock(mailbox_->lock);
    return mailbox_->box.generation;
}

void CapturePipeline::start(std::string deviceID, std::uint64_t generation, Completion completion) {
    hasStarted_ = true;
    sessionQueue_.async([weak = weak_from_this(), deviceID = std::move(deviceID), generation,
                         completion = std::move(completion)] {
        const auto self = weak.lock();
        // A start overtaken while it waited in the queue never opens the camera: queued for
        // generation 5, it returns here once the mailbox says 6.
        if (!self || self->mailboxGeneration() != generation) return;
        const auto failure = self->configureAndStart(deviceID, generation);
        // Asked again because opening a camera may block for long. An overtaken start is torn down
        // without calling `completion`, whether it failed or succeeded.
        const bool current = self->mailboxGeneration() == generation;
        if (failure) {
            self->teardownSession();
            if (current) completion(failure);
        } else if (current) {
            completion(std::nullopt);
        } else {
            self->teardownSession();
        }
    });
}

void CapturePipeline::stop() {
    if (!hasStarted_) return;
    // The weak pointer turns the tear-down into nothing when the pipeline is gone by the time the
    // queue reaches it.
    sessionQueue_.async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->teardownSession();
    });
}

void CapturePipeline::shutdown() {
    if (!hasStarted_) return;
    sessionQueue_.async([self = shared_from_this()] { self->teardownSession(); });
}

void CapturePipeline::teardownSession() {
    session_.reset(); // joins the capture thread
}

std::optional<ScanCameraError> CapturePipeline::configureAndStart(const std::string& deviceID,
                                                                  std::uint64_t generation) {
    // The old session goes first, so its device is released before `open`, which may ask for the
    // same camera.
    teardownSession();
    auto opened = backend_->open(deviceID, color_);
    if (!opened) return opened.error();
    session_ = std::move(opened.value());

    // A fresh converter for each session: its decoder and scaler state is then used by one capture
    // thread only.
    const auto converter = std::make_shared<FrameConverter>();
    // The pipeline owns the session and the session receives the sink, so a strong pointer here
    // could keep the pipeline alive in a cycle.
    const std::weak_ptr<CapturePipeline> weak = weak_from_this();
    CaptureSink sink{
        [weak, converter](const RawFrame& raw) {
            if (const auto self = weak.lock()) self->captureOutput(raw, *converter);
        },
        [weak](const std::string& message) {
            const auto self = weak.lock();
            if (!self) return;
            const auto generation = self->mailboxGeneration();
            if (const auto& onError = self->handlers_.onError)
                onError(generation, message.empty() ? "Camera capture failed." : message);
        },
        [weak](bool interrupted) {
            const auto self = weak.lock();
            if (!self) return;
            const auto generation = self->mailboxGeneration();
            if (const auto& onInterrupted = self->handlers_.onInterrupted)
                onInterrupted(generation, interrupted);
        },
    };
    {
        // Check and switch share one lock, so a change of generation cannot slip between them.
        // Returning none here does not mean success: `start` sees the stale number and tears the
        // session down. Accepting begins before streaming, or the first pictures could be dropped.
        std::unique_lock lock(mailbox_->lock);
        if (mailbox_->box.generation != generation) return std::nullopt;
        mailbox_->box.accepting = true;
    }
    if (!session_->start(std::move(sink))) return ScanCameraError{ScanCameraError::failedToStart, {}};
    return std::nullopt;
}

void CapturePipeline::captureOutput(const RawFrame& raw, FrameConverter& converter) {
    // Taken before the conversion, so that the time this needs does not shift the frame's
    // timestamp.
    const double time = hostSeconds();
    std::uint64_t generation;
    {
        // The first check saves converting a picture nobody wants, and notes whose picture it is.
        std::lock_guard lock(mailbox_->lock);
        if (!mailbox_->box.accepting) return;
        generation = mailbox_->box.generation;
    }
    CameraFrame frame;
    if (color_) {
        PixelBufferRef picture = converter.bgra(raw);
        if (!picture) return;
        frame.width = picture->width;
        frame.height = picture->height;
        frame.time = time;
        frame.color = ColorSample{std::move(picture)};
    } else {
        auto grey = converter.grey(raw, time, keepSample_);
        if (!grey) return;
        frame = std::move(*grey);
    }
    bool deliver = false;
    {
        // The generation may have moved during the conversion: a picture begun under 7 is dropped
        // if the mailbox now says 8.
        std::lock_guard lock(mailbox_->lock);
        FrameMailbox& box = mailbox_->box;
        if (!box.accepting || box.generation != generation) return;
        // Overwrites an undelivered frame, so a slow reader gets the newest picture and no backlog
        // builds up. If A, B and C arrive before the reader comes, `onFrame` is called once, for
        // A, and the reader finds C. Further calls wait until the flag is cleared.
        box.latest = std::move(frame);
        if (!box.deliveryScheduled) deliver = box.deliveryScheduled = true;
    }
    // Called after the lock is released, so the handler can take it itself.
    if (deliver && handlers_.onFrame) handlers_.onFrame(generation);
}

} // namespace velmo
