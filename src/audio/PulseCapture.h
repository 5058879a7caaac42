#pragma once
// One record stream from the sound server (PulseAudio, or PipeWire speaking its protocol) on a
// connection of its own with its own event thread: the default source, or the monitor of the
// default output. Samples arrive as interleaved 32-bit floats in fragments of about 10 ms.

#include "audio/AudioCapture.h"
#include "support/Expected.h"

#include <functional>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace velmo {

class PulseCapture {
public:
    enum class Device {
        // The default source; a monitor of an output as the default counts as no input device.
        defaultSource,
        // What the default output plays.
        defaultOutputMonitor,
    };

    // Connects and starts the stream, waiting at most a few seconds. `receive` runs on the
    // connection's thread for every fragment holding at least one whole frame; `changed` runs there
    // once when the captured device stops being the one wanted (the default changed, the device or
    // the server went away).
    static Expected<std::unique_ptr<PulseCapture>, CaptureFailure> open(Device device,
                                                                        const std::string& streamName,
                                                                        AudioBufferHandler receive,
                                                                        std::function<void()> changed);
    // Stops the thread and closes the connection; no handler runs afterwards.
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    const AudioStreamFormat& format() const { return format_; }
    pa_threaded_mainloop* loop() const { return loop_; }
    // The source the stream reads.
    const std::string& sourceName() const { return sourceName_; }

private:
    PulseCapture(Device device, AudioBufferHandler receive, std::function<void()> changed);
    std::optional<CaptureFailure> connect(const std::string& streamName);
    template<class Done> bool waitFor(Done done);
    CaptureFailure serverFailure() const;
    void notifyChanged();

    static void contextState(pa_context* context, void* self);
    static void streamState(pa_stream* stream, void* self);
    static void readable(pa_stream* stream, std::size_t bytes, void* self);
    static void serverEvent(pa_context* context, int type, std::uint32_t index, void* self);

    Device device_;
    AudioBufferHandler receive_;
    std::function<void()> changed_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* deadline_ = nullptr;
    bool running_ = false;
    bool timedOut_ = false;
    // Set once the stream runs; before that, failures are the opener's to report.
    bool open_ = false;
    bool closing_ = false;
    bool notified_ = false;
    // The default device's name when the capture was opened: a different default is a change.
    std::string defaultName_;
    std::string sourceName_;
    AudioStreamFormat format_;
    std::size_t frameBytes_ = 0;
};

} // namespace velmo
