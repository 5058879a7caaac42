// Gobstopper: the cut face of a jawbreaker, concentric layers of candy colour growing outward from
// the core. Each ring is a glossy rounded bead lit from the upper left; rings born on a bass hit
// glow brighter as they travel out. Detail sets the ring size (see rings.glsl).
#include "rings.glsl"

const vec3 candy[7] = vec3[](vec3(1.0, 0.22, 0.42), vec3(1.0, 0.52, 0.08), vec3(0.98, 0.84, 0.18),
                             vec3(0.32, 0.86, 0.24), vec3(0.12, 0.62, 0.96), vec3(0.56, 0.28, 0.96),
                             vec3(0.96, 0.9, 0.84));

void main() {
    vec2 p = centred();
    float r = length(p);
    vec2 outward = p / max(r, 1e-5);
    float coordinate = ringCoordinate(RINGS);
    Ring layer = ring(coordinate);
    vec3 colour = mix(candy[int(layer.outerPick * 7.0)], candy[int(layer.pick * 7.0)], layer.blend);
    float energy = texture(history, here()).g;
    float crest = bead(coordinate);
    // The coordinate grows inward, so a rising slope faces the centre.
    vec2 tilt = -outward * beadSlope(coordinate);
    vec2 light = normalize(vec2(-0.6, 0.8));
    float gloss = pow(max(dot(tilt, light), 0.0), 3.0) * crest;
    float shimmer = 1.0 + HIGH * (noise01(p * 40.0 + TIME * 4.0) - 0.3);
    vec3 lit = colour * (0.12 + 0.5 * crest) * (0.75 + 0.7 * energy);
    lit += vec3(1.0, 0.97, 0.92) * gloss * 0.32 * shimmer;
    // The core glows where the candy is still forming.
    lit += colour * exp(-r * 30.0) * (0.4 + 0.6 * BASS);
    finish(lit * (0.9 + 0.25 * LEVEL));
}
