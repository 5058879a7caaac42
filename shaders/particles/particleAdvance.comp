// particleAdvance: moves every mote of one population by the block's steps, each 1/120 s: birth
// at the emitter, the preset's motion model, the sound, bounces off the walls of the collision
// field, death and rebirth, and the trail history. One thread per mote; a mote's whole path
// follows from its slot, its births and the clock, so a reset with the same clock gives the same
// population.
#include "particles/particles.glsl"

layout(local_size_x = 64) in;

// Signed distance to the nearest wall in surface heights (negative inside a wall), sampled over
// the surface's unit square; the 1 × 1 stand-in holds 8 (no wall near).
layout(binding = 0) uniform sampler2D walls;

const float GRAVITY = 1.6; // surface heights per second² per unit of gravity

// Seconds a mote of this kind lives.
float lifetime(uint kind) {
    const float lives[8] = float[8](1.25, 2.7, 1.3, 3.6, 2.8, 1.9, 2.6, 1.7);
    return lives[kind];
}

// A point along the edge that faces against the direction d, slightly outside the surface.
vec2 edgePoint(vec2 d, float r0, float r1) {
    float across = abs(d.y) * aspect(), along = abs(d.x);
    float reach = r1 * 1.2 - 0.1;
    if (r0 * (across + along) < across) return vec2(reach * aspect(), d.y > 0.0 ? -0.02 : 1.02);
    return vec2(d.x > 0.0 ? -0.02 : aspect() + 0.02, reach);
}

// Where the meteor of `group` in its `cycle` starts and how it flies.
void meteorLaunch(uint group, uint cycle, out vec2 start, out vec2 velocity) {
    uint key = group * 7919u + cycle * 104729u;
    float dir = P.emitter.z + (random(key, 1u) - 0.5) * P.emitter.w;
    vec2 d = vec2(cos(dir), sin(dir));
    start = P.look.w > 0.5 ? P.emitter.xy + (vec2(random(key, 2u), random(key, 3u)) - 0.5) * 0.06
                           : edgePoint(d, random(key, 2u), random(key, 3u));
    velocity = d * P.motion.x * (0.85 + 0.4 * random(key, 4u)) * (1.0 + 0.3 * P.sound.x);
}
vec2 meteorAt(vec2 start, vec2 velocity, float t) {
    return start + velocity * t + vec2(0.0, 0.5 * P.motion.y * GRAVITY * 0.25 * t * t);
}

// The vortex turns in a plane tilted by its direction: circles seen as ellipses, turned.
float squash() { return 0.35 + 0.65 * abs(cos(P.emitter.z)); }
vec2 vortexShape(vec2 q) { return rotation(P.emitter.z) * vec2(q.x, q.y * squash()); }
vec2 vortexPlane(vec2 d) {
    vec2 q = transpose(rotation(P.emitter.z)) * d;
    return vec2(q.x, q.y / squash());
}

void fillTrail(uint i, vec2 p) {
    uint code = packTrail(p);
    for (int k = 0; k < TRAIL_SLOTS; ++k)
        trails[i * uint(TRAIL_SLOTS) + uint(k)] = code;
}

