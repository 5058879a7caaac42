// The V4L2 layer against a scripted device behind the ioctl seam: which format and size it
// asks for, how it streams, and how a failing dequeue ends capture with its message.

#include "media/V4l2Device.h"

#include "FakeCameras.h"
#include "media/ScanCamera.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <sys/mman.h>

namespace velmo {
namespace {

// Runs the V4L2 capture code against a device that answers its ioctls from memory, so no camera or
// driver is needed. A test fills in offers, capabilities and controls, then opens a V4l2Device on
// the device or passes it straight to the negotiation and control functions. Streaming depends on
// order: the format set fixes the buffer size, buffers are requested, mapped and queued, and then
// poll and dequeue work through the script. A successful dequeue copies one scripted picture into
// the oldest queued buffer, while an errno step fails the call instead. What the code asked for
// stays in public fields for the checks.
struct Size {
    int width, height;
    // Whole frames per second, enumerated in the order listed, which need not be sorted.
    std::vector<int> fps;
};
struct Offer {
    std::uint32_t format;
    std::vector<Size> sizes;
    // Last and defaulted, so the brace lists below can leave it out for an ordinary format.
    std::uint32_t flags = 0;
};

// One scripted device: the formats it offers, and what each dequeue gives (a picture's bytes or
// an errno).
class ScriptedDevice : public V4l2Io {
public:
    std::vector<Offer> offers;
    std::string card = "Scripted Cam";
    std::uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    // Zero lets open succeed; any other value becomes the errno of a failed open.
    int openErrno = 0;
    std::uint32_t quantization = V4L2_QUANTIZATION_DEFAULT;
    std::deque<std::variant<std::vector<std::uint8_t>, int>> script;

    // Filled by position as minimum, maximum, value; leaving out the fourth member gives an
    // enabled control.
    struct Control {
        int minimum, maximum, value;
        std::uint32_t flags = 0;
    };
    std::map<std::uint32_t, Control> controls;
    // Every control write in call order, so a test can check the sequence as well as the values.
    std::vector<std::pair<std::uint32_t, int>> sets;

    // The format last accepted by VIDIOC_S_FMT; it sizes the buffers and is what VIDIOC_G_FMT
    // returns.
    v4l2_pix_format set{};
    bool streaming = false;
    int closed = 0;
    int unmapped = 0;

