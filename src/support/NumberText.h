#pragma once
// Number texts that read back as exactly the same value: a 32-bit float is written from its own
// shortest text ("0.16", not the 0.1599999964237213 of its widened double).

#include <charconv>
#include <string>

namespace velmo {

template<class Number> void appendShortest(std::string& out, Number value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace velmo
