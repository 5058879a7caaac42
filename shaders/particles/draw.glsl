// What the ribbon and sprite programs share: which motes show, their colour and brightness, and
// the light texture's clip space (row 0 at the top, under the upper-left clip origin).
#include "particles/particles.glsl"

bool shown(uint i, Mote m) {
    bool living = P.counts.x == METEORS ? i / 96u < P.counts.z / 96u : i < P.counts.z;
    return living && m.age >= 0.0 && m.size > 0.0;
}

vec4 toClip(vec2 p) { return vec4(p.x / aspect() * 2.0 - 1.0, 1.0 - 2.0 * p.y, 0.0, 1.0); }
const vec4 offscreen = vec4(-2.0, -2.0, 0.0, 1.0);

// The tint turned around the grey axis by `angle` radians.
vec3 turnHue(vec3 c, float angle) {
    const vec3 k = vec3(0.57735);
    float cs = cos(angle);
    return c * cs + cross(k, c) * sin(angle) + k * dot(k, c) * (1.0 - cs);
}

// The light of a mote: its kind's colour from the tint, scaled by its glow and the sound.
vec3 moteLight(uint i, Mote m) {
    vec3 tint = P.tint.rgb;
    float life = clamp(m.age / max(m.life, 1e-3), 0.0, 1.0);
    vec3 c = tint;
    uint kind = P.counts.x;
    if (kind == SPARKS) {
        c = mix(mix(vec3(1.0, 0.95, 0.85), tint, smoothstep(0.0, 0.3, life)), tint * vec3(1.0, 0.35, 0.15),
                smoothstep(0.4, 1.0, life));
    } else if (kind == CONFETTI) {
        c = clamp(turnHue(tint, (m.hue - 0.5) * 4.4), 0.0, 1.0);
        c = mix(c, vec3(1.0), 0.08);
    } else if (kind == METEORS) {
        c = i % 96u == 0u ? mix(vec3(1.0), tint, 0.35) : mix(tint, tint * vec3(1.0, 0.55, 0.3), life);
    } else if (kind == SNOW) {
        c = mix(tint, vec3(1.0), 0.35);
    } else {
        c = clamp(turnHue(tint, (m.hue - 0.5) * 0.35), 0.0, 1.0);
    }
    // Dense kinds give each mote less light, so that their crowds keep colour instead of white.
    const float share[8] = float[8](0.75, 0.5, 1.0, 0.9, 0.45, 1.0, 1.0, 1.0);
    float sound = share[kind] * (0.75 + 0.5 * P.tint.w) * (1.0 + 0.9 * P.sound.w);
    float twinkle = 1.0 + P.sound.z * 0.5 * sin(P.clock.x * 37.0 + m.seed * 91.0);
    return c * m.glow * sound * twinkle;
}

// A radius in surface heights never drawn under `pixels` light pixels; `energy` keeps the total
// light of a small mote when it is drawn wider.
float drawnRadius(float radius, float pixels, out float energy) {
    float least = pixels / P.clock.w;
    float drawn = max(radius, least);
    energy = (radius * radius) / (drawn * drawn);
    return drawn;
}
