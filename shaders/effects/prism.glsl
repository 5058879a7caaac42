// Prism: refracted rainbow facets, slowly turning. A handful of cut planes slice the surface into
// sharp glass facets; each facet throws its own streak of spectrum, the way a prism splits light,
// and the cuts slowly turn. Detail is the facet size; bass widens and brightens the spectra,
// attacks flash the cut edges, treble glints where cuts cross.
vec3 prismSpectrum(float x) {
    vec3 c = clamp(abs(fract(x + vec3(0.0, 0.6667, 0.3333)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

vec4 prismEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    float t = look.time;
    vec2 p = (m - 0.5) * vec2(look.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    int lines = int(mix(15.0, 5.0, look.detail) + 0.5);

    float id = 0.0, edge = 1e9, crossing = 0.0;
    float previousEdge = 1e9;
    for (int i = 0; i < 16; ++i) {
        if (i >= lines) break;
        float fi = float(i);
        float angle = hash11(fi * 7.13) * PI + 0.05 * t * (hash11(fi * 3.7) - 0.5) * 2.0 + 0.02 * t;
        vec2 normal = vec2(cos(angle), sin(angle));
        float offset = (hash11(fi * 1.91 + 0.3) - 0.5) * 0.9 * max(look.aspect, 1.0);
        float d = dot(p, normal) - offset;
        id += (d > 0.0 ? 1.0 : 0.0) * exp2(fi);
        float ad = abs(d);
        if (ad < edge) {
            previousEdge = edge;
            edge = ad;
        } else {
            previousEdge = min(previousEdge, ad);
        }
    }
    // Near a point where two cuts cross, both distances are small.
    crossing = exp(-(edge + previousEdge) / 0.02);

    float h = hash11(mod(id, 4096.0) * 0.618 + 0.17);
    float h2 = hash11(mod(id, 4093.0) * 1.37 + 5.3);
    // The facet's own refraction: a streak of spectrum across it, drifting slowly.
    float angle = TAU * h + 0.1 * t;
    vec2 dir = vec2(cos(angle), sin(angle));
    float across = dot(p, dir) + 0.25 * sin(0.13 * t + h2 * TAU) - (h2 - 0.5) * 0.6;
    float width = (0.1 + 0.12 * h) * (1.0 + 0.6 * look.bass);
    float streak = exp(-pow(across / width, 2.0) * 0.8);
    vec3 spectrum = prismSpectrum(across / (width * 4.0) + 0.5);
    float sheen = 0.5 + 0.5 * dot(p, vec2(cos(h2 * TAU), sin(h2 * TAU)));

    vec3 color = look.tint * (0.04 + 0.1 * sheen * h);
    color += mix(spectrum, spectrum * look.tint * 1.6, 0.3) * streak * (0.55 + 0.3 * h2 + 0.4 * look.bass);
    float cut = 1.0 - smoothstep(0.0, 0.0025 + px, edge);
    float bevel = exp(-edge / 0.015);
    color += mix(look.tint, vec3(1.0), 0.6) * (cut * (0.6 + 1.4 * look.attack) + bevel * 0.18);
    color += vec3(1.0) * crossing * (0.3 + 1.5 * look.high);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
