#pragma once
// What an animated image stores about its frames, read from the file's own bytes: the delay of
// each frame of a GIF (graphic control extensions) and of an animated PNG (fcTL chunks), and the
// picture turn a movie's display matrix asks for. Plain byte parsers: any input is safe.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

// One entry per image of the file, in order: the stored delay in seconds, or none when the
// image has no delay of its own. None when the bytes are not a well-formed file of the kind.
std::optional<std::vector<std::optional<double>>> gifDelays(std::span<const std::uint8_t> bytes);
// Animated PNG: one entry per frame (fcTL); none for a PNG that is not animated or is damaged.
std::optional<std::vector<std::optional<double>>> apngDelays(std::span<const std::uint8_t> bytes);

// The time a frame stays up: the stored delay when it is at least 0.01 s, otherwise 0.1 s.
double frameDelay(std::optional<double> stored);

// The turn of a movie's 3 × 3 display matrix (16.16 fixed point, row-major as stored) as the
// 2 × 2 matrix (a, b, c, d): kept only when it is a rotation by a multiple of 90 degrees or a
// mirroring, within 0.001; otherwise (1, 0, 0, 1).
std::array<float, 4> orientationOf(std::span<const std::int32_t, 9> matrix);

} // namespace velmo
