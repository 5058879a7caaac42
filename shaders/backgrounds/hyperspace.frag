// Hyperspace: flying through streaks of starlight. Each angular lane carries a star racing out
// from the vanishing point, drawn as a streak that lengthens with speed. Detail sets the number of
// rays; bass speeds the flight and stretches the streaks, attacks flash the core.
#include "background.glsl"

float lane(float a, float r, float count, float seed, float speed) {
    float cell = floor(a * count);
    float within = fract(a * count) - 0.5;
    float h = hash11(cell * 7.13 + seed);
    // Each lane's star comes round on its own period and phase.
    float period = 1.2 + 1.8 * h;
    float phase = fract((TIME * speed) / period + hash11(cell * 3.7 + seed * 11.0));
    float head = pow(phase, 2.2) * 1.6;
    float streak = (0.05 + 0.35 * phase) * (1.0 + 1.5 * BASS);
    float along = clamp((r - (head - streak)) / max(streak, 1e-3), 0.0, 1.0);
    float inside = step(head - streak, r) * step(r, head);
    // The streak's half width in units, as a share of the lane, never thinner than a pixel.
    float spread = max(0.002 + 0.005 * phase, pixel()) * count / max(r * TAU, 1e-3);
    float across = falloff(spread * 0.3, spread + pixel() * count / max(r * TAU, 1e-3), abs(within));
    return inside * along * along * across * (0.4 + 0.6 * h) * phase;
}

void main() {
    vec2 p = centred();
    p += 0.03 * vec2(sin(TIME * 0.21), cos(TIME * 0.17));
    float r = length(p);
    float a = atan(p.y, p.x) / TAU + 0.5;
    float count = floor(mix(40.0, 240.0, DETAIL));
    float speed = 0.9 + 0.9 * BASS;
    float light = lane(a, r, count, 0.0, speed) + 0.7 * lane(a + 0.5 / count, r, count, 5.0, speed * 0.8);
    vec3 colour = mix(vec3(0.35, 0.55, 1.0), vec3(1.0, 0.95, 0.9), clamp(light * 1.5, 0.0, 1.0)) * light * 1.6;
    float core = exp(-r * (9.0 - 4.0 * ONSET));
    colour += vec3(0.45, 0.6, 1.0) * core * (0.35 + 0.8 * ONSET + 0.3 * LEVEL);
    colour += vec3(0.02, 0.03, 0.07) * (1.0 - r);
    finish(colour);
}
