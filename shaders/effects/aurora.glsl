// aurora: curtains of light hanging in a night sky, swaying and folding, brightest along their
// hem and fading upward through fine rays into a second colour. Each curtain is a sheet hung from
// a wavy line; where the line folds back on itself the sheet is seen edge-on and glows brighter.

// The sheet's hang line at s: where it appears across, and how low its hem hangs there.
float auroraAcross(float s, float seed, float drift, float fold) {
    return s + fold * sin(s * 4.2 + seed * 17.0 + drift * 2.3) + 0.45 * fold * sin(s * 9.7 - drift * 3.1 + seed * 5.0);
}
float auroraHem(float s, float seed, float drift, float sway, float hemBase) {
    return hemBase + sway * gradientNoise(vec2(s * 1.1 + drift, seed * 11.0))
        + 0.04 * gradientNoise(vec2(s * 3.3 - drift * 1.3, seed * 5.0 + 3.0));
}

vec4 auroraEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float x = look.uv.x * look.aspect;
    float y = look.uv.y;

    // The upper colour of a curtain: the tint turned toward violet-red, as oxygen glows higher up.
    vec3 upper = vec3(look.tint.b * 0.9 + 0.35, look.tint.r * 0.4 + 0.1, look.tint.g * 0.6 + 0.45);
    vec3 hemColour = mix(look.tint, vec3(1.0), 0.3);

    // Curtains: more with a higher detail; the farther ones hang higher, smaller and dimmer.
    int curtains = 1 + int(floor(look.detail * 5.0 + 0.5));
    vec3 light = vec3(0.0);
    const int samples = 24;
    for (int k = 0; k < 6; ++k) {
        if (k >= curtains) break;
        float fk = float(k);
        float depth = curtains > 1 ? fk / float(curtains - 1) : 0.0; // 0 near, 1 far
        float seed = hash11(fk * 7.31 + 1.3);
        float scale = mix(1.0, 0.6, depth);
        float drift = t * (0.04 + 0.03 * seed);
        // The mids widen the sway; bass lets the curtains reach higher.
        float sway = (0.11 + 0.05 * look.mid) * scale;
        float hemBase = mix(0.85, 0.45, depth) + 0.06 * (seed - 0.5);
        float fold = (0.12 + 0.1 * seed) * scale;
        float lower = (0.07 + 0.04 * seed) * scale;
        float height = (0.3 + 0.2 * seed + 0.15 * look.bass) * scale;
        float xs = x / scale;

        // Gather the sheet from the stretch of its hang line that can reach this point.
        float window = 1.5 * fold + 0.03;
        float spacing = 2.0 * window / float(samples);
        float sigma = max(spacing * 1.3, 0.012);
        float sheet = 0.0, hem = 0.0, top = 0.0;
        for (int i = 0; i < samples; ++i) {
            float s = xs - window + (float(i) + 0.5) * spacing;
            float across = (xs - auroraAcross(s, seed, drift, fold)) / sigma;
            float weight = exp(-across * across);
            if (weight < 0.01) continue;
            float above = auroraHem(s, seed, drift, sway, hemBase / scale) * scale - y; // > 0 above the hem (y runs down)
            // Rays ride on the sheet: each stretch of it has its own brightness, flickering with the treble.
            float ray = valueNoise(vec2(s * 24.0 + seed * 40.0, t * 0.3 * (1.0 + 3.0 * look.high)));
            ray = 0.35 + 1.3 * ray * ray;
            // Curtains are bright in stretches and fade out between them.
            float stretch = mix(mix(0.4, 0.1, depth), 1.0, smoothstep(0.3, 0.62, valueNoise(vec2(s * 0.8 + drift * 1.5, seed * 13.0))));
            float body = above > 0.0 ? 0.9 * exp(-above / lower) + 0.4 * exp(-above / height) : exp(above / (0.008 * scale));
            float edge = exp(-abs(above) / (0.007 * scale));
            sheet += weight * stretch * ray * body;
            hem += weight * stretch * edge;
            top += weight * stretch * ray * smoothstep(0.0, 1.0, above / (height * 1.6)) * body;
        }
        // Normalise the gathered sheet: a flat stretch of it gathers about one unit.
        float unit = spacing / (sigma * 1.7725);
        sheet *= unit;
        hem *= unit;
        top *= unit;
        // Finer rays across the sheet, and a pulse of light that an attack runs along the hem.
        float fine = 0.7 + 0.6 * valueNoise(vec2(xs * 70.0 + drift * 12.0, fk * 3.0 + t * 0.2));
        float pulse = look.attack * exp(-abs(fract(xs * 0.35 - t * 0.4 + seed) - 0.5) * 6.0);
        float strength = mix(1.0, 0.45, depth) * (0.75 + 0.5 * look.level) * 1.15;
        vec3 colour = mix(look.tint, upper, clamp(top / max(sheet, 1e-4), 0.0, 1.0));
        light += strength * (colour * sheet * fine * 0.9 + hemColour * hem * (0.55 + 0.9 * pulse));
    }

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
