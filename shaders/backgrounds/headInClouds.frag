// Head in clouds: soft billowing clouds drifting past, lit from within by a wandering glow as if a
// storm lantern hung inside them. Detail sets how billowy (and fine) the clouds are; bass pulses the
// inner light, attacks flash it.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float scale = mix(1.4, 4.0, DETAIL);
    vec2 q = p * scale + vec2(TIME * 0.06, TIME * 0.015);
    vec2 warp = vec2(fbm01(q * 0.7 + TIME * 0.03, 3), fbm01(q * 0.7 + 9.2 - TIME * 0.02, 3));
    float cloud = fbm01(q + warp * 1.6, 5);
    float billow = smoothstep(0.35, 0.8, cloud);
    // The light inside: a glow that wanders and breathes with the music.
    vec2 lamp = vec2(0.5 * halfWidth() * sin(TIME * 0.13), 0.2 * cos(TIME * 0.11));
    float glow = exp(-length(p - lamp) * 2.2) * (0.6 + 0.9 * BASS + 1.2 * ONSET);
    float depth = fbm01(q * 1.3 + warp + 3.0, 3);
    vec3 sky = mix(vec3(0.02, 0.03, 0.08), vec3(0.06, 0.07, 0.16), 0.5 + 0.5 * p.y);
    vec3 body = mix(vec3(0.22, 0.24, 0.36), vec3(0.78, 0.74, 0.86), depth);
    vec3 inner = vec3(1.0, 0.72, 0.45) * glow * (0.4 + cloud);
    vec3 colour = mix(sky, body * (0.45 + 0.55 * depth) + inner, billow);
    colour += vec3(0.5, 0.45, 0.6) * pow(billow * depth, 3.0) * (0.3 + 0.4 * LEVEL);
    finish(colour);
}
