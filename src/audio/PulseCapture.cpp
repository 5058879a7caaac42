/*
 * Opens a record stream on the sound server and passes its fragments to a handler. The opening
 * thread starts an event thread, then connects, looks up the default device and starts the stream
 * in turn, sleeping on the loop's condition until a callback signals. Both threads share the
 * object's state under the loop's lock, which the event thread holds while it runs callbacks. Once
 * open, fragments flow from the read callback to the handler, while state changes and server
 * events lead to a single change notice. Destruction stops the thread before anything is released.
 */
#include "audio/PulseCapture.h"

#include <limits>
#include <pulse/pulseaudio.h>

namespace velmo {

namespace {

// How long a connection, a query or the stream's start may take before the capture gives up.
constexpr pa_usec_t patience = 3 * PA_USEC_PER_SEC;
// The fragment asked for: short enough that the analyser sees every beat.
constexpr pa_usec_t fragment = 10 * PA_USEC_PER_MSEC;

// What a query found about one device.
struct DeviceInfo {
    bool done = false;
    bool found = false;
    bool monitor = false;
    std::string name;
    std::string monitorSource;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// Filled by the server query on the event thread while connect() waits; done tells an answer from
// an operation that ended without one.
struct ServerNames {
    bool done = false;
    std::string source;
    std::string sink;
};

// Copies the string, since the server's info structures last only for the callback, and turns null
// into empty so callers need a single test.
std::string text(const char* s) {
    return s ? s : "";
}

// Wakes the thread sleeping in waitFor(). The 0 means the event thread does not wait for the woken
// thread to acknowledge.
void signal(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// The answer to a source or sink query by name: one entry, then the end of the list (or an error).
template<class Info> void found(pa_context*, const Info* device, int eol, void* data) {
    auto* query = static_cast<std::pair<DeviceInfo*, PulseCapture*>*>(data);
    DeviceInfo& info = *query->first;
    // A nonzero eol carries no device: positive marks the end of the list, negative an error. In
    // the error case found stays false, which connect() reports as no input device.
    if (eol != 0 || !device) {
        info.done = true;
        signal(query->second->loop());
        return;
    }
    info.found = true;
    // A source is recorded directly, so its own name and whether it is a monitor matter; for a
    // sink the name of its monitor source is needed instead.
    if constexpr (std::is_same_v<Info, pa_source_info>) {
        info.monitor = device->monitor_of_sink != PA_INVALID_INDEX;
        info.name = text(device->name);
    } else {
        info.monitorSource = text(device->monitor_source_name);
    }
    info.spec = device->sample_spec;
    info.map = device->channel_map;
}

} // namespace

PulseCapture::PulseCapture(Device device, AudioBufferHandler receive, std::function<void()> changed)
    : device_(device), receive_(std::move(receive)), changed_(std::move(changed)) {}

Expected<std::unique_ptr<PulseCapture>, CaptureFailure> PulseCapture::open(Device device,
                                                                           const std::string& streamName,
                                                                           AudioBufferHandler receive,
                                                                           std::function<void()> changed) {
    // The constructor is private, which rules out make_unique. From here on an early return
    // destroys the capture, and the destructor copes with whichever parts exist.
    std::unique_ptr<PulseCapture> capture(new PulseCapture(device, std::move(receive), std::move(changed)));
    capture->loop_ = pa_threaded_mainloop_new();
    if (!capture->loop_)
        return Unexpected{CaptureFailure{std::nullopt, PA_ERR_INTERNAL, pa_strerror(PA_ERR_INTERNAL)}};
    if (pa_threaded_mainloop_start(capture->loop_) < 0)
        return Unexpected{CaptureFailure{std::nullopt, PA_ERR_INTERNAL, pa_strerror(PA_ERR_INTERNAL)}};
    // Set only after the thread has started, so the destructor does not try to stop one that never
    // ran.
    capture->running_ = true;
    pa_threaded_mainloop_lock(capture->loop_);
    auto failure = capture->connect(streamName);
    // Must come before a failed capture is destroyed on return: the destructor takes this lock
    // itself, and the loop may not be stopped while its caller holds it.
    pa_threaded_mainloop_unlock(capture->loop_);
    if (failure) return Unexpected{std::move(*failure)};
    return capture;
}

// Call with the loop's lock held and never from the event thread. The wait gives up the lock while
// sleeping, which lets callbacks run. A wake-up may concern something else, so the condition is
// tested again each time; the last test lets a result that arrives together with the timeout count
// as success.
template<class Done> bool PulseCapture::waitFor(Done done) {
    while (!done() && !timedOut_)
        pa_threaded_mainloop_wait(loop_);
    return done();
}

CaptureFailure PulseCapture::serverFailure() const {
    int code = context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL;
    // A timeout leaves no error on the context, so it is told apart here by the flag the deadline
    // timer sets.
    if (code == PA_OK) code = timedOut_ ? PA_ERR_TIMEOUT : PA_ERR_UNKNOWN;
    return {std::nullopt, code, pa_strerror(code)};
}

std::optional<CaptureFailure> PulseCapture::connect(const std::string& streamName) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Velmo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "velmo");
    context_ = pa_context_new_with_proplist(api, "Velmo", props);
    pa_proplist_free(props);
    if (!context_) return CaptureFailure{std::nullopt, PA_ERR_INTERNAL, pa_strerror(PA_ERR_INTERNAL)};
    // Installed before connecting so that no state change goes by without waking the wait below.
    pa_context_set_state_callback(context_, &PulseCapture::contextState, this);
    // A desktop runs its sound server already; the program never starts one of its own.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return serverFailure();

