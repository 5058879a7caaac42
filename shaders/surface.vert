// vertexMain: places one vertex of a surface. Without bends (mode.x = 1) the four vertices of a
// triangle strip are the corners of the unit square; with bends vertex j * 33 + i is sample
// (i / 32, j / 32) of the 32 × 32 cell mesh, bent by the five pin offsets and then warped, so the
// drawn surface lies exactly where the editor's geometry puts it.
#include "common/uniforms.glsl"

// The surface's own unit square, y down. Interpolated with the projective divide of the warp, so
// each triangle maps back onto its local triangle exactly as the geometry inverts the mesh.
layout(location = 0) out vec2 localPoint;
// Normalised output coordinates, interpolated straight across the picture.
layout(location = 1) noperspective out vec2 canvasPoint;

// The bend of the five pins, as the editor's geometry bends a local point. The offsets come in pin
// order top, right, bottom, left, centre: top = (T, R), bottom = (B, L), center = (C, spin, 0).
vec2 bend(vec2 p) {
    vec2 T = u.top.xy, R = u.top.zw, B = u.bottom.xy, L = u.bottom.zw, C = u.center.xy;
    float wx = 4.0 * p.x * (1.0 - p.x), wy = 4.0 * p.y * (1.0 - p.y);
    float ax = (1.0 - p.x) * (1.0 - 2.0 * p.x), bx = p.x * (2.0 * p.x - 1.0);
    float ay = (1.0 - p.y) * (1.0 - 2.0 * p.y), by = p.y * (2.0 * p.y - 1.0);
    return p + wx * (ay * T + by * B) + wy * (ax * L + bx * R) + wx * wy * C;
}

void main() {
    vec2 p;
    vec2 bent;
    if (u.mode.x > 1.5) {
        int i = gl_VertexID % 33, j = gl_VertexID / 33;
        p = vec2(i, j) / 32.0;
        bent = bend(p);
    } else {
        p = vec2(gl_VertexID & 1, gl_VertexID >> 1);
        bent = p;
    }
    vec3 h = u.warp * vec3(bent, 1.0);
    vec2 canvas = h.xy / h.z;
    localPoint = p;
    canvasPoint = canvas;
    // Row 0 of every target is the top (upper-left clip origin): canvas y = 0 maps to clip y = 1.
    gl_Position = vec4(canvas.x * 2.0 - 1.0, 1.0 - canvas.y * 2.0, 0.0, 1.0) * h.z;
}
