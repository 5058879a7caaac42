// particleSprite: one quad per mote slot (4-vertex strip, one instance per slot): a soft glow
// around the mote, or for confetti a tumbling card. Unborn and idle slots collapse.
#include "particles/draw.glsl"

layout(location = 0) out vec2 local;      // -1..1 across the quad
layout(location = 1) out vec3 light;      // premultiplied light at full coverage
layout(location = 2) flat out float card; // 1 for confetti cards

void main() {
    uint i = uint(gl_InstanceID);
    Mote m = motes[i];
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;
    local = corner;
    card = P.counts.x == CONFETTI ? 1.0 : 0.0;
    if (!shown(i, m)) {
        gl_Position = offscreen;
        light = vec3(0.0);
        return;
    }
    float energy;
    float swell = 1.0 + 0.45 * P.sound.x;
    vec2 centre = vec2(m.x, m.y);
    vec2 offset;
    if (card > 0.5) {
        float radius = drawnRadius(m.size * swell, 1.2, energy);
        // Cards tumble: their width shrinks and grows as they turn over.
        float flip = cos(m.angle * 1.7 + m.seed * 6.0);
        vec2 extent = radius * vec2(1.0, 0.55 * max(abs(flip), 0.12));
        offset = rotation(m.angle) * (corner * extent);
        light = moteLight(i, m) * (0.55 + 0.45 * abs(flip));
    } else {
        float radius = drawnRadius(m.size * swell, 1.0, energy);
        offset = corner * radius * 3.0;
        light = moteLight(i, m) * energy;
    }
    gl_Position = toClip(centre + offset);
}
