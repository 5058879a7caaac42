/*
 * Rescales bass, mid and high against a floor and a peak kept from call to call, and boosts the
 * onset. The time since the last call sets how far both move. Each band then mixes a share of its
 * raw value with its height above the floor, which a gate fades out near silence.
 */
#include "audio/MusicDynamics.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

constexpr float floorRise = 0.48f; // seconds
constexpr float floorHeadroom = 0.12f;
constexpr float peakFall = 1.45f; // seconds
constexpr float narrowestRange = 0.155f;
constexpr float gateStart = 0.035f;
constexpr float gateSlope = 6;
constexpr float longestGap = 0.4f;
constexpr float longestStep = 0.1f;

// How much of the raw band is kept and how much of its normalised value is added.
constexpr std::array<float, 3> rawShare{0.53f, 0.59f, 0.66f};
constexpr float normalisedShare = 0.66f;
constexpr float onsetBoost = 1.65f;

} // namespace

MusicFrame MusicDynamics::process(const MusicFrame& frame, double time) {
    const float dt = float(time - previous.value_or(time));
    previous = time;

    if (dt < 0 || dt > longestGap || frame == MusicFrame{}) {
        floor = {};
        peak = {};
    }
    // A late frame counts as at most 0.1 s, which moves the floor about 19 % of the way.
    const float s = std::clamp(dt, 0.0f, longestStep);
    const float rise = 1 - std::exp(-s / floorRise);
    const float fall = std::exp(-s / peakFall);

    const std::array<float, 3> v{frame.bass, frame.mid, frame.high};
    std::array<float, 3> out{};
    for (std::size_t b = 0; b < 3; ++b) {
        // A drop takes effect at once: a floor of 0.5 meeting the value 0.1 is capped at 0.22.
        floor[b] = std::min(floor[b] + (v[b] - floor[b]) * rise, v[b] + floorHeadroom);
        peak[b] = std::max(v[b], peak[b] * fall);
        // The minimum keeps a steady band from dividing by nearly zero.
        const float range = std::max(peak[b] - floor[b], narrowestRange);
        const float above = std::max(v[b] - floor[b], 0.0f);
        // Closed up to 0.035, fully open from about 0.2.
        const float gate = std::clamp((v[b] - gateStart) * gateSlope, 0.0f, 1.0f);
        const float normalised = above / range * gate;
        out[b] = std::min(rawShare[b] * v[b] + normalisedShare * normalised, 1.0f);
    }

    MusicFrame result = frame;
    result.bass = out[0];
    result.mid = out[1];
    result.high = out[2];
    result.onset = std::min(onsetBoost * frame.onset, 1.0f);
    return result;
}

} // namespace velmo
