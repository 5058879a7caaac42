// strata: glowing contour lines over a slowly shifting terrain, like a topographic map lit from
// within. Every fifth line is an index contour; attacks climb the terrain line by line.

float strataHeight(vec2 p, float t, float heave) {
    vec2 drift = vec2(t * 0.021, -t * 0.013);
    float h = fbm(p * 0.55 + drift, 3);
    h += 0.45 * gradientNoise(p * 0.3 - drift * 1.7 + 4.0);
    // The bass heaves the land in a broad swell.
    h += heave * (0.5 + 0.5 * sin(p.x * 1.7 + t * 0.4) * cos(p.y * 1.3 - t * 0.3));
    return h;
}

vec4 strataEffect(vec2 uv) {
    Look look = lookAt(uv);
    uv = look.uv;
    float t = look.time;
    vec2 q = vec2((uv.x - 0.5) * look.aspect, uv.y - 0.5) * 2.0;

    float h = strataHeight(q, t, 0.22 * look.bass);
    // Contours: more levels with a higher detail.
    float levels = mix(5.0, 28.0, look.detail);
    float f = h * levels;
    float across = fwidth(f);
    float line = abs(fract(f + 0.5) - 0.5);
    // Lines keep a constant width on screen, with a soft falloff for anti-aliasing.
    float index = floor(f + 0.5);
    bool major = mod(index, 5.0) == 0.0;
    // Index contours are drawn twice as wide as the others.
    float halfWidth = major ? 0.9 : 0.4;
    float thin = 1.0 - smoothstep(halfWidth * across, (halfWidth + 1.2) * across + 0.015, line);
    float halo = exp(-line / max(across * 3.0, 0.04)) * 0.35;

    // Hypsometric colour: valleys in the deep tint, heights toward a pale tint.
    float height01 = clamp(h * 0.6 + 0.5, 0.0, 1.0);
    vec3 low = look.tint * 0.6;
    vec3 high3 = mix(look.tint, vec3(1.0), 0.45);
    vec3 lineColour = mix(low, high3, height01);

    // Attacks climb the land: the recent attack history laid out over the contour levels.
    float climb = curve16(u.echo, height01);
    // Treble shimmers along the lines.
    float shimmer = 1.0 + look.high * 0.8 * (valueNoise(q * 30.0 + vec2(t * 4.0, 0.0)) - 0.5);

    float strength = (major ? 1.0 : 0.45) * (0.8 + 0.4 * look.level) * shimmer * (1.0 + 1.8 * climb);
    // Faint hill shading between the lines.
    float e = 0.01;
    float hx = strataHeight(q + vec2(e, 0.0), t, 0.22 * look.bass) - h;
    float hy = strataHeight(q + vec2(0.0, e), t, 0.22 * look.bass) - h;
    vec3 normal = normalize(vec3(-hx / e, -hy / e, 2.5));
    float hill = clamp(dot(normal, normalize(vec3(-0.5, -0.6, 0.6))), 0.0, 1.0);
    vec3 ground = look.tint * (0.012 + 0.07 * hill * hill) * (0.3 + 0.9 * height01);

    vec3 colour = ground + lineColour * strength * (thin * (major ? 1.0 : 0.8) + halo);
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
