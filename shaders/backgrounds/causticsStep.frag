// Caustics step: the light that a moving water surface focuses onto the floor below. A ray
// through the surface bends with its slope, so the floor's light is 1 / det J of the map from
// surface to floor, J = I + depth × (the surface's curvature); it is brightest along the folds
// where det J vanishes. Each colour bends a little differently, fringing the lines. Every step
// looks through a slightly different point of its pixel and blends into the history, so the
// thin lines build up smooth and leave a short afterglow as they move. The history holds the light
// (r, g, b) as l / (1 + l).
#include "feedback.glsl"

float water(vec2 q, float t) {
    return fbm01(q + vec2(t * 0.16, t * 0.1), 3) + 0.55 * fbm01(q * 1.6 + vec2(-t * 0.12, t * 0.17) + 9.0, 2);
}

void main() {
    vec2 p = centred() + (hash22(vec2(mod(b.clock.y, 97.0), 3.0)) - 0.5) * pixel();
    vec2 q = p * mix(6.0, 2.2, DETAIL);
    float t = TIME;
    const float e = 0.04;
    float h = water(q, t);
    float hxx = water(q + vec2(e, 0.0), t) + water(q - vec2(e, 0.0), t) - 2.0 * h;
    float hyy = water(q + vec2(0.0, e), t) + water(q - vec2(0.0, e), t) - 2.0 * h;
    float hxy = 0.25 * (water(q + vec2(e, e), t) - water(q + vec2(e, -e), t) - water(q + vec2(-e, e), t) +
                        water(q - vec2(e, e), t));
    vec3 curvature = vec3(hxx + hyy, hxx * hyy - hxy * hxy, 0.0) / (e * e);
    curvature.y /= e * e;
    vec3 depth = (0.1 + 0.04 * BASS) * vec3(1.0, 1.06, 1.12);
    vec3 jacobian = 1.0 + depth * curvature.x + depth * depth * curvature.y;
    // Inside a fold (det J < 0) the rays of both sides cross, so it is lit more than open floor.
    vec3 folded = smoothstep(0.0, -0.4, jacobian);
    vec3 light = (0.1 / (abs(jacobian) + 0.06) + 0.35 * folded) * (1.0 + 0.6 * ONSET);
    vec3 fresh = light / (1.0 + light);
    vec3 past = texture(history, here()).rgb;
    keep(vec4(mix(past, fresh, 0.4), 1.0));
}
