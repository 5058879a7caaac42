// bloom: flowers unfolding petal by petal, the first at the origin cut-out (or along the surface's
// edges) and then, as the bloom spreads, ever farther from it. Every flower opens its outer whorl
// one petal after another, then its inner whorl; each petal lies over the one opened before it and
// casts a soft shadow on it, darker at its base and lit along its rim. Flowers that open later lie
// over the older ones. Detail (Petal folds) adds petals to each whorl and creases to each petal.
#include "common/growth.glsl"

const float bloomCell = 0.34;   // spacing of the flowers, in surface heights
const float bloomPetalGap = 0.3; // seconds between two petals of a flower starting to open

// One petal in its own frame: x along its axis from the heart, y across it. Returns the signed
// distance to its outline (negative inside) and, in `along` and `across`, where in it the point lies.
float bloomPetal(vec2 q, float len, float width, out float along, out float across) {
    along = q.x / max(len, 1e-4);
    float s = clamp(along, 0.0, 1.0);
    // Narrow at the heart, widest past the middle, closing to a soft point at the tip.
    float halfWidth = width * pow(max(sin(PI * pow(s, 1.35)), 0.0), 0.62);
    across = clamp(q.y / max(halfWidth, 1e-4), -1.0, 1.0);
    float side = abs(q.y) - halfWidth;
    // Near the tip the half-width closes fast: scale the across distance toward a true distance.
    side /= sqrt(1.0 + pow(width * 3.0 / max(len, 1e-4), 2.0) * step(0.7, s));
    return max(side, max(q.x - len, -q.x));
}

// A flower seen at p: its light, its cover and how near p lies to its outline (for the shadow it
// casts on what lies under it).
struct BloomFlower {
    vec3 colour;
    float cover;
    float outline;
};

BloomFlower bloomFlower(vec2 p, vec2 centre, float size, float start, float seed, Look look, float px) {
    BloomFlower f;
    f.colour = vec3(0.0);
    f.cover = 0.0;
    f.outline = 1e9;
    float t = look.time;
    float petals = 5.0 + floor(look.detail * 4.0 + 0.5);
    float folds = 1.0 + floor(look.detail * 2.0 + 0.5);
    float step = TAU / petals;
    vec2 d = p - centre;
    float r = length(d);
    if (r > size * 1.15) return f;
    float phi = atan(d.y, d.x);
    float turn = seed * TAU + 0.05 * sin(t * 0.3 + seed * 9.0) + 0.04 * look.mid * sin(t * 1.7);
    vec3 deep = look.tint * 0.28;
    vec3 pale = mix(look.tint, vec3(1.0), 0.38);
    for (int whorl = 0; whorl < 2; ++whorl) {
        float fw = float(whorl);
        float offset = turn + fw * 0.5 * step;
        float len0 = size * (whorl == 0 ? 1.0 : 0.64) * (1.0 + 0.07 * look.bass);
        float width0 = len0 * (whorl == 0 ? 0.95 : 0.85) * sin(0.5 * step);
        // Beyond this whorl's longest petal only its shadow reaches.
        if (r > len0 * 1.2) continue;
        float nearest = floor((phi - offset) / step + 0.5);
        // The petal beside this one that opened before it lies under it: draw in opening order.
        for (int n = -1; n <= 1; ++n) {
            float k = nearest + float(n);
            float index = mod(k, petals);
            float opens = start + (fw * petals + index) * bloomPetalGap;
            float open = clamp((t - opens) / 1.8, 0.0, 1.0);
            if (open <= 0.0) continue;
            open = open * open * (3.0 - 2.0 * open);
            float axis = offset + k * step + 0.08 * (hash11(seed * 31.0 + index) - 0.5);
            vec2 dir = vec2(cos(axis), sin(axis));
            vec2 q = vec2(dot(d, dir), dot(d, vec2(-dir.y, dir.x)));
            float len = len0 * (0.2 + 0.8 * open) * (0.92 + 0.16 * hash11(seed * 7.0 + index));
            float width = width0 * (0.3 + 0.7 * open);
            float along, across;
            float dist = bloomPetal(q, len, width, along, across);
            f.outline = min(f.outline, dist);
            float cover = 1.0 - smoothstep(-px, px, dist);
            // The petal casts a soft shadow on the petals under it.
            float shadow = dist > 0.0 ? 0.55 * (1.0 - smoothstep(0.0, 0.05 * size, dist)) : 0.0;
            if (cover <= 0.0) {
                f.colour *= 1.0 - shadow;
                continue;
            }
            float s = clamp(along, 0.0, 1.0);
            // Cupped across, darker in the heart, lit toward the tip; a shallow crease for each fold.
            float cup = 1.0 - 0.35 * across * across;
            float crease = 0.88 + 0.12 * cos(PI * folds * across);
            float light = (0.25 + 0.75 * pow(s, 0.7)) * cup * crease * (0.55 + 0.45 * open);
            vec3 petal = mix(deep, pale, light * (whorl == 0 ? 0.85 : 1.0)) * (0.85 + 0.25 * seed);
            // The rim catches the light, brighter while the petal is still unfolding.
            float rim = 1.0 - smoothstep(0.0, 0.014 * size + px, -dist);
            petal += pale * rim * (0.22 + 0.35 * (1.0 - open)) * (1.0 + 1.5 * look.attack);
            // Dew glitters on the petals with the treble.
            float dew = smoothstep(0.85, 1.0, valueNoise(q * 60.0 / size + seed * 40.0));
            petal += vec3(1.0) * look.high * dew * s * 0.5 * (0.5 + 0.5 * sin(t * 9.0 + seed * 30.0 + index));
            f.colour = mix(f.colour * (1.0 - shadow), petal, cover);
            f.cover = max(f.cover, cover);
        }
    }
    // The heart: a warm glow ringed by stamens once the first petals have opened.
    float heart = clamp((t - start) / 1.2, 0.0, 1.0);
    float hr = size * 0.16;
    if (heart > 0.0 && r < hr * 1.6) {
        vec3 warm = mix(look.tint, vec3(1.0, 0.85, 0.5), 0.65);
        float glow = exp(-r * r / (hr * hr * 0.35)) * heart;
        float stamens = floor(petals * 2.0);
        float a = fract((phi - turn) / TAU * stamens) - 0.5;
        float ring = r / hr - 0.8;
        float stamen = (1.0 - smoothstep(0.25, 0.25 + px * stamens / max(TAU * r, px), abs(a) * 2.0)) *
                       (1.0 - smoothstep(0.12, 0.12 + px / hr, abs(ring))) * heart;
        f.colour += warm * (0.5 * glow + 0.8 * stamen) * (1.0 + 0.6 * look.level + 1.0 * look.attack);
        f.cover = max(f.cover, max(glow, stamen));
    }
    return f;
}

