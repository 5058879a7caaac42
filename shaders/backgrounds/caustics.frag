// Caustics: rippling lines of sunlight, fringed with colour, wandering over the dark floor of deep
// water, with a soft glow around the brightest. Detail sets the scale of the waves; bass focuses
// the light harder, attacks flash it, treble makes it glitter (see causticsStep.frag).
#include "feedback.glsl"

vec3 lightAt(vec2 uv) {
    vec3 c = texture(history, uv).rgb;
    return c / max(1.0 - c, 0.04);
}

void main() {
    vec2 p = centred();
    vec2 uv = here();
    vec3 light = lightAt(uv);
    vec2 o = b.size.zw * 4.0;
    vec3 halo = 0.25 * (lightAt(uv + vec2(o.x, o.y)) + lightAt(uv + vec2(-o.x, o.y)) +
                        lightAt(uv + vec2(o.x, -o.y)) + lightAt(uv - o));
    float depth = fbm01(p * 1.3 + vec2(TIME * 0.02, -TIME * 0.015), 3);
    vec3 floorColour = mix(vec3(0.0, 0.02, 0.05), vec3(0.01, 0.07, 0.1), depth);
    vec3 water = vec3(0.5, 0.92, 0.86);
    float glitter = 1.0 + HIGH * 1.2 * (noise01(p * 90.0 + TIME * 6.0) - 0.45);
    vec3 colour = floorColour + water * (0.75 * light * glitter + 0.3 * halo) * (0.45 + 0.55 * depth);
    finish(colour * (0.9 + 0.25 * LEVEL));
}
