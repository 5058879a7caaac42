// The rings as a probe at `ring.eye` sees them, into the six faces of its cube, one instance a
// face. Each face is projected as cube map lookups read it, so a lookup toward +X sees what lies
// at +X. With LAYER_IN_GEOMETRY the face is chosen by the geometry stage.
#include "glass.glsl"

#ifdef LAYER_IN_GEOMETRY
out vec3 gRelative;
out vec3 gNormal;
flat out int gFace;
#else
out vec3 vRelative;
out vec3 vNormal;
#endif

void main() {
    vec3 p, n;
    ringVertex(gl_VertexID, p, n);
    vec3 r = p - ring.eye.xyz;
#ifdef LAYER_IN_GEOMETRY
    gRelative = r;
    gNormal = n;
    gFace = gl_InstanceID;
    gl_Position = vec4(r, 1.0);
#else
    vRelative = r;
    vNormal = n;
    gl_Layer = gl_InstanceID;
    gl_Position = faceClip(r, gl_InstanceID);
#endif
}
