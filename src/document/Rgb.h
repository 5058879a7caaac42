#pragma once
// An sRGB colour of three 32-bit components in 0 to 1.

namespace velmo {

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
    bool operator==(const Rgb&) const = default;
};

} // namespace velmo
