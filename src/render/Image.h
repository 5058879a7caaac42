#pragma once
// A small picture read back from the GPU: 8-bit RGBA with premultiplied alpha, top row first.

#include <cstdint>
#include <vector>

namespace velmo {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width × height × 4 bytes

    bool operator==(const Image&) const = default;
};

} // namespace velmo
