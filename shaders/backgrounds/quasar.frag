// Quasar: a blazing core inside a tilted accretion disc of churning plasma, with two jets shooting
// out from its poles. Detail sets the turbulence of the disc and jets; bass makes the core blaze,
// attacks fire a knot up the jets.
#include "background.glsl"

void main() {
    vec2 p = centred();
    p = rotation(0.35) * p;
    float turbulence = mix(0.2, 1.4, DETAIL);
    // The disc seen at a slant: squash its height.
    vec2 disc = vec2(p.x, p.y * 4.0);
    float r = length(disc);
    float a = atan(disc.y, disc.x);
    float swirl = a + TIME * 1.2 / (0.2 + r);
    vec2 q = vec2(cos(swirl), sin(swirl)) * r * 3.0;
    float gas = fbm01(q * (1.0 + turbulence) + vec2(0.0, TIME * 0.2), 4);
    float ring = smoothstep(0.05, 0.12, r) * falloff(0.25, 0.75, r);
    float streaks = 0.6 + 0.4 * sin(swirl * 5.0 + gas * 6.0 * turbulence);
    vec3 hot = mix(vec3(1.0, 0.45, 0.15), vec3(1.0, 0.9, 0.7), falloff(0.1, 0.4, r));
    vec3 colour = hot * ring * gas * streaks * 1.6;
    // The near half of the disc passes in front of the jets and core.
    float front = step(0.0, -p.y);
    // The jets: thin cones along the poles with knots travelling outward.
    float along = abs(p.y);
    float jetWidth = 0.008 + 0.05 * along;
    float wobble = (fbm01(vec2(along * 6.0 - TIME * 2.0, sign(p.y)), 3) - 0.5) * 0.08 * turbulence * along;
    float jet = exp(-abs(p.x - wobble) / jetWidth) * falloff(0.1, 0.9, along);
    float knots = 0.5 + 0.5 * sin(along * 24.0 - TIME * 6.0);
    float shot = exp(-abs(along - fract(TIME * 0.8) * 0.9) * 20.0) * ONSET;
    colour += vec3(0.45, 0.65, 1.0) * jet * (0.4 + 0.6 * knots + 2.0 * shot) * (1.0 - 0.6 * front * ring);
    float core = exp(-length(p) * (30.0 - 12.0 * BASS));
    colour += vec3(1.0, 0.95, 0.9) * core * (1.2 + 1.5 * BASS);
    colour += vec3(0.25, 0.15, 0.35) * exp(-length(p) * 3.0) * 0.25;
    finish(colour * (0.85 + 0.3 * LEVEL));
}
