// aurora: curtains of light hanging in a night sky, swaying, brightest along their hem, fading
// upward through fine vertical rays into a second colour.

vec4 auroraEffect(vec2 uv) {
    // The picture wraps around a sphere or cylinder; it is drawn in its unrolled coordinates.
    float shade;
    uv = mappedUV(uv, shade);
    float aspect = mappedAspect();
    float t = u.params.x;
    float detail = u.mode.w;
    float level = u.params.z, bass = u.params.w, mid = u.bands.x, high = u.bands.y, attack = u.bands.z;
    vec3 tint = u.tintAspect.rgb;
    float x = uv.x * aspect;
    float y = uv.y;

    // The upper colour of a curtain: the tint turned toward violet-red, as oxygen glows higher up.
    vec3 upper = vec3(tint.b * 0.9 + 0.35, tint.r * 0.4 + 0.1, tint.g * 0.6 + 0.45);

    // Curtains: more with a higher detail; the farther ones hang higher, thinner and dimmer.
    int curtains = 1 + int(floor(detail * 6.0 + 0.5));
    vec3 light = vec3(0.0);
    for (int k = 0; k < 7; ++k) {
        if (k >= curtains) break;
        float fk = float(k);
        float depth = curtains > 1 ? fk / float(curtains - 1) : 0.0; // 0 near, 1 far
        float seed = hash11(fk * 7.31 + 1.3);
        float scale = mix(1.0, 0.55, depth);
        float drift = t * (0.05 + 0.03 * seed);
        // The hem: a slowly swaying line with wide sweeps and small folds; the mids widen the
        // sway, the waveform ripples it.
        float sway = (0.14 + 0.05 * mid) * scale;
        float hemBase = mix(0.84, 0.42, depth) + 0.08 * (seed - 0.5);
        float xs = x / scale;
        float hem = hemBase
            + sway * gradientNoise(vec2(xs * 1.15 + drift, seed * 11.0))
            + 0.045 * scale * gradientNoise(vec2(xs * 3.1 - drift * 1.3, seed * 5.0 + 3.0))
            + 0.012 * scale * gradientNoise(vec2(xs * 6.0 + drift * 3.0, seed * 3.0))
            + 0.025 * curve16(u.wave, uv.x) * scale;
        // Where the sheet folds toward the viewer (a steep hem) it looks brighter.
        float fold = clamp(abs(dFdx(hem)) / max(abs(dFdx(x)), 1e-6) * 1.2, 0.0, 2.0);

        float above = hem - y; // > 0 above the hem (y runs down)
        float height = (0.3 + 0.2 * seed + 0.15 * bass) * scale;
        float lower = (0.06 + 0.04 * seed) * scale;
        // Fine vertical rays that drift along the curtain; treble makes them flicker.
        float rays = valueNoise(vec2(xs * 40.0 + drift * 9.0 + above * 6.0, t * 0.25 * (1.0 + 3.0 * high) + fk * 3.0));
        rays = 0.3 + 1.4 * pow(rays, 2.5);
        rays *= 0.55 + 0.6 * valueNoise(vec2(xs * 7.0 - drift * 4.0, fk));
        // Curtains are bright in stretches and fade out between them.
        float stretch = smoothstep(0.3, 0.62, valueNoise(vec2(xs * 0.8 + drift * 1.5, seed * 13.0)));
        float body = above > 0.0 ? 0.9 * exp(-above / lower) + 0.4 * exp(-above / height) : exp(above / (0.008 * scale));
        float hemGlow = exp(-abs(above) / (0.007 * scale)) + 0.3 * exp(-abs(above) / (0.03 * scale));
        // An attack runs a pulse of light along the hem.
        float pulse = attack * exp(-abs(fract(xs * 0.35 - t * 0.4 + seed) - 0.5) * 6.0);
        float strength = mix(1.0, 0.45, depth) * mix(mix(0.4, 0.1, depth), 1.0, stretch) * (0.75 + 0.25 * fold) * (0.75 + 0.5 * level);
        vec3 colour = mix(tint, upper, smoothstep(0.0, 1.0, above / (height * 1.6)));
        vec3 hemColour = mix(tint, vec3(1.0), 0.3);
        light += 1.25 * strength * (colour * body * rays * 0.9 + hemColour * hemGlow * (0.6 + 0.9 * pulse));
    }

    // A dark sky, faintly lighter toward the horizon, with a few steady stars.
    vec3 sky = vec3(0.004, 0.01, 0.03) + tint * 0.025 * smoothstep(0.0, 1.0, y);
    vec2 starCell = floor(vec2(x, y) * 60.0);
    vec2 starAt = hash22(starCell);
    float star = step(0.93, hash21(starCell + 3.1)) * smoothstep(0.12, 0.0, length(fract(vec2(x, y) * 60.0) - starAt));
    star *= 0.35 + 0.25 * sin(t * 0.7 + starAt.x * 40.0);
    vec3 colour = sky + vec3(0.8, 0.85, 1.0) * star * 0.4 * (1.0 - smoothstep(0.0, 0.7, y)) + light;
    colour = colour / (1.0 + 0.4 * colour);
    return finishLook(colour * shade, gl_FragCoord.xy);
}
