// Plasma: the classic flowing plasma of interfering waves in rich colour. Detail sets the density
// of the waves; bass swells the light and stirs the flow, treble adds a fine shimmer.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float density = mix(3.0, 9.0, DETAIL);
    float t = TIME * 0.55;
    vec2 q = p * density;
    q += 0.35 * vec2(sin(q.y * 0.7 + t * 1.3), cos(q.x * 0.6 - t)) * (1.0 + BASS);
    float v = sin(q.x + t);
    v += sin(0.8 * q.y - t * 1.2);
    v += sin(0.6 * (q.x + q.y) + t * 0.8);
    vec2 c = q * 0.5 + vec2(sin(t * 0.33), cos(t * 0.5)) * 2.5;
    v += sin(sqrt(dot(c, c) + 1.0) * 1.7 - t * 1.6);
    v += HIGH * 0.35 * sin(q.x * 3.1 + q.y * 2.3 + TIME * 9.0);
    float s = v * 0.2 + 0.5;
    vec3 colour = palette(s + t * 0.05, vec3(0.5), vec3(0.5), vec3(1.0, 1.0, 1.0), vec3(0.0, 0.33, 0.67));
    float light = 0.55 + 0.45 * sin(v * PI * 0.5 + t);
    colour *= light * (0.72 + 0.3 * LEVEL + 0.35 * BASS);
    finish(colour);
}
