// advectHeat: one step of the embers' heat: heat and velocity carried back along the velocity
// (semi-Lagrangian), cooled, lifted by buoyancy, stirred, and fed by the source where it burns.
// heat: r temperature, g and b velocity in surface heights per second.
#include "simulation/simulation.glsl"

layout(local_size_x = 16, local_size_y = 8) in;
layout(binding = 0) uniform sampler2D heat;
layout(binding = 1, rgba16f) writeonly uniform image2D next;
layout(binding = 3) uniform sampler2D source;

void main() {
    ivec2 size = imageSize(next);
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, size))) return;
    vec2 scale = vec2(aspect(), 1.0);
    vec2 uv = (vec2(cell) + 0.5) / vec2(size);
    vec2 p = uv * scale;
    float dt = S.clock.y, t = S.clock.x;
    bool fresh = S.state.y > 0.5;
    // Taller flames cool more slowly.
    float cooling = mix(1.8, 0.5, detail());
    const float rise = 1.1; // how fast hot air rises, surface heights per second

    float temperature = 0.0;
    vec2 velocity = vec2(0.0);
    if (fresh) {
        // A fire that starts burning: the plume that rises from the source below this cell.
        for (int k = 1; k <= 12; ++k) {
            float d = float(k) * 0.035;
            vec2 below = p + vec2(0.02 * sin(d * 17.0 + p.x * 9.0 + t * 5.0) * d * 8.0, d);
            // Short flames, which the first steps then lift.
            float taper = max(1.0 - d / 0.3, 0.0);
            temperature += texture(source, below / scale).g * exp(-d * cooling / rise) * taper * 0.13;
        }
        velocity = vec2(0.0, -rise * min(temperature, 1.0));
    } else {
        vec4 here = texture(heat, uv);
        vec4 carried = texture(heat, (p - here.gb * dt) / scale);
        temperature = carried.r;
        velocity = carried.gb;
    }

    temperature *= exp(-cooling * dt);
    velocity.y -= temperature * 4.0 * dt;
    velocity += swirl(p * 4.0, t * 1.3) * (0.25 + 0.35 * S.sound.y) * temperature * dt;
    velocity *= exp(-0.6 * dt);

    vec4 burn = texture(source, uv);
    float flicker = 0.65 + 0.35 * sin(t * 9.0 + p.x * 23.0) * sin(t * 5.3 - p.x * 13.0);
    float feed = burn.g * flicker * (0.85 + 0.6 * S.sound.x + 0.9 * S.sound.w);
    temperature = max(temperature, feed);
    velocity.y = min(velocity.y, -burn.r * rise * (0.8 + 0.5 * S.sound.x));

    if (cell.x == 0 || cell.y == 0 || cell.x == size.x - 1 || cell.y == size.y - 1) velocity = vec2(0.0);
    imageStore(next, cell, vec4(min(temperature, 4.0), velocity, 0.0));
}
