// fracture: glowing cracks splitting outward from the origin cut-out (or inward from the edges)
// as if the wall were breaking. Main cracks run ahead with white-hot tips and fork into branches;
// behind the tips they cool to the tint, and the shards between them catch a faint light.
#include "common/growth.glsl"

// Jagged lateral wander of a crack: straight runs between kinks, two scales of them.
float fractureJag(float d, float seed) {
    float a = d * 9.0 + seed * 31.0;
    float i = floor(a);
    float coarse = mix(hash11(i + seed * 7.0), hash11(i + 1.0 + seed * 7.0), fract(a)) - 0.5;
    float b = d * 31.0 + seed * 17.0;
    float j = floor(b);
    float fine = mix(hash11(j + seed * 3.0), hash11(j + 1.0 + seed * 3.0), fract(b)) - 0.5;
    return 0.045 * coarse + 0.012 * fine;
}

vec4 fractureEffect(vec2 uv) {
    // Growth follows the surface's own outline and cut-outs; a curved shape only shades it.
    Look look = lookAt(uv);
    float t = look.time;
    Growth g = growthField(uv);
    float d = g.distance;
    float reach = g.reach;
    float pixel = max(fwidth(uv.y), 1e-4);
    float loopHere = max(g.circle, 1e-3);
    // Cracks from all edges stop short of meeting in the middle.
    float limit = g.fromOrigin ? 1.08 : 0.8;

    // Fissures: the number of main cracks; the long loop of the edges takes more of them.
    float count = floor(mix(5.0, 15.0, look.detail) * (g.fromOrigin ? 1.0 : 1.6) + 0.5);
    float lane = g.angle * count;
    float nearestLane = floor(lane);

    float crack = 0.0;   // core brightness
    float heat = 0.0;    // how hot the brightest nearby crack is (1 at a tip)
    float halo = 0.0;
    float inner = 0.0;
    float shardFront = 0.0;
    float slowest = 1e9;
    for (int n = -1; n <= 1; ++n) {
        float j = mod(nearestLane + float(n), count);
        float seed = hash11(j * 1.618 + 0.37);
        float home = (j + 0.5 + 0.5 * (seed - 0.5)) / count;
        // How far this crack has run: fast at first, slowing as it nears the far side.
        float speed = 0.2 + 0.12 * hash11(j * 3.1 + 1.0);
        float tip = reach * limit * (1.0 - exp(-t * speed)) + 0.04 * reach * look.bass;
        shardFront = max(shardFront, tip);
        slowest = min(slowest, tip);
        float delta = g.angle - home;
        delta -= floor(delta + 0.5);
        float lateral = delta * loopHere - fractureJag(d, seed);
        for (int b = 0; b < 3; ++b) {
            float offset = lateral;
            float start = 0.0, end = tip;
            float width = 0.0035;
            if (b > 0) {
                // A branch forks off this crack and drifts away to one side.
                float bseed = hash11(seed * 13.0 + float(b) * 5.3);
                start = reach * (0.12 + 0.55 * bseed);
                float side = b == 1 ? 1.0 : -1.0;
                float run = max(d - start, 0.0);
                offset = lateral - side * (0.35 * run + 0.5 * run * run / reach) + fractureJag(d, bseed) * 0.6;
                end = min(tip, start + reach * (0.2 + 0.4 * hash11(bseed * 7.0)));
                width = 0.0022;
                if (hash11(bseed * 3.0 + j) > 0.45 + 0.4 * look.detail) continue;
            }
            if (d < start || d > end + 0.06) continue;
            // Cracks taper toward their tips.
            float along = clamp((d - start) / max(end - start, 1e-3), 0.0, 1.0);
            float w = width * (0.7 + 0.6 * seed) * (1.15 - 0.8 * along) * (1.0 + 0.5 * look.bass) + pixel * 0.5;
            float endFade = smoothstep(end + 0.01, end - 0.005, d);
            float distance = abs(offset);
            float core = (1.0 - smoothstep(w, w + pixel * 1.5, distance)) * endFade;
            float h = exp(-max(tip - d, 0.0) / (0.12 * reach));
            crack = max(crack, core * (b == 0 ? 1.0 : 0.8));
            // The middle of a crack glows hotter than its lips.
            inner = max(inner, (1.0 - smoothstep(0.0, w * 0.6 + pixel * 0.5, distance)) * endFade);
            heat = max(heat, core * h);
            float haloFade = exp(-max(d - end, 0.0) / 0.012);
            halo += exp(-distance / (0.012 + 0.02 * look.level)) * haloFade * (0.5 + 0.5 * h) * (b == 0 ? 1.0 : 0.6);
        }
    }

    // Ring cracks join neighbouring cracks once both have run past them (around an origin only:
    // along straight edges they would draw a frame).
    float ringSpacing = reach * 0.15;
    float ringIndex = floor(d / ringSpacing);
    float between = floor(lane - 0.5); // the ring runs from crack `between` to the next one
    for (int r = 0; r <= 1; ++r) {
        float rr = ringIndex + float(r);
        float seed = hash21(vec2(mod(between, count), rr) + 0.5);
        if (!g.fromOrigin || seed > 0.25 + 0.45 * look.detail) continue;
        float at = (rr + 0.35 * (hash11(seed * 9.0) - 0.5)) * ringSpacing;
        if (at < ringSpacing * 0.6 || at > slowest - 0.03 * reach) continue;
        float offset = d - at - fractureJag(g.angle * loopHere * 1.2, seed) * 0.6;
        float w = 0.0018 + pixel * 0.5;
        float core = 1.0 - smoothstep(w, w + pixel * 1.5, abs(offset));
        float fresh = exp(-max(slowest - at, 0.0) / (0.2 * reach));
        crack = max(crack, core * 0.7);
        inner = max(inner, (1.0 - smoothstep(0.0, w * 0.6 + pixel * 0.5, abs(offset))) * 0.7);
        heat = max(heat, core * 0.5 * fresh);
        halo += exp(-abs(offset) / 0.01) * 0.4;
    }

    // Pulses of light race outward along the cracks with the recent attacks.
    float pulse = curve16(u.echo, d / reach);
    // Treble makes the cracks crackle.
    float crackle = look.high * smoothstep(0.75, 0.95, valueNoise(vec2(g.angle * 200.0, d * 60.0 + t * 9.0)));
    vec3 hot = mix(look.tint, vec3(1.0, 0.95, 0.85), 0.8);
    vec3 cool = look.tint * 0.8;
    vec3 crackColour = mix(cool, hot, max(heat, 0.35 * inner));
    float bright = 1.0 + 1.6 * pulse + 1.5 * crackle + 0.5 * look.attack;

    // Shards: the wall between the cracks, broken into plates that catch a faint light.
    float ring = floor(d / (reach * 0.18) + hash11(nearestLane) * 0.7);
    float shardLight = hash21(vec2(nearestLane, ring));
    float broken = smoothstep(shardFront, shardFront - 0.05 * reach, d);
    vec3 shard = look.tint * (0.008 + 0.014 * shardLight * broken);

    vec3 colour = shard + crackColour * crack * bright + look.tint * halo * 0.12 * (0.7 + 0.8 * look.bass) * bright;
    colour = colour / (1.0 + 0.3 * colour);
    return finishLook(colour * look.shade, gl_FragCoord.xy);
}
