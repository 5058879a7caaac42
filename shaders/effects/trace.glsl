// Trace: comets of light running along the outline of the surface and its traced neighbours, as
// one loop across shared edges. starts/spans say where each of the quad's edges lies on that loop;
// an edge with no share (shared with a neighbour) stays dark. Detail is the line width; bass
// lengthens the tails, attacks flare the comets and print themselves into the tails, treble
// shimmers along the line.
float traceComets(float s, float t, out float heat) {
    float speed = 0.05 + 0.04 * soundLevel();
    float tailLength = mix(0.05, 0.11, clamp(soundBass(), 0.0, 1.0));
    float light = 0.0;
    heat = 0.0;
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        float head = fract(t * speed * (1.0 + 0.13 * fi) + fi * 0.25 + 0.1 * sin(0.4 * t + fi));
        float behind = fract(head - s);  // 0 at the head, growing along the tail
        float ahead = 1.0 - behind;      // just in front of the head
        float nose = exp(-ahead * ahead / 0.00002);
        float tail = exp(-behind / tailLength) * (1.0 + 1.5 * curve16(u.echo, behind / (tailLength * 4.0)));
        float spark = exp(-behind * behind / 0.00005);
        float weight = i == 0 ? 1.0 : 0.75;
        light += weight * (tail + nose);
        heat += weight * (spark + nose);
    }
    return light * (1.0 + 1.2 * soundAttack());
}

vec4 traceEffect(vec2 uv) {
    Look look = lookAt(uv);
    float aspect = surfaceAspect();
    float t = look.time;
    float px = max(fwidth(uv.y), 1e-4);
    float width = mix(0.006, 0.05, look.detail) + 2.0 * px;
    // Distance to each edge (in surface heights) and the position along it, in corner order.
    vec4 distance = vec4(uv.y, (1.0 - uv.x) * aspect, 1.0 - uv.y, uv.x * aspect);
    vec4 along = vec4(uv.x, uv.y, 1.0 - uv.x, 1.0 - uv.y);
    vec3 color = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        float span = u.spans[k];
        if (span <= 0.0) continue;
        float d = distance[k];
        float s = fract(u.starts[k] + along[k] * span);
        float heat;
        float comets = traceComets(s, t, heat);
        float core = 1.0 - smoothstep(width * 0.5 - px, width * 0.5 + px, d);
        float halo = exp(-d / (width * 1.5 + 2.0 * px));
        float glow = exp(-d / 0.04);
        float shimmer = 1.0 + look.high * 0.8 * (valueNoise(vec2(s * 260.0, t * 9.0)) - 0.4);
        float line = (0.12 + 0.06 * look.level) + comets;
        color += look.tint * (line * (core * shimmer + 0.55 * halo) + comets * glow * 0.08 + heat * glow * 0.25);
        color += mix(look.tint, vec3(1.0), 0.7) * heat * (core + 0.5 * halo) * 0.8;
    }
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
