// contourSeeds: the first pass of a collision field. Every field pixel is a point of the particle
// surface's own unit square; it looks up, through the surface's bend and warp, whether the painted
// walls (white) cover it. Pixels on the border between wall and open space become seeds holding
// their own whole pixel coordinates; every other pixel holds none (-1).
#include "common/uniforms.glsl"
#include "common/bend.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 1, rg16f) writeonly uniform image2D seeds;
layout(binding = 2, r16f) writeonly uniform image2D mask;

// Whether the field pixel at `cell` is wall; outside the field counts as open, so the surface's
// own border is no wall.
bool wall(ivec2 cell, ivec2 size) {
    if (any(lessThan(cell, ivec2(0))) || any(greaterThanEqual(cell, size))) return false;
    vec2 local = (vec2(cell) + 0.5) / vec2(size);
    vec3 h = u.warp * vec3(bend(local), 1.0);
    vec2 canvas = h.xy / h.z;
    if (any(lessThan(canvas, vec2(0.0))) || any(greaterThan(canvas, vec2(1.0)))) return false;
    return textureLod(contentTexture, canvas, 0.0).r > 0.5;
}

void main() {
    ivec2 size = imageSize(mask);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    bool here = wall(cell, size);
    bool border = here != wall(cell + ivec2(1, 0), size) || here != wall(cell - ivec2(1, 0), size) ||
                  here != wall(cell + ivec2(0, 1), size) || here != wall(cell - ivec2(0, 1), size);
    imageStore(mask, cell, vec4(here ? 1.0 : 0.0));
    imageStore(seeds, cell, border ? vec4(vec2(cell), 0.0, 0.0) : vec4(-1.0, -1.0, 0.0, 0.0));
}
