#pragma once
// One decoded picture as the camera and the media players hand it on: 8-bit BGRA, rows top first.
// Shared by pointer: the same buffer object again means the picture has not changed.

#include <cstdint>
#include <memory>
#include <vector>

namespace velmo {

struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;             // at least 4 × width
    std::vector<std::uint8_t> bytes; // bytesPerRow × height, blue, green, red, alpha
    bool straightAlpha = false;      // alpha is not premultiplied into the colour

    bool operator==(const PixelBuffer&) const = default;
};

using PixelBufferRef = std::shared_ptr<const PixelBuffer>;

} // namespace velmo
