// What the gobstopper and the easter lily share. Their history holds, per pixel, the age in
// seconds of the material there (r) and the sound it was born with (g). Material is born at the
// centre and flows outward, so a ring is all the material born in one stretch of steps; the age
// is a smooth ramp, which resampling every step keeps sharp where colours would blur.
// b.extra0: 1 for the lily, 0 for the gobstopper; the ring count, 8 ... 32 with the detail.
#include "feedback.glsl"

#define LILY (b.extra0.x > 0.5)
#define RINGS b.extra0.y

// The lily's petals, 3 ... 9 with its detail, and their sway.
float petals() {
    return floor(RINGS / 4.0) + 1.0;
}
float sway(float time) {
    return 0.12 * sin(time * 0.21);
}

// 1 along a petal's midrib, falling to 0 in the narrow notch between two petals: broad petals
// with slightly pointed tips.
float petal(vec2 p, float time) {
    float x = 0.5 * petals() * (atan(p.y, p.x) - sway(time));
    return mix(sqrt(abs(cos(x))), 1.0 - abs(sin(x)), 0.35);
}

// Where this pixel's material lies among the rings, counted from the outside: the integer part
// names its ring, the fraction runs across it. `steps` is how many steps of births make a ring.
float ringCoordinate(float steps) {
    float age = texture(history, here()).r;
    return (b.extra1.y - age * 60.0) / steps;
}

// Which colours meet at this pixel: a random pick 0 ... 1 for its ring and for the ring outside
// it, and how far the edge between them has blended, so the boundary is smooth at any ring width.
struct Ring {
    float pick;
    float outerPick;
    float blend;
};
Ring ring(float coordinate) {
    float index = floor(coordinate), w = fwidth(coordinate) + 1e-4;
    return Ring(hash11(index * 7.13 + 3.1), hash11((index - 1.0) * 7.13 + 3.1),
                smoothstep(0.0, 2.0 * w, fract(coordinate)));
}

// A rounded bead across each ring, 0 in the grooves between rings and 1 along its crest, faded to
// its mean where rings are too thin to show one.
float bead(float coordinate) {
    float across = fract(coordinate), w = fwidth(coordinate);
    return mix(pow(sin(PI * across), 0.4), 0.8, smoothstep(0.15, 0.45, w));
}

// The bead's slope across the ring, -1 ... 1, for lighting.
float beadSlope(float coordinate) {
    return cos(PI * fract(coordinate)) * (1.0 - smoothstep(0.15, 0.45, fwidth(coordinate)));
}
