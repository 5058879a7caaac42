// mandala: a kaleidoscope of mirrored facets around the centre, folded again and again so that
// gem-like cells and star lines appear; it breathes slowly and turns, and attacks ripple outward
// through it as rings of light.

vec4 mandalaEffect(vec2 uv) {
    Look look = lookAt(uv);
    uv = look.uv;
    float t = look.time;
    vec2 q = vec2((uv.x - 0.5) * look.aspect, uv.y - 0.5);
    float pixel = max(fwidth(q.y), 1e-4);

    // Breathing: a slow swell of the whole figure, deepened by the bass.
    float breath = 1.0 + 0.05 * sin(t * 0.7) + 0.08 * look.bass;
    // The figure fits the surface's shorter side.
    vec2 p = q / (breath * min(look.aspect, 1.0));
    float radius = length(p);

    // Facets: the number of mirrored sectors.
    float sectors = 2.0 * floor(mix(3.0, 12.0, look.detail) + 0.5);
    float sector = TAU / sectors;
    float angle = atan(p.y, p.x) + t * 0.04;
    float a = mod(angle, sector) - 0.5 * sector;
    a = abs(a);
    vec2 k = radius * vec2(cos(a), sin(a));

    // Fold the wedge a few times: each fold adds a ring of mirrored facets.
    float lines = 1e3;
    float cellId = 0.0;
    float zoom = 3.2;
    vec2 f = k * zoom;
    float fold = 0.9 + 0.04 * sin(t * 0.31);
    for (int i = 0; i < 4; ++i) {
        f = abs(f) - vec2(fold, 0.35 + 0.1 * sin(t * 0.23 + float(i)));
        f *= rotation(0.55 + 0.12 * float(i) + 0.05 * sin(t * 0.17));
        cellId = cellId * 2.0 + (f.x > 0.0 ? 1.0 : 0.0) + (f.y > 0.0 ? 0.5 : 0.0);
        // Folded distances grow with every zoom; back in surface units every line has one width.
        lines = min(lines, min(abs(f.x), abs(f.y)) / zoom);
        f *= 1.25;
        zoom *= 1.25;
    }
    float edge = lines;
    float lineWidth = 0.0022 + pixel * 0.6;
    float stroke = smoothstep(lineWidth + pixel, lineWidth - pixel * 0.5, edge);
    float glow = exp(-edge / (0.005 + 0.006 * look.level));

    // Facet fill: each cell takes its own shade of the tint, like cut glass.
    float tone = hash21(floor(f * 0.9) + vec2(cellId * 1.37, 0.5));
    vec3 hueA = look.tint;
    vec3 hueB = mix(look.tint, look.tint.brg, 0.5);
    vec3 facet = mix(hueA, hueB, tone) * (0.05 + 0.5 * tone * tone * tone);
    // Each pane darkens softly toward its border, so the panes never meet in a hard step.
    vec2 pane = fract(f * 0.9);
    pane = min(pane, 1.0 - pane) / max(fwidth(f.x * 0.9) + fwidth(f.y * 0.9), 1e-4);
    facet *= smoothstep(0.5, 2.5, min(pane.x, pane.y));
    // A slow light sweeps around the facets, faster with the mids.
    float sweep = 0.5 + 0.5 * cos(angle * 2.0 - t * (0.3 + 0.8 * look.mid) + radius * 6.0);
    facet *= 0.6 + 0.8 * sweep;

    // Attacks travel outward as rings: the recent attack history laid out by radius.
    float history = curve16(u.echo, radius / 0.55);
    float ring = history * (0.5 + 0.5 * cos(radius * 90.0));
    // Treble sparkles at the facet corners.
    float corner = exp(-length(f) * 6.0) * look.high;

    vec3 colour = facet * (1.0 + 1.5 * ring) + mix(look.tint, vec3(1.0), 0.3) * (stroke * 0.9 + glow * 0.3) * (1.0 + ring)
        + vec3(1.0) * corner * 0.6;
    // The heart of the mandala glows; the figure fades out toward the corners of the surface.
    colour += mix(look.tint, vec3(1.0), 0.5) * exp(-radius * 14.0) * (0.6 + 0.6 * look.bass);
    colour *= smoothstep(0.85, 0.25, radius);
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
