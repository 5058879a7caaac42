#pragma once
// One analysed moment of sound, as the analyser hands it to the renderer and the effects read it.

#include <array>

namespace velmo {

struct MusicFrame {
    // 0 to 1. The renderer, the particles, the simulation and the backgrounds read these five, in this
    // order at the start of the value.
    float level = 0;
    float bass = 0;
    float mid = 0;
    float high = 0;
    float onset = 0;
    // A short stretch of the waveform, -1 to 1.
    std::array<float, 16> wave{};

    // The sensitivity curve: plain scaling for gains up to 1; above 1 small values are boosted and
    // everything saturates towards 1 in magnitude, so 1 stays 1 and the waveform keeps its sign.
    MusicFrame adjusted(float gain) const;

    bool operator==(const MusicFrame&) const = default;
};

static_assert(sizeof(MusicFrame) == 21 * sizeof(float), "MusicFrame is uploaded as 21 packed floats");

} // namespace velmo
