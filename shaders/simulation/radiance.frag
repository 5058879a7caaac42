// radiance: a particle's light, a soft round fall-off across its quad, added to the light.
layout(location = 0) in vec2 local;
layout(location = 1) in vec3 light;
layout(location = 2) flat in float needle;
layout(location = 0) out vec4 color;

void main() {
    float glow;
    if (needle > 0.5) {
        float across = local.y * 3.0;
        glow = exp(-across * across * 1.1) * (1.0 - smoothstep(0.6, 1.0, abs(local.x)));
    } else {
        // Two radii out the fall-off is down to a hundredth: the quad ends there.
        float d = length(local) * 2.0;
        glow = exp(-d * d * 1.1) * (1.0 - smoothstep(1.6, 2.0, d));
    }
    vec3 c = light * glow;
    color = vec4(c, max(c.r, max(c.g, c.b)));
}
