// particleSpriteLight: a mote's glow (a bright core in a faint halo) or a card's solid face with
// a soft edge, premultiplied.
layout(location = 0) in vec2 local;
layout(location = 1) in vec3 light;
layout(location = 2) flat in float card;
layout(location = 0) out vec4 color;

void main() {
    float coverage;
    if (card > 0.5) {
        vec2 edge = fwidth(local);
        vec2 inside = smoothstep(vec2(1.0), vec2(1.0) - 2.0 * edge, abs(local));
        coverage = inside.x * inside.y;
        color = vec4(min(light, vec3(1.0)) * coverage, coverage);
        return;
    }
    float d = length(local) * 3.0; // in mote radii
    float glow = exp(-d * d * 1.1) + 0.12 * exp(-d * 1.6);
    glow *= 1.0 - smoothstep(2.4, 3.0, d);
    vec3 c = min(light * glow, vec3(1.0));
    color = vec4(c, min(max(c.r, max(c.g, c.b)), 1.0));
}