// A new life of mote i at the emitter.
void spawn(inout Mote m, uint i, uint kind) {
    uint key = i * 16u + uint(m.births) * 0x10000u;
    float r1 = random(key, 11u), r2 = random(key, 12u), r3 = random(key, 13u), r4 = random(key, 14u);
    float r5 = random(key, 15u), r6 = random(key, 16u);
    float dir = P.emitter.z + (r1 - 0.5) * P.emitter.w;
    vec2 d = vec2(cos(dir), sin(dir));
    float swell = 1.0 + 0.35 * P.sound.x + 0.6 * P.sound.w;
    vec2 p = P.emitter.xy;
    bool edge = (kind == RAIN || kind == SNOW) && P.look.w < 0.5;
    if (edge) p = edgePoint(d, r3, r4);
    float speed = 1.0;
    float size = 0.003;
    m.life = lifetime(kind) * (0.75 + 0.5 * r5);
    m.hue = r6;
    m.glow = 1.0;
    m.angle = r3 * TAU;
    m.spin = 0.0;
    if (kind == RAIN) {
        speed = 1.9 * (0.85 + 0.3 * r2);
        size = 0.0024;
    } else if (kind == FOUNTAIN) {
        speed = 1.55 * (0.8 + 0.35 * r2) * swell;
        size = 0.0026 * (0.7 + 0.6 * r3);
    } else if (kind == SPARKS) {
        speed = 1.5 * (0.3 + 0.9 * r2 * r2) * swell;
        size = 0.0022 * (0.6 + 0.8 * r3);
        m.life = lifetime(kind) * (0.35 + 0.9 * r5);
    } else if (kind == SNOW) {
        speed = 0.2 * (0.7 + 0.6 * r2);
        size = 0.0042 * (0.5 + r3);
    } else if (kind == VORTEX) {
        // Born on the ring within the opening, around the centre.
        float around = P.emitter.z + (r1 - 0.5) * max(P.emitter.w, 0.05);
        float radius = 0.12 + 0.36 * sqrt(r2);
        p = P.emitter.xy + vortexShape(vec2(cos(around), sin(around)) * radius);
        d = vec2(0.0);
        speed = 0.0;
        size = 0.0022 * (0.6 + 0.8 * r3);
    } else if (kind == FIREFLIES) {
        float a = r3 * TAU, r = sqrt(r4) * 0.42 * (0.2 + 0.8 * P.emitter.w / TAU);
        p = P.emitter.xy + vec2(cos(a), sin(a)) * r;
        speed = 0.05 * (0.5 + r2);
        size = 0.011 * (0.7 + 0.6 * r5);
        m.life = lifetime(kind) * (0.8 + 0.4 * r5);
    } else if (kind == CONFETTI) {
        speed = 2.2 * (0.55 + 0.6 * r2) * swell;
        size = 0.011 * (0.7 + 0.6 * r4);
        m.spin = (r5 - 0.5) * 16.0;
    }
    vec2 v = d * speed * P.motion.x * (1.0 + 0.35 * P.sound.x);
    m.x = p.x;
    m.y = p.y;
    m.vx = v.x;
    m.vy = v.y;
    m.size = size * P.look.x;
    m.seed = r4;
    m.flags = 0.0;
    fillTrail(i, p);
}

// Pushes a mote out of any wall it reached and reflects its velocity, keeping `bounce` of the
// speed across the wall.
void collide(inout vec2 p, inout vec2 v, inout Mote m) {
    vec2 uv = vec2(p.x / aspect(), p.y);
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return;
    float radius = max(m.size, 0.0015);
    float d = texture(walls, uv).r;
    if (d >= radius) return;
    vec2 e = 1.0 / vec2(textureSize(walls, 0));
    vec2 g = vec2(texture(walls, uv + vec2(e.x, 0.0)).r - texture(walls, uv - vec2(e.x, 0.0)).r,
                  texture(walls, uv + vec2(0.0, e.y)).r - texture(walls, uv - vec2(0.0, e.y)).r) /
             vec2(2.0 * e.x * aspect(), 2.0 * e.y);
    if (dot(g, g) < 1e-8) return;
    vec2 n = normalize(g);
    p += n * (radius - d);
    float vn = dot(v, n);
    if (vn < 0.0) {
        vec2 tangent = v - vn * n;
        v = tangent * (0.55 + 0.45 * P.motion.z) - vn * P.motion.z * n;
    }
    m.flags = 1.0;
    m.glow = max(m.glow, 1.6);
}

