/*
 * Turns layer time into whole simulation steps and packs the result for the shaders. A
 * SimulationFrame from simulationFrame feeds simulationUniforms, whose block solverStep then
 * adjusts for each solver pass. Everything here is a pure function; the caller keeps the clock
 * between frames.
 */
#include "render/SimulationRules.h"

#include <algorithm>
#include <cmath>

namespace velmo {

bool simulates(Effect effect) {
    return effect == Effect::swarm || effect == Effect::frost || effect == Effect::embers;
}

int simulationCount(Effect effect) {
    switch (effect) {
    case Effect::swarm:
        return 147456;
    case Effect::frost:
        return 73728;
    case Effect::embers:
        return 8192;
    default:
        return 0;
    }
}

bool hasHeat(Effect effect) {
    return effect == Effect::embers;
}

// An aspect of 2 with side 1920 gives 1920 × 960, and an aspect of 0.5 gives 960 × 1920.
std::array<int, 2> simulationSize(float aspect, int side) {
    const auto l = float(side);
    return {std::max(32, int(std::lround(l * std::min(aspect, 1.0f)))),
            std::max(32, int(std::lround(l / std::max(aspect, 1.0f))))};
}

SimulationFrame simulationFrame(std::optional<float> seconds, float time, bool emitterChanged, bool heat) {
    SimulationFrame frame;
    const float elapsed = seconds ? time - *seconds : 0.0f;
    frame.reset = !seconds || elapsed > 0.5f || elapsed < -0.001f || emitterChanged;
    if (frame.reset) {
        frame.steps = 1;
        frame.solverSteps = heat ? resetSolverSteps : 1;
        frame.clock = time;
        return frame;
    }
    // The small bias keeps a step that rounding left just under a whole number from being lost.
    frame.steps = std::min(int(std::floor(std::max(elapsed, 0.0f) * 60 + 0.0001f)), simulationMaxSteps);
    frame.solverSteps = frame.steps;
    // Advancing by whole steps carries the remainder over: 0.025 s is 1.5 steps, so one runs and
    // about 0.008 s waits. After 0.2 s only 6 of 12 steps run, and the clock jumps so the rest is
    // dropped.
    frame.clock = elapsed > 0.1f ? time : *seconds + float(frame.steps) / 60;
    return frame;
}

SimulationUniforms simulationUniforms(Effect effect, float aspect, float detail, const MusicFrame& sound,
                                      const SimulationFrame& frame, Float4 root, std::size_t emitters) {
    SimulationUniforms u;
    u.clock = {frame.clock, simulationStep, aspect, detail};
    u.sound = {sound.bass, sound.mid, sound.high, sound.onset};
    u.state = {float(int(effect)), frame.reset ? 1.0f : 0.0f, float(frame.steps),
               float(simulationCount(effect))};
    const float count = float(emitters);
    // The sign carries the root's w flag: five emitters arrive as 5 or -5. With none the flag is
    // lost in practice, as both are zero.
    u.root = {root.x, root.y, root.z, root.w > 0 ? count : -count};
    return u;
}

SimulationUniforms solverStep(SimulationUniforms frame, const SimulationFrame& plan, int k) {
    // Of 16 reset steps the first runs 15/60 = 0.25 s before the frame's clock and the last
    // exactly at it.
    frame.clock.x = plan.clock - float(plan.solverSteps - 1 - k) / 60;
    frame.state.y = plan.reset && k == 0 ? 1.0f : 0.0f;
    return frame;
}

std::uint32_t relaxFlag(bool reset, int step, int iteration) {
    if (iteration != 0) return 0;
    return reset && step == 0 ? 2 : 1;
}

std::vector<Float4> segmentData(const std::vector<Float4>& emitter) {
    // The filler keeps the GPU buffer from having zero size; the count in `root` still says 0.
    if (emitter.empty()) return {Float4{}};
    return emitter;
}

} // namespace velmo
