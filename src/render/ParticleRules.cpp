/*
 * Works out the numbers behind one particle frame without touching the GPU. Time becomes a count
 * of fixed steps, settings and sound are forced into finite ranges, and the results are packed
 * into the uniform block. The only state changed here is the clock passed to advanceClock; the
 * other functions depend on their arguments alone. Trail planning takes the step count after that
 * advance, and rates and trails are expected to have been through cleanEmitter.
 */
#include "render/ParticleRules.h"

#include "render/SimulationRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {

bool good(float v) {
    return std::isfinite(v) && v > 0;
}

// 0 unless positive and finite, at most 1.
float unit(float v) {
    return good(v) ? std::min(v, 1.0f) : 0.0f;
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

// Not finite: `fallback`; at or below `low`: `low`; above `high`: `high`.
float bounded(float v, float fallback, float low, float high) {
    // Infinity also takes the fallback rather than the nearer limit, so an infinite velocity
    // becomes 1, not 3.
    if (!std::isfinite(v)) return fallback;
    return v <= low ? low : v > high ? high : v;
}

// To nearest, halves away from zero.
long rounded(float v) {
    return std::lround(v);
}

} // namespace

int particleKind(ParticlePreset preset) {
    return int(std::clamp<std::int64_t>(std::int64_t(preset), 0, 7));
}

ClockAdvance advanceClock(ParticleClock& clock, float time, float warmUp) {
    ClockAdvance advance;
    const float dt = clock.seconds ? time - *clock.seconds : 0.0f;
    if (!clock.seconds || dt < -0.05f || dt > 0.5f) {
        // The pre-roll differs from `time` by a whole multiple of 3 s and lands between warmUp and
        // warmUp + 3. At time 10 with warm-up 1.5 it is 10 - 3 × 2 = 4 s, or 480 steps; at time 0
        // the floor is -1, giving 3 s.
        const float preRoll = time - 3 * std::floor((time - warmUp) / 3);
        advance.steps = int(std::max(1L, rounded(preRoll * 120)));
        advance.stepBase = 0;
        advance.reset = true;
        clock.steps = std::uint32_t(advance.steps);
        clock.seconds = time;
        return advance;
    }
    // Rounding can put the clock up to half a step ahead of `time`, so a slightly negative dt is
    // normal and simply yields no steps.
    advance.steps = int(std::min(rounded(std::max(dt, 0.0f) * 120), long(particleMaxSteps)));
    advance.stepBase = clock.steps;
    clock.steps += std::uint32_t(advance.steps);
    // Adding the steps taken rather than dt carries the remainder: 0.004 s rounds to no step and
    // stays owed to the next frame. Beyond 0.1 s the cap of 12 steps cannot catch up, so the clock
    // jumps to `time` and the rest is dropped.
    clock.seconds = dt > 0.1f ? time : *clock.seconds + float(advance.steps) / 120;
    return advance;
}

CleanEmitter cleanEmitter(const ParticleSettings& s, const MusicFrame& sound, std::array<float, 3> tint) {
    CleanEmitter e;
    e.trails = unit(s.trails);
    e.rate = unit(s.rate);
    e.bounce = unit(s.bounce);
    e.turbulence = unit(s.turbulence);
    e.origin = {bounded(s.origin.x, 0.5f, 0, 1), bounded(s.origin.y, 0.5f, 0, 1)};
    e.direction = radians(bounded(s.direction, 90, 0, 360));
    e.spread = radians(good(s.spread) ? std::min(s.spread, 360.0f) : 0.0f);
    e.velocity = bounded(s.velocity, 1, 0.1f, 3);
    e.gravity = bounded(s.gravity, 0, -2, 2);
    e.size = bounded(s.size, 1, 0.25f, 3);
    e.level = unit(sound.level);
    e.bass = unit(sound.bass);
    e.mid = unit(sound.mid);
    e.high = unit(sound.high);
    e.onset = unit(sound.onset);
    for (std::size_t k = 0; k < 3; ++k)
        e.tint[k] = std::isfinite(tint[k]) ? std::clamp(tint[k], 0.0f, 1.0f) : 0.0f;
    return e;
}