void advance(inout Mote m, uint i, uint kind, float t, float dt) {
    vec2 p = vec2(m.x, m.y), v = vec2(m.vx, m.vy);
    float turbulence = P.motion.w + 0.5 * P.sound.y;
    float gravity = P.motion.y * GRAVITY;
    float shimmer = 1.0 + P.sound.z * 0.6 * sin(t * 40.0 + m.seed * 60.0);
    if (kind == RAIN) {
        v.y += gravity * dt;
        v += swirl(p * 2.0, t) * turbulence * 0.4 * dt;
        m.glow = mix(m.glow, 1.0, 1.0 - exp(-3.0 * dt));
    } else if (kind == FOUNTAIN) {
        v.y += gravity * dt;
        v += swirl(p * 2.5, t) * turbulence * 0.5 * dt;
        m.glow = mix(m.glow, 1.0, 1.0 - exp(-3.0 * dt));
    } else if (kind == SPARKS) {
        v *= exp(-1.4 * dt);
        v.y += gravity * dt;
        v += swirl(p * 3.0, t) * turbulence * 0.6 * dt;
        m.glow = max(1.0 - m.age / m.life, 0.0) * 1.3;
    } else if (kind == SNOW) {
        vec2 drift = vec2(sin(t * 1.3 + m.seed * TAU) * 0.05, 0.5 * P.motion.x + 0.5 * gravity);
        drift += swirl(p * 0.9 + m.seed * 0.3, t * 0.3) * turbulence * 0.012;
        v += (drift - v) * (1.0 - exp(-2.0 * dt));
        m.glow = 0.85 + 0.15 * sin(t * 2.0 + m.seed * TAU);
    } else if (kind == VORTEX) {
        vec2 q = vortexPlane(p - P.emitter.xy);
        float r = max(length(q), 0.01);
        vec2 radial = q / r, around = vec2(-radial.y, radial.x);
        float omega = P.motion.x * 0.32 / (r + 0.05) * (1.0 + 0.5 * P.sound.x);
        vec2 want = around * omega * r - radial * (0.06 * P.motion.x + 0.04 * turbulence);
        want += swirl(q * 4.0, t) * turbulence * 0.03;
        vec2 target = vortexShape(want);
        v += (target - v) * (1.0 - exp(-6.0 * dt));
        v.y += gravity * dt * 0.3;
        m.glow = smoothstep(0.0, 0.3, m.age) * smoothstep(0.0, 0.06, r) * (0.7 + 0.3 * shimmer);
        if (r < 0.02) m.age = m.life;
    } else if (kind == FIREFLIES) {
        vec2 wander = swirl(p * 2.2 + m.seed * 5.0, t * 0.25) * 0.035 * P.motion.x * (0.4 + turbulence);
        wander += (P.emitter.xy - p) * 0.12;
        v += (wander - v) * (1.0 - exp(-1.5 * dt));
        v.y += gravity * dt * 0.2;
        float blink = pow(max(sin(t * (1.1 + m.seed) * (1.0 + P.sound.z) + m.seed * TAU), 0.0), 3.0);
        m.glow = (0.2 + 0.8 * blink) * smoothstep(0.0, 0.4, m.age) * smoothstep(0.0, 0.4, m.life - m.age);
    } else if (kind == CONFETTI) {
        v *= exp(-(v.y < 0.0 ? 2.4 : 3.5) * dt);
        v.y += gravity * dt;
        v.x += sin(t * 3.7 + m.seed * TAU) * 0.5 * dt + swirl(p * 2.0, t).x * turbulence * 0.15 * dt;
        m.angle += m.spin * dt;
        m.glow = 1.0;
    } else if (kind == METEORS) {
        v.y += gravity * 0.25 * dt;
        v *= exp(-(m.flags > 0.5 ? 2.0 : 0.0) * dt);
        m.glow = uint(i % uint(96)) == 0u ? 1.0 : max(1.0 - m.age / m.life, 0.0);
    }
    p += v * dt;
    if (P.flags.y == 1u) collide(p, v, m);
    m.x = p.x;
    m.y = p.y;
    m.vx = v.x;
    m.vy = v.y;
}

bool outside(Mote m) {
    return m.y > 1.08 || m.y < -1.2 || m.x < -0.15 || m.x > aspect() + 0.15;
}

// A meteor group's member i in its cycle at time t: the head flies from its launch point, each
// other member is shed from the head's path at its moment and fades.
const float METEOR_PERIOD = 2.8;
const float METEOR_SHED = 1.3; // seconds over which the head sheds its debris

