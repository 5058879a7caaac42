// erosion: the lit surface dissolving into grains, eaten away from its origin cut-out (or from
// its edges inward). Along the front the material loosens grain by grain; freed grains drift off
// over the eaten part and fade. Once the surface is gone it slowly settles back and is eaten again.
#include "common/growth.glsl"

const float erosionCycle = 36.0; // seconds of one eat-and-settle cycle
const float erosionEat = 25.0;   // seconds the front takes to cross the surface

// How much later than its distance says the ground at this point gives way: a ragged front, and
// rotten spots here and there that give way well before it arrives, so pits open ahead of the
// front, widen from their middles and run into it.
float erosionDelay(vec2 at, float reach) {
    float ragged = 0.3 * valueNoise(at * 2.5) + 0.1 * valueNoise(at * 9.0);
    // The pits lie on a turned lattice, so they never line up with the surface's edges.
    const float pitCell = 0.12;
    vec2 q = mat2(0.88, -0.47, 0.47, 0.88) * at / pitCell;
    vec2 c = floor(q);
    float h = hash21(c + 71.3);
    vec2 centre = c + 0.5 + 0.2 * (hash22(c + 8.1) - 0.5);
    float radius = 0.2 + 0.2 * h;
    float pit = step(0.45, h) * (0.4 + 0.6 * hash21(c + 2.9)) * (1.0 - smoothstep(0.0, radius, length(q - centre)));
    return reach * (ragged - 0.5 * pit);
}

// The time at which the front reaches distance d.
float erosionTime(float d, float reach) { return erosionEat * pow(max(d, 0.0) / (1.1 * reach), 1.8); }

