// caustics: the bright net of sunlight on the floor of a swimming pool. Two layers of drifting,
// warped cells; light gathers on their borders the way a wavy water surface focuses it.

// Distance from p to the nearest cell border of a moving Voronoi pattern.
float causticsBorder(vec2 p, float t) {
    vec2 cell = floor(p), f = fract(p);
    vec2 nearest = vec2(0.0), nearestCell = vec2(0.0);
    float best = 8.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 g = vec2(i, j);
            vec2 o = hash22(cell + g);
            o = 0.5 + 0.42 * sin(t * (0.6 + 0.5 * o) + TAU * o);
            vec2 r = g + o - f;
            float d = dot(r, r);
            if (d < best) {
                best = d;
                nearest = r;
                nearestCell = g;
            }
        }
    float border = 8.0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            vec2 g = nearestCell + vec2(i, j);
            vec2 o = hash22(cell + g);
            o = 0.5 + 0.42 * sin(t * (0.6 + 0.5 * o) + TAU * o);
            vec2 r = g + o - f;
            vec2 d = r - nearest;
            if (dot(d, d) > 1e-5) border = min(border, dot(0.5 * (nearest + r), normalize(d)));
        }
    return border;
}

vec4 causticsEffect(vec2 uv) {
    Look look = lookAt(uv);
    uv = look.uv;
    float t = look.time;
    vec2 q = vec2((uv.x - 0.5) * look.aspect, uv.y - 0.5);

    // Wave scale: larger waves give fewer, larger cells.
    float cells = mix(11.0, 3.2, look.detail);
    vec2 p = q * cells;
    // The water surface sways the net; bass swells it.
    float swell = 0.55 + 0.6 * look.bass;
    vec2 flow = vec2(gradientNoise(p * 0.23 + vec2(t * 0.05, 1.7)), gradientNoise(p * 0.23 + vec2(4.1, -t * 0.045)));
    p += swell * flow;
    // Finer ripples bend the cell borders into the curved lines of real caustics.
    p += 0.22 * vec2(gradientNoise(p * 0.9 + t * 0.11), gradientNoise(p * 0.9 + vec2(7.3, 2.1) - t * 0.1));

    float slow = t * 0.55;
    float a = causticsBorder(p + vec2(0.0, t * 0.04), slow);
    float b = causticsBorder(p * 1.7 + vec2(3.7, 1.3) - vec2(t * 0.05, 0.0), slow * 1.2 + 2.0);
    // Lines keep their width in surface terms at every cell size.
    float sharp = 10.0 + 6.0 * look.detail;
    float net = exp(-a * sharp) + 0.55 * exp(-b * sharp * 1.2);
    // Where the two nets cross the light focuses hardest.
    float focus = exp(-(a + b) * sharp * 0.9);
    float light = 0.55 * net + 1.1 * focus;

    // Treble shimmers along the lines; an attack flashes the whole net.
    float shimmer = 1.0 + look.high * 0.9 * (valueNoise(p * 6.0 + t * 3.0) - 0.4);
    light *= shimmer * (1.0 + 0.9 * look.attack + 0.4 * look.level);

    // Pool floor: deep tint, a little brighter where broad patches of light fall.
    float patches = 0.5 + 0.5 * gradientNoise(q * 1.6 + vec2(t * 0.03, -t * 0.02));
    vec3 floorColour = look.tint * (0.035 + 0.05 * patches);
    vec3 lineColour = mix(look.tint, vec3(1.0), 0.35 * clamp(focus * 1.5, 0.0, 1.0));
    vec3 colour = floorColour + lineColour * light * (0.55 + 0.35 * patches);
    colour = colour / (1.0 + 0.35 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
