// The system's cameras: the V4L2 capture devices udev lists, followed through udev's monitor.

#include "media/V4l2Device.h"

#include <QSocketNotifier>
#include <libudev.h>
#include <map>
#include <mutex>

namespace velmo {
namespace {

struct Udev {
    // udev_new can return null, so devices() and watch() check the handle before using it;
    // udev_unref accepts null.
    udev* handle = udev_new();
    ~Udev() { udev_unref(handle); }
};

// A missing and an empty property both come back as none, so a caller's fallback covers either
// case.
std::optional<std::string> property(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Callers name a camera by id while V4L2 opens it by node path; known_ links the two. devices()
// rebuilds that map, and opening, framing controls and unplug events look things up in it.
class SystemCameras final : public CameraBackend {
public:
    // The notifier goes first because it watches the monitor's descriptor and its handler reads
    // monitor_. The udev context is a member, so it is released after this body and outlives the
    // monitor.
    ~SystemCameras() override {
        delete notifier_;
        if (monitor_) udev_monitor_unref(monitor_);
    }

    std::vector<CameraDevice> devices() override {
        std::lock_guard enumerating(udevLock_); // a udev context serves one thread at a time
        std::vector<CameraDevice> found;
        std::map<std::string, Known> known;
        if (!udev_.handle) return found;
        udev_enumerate* list = udev_enumerate_new(udev_.handle);
        udev_enumerate_add_match_subsystem(list, "video4linux");
        udev_enumerate_scan_devices(list);
        for (udev_list_entry* e = udev_enumerate_get_list_entry(list); e; e = udev_list_entry_get_next(e)) {
            udev_device* device = udev_device_new_from_syspath(udev_.handle, udev_list_entry_get_name(e));
            if (!device) continue;
            const char* node = udev_device_get_devnode(device);
            if (node) {
                // The node is opened just long enough to identify it; one that cannot be opened is
                // left out of the list.
                const int fd = io_->open(node);
                if (fd >= 0) {
                    const auto identity = identify(*io_, fd);
                    io_->close(fd);
                    if (identity && identity->captures) {
                        // ID_PATH describes where the camera is plugged in, so the id does not
                        // depend on the node number. Without it the driver's bus text serves, and
                        // a camera with neither is skipped.
                        CameraDevice camera{property(device, "ID_PATH").value_or(identity->bus),
                                            identity->card, false};
                        if (!camera.id.empty()) {
                            // Recorded before the push below moves the strings out of `camera`.
                            known[node] = {camera.id, camera.name};
                            found.push_back(std::move(camera));
                        }
                    }
                }
            }
            udev_device_unref(device);
        }
        udev_enumerate_unref(list);
        // Taken after the slow probing, so lookups are not held up by it and see either the old
        // map or the complete new one.
        std::lock_guard lock(knownLock_);
        known_ = std::move(known);
        return found;
    }

    void
    watch(std::function<void()> connected,
          std::function<void(std::optional<std::string>, std::optional<std::string>)> disconnected) override {
        if (monitor_ || !udev_.handle) return;
        // The "udev" source delivers events after udev has processed them, so the properties read
        // in the handler are filled in.
        monitor_ = udev_monitor_new_from_netlink(udev_.handle, "udev");
        if (!monitor_) return;
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr);
        if (udev_monitor_enable_receiving(monitor_) < 0) return;
        // Qt delivers the notifier on the thread that calls watch(), which needs an event loop;
        // both callbacks run there.
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [this, connected, disconnected] {
            udev_device* device = udev_monitor_receive_device(monitor_);
            if (!device) return;
            const std::string action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
            const char* node = udev_device_get_devnode(device);
            std::optional<std::string> id = property(device, "ID_PATH");
            std::optional<std::string> name = property(device, "ID_V4L_PRODUCT");
            // An unplugged node can no longer be identified, so the last listing supplies the id
            // and name. They then match what devices() reported, including a camera listed by its
            // bus text for want of ID_PATH.
            if (node) {
                std::lock_guard lock(knownLock_);
                if (const auto k = known_.find(node); k != known_.end()) {
                    id = k->second.id;
                    name = k->second.name;
                }
            }
            // `id` and `name` are copies, so the device can go now. knownLock_ is already released
            // too, which lets a callback call devices() without deadlocking.
            udev_device_unref(device);
            if (action == "add")
                connected();
            else if (action == "remove")
                disconnected(id, name);
        });
    }

    Expected<std::unique_ptr<CameraSession>, ScanCameraError> open(const std::string& id,
                                                                   bool color) override {
        const std::string node = listedNode(id);
        if (node.empty()) return Unexpected{ScanCameraError{ScanCameraError::deviceNotFound, {}}};
        auto device = V4l2Device::open(io_, node, color);
        if (!device) return Unexpected{device.error()};
        return std::unique_ptr<CameraSession>(std::move(device.value()));
    }

    std::vector<CameraControl> framingControls(const std::string& id) override {
        std::vector<CameraControl> controls;
        // The velmo:: prefix is needed: inside the class the plain name finds this method and
        // hides the free function.
        withDevice(id, [&](int fd) { controls = velmo::framingControls(*io_, fd); });
        return controls;
    }

    bool setFramingControl(const std::string& id, std::uint32_t control, int value) override {
        bool set = false;
        withDevice(id, [&](int fd) { set = velmo::setFramingControl(*io_, fd, control, value); });
        return set;
    }

private:
    // The device node of camera `id`, listing the cameras afresh; empty when it is gone.
    std::string listedNode(const std::string& id) {
        // Called for its effect on known_; the returned list is not needed.
        devices();
        return knownNode(id);
    }
    // The device node of camera `id` in the last listing (a camera is listed when it opens, and
    // every plug and unplug lists them again), listing afresh only when it is not there.
    std::string nodeOf(const std::string& id) {
        if (std::string node = knownNode(id); !node.empty()) return node;
        return listedNode(id);
    }
    std::string knownNode(const std::string& id) {
        // Should two nodes share an id, the first path in string order wins: /dev/video0 before
        // /dev/video1, but /dev/video10 before /dev/video2.
        std::lock_guard lock(knownLock_);
        for (const auto& [path, k] : known_)
            if (k.id == id) return path;
        return {};
    }
    // Controls can be read and set beside a running capture, through a descriptor of their own.
    template<class Use> void withDevice(const std::string& id, Use use) {
        // When the camera is gone or cannot be opened, `use` is not called and the caller's
        // initial value, an empty list or false, stands.
        const std::string node = nodeOf(id);
        if (node.empty()) return;
        const int fd = io_->open(node);
        if (fd < 0) return;
        use(fd);
        io_->close(fd);
    }

    struct Known {
        std::string id;
        std::string name;
    };
    // Held for a whole listing. devices() takes knownLock_ while holding it, so code holding
    // knownLock_ must not call devices().
    std::mutex udevLock_;
    Udev udev_;
    std::shared_ptr<V4l2Io> io_ = libv4l2Io();
    std::mutex knownLock_; // devices() runs on the session thread too
    std::map<std::string, Known> known_;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace

std::shared_ptr<CameraBackend> systemCameras() {
    return std::make_shared<SystemCameras>();
}

} // namespace velmo
