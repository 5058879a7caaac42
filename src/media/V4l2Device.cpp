/*
 * Captures video from one V4L2 device through libv4l2 and handles its framing controls. Opening
 * identifies the device, picks a format from those it lists and keeps what the driver actually
 * agreed to. Starting maps the driver's buffers, queues them and launches a thread that waits for
 * filled buffers, lends each good one to the sink and queues it again. Destruction stops that
 * thread before it undoes the stream, the mappings and the descriptor. System calls go through the
 * V4l2Io interface, so the logic here does not depend on libv4l2 itself.
 */
#include "media/V4l2Device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <poll.h>
#include <sys/mman.h>

namespace velmo {
namespace {

class LibV4l2Io final : public V4l2Io {
public:
    // O_NONBLOCK matters to capture(): taking a buffer when none is ready fails with EAGAIN
    // instead of blocking, so the loop gets back to its stop flag.
    int open(const std::string& path) override {
        return v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    int close(int fd) override { return v4l2_close(fd); }
    // A call cut short by a signal is repeated, so callers do not have to handle EINTR.
    int ioctl(int fd, unsigned long request, void* argument) override {
        int r;
        do
            r = v4l2_ioctl(fd, request, argument);
        while (r == -1 && errno == EINTR);
        return r;
    }
    void* mmap(std::size_t length, int fd, std::int64_t offset) override {
        return v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int munmap(void* address, std::size_t length) override { return v4l2_munmap(address, length); }
    int poll(int fd, int timeoutMs) override {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        // An error or hang-up with nothing to read becomes ENODEV, which capture() reports as a
        // disconnect. If data is waiting as well, the result stays positive so that it can be read
        // first.
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN)) {
            errno = ENODEV;
            return -1;
        }
        return r < 0 && errno == EINTR ? 0 : r;
    }
};

// Lower ranks are preferred among formats of equal size and rate.
int rank(std::uint32_t format) {
    using namespace PixelFormat;
    // The position is the rank: nv12 gives 0, nv21 gives 1. A format not listed gives -1, which
    // drops it from captureFormats and makes open() refuse it.
    constexpr std::uint32_t order[] = {nv12, nv21, yu12,  yv12,  yuyv, yvyu,  uyvy,
                                       bgra, bgrx, bgr32, bgr24, grey, mjpeg, jpeg};
    const auto found = std::find(std::begin(order), std::end(order), format);
    return found == std::end(order) ? -1 : int(found - std::begin(order));
}

// Drivers list intervals in seconds per frame, so the rate is the inverse: 1/30 gives 30. With no
// interval listed the result is 0, which ScanFormat::best rejects for being under 5.
double fastest(V4l2Io& io, int fd, std::uint32_t format, int width, int height) {
    double best = 0;
    for (std::uint32_t i = 0;; ++i) {
        v4l2_frmivalenum e{};
        e.index = i;
        e.pixel_format = format;
        e.width = std::uint32_t(width);
        e.height = std::uint32_t(height);
        if (io.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &e) != 0) break;
        // A range of intervals is described by a single entry, and its shortest interval is the
        // fastest rate; hence the break below.
        const v4l2_fract f = e.type == V4L2_FRMIVAL_TYPE_DISCRETE ? e.discrete : e.stepwise.min;
        if (f.numerator > 0) best = std::max(best, double(f.denominator) / double(f.numerator));
        if (e.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    return best;
}

// The driver's text fields have a fixed size; reading stops at the first zero byte or at the end
// of the field.
std::string text(const __u8* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size)};
}

// An explicit quantization from the driver decides. Otherwise RGB, grey and the JPEG colour space
// count as full range and other YUV as limited.
bool fullRangeOf(const v4l2_pix_format& f) {
    if (f.quantization == V4L2_QUANTIZATION_FULL_RANGE) return true;
    if (f.quantization == V4L2_QUANTIZATION_LIM_RANGE) return false;
    using namespace PixelFormat;
    const bool rgb =
        f.pixelformat == bgra || f.pixelformat == bgrx || f.pixelformat == bgr32 || f.pixelformat == bgr24;
    return rgb || f.pixelformat == grey || f.colorspace == V4L2_COLORSPACE_JPEG;
}

std::string systemText(int error) {
    std::string message = std::strerror(error);
    return message + ".";
}

} // namespace

std::shared_ptr<V4l2Io> libv4l2Io() {
    return std::make_shared<LibV4l2Io>();
}