    int open(const std::string&) override {
        if (openErrno) {
            errno = openErrno;
            return -1;
        }
        // An arbitrary descriptor. The methods here ignore the one they are given, which is why
        // tests can pass 7 without opening first.
        return 7;
    }
    int close(int) override { return ++closed, 0; }
    void* mmap(std::size_t length, int, std::int64_t offset) override {
        // Undoes the encoding of VIDIOC_QUERYBUF, which puts buffer i at i << 20: offset 2097152
        // gives buffer 2. The length must match the buffer exactly or the mapping fails.
        const auto i = std::size_t(offset >> 20);
        if (i >= buffers.size() || length != buffers[i].size()) return MAP_FAILED;
        // The mapping is the vector's own storage, so it holds only until the next VIDIOC_REQBUFS
        // replaces the buffers.
        return buffers[i].data();
    }
    int munmap(void*, std::size_t) override { return ++unmapped, 0; }
    int poll(int, int timeoutMs) override {
        {
            // The lock ends with this inner block, before the sleep, so a test can queue a step
            // while the capture side waits.
            std::lock_guard lock(mutex);
            if (!script.empty()) return 1;
        }
        // Sleeps at most 5 ms whatever timeout was asked for, so a newly queued step is noticed
        // quickly; 0 then reports a timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
        return 0;
    }
    int ioctl(int, unsigned long request, void* argument) override {
        // Held for the whole request, as the capture code and the test may be on different
        // threads. The mutex is not recursive, so nothing below may call queue().
        std::lock_guard lock(mutex);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto& c = *static_cast<v4l2_capability*>(argument);
            std::strncpy(reinterpret_cast<char*>(c.card), card.c_str(), sizeof c.card - 1);
            std::strncpy(reinterpret_cast<char*>(c.bus_info), "usb-0000:00:14.0-1", sizeof c.bus_info - 1);
            // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in and describes
            // this node.
            c.capabilities = caps | V4L2_CAP_DEVICE_CAPS;
            c.device_caps = caps;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto& d = *static_cast<v4l2_fmtdesc*>(argument);
            // EINVAL past the last entry is how V4L2 ends an enumeration; the size and interval
            // requests below end the same way.
            if (d.index >= offers.size()) return fail(EINVAL);
            d.pixelformat = offers[d.index].format;
            d.flags = offers[d.index].flags;
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto& s = *static_cast<v4l2_frmsizeenum*>(argument);
            const Offer* o = offer(s.pixel_format);
            if (!o || s.index >= o->sizes.size()) return fail(EINVAL);
            s.type = V4L2_FRMSIZE_TYPE_DISCRETE;
            s.discrete = {std::uint32_t(o->sizes[s.index].width), std::uint32_t(o->sizes[s.index].height)};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto& e = *static_cast<v4l2_frmivalenum*>(argument);
            const Offer* o = offer(e.pixel_format);
            if (!o) return fail(EINVAL);
            for (const Size& s : o->sizes)
                if (s.width == int(e.width) && s.height == int(e.height) && e.index < s.fps.size()) {
                    e.type = V4L2_FRMIVAL_TYPE_DISCRETE;
                    // V4L2 gives the time per frame in seconds, not the rate: 30 fps is reported
                    // as 1/30.
                    e.discrete = {1, std::uint32_t(s.fps[e.index])};
                    return 0;
                }
            return fail(EINVAL);
        }
        // Accepts the requested size and format unchanged, where a real driver may adjust them,
        // and fills in only the layout fields.
        case VIDIOC_S_FMT: {
            auto& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            // MJPEG is compressed and has no fixed line length, hence 0. For the 2 × 1 YUYV
            // pictures below this gives 4 bytes a line and an image size of 4.
            pix.bytesperline = pix.pixelformat == PixelFormat::mjpeg ? 0 : 2 * pix.width;
            pix.sizeimage = 2 * pix.width * pix.height;
            pix.quantization = quantization;
            set = pix;
            return 0;
        }
        case VIDIOC_G_FMT:
            static_cast<v4l2_format*>(argument)->fmt.pix = set;
            return 0;
        case VIDIOC_REQBUFS: {
            auto& r = *static_cast<v4l2_requestbuffers*>(argument);
            // Sized from the format in force, so VIDIOC_S_FMT has to come first; without it the
            // buffers would be empty.
            buffers.assign(r.count, std::vector<std::uint8_t>(set.sizeimage));
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto& b = *static_cast<v4l2_buffer*>(argument);
            b.length = std::uint32_t(buffers.at(b.index).size());
            b.m.offset = b.index << 20;
            return 0;
        }
        case VIDIOC_QBUF:
            queued.push_back(static_cast<v4l2_buffer*>(argument)->index);
            return 0;
        case VIDIOC_DQBUF: {
            // A picture needs both a scripted step and a queued buffer. With either lacking, the
            // script is left untouched and the caller is told to try again.
            if (script.empty() || queued.empty()) return fail(EAGAIN);
            auto step = std::move(script.front());
            script.pop_front();
            // The errno step is used up but no buffer is, so the queue stays as it was.
            if (auto* e = std::get_if<int>(&step)) return fail(*e);
            auto& b = *static_cast<v4l2_buffer*>(argument);
            b.index = queued.front();
            queued.pop_front();
            const auto& bytes = std::get<0>(step);
            // The picture must fit the buffer, whose size is the sizeimage of the set format; a
            // shorter one is reported through bytesused.
            std::copy(bytes.begin(), bytes.end(), buffers[b.index].begin());
            b.bytesused = std::uint32_t(bytes.size());
            return 0;
        }
        case VIDIOC_QUERYCTRL: {
            auto& q = *static_cast<v4l2_queryctrl*>(argument);
            const auto c = controls.find(q.id);
            if (c == controls.end()) return fail(EINVAL);
            q.type = V4L2_CTRL_TYPE_INTEGER;
            q.minimum = c->second.minimum;
            q.maximum = c->second.maximum;
            q.step = 1;
            q.flags = c->second.flags;
            return 0;
        }
        case VIDIOC_G_CTRL: {
            auto& g = *static_cast<v4l2_control*>(argument);
            const auto c = controls.find(g.id);
            if (c == controls.end()) return fail(EINVAL);
            g.value = c->second.value;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            const auto& g = *static_cast<v4l2_control*>(argument);
            // Recorded before the lookup, so writes to controls the device does not list also show
            // up, and succeed. The framing test relies on this to see V4L2_CID_FOCUS_AUTO.
            sets.emplace_back(g.id, g.value);
            if (const auto c = controls.find(g.id); c != controls.end()) c->second.value = g.value;
            return 0;
        }
        case VIDIOC_STREAMON:
            streaming = true;
            return 0;
        case VIDIOC_STREAMOFF:
            streaming = false;
            return 0;
        }
        // ENOTTY is the usual answer for an ioctl a driver does not implement.
        return fail(ENOTTY);
    }

