// The growth field of the looks that spread along their origin (bloom, fracture, erosion): how far
// a point is from where growth starts (library's growthDistance), and where it lies around that
// start, so that petals and cracks can be laid out evenly along it. Distances are in surface
// heights with x scaled by the aspect.

struct Growth {
    float distance;  // from the origin cut-out's outline (outward) or from the edges (inward)
    float reach;     // how far growth has to travel to cover the surface
    float around;    // 0..1 once around the origin cut-out, or along the outline from its nearest point
    float angle;     // 0..1 once around the centre of the origin, or of the surface
    float circle;    // length of the circle about that centre through this point, for spacing by angle
    float loopBase;  // length of the loop around the start at distance 0 ...
    float loopSlope; // ... and its change per unit of distance
    float loop;      // the loop's length through this point
    bool fromOrigin;
};

// The length of the loop around the start at distance d.
float growthLoop(Growth g, float d) { return max(g.loopBase + g.loopSlope * d, 0.1 * g.loopBase + 0.05); }

Growth growthField(vec2 uv) {
    Growth g;
    g.distance = growthDistance(uv, g.reach);
    float aspect = surfaceAspect();
    vec2 p = uv * vec2(aspect, 1.0);
    g.fromOrigin = u.starts.w > 0.5;

    if (g.fromOrigin) {
        // Around the origin: the angle about its centre; the loop grows with the distance.
        float perimeter = 0.0;
        int total = int(u.mode.z + 0.5);
        int i = 0;
        for (int block = 0; block < 9; ++block) {
            if (i >= total) break;
            vec2 header = cuts[i];
            int count = int(abs(header.x) + 0.5);
            if (header.x > 0.0 && header.y > 0.5) {
                vec2 previous = cuts[i + count] * vec2(aspect, 1.0);
                for (int k = 0; k < 64; ++k) {
                    if (k >= count) break;
                    vec2 point = cuts[i + 1 + k] * vec2(aspect, 1.0);
                    perimeter += distance(point, previous);
                    previous = point;
                }
                break;
            }
            i += count + 1;
        }
        vec2 centre = u.starts.xy * vec2(aspect, 1.0);
        g.around = atan(p.y - centre.y, p.x - centre.x) / TAU + 0.5;
        g.angle = g.around;
        g.circle = TAU * length(p - centre);
        g.loopBase = perimeter;
        g.loopSlope = TAU;
    } else {
        // Along the edges: how far along the outline the nearest edge point lies, so that what
        // grows inward stands square on its edge; the loops shrink toward the middle.
        int first = -1, count = 0;
        int total = int(u.mode.z + 0.5);
        if (total > 0 && cuts[0].x < 0.0) {
            first = 1;
            count = int(-cuts[0].x + 0.5);
        }
        int points = first < 0 ? 4 : count;
        vec2 corners[4] = vec2[4](vec2(0.0), vec2(aspect, 0.0), vec2(aspect, 1.0), vec2(0.0, 1.0));
        vec2 previous = first < 0 ? corners[3] : cuts[first + count - 1] * vec2(aspect, 1.0);
        float best = 1e9, along = 0.0, perimeter = 0.0;
        vec2 sum = vec2(0.0);
        for (int k = 0; k < 64; ++k) {
            if (k >= points) break;
            vec2 point = first < 0 ? corners[k] : cuts[first + k] * vec2(aspect, 1.0);
            vec2 edge = point - previous;
            float edgeLength = length(edge);
            float h = clamp(dot(p - previous, edge) / max(edgeLength * edgeLength, 1e-12), 0.0, 1.0);
            float d = length(p - previous - edge * h);
            if (d < best) {
                best = d;
                along = perimeter + h * edgeLength;
            }
            perimeter += edgeLength;
            sum += point;
            previous = point;
        }
        vec2 centre = sum / float(points);
        g.around = along / max(perimeter, 1e-6);
        g.angle = atan(p.y - centre.y, p.x - centre.x) / TAU + 0.5;
        g.circle = TAU * length(p - centre);
        g.loopBase = perimeter;
        g.loopSlope = -0.9 * perimeter / g.reach;
    }
    g.loop = growthLoop(g, g.distance);
    return g;
}

