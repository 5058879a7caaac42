/*
 * Smooths the four sound values one step per call, with time constants chosen by effect, and keeps
 * the state of both lags between calls. One object holds one state, so a change between two
 * smoothed effects carries on from the current values.
 */
#include "audio/MaterialMotion.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

constexpr double firstStep = 1.0 / 60; // what the very first update pretends has passed
constexpr float longestGap = 0.4f;
// A gap between this and longestGap keeps the state but advances it by 0.066 s only, so a late
// frame does not jump.
constexpr float longestStep = 0.066f;
constexpr float pace = 1.65f; // the filters run this much faster than the clock

} // namespace

std::optional<MaterialMotion::Lanes> MaterialMotion::timeConstants(Effect effect) {
    switch (effect) {
    case Effect::trace:
    case Effect::features:
        return Lanes{0.051f, 0.065f, 0.028f, 0.032f};
    case Effect::vault:
    case Effect::fracture:
        return Lanes{0.063f, 0.17f, 0.032f, 0.049f};
    case Effect::relief:
        return Lanes{0.048f, 0.079f, 0.036f, 0.041f};
    case Effect::mercury:
    case Effect::caustics:
        return Lanes{0.104f, 0.092f, 0.062f, 0.086f};
    case Effect::aurora:
    case Effect::swarm:
        return Lanes{0.137f, 0.098f, 0.024f, 0.072f};
    case Effect::silk:
        return Lanes{0.043f, 0.034f, 0.027f, 0.033f};
    case Effect::mandala:
        return Lanes{0.094f, 0.138f, 0.084f, 0.07f};
    case Effect::strata:
    case Effect::erosion:
        return Lanes{0.153f, 0.122f, 0.085f, 0.103f};
    case Effect::overgrowth:
        return Lanes{0.15f, 0.083f, 0.047f, 0.112f};
    case Effect::neural:
    case Effect::embers:
        return Lanes{0.082f, 0.047f, 0.032f, 0.04f};
    case Effect::bloom:
        return Lanes{0.124f, 0.095f, 0.044f, 0.08f};
    case Effect::frost:
        return Lanes{0.19f, 0.13f, 0.041f, 0.15f};
    case Effect::abyss:
        return Lanes{0.112f, 0.089f, 0.043f, 0.061f};
    case Effect::blueMarble:
        return Lanes{0.212f, 0.15f, 0.067f, 0.126f};
    case Effect::ripple:
    case Effect::prism:
        return std::nullopt;
    }
    return std::nullopt;
}

MusicFrame MaterialMotion::update(const MusicFrame& frame, Effect effect, double time) {
    const auto tau = timeConstants(effect);
    // Returns before the time is stored, so the next smoothed effect measures its gap from the
    // last smoothed update.
    if (!tau) return frame;

    const float dt = float(time - previous.value_or(time - firstStep));
    previous = time;
    if (dt < 0 || dt > longestGap) {
        body = {};
        force = {};
    }
    const float h = pace * std::clamp(dt, 0.0f, longestStep);

    const Lanes u{frame.bass, frame.mid, frame.high, frame.onset};
    for (std::size_t i = 0; i < u.size(); ++i) {
        const float r = h / (*tau)[i];
        const float e = std::exp(-r);
        // The exact solution of both lags for an input held constant over the step, so it stays
        // stable for a large r. From rest with an input of 1 and r of 1, body becomes 0.264 and
        // force 0.632. Body must come first, because it needs the force from before the step.
        body[i] = std::clamp(u[i] + e * ((body[i] - u[i]) + r * (force[i] - u[i])), 0.0f, 1.0f);
        force[i] = u[i] + e * (force[i] - u[i]);
    }

    MusicFrame result = frame;
    result.bass = body[0];
    result.mid = body[1];
    result.high = body[2];
    result.onset = body[3];
    return result;
}

} // namespace velmo