TrailPlan trailPlan(const ParticleKind& kind, float trails, std::uint32_t steps) {
    TrailPlan plan;
    const float seconds = kind.trailBase + kind.trailPerUnit * trails;
    // One point covers at most 0.075 s. Vortex at trails 1 lasts 0.95 s, which needs 13 points
    // about 8.77 steps apart.
    plan.points = std::clamp(int(std::ceil(seconds / 0.075f)), 1, trailCapacity);
    const auto points = std::uint32_t(plan.points);
    // Steps count from 1 here, so with 13 points step 1 gives 1/13, step 13 gives 1 and step 14
    // starts again at 1/13.
    plan.phase = steps != 0 ? float((steps - 1) % points + 1) / float(points) : 1.0f;
    plan.step = std::min(seconds / (float(plan.points) / 120), 9.0f);
    return plan;
}

int activeCount(int kind, float rate) {
    const int capacity = particleKinds[std::size_t(kind)].capacity;
    if (kind != 7) return int(rounded(rate * float(capacity)));
    if (rate == 0) return 0;
    // Any rate above 0 keeps at least one group: 0.01 of 32 groups rounds to 0 but yields 96
    // motes, while 0.5 yields 1536.
    return int(std::max(1L, rounded(rate * float(capacity) / meteorGroup))) * meteorGroup;
}

std::array<int, 2> particleLightSize(float aspect) {
    return simulationSize(aspect, 1920);
}

// Aspect 2 gives 1024 by 512; aspect 1 meets the height limit and gives 576 by 576.
std::array<int, 2> collisionFieldSize(float aspect) {
    // At least one pixel each way, so that no extreme aspect asks for an empty texture.
    const int height = std::max(1, std::min(int(std::floor(1024 / aspect)), 576));
    return {std::max(1, int(rounded(aspect * float(height)))), height};
}

std::vector<ParticleDispatch> particleDispatches(const ClockAdvance& advance, float clock, bool persistent,
                                                 bool hearsSound) {
    if (advance.steps <= 0) return {};
    if (advance.steps >= 3 && advance.reset && persistent && hearsSound) {
        // A warm-up of 360 steps becomes 358 silent ones from base 0, then 2 with sound from base
        // 358. Only the first part resets, or the second would wipe out the pre-roll.
        const int silent = advance.steps - 2;
        return {{silent, clock - 1.0f / 60, 0, true, false}, {2, clock, std::uint32_t(silent), false, true}};
    }
    return {{advance.steps, clock, advance.stepBase, advance.reset, true}};
}

ParticleUniforms particleUniforms(int kind, float aspect, int lightHeight, const CleanEmitter& e,
                                  const TrailPlan& trail, bool pointSource, int active, bool obstacles,
                                  const ParticleDispatch& dispatch) {
    ParticleUniforms u;
    u.clock = {dispatch.clock, particleStep, aspect, float(lightHeight)};
    // Multiplying x by the aspect puts it in surface heights, the unit of mote positions: 0.5 at
    // aspect 2 becomes 1.
    u.emitter = {e.origin.x * aspect, e.origin.y, e.direction, e.spread};
    u.motion = {e.velocity, e.gravity, e.bounce, e.turbulence};
    u.look = {e.size, trail.step, trail.phase, pointSource ? 1.0f : 0.0f};
    if (dispatch.sound) u.sound = {e.bass, e.mid, e.high, e.onset};
    u.tint = {e.tint[0], e.tint[1], e.tint[2], e.level};
    u.counts = {std::uint32_t(kind), std::uint32_t(particleKinds[std::size_t(kind)].capacity),
                std::uint32_t(active), dispatch.stepBase};
    u.flags = {dispatch.reset ? 1u : 0u, obstacles ? 1u : 0u, std::uint32_t(trail.points),
               std::uint32_t(dispatch.steps)};
    return u;
}

} // namespace velmo
