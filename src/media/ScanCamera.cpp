#include "media/ScanCamera.h"

namespace velmo {

ScanCamera::ScanCamera(bool color, bool keepSample, QObject* parent)
    : QObject(parent), color_(color), keepSample_(keepSample) {}

void ScanCamera::start(const std::string& deviceID) {
    error_.reset();
    if (desiredDeviceID_ != deviceID) {
        ++generation_;
        desiredDeviceID_ = deviceID;
    }
    emit changed();
}

void ScanCamera::cancelCapture(std::optional<std::string> errorMessage) {
    ++generation_;
    desiredDeviceID_.reset();
    running_ = false;
    frame_.reset();
    error_ = std::move(errorMessage);
    emit changed();
}

} // namespace velmo
