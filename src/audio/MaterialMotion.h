#pragma once
// Each effect's own inertia: bass, mid, high and onset pass through two equal first-order lags in
// cascade, which moves them smoothly and never overshoots.

#include "audio/MusicFrame.h"
#include "document/Effect.h"

#include <array>
#include <optional>

namespace velmo {

struct MaterialMotion {
    // Lanes: bass, mid, high, onset.
    using Lanes = std::array<float, 4>;

    // The visible values after both lags, 0 to 1.
    Lanes body{};
    // The first lag's value (not clamped).
    Lanes force{};
    // Time of the last update, seconds.
    std::optional<double> previous;

    // The effect's time constants in seconds, per lane; none for the effects that follow sound
    // unfiltered.
    static std::optional<Lanes> timeConstants(Effect effect);

    // The frame with bass, mid, high and onset smoothed for the effect; level and wave pass through.
    // A pause longer than 0.4 s or a clock running backwards starts from rest. Effects without time
    // constants get the frame back untouched and leave the state alone.
    MusicFrame update(const MusicFrame& frame, Effect effect, double time);

    bool operator==(const MaterialMotion&) const = default;
};

} // namespace velmo
