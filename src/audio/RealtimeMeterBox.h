#pragma once
// Where a capture source's real-time thread leaves what it heard: an analyser and the last frame
// with its time. The capture thread only ever tries the two locks (a busy analyser drops the
// buffer, a busy snapshot skips the update); the main thread takes one for a copy.

#include "audio/AudioSignalAnalyzer.h"

#include <cstdint>
#include <mutex>

namespace velmo {

// Nanoseconds of CLOCK_MONOTONIC, the clock of the meter snapshots and of the frame drivers.
std::uint64_t monotonicNanoseconds();

struct MeterSnapshot {
    MusicFrame frame;
    // When the frame was analysed; 0 until the first one.
    std::uint64_t lastUpdateUptime = 0;

    bool operator==(const MeterSnapshot&) const = default;
};

class RealtimeMeterBox {
public:
    // The capture thread's handler: analyses one buffer and stamps the frame. Never blocks or
    // allocates.
    void feed(const AudioBufferList& buffers, std::int64_t frames, const AudioStreamFormat& format) noexcept;

    MeterSnapshot snapshot() const;

private:
    std::mutex analyzerLock_;
    AudioSignalAnalyzer analyzer_;
    mutable std::mutex snapshotLock_;
    MeterSnapshot snapshot_;
};

} // namespace velmo
