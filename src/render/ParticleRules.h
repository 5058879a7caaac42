#pragma once
// The arithmetic of one particle population's frame, apart from the GPU: the eight kinds and
// their sizes, the engine clock with its fixed 1/120 s steps and warm-up, the cleaning of the
// emitter settings, the trail history, the number of live motes, and the dispatches that carry a
// frame's steps. The particle engine fills its uniform block from these; the shaders in
// shaders/particles/ read that block.

#include "audio/MusicFrame.h"
#include "document/Materials.h"
#include "render/Uniforms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo {

// One particle kind: its capacity (motes in the buffers), the shortest warm-up a new population
// pre-rolls (seconds), and its trail length (seconds) at trails 0 and per unit of trails.
struct ParticleKind {
    int capacity = 0;
    float warmUp = 0;
    float trailBase = 0;
    float trailPerUnit = 0;
};

inline constexpr std::array<ParticleKind, 8> particleKinds{{
    {7000, 1.5f, 0.03f, 0.12f},  // rain
    {14000, 3.6f, 0.02f, 0.25f}, // fountain
    {9000, 2.4f, 0.03f, 0.3f},   // sparks
    {6000, 3.0f, 0.0f, 0.5f},    // snow
    {18000, 3.0f, 0.05f, 0.9f},  // vortex
    {420, 2.0f, 0.0f, 1.5f},     // fireflies
    {3200, 1.4f, 0.0f, 0.6f},    // confetti
    {3072, 4.5f, 0.1f, 0.7f},    // meteors
}};

inline constexpr float particleStep = 1.0f / 120;
inline constexpr int particleMaxSteps = 12;
inline constexpr int meteorGroup = 96;
inline constexpr int trailCapacity = 20; // trail points a mote's history holds

// The kind of a preset value: its raw value, at most 7.
int particleKind(ParticlePreset preset);

// One mote, byte for byte the std430 `Mote` of shaders/particles/particles.glsl (56 bytes of
// scalars; a test reads the shader's declaration against `moteFields`).
struct Mote {
    float x = 0, y = 0;   // position, surface heights (x up to the aspect), y down
    float vx = 0, vy = 0; // velocity per second
    float age = 0;        // seconds since birth; negative while waiting to be born
    float life = 0;       // seconds it lives
    float seed = 0;       // 0..1, fixed per birth
    float size = 0;       // radius, surface heights
    float angle = 0;      // confetti: card rotation; vortex: orbit angle
    float spin = 0;       // confetti: turn rate; vortex: orbit radius
    float glow = 0;       // brightness 0..
    float hue = 0;        // colour offset from the tint, 0..1
    float births = 0;     // how many times this slot was born; meteors: the group's cycle
    float flags = 0;      // 1 once the mote touched a wall
};
static_assert(sizeof(Mote) == 56);
inline constexpr std::array<std::string_view, 14> moteFields{
    "x", "y", "vx", "vy", "age", "life", "seed", "size", "angle", "spin", "glow", "hue", "births", "flags"};
// Per mote: trailCapacity positions, each packed as two 16-bit fractions in one 32-bit word.
inline constexpr int trailBytes = trailCapacity * int(sizeof(std::uint32_t));

// The uniform block of the particle programs (std140, 128 bytes).
struct alignas(16) ParticleUniforms {
    Float4 clock;                          // engine clock (s), step length, aspect, light height in pixels
    Float4 emitter;                        // origin x × aspect, origin y, direction, spread (radians)
    Float4 motion;                         // velocity, gravity, bounce, turbulence
    Float4 look;                           // size, trail step, trail phase, point-source flag
    Float4 sound;                          // bass, mid, high, onset
    Float4 tint;                           // tint rgb, level
    std::array<std::uint32_t, 4> counts{}; // kind, capacity, active count, step base
    std::array<std::uint32_t, 4> flags{};  // reset, obstacle field bound, trail points, steps
};
static_assert(sizeof(ParticleUniforms) == 128);

// A population's clock: absent until its first step; steps taken so far, wrapping.
struct ParticleClock {
    std::optional<float> seconds;
    std::uint32_t steps = 0;
};

// What one frame of the clock does.
struct ClockAdvance {
    int steps = 0;
    std::uint32_t stepBase = 0;
    bool reset = false;
};

// Advances `clock` to the layer time `time`: a first frame, a pause of more than 0.5 s or a jump
// back of more than 0.05 s restarts the population as if it had run for between `warmUp` and
// `warmUp` + 3 s; otherwise whole steps, at most 12, keeping the unused part of a step.
ClockAdvance advanceClock(ParticleClock& clock, float time, float warmUp);

// The emitter settings and sound made safe for the GPU: every value finite and within its range,
// angles in radians.
struct CleanEmitter {
    float trails = 0, rate = 0, bounce = 0, turbulence = 0; // 0..1
    Vec2f origin{0.5f, 0.5f};                               // 0..1
    float direction = 0;                                    // 0..2π
    float spread = 0;                                       // 0..2π
    float velocity = 1;                                     // 0.1..3
    float gravity = 0;                                      // -2..2
    float size = 1;                                         // 0.25..3
    float level = 0, bass = 0, mid = 0, high = 0, onset = 0;
    std::array<float, 3> tint{};
};
CleanEmitter cleanEmitter(const ParticleSettings& settings, const MusicFrame& sound,
                          std::array<float, 3> tint);

// The trail of a kind at `trails` (0..1) after `steps` steps in all.
struct TrailPlan {
    int points = 1;  // history points, 1..20
    float phase = 1; // where the newest point lies in the ring, (0, 1]
    float step = 0;  // steps between history points, at most 9; 0 draws no ribbons
};
TrailPlan trailPlan(const ParticleKind& kind, float trails, std::uint32_t steps);

// Motes alive at `rate` (0..1): meteors come in whole groups of 96.
int activeCount(int kind, float rate);

// The light texture of a surface of this aspect: its longer side 1920 pixels, neither side
// under 32.
std::array<int, 2> particleLightSize(float aspect);
// The collision field of a surface of this aspect: at most 576 high and about 1024 wide.
std::array<int, 2> collisionFieldSize(float aspect);

// One dispatch of the advance kernel: how many steps, the clock lane, the step base and reset
// lanes, and whether it hears the sound.
struct ParticleDispatch {
    int steps = 0;
    float clock = 0;
    std::uint32_t stepBase = 0;
    bool reset = false;
    bool sound = true;

    bool operator==(const ParticleDispatch&) const = default;
};
// A frame's dispatches: none without steps; a live warm-up that hears sound is split so the
// pre-roll never reacts to this frame's sound (all but the last two steps in silence, 1/60 s
// earlier); otherwise one dispatch carries every step.
std::vector<ParticleDispatch> particleDispatches(const ClockAdvance& advance, float clock, bool persistent,
                                                 bool hearsSound);

// The uniform block of one dispatch (and of the draw after the last one).
ParticleUniforms particleUniforms(int kind, float aspect, int lightHeight, const CleanEmitter& emitter,
                                  const TrailPlan& trail, bool pointSource, int active, bool obstacles,
                                  const ParticleDispatch& dispatch);

} // namespace velmo
