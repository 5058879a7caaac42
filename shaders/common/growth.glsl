// The growth field of the looks that spread along their origin (bloom, fracture, erosion): how far
// a point is from where growth starts (library's growthDistance), and where it lies around that
// start, so that petals and cracks can be laid out evenly along it. Distances are in surface
// heights with x scaled by the aspect.

struct Growth {
    float distance;  // from the origin cut-out's outline (outward) or from the edges (inward)
    float reach;     // how far growth has to travel to cover the surface
    float around;    // 0..1 once around the origin cut-out, or around the surface's centre
    float loopBase;  // length of the loop around the start at distance 0 ...
    float loopSlope; // ... and its change per unit of distance
    float loop;      // the loop's length through this point
    bool fromOrigin;
};

Growth growthField(vec2 uv) {
    Growth g;
    g.distance = growthDistance(uv, g.reach);
    float aspect = surfaceAspect();
    vec2 p = uv * vec2(aspect, 1.0);
    g.fromOrigin = u.starts.w > 0.5;

    // The start's centre and the size of the loop it draws.
    vec2 centre = vec2(0.5 * aspect, 0.5);
    float radius = 0.0, perimeter = 2.0 * (aspect + 1.0);
    int total = int(u.mode.z + 0.5);
    int i = 0;
    for (int block = 0; block < 9; ++block) {
        if (i >= total) break;
        vec2 header = cuts[i];
        int count = int(abs(header.x) + 0.5);
        bool wanted = g.fromOrigin ? header.x > 0.0 && header.y > 0.5 : header.x < 0.0;
        if (wanted && count > 0) {
            vec2 sum = vec2(0.0);
            float length_ = 0.0;
            vec2 previous = cuts[i + count] * vec2(aspect, 1.0);
            for (int k = 0; k < 64; ++k) {
                if (k >= count) break;
                vec2 point = cuts[i + 1 + k] * vec2(aspect, 1.0);
                sum += point;
                length_ += distance(point, previous);
                previous = point;
            }
            centre = sum / float(count);
            perimeter = length_;
            if (g.fromOrigin) radius = length_ / TAU;
        }
        i += count + 1;
    }
    if (g.fromOrigin) {
        centre = u.starts.xy * vec2(aspect, 1.0);
        g.loopBase = TAU * radius;
        g.loopSlope = TAU;
    } else {
        // Loops shrink toward the middle of the surface.
        g.loopBase = perimeter;
        g.loopSlope = -0.9 * perimeter / g.reach;
    }
    g.around = atan(p.y - centre.y, p.x - centre.x) / TAU + 0.5;
    g.loop = max(g.loopBase + g.loopSlope * g.distance, 0.1 * g.loopBase + 0.05);
    return g;
}

// The length of the loop around the start at distance d.
float growthLoop(Growth g, float d) { return max(g.loopBase + g.loopSlope * d, 0.1 * g.loopBase + 0.05); }
