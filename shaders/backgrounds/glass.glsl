// The glass rings: the block each ring is drawn with (std140, 80 bytes; the C++ side is
// GlassRingUniforms), the ring's shape from its grid vertex, the camera, and the room of soft
// coloured light the glass sits in.
#include "common/noise.glsl"

layout(std140, binding = 0) uniform Ring {
    vec4 shape;  // x and y radius of the hoop, tube radius, depth of the liquid ripples
    vec4 place;  // centre x, y, z; roll
    vec4 motion; // time within the 15 s loop, phase, wobble, wobble
    vec4 grid;   // columns, rows, aspect of the picture, 0
    vec4 eye;    // a probe: its centre x, y, z, 1; the picture: 0, 0, 0, light gain
} ring;

// Every motion turns a whole number of times in the 15 s loop, so the loop has no seam.
const float LOOP = TAU / 15.0;

// The camera looks down -z at the rings from here.
const vec3 CAMERA = vec3(-2.0, 0.0, 26.0);
const float NEAR = 0.05, FAR = 80.0;

// Depth in 0 ... 1 for a point `d` in front of the eye along its axis (the clip's z, with w = d).
float clipDepth(float d) {
    return d * FAR / (FAR - NEAR) - FAR * NEAR / (FAR - NEAR);
}

// The clip position of `r` (relative to the probe's centre) on cube face `face`, in the order
// +X, -X, +Y, -Y, +Z, -Z; (sc, tc, ma) as cube map lookups define them, window row 0 at tc = -1.
vec4 faceClip(vec3 r, int face) {
    vec3 stm;
    if (face == 0) stm = vec3(-r.z, -r.y, r.x);
    else if (face == 1) stm = vec3(r.z, -r.y, -r.x);
    else if (face == 2) stm = vec3(r.x, r.z, r.y);
    else if (face == 3) stm = vec3(r.x, -r.z, -r.y);
    else if (face == 4) stm = vec3(r.x, -r.y, r.z);
    else stm = vec3(-r.x, -r.y, -r.z);
    return vec4(stm.x, -stm.y, clipDepth(stm.z), stm.z);
}

// Ripple depth: the ring's own depth times the wobble of detail and bass.
float ripple() {
    return ring.shape.w * ring.motion.z;
}

// A point of the ring in its own frame: u runs round the hoop, v round the tube.
vec3 ringLocal(float u, float v) {
    float t = ring.motion.x, phase = ring.motion.y, depth = ripple();
    float swell = 0.55 * sin(5.0 * u - 2.0 * LOOP * t + phase) + 0.3 * sin(3.0 * v + 2.0 * u + 3.0 * LOOP * t)
        + 0.25 * sin(9.0 * u + 4.0 * LOOP * t + 2.0 * phase);
    float tube = ring.shape.z * (1.0 + depth * 2.2 * swell);
    vec2 hoop = vec2(ring.shape.x * cos(u), ring.shape.y * sin(u));
    float sway = depth * ring.shape.z * 4.0 * sin(2.0 * u + LOOP * t + phase);
    vec3 outward = normalize(vec3(ring.shape.y * cos(u), ring.shape.x * sin(u), 0.0));
    return vec3(hoop, sway) + tube * (cos(v) * outward + vec3(0.0, 0.0, sin(v)));
}

// The ring's slow rocking and its roll.
mat3 ringTurn() {
    float t = ring.motion.x, phase = ring.motion.y;
    float a = 0.55 * sin(LOOP * t + phase) + 3.0 * ring.place.w;
    float b = 0.45 * sin(2.0 * LOOP * t + 1.7 * phase);
    float c = 8.0 * ring.place.w + 0.3 * sin(LOOP * t + 0.5 * phase);
    mat3 x = mat3(1.0, 0.0, 0.0, 0.0, cos(a), sin(a), 0.0, -sin(a), cos(a));
    mat3 y = mat3(cos(b), 0.0, -sin(b), 0.0, 1.0, 0.0, sin(b), 0.0, cos(b));
    mat3 z = mat3(cos(c), sin(c), 0.0, -sin(c), cos(c), 0.0, 0.0, 0.0, 1.0);
    return y * x * z;
}

// The world position and normal of grid vertex `id`: vertices are numbered row by row,
// (columns + 1) to a row; columns run round the hoop, rows round the tube.
void ringVertex(int id, out vec3 position, out vec3 normal) {
    int columns = int(ring.grid.x), rows = int(ring.grid.y);
    int column = id % (columns + 1), row = id / (columns + 1);
    float du = TAU / float(columns), dv = TAU / float(rows);
    float u = float(column) * du, v = float(row) * dv;
    vec3 p = ringLocal(u, v);
    vec3 alongU = ringLocal(u + 0.25 * du, v) - p;
    vec3 alongV = ringLocal(u, v + 0.25 * dv) - p;
    mat3 turn = ringTurn();
    position = turn * p + ring.place.xyz;
    normal = normalize(turn * cross(alongU, alongV));
}

// The light of the room in direction `d`: a dark studio with a warm softbox above, a cool
// light to the right, a magenta one low left, and slow bands of colour behind the rings that
// the glass bends into view.
vec3 room(vec3 d, float t) {
    vec3 light = vec3(0.004, 0.005, 0.01);
    float above = smoothstep(0.55, 0.9, d.y) * (0.75 + 0.25 * sin(7.0 * d.x + LOOP * t));
    light += vec3(2.4, 2.0, 1.6) * above;
    // Both lights fall off as the twelfth power of the cosine, by repeated squaring.
    vec2 lamps = max(vec2(dot(d, vec3(0.9283, 0.2063, 0.3094)), dot(d, vec3(-0.8296, -0.5185, 0.2074))), 0.0);
    lamps *= lamps;
    lamps *= lamps * lamps;
    lamps *= lamps;
    light += vec3(0.15, 0.7, 1.6) * lamps.x + vec3(1.4, 0.2, 0.9) * lamps.y;
    float behind = smoothstep(0.0, -0.6, d.z);
    float bands = 0.5 + 0.5 * sin(9.0 * d.x + 4.0 * d.y + 2.0 * LOOP * t);
    float cross = 0.5 + 0.5 * sin(6.0 * d.y - 5.0 * d.x - LOOP * t);
    vec3 backdrop = mix(vec3(0.05, 0.35, 0.9), vec3(1.0, 0.25, 0.55), bands) * (0.35 + 0.9 * cross * cross);
    light += backdrop * behind;
    return light;
}

// The ring's tint, from its phase.
vec3 ringTint() {
    return 0.5 + 0.5 * cos(TAU * (vec3(0.0, 0.33, 0.67) + ring.motion.y / TAU));
}

// Schlick's reflectance of glass at this cosine.
float fresnel(float cosine) {
    return 0.04 + 0.96 * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0);
}
