// contourDistance: the field itself. The distance from each pixel to its nearest border seed, in
// surface heights, positive in open space and negative inside a wall; 8 where there is no wall at
// all (the value the particles read as "nothing near").
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rg16f) readonly uniform image2D seeds;
layout(binding = 1, r16f) readonly uniform image2D mask;
layout(binding = 2, r32f) writeonly uniform image2D distance;

void main() {
    ivec2 size = imageSize(distance);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    vec2 seed = imageLoad(seeds, cell).xy;
    bool wall = imageLoad(mask, cell).r > 0.5;
    float d = 8.0;
    if (seed.x >= 0.0) {
        // The border lies half a pixel beyond a seed on this pixel's side, half a pixel short of
        // one on the other side.
        bool seedWall = imageLoad(mask, ivec2(seed)).r > 0.5;
        float pixels = max(length(seed - vec2(cell)) + (seedWall == wall ? 0.5 : -0.5), 0.0);
        d = min(pixels / float(size.y), 8.0);
    }
    imageStore(distance, cell, vec4(wall ? -d : d));
}
