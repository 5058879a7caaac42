#pragma once
// One camera through Video4Linux2: opening it, choosing its capture format and size, and
// streaming memory-mapped buffers on a capture thread. Every call into the device goes through
// V4l2Io, so that tests can script a device; the system's goes through libv4l2.

#include "media/CameraBackend.h"
#include "media/ScanFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <linux/videodev2.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmo {

class V4l2Io {
public:
    virtual ~V4l2Io() = default;
    // Each returns what the system call returns and leaves its errno.
    virtual int open(const std::string& path) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual void* mmap(std::size_t length, int fd, std::int64_t offset) = 0; // MAP_FAILED on failure
    virtual int munmap(void* address, std::size_t length) = 0;
    // Waits up to `timeoutMs` for a buffer: 1 ready, 0 timed out, −1 failed.
    virtual int poll(int fd, int timeoutMs) = 0;
};

// The calls through libv4l2.
std::shared_ptr<V4l2Io> libv4l2Io();

// A capture format, size and rate the device offers.
struct V4l2Format {
    std::uint32_t pixelFormat = 0;
    ScanFormat size;

    bool operator==(const V4l2Format&) const = default;
};

// The device's native capture formats Velmo reads, by preference of pixel format (4:2:0 first,
// Motion-JPEG last) and otherwise in the device's order, each size with its fastest rate.
std::vector<V4l2Format> captureFormats(V4l2Io& io, int fd);

// The format to capture in: colour mode 1280 × 720 when the device offers it, otherwise (and in
// grey mode) the largest at a usable rate (ScanFormat::best); none when nothing qualifies.
std::optional<V4l2Format> chooseFormat(const std::vector<V4l2Format>& formats, bool color);

// The camera's name and whether it captures video, from the driver.
struct V4l2Identity {
    std::string card;
    std::string bus;
    bool captures = false;
};
std::optional<V4l2Identity> identify(V4l2Io& io, int fd);

// The framing controls (zoom, pan, tilt, focus) the device offers and enables.
std::vector<CameraControl> framingControls(V4l2Io& io, int fd);
// Sets one, clamped to its range; focus first turns automatic focus off.
bool setFramingControl(V4l2Io& io, int fd, std::uint32_t control, int value);

class V4l2Device : public CameraSession {
public:
    // Opens the device at `path` and sets its format for the mode.
    static Expected<std::unique_ptr<V4l2Device>, ScanCameraError> open(std::shared_ptr<V4l2Io> io,
                                                                       const std::string& path, bool color);
    ~V4l2Device() override;

    bool start(CaptureSink sink) override;

    // The format the driver agreed to.
    const v4l2_pix_format& format() const { return format_; }

    // Without pictures for this long the session counts as interrupted.
    static constexpr int stallMs = 2000;

private:
    V4l2Device(std::shared_ptr<V4l2Io> io, int fd) : io_(std::move(io)), fd_(fd) {}
    void capture(CaptureSink sink);
    void release();

    struct Mapping {
        void* address = nullptr;
        std::size_t length = 0;
    };
    std::shared_ptr<V4l2Io> io_;
    int fd_ = -1;
    std::string card_;
    v4l2_pix_format format_{};
    bool fullRange_ = false;
    std::vector<Mapping> buffers_;
    bool requested_ = false;
    bool streaming_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace velmo
