// Overgrowth: vines growing out from their origin (the origin cut-out, else the surface's edges)
// over time, branching and leafing. Every node of the growth web sends a curving stem back to its
// parent; stems thicken as they age, leaves unfurl behind the growing tips and buds glow at them.
// Detail (Foliage) sets how many leaves and how large; bass swells the leaves, the wind sways them,
// attacks make the buds flare, treble glints on the leaf edges.
float overgrowthLeaf(vec2 p, vec2 base, vec2 axis, float size, out float vein) {
    vec2 d = p - base;
    vec2 local = vec2(dot(d, axis), dot(d, vec2(-axis.y, axis.x))) / max(size, 1e-4);
    // A pointed leaf: a lens from 0 to 1 along its axis, widest a third of the way out.
    float x = clamp(local.x, 0.0, 1.0);
    float halfWidth = 0.36 * pow(x, 0.6) * pow(1.0 - x, 0.9) * 2.2;
    float inside = (abs(local.y) - halfWidth) * size;
    float outside = max(max(-local.x, local.x - 1.0) * size, 0.0);
    vein = abs(local.y) * size;
    return max(inside, outside);
}

// How far the vines at q have to creep, for the growth front: some runners are vigorous and reach
// far ahead, others lag, so the grown part spreads in tongues rather than as an even band.
float overgrowthCreep(vec2 q, float d, float reach) {
    float lag = valueNoise(q * 3.5 + 7.0);
    return d * mix(0.5, 1.6, lag) + 0.25 * reach * smoothstep(0.45, 0.9, lag);
}

vec4 overgrowthEffect(vec2 uv) {
    Look look = lookAt(uv);
    float t = look.time;
    float foliage = look.detail;
    float size = 0.11;
    float distance, reach;
    GrowthWeb web = growthWeb(uv, size, distance, reach);
    vec2 p = uv * vec2(web.aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    float front = reach * 1.35 * (1.0 - exp(-t / 9.0)) + 0.04 * (1.0 - exp(-t));
    vec2 cell = floor(p / size);
    float wind = sin(t * 0.9) * 0.5 + sin(t * 1.7 + 1.3) * 0.3;
    int leaves = int(1.0 + foliage * 3.0 + 0.5);

    float stem = 0.0, leaf = 0.0, leafVein = 0.0, leafEdge = 0.0, bud = 0.0, leafShade = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = cell + vec2(i, j);
            WebJoin join = webJoin(web, c);
            join.dNode = overgrowthCreep(join.node, join.dNode, reach);
            join.dParent = overgrowthCreep(join.parent, join.dParent, reach);
            float grown = webGrown(join, front);
            if (grown <= 0.0) continue;
            float h = hash21(c + 3.3);
            // The stem bows to one side through a bent midpoint.
            vec2 along = join.node - join.parent;
            // Stem, leaves and bud all lie within a quarter of the join's length of its chord (the
            // bow) plus the largest leaf: a pixel farther away gets nothing from this join.
            if (segmentDistance(p, join.parent, join.node) > 0.25 * length(along) + 0.08) continue;
            vec2 side = vec2(-along.y, along.x);
            vec2 middle = mix(join.parent, join.node, 0.5) + side * (h - 0.5) * 0.5;
            vec2 tip = grown < 0.5 ? mix(join.parent, middle, grown * 2.0) : mix(middle, join.node, grown * 2.0 - 1.0);
            float d = grown < 0.5 ? segmentDistance(p, join.parent, tip)
                                  : min(segmentDistance(p, join.parent, middle), segmentDistance(p, middle, tip));
            float age = clamp((front - join.dNode) / 0.35, 0.0, 1.0);
            float width = (0.0025 + 0.0045 * clamp((front - join.dParent) / 0.3, 0.0, 1.0)) + 0.5 * px;
            stem = max(stem, 1.0 - smoothstep(width - px, width + px, d));
            // The growing tip carries a bud.
            if (grown < 1.0 || age < 0.15) {
                float r = length(p - tip);
                float budSize = 0.004 * (1.0 + 1.5 * look.attack);
                bud = max(bud, exp(-r / budSize) * (1.0 - age * 6.0));
            }
            // Leaves along the stem, alternating sides, unfurling once the stem has passed.
            for (int k = 0; k < 4; ++k) {
                if (k >= leaves) break;
                float a = (float(k) + 0.35 + 0.3 * hash11(h * 17.0 + float(k))) / float(leaves);
                if (a > grown) break;
                vec2 base = a < 0.5 ? mix(join.parent, middle, a * 2.0) : mix(middle, join.node, a * 2.0 - 1.0);
                float unfurl = clamp((front - mix(join.dParent, join.dNode, a)) / 0.08, 0.0, 1.0);
                float flip = mod(float(k) + floor(h * 2.0), 2.0) * 2.0 - 1.0;
                float angle = atan(along.y, along.x) + flip * (0.9 + 0.3 * hash11(h + float(k)))
                            + 0.12 * wind * (1.0 + look.bass) + 0.05 * sin(t * 2.3 + h * 9.0);
                vec2 axis = vec2(cos(angle), sin(angle));
                float leafSize = mix(0.022, 0.05, foliage) * (0.7 + 0.5 * hash11(h * 5.0 + float(k)))
                               * unfurl * (1.0 + 0.25 * look.bass);
                float vein;
                float ld = overgrowthLeaf(p, base, axis, leafSize, vein);
                float cover = 1.0 - smoothstep(-px, px, ld);
                if (cover > leaf) {
                    leafShade = 0.55 + 0.45 * dot(axis, normalize(vec2(0.6, -0.8)));
                    leafVein = (1.0 - smoothstep(0.0, 0.0012 + px, vein)) * cover;
                    leafEdge = smoothstep(-0.004 - px, 0.0, ld) * cover;
                }
                leaf = max(leaf, cover);
            }
        }
    vec3 color = look.tint * 0.012 * smoothstep(front + 0.05, front - 0.2, overgrowthCreep(p, distance, reach));
    vec3 stemColor = look.tint * vec3(0.55, 0.45, 0.3) * 0.7;
    vec3 leafColor = look.tint * (0.25 + 0.45 * leafShade);
    color = mix(color, stemColor, stem);
    color = mix(color, leafColor, leaf);
    color += look.tint * leafVein * 0.25;
    color += mix(look.tint, vec3(1.0), 0.5) * leafEdge * (0.25 + 0.9 * look.high);
    color += mix(look.tint, vec3(1.0, 0.95, 0.7), 0.6) * bud * (0.9 + 1.5 * look.attack);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
