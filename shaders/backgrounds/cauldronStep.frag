// Cauldron step: the brew is carried by a slow stirring swirl and by the churn of the boil (the
// curl of drifting noise, so it neither gathers nor thins), drawing its two liquids out into
// marbled threads. Burst bubbles leave foam that swirls away and fades; rising bubbles warm the
// brew around them.
#include "cauldron.glsl"

float churn(vec2 p, float t) {
    return fbm01(p * 2.1 + vec2(t * 0.07, -t * 0.05), 3);
}

void main() {
    vec2 p = centred();
    float t = TIME;
    const float e = 0.01;
    vec2 curl = vec2(churn(p + vec2(0.0, e), t) - churn(p - vec2(0.0, e), t),
                     churn(p - vec2(e, 0.0), t) - churn(p + vec2(e, 0.0), t)) / (2.0 * e);
    vec2 stir = vec2(-p.y, p.x) * (0.0012 + 0.001 * sin(t * 0.11));
    vec2 flow = stir + curl * (0.0024 + 0.0024 * BASS + 0.001 * MID);
    vec4 past = texture(history, at(p - flow));
    // The brew relaxes slowly toward a drifting seed pattern, which keeps the marbling from ever
    // stirring into one colour; a fresh brew starts as the seed.
    float seed = fbm01(p * 3.0 + vec2(-t * 0.03, t * 0.04) + 5.0, 3);
    float brew = b.clock.y < 0.5 ? seed : mix(past.r, seed, 0.004);
    Bubble bubble = bubbles(p, t);
    float foam = max(past.g * 0.975, bubble.burst);
    float heat = max(past.b * 0.985, bubble.dome * 0.8);
    keep(vec4(brew, foam, heat, 1.0));
}
