#pragma once
// The camera capture service: the editor's live feed (colour frames) and the scanner's camera
// (grey frames). Constructing one starts nothing. Capture is not built yet: the service never
// runs and never has a frame, and stopping it only resets its published state.

#include "media/CameraFrame.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

namespace velmo {

class ScanCamera : public QObject {
    Q_OBJECT
public:
    // `color`: frames carry the colour picture and no grey values; otherwise grey frames, with
    // the picture kept too when `keepSample`.
    ScanCamera(bool color, bool keepSample, QObject* parent = nullptr);

    bool color() const { return color_; }
    bool keepSample() const { return keepSample_; }

    // The newest captured frame, or none.
    const std::optional<CameraFrame>& frame() const { return frame_; }
    // True while capture runs.
    bool running() const { return running_; }
    // The camera last asked to run; none before the first start and after every stop.
    const std::optional<std::string>& desiredDeviceID() const { return desiredDeviceID_; }
    // The status message under the camera controls, or none.
    const std::optional<std::string>& error() const { return error_; }

    // Asks for capture on the camera with this identifier. Capture is not built yet: the request
    // is only recorded, so the service counts as starting and no frame arrives.
    void start(const std::string& deviceID);
    // The normal stop (no message) or a stop that reports `errorMessage`: results of a start still
    // in progress are dropped, the camera is forgotten and the frame cleared. Never fails.
    void cancelCapture(std::optional<std::string> errorMessage = std::nullopt);

signals:
    void changed();

private:
    bool color_;
    bool keepSample_;
    std::optional<CameraFrame> frame_;
    bool running_ = false;
    std::optional<std::string> desiredDeviceID_;
    std::optional<std::string> error_;
    std::uint64_t generation_ = 0;
};

} // namespace velmo