    // Appends a step, also while capture is running; steps are taken first in, first out.
    void queue(std::variant<std::vector<std::uint8_t>, int> step) {
        std::lock_guard lock(mutex);
        script.push_back(std::move(step));
    }

private:
    static int fail(int e) {
        errno = e;
        return -1;
    }
    // Returns the first offer of that format, or null if there is none. The pointer goes into
    // offers, so it is lost when that list is replaced.
    const Offer* offer(std::uint32_t format) const {
        for (const Offer& o : offers)
            if (o.format == format) return &o;
        return nullptr;
    }
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::deque<std::uint32_t> queued;
};

// The largest size belongs to the two entries that must be skipped, so wrongly accepting either
// would change the grey choice.
const std::vector<Offer> usualWebcam{
    {PixelFormat::yuyv, {{1920, 1080, {5}}, {1280, 720, {10, 5}}, {640, 480, {30, 15}}}},
    {PixelFormat::mjpeg, {{1920, 1080, {30}}, {1280, 720, {30, 60}}}},
    {fourcc('H', '2', '6', '4'), {{3840, 2160, {30}}}},
    {PixelFormat::bgr24, {{3840, 2160, {30}}}, V4L2_FMT_FLAG_EMULATED},
};

TEST(V4l2Negotiation, ColourTakes720pAtTheBestRateAndGreyTheLargest) {
    auto device = std::make_shared<ScriptedDevice>();
    device->offers = usualWebcam;
    const auto formats = captureFormats(*device, 7);
    // Three YUYV sizes plus two MJPEG sizes: a size with several rates counts once.
    ASSERT_EQ(formats.size(), 5u); // neither the unknown nor the emulated format
    // At 1280 × 720 YUYV reaches 10 fps and MJPEG 60, although MJPEG lists 30 first. For grey,
    // both reach 1920 × 1080, and MJPEG's 30 fps beats 5.
    EXPECT_EQ(chooseFormat(formats, true), (V4l2Format{PixelFormat::mjpeg, {1280, 720, 60}}));
    EXPECT_EQ(chooseFormat(formats, false), (V4l2Format{PixelFormat::mjpeg, {1920, 1080, 30}}));

    // A device without 1280 × 720 gives colour the grey choice too; at equal size and rate the
    // 4:2:0 format wins over packed 4:2:2 wherever it is listed.
    device->offers = {{PixelFormat::yuyv, {{640, 480, {30}}}}, {PixelFormat::nv12, {{640, 480, {30}}}}};
    EXPECT_EQ(chooseFormat(captureFormats(*device, 7), true),
              (V4l2Format{PixelFormat::nv12, {640, 480, 30}}));

    // Opening must pass the same choice on to the device, which the recorded format shows.
    auto opened = V4l2Device::open(device, "/dev/video0", true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(device->set.pixelformat, PixelFormat::nv12);
    EXPECT_EQ(device->set.width, 640u);
}

TEST(V4l2Negotiation, RefusalsCarryTheirMessages) {
    const std::vector<std::pair<std::function<void(ScriptedDevice&)>, std::string>> cases{
        {[](ScriptedDevice& d) { d.openErrno = EACCES; },
         "Camera access denied. Allow Velmo to use the camera in the system settings."},
        {[](ScriptedDevice& d) { d.openErrno = ENOENT; }, "Selected camera is not available."},
        {[](ScriptedDevice& d) { d.openErrno = EBUSY; }, std::string(std::strerror(EBUSY)) + "."},
        {[](ScriptedDevice& d) { d.caps = V4L2_CAP_META_CAPTURE; }, "Selected camera is not available."},
        {[](ScriptedDevice& d) {
             d.offers = {{fourcc('H', '2', '6', '4'), {{640, 480, {30}}}}};
         },
         "Could not configure video output."},
    };
    // Each case starts from a working webcam and spoils one thing, so the message can come only
    // from that change.
    for (const auto& [script, message] : cases) {
        auto device = std::make_shared<ScriptedDevice>();
        device->offers = usualWebcam;
        script(*device);
        const auto opened = V4l2Device::open(device, "/dev/video0", false);
        ASSERT_FALSE(opened) << message;
        EXPECT_EQ(opened.error().text(), message);
    }
}

TEST(V4l2Streaming, PicturesFlowUntilADequeueFails) {
    // ENODEV is reported with the camera's name; EIO stands for other errors, which give the
    // system's text and a full stop.
    for (const auto& [error, message] : std::vector<std::pair<int, std::string>>{
             {ENODEV, "Scripted Cam disconnected."}, {EIO, std::string(std::strerror(EIO)) + "."}}) {
        auto device = std::make_shared<ScriptedDevice>();
        device->offers = {{PixelFormat::yuyv, {{2, 1, {30}}}}};
        auto opened = V4l2Device::open(device, "/dev/video0", false);
        ASSERT_TRUE(opened);
        std::mutex mutex;
        std::vector<std::vector<std::uint8_t>> frames;
        std::optional<std::string> failure;
        // Two pixels in YUYV order, Y U Y V: luma 16 and 235 with neutral chroma 128. All three
        // steps are queued before the start, so their order is fixed.
        device->queue(std::vector<std::uint8_t>{16, 128, 235, 128});
        device->queue(std::vector<std::uint8_t>{20, 128, 30, 128});
        device->queue(error);
        ASSERT_TRUE(opened.value()->start(CaptureSink{[&](const RawFrame& raw) {
                                                          std::lock_guard lock(mutex);
                                                          EXPECT_FALSE(raw.fullRange);
                                                          EXPECT_EQ(raw.bytesPerLine, 4);
                                                          frames.emplace_back(raw.bytes.begin(),
                                                                              raw.bytes.end());
                                                      },
                                                      [&](const std::string& m) {
                                                          std::lock_guard lock(mutex);
                                                          failure = m;
                                                      },
                                                      [](bool) {}}));
        EXPECT_TRUE(device->streaming);
        // The lock is taken anew for each check, leaving the callbacks room to run in between.
        ASSERT_TRUE(test::waitFor([&] {
            std::lock_guard lock(mutex);
            return failure.has_value();
        }));
        EXPECT_EQ(failure, message);
        // The failure was the last step in the script, so both pictures have arrived by now and no
        // more can follow.
        EXPECT_EQ(frames, (std::vector<std::vector<std::uint8_t>>{{16, 128, 235, 128}, {20, 128, 30, 128}}));
        // Destroying the session must stop the stream, unmap its four buffers and close the
        // descriptor once.
        opened.value().reset();
        EXPECT_FALSE(device->streaming);
        EXPECT_EQ(device->unmapped, 4);
        EXPECT_EQ(device->closed, 1);
    }
}

TEST(V4l2Framing, OnlyTheEnabledFramingControlsAreOfferedAndSetWithinRange) {
    ScriptedDevice device;
    EXPECT_TRUE(framingControls(device, 7).empty());
    // Only zoom and focus should remain: pan is disabled, and brightness is not a framing control.
    device.controls = {{V4L2_CID_ZOOM_ABSOLUTE, {100, 500, 100}},
                       {V4L2_CID_PAN_ABSOLUTE, {-36000, 36000, 0, V4L2_CTRL_FLAG_DISABLED}},
                       {V4L2_CID_FOCUS_ABSOLUTE, {0, 255, 30}},
                       {V4L2_CID_BRIGHTNESS, {0, 255, 128}}};
    EXPECT_EQ(framingControls(device, 7),
              (std::vector<CameraControl>{{V4L2_CID_ZOOM_ABSOLUTE, "Zoom", 100, 500, 1, 100},
                                          {V4L2_CID_FOCUS_ABSOLUTE, "Focus", 0, 255, 1, 30}}));
    // 900 lies above the maximum, so 500 is what reaches the device.
    EXPECT_TRUE(setFramingControl(device, 7, V4L2_CID_ZOOM_ABSOLUTE, 900));
    EXPECT_TRUE(setFramingControl(device, 7, V4L2_CID_FOCUS_ABSOLUTE, 40));
    EXPECT_FALSE(setFramingControl(device, 7, V4L2_CID_PAN_ABSOLUTE, 0));
    EXPECT_FALSE(setFramingControl(device, 7, V4L2_CID_BRIGHTNESS, 10));
    // Autofocus is switched off before the manual focus is written, and the two refused controls
    // leave no write behind.
    EXPECT_EQ(device.sets,
              (std::vector<std::pair<std::uint32_t, int>>{
                  {V4L2_CID_ZOOM_ABSOLUTE, 500}, {V4L2_CID_FOCUS_AUTO, 0}, {V4L2_CID_FOCUS_ABSOLUTE, 40}}));
}

// The capture service over the V4L2 layer: grey pictures arrive converted, and a dequeue error
// stops the camera with its message.
TEST(V4l2Streaming, TheServiceStopsWithTheDequeueError) {
    // Opens the scripted device whatever id is asked for, and passes a refusal on as the service's
    // own error type.
    struct Backend : test::FakeCameras {
        std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>();
        Expected<std::unique_ptr<CameraSession>, ScanCameraError> open(const std::string&,
                                                                       bool color) override {
            auto opened = V4l2Device::open(device, "/dev/video0", color);
            if (!opened) return Unexpected{opened.error()};
            return std::unique_ptr<CameraSession>(std::move(opened.value()));
        }
    };
    test::application();
    auto backend = std::make_shared<Backend>();
    backend->list = {{"pci-0000:00:14.0-usb-0:1:1.0", "Scripted Cam", false}};
    backend->device->offers = {{PixelFormat::yuyv, {{2, 1, {30}}}}};
    ScanCamera scanner(false, false, backend);
    scanner.start("pci-0000:00:14.0-usb-0:1:1.0");
    ASSERT_TRUE(test::waitFor([&] { return scanner.running(); }));
    backend->device->queue(std::vector<std::uint8_t>{16, 128, 235, 128});
    ASSERT_TRUE(test::waitFor([&] { return scanner.frame().has_value(); }));
    // Video-range luma is stretched to full range, (Y - 16) × 255 / 219, so 16 becomes 0 and 235
    // becomes 255.
    EXPECT_EQ(scanner.frame()->luma, (std::vector<std::uint8_t>{0, 255}));
    // Queued only after the picture was seen, so the frame check cannot race with the stop.
    backend->device->queue(ENODEV);
    ASSERT_TRUE(test::waitFor([&] { return !scanner.running(); }));
    EXPECT_EQ(scanner.error(), "Scripted Cam disconnected.");
    // Waited for rather than checked at once, as the device may be released after running() has
    // already turned false.
    ASSERT_TRUE(test::waitFor([&] { return !backend->device->streaming && backend->device->closed == 1; }));
}

} // namespace
} // namespace velmo
