/*
 * Reduces a camera picture to one tightly packed grey byte per pixel. extract maps the format to a
 * Layout, which fixes where the luminance bytes lie or, for BGR pictures, that they must be
 * computed; it then checks that the buffer covers the rows it will read and fills the frame.
 * Video-range luma finally goes through videoRangeLUT, a shared table built once.
 */
#include "media/LumaExtractor.h"

#include <algorithm>
#include <cstring>

namespace velmo::LumaExtractor {
namespace {

enum class Layout { plane, evenBytes, oddBytes, bgr4, bgr3, none };

// The planar formats grouped here begin with a full-size luma plane, so one copy serves them all
// and the chroma after it is not read.
Layout layoutOf(std::uint32_t format) {
    using namespace PixelFormat;
    switch (format) {
    case grey:
    case nv12:
    case nv21:
    case yu12:
    case yv12:
        return Layout::plane;
    case yuyv:
    case yvyu:
        return Layout::evenBytes;
    case uyvy:
        return Layout::oddBytes;
    case bgra:
    case bgrx:
    case bgr32:
        return Layout::bgr4;
    case bgr24:
        return Layout::bgr3;
    default:
        return Layout::none;
    }
}

int bytesPerPixel(Layout layout) {
    switch (layout) {
    case Layout::plane:
        return 1;
    case Layout::evenBytes:
    case Layout::oddBytes:
        return 2;
    case Layout::bgr3:
        return 3;
    case Layout::bgr4:
        return 4;
    case Layout::none:
        break;
    }
    return 0;
}

// Rec. 709 weights on blue, green and red, rounded to nearest.
std::uint8_t weighted(const std::uint8_t* bgr) {
    // The weights sum to 10000, and 5000 is half of that: pure red gives (2126 × 255 + 5000) /
    // 10000 = 54, white 255.
    return std::uint8_t((722u * bgr[0] + 7152u * bgr[1] + 2126u * bgr[2] + 5000u) / 10000u);
}

} // namespace

const std::array<std::uint8_t, 256>& videoRangeLUT() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const int scaled = 255 * (i - 16);
            // Adding 109, half of 219, before dividing rounds to nearest: entry 126 is (28050 +
            // 109) / 219 = 128. For 15 the sum is -146, which truncates to 0, so no negative value
            // reaches the cast.
            t[std::size_t(i)] = scaled < -327 ? 0 : scaled > 55954 ? 255 : std::uint8_t((scaled + 109) / 219);
        }
        return t;
    }();
    return table;
}

std::optional<CameraFrame> extract(const RawFrame& raw, double time) {
    const Layout layout = layoutOf(raw.format);
    if (layout == Layout::none || raw.width <= 0 || raw.height <= 0) return std::nullopt;
    const auto width = std::size_t(raw.width);
    const auto height = std::size_t(raw.height);
    // A negative stride becomes 0 here and fails the row test below, instead of wrapping to a huge
    // size.
    const auto stride = std::size_t(std::max(raw.bytesPerLine, 0));
    if (stride < width * std::size_t(bytesPerPixel(layout))) return std::nullopt;
    // The last row needs only its pixels, not its padding.
    if (raw.bytes.size() < stride * (height - 1) + width * std::size_t(bytesPerPixel(layout)))
        return std::nullopt;

    CameraFrame frame;
    frame.width = raw.width;
    frame.height = raw.height;
    frame.time = time;
    frame.luma.resize(width * height);
    std::uint8_t* out = frame.luma.data();
    const std::uint8_t* in = raw.bytes.data();
    switch (layout) {
    case Layout::plane:
        if (stride == width)
            std::memcpy(out, in, width * height);
        else
            for (std::size_t y = 0; y < height; ++y)
                std::memcpy(out + y * width, in + y * stride, width);
        break;
    case Layout::evenBytes:
    case Layout::oddBytes: {
        // Luma bytes alternate with chroma: pixel 3 of uyvy is at byte 1 + 2 × 3 = 7.
        const std::size_t first = layout == Layout::oddBytes ? 1 : 0;
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = in + y * stride + first;
            for (std::size_t x = 0; x < width; ++x)
                out[y * width + x] = row[2 * x];
        }
        break;
    }
    case Layout::bgr4:
    case Layout::bgr3: {
        const std::size_t step = std::size_t(bytesPerPixel(layout));
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = in + y * stride;
            for (std::size_t x = 0; x < width; ++x)
                out[y * width + x] = weighted(row + step * x);
        }
        // Colour pictures are always full range.
        return frame;
    }
    case Layout::none:
        return std::nullopt;
    }
    if (!raw.fullRange) {
        const auto& lut = videoRangeLUT();
        for (auto& v : frame.luma)
            v = lut[v];
    }
    return frame;
}

} // namespace velmo::LumaExtractor
