// particleRibbon: a mote's fading trail as a 22-vertex strip (11 pairs) from the mote back
// through its trail history, narrowing and dimming towards the oldest point.
#include "particles/draw.glsl"

layout(location = 0) out float across; // -1..1 over the ribbon's width
layout(location = 1) out vec3 light;

vec2 history(uint i, uint newest, uint points, uint k) {
    return unpackTrail(trails[i * uint(TRAIL_SLOTS) + (newest + points - k % points) % points]);
}

// The trail polyline at parameter q: 0 is the mote, q = k the k-th history point.
vec2 trailAt(uint i, vec2 head, uint newest, uint points, float q) {
    uint k = uint(floor(q));
    float f = q - float(k);
    vec2 a = k == 0u ? head : history(i, newest, points, k - 1u);
    vec2 b = history(i, newest, points, min(k, points - 1u));
    return mix(a, b, f);
}

void main() {
    uint i = uint(gl_InstanceID);
    Mote m = motes[i];
    uint pair = uint(gl_VertexID) / 2u;
    float side = (gl_VertexID & 1) == 0 ? -1.0 : 1.0;
    across = side;
    light = vec3(0.0);
    if (!shown(i, m)) {
        gl_Position = offscreen;
        return;
    }
    uint points = max(P.flags.z, 1u);
    uint newest = trailNewest(P.counts.w + P.flags.w, trailStride(), points);
    vec2 head = vec2(m.x, m.y);
    float s = float(pair) / 10.0;
    float q = s * float(points);
    vec2 p = trailAt(i, head, newest, points, q);
    vec2 ahead = trailAt(i, head, newest, points, max(q - 0.1, 0.0));
    vec2 behind = trailAt(i, head, newest, points, min(q + 0.1, float(points)));
    vec2 tangent = ahead - behind;
    // A history left from an earlier life or trail length would draw a streak across the surface.
    float span = length(head - history(i, newest, points, points - 1u));
    if (span > 0.35 || dot(tangent, tangent) < 1e-12) {
        gl_Position = offscreen;
        return;
    }
    vec2 normal = normalize(vec2(-tangent.y, tangent.x));
    float energy;
    float width = drawnRadius(m.size * (1.0 + 0.45 * P.sound.x) * 0.8, 0.9, energy);
    float fade = (1.0 - s) * (1.0 - s);
    light = moteLight(i, m) * energy * fade * 0.8;
    gl_Position = toClip(p + normal * side * width * (1.0 - 0.7 * s));
}
