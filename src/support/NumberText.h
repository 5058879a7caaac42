#pragma once
// Number texts: those that read back as exactly the same value, a 32-bit float written from its
// own shortest text ("0.16", not the 0.1599999964237213 of its widened double), and percentages.

#include <charconv>
#include <cmath>
#include <string>

namespace velmo {

template<class Number> void appendShortest(std::string& out, Number value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// value × 100 rounded to a whole number, halves away from zero, then "%": 0.125 -> "13%". Each
// overload multiplies in its own type, so a float and its widened double may round apart.
inline std::string percentText(float value) {
    return std::to_string(std::lround(value * 100)) + "%";
}
inline std::string percentText(double value) {
    return std::to_string(std::lround(value * 100)) + "%";
}

} // namespace velmo
