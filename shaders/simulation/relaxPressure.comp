// relaxPressure: one Jacobi iteration of the pressure that keeps the embers' flow free of
// divergence. pressure: r pressure, g divergence of the advected velocity. Flag 1 measures the
// divergence afresh from the advected heat; 2 also starts the pressure from nothing.
#include "simulation/simulation.glsl"

layout(local_size_x = 16, local_size_y = 8) in;
layout(location = 0) uniform uint flag;
layout(binding = 0) uniform sampler2D pressure;
layout(binding = 1, rgba16f) writeonly uniform image2D next;
layout(binding = 2) uniform sampler2D advected;

vec2 velocityAt(ivec2 c, ivec2 size) { return texelFetch(advected, clamp(c, ivec2(0), size - 1), 0).gb; }
float pressureAt(ivec2 c, ivec2 size) { return flag == 2u ? 0.0 : texelFetch(pressure, clamp(c, ivec2(0), size - 1), 0).r; }

void main() {
    ivec2 size = imageSize(next);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    float h = 1.0 / float(size.y);
    float divergence;
    if (flag != 0u) {
        divergence = (velocityAt(cell + ivec2(1, 0), size).x - velocityAt(cell - ivec2(1, 0), size).x +
                      velocityAt(cell + ivec2(0, 1), size).y - velocityAt(cell - ivec2(0, 1), size).y) /
                     (2.0 * h);
    } else {
        divergence = texelFetch(pressure, cell, 0).g;
    }
    float around = pressureAt(cell + ivec2(1, 0), size) + pressureAt(cell - ivec2(1, 0), size) +
                   pressureAt(cell + ivec2(0, 1), size) + pressureAt(cell - ivec2(0, 1), size);
    imageStore(next, cell, vec4((around - h * h * divergence) * 0.25, divergence, 0.0, 0.0));
}
