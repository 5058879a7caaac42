// Cyclone: a tropical cyclone seen from orbit. Spiral rain bands of white cloud wind round a clear
// eye over a dark ocean, the whole storm turning. Detail sets the turbulence of the clouds; bass
// flashes lightning inside the bands, mids brighten the eyewall.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float turbulence = mix(0.3, 1.6, DETAIL);
    float r = length(p) + 1e-4;
    float a = atan(p.y, p.x);
    // Clouds wind faster nearer the eye.
    float wind = a + 2.6 * log(r) - TIME * (0.12 + 0.05 / (r + 0.15));
    vec2 q = vec2(cos(wind), sin(wind)) * (0.4 + r * 2.0) + r * 3.0;
    float clouds = fbm01(q * 2.0 + vec2(0.0, TIME * 0.02), 5);
    float bands = 0.5 + 0.5 * sin(wind * 2.0 + clouds * 4.0 * turbulence);
    float cover = smoothstep(0.3, 0.75, clouds * 0.6 + bands * 0.5) * falloff(0.3, 0.8, r);
    float eye = smoothstep(0.035, 0.075, r);
    float wall = exp(-abs(r - 0.085) * 25.0);
    cover = max(cover * eye, wall * 0.9 * eye);
    vec3 ocean = mix(vec3(0.01, 0.05, 0.12), vec3(0.02, 0.1, 0.2), fbm01(p * 6.0, 2));
    vec3 cloud = mix(vec3(0.55, 0.6, 0.68), vec3(0.95, 0.96, 1.0), clouds);
    cloud *= 0.8 + 0.2 * MID * wall;
    vec3 colour = mix(ocean, cloud, cover);
    // Lightning inside the bands, flickering with the bass.
    float flash = step(0.985 - 0.05 * BASS, hash21(floor(q * 6.0) + floor(TIME * 10.0))) * BASS;
    colour += vec3(0.6, 0.65, 1.0) * flash * cover;
    finish(colour * (0.85 + 0.3 * LEVEL));
}
