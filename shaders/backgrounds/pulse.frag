// Pulse: beams of light pulsing out from the centre. A ring of beams, each carrying pulses that run
// outward and fade, around a throbbing core. Detail sets the length of the beams; bass throbs the
// core and sends out stronger pulses, attacks send a ring out across every beam.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float r = length(p);
    float a = atan(p.y, p.x);
    const float beams = 12.0;
    float spin = TIME * 0.12;
    float sector = (a + spin) * beams / TAU;
    float id = floor(sector + 0.5);
    float across = abs(fract(sector + 0.5) - 0.5) * TAU / beams * r;
    float reach = mix(0.2, 0.95, DETAIL) * (0.85 + 0.3 * BASS);
    float beamWidth = 0.006 + 0.012 * r;
    float beam = falloff(beamWidth * 0.4, beamWidth + pixel(), across) * falloff(reach * 0.6, reach, r);
    float h = hash11(id + 3.0);
    // Pulses run out along each beam, their own rhythm per beam.
    float pulses = pow(0.5 + 0.5 * sin(r * 28.0 - TIME * (4.0 + 2.0 * h) + h * TAU), 8.0);
    float glow = exp(-across * 60.0) * falloff(0.0, reach * 1.2, r);
    vec3 hue = mix(vec3(1.0, 0.25, 0.45), vec3(0.3, 0.5, 1.0), 0.5 + 0.5 * sin(id * 1.3 + TIME * 0.2));
    vec3 colour = hue * (beam * (0.35 + 1.2 * pulses) + glow * 0.35);
    // A ring sent out by the latest attack, and the core.
    float ring = exp(-abs(r - fract(TIME * 0.7) * reach * 1.3) * 70.0) * (0.2 + 1.5 * ONSET);
    colour += hue * ring * falloff(0.0, reach, r);
    colour += vec3(1.0, 0.8, 0.9) * exp(-r * (14.0 - 6.0 * BASS)) * (0.6 + 0.8 * LEVEL);
    finish(colour);
}
