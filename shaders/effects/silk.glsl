// silk: bundles of fine strands drifting across the surface in a slow current, each bundle
// twisting around its own centre line so that strands pass in front of and behind each other.

vec4 silkEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float x = look.uv.x * look.aspect;
    float y = look.uv.y;
    // One pixel in surface units, for anti-aliased strands of constant width.
    float pixel = max(fwidth(y), 1e-4);

    int threads = 3 + int(floor(look.detail * 11.0 + 0.5));
    vec3 light = vec3(0.0);
    for (int b = 0; b < 3; ++b) {
        float fb = float(b);
        float seed = hash11(fb * 3.7 + 0.4);
        float drift = t * (0.06 + 0.03 * seed);
        // The bundle's centre line wanders in the current; the waveform ripples it.
        float centre = 0.22 + 0.28 * fb + 0.06 * (seed - 0.5)
            + 0.14 * sin(x * (1.1 + 0.5 * seed) - drift * 3.0 + seed * 6.0)
            + 0.05 * sin(x * (2.3 + seed) + drift * 4.0 + fb)
            + 0.03 * curve16(u.wave, abs(fract(look.uv.x * 0.7 + 0.3 * fb) * 2.0 - 1.0));
        float slope = 0.14 * (1.1 + 0.5 * seed) * cos(x * (1.1 + 0.5 * seed) - drift * 3.0 + seed * 6.0)
            + 0.05 * (2.3 + seed) * cos(x * (2.3 + seed) + drift * 4.0 + fb);
        // How wide the bundle spreads; bass swells it.
        float pinch = 0.5 + 0.5 * sin(x * (1.7 + 0.6 * seed) + drift * 2.0 + seed * 4.0);
        float radius = (0.012 + 0.07 * pinch + 0.05 * look.bass) * (0.8 + 0.4 * seed) + 0.004;
        float twistRate = 5.0 + 2.0 * seed;
        float twist = x * twistRate + t * (0.35 + 0.2 * seed) * (fb == 1.0 ? -1.0 : 1.0);
        // The bundle's translucent body, a faint sheen between its strands.
        float across = (y - centre) / radius;
        // Like satin, it catches a broad highlight that slides slowly along the bundle.
        float satin = pow(0.5 + 0.5 * sin(x * 1.7 - t * 0.35 + fb * 2.1), 4.0);
        light += mix(look.tint, vec3(1.0), 0.2) * (0.04 + 0.1 * satin) * (1.0 + look.bass) * exp(-across * across * 1.5) * (0.5 + 0.5 * pinch);
        if (abs(y - centre) > radius + 0.05) continue;
        for (int i = 0; i < 14; ++i) {
            if (i >= threads) break;
            float fi = float(i);
            float angle = twist + TAU * fi / float(threads) + 0.4 * hash11(fi + fb * 17.0);
            float offset = radius * cos(angle);
            float front = sin(angle); // > 0: the strand passes in front
            float strandY = centre + offset;
            float strandSlope = slope - radius * sin(angle) * twistRate;
            float distance = abs(y - strandY) / sqrt(1.0 + strandSlope * strandSlope);
            float width = pixel * 0.7 + 0.0012;
            float core = smoothstep(width + pixel, width - pixel * 0.5, distance);
            float halo = exp(-distance / (0.006 + 0.004 * look.level));
            // Sheen: silk catches the light where the strand turns toward the viewer.
            float sheen = 0.35 + 0.65 * pow(0.5 + 0.5 * front, 2.0);
            // Glints run along the strands; attacks send a bright one through.
            float glint = pow(0.5 + 0.5 * sin(x * 5.0 - t * 1.3 + fi * 2.1 + fb * 4.0), 12.0);
            float glitter = look.high * smoothstep(0.7, 0.95, valueNoise(vec2(x * 40.0 + fi * 13.0, t * 5.0)));
            vec3 hue = mix(look.tint, look.tint.gbr * 0.5 + look.tint * 0.5, 0.25 * hash11(fi * 1.9 + fb));
            float strength = sheen * (0.55 + 0.8 * glint * (0.4 + 1.6 * look.attack) + 0.6 * glitter);
            light += hue * strength * (core * 0.9 + halo * 0.22);
        }
    }
    vec3 colour = look.tint * 0.012 + light;
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
