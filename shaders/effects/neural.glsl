// Neural: a branching neural web grown from its origin (the origin cut-out, else the surface's
// edges), with pulses firing along it. Each node (a soma) grows a curving filament back to a
// parent nearer the origin and, more often the higher the detail (Branching), cross-links to a
// neighbour; short dendrites bristle from every soma. Nodes stray far from their cells and every
// filament bows its own way, so the web never settles into rows. Spontaneous pulses keep silence
// alive; every attack fires a wave outward through the grown web, bass swells the somata, treble
// makes them twinkle.

// Distance from p to the curve from a to b bowed through the control point c, drawn from a for
// the fraction `grown` of its way; `along` is where on it (0..grown) the nearest point lies.
float neuralFilament(vec2 p, vec2 a, vec2 c, vec2 b, float grown, out float along) {
    float best = 1e9;
    along = 0.0;
    vec2 previous = a;
    for (int k = 1; k <= 4; ++k) {
        float s = grown * float(k) * 0.25;
        vec2 point = mix(mix(a, c, s), mix(c, b, s), s);
        vec2 pa = p - previous, ba = point - previous;
        float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-12), 0.0, 1.0);
        float d = length(pa - ba * h);
        if (d < best) {
            best = d;
            along = grown * (float(k - 1) + h) * 0.25;
        }
        previous = point;
    }
    return best;
}

// The control point that bows the filament from a to b to one side, by a seeded amount.
vec2 neuralBow(vec2 a, vec2 b, float seed) {
    vec2 ab = b - a;
    return mix(a, b, 0.5) + vec2(-ab.y, ab.x) * (seed - 0.5) * 0.45;
}

float neuralHaste(vec2 cell) { return mix(0.5, 1.5, hash21(cell + 13.7)); }

vec4 neuralEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float branching = look.detail;
    float size = mix(0.15, 0.075, branching);
    float distance, reach;
    GrowthWeb web = growthWeb(uv, size, distance, reach);
    web.jitter = 0.9;
    web.seed = 57.0;
    vec2 p = uv * vec2(web.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    // The web grows in spurts: a quick reach outward, then a rest while the pulses fire.
    const float spurt = 1.6;
    float grownTime = (floor(t / spurt) + smoothstep(0.0, 0.35, fract(t / spurt))) * spurt;
    float front = reach * 1.3 * (1.0 - exp(-grownTime / 7.0)) + 0.015;
    vec2 cell = floor(p / size);

    float filament = 0.0, glow = 0.0, soma = 0.0, pulse = 0.0;
    float width = 0.0016 + 0.7 * px;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = cell + vec2(i, j);
            WebJoin join = webJoin(web, c);
            // Some somata are reached sooner than their distance says, some later: they light up
            // ahead of the web, and the filaments race out to them, so the web spreads in spikes.
            join.dNode *= neuralHaste(c);
            if (!join.root) join.dParent *= neuralHaste(join.parentCell);
            float h = hash21(c);
            // The filament back to the parent, grown from the parent's end, thicker near it.
            float grown = webGrown(join, front);
            if (grown > 0.0) {
                float along;
                vec2 bow = neuralBow(join.parent, join.node, hash21(c + 7.7));
                float d = neuralFilament(p, join.parent, bow, join.node, grown, along);
                float w = width * (1.35 - 0.6 * along);
                filament = max(filament, 1.0 - smoothstep(w - px, w + px, d));
                glow = max(glow, exp(-d / 0.01));
                float g = mix(join.dParent, join.dNode, along);
                float spontaneous = exp(-pow((along - fract(t * 0.3 + h) * 1.5 + 0.25) / 0.05, 2.0));
                float wave = curve16(u.echo, g / max(front, 0.05));
                // What a spurt has just grown burns bright, then cools while the web rests.
                float fresh = exp(-max(front - g, 0.0) / 0.025);
                pulse = max(pulse, (spontaneous * 0.9 + wave * 1.6 + fresh * 0.9) * exp(-d / 0.005));
            }
            // A cross-link to one neighbour ahead makes it a web rather than a tree.
            if (hash21(c * 1.3 + 7.1) <= branching * 0.85 + 0.1) {
                float pick = floor(hash21(c + 2.9) * 3.0);
                vec2 other = c + (pick < 0.5 ? vec2(1, 0) : pick < 1.5 ? vec2(0, 1) : vec2(1, 1));
                vec2 q = webNode(web, other);
                float dq = webDistance(web, q) * neuralHaste(other);
                float nearD = min(join.dNode, dq);
                float link = clamp((front - nearD - 0.03) / max(abs(dq - join.dNode) + 0.02, 0.02), 0.0, 1.0);
                if (link > 0.0 && webParent(web, other) != c && join.parentCell != other) {
                    vec2 a = join.dNode < dq ? join.node : q, b = join.dNode < dq ? q : join.node;
                    float along;
                    float d = neuralFilament(p, a, neuralBow(a, b, hash21(c + 4.1)), b, link, along);
                    filament = max(filament, 0.7 * (1.0 - smoothstep(width * 0.7 - px, width * 0.7 + px, d)));
                    glow = max(glow, 0.6 * exp(-d / 0.008));
                    float wave = curve16(u.echo, mix(nearD, max(dq, join.dNode), along) / max(front, 0.05));
                    pulse = max(pulse, wave * 1.2 * exp(-d / 0.005));
                }
            }
            // The soma, once grown, swelling with the bass; its dendrites bristle around it.
            float born = smoothstep(0.0, 0.04, front - join.dNode);
            vec2 toNode = p - join.node;
            float r = length(toNode);
            float radius = (0.003 + 0.006 * h * h) * (1.0 + 0.8 * look.bass) * born;
            float twinkle = 1.0 + look.high * 0.8 * sin(t * 25.0 + h * 40.0);
            soma = max(soma, born * (smoothstep(radius + px, radius - px, r) + 0.5 * exp(-r / (radius * 2.5 + 0.003))) * twinkle);
            // Dendrites: a few curling spines of their own lengths, tapering to their tips.
            float spines = 3.0 + floor(hash21(c + 5.3) * 4.0);
            float sector = TAU / spines;
            float turned = atan(toNode.y, toNode.x) + h * 40.0 + r * 30.0 * (h - 0.5) + 0.15 * sin(t * 0.4 + h * 9.0);
            float f = turned / sector;
            float k = floor(f + 0.5);
            float spineLength = size * (0.15 + 0.3 * hash21(c + mod(k, spines) * 1.7));
            float across = abs(f - k) * sector * r;
            float w = width * 0.9 * (1.0 - r / spineLength) + 0.2 * px;
            float spine = (1.0 - smoothstep(w - px, w + px, across)) * step(r, spineLength) * born;
            filament = max(filament, 0.7 * spine);
        }
    vec3 hot = mix(look.tint, vec3(1.0), 0.65);
    float haze = smoothstep(front, front - 0.15, distance) * (0.5 + 0.5 * valueNoise(p * 6.0 + t * 0.05));
    vec3 color = look.tint * (0.025 * haze + 0.55 * filament + 0.16 * glow);
    color += hot * (0.9 * soma + 1.1 * pulse);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
