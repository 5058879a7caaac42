// A ring as another ring's probe sees it: the same glass, lit by the room alone.
#include "glass.glsl"

in vec3 vRelative;
in vec3 vNormal;
layout(location = 0) out vec4 outColor;

void main() {
    vec3 view = normalize(vRelative);
    vec3 n = normalize(vNormal);
    if (dot(n, view) > 0.0) n = -n;
    float t = ring.motion.x;
    float f = fresnel(dot(-view, n));
    vec3 through = room(refract(view, n, 0.69), t) * ringTint();
    vec3 mirror = room(reflect(view, n), t);
    outColor = vec4(mix(through, mirror, f), 1.0);
}
