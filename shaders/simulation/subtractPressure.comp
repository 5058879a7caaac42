// subtractPressure: the advected heat with the pressure's gradient taken from its velocity,
// which leaves the step's new field.
#include "simulation/simulation.glsl"

layout(local_size_x = 16, local_size_y = 8) in;
layout(binding = 0) uniform sampler2D pressure;
layout(binding = 1, rgba16f) writeonly uniform image2D heat;
layout(binding = 2) uniform sampler2D advected;

float pressureAt(ivec2 c, ivec2 size) { return texelFetch(pressure, clamp(c, ivec2(0), size - 1), 0).r; }

void main() {
    ivec2 size = imageSize(heat);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    float h = 1.0 / float(size.y);
    vec2 gradient = vec2(pressureAt(cell + ivec2(1, 0), size) - pressureAt(cell - ivec2(1, 0), size),
                         pressureAt(cell + ivec2(0, 1), size) - pressureAt(cell - ivec2(0, 1), size)) /
                    (2.0 * h);
    vec4 field = texelFetch(advected, cell, 0);
    field.gb -= gradient;
    imageStore(heat, cell, field);
}
