// abyss: the deep sea. Slow darkness with a faint murk, layers of drifting marine snow receding
// into the depth, plankton that flash when the music strikes, and a few glowing jellyfish that
// pulse their bells as they rise.

// One drifting jellyfish: bell, rim and trailing tentacles. Returns its light at p.
vec3 abyssJelly(vec2 p, float i, float t, float aspect, float depth, float bass, vec3 tint) {
    float h = hash11(i * 5.17 + 0.3);
    float size = mix(0.11, 0.05, depth) * (0.8 + 0.4 * h);
    // Each rises slowly, swaying, and comes round again from below.
    float rise = fract(t * (0.012 + 0.008 * h) * (1.0 - 0.5 * depth) + 0.45 + 0.37 * i);
    vec2 centre = vec2((0.22 + 0.56 * fract(0.31 + i * 0.618)) * aspect + 0.08 * sin(t * 0.07 + h * 6.0), 1.25 - 1.6 * rise);
    vec2 d = p - centre;
    if (abs(d.x) > size * 5.0 || d.y < -size * 5.0 || d.y > size * 7.0) return vec3(0.0);
    // The bell contracts in slow beats; the bass deepens them.
    float beat = 0.5 + 0.5 * sin(t * (1.1 + 0.4 * h) + h * 20.0);
    float squeeze = 1.0 - 0.14 * beat - 0.12 * bass;
    vec2 bell = d / vec2(size * squeeze, size * (1.1 - 0.25 * (1.0 - squeeze)));
    float r = length(bell);
    // The bell's lower margin flares down at its sides.
    float hem = 0.1 + 0.35 * bell.x * bell.x;
    float dome = 1.0 - smoothstep(hem - 0.06, hem + 0.02, bell.y);
    float body = dome * smoothstep(1.0, 0.7, r) * (0.25 + 0.35 * r * r);
    float rim = dome * exp(-abs(r - 1.0) * 14.0) * 0.8;
    float margin = exp(-length(vec2(max(abs(bell.x) - 1.0, 0.0), bell.y - hem)) * 12.0) * smoothstep(1.1, 0.95, abs(bell.x)) * 0.6;
    // Radial canals in the bell.
    float canals = dome * smoothstep(0.95, 0.3, r) * pow(0.5 + 0.5 * cos(atan(bell.x, -bell.y) * 8.0), 6.0) * 0.3;
    vec3 light = mix(tint, vec3(0.85, 0.95, 1.0), 0.3) * (body + rim + canals + margin);
    // Its light scatters softly into the water around it.
    light += tint * 0.14 * exp(-length(d) / size * 1.1) * (0.7 + 0.5 * beat);
    // Tentacles hang from the margin and trail in the water.
    float below = d.y - size * 0.3;
    if (below > 0.0) {
        for (int k = 0; k < 5; ++k) {
            float fk = float(k);
            float anchor = (fk / 4.0 - 0.5) * 1.6 * size * squeeze;
            float wave = sin(below / size * 2.2 - t * 1.7 + fk * 1.3 + h * 9.0) * size * 0.35 * min(below / size, 1.5);
            float distance = abs(d.x - anchor - wave);
            float reachDown = size * (3.5 + 1.5 * hash11(fk + i * 3.0));
            float fade = smoothstep(reachDown, 0.0, below);
            light += tint * exp(-distance / (0.0025 + 0.0015 * (1.0 - depth))) * fade * 0.35;
        }
    }
    return light * mix(1.0, 0.35, depth);
}

