// Features: light travelling along the paths traced on the surface. The paths arrive packed in
// the cut array from entry mode.z: a 16 × 16 grid of cell headers (first list entry, count), the
// segment records (start; unit direction; length and arc length before it; 1 / path length and
// path number) and the cells' lists of the records that can light them. Style spans.x:
// 0 current (pulses flowing along each path), 1 echo (rings of light repeating outward from the
// paths), 2 veins (a branching glow with a heartbeat running from each path's start).
// Detail is the line width; attacks fire pulses and rings, bass swells the glow, treble shimmers.
// A cell lists only the segments within FEATURE_REACH of it, so every glow has faded out by then.

// Veins: the side branches of one path seen from a point `arc` along it and `side` across it
// (signed), in surface heights. Branches leave the path at even steps, alternately left and
// right, curving away from it and thinning to their tips; `along` says how far out the point is.
float featuresBranches(float arc, float side, float seed, float width, float px, out float along) {
    const float spacing = 0.075;
    float light = 0.0;
    along = 1.0;
    for (int k = -1; k <= 0; ++k) {
        float index = floor(arc / spacing) + float(k);
        float h = hash11(index * 1.37 + seed * 17.0);
        float x = arc - (index + 0.35 * h) * spacing;
        float reach = spacing * (0.8 + 0.7 * h);
        if (x < 0.0 || x > reach) continue;
        float f = x / reach;
        float turn = mod(index, 2.0) < 0.5 ? 1.0 : -1.0;
        float offset = turn * reach * (0.55 * f + 0.45 * f * f);
        float slope = 0.55 + 0.9 * f;
        float distance = abs(side - offset) / sqrt(1.0 + slope * slope);
        float w = width * 0.45 * (1.0 - 0.75 * f) + 0.5 * px;
        float core = 1.0 - smoothstep(w - px, w + px, distance);
        float glow = exp(-distance / (w * 1.5 + 0.005));
        float lit = (core * 0.8 + glow * 0.45) * (1.0 - 0.7 * f);
        if (lit > light) {
            light = lit;
            along = f;
        }
    }
    return light;
}

