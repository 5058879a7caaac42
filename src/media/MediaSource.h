#pragma once
// The player of one surface's movie or image sequence.

#include "media/PixelBuffer.h"

#include <array>

namespace velmo {

class MediaSource {
public:
    // The picture to show at host time `time`, or none while there is no picture (loading, failed,
    // no file). The same buffer again means the picture has not changed. Playback is not built
    // yet: a source has no picture.
    PixelBufferRef frame([[maybe_unused]] double time) const { return nullptr; }

    // How the stored picture is turned for display, as the 2 × 2 matrix (a, b, c, d) that takes
    // stored pixel offsets to displayed ones: (1, 0, 0, 1) unturned.
    std::array<float, 4> orientation{1, 0, 0, 1};
};

} // namespace velmo
