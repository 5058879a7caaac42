// What the simulation programs share: the uniform block (std140, 64 bytes; render/SimulationRules.h
// is the C++ side), the particle and segment buffers, and small helpers. Positions are in surface
// heights: x from 0 to the aspect, y from 0 (top) to 1.
#include "common/noise.glsl"

layout(std140, binding = 0) uniform Simulation {
    vec4 clock; // clock (s), step length, aspect, detail
    vec4 sound; // bass, mid, high, onset
    vec4 state; // effect value, reset (1 or 0), steps this frame, particle count
    vec4 root;  // growth origin x, y (unit square), reach, emitter count (negated: the surface's edges)
} S;

// One particle: 32 bytes. Swarm: position, velocity | flock, lag, glow, size. Frost: position,
// branch angle, where the growth reaches it | crystal, glow, needle length, seed. Embers:
// position, velocity | age, life, seed, heat.
struct Particle {
    vec4 a;
    vec4 b;
};
layout(std430, binding = 1) buffer Particles {
    Particle particles[];
};
// The emitter edges (x0, y0, x1, y1) in the surface's unit square; one zero vector when none.
layout(std430, binding = 2) readonly buffer Segments {
    vec4 segments[];
};

const int SWARM = 8, FROST = 17, EMBERS = 18;

int effect() { return int(S.state.x + 0.5); }
float aspect() { return S.clock.z; }
float detail() { return clamp(S.clock.w, 0.0, 1.0); }
int emitterCount() { return int(abs(S.root.w) + 0.5); }
bool fromOrigin() { return S.root.w > 0.5; }

// Emitter edge k in surface heights.
vec4 segment(int k) { return segments[k] * vec4(aspect(), 1.0, aspect(), 1.0); }

// A point where growth starts, chosen by two random numbers, and the way growth goes from it:
// out of the origin cut-out, in from the surface's outline and cut-outs, or in from its edges.
void startPoint(float r0, float r1, out vec2 p, out vec2 inward) {
    int n = emitterCount();
    vec2 middle = vec2(0.5 * aspect(), 0.5);
    if (n > 0) {
        vec4 s = segment(min(int(r0 * float(n)), n - 1));
        p = mix(s.xy, s.zw, r1);
        vec2 away = fromOrigin() ? p - S.root.xy * vec2(aspect(), 1.0) : middle - p;
        inward = length(away) > 1e-5 ? normalize(away) : vec2(0.0, -1.0);
        return;
    }
    // The unit square's four edges, by length.
    float perimeter = 2.0 * (aspect() + 1.0);
    float d = r0 * perimeter;
    if (d < aspect()) {
        p = vec2(d, 0.0);
        inward = vec2(0.0, 1.0);
    } else if (d < aspect() + 1.0) {
        p = vec2(aspect(), d - aspect());
        inward = vec2(-1.0, 0.0);
    } else if (d < 2.0 * aspect() + 1.0) {
        p = vec2(d - aspect() - 1.0, 1.0);
        inward = vec2(0.0, -1.0);
    } else {
        p = vec2(0.0, d - 2.0 * aspect() - 1.0);
        inward = vec2(1.0, 0.0);
    }
}
