// Reaction: the spots and stripes of a reaction-diffusion pattern. Interfering waves in six
// directions, bent by a slow turbulent flow, are cut sharply into a living labyrinth that drifts
// between spots and stripes. Detail sets the turbulence; bass swells the spots, mids shift the hues.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float turbulence = mix(0.2, 2.2, DETAIL);
    vec2 q = p * 22.0;
    vec2 flow = vec2(fbm01(p * 2.5 + TIME * 0.05, 3), fbm01(p * 2.5 + 7.0 - TIME * 0.04, 3)) - 0.5;
    q += flow * turbulence * 14.0;
    float f = 0.0;
    for (int i = 0; i < 6; ++i) {
        float angle = float(i) * PI / 6.0 + 0.1 * sin(TIME * 0.07 + float(i));
        f += cos(dot(q, vec2(cos(angle), sin(angle))) + TIME * 0.3 * float(i - 2));
    }
    f /= 6.0;
    // Spots where the waves add up, stripes where fewer directions agree.
    float balance = 0.2 * sin(TIME * 0.13) + 0.15 * BASS;
    float aa = fwidth(f) * 1.2 + 1e-3;
    float pattern = smoothstep(balance - aa, balance + aa, f);
    float edge = exp(-abs(f - balance) / (aa * 2.0 + 0.02));
    vec3 ink = palette(fbm01(p * 1.2, 2) + 0.15 * MID + TIME * 0.01, vec3(0.5), vec3(0.45), vec3(1.0),
                       vec3(0.0, 0.15, 0.35));
    vec3 colour = ink * pattern * 0.85 + ink * edge * 0.25 + vec3(0.02, 0.015, 0.03);
    finish(colour * (0.85 + 0.3 * LEVEL));
}
