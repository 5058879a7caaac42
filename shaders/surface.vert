// vertexMain: places one vertex of a surface. Without bends (mode.x = 1) the four vertices of a
// triangle strip are the corners of the unit square; with bends vertex j * 33 + i is sample
// (i / 32, j / 32) of the 32 × 32 cell mesh, bent by the five pin offsets and then warped, so the
// drawn surface lies exactly where the editor's geometry puts it. The bent samples come from the
// mesh buffer, made by the renderer once per bend.
#include "common/uniforms.glsl"

// The surface's own unit square, y down. Interpolated with the projective divide of the warp, so
// each triangle maps back onto its local triangle exactly as the geometry inverts the mesh.
layout(location = 0) out vec2 localPoint;
// Normalised output coordinates, interpolated straight across the picture.
layout(location = 1) noperspective out vec2 canvasPoint;

// The bent local position of every mesh sample, in vertex order.
layout(std430, binding = 2) readonly buffer Mesh {
    vec2 meshPoints[];
};

void main() {
    vec2 p;
    vec2 bent;
    if (u.mode.x > 1.5) {
        int i = gl_VertexID % 33, j = gl_VertexID / 33;
        p = vec2(i, j) / 32.0;
        bent = meshPoints[gl_VertexID];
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
