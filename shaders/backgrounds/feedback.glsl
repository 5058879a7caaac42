// What the feedback backgrounds' step and image passes share besides background.glsl: the latest
// history picture, read at texture unit 0, and the way between centred coordinates and it. In a
// step, b.clock holds the step's time and the number of steps taken before it; in an image pass,
// b.extra1 holds the time of the latest step and the number of steps taken.
#include "background.glsl"

layout(binding = 0) uniform sampler2D history;

// This pixel's place in the history, 0 ... 1 (the history is the target's size).
vec2 here() {
    return gl_FragCoord.xy * b.size.zw;
}

// The place in the history of the centred point p (centred() inverted).
vec2 at(vec2 p) {
    vec2 f = p / b.size.w + 0.5 * b.size.xy;
    return vec2(f.x, b.size.y - f.y) * b.size.zw;
}

// An 8-bit state written as it is, with a dither that changes every step, so slow fades and
// faint trails keep moving instead of sticking at a quantisation step.
void keep(vec4 state) {
    vec2 seed = gl_FragCoord.xy + vec2(mod(b.clock.y, 509.0) * 7.31, mod(b.clock.y, 389.0) * 3.17);
    outColor = clamp(state + (hash21(seed) - 0.5) / 255.0, 0.0, 1.0);
}
