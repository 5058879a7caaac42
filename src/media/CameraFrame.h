#pragma once
// One captured camera image: grey values for the scanner, or the colour picture for the live feed.

#include "media/PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmo {

// The camera's picture as it came from the capture.
struct ColorSample {
    PixelBufferRef buffer;

    bool operator==(const ColorSample&) const = default;
};

struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luma; // grey frames: width × height bytes, top row first; colour frames: empty
    double time = 0;                // host seconds at arrival
    std::optional<ColorSample> color;

    bool operator==(const CameraFrame&) const = default;
};

} // namespace velmo
