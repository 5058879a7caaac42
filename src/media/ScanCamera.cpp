/*
 * Runs one camera feed at a time and turns the answers of the permission request, capture pipeline
 * and device watch into state and signals. A start goes through the access check to the pipeline,
 * whose answer marks the camera running and collects a frame that came early. Frames pass through
 * a locked mailbox shared with the pipeline. Each new start or cancel raises the generation, and
 * answers that carry an older one are ignored. Refusals, failures and disconnections all end in
 * cancelCapture.
 */
#include "media/ScanCamera.h"

#include "support/MainThread.h"

#include <QString>
#include <algorithm>

namespace velmo {

ScanCamera::ScanCamera(bool color, bool keepSample, QObject* parent)
    : ScanCamera(color, keepSample, systemCameras(), parent) {}

// The pipeline is built from mailbox_ and backend_, so both must be declared before it: members
// are initialised in declaration order. Its callbacks hold a link to this object, not a plain
// pointer.
ScanCamera::ScanCamera(bool color, bool keepSample, std::shared_ptr<CameraBackend> backend, QObject* parent)
    : QObject(parent), color_(color), keepSample_(keepSample), backend_(std::move(backend)),
      mailbox_(std::make_shared<SharedMailbox>()),
      pipeline_(CapturePipeline::make(
          mailbox_, backend_, color, keepSample,
          {
              [life = life_.link()](std::uint64_t g) { life.post([g](ScanCamera& c) { c.drainFrame(g); }); },
              [life = life_.link()](std::uint64_t g, std::string message) {
                  life.post(
                      [g, message = std::move(message)](ScanCamera& c) { c.handleRuntimeError(g, message); });
              },
              [life = life_.link()](std::uint64_t g, bool interrupted) {
                  life.post([g, interrupted](ScanCamera& c) { c.handleInterruption(g, interrupted); });
              },
          })) {}

ScanCamera::~ScanCamera() {
    {
        std::lock_guard lock(mailbox_->lock);
        // Moves to a new generation and empties the mailbox before the pipeline shuts down, so
        // that no frame stays behind in it.
        mailbox_->box = FrameMailbox{mailbox_->box.generation + 1, false, std::nullopt, false};
    }
    pipeline_->shutdown();
}

void ScanCamera::resetMailbox() {
    std::lock_guard lock(mailbox_->lock);
    mailbox_->box = FrameMailbox{generation_, false, std::nullopt, false};
}

void ScanCamera::start(const std::string& deviceID) {
    error_.reset();
    installDeviceObserversIfNeeded();
    // Asking again for the camera that is running or on its way only clears the error; the capture
    // is not restarted.
    if (desiredDeviceID_ == deviceID && (running_ || startInFlight_ || permissionInFlight_)) {
        emit changed();
        return;
    }
    ++generation_;
    desiredDeviceID_ = deviceID;
    startInFlight_ = false;
    // Changing cameras drops the old picture at once. A camera that is already active keeps its
    // running state and picture.
    if (activeDeviceID_ != deviceID) {
        activeDeviceID_.reset();
        running_ = false;
        frame_.reset();
    }
    resetMailbox();
    switch (backend_->access()) {
    case CameraAccess::notDetermined:
        // One request serves all starts made while it is open. If camera A and then B is asked
        // for, the answer starts B, because handlePermission reads the device desired by then.
        if (!permissionInFlight_) {
            permissionInFlight_ = true;
            backend_->requestAccess([life = life_.link()](bool granted) {
                life.post([granted](ScanCamera& c) { c.handlePermission(granted); });
            });
        }
        break;
    case CameraAccess::restricted:
        return cancelCapture(ScanCameraError{ScanCameraError::restricted, {}}.text());
    case CameraAccess::denied:
        return cancelCapture(ScanCameraError{ScanCameraError::denied, {}}.text());
    case CameraAccess::authorised:
        startPipeline();
        break;
    case CameraAccess::unknown:
        return cancelCapture("Camera access is unavailable.");
    }
    emit changed();
}

void ScanCamera::startPipeline() {
    startInFlight_ = true;
    // Needs a desired device: start has just set it, and handlePermission checks for it.
    const std::string deviceID = *desiredDeviceID_;
    pipeline_->start(
        deviceID, generation_,
        [life = life_.link(), deviceID, generation = generation_](std::optional<ScanCameraError> failure) {
            life.post([failure = std::move(failure), deviceID, generation](ScanCamera& c) {
                c.handleStartResult(failure, deviceID, generation);
            });
        });
}

void ScanCamera::handlePermission(bool granted) {
    permissionInFlight_ = false;
    // The capture was cancelled while the request was open, so the answer starts nothing.
    if (!desiredDeviceID_) return;
    if (!granted) return cancelCapture(ScanCameraError{ScanCameraError::denied, {}}.text());
    startPipeline();
    emit changed();
}

void ScanCamera::handleStartResult(const std::optional<ScanCameraError>& failure, const std::string& deviceID,
                                   std::uint64_t generation) {
    // Answers an earlier start or one cancelled since; acting on it would mark the wrong camera as
    // running.
    if (generation != generation_) return;
    startInFlight_ = false;
    if (failure) return cancelCapture(failure->text());
    activeDeviceID_ = deviceID;
    running_ = true;
    error_.reset();
    // A frame may have arrived before this answer. drainFrame left it in the mailbox while
    // running_ was false, so it is collected now.
    drainFrame(generation);
    emit changed();
}

void ScanCamera::cancelCapture(std::optional<std::string> errorMessage) {
    // Raised before resetMailbox, which stamps the mailbox with it, so that late frames and
    // answers of the ended capture no longer match.
    ++generation_;
    desiredDeviceID_.reset();
    activeDeviceID_.reset();
    startInFlight_ = false;
    running_ = false;
    frame_.reset();
    error_ = std::move(errorMessage);
    resetMailbox();
    pipeline_->stop();
    emit changed();
}

// Takes the latest frame out of the mailbox once the camera runs. Before that the frame stays
// there, and a call for an older generation does nothing.
void ScanCamera::drainFrame(std::uint64_t generation) {
    if (generation != generation_) return;
    std::optional<CameraFrame> delivered;
    {
        std::lock_guard lock(mailbox_->lock);
        FrameMailbox& box = mailbox_->box;
        if (running_) {
            if (box.generation == generation) {
                box.deliveryScheduled = false;
                if (box.accepting) delivered = std::exchange(box.latest, std::nullopt);
            }
            box.latest.reset();
        } else if (box.generation == generation) {
            box.deliveryScheduled = false; // kept for the delivery after the start answer
        }
    }
    if (!delivered) return;
    frame_ = std::move(delivered);
    // Emitted after the lock is released, so that slots do not run while it is held.
    emit frameChanged();
}

// An interruption hides the picture and shows an error but leaves the camera running, in the same
// generation, so that its end only has to clear the error.
void ScanCamera::handleInterruption(std::uint64_t generation, bool interrupted) {
    if (generation != generation_ || !running_) return;
    if (interrupted) {
        frame_.reset();
        error_ = "Camera interrupted.";
    } else {
        error_.reset();
    }
    emit changed();
}

void ScanCamera::handleRuntimeError(std::uint64_t generation, const std::string& message) {
    if (generation == generation_) cancelCapture(message);
}

void ScanCamera::installDeviceObserversIfNeeded() {
    if (observersInstalled_) return;
    // Set before the call, so that a start made from within watch would not register a second
    // time.
    observersInstalled_ = true;
    backend_->watch(
        [life = life_.link()] {
            if (ScanCamera* c = life.get()) c->setDevices(c->enumerateDevices());
        },
        [life = life_.link()](std::optional<std::string> id, std::optional<std::string> name) {
            if (ScanCamera* c = life.get()) c->handleDeviceDisconnected(id, name);
        });
}

void ScanCamera::handleDeviceDisconnected(const std::optional<std::string>& id,
                                          const std::optional<std::string>& name) {
    setDevices(enumerateDevices());
    // Two empty optionals compare equal, so without this return a missing id would match an unset
    // device and cancel for no reason.
    if (!id) return;
    if (id == activeDeviceID_ || id == desiredDeviceID_)
        cancelCapture((name && !name->empty() ? *name : std::string("Camera")) + " disconnected.");
}

std::vector<CameraControl> ScanCamera::framingControls() const {
    if (!running_ || !activeDeviceID_) return {};
    return backend_->framingControls(*activeDeviceID_);
}

bool ScanCamera::setFramingControl(std::uint32_t control, int value) {
    // The checks run from left to right, so the backend is asked only while a camera runs and
    // activeDeviceID_ holds a value.
    return running_ && activeDeviceID_ && backend_->setFramingControl(*activeDeviceID_, control, value);
}

std::vector<ScanCamera::Device> ScanCamera::enumerateDevices() const {
    return ordered(backend_->devices());
}

void ScanCamera::setDevices(std::vector<Device> devices) {
    // An unchanged list emits nothing, so repeated notices from the backend do not redraw the
    // panels.
    if (devices == devices_) return;
    devices_ = std::move(devices);
    emit changed();
}

// Keeps the first device of each id, then puts phones first and sorts by name without regard to
// case; equal names stay in the backend's order. "webcam", "Capture" and a phone "Zed" come out as
// Zed, Capture, webcam.
std::vector<ScanCamera::Device> ScanCamera::ordered(std::vector<Device> devices) {
    std::vector<Device> unique;
    for (auto& d : devices)
        if (std::none_of(unique.begin(), unique.end(), [&](const Device& u) { return u.id == d.id; }))
            unique.push_back(std::move(d));
    std::stable_sort(unique.begin(), unique.end(), [](const Device& a, const Device& b) {
        if (a.phone != b.phone) return a.phone;
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) <
               0;
    });
    return unique;
}

} // namespace velmo
