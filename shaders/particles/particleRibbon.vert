// particleRibbon: a mote's fading trail as a 22-vertex strip (11 pairs) from the mote back
// through its trail history over the trail's length (points × stride steps), narrowing and
// dimming towards the oldest end.
#include "particles/draw.glsl"

layout(location = 0) out float across; // -1..1 over the ribbon's width
layout(location = 1) out vec3 light;

// History point k (0 the newest), or `fallback` where the slot is still empty.
vec2 history(uint i, uint newest, uint k, vec2 fallback) {
    uint ring = trailRing();
    uint code = trails[i * uint(TRAIL_SLOTS) + (newest + ring - k % ring) % ring];
    return code == EMPTY_TRAIL ? fallback : unpackTrail(code);
}

// Where the mote was `age` steps ago: between the mote and the newest history point (recorded
// `since` steps ago), then between history points one stride apart.
vec2 trailAt(uint i, vec2 head, uint newest, float since, float stride, float age) {
    vec2 first = history(i, newest, 0u, head);
    if (age <= since) return mix(head, first, since > 0.0 ? age / since : 0.0);
    float q = (age - since) / stride;
    uint k = min(uint(floor(q)), trailRing() - 1u);
    vec2 a = history(i, newest, k, first);
    vec2 b = history(i, newest, min(k + 1u, trailRing() - 1u), a);
    return mix(a, b, clamp(q - float(k), 0.0, 1.0));
}

void main() {
    uint i = uint(gl_InstanceID);
    Mote m = motes[i];
    uint pair = uint(gl_VertexID) / 2u;
    float side = (gl_VertexID & 1) == 0 ? -1.0 : 1.0;
    across = side;
    light = vec3(0.0);
    // The vortex crowds its ribbons on top of each other: one mote in three draws one, carrying the
    // light of all three, which keeps the picture and a third of the thin triangles to rasterise.
    bool thinned = P.counts.x == VORTEX;
    if (!shown(i, m) || (thinned && i % 3u != 0u)) {
        gl_Position = offscreen;
        return;
    }
    uint stride = trailStride();
    uint total = P.counts.w + P.flags.w;
    uint newest = trailNewest(total, stride);
    float since = float(total % stride);
    float reach = float(max(P.flags.z, 1u) * stride);
    // A mote younger than its trail has no history before its birth.
    reach = min(reach, m.age * 120.0);
    vec2 head = vec2(m.x, m.y);
    float s = float(pair) / 10.0;
    float age = s * reach;
    vec2 p = trailAt(i, head, newest, since, float(stride), age);
    vec2 tangent = pair == 0u ? p - trailAt(i, head, newest, since, float(stride), age + 0.5)
                              : trailAt(i, head, newest, since, float(stride), age - 0.5) - p;
    if (dot(tangent, tangent) < 1e-14) tangent = vec2(m.vx, m.vy);
    if (dot(tangent, tangent) < 1e-14) tangent = vec2(1.0, 0.0);
    vec2 normal = normalize(vec2(-tangent.y, tangent.x));
    float energy;
    float width = drawnRadius(m.size * (1.0 + 0.45 * P.sound.x) * 0.8, 0.6, energy);
    float fade = (1.0 - s) * (1.0 - s);
    light = moteLight(i, m) * energy * fade * (thinned ? 2.4 : 0.8);
    gl_Position = toClip(p + normal * side * width * (1.0 - 0.7 * s));
}