vec4 bloomEffect(vec2 uv) {
    // Growth follows the surface's own outline and cut-outs; a curved shape only shades it.
    Look look = lookAt(uv);
    float t = look.time;
    float distance, reach;
    GrowthWeb web = growthWeb(uv, bloomCell, distance, reach);
    vec2 p = uv * vec2(web.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    vec2 home = floor(p / bloomCell);

    // The flowers of this cell and its neighbours that reach this point and have begun to open.
    vec2 centres[9];
    vec2 shapes[9]; // size, seed
    float starts[9];
    int found = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = home + vec2(i, j);
            float seed = hash21(c * 1.37 + 19.1);
            vec2 centre = (c + 0.5 + 0.55 * (hash22(c + 41.3) - 0.5)) * bloomCell;
            float size = bloomCell * (0.5 + 0.22 * seed);
            if (length(p - centre) > size * 1.15) continue;
            // A flower opens once the growth reaches its nearest petal.
            float start = 13.0 * pow(max(webDistance(web, centre) - 0.7 * size, 0.0) / reach, 1.2) + 0.8 * seed - 0.4;
            if (start >= t) continue;
            centres[found] = centre;
            shapes[found] = vec2(size, seed);
            starts[found] = start;
            ++found;
        }
    // The later a flower opens the higher it lies: the picture is laid from the earliest up.
    vec3 colour = vec3(0.0);
    float haze = 0.0;
    float done = -1e9;
    for (int layer = 0; layer < 4; ++layer) {
        float best = 1e9;
        int pick = -1;
        for (int k = 0; k < 9; ++k) {
            if (k >= found) break;
            if (starts[k] > done && starts[k] < best) {
                best = starts[k];
                pick = k;
            }
        }
        if (pick < 0) break;
        vec2 bestCentre = centres[pick];
        float bestSize = shapes[pick].x, bestSeed = shapes[pick].y;
        done = best;
        BloomFlower f = bloomFlower(p, bestCentre, bestSize, best, bestSeed, look, px);
        float shadow = f.outline > 0.0 ? 0.6 * (1.0 - smoothstep(0.0, 0.06 * bestSize, f.outline)) : 0.0;
        // A pulse passes outward from flower to flower with the recent attacks.
        f.colour *= 1.0 + 0.8 * curve16(u.echo, webDistance(web, bestCentre) / max(reach, 1e-3));
        colour = mix(colour * (1.0 - shadow), f.colour, f.cover);
        haze = max(haze, exp(-length(p - bestCentre) / bestSize) * clamp((t - best) / 3.0, 0.0, 1.0));
    }
    // Pollen haze between the open flowers.
    colour += look.tint * 0.035 * haze * (1.0 + look.bass);
    colour *= 1.0 + 0.2 * look.level;
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
