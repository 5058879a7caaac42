#pragma once
// Adaptive normalising of the analyser's bands, so quiet and loud music move the effects alike: each
// band is measured against its own recent floor and peak.

#include "audio/MusicFrame.h"

#include <array>
#include <optional>

namespace velmo {

struct MusicDynamics {
    // Per band (bass, mid, high): a noise floor that rises slowly and is capped quickly, and a
    // decaying peak.
    std::array<float, 3> floor{};
    std::array<float, 3> peak{};
    // Time of the last call, seconds.
    std::optional<double> previous;

    // The frame with bass, mid and high rescaled to their recent range and the onset boosted, each
    // capped at 1; level and wave pass through. A pause longer than 0.4 s, a clock running backwards
    // or a silent frame starts the floor and peak afresh.
    MusicFrame process(const MusicFrame& frame, double time);

    bool operator==(const MusicDynamics&) const = default;
};

} // namespace velmo
