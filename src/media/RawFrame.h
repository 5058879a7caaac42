#pragma once
// One picture as a camera hands it over, before any conversion: the device's pixel format
// (a V4L2 fourcc), its size, the stride of its first plane and its bytes.

#include <cstdint>
#include <span>

namespace velmo {

constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The capture formats Velmo reads, by their V4L2 codes.
namespace PixelFormat {
constexpr std::uint32_t grey = fourcc('G', 'R', 'E', 'Y');
constexpr std::uint32_t nv12 = fourcc('N', 'V', '1', '2');
constexpr std::uint32_t nv21 = fourcc('N', 'V', '2', '1');
constexpr std::uint32_t yu12 = fourcc('Y', 'U', '1', '2');
constexpr std::uint32_t yv12 = fourcc('Y', 'V', '1', '2');
constexpr std::uint32_t yuyv = fourcc('Y', 'U', 'Y', 'V');
constexpr std::uint32_t yvyu = fourcc('Y', 'V', 'Y', 'U');
constexpr std::uint32_t uyvy = fourcc('U', 'Y', 'V', 'Y');
constexpr std::uint32_t bgra = fourcc('A', 'R', '2', '4');  // blue, green, red, alpha in memory
constexpr std::uint32_t bgrx = fourcc('X', 'R', '2', '4');  // blue, green, red, padding
constexpr std::uint32_t bgr32 = fourcc('B', 'G', 'R', '4'); // the older name of the same layout
constexpr std::uint32_t bgr24 = fourcc('B', 'G', 'R', '3');
constexpr std::uint32_t mjpeg = fourcc('M', 'J', 'P', 'G');
constexpr std::uint32_t jpeg = fourcc('J', 'P', 'E', 'G');
} // namespace PixelFormat

struct RawFrame {
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;                // of plane 0; compressed formats: unused
    std::span<const std::uint8_t> bytes; // every plane, one after the other
    bool fullRange = true;               // luma spans 0–255 rather than 16–235
};

} // namespace velmo