    // One timer covers all the waits in this function together, so a slow connection leaves less
    // time for the queries and the stream.
    deadline_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + patience,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* capture = static_cast<PulseCapture*>(self);
            capture->timedOut_ = true;
            signal(capture->loop_);
        },
        this);
    // Frees the timer on every way out, while open() still holds the lock; otherwise it could fire
    // after a successful start.
    struct Deadline {
        PulseCapture* capture;
        pa_mainloop_api* api;
        ~Deadline() {
            if (capture->deadline_) api->time_free(capture->deadline_);
            capture->deadline_ = nullptr;
        }
    } deadline{this, api};

    // Failed and terminated states also end the wait, which is why the caller checks for READY
    // afterwards.
    const auto contextSettled = [this] {
        const auto state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!waitFor(contextSettled) || pa_context_get_state(context_) != PA_CONTEXT_READY)
        return serverFailure();

    // Waits for an operation and drops its reference; a null operation means the request could not
    // be made.
    const auto finish = [this](pa_operation* op) {
        if (!op) return false;
        const bool done = waitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        // The callbacks write into local variables of connect(), so an unanswered query must be
        // cancelled before those go out of scope.
        if (!done) pa_operation_cancel(op);
        pa_operation_unref(op);
        return done;
    };

    ServerNames names;
    auto serverQuery = [](pa_context*, const pa_server_info* info, void* data) {
        auto* found = static_cast<std::pair<ServerNames*, PulseCapture*>*>(data);
        if (info) {
            found->first->source = text(info->default_source_name);
            found->first->sink = text(info->default_sink_name);
        }
        // Set even when info is null; the names then stay empty and the capture ends with
        // noInputDevice.
        found->first->done = true;
        signal(found->second->loop_);
    };
    std::pair<ServerNames*, PulseCapture*> serverTarget{&names, this};
    if (!finish(pa_context_get_server_info(context_, serverQuery, &serverTarget)) || !names.done)
        return serverFailure();

    DeviceInfo info;
    std::pair<DeviceInfo*, PulseCapture*> target{&info, this};
    if (device_ == Device::defaultSource) {
        defaultName_ = names.source;
        if (names.source.empty()) return CaptureFailure::of(AudioInputError::noInputDevice);
        if (!finish(pa_context_get_source_info_by_name(context_, names.source.c_str(), &found<pa_source_info>,
                                                       &target)))
            return serverFailure();
        if (!info.found || info.monitor) return CaptureFailure::of(AudioInputError::noInputDevice);
        sourceName_ = info.name;
    } else {
        // The names differ here: the sink's name is kept to notice a new default, while the stream
        // reads the sink's monitor source.
        defaultName_ = names.sink;
        if (names.sink.empty()) return CaptureFailure::of(AudioInputError::noInputDevice);
        if (!finish(pa_context_get_sink_info_by_name(context_, names.sink.c_str(), &found<pa_sink_info>,
                                                     &target)))
            return serverFailure();
        if (!info.found || info.monitorSource.empty())
            return CaptureFailure::of(AudioInputError::noInputDevice);
        sourceName_ = info.monitorSource;
    }

    // The device's own rate and channels, as floats; the server converts.
    pa_sample_spec spec = info.spec;
    // Only the format is replaced. The validity check also guarantees a nonzero frame size, by
    // which readable() divides.
    spec.format = PA_SAMPLE_FLOAT32NE;
    if (!pa_sample_spec_valid(&spec)) return CaptureFailure::of(AudioInputError::noInputDevice);
    pa_channel_map map = info.map;
    // Stream creation refuses a map whose channel count differs from the spec, so a default layout
    // is built instead.
    if (!pa_channel_map_valid(&map) || map.channels != spec.channels)
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    format_ = {double(spec.rate), int(spec.channels), AudioSampleFormat::float32, true};
    frameBytes_ = pa_frame_size(&spec);

    stream_ = pa_stream_new(context_, streamName.c_str(), &spec, &map);
    if (!stream_) return serverFailure();
    pa_stream_set_state_callback(stream_, &PulseCapture::streamState, this);
    pa_stream_set_read_callback(stream_, &PulseCapture::readable, this);
    pa_buffer_attr attr;
    // The maximum value leaves a field to the server; for recording only maxlength and fragsize
    // count.
    attr.maxlength = std::numeric_limits<std::uint32_t>::max();
    attr.tlength = std::numeric_limits<std::uint32_t>::max();
    attr.prebuf = std::numeric_limits<std::uint32_t>::max();
    attr.minreq = std::numeric_limits<std::uint32_t>::max();
    // At 48000 Hz in stereo, 10 ms is 480 frames of 8 bytes, or 3840 bytes.
    // PA_STREAM_ADJUST_LATENCY below asks the server to fit the device's latency to this size.
    attr.fragsize = std::uint32_t(pa_usec_to_bytes(fragment, &spec));
    // A device switch is followed by a restart on the new default, never by a silent move.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, sourceName_.c_str(), &attr, flags) < 0) return serverFailure();
    const auto streamSettled = [this] {
        const auto state = pa_stream_get_state(stream_);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    };
    if (!waitFor(streamSettled) || pa_stream_get_state(stream_) != PA_STREAM_READY) return serverFailure();

    pa_context_set_subscribe_callback(
        context_,
        [](pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
            serverEvent(context, int(type), index, self);
        },
        this);
    // Nobody waits for this operation; dropping the reference does not cancel it.
    if (pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
        pa_operation_unref(op);
    // Set while the lock is still held, so the event thread sees it only once the whole setup is
    // in place.
    open_ = true;
    return std::nullopt;
}

