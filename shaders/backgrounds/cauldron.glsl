// What the cauldron's step and image share: its bubbles. Bubbles rise in a jittered grid of
// cells, each cell's bubble swelling through its life and bursting at the end; the bass wakes
// more of them. The history holds the brew (r: 0 the dark liquid, 1 the bright one), the foam
// left by burst bubbles (g) and the heat where bubbles have risen (b).
#include "feedback.glsl"

struct Bubble {
    float dome;  // 0 ... 1 over the bubble, highest at its centre; 0 elsewhere
    float burst; // 0 ... 1 on the ring a bursting bubble throws out
    vec2 slope;  // the dome's surface tilt, for its highlight
};

Bubble bubbleLayer(vec2 p, float time, float cellSize, float seed) {
    vec2 q = p / cellSize;
    vec2 cell = floor(q);
    vec2 h = hash22(cell + seed);
    float period = 1.4 + 1.6 * h.x;
    float life = time / period + h.y * 7.0;
    float cycle = floor(life), phase = fract(life);
    vec2 pick = hash22(cell * 1.7 + cycle * 3.1 + seed);
    Bubble none = Bubble(0.0, 0.0, vec2(0.0));
    if (pick.x > 0.3 + 0.55 * BASS + 0.3 * ONSET) return none;
    vec2 centre = (cell + 0.3 + 0.4 * hash22(cell + cycle * 5.3 + seed * 2.0)) * cellSize;
    float size = cellSize * (0.12 + 0.12 * pick.y);
    vec2 d = p - centre;
    float dist = length(d);
    Bubble bubble = none;
    if (phase < 0.86) {
        float radius = size * smoothstep(0.0, 0.86, phase);
        float x = dist / max(radius, 1e-4);
        if (x < 1.0) {
            bubble.dome = sqrt(1.0 - x * x);
            bubble.slope = d / max(radius, 1e-4);
        }
    } else {
        float k = (phase - 0.86) / 0.14;
        float ringRadius = size * (1.0 + 1.4 * k);
        bubble.burst = exp(-abs(dist - ringRadius) / (0.3 * size)) * (1.0 - k);
    }
    return bubble;
}

Bubble bubbles(vec2 p, float time) {
    Bubble a = bubbleLayer(p, time, 0.3, 0.0);
    Bubble c = bubbleLayer(p + vec2(0.05, 0.11), time * 1.13, 0.17, 17.0);
    return a.dome >= c.dome ? Bubble(a.dome, max(a.burst, c.burst), a.slope)
                            : Bubble(c.dome, max(a.burst, c.burst), c.slope);
}