vec4 featuresEffect(vec2 uv) {
    float aspect = surfaceAspect();
    float t = effectTime();
    int style = int(u.spans.x + 0.5);
    vec2 p = uv * vec2(aspect, 1.0);
    float px = max(fwidth(p.y), 1e-4);
    float width = mix(0.0025, 0.02, effectDetail()) * (1.0 + 0.35 * soundBass()) + px;
    vec3 tint = effectTint();

    int base = int(u.mode.z + 0.5);
    int column = clamp(int(uv.x * 16.0), 0, 15), row = clamp(int(uv.y * 16.0), 0, 15);
    vec2 header = cuts[base + row * 16 + column];
    int first = int(header.x + 0.5), count = int(header.y + 0.5);

    float nearest = 1e9, nearestPath = 0.0, nearestS = 0.0;
    float light = 0.0, heat = 0.0;
    for (int k = 0; k < 512; ++k) {
        if (k >= count) break;
        int r = int(cuts[first + k].x + 0.5);
        vec2 start = cuts[r], direction = cuts[r + 1], lengths = cuts[r + 2], path = cuts[r + 3];
        vec2 d = p - start;
        float along = clamp(dot(d, direction), 0.0, lengths.x);
        float distance = length(d - direction * along);
        float arc = lengths.y + along;
        float s = arc * path.x;  // 0 at the path's start, 1 at its end
        float h = hash11(path.y * 1.618 + 0.2);
        if (distance < nearest) {
            nearest = distance;
            nearestPath = path.y;
            nearestS = s;
        }
        float core = 1.0 - smoothstep(width * 0.5 - px, width * 0.5 + px, distance);
        float withinReach = 1.0 - smoothstep(0.75 * FEATURE_REACH, FEATURE_REACH, distance);
        float halo = exp(-distance / (width * 1.2 + 0.004)) * withinReach;
        if (style == 2) {
            // Veins: thick at the root, thinning to the tip, a heartbeat running outward.
            float taper = mix(1.6, 0.45, s);
            float vein = 1.0 - smoothstep(width * 0.5 * taper - px, width * 0.5 * taper + px, distance);
            float glow = exp(-distance / (width * taper * 1.6 + 0.006)) * withinReach;
            float beat = fract(t * 0.45 + h * 0.3);
            float pulse = exp(-pow((s - beat * 1.3 + 0.15) / 0.06, 2.0)) * (1.0 + 2.0 * soundAttack());
            float c = (vein * 0.8 + glow * 0.45) * (0.35 + 0.25 * soundBass() + pulse);
            // The heartbeat runs out into the branches as it passes them.
            // Each segment draws the branches along its own stretch of the path.
            float run = dot(d, direction);
            if (run >= 0.0 && run < lengths.x) {
                float outward;
                float side = dot(d, vec2(-direction.y, direction.x));
                float branch = featuresBranches(lengths.y + run, side, path.y, width, px, outward);
                c = max(c, branch * withinReach * (0.3 + 0.3 * soundBass() + pulse * (1.0 - 0.6 * outward)));
            }
            light = max(light, c);
            heat = max(heat, vein * pulse);
        } else {
            // Current (and the lit line of echo): pulses flow from each path's start to its end.
            float spacing = 0.45, tail = 0.09 * (1.0 + soundBass());
            float behind = mod(t * 0.22 + h * spacing - arc, spacing);
            // The head is sharp on the line and softens with distance from it, so its glow
            // rounds off ahead of the head instead of ending on a line across the path.
            float ahead = (spacing - behind) / (0.004 + max(distance - 0.5 * width, 0.0));
            float pulse = exp(-behind / tail) + exp(-ahead * ahead);
            pulse *= 1.0 + 1.5 * curve16(u.echo, behind / (tail * 4.0));
            float lineLight = style == 1 ? 0.3 + 0.5 * soundLevel() : 0.1 + pulse;
            float c = (core + 0.6 * halo) * lineLight;
            light = max(light, c);
            heat = max(heat, style == 1 ? 0.0 : core * exp(-behind / 0.02));
        }
    }

    vec3 color = tint * light;
    if (style == 1 && nearest < 1.0) {
        // Echo: copies of the paths' outline ripple outward and fade, one light for all paths so
        // the rings of neighbours merge; attacks send out rings of their own, the recent ones
        // nearest the line. Rings closer than a few pixels fade rather than crawl.
        float ringSpacing = 0.045;
        float phase = nearest / ringSpacing - t * 0.6;
        float toRing = abs(fract(phase) - 0.5) * ringSpacing;
        float ringWidth = max(0.0025, 0.6 * px);
        float ring = (1.0 - smoothstep(ringWidth - px, ringWidth + px, toRing)) + 0.5 * exp(-toRing / 0.006);
        float withinReach = smoothstep(0.98 * FEATURE_REACH, 0.7 * FEATURE_REACH, nearest);
        float fade = exp(-nearest / 0.07) * withinReach * smoothstep(0.5 * width, 0.5 * width + 0.012, nearest);
        float resolve = smoothstep(2.5, 4.0, ringSpacing / px);
        float attackRing = curve16(u.echo, nearest / 0.13) * exp(-nearest / 0.1) * withinReach;
        color += tint * (ring * fade * 0.9 * resolve * (1.0 + 0.6 * soundBass()) + attackRing * 0.6);
    }
    color += mix(tint, vec3(1.0), 0.7) * heat * 0.7;
    float shimmer = 1.0 + soundHigh() * 0.5 * (valueNoise(vec2(nearestS * 200.0, t * 10.0)) - 0.5);
    return finishLook(color * shimmer, gl_FragCoord.xy);
}
