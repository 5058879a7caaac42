// Small shared helpers of the surface looks: hashing, noise, colour and shaping.
#include "common/noise.glsl"

// Tiny ordered dither that hides banding in dark gradients (one 8-bit step at most).
float dither(vec2 fragCoord) { return (hash21(fragCoord) - 0.5) / 255.0; }

// Rounded, soft-shouldered light: values stay linear up to 0.75 and then ease towards 1, so hot
// cores keep their hue instead of clipping flat.
vec3 softClip(vec3 c) {
    vec3 over = max(c - 0.75, 0.0);
    return min(c, 0.75 + 0.25 * (1.0 - exp(-4.0 * over)));
}

// Anti-aliased band of half-width `width` around d = 0; px is the pixel footprint in d's units.
float aaBand(float d, float width, float px) { return 1.0 - smoothstep(width - px, width + px, abs(d)); }
// Anti-aliased step: 0 below edge, 1 above, over one pixel.
float aaStep(float edge, float x, float px) { return smoothstep(edge - px, edge + px, x); }

// Distance from p to the nearest point of a closed polygon stored in the cut array at
// cuts[first .. first + count - 1], with x scaled by aspect.
float polygonDistance(int first, int count, vec2 p, float aspect) {
    float best = 1e9;
    vec2 previous = cuts[first + count - 1] * vec2(aspect, 1.0);
    for (int k = 0; k < 64; ++k) {
        if (k >= count) break;
        vec2 current = cuts[first + k] * vec2(aspect, 1.0);
        best = min(best, segmentDistance(p, previous, current));
        previous = current;
    }
    return best;
}

// ---- The surface as the looks see it (needs uniforms.glsl first; no stage-only built-ins). ----

float effectTime() { return u.params.x; }
float effectIntensity() { return u.params.y; }
float effectDetail() { return clamp(u.mode.w, 0.0, 1.0); }
float surfaceAspect() { return max(u.tintAspect.w, 1e-3); }
vec3 effectTint() { return u.tintAspect.rgb; }

// Sound, as the renderer patches it per draw (all zero in silence or on a surface that does not react).
float soundLevel() { return u.params.z; }
float soundBass() { return u.params.w; }
float soundMid() { return u.bands.x; }
float soundHigh() { return u.bands.y; }
float soundAttack() { return u.bands.z; }
// One of the 16-point curves (waveform or a history, newest first) read at x in 0..1, interpolated.
float curve16(vec4 c[4], float x) {
    float f = clamp(x, 0.0, 1.0) * 15.0;
    int i = int(floor(f));
    int j = min(i + 1, 15);
    return mix(PACKED16(c, i), PACKED16(c, j), f - float(i));
}
float soundWave(float x) { return curve16(u.wave, x); }

// Where a point of the unit square lies on the picture wrapped around the surface's shape (a sphere,
// an upright or a lying cylinder, showing a visible arc of 2 × mapping.y), and in `shade` how much the
// point faces the viewer (1 on a flat surface). Looks draw in the returned coordinates, so their
// picture bends around the object and darkens towards its rim.
vec2 mappedUV(vec2 uv, out float shade) {
    shade = 1.0;
    int projection = int(u.mapping.x + 0.5);
    if (projection <= 0 || projection > 3) return uv;
    float halfArc = clamp(u.mapping.y, 0.2, PI * 0.5);
    float s = sin(halfArc);
    vec2 p = uv * 2.0 - 1.0;
    if (projection == 1) {
        float r = length(p);
        float sine = min(r, 1.0) * s;
        vec3 n = vec3(r > 1e-6 ? p / r * sine : vec2(0.0), sqrt(max(1.0 - sine * sine, 0.0)));
        shade = 0.3 + 0.7 * sqrt(n.z);
        float longitude = atan(n.x, n.z), latitude = asin(clamp(n.y, -1.0, 1.0));
        return 0.5 + vec2(longitude, latitude) / (2.0 * halfArc);
    }
    float across = clamp(projection == 2 ? p.x : p.y, -1.0, 1.0) * s;
    float angle = asin(across);
    shade = 0.3 + 0.7 * sqrt(cos(angle));
    float unrolled = 0.5 + angle / (2.0 * halfArc);
    return projection == 2 ? vec2(unrolled, uv.y) : vec2(uv.x, unrolled);
}
// Width over height of the picture once unrolled from its shape: a cylinder's picture is longer
// around its curve than its outline is wide.
float mappedAspect() {
    int projection = int(u.mapping.x + 0.5);
    float halfArc = clamp(u.mapping.y, 0.2, PI * 0.5);
    float stretch = halfArc / sin(halfArc);
    if (projection == 2) return surfaceAspect() * stretch;
    if (projection == 3) return surfaceAspect() / stretch;
    return surfaceAspect();
}

