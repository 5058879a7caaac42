// Rings step: every material point moves outward from the centre by one step of a speed that
// wobbles with slow noise around the circle and surges with the bass, so each ring keeps the
// shape the flow had when it passed. The lily's speed follows its petals, so its rings are
// nested petal outlines. New material is born at the centre with the sound of the moment.
#include "rings.glsl"

void main() {
    vec2 p = centred();
    float r = length(p);
    vec2 outward = r > 1e-6 ? p / r : vec2(0.0);
    float t = TIME;
    float wobble = fbm01(outward * 1.4 + vec2(t * 0.13, -t * 0.09), 3) - 0.5;
    float speed = 0.0025 * (1.0 + (LILY ? 0.5 : 1.1) * wobble + 0.9 * BASS + 0.5 * ONSET);
    if (LILY) speed *= mix(0.3, 1.3, petal(p, t));
    float born = 1.5 * speed + 2.0 * pixel();
    if (r < born) {
        outColor = vec4(0.0, 0.35 * LEVEL + 0.65 * BASS, 0.0, 1.0);
        return;
    }
    vec4 past = texture(history, at(p - outward * speed));
    outColor = vec4(past.r + 1.0 / 60.0, past.g, 0.0, 1.0);
}
