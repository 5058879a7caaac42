// advanceParticles: the particles of one simulated effect, by the frame's steps (the steps lane;
// one on a reset, which also lays the particles out afresh from the clock):
// - swarm: flocks of tiny lights, each following its flock's wandering leader at its own lag and
//   place in the flock, with a swirl; bass swells the flocks, attacks scatter them, treble makes
//   them twinkle. Detail (density) sets how many fly.
// - frost: crystals growing from where growth starts: trunks, branches at 60° and twigs, each
//   particle a needle of ice that appears once the front reaches it; fresh ice sparkles. Detail
//   (crystals) sets how many crystals grow.
// - embers: sparks born where the fire burns, carried up by the heat's flow and cooling as they
//   rise. Detail (flame height) lengthens their lives.
#include "simulation/simulation.glsl"

layout(local_size_x = 128) in;
layout(binding = 0) uniform sampler2D heat; // embers: the heat grid (velocity in g, b)
layout(binding = 3) uniform sampler2D source;

const int FLOCKS = 7;
const int CRYSTAL_SLOTS = 72;

// ---- swarm ----

vec2 leader(int flock, float t) {
    float f = float(flock);
    float a = aspect();
    vec2 p = vec2(0.5 * a + 0.34 * a * sin(t * (0.21 + 0.03 * f) + f * 1.7) + 0.08 * a * sin(t * (0.53 + 0.05 * f) + f),
                  0.5 + 0.3 * sin(t * (0.27 + 0.025 * f) + f * 2.9) + 0.08 * sin(t * (0.71 + 0.04 * f) + f * 0.6));
    return p;
}

vec2 swarmTarget(uint i, float t) {
    int flock = int(i % uint(FLOCKS));
    // Each light trails its leader by its own lag, so a flock streams along the leader's path.
    float lag = random(i, 1u) * random(i, 9u) * 2.4;
    float radius = 0.11 * (0.15 + sqrt(random(i, 2u))) * (1.0 + 0.7 * S.sound.x);
    float angle = random(i, 3u) * TAU + t * (0.6 + random(i, 4u)) * (random(i, 5u) < 0.5 ? -1.0 : 1.0);
    return leader(flock, t - lag) + vec2(cos(angle), sin(angle) * 0.7) * radius;
}

bool swarmFlies(uint i) { return float(i) < S.state.w * (0.15 + 0.85 * detail()); }

void swarm(uint i, inout Particle q, float t, float dt, bool first) {
    if (!swarmFlies(i)) {
        q.b.w = 0.0;
        return;
    }
    vec2 p = q.a.xy, v = q.a.zw;
    if (first) {
        p = swarmTarget(i, t) + (vec2(random(i, 6u), random(i, 7u)) - 0.5) * 0.02;
        v = vec2(0.0);
    }
    vec2 target = swarmTarget(i, t);
    vec2 pull = (target - p) * 7.0 - v * 2.8;
    pull += swirl(p * 3.0 + float(i % 7u), t * 0.5) * (0.08 + 0.25 * S.sound.y);
    vec2 centre = leader(int(i % uint(FLOCKS)), t);
    vec2 outward = p - centre;
    if (dot(outward, outward) > 1e-8) pull += normalize(outward) * S.sound.w * 9.0;
    v += pull * dt;
    p += v * dt;
    float twinkle = 0.65 + 0.35 * sin(t * (2.0 + 9.0 * S.sound.z) + random(i, 8u) * 60.0);
    q.a = vec4(p, v);
    q.b = vec4(float(i % uint(FLOCKS)), 0.0, twinkle * (0.8 + 0.4 * S.sound.x), 1.0);
}

// ---- frost ----

// How far growth has reached at time t, in surface heights.
float frostFront(float t) {
    float reach = fromOrigin() ? max(S.root.z, 0.1) : 0.5 * min(aspect(), 1.0) + 0.1;
    return reach * 1.15 * (1.0 - exp(-t / 8.0)) + 0.02 * (1.0 - exp(-t));
}

