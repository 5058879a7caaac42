/*
 * Analyses buffers on the capture thread and publishes the newest frame for other threads to copy.
 * Separate locks keep a reader from holding up the analysis.
 */
#include "audio/RealtimeMeterBox.h"

#include <time.h>

namespace velmo {

std::uint64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

void RealtimeMeterBox::feed(const AudioBufferList& buffers, std::int64_t frames,
                            const AudioStreamFormat& format) noexcept {
    if (!analyzerLock_.try_lock()) return;
    const MusicFrame frame = analyzer_.processFrame(buffers, frames, format);
    analyzerLock_.unlock();
    // Taken after the analysis, so the stamp marks when the frame was ready.
    const std::uint64_t now = monotonicNanoseconds();
    if (!snapshotLock_.try_lock()) return;
    snapshot_ = {frame, now};
    snapshotLock_.unlock();
}

MeterSnapshot RealtimeMeterBox::snapshot() const {
    std::lock_guard lock(snapshotLock_);
    return snapshot_;
}

} // namespace velmo