// What a look reads of its surface at one point: where the point lies on the picture wrapped
// around the surface's shape (mappedUV) and how much it faces the viewer, that picture's width over
// height, and the controls and sound of the draw. Looks that draw on the shape's picture work in
// `uv` and `aspect`; the growing looks follow the surface's own outline and only take the shade.
struct Look {
    vec2 uv;
    float shade;
    float aspect;
    float time;
    float detail;
    vec3 tint;
    float level, bass, mid, high, attack;
};

Look lookAt(vec2 uv) {
    Look look;
    look.uv = mappedUV(uv, look.shade);
    look.aspect = mappedAspect();
    look.time = effectTime();
    look.detail = effectDetail();
    look.tint = effectTint();
    look.level = soundLevel();
    look.bass = soundBass();
    look.mid = soundMid();
    look.high = soundHigh();
    look.attack = soundAttack();
    return look;
}

// Growth of the looks that spread from an origin. With an origin cut-out (starts.w = 1) growth
// starts at that cut-out's outline; without one it starts at the surface's edges: its silhouette,
// or the unit square. Returns the distance of uv from where growth starts, in surface heights
// (x scaled by aspect), and in `reach` the distance growth has to cover to fill the surface.
float growthDistance(vec2 uv, out float reach) {
    float aspect = surfaceAspect();
    vec2 p = uv * vec2(aspect, 1.0);
    int total = int(u.mode.z + 0.5);
    bool fromCut = u.starts.w > 0.5;
    float best = 1e9;
    bool silhouette = false;
    int i = 0;
    for (int block = 0; block < 9; ++block) {
        if (i >= total) break;
        vec2 header = cuts[i];
        int count = int(abs(header.x) + 0.5);
        bool isSilhouette = header.x < 0.0;
        if (fromCut ? (!isSilhouette && header.y > 0.5) : isSilhouette) {
            best = min(best, polygonDistance(i + 1, count, p, aspect));
            silhouette = silhouette || isSilhouette;
        }
        i += count + 1;
    }
    if (fromCut) {
        if (best > 1e8) best = length(p - u.starts.xy * vec2(aspect, 1.0));
        reach = max(u.starts.z, 0.05);
        return best;
    }
    if (!silhouette) best = min(min(p.x, aspect - p.x), min(p.y, 1.0 - p.y));
    reach = 0.5 * min(aspect, 1.0);
    return max(best, 0.0);
}

// A colour finished for the projector: scaled by intensity (0 is dark), softly clipped, dithered
// against banding in the dark, opaque. fragCoord is the fragment's window position.
vec4 finishLook(vec3 light, vec2 fragCoord) {
    vec3 c = softClip(max(light, 0.0) * effectIntensity());
    return vec4(max(c + dither(fragCoord), 0.0), 1.0);
}

// A web grown from the origin, for the branching looks: one node per cell of a jittered grid of
// `size` (surface heights), each joined to a parent node one cell nearer to where growth starts,
// so the joins form a tree spreading from the origin. Positions are in surface heights (x scaled
// by aspect). The distance measures are cheap so a look can ask for many nodes per pixel: the
// difference to the exact growthDistance at the pixel (`offset`) is carried over to nearby nodes.
struct GrowthWeb {
    float size;
    float jitter;  // how far a node may stray from its cell's middle, in cells (up to 1)
    float seed;    // a look's own layout of the web: where the nodes lie and whom they join
    float offset;
    vec2 centre;
    bool fromCut;
    float aspect;
};

