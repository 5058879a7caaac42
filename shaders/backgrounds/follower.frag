// pbFollowerImage: the follower's fifteen ribbons shaded from their distance fields: each a hot
// core fading through its colour into a soft glow that ends at the ribbon's half width, laid
// over a dark ground lit around the target they chase. The sound level swells the ribbons (in
// their widths) and brightens the glow.
#include "background.glsl"
#include "follower.glsl"

// 0: target x, y in pixels, the ground light's radius, pixels per reference line;
// 1 ... 15: ribbon colour, strength; 17 ... 31: ribbon width factor (x).
layout(std140, binding = 1) uniform Palette {
    vec4 ribbonPalette[33];
};
layout(binding = 0) uniform sampler2D distances[4];

float sq(float x) {
    return x * x;
}

// The light of ribbon i at distance d from it: a bright strand of its colour, white-hot along
// its middle, in a glow that fades out at its half width.
vec3 ribbon(int i, float d) {
    float edge = ribbonPalette[0].w * 12.825 * ribbonPalette[17 + i].x + 2.0;
    float x = d / edge;
    if (x >= 1.0) return vec3(0.0);
    vec4 tint = ribbonPalette[1 + i];
    float strand = 1.0 - smoothstep(0.07, 0.17, x);
    float core = exp(-sq(x / 0.05));
    float glow = sq(1.0 - x) * exp(-2.5 * x);
    return tint.rgb * tint.a * (strand * 1.1 + glow * (0.6 + 0.5 * LEVEL)) + core * 0.25;
}

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 d0 = texelFetch(distances[0], texel, 0), d1 = texelFetch(distances[1], texel, 0);
    vec4 d2 = texelFetch(distances[2], texel, 0), d3 = texelFetch(distances[3], texel, 0);

    // The ground: deep blue, lit violet around the target.
    float r = length(gl_FragCoord.xy - ribbonPalette[0].xy) / ribbonPalette[0].z;
    vec3 colour = mix(vec3(0.01, 0.014, 0.035), vec3(0.085, 0.06, 0.13), exp(-5.0 * r * r));

    // Most pixels are near no ribbon at all: they run the loop no time (a loop, not a branch, so
    // that software rasterisers skip it too).
    vec4 nearest = min(min(d0, d1), min(d2, d3));
    bool lit = min(min(nearest.x, nearest.y), min(nearest.z, nearest.w)) < FAR * 0.5;
    float near[16] = float[16](d0.x, d0.y, d0.z, d0.w, d1.x, d1.y, d1.z, d1.w, d2.x, d2.y, d2.z, d2.w, d3.x,
                               d3.y, d3.z, d3.w);
    int count = lit ? min(int(b.extra0.x), 16) : 0;
    vec3 light = vec3(0.0);
    for (int i = 0; i < count; ++i)
        light += ribbon(i, near[i]);
    // Overlapping light adds up and rolls off softly.
    colour += (1.0 - colour) * (1.0 - exp(-light));
    finish(colour);
}
