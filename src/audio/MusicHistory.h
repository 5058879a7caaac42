#pragma once
// The last half second of shaped sound, one frame per 1/30 s tick, from which each surface draws its
// scrolling curves.

#include "audio/MusicFrame.h"
#include "document/Kinds.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velmo {

struct MusicHistory {
    static constexpr std::size_t binCount = 16;
    static constexpr double ticksPerSecond = 30;

    using Curve = std::array<float, binCount>;

    // Newest first.
    std::array<MusicFrame, binCount> bins{};
    // The tick (time × 30, truncated) of bins[0]; none until the first record.
    std::optional<std::int64_t> tick;
    // How far the last recorded time lies into its tick, 0 to 1.
    float fraction = 0;

    // Makes the frame the newest bin, shifting the others by the ticks elapsed since the last record.
    // A gap of binCount ticks or more, or a clock running backwards, clears the history first. Within
    // one tick the newest bin keeps the larger onset, so a short attack is not lost.
    void record(const MusicFrame& frame, double time);

    // Bass, mid and high curves: point 0 is the current frame's band, point j bin j shaped by the
    // drive, moved towards its newer neighbour by `fraction` so the curves scroll smoothly.
    std::array<Curve, 3> spectrum(SoundDrive drive, float amount, const MusicFrame& current) const;
    // One curve of the driving signal, starting at the current frame's onset.
    Curve trail(SoundDrive drive, float amount, const MusicFrame& current) const;

    // The current frame a surface's curves start from: the full mix adjusted by the amount, or for a
    // single drive a frame whose five values all carry amount × the driven value, with a still wave.
    static MusicFrame current(SoundDrive drive, float amount, const MusicFrame& frame);

    bool operator==(const MusicHistory&) const = default;
};

} // namespace velmo
