// Galaxy center: the dense glowing core of a galaxy. A warm bulge of countless stars thickening
// towards the middle, threaded with dark dust lanes that wind slowly round it. Detail zooms in on
// the core; bass swells its glow, treble makes the stars twinkle.
#include "background.glsl"

float stars(vec2 p, float scale, float density) {
    vec2 q = p * scale;
    vec2 cell = floor(q);
    vec2 h = hash22(cell);
    vec2 d = fract(q) - (0.2 + 0.6 * h);
    float present = step(1.0 - density, hash21(cell + 7.7));
    float twinkle = 0.7 + 0.3 * sin(TIME * (2.0 + 6.0 * h.x) * (1.0 + HIGH) + h.y * TAU);
    // About a pixel across, whatever the size of the picture.
    float radius = max(pixel() * scale * 0.9, 0.03);
    return present * twinkle * exp(-dot(d, d) / (radius * radius));
}

void main() {
    vec2 p = centred();
    float zoom = mix(0.6, 2.6, DETAIL);
    vec2 q = p / zoom;
    q = rotation(TIME * 0.015) * q;
    float r = length(q * vec2(1.0, 1.6));
    float bulge = exp(-r * 5.0) * 1.3 + exp(-r * 1.6) * 0.35;
    // The dust lanes: a noisy spiral of dark matter.
    float a = atan(q.y, q.x);
    float spiral = sin(a * 2.0 - log(r + 0.02) * 4.0 + TIME * 0.05);
    float dust = smoothstep(0.2, 0.9, spiral) * fbm01(q * 7.0 + 3.0, 4) * smoothstep(0.03, 0.2, r);
    float density = clamp(bulge * 0.8, 0.05, 0.9);
    float field = stars(q, 90.0, density) + stars(q + 0.37, 170.0, density) * 0.7 + stars(q - 0.71, 40.0, 0.3 * density);
    vec3 warm = mix(vec3(1.0, 0.55, 0.3), vec3(1.0, 0.9, 0.75), clamp(bulge, 0.0, 1.0));
    vec3 colour = warm * bulge * (0.8 + 0.5 * BASS);
    colour += mix(vec3(0.7, 0.8, 1.0), warm, 0.5) * field * 0.9;
    colour *= 1.0 - 0.85 * dust;
    colour += vec3(0.3, 0.35, 0.8) * fbm01(q * 3.0 - 5.0, 3) * 0.08 * falloff(0.0, 1.5, r);
    finish(colour * (0.85 + 0.3 * LEVEL));
}
