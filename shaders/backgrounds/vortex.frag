// Vortex: a swirling vortex drawing everything into its dark eye, arms of coloured light spiralling
// inward. Detail sets the turbulence of the flow; bass tightens the spin, treble shimmers the arms.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float r = length(p) + 1e-4;
    float a = atan(p.y, p.x);
    float turbulence = mix(0.1, 1.2, DETAIL);
    // Spiral coordinates: angle wound by the log of the radius, flowing inward over time.
    float inward = log(r) * (3.0 + 1.5 * BASS) - TIME * 0.9;
    float arms = a * 3.0 + inward * 2.0;
    vec2 q = vec2(cos(arms), sin(arms)) * 1.5 + vec2(inward * 0.6, 0.0);
    float n = fbm01(q * 1.5 + vec2(TIME * 0.1, 0.0), 4);
    float spiral = 0.5 + 0.5 * sin(arms + turbulence * 6.0 * (n - 0.5));
    spiral = pow(spiral, 3.0);
    float bands = 0.5 + 0.5 * sin(inward * 6.0 + n * 4.0 * turbulence);
    vec3 hue = palette(inward * 0.12 + n * 0.3, vec3(0.5), vec3(0.5), vec3(1.0, 0.8, 0.6), vec3(0.6, 0.4, 0.2));
    float eye = smoothstep(0.02, 0.18, r);
    float rim = exp(-abs(r - 0.09) * 30.0);
    vec3 colour = hue * (spiral * (0.55 + 0.45 * bands) + 0.08) * eye * falloff(0.2, 1.2, r);
    colour += hue * HIGH * 0.3 * pow(bands, 8.0) * eye;
    colour += vec3(0.9, 0.8, 1.0) * rim * (0.25 + 0.5 * LEVEL);
    finish(colour * (0.9 + 0.2 * LEVEL));
}