// Lays particle i of its crystal out: position, branch angle, growth distance, needle length.
void frostLayout(uint i, inout Particle q) {
    uint crystal = i % uint(CRYSTAL_SLOTS), j = i / uint(CRYSTAL_SLOTS);
    int crystals = 14 + int(detail() * 58.0);
    if (int(crystal) >= crystals) {
        q.b = vec4(float(crystal), 0.0, 0.0, 0.0);
        q.a.w = 1e9;
        return;
    }
    vec2 start, inward;
    startPoint(random(crystal, 11u), random(crystal, 12u), start, inward);
    float base = atan(inward.y, inward.x) + (random(crystal, 13u) - 0.5) * 0.5;
    float reach = fromOrigin() ? max(S.root.z, 0.1) : 0.5 * min(aspect(), 1.0) + 0.1;
    float trunk = reach * (0.35 + 0.6 * random(crystal, 14u));
    float angle = base, along, grown;
    vec2 p;
    float spacing;
    if (j < 340u) {
        // The trunk, with a slight meander.
        along = trunk * float(j) / 340.0;
        p = start + vec2(cos(base), sin(base)) * along;
        p += vec2(-sin(base), cos(base)) * 0.006 * sin(along * 40.0 + float(crystal));
        grown = along;
        spacing = trunk / 340.0;
    } else if (j < 850u) {
        // Seventeen branches of thirty, at 60° to either side of the trunk.
        uint branch = (j - 340u) / 30u, k = (j - 340u) % 30u;
        uint key = crystal * 64u + branch;
        float at = trunk * (0.06 + 0.9 * random(key, 15u));
        float side = random(key, 16u) < 0.5 ? -1.0 : 1.0;
        angle = base + side * PI / 3.0;
        float span = (trunk - at) * (0.25 + 0.4 * random(key, 17u)) + 0.01;
        along = span * float(k) / 30.0;
        p = start + vec2(cos(base), sin(base)) * at + vec2(cos(angle), sin(angle)) * along;
        grown = at + along;
        spacing = span / 30.0;
    } else {
        // Twigs of six off the branches, again at 60°.
        uint twig = (j - 850u) / 6u, k = (j - 850u) % 6u;
        uint branch = twig % 17u;
        uint key = crystal * 64u + branch;
        float at = trunk * (0.06 + 0.9 * random(key, 15u));
        float side = random(key, 16u) < 0.5 ? -1.0 : 1.0;
        float branchAngle = base + side * PI / 3.0;
        float branchLength = (trunk - at) * (0.25 + 0.4 * random(key, 17u)) + 0.01;
        float on = branchLength * (0.2 + 0.7 * random(crystal * 64u + twig, 18u));
        float turn = random(crystal * 64u + twig, 19u) < 0.5 ? -1.0 : 1.0;
        angle = branchAngle + turn * PI / 3.0;
        float span = (branchLength - on) * 0.5 + 0.004;
        along = span * float(k) / 6.0;
        p = start + vec2(cos(base), sin(base)) * at + vec2(cos(branchAngle), sin(branchAngle)) * on +
            vec2(cos(angle), sin(angle)) * along;
        grown = at + on + along;
        spacing = span / 6.0;
    }
    q.a = vec4(p, angle, grown);
    q.b = vec4(float(crystal), 0.0, max(spacing * 1.6, 0.0015), random(i, 20u));
}

void frost(uint i, inout Particle q, float t, bool first) {
    if (first) frostLayout(i, q);
    float behind = frostFront(t) - q.a.w; // how long ago the front passed, in surface heights
    if (behind < 0.0) {
        q.b.y = 0.0;
        return;
    }
    float fresh = exp(-behind * 30.0);
    float shimmer = 1.0 + S.sound.z * 0.8 * sin(t * 23.0 + q.b.w * 80.0);
    q.b.y = (0.45 + 1.6 * fresh * (1.0 + 1.5 * S.sound.w)) * (0.85 + 0.35 * S.sound.x) * shimmer;
}

// ---- embers ----

// A new ember of `generation`, `age` seconds into its life, where the fire burns.
void emberBirth(uint i, inout Particle q, float age, float generation) {
    uint key = i * 977u + uint(generation) * 7919u;
    vec2 p, inward;
    if (emitterCount() > 0) {
        startPoint(random(key, 21u), random(key, 22u), p, inward);
        // Along the outline, sparks rise from its lower parts.
        for (int tries = 0; tries < 4 && !fromOrigin() && p.y < 0.55; ++tries)
            startPoint(random(key, 23u + uint(tries)), random(key, 27u + uint(tries)), p, inward);
    } else {
        p = vec2(random(key, 21u) * aspect(), 0.985);
    }
    float life = (0.35 + 0.9 * random(key, 31u)) * (0.5 + detail());
    vec2 v = vec2((random(key, 32u) - 0.5) * 0.25, -(0.25 + 0.45 * random(key, 33u)) * (1.0 + 0.5 * S.sound.x));
    // Already on their way when the fire starts.
    p += v * age + vec2(0.0, -0.15 * age * age);
    q.a = vec4(p, v);
    q.b = vec4(age, life, generation, 0.0);
}

void embers(uint i, inout Particle q, float t, float dt, bool first) {
    if (first) {
        float life = (0.35 + 0.9 * random(i, 35u)) * (0.5 + detail());
        emberBirth(i, q, random(i, 36u) * life, 0.0);
    }
    vec2 p = q.a.xy, v = q.a.zw;
    float age = q.b.x + dt;
    if (age > q.b.y || p.y < -0.05) {
        emberBirth(i, q, 0.0, q.b.z + 1.0);
        return;
    }
    vec2 uv = p / vec2(aspect(), 1.0);
    vec4 field = texture(heat, uv);
    v += (field.gb - v) * (1.0 - exp(-3.0 * dt));
    v.y -= (0.35 + field.r * 0.6) * dt;
    v += swirl(p * 6.0 + float(i % 13u), t * 1.5) * 0.18 * dt;
    p += v * dt;
    q.a = vec4(p, v);
    q.b.x = age;
}

void main() {
    uint i = gl_GlobalInvocationID.x;
    uint count = uint(S.state.w + 0.5);
    if (i >= count) return;
    Particle q = particles[i];
    int steps = int(S.state.z + 0.5);
    float dt = S.clock.y;
    bool reset = S.state.y > 0.5;
    int kind = effect();
    for (int k = 0; k < steps; ++k) {
        float t = S.clock.x - float(steps - 1 - k) * dt;
        bool first = reset && k == 0;
        if (kind == SWARM)
            swarm(i, q, t, dt, first);
        else if (kind == FROST)
            frost(i, q, t, first);
        else
            embers(i, q, t, dt, first);
    }
    particles[i] = q;
}