float webBaseDistance(GrowthWeb web, vec2 q) {
    if (web.fromCut) return length(q - web.centre);
    return min(min(q.x, web.aspect - q.x), min(q.y, 1.0 - q.y));
}

GrowthWeb growthWeb(vec2 uv, float size, out float distance, out float reach) {
    GrowthWeb web;
    web.size = size;
    web.jitter = 0.6;
    web.seed = 0.0;
    web.aspect = surfaceAspect();
    web.fromCut = u.starts.w > 0.5;
    web.centre = u.starts.xy * vec2(web.aspect, 1.0);
    distance = growthDistance(uv, reach);
    web.offset = webBaseDistance(web, uv * vec2(web.aspect, 1.0)) - distance;
    return web;
}

vec2 webNode(GrowthWeb web, vec2 cell) { return (cell + 0.5 + web.jitter * (hash22(cell + web.seed) - 0.5)) * web.size; }
float webDistance(GrowthWeb web, vec2 q) { return max(webBaseDistance(web, q) - web.offset, 0.0); }

// The cell of a node's parent, or the node's own cell for a root (a node next to the origin).
vec2 webParent(GrowthWeb web, vec2 cell) {
    vec2 q = webNode(web, cell);
    if (webDistance(web, q) < web.size * 0.7) return cell;
    vec2 toward;
    if (web.fromCut) {
        toward = normalize(web.centre - q);
    } else {
        vec4 edges = vec4(q.x, web.aspect - q.x, q.y, 1.0 - q.y);
        float m = min(min(edges.x, edges.y), min(edges.z, edges.w));
        toward = m == edges.x ? vec2(-1, 0) : m == edges.y ? vec2(1, 0) : m == edges.z ? vec2(0, -1) : vec2(0, 1);
    }
    vec2 wander = (hash22(cell + 31.7 + web.seed) - 0.5) * 1.3;
    vec2 step = clamp(floor(toward * 1.2 + wander + 0.5), -1.0, 1.0);
    if (step == vec2(0.0)) step = clamp(floor(toward + 0.5), -1.0, 1.0);
    return cell + step;
}

// Where a root node's stem begins: the nearest point where growth starts.
vec2 webAnchor(GrowthWeb web, vec2 q) {
    float d = webDistance(web, q);
    if (web.fromCut) return q + normalize(web.centre - q) * d;
    vec4 edges = vec4(q.x, web.aspect - q.x, q.y, 1.0 - q.y);
    float m = min(min(edges.x, edges.y), min(edges.z, edges.w));
    return m == edges.x ? vec2(q.x - d, q.y) : m == edges.y ? vec2(q.x + d, q.y) : m == edges.z ? vec2(q.x, q.y - d) : vec2(q.x, q.y + d);
}

// One node of the web and its join back to its parent, each with its distance from where growth
// starts. A root joins the start itself, at distance 0.
struct WebJoin {
    vec2 node;
    float dNode;
    vec2 parentCell;
    bool root;
    vec2 parent;
    float dParent;
};

WebJoin webJoin(GrowthWeb web, vec2 cell) {
    WebJoin join;
    join.node = webNode(web, cell);
    join.dNode = webDistance(web, join.node);
    join.parentCell = webParent(web, cell);
    join.root = join.parentCell == cell;
    join.parent = join.root ? webAnchor(web, join.node) : webNode(web, join.parentCell);
    join.dParent = join.root ? 0.0 : webDistance(web, join.parent);
    return join;
}

// How much of a join has grown, from its parent's end, once the growth front is at `front`.
float webGrown(WebJoin join, float front) {
    return clamp((front - join.dParent) / max(join.dNode - join.dParent, 0.01), 0.0, 1.0);
}
