// contourFlood: one jump-flood round. Each pixel keeps the nearest of the seeds held by itself and
// by the eight pixels `jump` away.
layout(local_size_x = 16, local_size_y = 16) in;
layout(location = 0) uniform int jump;
layout(binding = 0, rg16f) readonly uniform image2D source;
layout(binding = 1, rg16f) writeonly uniform image2D destination;

void main() {
    ivec2 size = imageSize(source);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    vec2 best = vec2(-1.0);
    float nearest = 1e20;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            ivec2 from = cell + ivec2(x, y) * jump;
            if (any(lessThan(from, ivec2(0))) || any(greaterThanEqual(from, size))) continue;
            vec2 seed = imageLoad(source, from).xy;
            if (seed.x < 0.0) continue;
            vec2 d = seed - vec2(cell);
            float d2 = dot(d, d);
            if (d2 < nearest) {
                nearest = d2;
                best = seed;
            }
        }
    }
    imageStore(destination, cell, vec4(best, 0.0, 0.0));
}
