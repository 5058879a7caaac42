// sourceMap: where embers burn, once per reset: a band along the origin cut-out's outline, or
// along the lower parts of the surface's outline and cut-outs, or along its bottom edge, broken
// into tongues.
#include "simulation/simulation.glsl"

layout(local_size_x = 16, local_size_y = 8) in;
layout(binding = 3, rgba16f) writeonly uniform image2D source;

void main() {
    ivec2 size = imageSize(source);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    vec2 p = (vec2(cell) + 0.5) / vec2(size) * vec2(aspect(), 1.0);
    int n = emitterCount();
    float strength;
    if (n > 0) {
        float d = 1e9;
        for (int k = 0; k < n; ++k) {
            vec4 s = segment(k);
            d = min(d, segmentDistance(p, s.xy, s.zw));
        }
        strength = 1.0 - smoothstep(0.006, 0.03, d);
        if (!fromOrigin()) strength *= smoothstep(0.35, 0.75, p.y);
    } else {
        strength = smoothstep(0.955, 0.99, p.y);
    }
    float tongues = 0.55 + 0.45 * sin(p.x * 37.0 + sin(p.x * 11.0) * 2.0);
    imageStore(source, cell, vec4(strength, strength * tongues, 0.0, 0.0));
}
