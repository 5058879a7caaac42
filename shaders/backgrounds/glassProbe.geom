// Where the vertex stage cannot choose the layer: each triangle goes to the cube face of its
// instance, projected there.
#include "glass.glsl"

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 gRelative[];
in vec3 gNormal[];
flat in int gFace[];
out vec3 vRelative;
out vec3 vNormal;

void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Layer = gFace[i];
        vRelative = gRelative[i];
        vNormal = gNormal[i];
        gl_Position = faceClip(gRelative[i], gFace[i]);
        EmitVertex();
    }
    EndPrimitive();
}
