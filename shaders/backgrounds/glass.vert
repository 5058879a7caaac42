// The rings as the camera sees them.
#include "glass.glsl"

out vec3 vPosition;
out vec3 vNormal;

void main() {
    vec3 p, n;
    ringVertex(gl_VertexID, p, n);
    vPosition = p;
    vNormal = n;
    vec3 view = p - CAMERA;
    float d = -view.z;
    float aspect = ring.grid.z;
    // The view keeps all three rings in frame on narrow pictures and crops them on wide ones.
    float extent = max(6.2, 9.0 / max(aspect, 0.2)) / CAMERA.z;
    gl_Position = vec4(view.x / (extent * aspect), view.y / extent, clipDepth(d), d);
}
