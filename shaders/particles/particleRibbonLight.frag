// particleRibbonLight: the ribbon's light, brightest along its middle, premultiplied.
layout(location = 0) in float across;
layout(location = 1) in vec3 light;
layout(location = 0) out vec4 color;

void main() {
    float core = 1.0 - smoothstep(0.2, 1.0, abs(across));
    vec3 c = min(light * core, vec3(1.0));
    color = vec4(c, min(max(c.r, max(c.g, c.b)), 1.0));
}