float meteorBorn(uint member) { return member == 0u ? 0.0 : float(member) / 96.0 * METEOR_SHED; }

// Places member i of `group`, `m.age` seconds after its birth in `cycle`.
void meteorBirth(inout Mote m, uint i, uint group, uint cycle) {
    uint member = i % 96u;
    vec2 start, velocity;
    meteorLaunch(group, cycle, start, velocity);
    vec2 p = meteorAt(start, velocity, meteorBorn(member));
    float a = random(i, cycle + 7u) * TAU;
    vec2 v = member == 0u ? velocity
                          : velocity * 0.22 + vec2(cos(a), sin(a)) * 0.12 * (0.3 + random(i, cycle + 9u));
    if (member == 0u)
        p = meteorAt(start, velocity, m.age);
    else
        p += v * m.age;
    m.x = p.x;
    m.y = p.y;
    m.vx = v.x;
    m.vy = v.y;
    m.size = (member == 0u ? 0.0045 : 0.0016 * (0.5 + random(i, cycle + 5u))) * P.look.x;
    fillTrail(i, p);
}

void meteorStep(inout Mote m, uint i, float t, float dt) {
    uint group = i / 96u, member = i % 96u;
    float shifted = t + random(group, 77u) * METEOR_PERIOD;
    uint cycle = uint(floor(shifted / METEOR_PERIOD));
    if (float(cycle) != m.births) {
        m.births = float(cycle);
        m.age = shifted - float(cycle) * METEOR_PERIOD - meteorBorn(member);
        m.life = member == 0u ? 1.7 : 0.35 + 0.45 * random(i, cycle);
        m.flags = 0.0;
        m.glow = 0.0;
        m.size = 0.0;
        m.seed = random(i, cycle + 3u);
        m.hue = random(group, cycle);
        if (m.age >= 0.0 && m.age <= m.life) meteorBirth(m, i, group, cycle);
        return;
    }
    if (m.age < 0.0) {
        m.age += dt;
        if (m.age >= 0.0) meteorBirth(m, i, group, cycle);
        return;
    }
    m.age += dt;
    if (m.age > m.life) {
        m.size = 0.0;
        return;
    }
    advance(m, i, METEORS, t, dt);
}

void main() {
    uint i = gl_GlobalInvocationID.x;
    uint capacity = P.counts.y;
    if (i >= capacity) return;
    uint kind = P.counts.x;
    Mote m = motes[i];
    uint steps = P.flags.w;
    float dt = P.clock.y;
    uint stride = trailStride();
    bool living = kind == METEORS ? i / 96u < P.counts.z / 96u : i < P.counts.z;

    for (uint k = 0u; k < steps; ++k) {
        float t = P.clock.x - float(steps - 1u - k) * dt;
        if (k == 0u && P.flags.x == 1u) {
            // A fresh population: every slot waits its turn, staggered over one life.
            m.births = kind == METEORS ? -1.0 : 0.0;
            m.age = -random(i, 3u) * lifetime(kind);
            m.life = lifetime(kind);
            m.size = 0.0;
            m.glow = 0.0;
            m.flags = 0.0;
        }
        if (!living) {
            // Idle slots wait to be born once the rate lets them live.
            if (m.age >= 0.0 || m.births < 0.0) m.age = -random(i, 5u) * lifetime(kind);
            m.births = kind == METEORS ? -1.0 : m.births;
            m.size = 0.0;
            continue;
        }
        if (kind == METEORS) {
            meteorStep(m, i, t, dt);
        } else if (m.age < 0.0) {
            m.age += dt;
            if (m.age >= 0.0) spawn(m, i, kind);
            continue;
        } else {
            m.age += dt;
            advance(m, i, kind, t, dt);
            if (m.age > m.life || outside(m)) {
                m.births += 1.0;
                m.age = 0.0;
                spawn(m, i, kind);
            }
        }
        uint global = P.counts.w + k + 1u;
        if (global % stride == 0u) trails[i * uint(TRAIL_SLOTS) + trailNewest(global, stride)] = packTrail(vec2(m.x, m.y));
    }
    motes[i] = m;
}
