// What every background picture shares: its uniform block, its coordinates, 0 ... 1 value
// noise, and the finishing grade.
#include "common/noise.glsl"

#include "block.glsl"

layout(location = 0) out vec4 outColor;

// The pixel centred on the middle of the picture, y up, one unit the picture's height, so
// shapes stay round whatever the surface's aspect. Row 0 of the target is its top.
vec2 centred() {
    vec2 f = vec2(gl_FragCoord.x, b.size.y - gl_FragCoord.y);
    return (f - 0.5 * b.size.xy) * b.size.w;
}

// Half the picture's width in these units.
float halfWidth() {
    return 0.5 * b.size.x * b.size.w;
}

// The size of one pixel in these units.
float pixel() {
    return b.size.w;
}

// Value noise, 0 ... 1, with a smooth quintic fade.
float noise01(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float a = hash21(i), c = hash21(i + vec2(1.0, 0.0));
    float d = hash21(i + vec2(0.0, 1.0)), e = hash21(i + vec2(1.0, 1.0));
    return mix(mix(a, c, w.x), mix(d, e, w.x), w.y);
}

// `octaves` of noise, each a rotated octave up, 0 ... 1.
float fbm01(vec2 p, int octaves) {
    const mat2 turn = mat2(1.6, 1.2, -1.2, 1.6);
    float sum = 0.0, weight = 0.5, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * noise01(p);
        total += weight;
        p = turn * p + 17.0;
        weight *= 0.5;
    }
    return sum / total;
}

// 1 inside `inner`, 0 beyond `outer`, smooth between.
float falloff(float inner, float outer, float x) {
    return 1.0 - smoothstep(inner, outer, x);
}

// The finished pixel: graded, softly limited so highlights roll off instead of clipping,
// dithered against banding in the dark gradients, opaque.
void finish(vec3 colour) {
    colour = max(colour, 0.0) * b.grade.rgb;
    colour = colour / (1.0 + max(max(colour.r, colour.g), colour.b) * 0.25) * 1.25;
    colour += (hash21(gl_FragCoord.xy) - 0.5) / 255.0;
    outColor = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
