// fracture: a lit wall breaking. Cracks split the wall into plates, starting at the origin cut-out
// (or at the surface's edges) and running outward along the plates' jagged seams, each seam at its
// own pace, so the cracked part spreads as a net of pointed, white-hot tips. Looking into a crack
// one sees light glowing deep inside it; its lips catch the lamp on one side and fall into shadow
// on the other, and plates that have broken free tilt and take the light each their own way.
// Detail (Fissures) makes the plates smaller and the cracks more.

// The jagged course of the seams: the point at which the plates are looked up.
vec2 fractureWarp(vec2 p, float size) {
    vec2 q = p / size;
    vec2 coarse = vec2(valueNoise(q * 2.3), valueNoise(q * 2.3 + 17.0)) - 0.5;
    vec2 fine = vec2(valueNoise(q * 13.0 + 5.0), valueNoise(q * 13.0 + 29.0)) - 0.5;
    return p + size * (0.14 * coarse + 0.09 * fine);
}

// Where the seed of a plate lies in its cell.
vec2 fractureSeed(vec2 cell) { return 0.12 + 0.76 * hash22(cell + 3.7); }

vec4 fractureEffect(vec2 uv) {
    // Growth follows the surface's own outline and cut-outs; a curved shape only shades it.
    Look look = lookAt(uv);
    float t = look.time;
    float size = mix(0.2, 0.085, look.detail);
    float distance, reach;
    GrowthWeb web = growthWeb(uv, size, distance, reach);
    vec2 p = uv * vec2(web.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);

    // The plates: the nearest seed, then the nearest seam to another plate.
    vec2 g = fractureWarp(p, size) / size;
    vec2 home = floor(g), f = fract(g);
    vec2 mr = vec2(0.0), mc = vec2(0.0);
    float md = 8.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = vec2(i, j);
            vec2 r = c + fractureSeed(home + c) - f;
            float dd = dot(r, r);
            if (dd < md) {
                md = dd;
                mr = r;
                mc = c;
            }
        }
    float seam = 8.0;
    vec2 nc = mc, normal = vec2(1.0, 0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = mc + vec2(i, j);
            vec2 r = c + fractureSeed(home + c) - f;
            vec2 across = r - mr;
            if (dot(across, across) < 1e-6) continue;
            vec2 n = normalize(across);
            float e = dot(0.5 * (mr + r), n);
            if (e < seam) {
                seam = e;
                nc = c;
                normal = n;
            }
        }
    seam *= size;
    vec2 plate = home + mc, other = home + nc;
    float seamSeed = hash21(0.5 * (plate + other) + 0.37 * abs(plate - other) + 11.0);
    float plateSeed = hash21(plate + 5.3);

    // How far the breaking has spread: fast at first, slowing as it nears the far side.
    float front = reach * 1.25 * (1.0 - exp(-t / 8.0)) + 0.03 * reach * look.bass;
    // Each seam gives way at its own delay behind the front: the tips never line up.
    float opened = front - distance - reach * (0.02 + 0.4 * seamSeed * seamSeed);
    // Some seams hold: the plates between the cracks are of many sizes, the cracks run long.
    if (hash21(0.5 * (plate + other) + 0.61 * abs(plate - other) + 23.0) > mix(0.55, 0.8, look.detail)) opened = -1.0;
    float open = clamp(opened / (0.14 * reach), 0.0, 1.0);
    float width = (0.002 + 0.0025 * seamSeed + 0.005 * clamp(opened / reach, 0.0, 1.0)) * open *
                  (1.0 + 0.35 * look.bass);
    // However small the picture, an open crack stays at least a pixel wide.
    width = max(width, 0.6 * px * open);
    float heat = opened > 0.0 ? exp(-opened / (0.08 * reach)) : 0.0;

    // The lamp grazing the wall, wandering slowly; far from it the wall falls into darkness.
    vec2 lamp = vec2(web.aspect * (0.3 + 0.2 * sin(t * 0.07)), 0.15 + 0.12 * cos(t * 0.05));
    vec2 toLamp = lamp - p;
    float lampLight = 0.04 + 0.62 * exp(-dot(toLamp, toLamp) / 1.1);
    vec2 lampDir = normalize(toLamp + vec2(1e-4));
    // A plate broken free tilts a little and catches the lamp its own way.
    vec2 plateCentre = (plate + fractureSeed(plate)) * size;
    float freed = smoothstep(0.0, 0.25 * reach, front - webDistance(web, plateCentre) - 0.15 * reach);
    vec2 tilt = (hash22(plate + 9.1) - 0.5) * freed;
    float grain = fbm(p * 9.0, 3);
    float plaster = (0.78 + 0.4 * (grain - 0.5)) * (1.0 + 0.9 * dot(tilt, lampDir)) * (1.0 + 0.2 * (plateSeed - 0.5) * freed);
    vec3 wallTone = mix(vec3(0.55, 0.52, 0.5), look.tint, 0.55);
    // The lips of an open crack: the one facing the lamp lit, the other in shadow.
    float lip = (1.0 - smoothstep(width, width + 0.012 + 2.0 * px, seam)) * open;
    plaster *= 1.0 + 0.9 * lip * dot(normal, lampDir) - 0.35 * lip;
    vec3 colour = wallTone * lampLight * plaster * (1.0 + 0.25 * look.level);

    // The crack: dark lips and light glowing deep inside, white-hot at the running tips.
    float pulse = curve16(u.echo, distance / max(front, 0.05));
    float flicker = 0.85 + 0.15 * sin(t * 1.3 + seamSeed * 20.0);
    float crackle = look.high * smoothstep(0.7, 0.95, valueNoise(p * 70.0 + vec2(t * 9.0, -t * 5.0)));
    vec3 glowColour = mix(look.tint * 1.1, vec3(1.0, 0.93, 0.8), 0.25 + 0.65 * heat);
    float glow = (1.3 * flicker + 1.4 * pulse + 1.5 * crackle + 0.5 * look.attack) * (1.0 + 0.4 * look.bass);
    float inside = (1.0 - smoothstep(width - px, width + px, seam)) * min(open * 8.0, 1.0);
    float depth = 1.0 - clamp(seam / max(width, px), 0.0, 1.0);
    vec3 crack = glowColour * glow * (0.15 + 0.85 * depth * depth) + vec3(1.0, 0.95, 0.9) * heat * depth;
    // The hairline a crack draws just ahead of its tip, before it gapes.
    float hairline = opened > -0.05 * reach && opened < 0.0 ? 1.0 + opened / (0.05 * reach) : 0.0;
    float hair = (1.0 - smoothstep(0.0, px * 1.2, seam)) * hairline * hairline * 0.5;
    colour = mix(colour * (1.0 - 0.6 * hair), crack, max(inside, 0.0));
    colour += glowColour * hair * 0.6;
    // The glow spills onto the wall beside the crack.
    float spill = exp(-max(seam - width, 0.0) / (0.012 + 0.01 * look.bass)) * open;
    colour += glowColour * glow * spill * 0.2 * (1.0 - inside);

    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
