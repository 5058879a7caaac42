// Jupiter: the banded cloud belts of a gas giant, each band drifting at its own speed with
// turbulent edges, and a great oval storm turning in the south. Detail sets the scale of the bands;
// bass stirs the turbulence, mids brighten the zones.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float scale = mix(0.6, 2.2, DETAIL);
    vec2 q = p * scale;
    // The storm: an oval vortex that the bands flow around.
    vec2 storm = vec2(0.35 * halfWidth() * scale + 0.15 * sin(TIME * 0.03), -0.28 * scale);
    vec2 d = (q - storm) * vec2(0.55, 1.0);
    float ds = length(d);
    float swirl = exp(-ds * ds * 28.0);
    q = storm + rotation(swirl * (2.5 + TIME * 0.4)) * (q - storm);
    float band = q.y * 7.0;
    float drift = sin(floor(band) * 1.7) * 0.08 + 0.02;
    float flowX = q.x + TIME * drift;
    float turbulence = fbm01(vec2(flowX * 3.0, q.y * 12.0) + TIME * 0.05, 4) * (0.9 + 0.8 * BASS);
    float stripes = band + turbulence * 1.6 + 0.25 * sin(flowX * 4.0 + q.y * 20.0);
    float s = 0.5 + 0.5 * sin(stripes * 1.9);
    float zones = fract(stripes * 0.3);
    vec3 cream = vec3(0.86, 0.78, 0.64), rust = vec3(0.62, 0.36, 0.2), dark = vec3(0.3, 0.2, 0.15);
    vec3 colour = mix(dark, rust, smoothstep(0.1, 0.6, s));
    colour = mix(colour, cream, smoothstep(0.55, 0.95, s) * (0.6 + 0.4 * zones));
    colour *= 0.75 + 0.35 * fbm01(vec2(flowX * 9.0, q.y * 30.0), 2);
    vec3 red = vec3(0.78, 0.3, 0.16) * (0.8 + 0.4 * sin(ds * 40.0 - TIME));
    colour = mix(colour, red, falloff(0.12, 0.2, ds));
    // Limb darkening towards the top and bottom, as on a globe.
    colour *= 0.55 + 0.45 * (1.0 - p.y * p.y * 2.2) + 0.15 * MID;
    finish(colour * (0.8 + 0.25 * LEVEL));
}
