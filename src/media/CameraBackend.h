#pragma once
// What the capture service needs of the system's cameras, behind one interface so that the
// service's logic runs against a fake in tests: the camera list, hot-plug, access, and opening a
// camera into a session that streams pictures on a thread of its own.

#include "media/RawFrame.h"
#include "support/Expected.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// One camera as the service lists it; pickers show `name` and select by `id`.
struct CameraDevice {
    std::string id;     // stable across plugging: the port path, or the bus when it has none
    std::string name;   // the camera's own name
    bool phone = false; // a phone used as a camera

    bool operator==(const CameraDevice&) const = default;
};

// One of the framing settings a camera may offer (zoom, pan, tilt, focus), with its range.
struct CameraControl {
    std::uint32_t id = 0; // the V4L2 control
    std::string name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int value = 0;

    bool operator==(const CameraControl&) const = default;
};

enum class CameraAccess { notDetermined, restricted, denied, authorised, unknown };

// Why a camera could not be started; `text()` is the user's message.
struct ScanCameraError {
    enum Kind { deviceNotFound, cannotAddInput, cannotAddOutput, failedToStart, denied, restricted, system };
    Kind kind = failedToStart;
    std::string detail; // `system`: the system's own description of the failure

    std::string text() const;
};

// What a running session reports, from its capture thread.
struct CaptureSink {
    std::function<void(const RawFrame&)> frame;
    std::function<void(const std::string& message)> error; // capture ended
    std::function<void(bool interrupted)> interrupted;     // pictures stopped, or came back
};

// One configured camera. Dropping it stops capture and releases the device; it never calls the
// sink afterwards.
class CameraSession {
public:
    virtual ~CameraSession() = default;
    // Begins streaming; false when the device refuses.
    virtual bool start(CaptureSink sink) = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;

    // The cameras connected now, in the system's order.
    virtual std::vector<CameraDevice> devices() = 0;
    // Calls `connected` or `disconnected` on the main thread as cameras come and go; the
    // disconnected camera's id and name are given when the system names them. Installed once.
    virtual void watch(
        std::function<void()> connected,
        std::function<void(std::optional<std::string> id, std::optional<std::string> name)> disconnected) = 0;

    virtual CameraAccess access() { return CameraAccess::authorised; }
    // Asks the user; the answer may come on any thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) { answer(true); }

    // Opens the camera `id` and negotiates its format for the mode (colour: the picture shown on
    // surfaces; otherwise the scanner's grey pictures). Runs on the session thread; may block.
    virtual Expected<std::unique_ptr<CameraSession>, ScanCameraError> open(const std::string& id,
                                                                           bool color) = 0;

    // The framing settings the camera `id` offers, with their values now; none when it offers none.
    virtual std::vector<CameraControl> framingControls(const std::string&) { return {}; }
    // Sets one of them, clamped to its range; false when the camera refuses.
    virtual bool setFramingControl(const std::string&, std::uint32_t, int) { return false; }
};

// The backend over the system's cameras (V4L2 devices, udev for the list and hot-plug).
std::shared_ptr<CameraBackend> systemCameras();

} // namespace velmo
