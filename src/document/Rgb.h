#pragma once
// An sRGB colour of three 32-bit components in 0 to 1.

namespace velmo {

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
    bool operator==(const Rgb&) const = default;

    // Every component within 0 to 1, as a stored colour must be.
    bool valid() const { return r >= 0 && r <= 1 && g >= 0 && g <= 1 && b >= 0 && b <= 1; }
};

} // namespace velmo