// Walks formats, then sizes, then rates, each until the driver refuses the next index. The result
// is ordered by rank, which chooseFormat relies on for ties.
std::vector<V4l2Format> captureFormats(V4l2Io& io, int fd) {
    std::vector<std::pair<int, V4l2Format>> found;
    for (std::uint32_t i = 0;; ++i) {
        v4l2_fmtdesc d{};
        d.index = i;
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io.ioctl(fd, VIDIOC_ENUM_FMT, &d) != 0) break;
        const int r = rank(d.pixelformat);
        // Emulated formats are conversions made by libv4l2 in software; skipping them leaves the
        // ones the camera delivers itself.
        if (r < 0 || (d.flags & V4L2_FMT_FLAG_EMULATED)) continue;
        std::vector<std::pair<int, int>> sizes;
        for (std::uint32_t j = 0;; ++j) {
            v4l2_frmsizeenum s{};
            s.index = j;
            s.pixel_format = d.pixelformat;
            if (io.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &s) != 0) break;
            if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(int(s.discrete.width), int(s.discrete.height));
                continue;
            }
            // A range of sizes: its largest, and 1280 × 720 when the range holds it.
            const auto& w = s.stepwise;
            sizes.emplace_back(int(w.max_width), int(w.max_height));
            // The value must also fall on the step. From 160 in steps of 16, 1280 fits (1120
            // divides evenly); from 120 in steps of 16, 720 does not (600 leaves 8). A step of 0
            // is tested first to avoid dividing by it.
            const auto holds = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi, std::uint32_t step) {
                return v >= lo && v <= hi && (step == 0 || (v - lo) % step == 0);
            };
            if (holds(1280, w.min_width, w.max_width, w.step_width) &&
                holds(720, w.min_height, w.max_height, w.step_height) &&
                (w.max_width != 1280 || w.max_height != 720))
                sizes.emplace_back(1280, 720);
            break;
        }
        for (const auto& [width, height] : sizes)
            found.push_back(
                {r, {d.pixelformat, {width, height, fastest(io, fd, d.pixelformat, width, height)}}});
    }
    // ScanFormat::best keeps the earlier of two equals, so this order makes yuyv win over mjpeg at
    // the same size and rate, while a larger mjpeg picture still beats a smaller yuyv one.
    // Stability keeps the driver's order within a rank.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<V4l2Format> formats;
    for (auto& f : found)
        formats.push_back(f.second);
    return formats;
}

// Colour capture settles for exactly 1280 × 720 at 5 frames a second or more if offered, even when
// larger sizes exist. Otherwise, and for grey capture, all formats compete. None is returned when
// no format qualifies.
std::optional<V4l2Format> chooseFormat(const std::vector<V4l2Format>& formats, bool color) {
    std::vector<V4l2Format> pool = formats;
    if (color) {
        std::vector<V4l2Format> hd;
        for (const auto& f : formats)
            if (f.size.width == 1280 && f.size.height == 720 && f.size.maxFPS >= 5) hd.push_back(f);
        if (!hd.empty()) pool = std::move(hd);
    }
    std::vector<ScanFormat> sizes;
    for (const auto& f : pool)
        sizes.push_back(f.size);
    const auto best = ScanFormat::best(sizes);
    if (!best) return std::nullopt;
    return pool[*best];
}

std::optional<V4l2Identity> identify(V4l2Io& io, int fd) {
    v4l2_capability cap{};
    if (io.ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return std::nullopt;
    // `capabilities` covers the whole physical device, `device_caps` just this node. Using the
    // latter where present keeps a camera's metadata node from passing as a capture node.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    // Streaming is required as well because start() works with mapped, queued buffers rather than
    // read().
    return V4l2Identity{text(cap.card, sizeof cap.card), text(cap.bus_info, sizeof cap.bus_info),
                        (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)};
}

namespace {

struct Framing {
    std::uint32_t id;
    const char* name;
};
// Both the order in which controls are listed and the full set that setFramingControl accepts.
constexpr Framing framings[] = {{V4L2_CID_ZOOM_ABSOLUTE, "Zoom"},
                                {V4L2_CID_PAN_ABSOLUTE, "Pan"},
                                {V4L2_CID_TILT_ABSOLUTE, "Tilt"},
                                {V4L2_CID_FOCUS_ABSOLUTE, "Focus"}};

// None when the control is missing, disabled, not an integer or has no room to move. Past that
// check maximum exceeds minimum, as std::clamp needs.
std::optional<CameraControl> query(V4l2Io& io, int fd, std::uint32_t id, const char* name) {
    v4l2_queryctrl q{};
    q.id = id;
    if (io.ioctl(fd, VIDIOC_QUERYCTRL, &q) != 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED) ||
        q.type != V4L2_CTRL_TYPE_INTEGER || q.maximum <= q.minimum)
        return std::nullopt;
    v4l2_control c{};
    c.id = id;
    // A control that cannot be read shows its default instead of vanishing from the list.
    const int value = io.ioctl(fd, VIDIOC_G_CTRL, &c) == 0 ? c.value : q.default_value;
    return CameraControl{
        id, name, q.minimum, q.maximum, std::max(q.step, 1), std::clamp(value, q.minimum, q.maximum)};
}

} // namespace

