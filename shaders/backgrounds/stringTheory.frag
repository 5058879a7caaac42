// String theory: vibrating strings stretched across the picture, each a pair of strands that twist
// about each other like a helix while standing waves run along them. Detail sets the twist; mids
// and treble set the strings ringing, bass makes them swing wide.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float twist = mix(1.5, 9.0, DETAIL);
    vec3 colour = vec3(0.0);
    const int strings = 7;
    for (int i = 0; i < strings; ++i) {
        float fi = float(i);
        float rest = (fi + 0.5) / float(strings) - 0.5;
        float h = hash11(fi * 3.3 + 1.0);
        float x = p.x / halfWidth();
        // A standing wave pinned at the picture's sides, with the twisting helix riding on it.
        float mode = 1.0 + floor(h * 3.0);
        float ring = sin(TIME * (1.3 + h) * (1.0 + 2.0 * MID)) * (0.03 + 0.05 * BASS + 0.02 * HIGH);
        float standing = sin((x * 0.5 + 0.5) * PI * mode) * ring;
        float angle = x * twist + TIME * (0.8 + h) * (i % 2 == 0 ? 1.0 : -1.0);
        float radius = 0.018 + 0.012 * h;
        vec3 hue = palette(fi / float(strings) + 0.1 * sin(TIME * 0.1), vec3(0.55), vec3(0.45),
                           vec3(1.0), vec3(0.0, 0.33, 0.67));
        for (int s = 0; s < 2; ++s) {
            float a = angle + float(s) * PI;
            float y = rest + standing + radius * sin(a);
            float depth = 0.55 + 0.45 * cos(a);
            float d = abs(p.y - y);
            colour += hue * (pixel() * 1.2 / (d + pixel() * 1.2)) * 0.22 * depth;
            colour += hue * exp(-d * 160.0) * 0.6 * depth;
        }
    }
    colour *= 0.8 + 0.4 * LEVEL;
    finish(colour);
}
