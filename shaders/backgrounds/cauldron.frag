// Cauldron: a bubbling brew seen from above, two liquids marbling in a slow stir, glossy bubbles
// swelling and bursting into foam, lit from within where they rise. Detail picks the brew's
// colours: violet, lava, witch's green (the middle), frost blue and gold. The bass brings the boil.
#include "cauldron.glsl"

// The brew's dark and bright liquids and the glow of its heat, for a detail of 0 ... 1.
void brewColours(float detail, out vec3 dark, out vec3 bright, out vec3 glow) {
    const vec3 darks[5] = vec3[](vec3(0.07, 0.01, 0.11), vec3(0.12, 0.02, 0.0), vec3(0.01, 0.07, 0.02),
                                 vec3(0.0, 0.03, 0.1), vec3(0.1, 0.06, 0.0));
    const vec3 brights[5] = vec3[](vec3(0.5, 0.14, 0.78), vec3(0.92, 0.32, 0.03), vec3(0.3, 0.78, 0.1),
                                   vec3(0.1, 0.5, 0.92), vec3(0.9, 0.68, 0.16));
    const vec3 glows[5] = vec3[](vec3(1.0, 0.5, 0.95), vec3(1.0, 0.8, 0.3), vec3(0.8, 1.0, 0.35),
                                 vec3(0.6, 0.95, 1.0), vec3(1.0, 0.95, 0.6));
    float x = clamp(detail, 0.0, 1.0) * 4.0;
    int i = min(int(x), 3);
    float f = smoothstep(0.0, 1.0, x - float(i));
    dark = mix(darks[i], darks[i + 1], f);
    bright = mix(brights[i], brights[i + 1], f);
    glow = mix(glows[i], glows[i + 1], f);
}

void main() {
    vec2 p = centred();
    vec2 uv = here();
    vec4 s = texture(history, uv);
    vec2 texel = b.size.zw * 1.5;
    float east = texture(history, uv + vec2(texel.x, 0.0)).r, west = texture(history, uv - vec2(texel.x, 0.0)).r;
    float north = texture(history, uv - vec2(0.0, texel.y)).r, south = texture(history, uv + vec2(0.0, texel.y)).r;
    float gx = east - west, gy = north - south;
    // The brew softened a little, so the sharp edge between the liquids shows no 8-bit grain.
    float brew = (2.0 * s.r + east + west + north + south) / 6.0;
    vec3 dark, bright, glow;
    brewColours(DETAIL, dark, bright, glow);
    // The brew, its marbled boundaries catching the light as a slightly raised skin.
    vec3 colour = mix(dark * 1.6, bright * 0.5, smoothstep(0.5, 0.58, brew));
    float sheen = pow(max(dot(normalize(vec3(-gx, -gy, 0.35)), normalize(vec3(-0.4, 0.5, 0.75))), 0.0), 12.0);
    colour += bright * sheen * 0.35;
    colour += glow * s.b * s.b * 0.35 * (0.7 + 0.6 * BASS);
    colour += mix(bright, vec3(0.9), 0.5) * s.g * 0.45 * (1.0 + HIGH * (noise01(p * 60.0 + TIME * 3.0) - 0.4));
    // The bubbles: clear domes that darken at the rim and glint at the top.
    Bubble bubble = bubbles(p, TIME);
    if (bubble.dome > 0.0) {
        float rim = 1.0 - bubble.dome;
        colour = mix(colour, colour * 0.35 + glow * 0.12, smoothstep(0.55, 0.98, rim) * 0.8);
        float glint = exp(-length(bubble.slope - vec2(-0.35, 0.4)) * 7.0);
        colour += vec3(1.0, 0.98, 0.92) * glint * 0.55;
        colour += glow * bubble.dome * 0.12;
    }
    colour += mix(bright, vec3(1.0), 0.4) * bubble.burst * 0.3;
    // The pot's rim falls into shadow.
    float edge = length(p / vec2(max(halfWidth(), 0.5), 0.5));
    colour *= mix(1.0, 0.35, smoothstep(0.75, 1.25, edge));
    finish(colour * (0.9 + 0.25 * LEVEL));
}
