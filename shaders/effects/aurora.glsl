// aurora: curtains of light hanging in a night sky, swaying and folding, brightest along their
// hem and fading upward through fine rays into a second colour. Each curtain is a sheet hung from
// a line that folds back on itself: seen from below, the line runs across the sky as
// x = s + (c / w) sin(w s + phase), which turns back wherever c cos(w s + phase) < -1. A point of
// the picture can so lie on up to three stretches of the same sheet; each is found exactly (in
// u = w s + phase it is a root of u + c sin u = w x + phase) and lit by how edge-on the sheet is
// seen there, so the folds glow with bright edges, softened by the sheet's thickness beyond each
// turn. The folds open and close as c breathes, slide along the curtain with the phase, and the
// hems sweep up and down.

// One curtain, its shape and colour, shared by all the stretches of its sheet.
struct AuroraCurtain {
    float seed, depth, scale, drift;
    vec3 upper, hemColour;
};

// The light of the stretch of a curtain's sheet at s, seen `crowd` times denser than flat on.
vec3 auroraSheet(AuroraCurtain k, Look look, float s, float y, float crowd) {
    float t = look.time;
    // The hem winds across the sky in broad sweeps; the bass lets the curtains reach higher.
    float hem = mix(0.68, 0.4, k.depth) + 0.08 * (k.seed - 0.5)
        + (0.15 + 0.04 * look.mid) * k.scale * sin(s * (0.7 + 0.3 * k.seed) + k.drift * 2.0 + k.seed * 4.0)
        + 0.04 * k.scale * sin(s * (2.1 + k.seed) - k.drift * 3.0);
    float above = hem - y; // > 0 above the hem (y runs down)
    // Rays ride on the sheet: each stretch of it has its own brightness and height, flickering
    // with the treble.
    float ray = valueNoise(vec2(s * 16.0, k.seed * 40.0 + t * 0.3 * (1.0 + 3.0 * look.high)));
    ray = 0.3 + 1.4 * ray * ray;
    // Curtains are bright in stretches and fade out between them.
    float stretch = mix(mix(0.55, 0.12, k.depth), 1.0, smoothstep(0.25, 0.6, valueNoise(vec2(s * 0.6 + k.drift, k.seed * 13.0))));
    float lower = (0.06 + 0.04 * k.seed) * k.scale;
    float height = (0.25 + 0.2 * k.seed + 0.15 * look.bass) * k.scale * (0.7 + 0.6 * ray / 1.7);
    float body = above > 0.0 ? 0.9 * exp(-above / lower) + 0.45 * exp(-above / height) : exp(above / (0.01 * k.scale));
    float edge = exp(-abs(above) / (0.008 * k.scale));
    float top = smoothstep(0.0, 1.0, above / (height * 1.6));
    // An attack runs a pulse of light along the hem.
    float pulse = look.attack * exp(-abs(fract(s * 0.35 - t * 0.4) - 0.5) * 6.0);
    float strength = mix(1.15, 0.5, k.depth) * (0.75 + 0.5 * look.level) * stretch * pow(crowd, 0.75);
    return strength * (mix(look.tint, k.upper, top) * body * ray * 1.0 + k.hemColour * edge * (0.45 + 0.9 * pulse));
}

