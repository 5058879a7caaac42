/*
 * Walks the raw bytes of GIF and PNG files block by block to collect each frame's delay without
 * decoding pixels, and reduces a display matrix to a 2 × 2 turn. The two walkers return none when
 * the structure breaks, so a result also tells the caller which format it holds. An entry can be
 * empty or zero, and frameDelay turns such an entry into a usable time.
 */
#include "media/ImageDelays.h"

#include <cmath>
#include <cstring>

namespace velmo {
namespace {

std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

std::optional<std::vector<std::optional<double>>> gifDelays(std::span<const std::uint8_t> b) {
    if (b.size() < 13 || (std::memcmp(b.data(), "GIF87a", 6) != 0 && std::memcmp(b.data(), "GIF89a", 6) != 0))
        return std::nullopt;
    // The signature takes 6 bytes and the logical screen descriptor 7, so blocks start at 13 or
    // after the global colour table.
    std::size_t at = 13;
    const auto colourTable = [](std::uint8_t packed) -> std::size_t {
        // With packed 0x87 the table has 2 << 7 = 256 entries of 3 bytes, 768 in all.
        return (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
    };
    at += colourTable(b[10]);
    // Skips data sub-blocks, ending after the zero-length terminator; false when they run out.
    const auto skipBlocks = [&]() {
        while (at < b.size()) {
            const std::size_t length = b[at++];
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    std::vector<std::optional<double>> delays;
    std::optional<double> pending;
    while (at < b.size()) {
        const std::uint8_t kind = b[at++];
        if (kind == 0x3B) break; // trailer
        if (kind == 0x21) {
            if (at >= b.size()) return std::nullopt;
            const std::uint8_t label = b[at++];
            // `at` stays on the size byte so that skipBlocks can walk this block too; delay bytes
            // 0x2C 0x01 give 300 / 100 = 3 s.
            if (label == 0xF9 && at + 5 <= b.size() && b[at] >= 4)
                pending = (b[at + 2] | b[at + 3] << 8) / 100.0; // centiseconds, little-endian
            if (!skipBlocks()) return std::nullopt;
        } else if (kind == 0x2C) {
            if (at + 9 > b.size()) return std::nullopt;
            const std::uint8_t packed = b[at + 8];
            at += 9 + colourTable(packed);
            ++at; // LZW minimum code size
            if (at > b.size() || !skipBlocks()) return std::nullopt;
            // The delay belongs to one image, so it is cleared before the next.
            delays.push_back(pending);
            pending.reset();
        } else {
            return std::nullopt;
        }
    }
    // A file cut short after whole images still plays what it holds; one without images is none.
    if (delays.empty()) return std::nullopt;
    return delays;
}

std::optional<std::vector<std::optional<double>>> apngDelays(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), signature, 8) != 0) return std::nullopt;
    bool animated = false;
    std::vector<std::optional<double>> delays;
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        const std::uint32_t length = bigEndian(&b[at]);
        const std::uint8_t* type = &b[at + 4];
        // The loop condition keeps this subtraction from wrapping; 12 covers length, type and
        // checksum.
        if (length > b.size() - at - 12) return std::nullopt;
        const std::uint8_t* data = &b[at + 8];
        if (std::memcmp(type, "acTL", 4) == 0) animated = true;
        if (std::memcmp(type, "fcTL", 4) == 0) {
            if (length < 26) return std::nullopt;
            const unsigned numerator = unsigned(data[20]) << 8 | data[21];
            const unsigned denominator = unsigned(data[22]) << 8 | data[23];
            // A zero denominator counts as 100: 3 over 0 is stored as 0.03 s.
            delays.push_back(double(numerator) / double(denominator == 0 ? 100 : denominator));
        }
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + std::size_t(length);
    }
    if (!animated || delays.empty()) return std::nullopt;
    return delays;
}

double frameDelay(std::optional<double> stored) {
    return stored && *stored >= 0.01 ? *stored : 0.1;
}

std::array<float, 4> orientationOf(std::span<const std::int32_t, 9> m) {
    const std::array<float, 4> turn{float(m[0] / 65536.0), float(m[1] / 65536.0), float(m[3] / 65536.0),
                                    float(m[4] / 65536.0)};
    std::array<float, 4> rounded{};
    for (std::size_t i = 0; i < 4; ++i) {
        rounded[i] = std::round(turn[i]); // halves away from zero
        if (!(std::abs(turn[i] - rounded[i]) <= 0.001f)) return {1, 0, 0, 1};
    }
    // A quarter turn (0, 1, -1, 0) gives 1 and a mirroring (-1, 0, 0, 1) gives -1; scaling by 2
    // gives 4 and is refused.
    const float determinant = rounded[0] * rounded[3] - rounded[1] * rounded[2];
    if (determinant != 1 && determinant != -1) return {1, 0, 0, 1};
    return rounded;
}

} // namespace velmo