std::vector<CameraControl> framingControls(V4l2Io& io, int fd) {
    std::vector<CameraControl> controls;
    for (const Framing& f : framings)
        if (auto c = query(io, fd, f.id, f.name)) controls.push_back(*c);
    return controls;
}

bool setFramingControl(V4l2Io& io, int fd, std::uint32_t control, int value) {
    const Framing* known = nullptr;
    for (const Framing& f : framings)
        if (f.id == control) known = &f;
    if (!known) return false;
    // The range is read afresh from the device for the clamp below: with a range of 0 to 500, a
    // value of 900 is set as 500.
    const auto range = query(io, fd, known->id, known->name);
    if (!range) return false;
    // Autofocus is switched off first, since while it is on the camera may refuse a manual
    // position or move away from it.
    if (control == V4L2_CID_FOCUS_ABSOLUTE) {
        v4l2_control automatic{V4L2_CID_FOCUS_AUTO, 0};
        io.ioctl(fd, VIDIOC_S_CTRL, &automatic); // cameras without it focus by hand already
    }
    v4l2_control c{control, std::clamp(value, range->minimum, range->maximum)};
    return io.ioctl(fd, VIDIOC_S_CTRL, &c) == 0;
}

Expected<std::unique_ptr<V4l2Device>, ScanCameraError> V4l2Device::open(std::shared_ptr<V4l2Io> io,
                                                                        const std::string& path, bool color) {
    using Error = ScanCameraError;
    const int fd = io->open(path);
    if (fd < 0) {
        const int e = errno;
        if (e == EACCES) return Unexpected{Error{Error::denied, {}}};
        if (e == EPERM) return Unexpected{Error{Error::denied, {}}};
        if (e == ENOENT || e == ENODEV || e == ENXIO) return Unexpected{Error{Error::deviceNotFound, {}}};
        return Unexpected{Error{Error::system, systemText(e)}};
    }
    // The device owns the descriptor from here on, so each early return below closes it through
    // the destructor.
    std::unique_ptr<V4l2Device> device(new V4l2Device(io, fd));
    const auto identity = identify(*io, fd);
    if (!identity) return Unexpected{Error{Error::cannotAddInput, {}}};
    if (!identity->captures) return Unexpected{Error{Error::deviceNotFound, {}}};
    device->card_ = identity->card;

    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const auto chosen = chooseFormat(captureFormats(*io, fd), color)) {
        f.fmt.pix.pixelformat = chosen->pixelFormat;
        f.fmt.pix.width = std::uint32_t(chosen->size.width);
        f.fmt.pix.height = std::uint32_t(chosen->size.height);
        f.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may change the request to the nearest thing it supports and writes the
        // outcome back into `f`. What follows therefore reads `f`, not `chosen`.
        if (io->ioctl(fd, VIDIOC_S_FMT, &f) != 0) return Unexpected{Error{Error::cannotAddOutput, {}}};
    } else if (io->ioctl(fd, VIDIOC_G_FMT, &f) != 0) { // no rates listed: the device's own format
        return Unexpected{Error{Error::cannotAddOutput, {}}};
    }
    v4l2_pix_format& pix = f.fmt.pix;
    // Checked again because the driver may have substituted a format or size, and the fallback
    // above was never filtered by rank.
    if (rank(pix.pixelformat) < 0 || pix.width == 0 || pix.height == 0 || pix.width > 16384 ||
        pix.height > 16384)
        return Unexpected{Error{Error::cannotAddOutput, {}}};
    if (pix.bytesperline == 0) { // some drivers leave the stride of packed rows to us
        using namespace PixelFormat;
        const std::uint32_t p = pix.pixelformat;
        const std::uint32_t bytes = p == yuyv || p == yvyu || p == uyvy    ? 2
                                    : p == bgr24                           ? 3
                                    : p == bgra || p == bgrx || p == bgr32 ? 4
                                                                           : 1;
        // For example, 1280 pixels of yuyv give 2560 bytes. Planar formats take 1 byte here, the
        // width of their brightness row.
        pix.bytesperline = pix.width * bytes;
    }
    device->format_ = pix;
    device->fullRange_ = fullRangeOf(pix);
    return device;
}