vec4 auroraEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float x = look.uv.x * look.aspect;
    float y = look.uv.y;

    AuroraCurtain k;
    // The upper colour of a curtain: the tint turned toward violet-red, as oxygen glows higher up.
    k.upper = vec3(look.tint.b * 0.9 + 0.35, look.tint.r * 0.4 + 0.1, look.tint.g * 0.6 + 0.45);
    k.hemColour = mix(look.tint, vec3(1.0), 0.35);

    // Curtains: more with a higher detail; the farther ones hang higher, smaller and dimmer.
    int curtains = 1 + int(floor(look.detail * 5.0 + 0.5));
    const float densest = 4.0;     // how much brighter than flat on an edge-on sheet glows
    const float thickness = 0.012; // of a sheet, in surface heights
    vec3 light = vec3(0.0);
    for (int index = 0; index < 6; ++index) {
        if (index >= curtains) break;
        float fk = float(index);
        k.depth = curtains > 1 ? fk / float(curtains - 1) : 0.0; // 0 near, 1 far
        k.seed = hash11(fk * 7.31 + 1.3);
        k.scale = mix(1.0, 0.55, k.depth);
        k.drift = t * (0.05 + 0.04 * k.seed);
        float xs = x / k.scale;

        // The hang line: folds of spacing 2 pi / w whose depth c breathes; the mids fold deeper.
        float w = 2.3 + 1.6 * k.seed;
        float c = clamp(0.45 + 1.05 * (0.5 + 0.5 * sin(t * 0.17 + k.seed * 6.0)) + 0.25 * look.mid, 0.0, 1.8);
        float phase = k.seed * 20.0 + t * (0.12 + 0.08 * k.seed) + 0.5 * sin(t * 0.3 + k.seed * 3.0);
        float target = w * xs + phase;
        float spread = w * thickness / k.scale;
        // A fold only just forming is narrower than the sheet is thick: its edge-on glow stays soft.
        float soften = 0.03 + 0.6 * (1.0 - smoothstep(0.0, 0.3, abs(c - 1.0)));
        float edgeOn = min(inversesqrt(soften), densest);
        // Every root lies within c of the target. Where the line turns (1 + c cos u = 0, a
        // minimum of u + c sin u at -turn, a maximum at +turn, every 2 pi) splits that span into
        // stretches on which it is monotone; each that crosses the target holds one root.
        // (Widened a little, so that a root on its ends still shows as a change of sign.)
        float lo = target - c - 0.01, hi = target + c + 0.01;
        float turn = c > 1.0 ? acos(-1.0 / c) : PI;
        float bounds[4];
        int n = 0;
        bounds[n++] = lo;
        float first = floor((lo - 3.0 * spread + turn) / TAU);
        for (int j = 0; j < 3; ++j) {
            if (c <= 1.0) break;
            float base = (first + float(j)) * TAU;
            for (int side = 0; side < 2; ++side) {
                float at = side == 0 ? base - turn : base + turn;
                if (at > lo && at < hi && n < 3) bounds[n++] = at;
                // Just beyond a turn the sheet's thickness still shows its edge.
                float beyond = side == 0 ? at + c * sin(at) - target : target - at - c * sin(at);
                if (beyond > 0.0 && beyond < 3.0 * spread)
                    light += auroraSheet(k, look, (at - phase) / w, y, 2.0 * edgeOn) * exp(-pow(beyond / spread, 2.0));
            }
        }
        bounds[n++] = hi;

        for (int r = 0; r < 3; ++r) {
            if (r + 1 >= n) break;
            float a = bounds[r], b = bounds[r + 1];
            float ga = a + c * sin(a) - target, gb = b + c * sin(b) - target;
            if (ga * gb > 0.0) continue;
            for (int i = 0; i < 10; ++i) {
                float m = 0.5 * (a + b);
                float gm = m + c * sin(m) - target;
                if ((gm < 0.0) == (ga < 0.0)) {
                    a = m;
                    ga = gm;
                } else {
                    b = m;
                }
            }
            float u = 0.5 * (a + b);
            float slope = 1.0 + c * cos(u);
            // How much sheet a unit of the picture holds here: large where it is seen edge-on.
            float crowd = min(inversesqrt(slope * slope + soften), edgeOn);
            light += auroraSheet(k, look, (u - phase) / w, y, crowd);
        }
    }
    // Finer rays across the sky's light.
    light *= 0.85 + 0.3 * valueNoise(vec2(x * 32.0, t * 0.2));

    // A dark sky, faintly lighter toward the horizon, with a few steady stars.
    vec3 sky = vec3(0.004, 0.01, 0.03) + look.tint * 0.025 * smoothstep(0.0, 1.0, y);
    vec2 starCell = floor(vec2(x, y) * 60.0);
    vec2 starAt = hash22(starCell);
    float star = step(0.93, hash21(starCell + 3.1)) * smoothstep(0.12, 0.0, length(fract(vec2(x, y) * 60.0) - starAt));
    star *= 0.35 + 0.25 * sin(t * 0.7 + starAt.x * 40.0);
    vec3 colour = sky + vec3(0.8, 0.85, 1.0) * star * 0.4 * (1.0 - smoothstep(0.0, 0.7, y)) + light;
    colour = colour / (1.0 + 0.4 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
