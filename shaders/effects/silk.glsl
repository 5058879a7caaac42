// silk: bundles of fine strands drifting through the surface in a slow current, each bundle
// twisting around its own centre line so that strands pass in front of and behind each other.
// Each bundle flows along its own slowly turning direction and drifts across the surface, its
// centre line winding in broad curves, so the bundles cross, part and gather as they go.

vec4 silkEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    vec2 p = vec2(look.uv.x * look.aspect, look.uv.y);

    int threads = 3 + int(floor(look.detail * 11.0 + 0.5));
    vec3 light = vec3(0.0);
    for (int b = 0; b < 3; ++b) {
        float fb = float(b);
        float seed = hash11(fb * 3.7 + 0.4);
        float drift = t * (0.06 + 0.03 * seed);
        // The bundle's own frame: it flows along x, which turns slowly, through a point that
        // wanders over the surface.
        float angle = (fb - 1.0) * 0.75 + 0.5 * (seed - 0.5) + 0.4 * sin(t * 0.05 + seed * 6.0);
        vec2 pivot = vec2(look.aspect * (0.5 + 0.32 * sin(t * 0.037 + seed * 5.0 + fb * 2.1)),
                          0.5 + 0.28 * sin(t * 0.043 + seed * 3.0 + fb * 2.7));
        vec2 along = vec2(cos(angle), sin(angle));
        vec2 q = p - pivot;
        float x = dot(q, along);
        float y = dot(q, vec2(-along.y, along.x));
        // One pixel in surface units, for anti-aliased strands of constant width.
        float pixel = max(fwidth(y), 1e-4);
        // The centre line winds in the current; the waveform ripples it.
        float k1 = 1.6 + 0.9 * seed, k2 = 3.1 + 1.2 * seed;
        float a1 = 0.14 + 0.08 * seed, a2 = 0.05;
        // The current bends the whole bundle into a slowly changing arc.
        float bend = 0.22 * sin(t * 0.06 + seed * 4.0 + fb * 2.0);
        float centre = 0.08 * (seed - 0.5) + bend * x * x + a1 * sin(x * k1 - drift * 3.0 + seed * 6.0)
            + a2 * sin(x * k2 + drift * 4.0 + fb)
            + 0.03 * curve16(u.wave, abs(fract(x * 0.5 + 0.3 * fb) * 2.0 - 1.0));
        float slope = 2.0 * bend * x + a1 * k1 * cos(x * k1 - drift * 3.0 + seed * 6.0) + a2 * k2 * cos(x * k2 + drift * 4.0 + fb);
        // How wide the bundle spreads: gathered at its knots, loose between; bass swells it.
        float pinch = 0.5 + 0.5 * sin(x * (2.2 + 0.8 * seed) + drift * 2.0 + seed * 4.0);
        float radius = (0.01 + (0.05 + 0.05 * fract(seed * 7.0)) * pinch + 0.05 * look.bass) * (0.8 + 0.4 * seed) + 0.004;
        float twistRate = 5.0 + 2.0 * seed;
        float twist = x * twistRate + t * (0.35 + 0.2 * seed) * (fb == 1.0 ? -1.0 : 1.0);
        // The bundle's translucent body, a faint sheen between its strands.
        float across = (y - centre) / radius;
        // Like satin, it catches a broad highlight that slides slowly along the bundle.
        float satin = pow(0.5 + 0.5 * sin(x * 1.7 - t * 0.35 + fb * 2.1), 4.0);
        light += mix(look.tint, vec3(1.0), 0.25) * (0.06 + 0.2 * satin) * (1.0 + look.bass) * exp(-across * across * 1.5) * (0.5 + 0.5 * pinch);
        if (abs(y - centre) > radius + 0.05) continue;
        for (int i = 0; i < 14; ++i) {
            if (i >= threads) break;
            float fi = float(i);
            float turn = twist + TAU * fi / float(threads) + 0.4 * hash11(fi + fb * 17.0);
            float offset = radius * cos(turn);
            float front = sin(turn); // > 0: the strand passes in front
            float strandY = centre + offset;
            float strandSlope = slope - radius * sin(turn) * twistRate;
            float distance = abs(y - strandY) / sqrt(1.0 + strandSlope * strandSlope);
            float width = pixel * 0.7 + 0.0012;
            float core = smoothstep(width + pixel, width - pixel * 0.5, distance);
            float halo = exp(-distance / (0.006 + 0.004 * look.level));
            // Sheen: silk catches the light where the strand turns toward the viewer.
            float sheen = 0.3 + 0.7 * pow(0.5 + 0.5 * front, 2.0);
            // Glints run along the strands; attacks send a bright one through.
            float glint = pow(0.5 + 0.5 * sin(x * 5.0 - t * 1.3 + fi * 2.1 + fb * 4.0), 12.0);
            float glitter = look.high * smoothstep(0.7, 0.95, valueNoise(vec2(x * 40.0 + fi * 13.0, t * 5.0)));
            vec3 hue = mix(look.tint, look.tint.gbr * 0.5 + look.tint * 0.5, 0.25 * hash11(fi * 1.9 + fb));
            hue = mix(hue, vec3(1.0), 0.25 * glint);
            float strength = sheen * (0.9 + 1.4 * glint * (0.5 + 1.5 * look.attack) + 0.8 * glitter);
            light += hue * strength * (core * 1.1 + halo * 0.3);
        }
    }
    vec3 colour = look.tint * 0.012 + light;
    colour = colour / (1.0 + 0.25 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
