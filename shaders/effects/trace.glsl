// Trace: comets of light running along the outline of the surface and its traced neighbours, as
// one loop across shared edges. starts/spans say where each of the quad's edges lies on that loop;
// an edge with no share (shared with a neighbour) stays dark. Detail is the line width; bass
// lengthens the tails, attacks flare the comets and print themselves into the tails, treble
// shimmers along the line.

// The comets seen from a point `d` surface heights inside an edge, at loop position s of a loop
// `loop` surface heights long: in `tails` the light of the tails running along the line, in `heads`
// the round glowing heads, which must stay a few pixels wide so that a small picture still shows them.
void traceComets(float s, float loop, float d, float t, float headRadius, out float tails, out float heads, out float glows) {
    float speed = 0.05 + 0.04 * soundLevel();
    float tailLength = mix(0.07, 0.14, clamp(soundBass(), 0.0, 1.0));
    tails = 0.0;
    heads = 0.0;
    glows = 0.0;
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        float head = fract(t * speed * (1.0 + 0.13 * fi) + fi * 0.25 + 0.1 * sin(0.4 * t + fi));
        float behind = fract(head - s);  // 0 at the head, growing along the tail
        float gap = min(behind, 1.0 - behind) * loop;
        float r = length(vec2(gap, d));
        // The tail rises out of the head instead of starting at it in a step.
        float tail = exp(-behind / tailLength) * smoothstep(0.0, 1.5 * headRadius / loop, behind)
                   * (1.0 + 1.5 * curve16(u.echo, behind / (tailLength * 4.0)));
        float weight = i == 0 ? 1.0 : 0.8;
        tails += weight * tail;
        heads = max(heads, weight * exp(-r * r / (headRadius * headRadius)));
        glows = max(glows, weight * exp(-r / (headRadius * 3.0)));
    }
    float flare = 1.0 + 1.2 * soundAttack();
    tails *= flare;
    heads *= flare;
    glows *= flare;
}

vec4 traceEffect(vec2 uv) {
    Look look = lookAt(uv);
    float aspect = surfaceAspect();
    float t = look.time;
    float px = max(fwidth(uv.y), 1e-4);
    // The line lies inside the outline, so all of its width shows.
    float width = mix(0.006, 0.05, look.detail) + 1.5 * px;
    float headRadius = max(width * 0.8, 2.5 * px);
    // Distance to each edge (in surface heights), the position along it in corner order, and the
    // edge's own length.
    vec4 distance = vec4(uv.y, (1.0 - uv.x) * aspect, 1.0 - uv.y, uv.x * aspect);
    vec4 along = vec4(uv.x, uv.y, 1.0 - uv.x, 1.0 - uv.y);
    vec4 edgeLength = vec4(aspect, 1.0, aspect, 1.0);
    float line = 0.0, glow = 0.0, heads = 0.0, halos = 0.0;
    for (int k = 0; k < 4; ++k) {
        float span = u.spans[k];
        if (span <= 0.0) continue;
        float d = distance[k];
        float s = fract(u.starts[k] + along[k] * span);
        float tails, head, halo;
        // The heads ride on the middle of the line.
        traceComets(s, edgeLength[k] / span, abs(d - 0.5 * width), t, headRadius, tails, head, halo);
        float core = 1.0 - smoothstep(width - px, width + px, d);
        float lineHalo = exp(-d / (width + 3.0 * px));
        float shimmer = 1.0 + look.high * 0.8 * (valueNoise(vec2(s * 260.0, t * 9.0)) - 0.4);
        float lit = (0.16 + 0.06 * look.level) + 1.4 * tails;
        // Corners belong to two edges: the brighter one holds.
        line = max(line, lit * (core * shimmer + 0.45 * lineHalo));
        glow = max(glow, tails * exp(-d / 0.035));
        heads = max(heads, head);
        halos = max(halos, halo);
    }
    vec3 color = look.tint * (line + 0.25 * glow + 0.6 * halos) + mix(look.tint, vec3(1.0), 0.75) * heads;
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
