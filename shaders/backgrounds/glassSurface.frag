// The glass: light from behind bent through the ring, the room and the other rings mirrored in
// it (from the ring's probe, where the room shows wherever the probe saw nothing), tinted by
// the glass and its thickness, with thin-film colour at grazing angles and sharp highlights.
#include "glass.glsl"

layout(binding = 0) uniform samplerCube probe;

in vec3 vPosition;
in vec3 vNormal;
layout(location = 0) out vec4 outColor;

vec3 seen(vec3 d, float lod, float t) {
    vec4 p = textureLod(probe, d, lod);
    return p.a >= 0.999 ? p.rgb : p.rgb + (1.0 - p.a) * room(d, t);
}

void main() {
    float t = ring.motion.x;
    vec3 view = normalize(vPosition - CAMERA);
    vec3 n = normalize(vNormal);
    if (dot(n, view) > 0.0) n = -n;
    float facing = clamp(dot(-view, n), 0.0, 1.0);
    float f = fresnel(facing);
    // Into the glass and out of its far side, where the tube bends the ray a second time.
    vec3 inside = refract(view, n, 0.69);
    vec3 through = normalize(mix(inside, inside - 0.9 * n, 0.6));
    float thickness = 1.0 - facing;
    vec3 tint = mix(vec3(1.0), ringTint(), 0.6 + 0.4 * thickness) * 1.4;
    vec3 transmitted = seen(through, 1.2 + 1.5 * thickness, t) * tint;
    vec3 reflected = seen(reflect(view, n), 0.4, t);
    // Thin-film colour where the glass turns away.
    vec3 film = 0.5 + 0.5 * cos(TAU * (vec3(0.0, 0.33, 0.67) + 2.5 * facing + 0.15 * ring.motion.y));
    reflected *= mix(vec3(1.0), film * 1.6, smoothstep(0.5, 0.0, facing));
    vec3 colour = mix(transmitted, reflected, f);
    // Highlights of the two brightest lights.
    vec3 h1 = normalize(normalize(vec3(0.2, 1.0, 0.4)) - view);
    vec3 h2 = normalize(normalize(vec3(0.9, 0.2, 0.3)) - view);
    colour += vec3(3.0, 2.8, 2.5) * pow(max(dot(n, h1), 0.0), 180.0);
    colour += vec3(0.6, 1.6, 2.6) * pow(max(dot(n, h2), 0.0), 90.0);
    outColor = vec4(colour * ring.eye.w, 1.0);
}