// A failure returns false without cleaning up: requested_, buffers_ and streaming_ record how far
// it got, and release() undoes just that much when the device is destroyed.
bool V4l2Device::start(CaptureSink sink) {
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant a different number than asked and writes it to `count`, which is what
    // the loop uses.
    if (io_->ioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return false;
    requested_ = true;
    for (std::uint32_t i = 0; i < std::min(request.count, 32u); ++i) {
        v4l2_buffer b{};
        b.index = i;
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (io_->ioctl(fd_, VIDIOC_QUERYBUF, &b) != 0) return false;
        void* address = io_->mmap(b.length, fd_, b.m.offset);
        if (address == MAP_FAILED) return false;
        // Stored before queuing so the mapping is released even if that fails. Its position equals
        // the driver's buffer index, which capture() uses to find it.
        buffers_.push_back({address, b.length});
        // The buffers are queued before streaming begins, so the driver has somewhere to put the
        // first frames.
        if (io_->ioctl(fd_, VIDIOC_QBUF, &b) != 0) return false;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_->ioctl(fd_, VIDIOC_STREAMON, &type) != 0) return false;
    streaming_ = true;
    thread_ = std::thread([this, sink = std::move(sink)] { capture(sink); });
    return true;
}

// Runs on the device's own thread, and so do the sink's calls. It ends when stopping_ is set or
// after reporting one error.
void V4l2Device::capture(CaptureSink sink) {
    const auto fail = [&](int error) {
        sink.error(error == ENODEV ? (card_.empty() ? "Camera" : card_) + " disconnected."
                                   : systemText(error));
    };
    // Also limits how long the destructor waits for an idle camera: stopping_ is looked at again
    // after each wait.
    constexpr int waitMs = 100;
    int quiet = 0;
    bool interrupted = false;
    while (!stopping_) {
        const int ready = io_->poll(fd_, waitMs);
        if (ready < 0) return fail(errno);
        if (ready == 0) {
            quiet += waitMs;
            // The flag makes one stall give one report, however long it lasts; `quiet` starts over
            // with the next buffer.
            if (!interrupted && quiet >= stallMs) {
                interrupted = true;
                sink.interrupted(true);
            }
            continue;
        }
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (io_->ioctl(fd_, VIDIOC_DQBUF, &b) != 0) {
            // The descriptor woke the poll but no buffer was ready; this is not a failure, so wait
            // again.
            if (errno == EAGAIN) continue;
            return fail(errno);
        }
        quiet = 0;
        // Reported before the frame below, so the sink learns that the stall is over before it
        // receives the picture.
        if (interrupted) {
            interrupted = false;
            sink.interrupted(false);
        }
        // A buffer the driver marked as damaged is not shown, but it still goes back to the queue
        // below.
        if (b.index < buffers_.size() && !(b.flags & V4L2_BUF_FLAG_ERROR)) {
            const Mapping& m = buffers_[b.index];
            // A compressed picture fills just part of its buffer. A reported length of 0 means the
            // whole mapping, and a longer one is cut to it, so the span stays inside mapped
            // memory.
            const std::size_t used =
                b.bytesused > 0 ? std::min<std::size_t>(b.bytesused, m.length) : m.length;
            // The frame points straight into the mapped buffer. The sink must finish with the
            // bytes or copy them before it returns, because the driver may overwrite them once the
            // buffer is queued again.
            const RawFrame raw{format_.pixelformat,
                               int(format_.width),
                               int(format_.height),
                               int(format_.bytesperline),
                               {static_cast<const std::uint8_t*>(m.address), used},
                               fullRange_};
            sink.frame(raw);
        }
        if (io_->ioctl(fd_, VIDIOC_QBUF, &b) != 0) return fail(errno);
    }
}

// The thread must have ended before release() unmaps the buffers it reads. The device must not be
// destroyed from within a sink call, where the thread would be joining itself.
V4l2Device::~V4l2Device() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    release();
}

// Undoes start() in reverse: the stream stops before its buffers are unmapped, and they are
// unmapped before the driver is asked to free them, which it can refuse while mappings remain.
void V4l2Device::release() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        io_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (const Mapping& m : buffers_)
        io_->munmap(m.address, m.length);
    buffers_.clear();
    if (requested_) {
        // The count stays 0, which asks the driver to free its buffers.
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        io_->ioctl(fd_, VIDIOC_REQBUFS, &none);
    }
    if (fd_ >= 0) io_->close(fd_);
    fd_ = -1;
}

} // namespace velmo
