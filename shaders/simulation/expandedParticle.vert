// expandedParticle: one quad per particle (4-vertex strip, one instance each): a tiny soft light
// for swarm and embers, a needle of ice along its branch for frost. Hidden particles collapse.
#include "simulation/simulation.glsl"

layout(location = 0) out vec2 local; // -1..1 across the quad, two radii of a round light
layout(location = 1) out vec3 light;
layout(location = 2) flat out float needle; // 1: lit along the whole length of the quad

const vec4 offscreen = vec4(-2.0, -2.0, 0.0, 1.0);

vec4 toClip(vec2 p) { return vec4(p.x / aspect() * 2.0 - 1.0, 1.0 - 2.0 * p.y, 0.0, 1.0); }

void main() {
    Particle q = particles[gl_InstanceID];
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;
    local = corner;
    light = vec3(0.0);
    needle = effect() == FROST ? 1.0 : 0.0;
    float pixel = 1.0 / 1080.0;
    int kind = effect();
    vec2 centre = q.a.xy, offset;
    if (kind == SWARM) {
        if (q.b.w <= 0.0) {
            gl_Position = offscreen;
            return;
        }
        float radius = 1.6 * pixel;
        offset = corner * radius * 2.0;
        // Flocks differ a little in hue, the effect's tint colours them all.
        float f = q.b.x / 7.0;
        light = vec3(0.85 + 0.15 * cos(TAU * f), 0.85 + 0.15 * cos(TAU * (f + 0.33)), 1.0) * q.b.z * 0.22;
    } else if (kind == FROST) {
        if (q.b.y <= 0.0) {
            gl_Position = offscreen;
            return;
        }
        vec2 along = vec2(cos(q.a.z), sin(q.a.z));
        vec2 across = vec2(-along.y, along.x);
        offset = along * corner.x * max(q.b.z, 2.0 * pixel) + across * corner.y * 1.4 * pixel;
        light = vec3(0.85, 0.95, 1.0) * q.b.y * 0.5;
    } else {
        float left = clamp(1.0 - q.b.x / max(q.b.y, 1e-3), 0.0, 1.0);
        if (left <= 0.0) {
            gl_Position = offscreen;
            return;
        }
        float radius = (1.4 + 1.6 * left) * pixel;
        // Streaked along their motion.
        vec2 v = q.a.zw;
        vec2 along = length(v) > 1e-4 ? normalize(v) : vec2(0.0, -1.0);
        vec2 across = vec2(-along.y, along.x);
        offset = (along * corner.x * (1.0 + 2.5 * length(v)) + across * corner.y) * radius * 2.0;
        light = mix(vec3(1.0, 0.25, 0.05), vec3(1.0, 0.85, 0.5), left * left) * left * (0.45 + 0.6 * S.sound.w);
    }
    gl_Position = toClip(centre + offset);
}
