// What the particle programs share: the uniform block (std140, 128 bytes; render/ParticleRules.h
// is the C++ side), the mote and trail buffers, and the small helpers of the motion models.
// Positions are in surface heights: x from 0 to the aspect, y from 0 (top) to 1, angles in
// radians with 90° pointing down.
#include "common/noise.glsl"

layout(std140, binding = 0) uniform Particles {
    vec4 clock;   // engine clock (s), step length, aspect, light height in pixels
    vec4 emitter; // origin x × aspect, origin y, direction, spread
    vec4 motion;  // velocity, gravity, bounce, turbulence
    vec4 look;    // size, trail step, trail phase, point-source flag
    vec4 sound;   // bass, mid, high, onset
    vec4 tint;    // tint rgb, level
    uvec4 counts; // kind, capacity, active count, step base
    uvec4 flags;  // reset, obstacle field bound, trail points, steps
} P;

// One mote: 14 scalars, 56 bytes (std430).
struct Mote {
    float x;
    float y;
    float vx;
    float vy;
    float age;
    float life;
    float seed;
    float size;
    float angle;
    float spin;
    float glow;
    float hue;
    float births;
    float flags;
};

layout(std430, binding = 1) buffer Motes {
    Mote motes[];
};
// Each mote's trail: 20 positions packed as two 16-bit fractions of the range -0.25 .. 1.25
// (x divided by the aspect), a ring whose newest slot follows from the step count.
layout(std430, binding = 2) buffer Trails {
    uint trails[];
};

const int TRAIL_SLOTS = 20;

float aspect() { return P.clock.z; }

const uint RAIN = 0u, FOUNTAIN = 1u, SPARKS = 2u, SNOW = 3u, VORTEX = 4u, FIREFLIES = 5u, CONFETTI = 6u,
           METEORS = 7u;

// The ring of history slots: one more than the trail's points (so that the trail always reaches
// back its full length between two recordings), at most 20. A slot holding EMPTY_TRAIL has no
// position yet (the engine empties the rings when the trail's length changes).
const uint EMPTY_TRAIL = 0xffffffffu;
uint trailRing() { return min(max(P.flags.z, 1u) + 1u, uint(TRAIL_SLOTS)); }
uint trailNewest(uint totalSteps, uint stride) { return (totalSteps / stride) % trailRing(); }
uint packTrail(vec2 p) { return min(packUnorm2x16((p / vec2(aspect(), 1.0) + 0.25) / 1.5), EMPTY_TRAIL - 1u); }
vec2 unpackTrail(uint v) { return (unpackUnorm2x16(v) * 1.5 - 0.25) * vec2(aspect(), 1.0); }
// Steps between trail points: at least one.
uint trailStride() { return max(1u, uint(P.look.y + 0.5)); }