vec4 abyssEffect(vec2 uv) {
    Look look = lookAt(uv);
    uv = look.uv;
    float t = look.time;
    vec2 p = vec2(uv.x * look.aspect, uv.y);
    float pixel = max(fwidth(uv.y), 1e-4);

    // Darkness: the faintest light from far above, and a slow murk.
    float murk = 0.5 + 0.5 * fbm(p * 1.6 + vec2(t * 0.01, -t * 0.006), 3);
    vec3 colour = look.tint * (0.012 + 0.035 * (1.0 - uv.y) * (1.0 - uv.y)) * (0.4 + 1.2 * murk * murk);

    // Depth: more layers of life receding into the dark.
    int layers = 2 + int(floor(look.detail * 4.0 + 0.5));
    for (int l = 0; l < 6; ++l) {
        if (l >= layers) break;
        float depth = float(l) / 5.0;
        float fade = mix(1.0, 0.25, depth);
        // Marine snow: pale specks sinking slowly, swaying.
        float cellSize = mix(0.05, 0.022, depth);
        vec2 drift = vec2(0.01 * sin(t * 0.05 + float(l)), t * mix(0.012, 0.004, depth));
        vec2 sp = p - drift;
        vec2 cell = floor(sp / cellSize);
        vec2 at = (cell + 0.2 + 0.6 * hash22(cell + float(l) * 17.0)) * cellSize;
        at.x += 0.004 * sin(t * 0.4 + hash21(cell) * 20.0);
        float present = step(0.55, hash21(cell + 5.0 + float(l)));
        float speck = present * exp(-dot(sp - at, sp - at) / pow(max(0.0018 * (1.0 - 0.5 * depth), pixel * 0.7), 2.0));
        float twinkle = 1.0 + look.high * 0.8 * sin(t * 7.0 + hash21(cell) * 40.0);
        colour += vec3(0.55, 0.7, 0.8) * speck * 0.22 * fade * twinkle;

        // Plankton: points of tint that flash now and then, and all at once on an attack.
        vec2 pc = floor(p / (cellSize * 2.3) + float(l) * 3.1);
        vec2 pat = (pc + 0.5 + 0.35 * (hash22(pc + 2.0) - 0.5)) * cellSize * 2.3 - float(l) * 3.1 * cellSize * 2.3;
        pat += 0.01 * vec2(sin(t * 0.2 + pc.x), cos(t * 0.17 + pc.y));
        float rate = 0.15 + 0.25 * hash21(pc + 9.0);
        float flash = pow(0.5 + 0.5 * sin(t * rate * TAU + hash21(pc) * 50.0), 24.0);
        float struck = look.attack * step(0.5, hash21(pc + 13.0)) + 0.6 * curve16(u.echo, hash21(pc + 21.0));
        float glow = exp(-length(p - pat) / max(0.004 * (1.0 - 0.4 * depth), pixel));
        vec3 hue = mix(look.tint, vec3(look.tint.b * 0.6 + 0.2, look.tint.r + 0.3, look.tint.g), 0.35 * step(0.7, hash21(pc + 4.0)));
        colour += hue * glow * (flash * 0.7 + struck * 0.9) * fade * step(0.35, hash21(pc + 1.0));
    }

    // A chain of glowing beads drifting across: waves of light run along it, and the recent
    // attacks travel down its length.
    {
        float span = 0.85 * look.aspect;
        float x0 = look.aspect * (0.5 + 0.35 * sin(t * 0.021)) - 0.5 * span;
        float y0 = 0.3 + 0.12 * sin(t * 0.033 + 1.0);
        float s = (p.x - x0) / span;
        if (s > -0.02 && s < 1.02) {
            float k = clamp(s, 0.0, 1.0);
            float y = y0 + 0.06 * sin(k * 9.0 - t * 0.45) + 0.025 * sin(k * 23.0 + t * 0.6);
            float slope = (0.06 * 9.0 * cos(k * 9.0 - t * 0.45) + 0.025 * 23.0 * cos(k * 23.0 + t * 0.6)) / span;
            float d = abs(p.y - y) / sqrt(1.0 + slope * slope);
            float ends = smoothstep(0.0, 0.06, k) * smoothstep(1.0, 0.9, k);
            float beads = 0.4 + 0.6 * pow(0.5 + 0.5 * cos(k * span / 0.014 * TAU), 3.0);
            float wave = 0.25 + pow(0.5 + 0.5 * sin(k * 14.0 - t * 1.6), 6.0) + 1.5 * curve16(u.echo, k);
            vec3 hue = mix(look.tint, vec3(look.tint.b * 0.7 + 0.3, look.tint.r * 0.5 + 0.2, look.tint.g), 0.45);
            colour += hue * ends * wave * (beads * exp(-d / 0.004) * 1.3 + exp(-d / 0.025) * 0.12);
        }
    }

    // Jellyfish, near ones in front.
    int jellies = 2 + int(floor(look.detail * 2.0 + 0.5));
    for (int j = 0; j < 4; ++j) {
        if (j >= jellies) break;
        float depth = float(j) / 4.0;
        colour += abyssJelly(p, float(j), t, look.aspect, depth, look.bass, look.tint) * (0.9 + 0.6 * look.level);
    }
    colour = colour / (1.0 + 0.35 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