vec4 erosionEffect(vec2 uv) {
    // Growth follows the surface's own outline and cut-outs; a curved shape only shades it.
    Look look = lookAt(uv);
    float t = look.time;
    float aspect = surfaceAspect();
    vec2 p = vec2(uv.x * aspect, uv.y);
    Growth g = growthField(uv);
    float reach = g.reach;
    float cycle = mod(max(t, 0.0), erosionCycle);
    float settle = smoothstep(erosionEat + 3.0, erosionCycle - 0.5, cycle);

    // Grain: finer grains with a higher detail.
    float cellSize = mix(0.03, 0.008, look.detail);
    // How the distance changes across the surface, to place grains upwind of this point.
    vec2 perPixel = vec2(dFdx(p.x), dFdy(p.y));
    vec2 slope = vec2(dFdx(g.distance), dFdy(g.distance)) / vec2(abs(perPixel.x) > 1e-7 ? perPixel.x : 1e-7, abs(perPixel.y) > 1e-7 ? perPixel.y : 1e-7);
    slope = length(slope) > 1e-4 ? normalize(slope) : vec2(0.0, 1.0);
    // Freed grains drift toward the eaten side and upward.
    vec2 wind = normalize(-slope * 0.8 + vec2(0.25 * sin(t * 0.13), -0.6));

    // The material at this point: the grains of this cell and its neighbours, round and a little
    // larger than a cell so intact ones close up, each freed by the front at its own time; the
    // nearest intact grain covering the point is the one seen.
    vec2 home = floor(p / cellSize);
    float delay = erosionDelay(p, reach);
    float pixelCells = max(fwidth(p.y), 1e-5) / cellSize;
    float intact = 0.0, loosen = 0.0;
    float freed = erosionTime(g.distance + delay + reach * 0.1 * (hash21(home) - 0.5), reach);
    vec2 cell = home, local = fract(p / cellSize) - 0.5;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = home + vec2(i, j);
            float at = erosionTime(g.distance + delay + reach * 0.1 * (hash21(c) - 0.5), reach);
            if (cycle >= at) continue;
            // Grains round off and shrink while they loosen, just before they go.
            float lo = smoothstep(at - 2.0, at, cycle);
            vec2 offset = p / cellSize - (c + 0.5 + 0.45 * (hash22(c + 5.1) - 0.5)) - 0.25 * (hash22(c + 1.3) - 0.5) * lo;
            float shape = length(offset) - mix(0.8, 0.36, lo);
            float cover = 1.0 - smoothstep(-pixelCells, pixelCells, shape);
            if (cover > intact) {
                intact = cover;
                loosen = lo;
                cell = c;
                local = offset;
                freed = at;
            }
        }
    intact = max(intact, settle);

    // The surface itself: a granular crust, every grain lit from the upper left like a pebble.
    float grainTone = mix(0.92 + 0.08 * hash21(cell + 7.0), 0.75 + 0.25 * hash21(cell + 7.0), loosen);
    float pebble = 0.8 + 0.3 * clamp(dot(local, vec2(-0.55, -0.65)) + 0.3, 0.0, 1.0) - 0.15 * smoothstep(0.5, 0.8, length(local));
    float crust = (0.22 + 0.16 * fbm(p * 5.0 + 3.0, 3)) * pebble;
    // Treble glints on a few grains of the crust, each a small twinkling point.
    float glints = smoothstep(0.9, 1.0, hash21(cell + 11.0)) * smoothstep(0.35, 0.05, length(local));
    float glitter = look.high * glints * pow(0.5 + 0.5 * sin(t * 11.0 + hash21(cell) * 40.0), 3.0);
    float smoothFreed = erosionTime(g.distance + erosionDelay(p, reach), reach);
    float nearFront = exp(-max(smoothFreed - cycle, 0.0) / 1.5) * (1.0 - settle);
    vec3 material = look.tint * crust * grainTone * (1.0 + 0.25 * look.level)
        + mix(look.tint, vec3(1.0, 0.92, 0.8), 0.55) * nearFront * (0.9 + 0.8 * look.bass)
        + vec3(1.0) * glitter * 0.7;

    // Freed grains drifting over the eaten part: look upwind for grains that came from there.
    vec4 grains = vec4(0.0);
    const int steps = 9;
    for (int k = 0; k < steps; ++k) {
        vec2 from = p - wind * cellSize * (float(k) + 0.5);
        vec2 c = floor(from / cellSize);
        float h = hash21(c + 3.7);
        vec2 origin = (c + 0.5 + 0.3 * (hash22(c) - 0.5)) * cellSize;
        // Distance of that grain's home, estimated from this point's distance and slope.
        float home = g.distance + dot(origin - p, slope);
        float r = erosionDelay(origin, reach) + reach * 0.1 * (hash21(c) - 0.5);
        float since = cycle - erosionTime(home + r, reach);
        // Most grains crumble to nothing at once; some drift away.
        if (since <= 0.0 || h < 0.5) continue;
        float travel = cellSize * (0.5 + 0.9 * h) * (since * 0.6 + 0.12 * since * since);
        vec2 side = vec2(-wind.y, wind.x) * cellSize * 0.35 * sin(since * (1.5 + h) + h * 6.0);
        vec2 at = origin + wind * travel + side;
        float life = min(1.0 - travel / (cellSize * float(steps)), 1.0 - since / 5.0);
        if (life <= 0.0) continue;
        float radius = cellSize * (0.22 + 0.12 * h) * (0.6 + 0.4 * life);
        float coverage = 1.0 - smoothstep(radius - pixelCells * cellSize, radius + pixelCells * cellSize, length(p - at));
        float a = coverage * life * (1.0 - settle);
        vec3 tone = mix(look.tint, vec3(1.0, 0.9, 0.75), 0.35 * life) * (0.35 + 0.45 * life) * (1.0 + 1.4 * look.attack);
        grains = grains + vec4(tone * a, a) * (1.0 - grains.a);
    }

    vec3 colour = material * intact;
    float alpha = intact;
    colour = colour + grains.rgb * (1.0 - alpha);
    alpha = alpha + grains.a * (1.0 - alpha);
    // A faint dust glow hangs over the freshly eaten ground.
    float eaten = 1.0 - intact;
    colour += look.tint * 0.03 * eaten * exp(-max(cycle - freed, 0.0) / 4.0) * (1.0 + look.bass);
    colour = colour / (1.0 + 0.3 * colour);
    return vec4(finishLook(colour * look.shade, gl_FragCoord.xy).rgb, alpha);
}
