// Relief: an embossed tiled relief with a raking light sweeping across it. Each tile carries a
// carved motif (a boss, a diamond, a quatrefoil or stepped squares) on a bevelled plate; a low
// light circles slowly and a band of light sweeps over the wall. Detail sets the tile density;
// bass raises the relief, attacks flash the sweep, treble glints on the edges.
float reliefHeight(vec2 q, float density) {
    vec2 cell = floor(q * density);
    vec2 f = fract(q * density) - 0.5;
    float h = hash21(cell);
    float plate = smoothstep(0.5, 0.42, max(abs(f.x), abs(f.y)));
    float motif;
    float r = length(f);
    if (h < 0.25) {
        motif = smoothstep(0.3, 0.1, r) * 0.9 + smoothstep(0.36, 0.33, r) * smoothstep(0.28, 0.31, r) * 0.5;
    } else if (h < 0.5) {
        float d = abs(f.x) + abs(f.y);
        motif = smoothstep(0.36, 0.3, d) * (0.4 + 0.6 * smoothstep(0.0, 0.3, 0.36 - d));
    } else if (h < 0.75) {
        float angle = atan(f.y, f.x);
        float petal = 0.2 + 0.09 * cos(4.0 * angle);
        motif = smoothstep(petal + 0.04, petal - 0.02, r) * 0.8 + smoothstep(0.07, 0.03, r) * 0.4;
    } else {
        float s = max(abs(f.x), abs(f.y));
        motif = 0.3 * smoothstep(0.36, 0.33, s) + 0.3 * smoothstep(0.25, 0.22, s) + 0.3 * smoothstep(0.14, 0.11, s);
    }
    return plate * (0.35 + 0.65 * motif);
}

vec4 reliefEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    float t = look.time;
    vec2 q = m * vec2(look.aspect, 1.0);
    float density = mix(2.0, 10.0, look.detail);
    float px = max(fwidth(q.y), 1e-4);
    float e = max(px, 0.6 / (density * 40.0));
    float lift = 0.05 * (1.0 + 0.7 * look.bass) / density;
    float h0 = reliefHeight(q, density);
    float hx = reliefHeight(q + vec2(e, 0.0), density);
    float hy = reliefHeight(q + vec2(0.0, e), density);
    vec3 normal = normalize(vec3(-(hx - h0) / e * lift, -(hy - h0) / e * lift, 1.0));

    // The raking light circles low over the wall; a broad band of it sweeps across.
    float azimuth = 0.25 * t;
    vec3 light = normalize(vec3(cos(azimuth), sin(azimuth), 0.35));
    float diffuse = max(dot(normal, light), 0.0);
    float sweepAt = fract(0.06 * t) * (look.aspect + 1.2) - 0.6;
    float sweep = exp(-pow((q.x + 0.35 * (q.y - 0.5) - sweepAt) / 0.35, 2.0));
    vec3 halfway = normalize(light + vec3(0.0, 0.0, 1.0));
    float glint = pow(max(dot(normal, halfway), 0.0), 40.0);

    float lit = 0.35 + 0.8 * sweep * (1.0 + 1.5 * look.attack);
    vec3 color = look.tint * 0.02;
    color += look.tint * pow(diffuse, 1.4) * lit * (1.2 + 0.3 * h0);
    color += mix(look.tint, vec3(1.0), 0.5) * glint * lit * (0.35 + 1.2 * look.high);
    color *= 0.9 + 0.3 * look.level;
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
