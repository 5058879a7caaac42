// Neural: a branching neural web grown from its origin (the origin cut-out, else the surface's
// edges), with pulses firing along it. Each node (a soma) grows a filament back to a parent nearer
// the origin and, more often the higher the detail (Branching), cross-links to its neighbours.
// Spontaneous pulses keep silence alive; every attack fires a wave outward through the grown web,
// bass swells the somata, treble makes them twinkle.
float neuralFilament(vec2 p, vec2 a, vec2 b, float grown, float px, out float along) {
    vec2 end = mix(a, b, grown);
    vec2 ab = end - a;
    along = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-9), 0.0, 1.0) * grown;
    return segmentDistance(p, a, end);
}

vec4 neuralEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float branching = look.detail;
    float size = mix(0.15, 0.075, branching);
    float distance, reach;
    GrowthWeb web = growthWeb(uv, size, distance, reach);
    vec2 p = uv * vec2(web.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    float front = reach * 1.3 * (1.0 - exp(-t / 7.0)) + 0.015;
    vec2 cell = floor(p / size);

    float filament = 0.0, glow = 0.0, soma = 0.0, pulse = 0.0;
    float width = 0.0018 + 0.7 * px;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = cell + vec2(i, j);
            WebJoin join = webJoin(web, c);
            vec2 node = join.node, parent = join.parent;
            float dNode = join.dNode, dParent = join.dParent;
            float h = hash21(c);
            // The filament back to the parent, grown from the parent's end.
            float grown = webGrown(join, front);
            if (grown > 0.0) {
                float along;
                float d = neuralFilament(p, parent, node, grown, px, along);
                filament = max(filament, 1.0 - smoothstep(width - px, width + px, d));
                glow = max(glow, exp(-d / 0.01));
                float g = mix(dParent, dNode, along);
                float spontaneous = exp(-pow((along - fract(t * 0.3 + h) * 1.5 + 0.25) / 0.05, 2.0));
                float wave = curve16(u.echo, g / max(front, 0.05));
                pulse = max(pulse, (spontaneous * 0.9 + wave * 1.6) * exp(-d / 0.005));
            }
            // Cross-links to the right and lower neighbours make it a web rather than a tree.
            for (int k = 0; k < 2; ++k) {
                vec2 other = c + (k == 0 ? vec2(1, 0) : vec2(0, 1));
                if (hash21(c * 1.3 + float(k) * 7.1) > branching * 0.75 + 0.1) continue;
                if (webParent(web, other) == c || join.parentCell == other) continue;
                vec2 q = webNode(web, other);
                float dq = webDistance(web, q);
                float nearD = min(dNode, dq);
                float link = clamp((front - nearD - 0.03) / max(abs(dq - dNode) + 0.02, 0.02), 0.0, 1.0);
                if (link <= 0.0) continue;
                vec2 a = dNode < dq ? node : q, b = dNode < dq ? q : node;
                float along;
                float d = neuralFilament(p, a, b, link, px, along);
                filament = max(filament, 0.7 * (1.0 - smoothstep(width * 0.7 - px, width * 0.7 + px, d)));
                glow = max(glow, 0.6 * exp(-d / 0.008));
                float wave = curve16(u.echo, mix(nearD, max(dq, dNode), along) / max(front, 0.05));
                pulse = max(pulse, wave * 1.2 * exp(-d / 0.005));
            }
            // The soma, once grown, swelling with the bass.
            float born = smoothstep(0.0, 0.04, front - dNode);
            float r = length(p - node);
            float radius = (0.0045 + 0.0035 * h) * (1.0 + 0.8 * look.bass) * born;
            float twinkle = 1.0 + look.high * 0.8 * sin(t * 25.0 + h * 40.0);
            soma = max(soma, born * (smoothstep(radius + px, radius - px, r) + 0.5 * exp(-r / (radius * 2.5 + 0.003))) * twinkle);
        }
    vec3 hot = mix(look.tint, vec3(1.0), 0.65);
    float haze = smoothstep(front, front - 0.15, distance) * (0.5 + 0.5 * valueNoise(p * 6.0 + t * 0.05));
    vec3 color = look.tint * (0.025 * haze + 0.55 * filament + 0.16 * glow);
    color += hot * (0.9 * soma + 1.1 * pulse);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
