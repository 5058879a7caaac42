// bloom: a flower unfolding ring by ring from its origin cut-out, or from the surface's edges
// inward. Each ring of petals opens after the one before it; the petals are creased into folds,
// darker at their base and lit along their rims.
#include "common/growth.glsl"

vec4 bloomEffect(vec2 uv) {
    // Growth follows the surface's own outline and cut-outs; a curved shape only shades it.
    Look look = lookAt(uv);
    float t = look.time;
    Growth g = growthField(uv);
    float pixel = max(fwidth(uv.y), 1e-4);

    const int rings = 7;
    float spacing = g.reach / float(rings);
    float length0 = spacing * 2.3;
    // Petal folds: more creases in each petal, and narrower petals, with a higher detail.
    float folds = 1.0 + floor(look.detail * 3.0 + 0.5);
    float petalWidth = spacing * mix(2.2, 1.3, look.detail);

    vec3 colour = vec3(0.0);
    float cover = 0.0;
    int nearest = int(floor(g.distance / spacing));
    // From the outer candidate ring inward: inner petals lie on top of the outer ones.
    for (int step = 0; step <= 2; ++step) {
        int k = nearest - step;
        if (k < 0 || k >= rings) continue;
        float fk = float(k);
        float startTime = 1.9 * pow(fk, 1.1);
        float open = smoothstep(startTime - 0.2, startTime + 2.4, t);
        if (open <= 0.0) continue;
        float base = fk * spacing;
        float breathe = 1.0 + 0.04 * sin(t * 0.8 + fk * 1.3) + 0.12 * look.bass;
        float len = length0 * open * breathe;
        float x = (g.distance - base) / max(len, 1e-4);
        if (x < 0.0 || x > 1.0) continue;
        float count = max(floor(growthLoop(g, base + 0.5 * len) / petalWidth + 0.5), 4.0);
        float stagger = 0.5 * fk + 0.015 * sin(t * 0.4 + fk);
        float slot = g.around * count + stagger;
        for (int side = -1; side <= 1; ++side) {
            float y = fract(slot) - 0.5 - float(side); // across the petal, in petal widths
            // Petal outline: narrow at the base, widest past the middle, pointed at the tip.
            float halfWidth = 0.62 * pow(max(sin(PI * pow(x, 0.75)), 0.0), 0.8) * mix(0.55, 1.0, open);
            float across = abs(y) / max(halfWidth, 1e-3);
            float edgeWidth = pixel * count / max(g.loop, 1e-3) * 1.5 + 0.02;
            float inside = 1.0 - smoothstep(1.0 - edgeWidth, 1.0, across);
            if (inside <= 0.0) continue;
            // Folds: alternate creased facets lit from one side.
            float crease = y / max(halfWidth, 1e-3) * folds;
            float facet = 0.86 + 0.14 * sign(sin(PI * crease + 0.001)) * smoothstep(0.0, 0.15, abs(fract(crease * 0.5 + 0.5) - 0.5));
            float creaseLine = exp(-abs(fract(crease * 0.5 + 0.5) - 0.5) * 40.0);
            float rim = smoothstep(0.55, 1.0, across) + smoothstep(0.75, 1.0, x) * 0.5;
            float depthShade = 0.18 + 0.82 * pow(x, 0.6);
            // Inner rings are paler, outer rings deeper in colour.
            vec3 ringTint = mix(mix(look.tint, vec3(1.0), 0.12), look.tint * 0.85, fk / float(rings - 1));
            vec3 petal = ringTint * depthShade * facet * 0.72;
            petal += mix(ringTint, vec3(1.0), 0.3) * (rim * 0.4 + creaseLine * 0.12) * (0.6 + 0.4 * open);
            // A pulse of light passes outward through the rings with the recent attacks.
            petal *= 1.0 + 1.2 * curve16(u.echo, fk / float(rings - 1)) + 0.3 * look.level;
            // Dew glitters along the rims with the treble.
            petal += vec3(1.0) * look.high * rim * smoothstep(0.8, 0.98, valueNoise(vec2(slot * 9.0, x * 20.0 + t * 2.0))) * 0.6;
            float alpha = inside;
            colour = mix(colour, petal, alpha);
            cover = max(cover, alpha);
        }
    }
    // A warm glow where the flower has opened, around its heart.
    float opened = smoothstep(0.0, 1.0, t / 3.0);
    vec3 glow = look.tint * 0.06 * exp(-g.distance / (0.25 * g.reach)) * opened * (1.0 + look.bass);
    colour += glow * (1.0 - cover);
    // Stamens: a ring of small lights around the heart, swaying with the mids.
    if (g.distance < spacing * 0.9) {
        float stamens = max(floor(growthLoop(g, 0.3 * spacing) / (spacing * 0.35)), 6.0);
        float s = fract(g.around * stamens + 0.1 * sin(t * 0.6 + look.mid * 2.0)) - 0.5;
        float r = (g.distance - 0.35 * spacing * smoothstep(0.0, 1.5, t)) / spacing;
        float stamen = exp(-(s * s * 30.0 + r * r * 90.0));
        colour += mix(look.tint, vec3(1.0, 0.9, 0.6), 0.6) * stamen * 0.8 * smoothstep(0.2, 1.2, t) * (1.0 + look.level);
    }
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
