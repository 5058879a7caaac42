// Bolt: lightning crackling across a stormy sky. Every strike forks down from above along a jagged
// path, flashes the clouds, and fades before the next; attacks add strikes of their own. Detail
// sets the turbulence of the paths; bass widens the glow.
#include "background.glsl"

// The horizontal offset of strike `seed`'s path at height y, jagged at every scale.
float path(float y, float seed, float turbulence) {
    float x = 0.0, amplitude = 0.22 * turbulence, frequency = 1.5;
    for (int i = 0; i < 6; ++i) {
        x += (noise01(vec2(y * frequency, seed * 13.0 + float(i) * 5.0)) - 0.5) * amplitude;
        amplitude *= 0.55;
        frequency *= 2.1;
    }
    return x;
}

// The glow of one strike: its main channel from the top to `reach`, and one fork.
float strike(vec2 p, float seed, float age, float turbulence) {
    float origin = (hash11(seed) - 0.5) * 1.4 * halfWidth();
    // The channel grows downward over its first fifth of a second, then flickers out.
    float reach = 0.5 - min(age * 6.0, 1.0) * 1.05;
    float top = 0.5 - p.y;
    float x = origin + path(p.y, seed, turbulence);
    float d = abs(p.x - x);
    float live = step(reach, p.y);
    float fade = exp(-max(age - 0.15, 0.0) * 4.5) * (0.75 + 0.25 * sin(age * 90.0));
    float core = pixel() * 1.5 / (d + pixel() * 1.5);
    float glow = exp(-d * (30.0 - 12.0 * BASS));
    // The fork leaves the channel partway down and wanders off to one side.
    float split = 0.1 - 0.4 * hash11(seed + 2.0);
    float side = hash11(seed + 3.0) < 0.5 ? -1.0 : 1.0;
    float fx = origin + path(split, seed, turbulence) + side * (split - p.y) * 0.5 + path(p.y, seed + 9.0, turbulence) * 0.8;
    float fd = abs(p.x - fx);
    float fork = step(max(reach, split - 0.35), p.y) * step(p.y, split) * (pixel() * 1.2 / (fd + pixel() * 1.2) * 0.6 + exp(-fd * 40.0) * 0.3);
    return live * fade * (core + glow * 0.45 + fork) * step(0.0, top + 0.01);
}

void main() {
    vec2 p = centred();
    float turbulence = mix(0.4, 1.6, DETAIL);
    // Strikes come every 1.35 s on two staggered tracks.
    vec3 colour = vec3(0.0);
    float flash = 0.0;
    for (int k = 0; k < 2; ++k) {
        float period = 1.35 + 0.45 * float(k);
        float t = TIME + 0.22 + float(k) * 0.6;
        float n = floor(t / period);
        float age = t - n * period;
        float s = strike(p, n * 2.0 + float(k) * 31.0, age, turbulence);
        colour += vec3(0.75, 0.8, 1.0) * s;
        flash += exp(-age * 6.0);
    }
    // A strike fired by the latest attack.
    colour += vec3(0.8, 0.75, 1.0) * strike(p, floor(TIME * 3.0) + 500.0, 0.16, turbulence) * ONSET;
    float clouds = fbm01(p * 3.0 + vec2(TIME * 0.03, 0.0), 4);
    vec3 sky = vec3(0.03, 0.035, 0.07) + vec3(0.12, 0.12, 0.2) * clouds * (0.3 + 0.5 * (0.5 + p.y));
    colour += sky * (1.0 + flash * 1.8 + ONSET);
    finish(colour * (0.9 + 0.2 * LEVEL));
}