// Must not run on the connection's thread, so neither handler may destroy the capture: stopping
// waits for that thread to end.
PulseCapture::~PulseCapture() {
    if (!loop_) return;
    if (running_) {
        pa_threaded_mainloop_lock(loop_);
        // Silences both handlers for callbacks that still run before the loop stops.
        closing_ = true;
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
    }
    // The thread is gone, so no lock is needed. Callbacks are removed first because disconnecting
    // changes the state and would call them. The stream goes before its context, and the loop
    // last, since both use it.
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
}

// Runs on the event thread. Losing the server can fail both stream and context, and the flag, set
// before the call, reduces that to one notice.
void PulseCapture::notifyChanged() {
    if (!open_ || closing_ || notified_) return;
    notified_ = true;
    if (changed_) changed_();
}

// Wakes the opener on every change, good or bad, so its wait can test the new state.
void PulseCapture::contextState(pa_context* context, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    signal(capture->loop_);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) capture->notifyChanged();
}

void PulseCapture::streamState(pa_stream* stream, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    signal(capture->loop_);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) capture->notifyChanged();
}

void PulseCapture::serverEvent(pa_context* context, int type, std::uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER) return;
    // The server changed: see whether the default this capture follows is still the same device.
    auto query = [](pa_context*, const pa_server_info* info, void* data) {
        auto* capture = static_cast<PulseCapture*>(data);
        if (!info) return;
        const std::string now = text(capture->device_ == Device::defaultSource ? info->default_source_name
                                                                               : info->default_sink_name);
        // Server events also come for other changes, such as a new default output while a
        // microphone is captured; comparing names filters those out.
        if (now != capture->defaultName_) capture->notifyChanged();
    };
    if (pa_operation* op = pa_context_get_server_info(context, query, self)) pa_operation_unref(op);
}

void PulseCapture::readable(pa_stream* stream, std::size_t, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    // One callback may stand for several queued fragments, so the queue is drained.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Zero bytes means the queue is empty, and nothing may be dropped then.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        // A hole (no data) is skipped; a fragment is handed over whole frames at a time.
        if (data && !capture->closing_) {
            const auto usable =
                std::uint32_t(std::min<std::size_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
            const std::int64_t frames = std::int64_t(usable / capture->frameBytes_);
            if (frames >= 1) {
                const AudioBuffer buffer{std::uint32_t(capture->format_.channelCount), usable, data};
                // The data pointer is valid only until the drop below, so the handler must use or
                // copy the samples before it returns.
                capture->receive_(AudioBufferList{{&buffer, 1}}, frames, capture->format_);
            }
        }
        // Needed for holes as well, or the next peek would return the same fragment again.
        pa_stream_drop(stream);
    }
}

} // namespace velmo
