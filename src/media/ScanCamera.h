#pragma once
// The camera capture service: the editor's live feed (colour frames) and the scanner's camera
// (grey frames). It lists the cameras, starts and stops capture on one of them by its id, and
// publishes the newest picture as `frame`. Constructing one starts nothing. Main thread only;
// the capture itself runs in CapturePipeline.

#include "media/CameraBackend.h"
#include "media/CameraFrame.h"
#include "media/CapturePipeline.h"
#include "support/MainThread.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class ScanCamera : public QObject {
    Q_OBJECT
public:
    using Device = CameraDevice;

    // `color`: frames carry the colour picture and no grey values; otherwise grey frames, with
    // the picture kept too when `keepSample`. Over the system's cameras, or over `backend`.
    ScanCamera(bool color, bool keepSample, QObject* parent = nullptr);
    ScanCamera(bool color, bool keepSample, std::shared_ptr<CameraBackend> backend,
               QObject* parent = nullptr);
    ~ScanCamera() override;

    bool color() const { return color_; }
    bool keepSample() const { return keepSample_; }

    // The cameras found by the last refresh.
    const std::vector<Device>& devices() const { return devices_; }
    // The newest delivered frame; none when stopped, starting on another camera or interrupted.
    const std::optional<CameraFrame>& frame() const { return frame_; }
    // The status message under the camera controls, or none.
    const std::optional<std::string>& error() const { return error_; }
    // True from a successful start until the next stop.
    bool running() const { return running_; }
    // The camera asked for by the last start; none once stopped. Set while it starts or runs.
    const std::optional<std::string>& desiredDeviceID() const { return desiredDeviceID_; }
    // The camera that actually runs.
    const std::optional<std::string>& activeDeviceID() const { return activeDeviceID_; }

    // Begins capture on the camera with this id; the camera already running or starting is not
    // restarted. Failures end in cancelCapture with their message.
    void start(const std::string& deviceID);
    // The ordinary stop (no message) or a failure stop whose message stays in `error`.
    void cancelCapture(std::optional<std::string> errorMessage = std::nullopt);

    // Follows cameras being plugged in and out, the first time it is called.
    void installDeviceObserversIfNeeded();
    // The cameras connected now: phones first, then by name ignoring case; one per id.
    std::vector<Device> enumerateDevices() const;
    void setDevices(std::vector<Device> devices);
    static std::vector<Device> ordered(std::vector<Device> devices);

    // The framing settings of the running camera (zoom, pan, tilt, focus); none when it is not
    // running or offers none. Setting one clamps it to its range.
    std::vector<CameraControl> framingControls() const;
    bool setFramingControl(std::uint32_t control, int value);

signals:
    // The state the controls show changed (not the frame).
    void changed();
    // A new frame was published.
    void frameChanged();

private:
    void startPipeline();
    void handlePermission(bool granted);
    void handleStartResult(const std::optional<ScanCameraError>& failure, const std::string& deviceID,
                           std::uint64_t generation);
    void drainFrame(std::uint64_t generation);
    void handleInterruption(std::uint64_t generation, bool interrupted);
    void handleRuntimeError(std::uint64_t generation, const std::string& message);
    void handleDeviceDisconnected(const std::optional<std::string>& id,
                                  const std::optional<std::string>& name);
    void resetMailbox();

    bool color_;
    bool keepSample_;
    std::shared_ptr<CameraBackend> backend_;
    MainThread::Lifeline<ScanCamera> life_{this};
    std::vector<Device> devices_;
    std::optional<CameraFrame> frame_;
    std::optional<std::string> error_;
    bool running_ = false;
    std::shared_ptr<SharedMailbox> mailbox_;
    std::shared_ptr<CapturePipeline> pipeline_;
    bool observersInstalled_ = false;
    std::uint64_t generation_ = 0;
    std::optional<std::string> desiredDeviceID_;
    std::optional<std::string> activeDeviceID_;
    bool permissionInFlight_ = false;
    bool startInFlight_ = false;
};

} // namespace velmo
