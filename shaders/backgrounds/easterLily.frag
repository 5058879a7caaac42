// Easter lily: a bloom of nested petal outlines in Easter pastels, ring after ring opening from a
// glowing throat with its stamens. The petals are deepest along their midribs and shadowed where
// two meet; rings born on a bass hit glow as they open. Detail sets the petals (see rings.glsl).
#include "rings.glsl"

const vec3 pastel[5] = vec3[](vec3(0.96, 0.9, 0.78), vec3(0.96, 0.58, 0.7), vec3(0.72, 0.6, 0.96),
                              vec3(0.98, 0.86, 0.48), vec3(0.58, 0.9, 0.72));

void main() {
    vec2 p = centred();
    float r = length(p);
    float coordinate = ringCoordinate(30.0);
    // The pastels follow each other in order, ring by ring.
    float index = floor(coordinate), w = fwidth(coordinate) + 1e-4;
    vec3 colour = mix(pastel[int(mod(index - 1.0, 5.0))], pastel[int(mod(index, 5.0))],
                      smoothstep(0.0, 2.0 * w, fract(coordinate)));
    float energy = texture(history, here()).g;
    float crest = bead(coordinate);
    float lobe = petal(p, TIME);
    // The midrib: a fine line along each petal's axis, fading toward the throat.
    float a = atan(p.y, p.x) - sway(TIME);
    float offAxis = abs(sin(0.5 * petals() * a)) * r * 2.0 / petals();
    float midrib = exp(-offAxis / (1.5 * pixel() + 0.002)) * smoothstep(0.04, 0.2, r);
    vec3 lit = colour * (0.1 + 0.5 * crest) * mix(0.35, 1.0, lobe) * (0.75 + 0.7 * energy);
    lit += vec3(0.95, 0.95, 0.8) * midrib * 0.08 * (0.6 + 0.4 * crest);
    // The throat and its stamens: warm dots on the petals' axes round the centre.
    lit += vec3(0.75, 0.9, 0.35) * exp(-r * 14.0) * (0.45 + 0.5 * BASS);
    float sector = TAU / petals();
    float axis = floor(a / sector + 0.5) * sector + sway(TIME);
    vec2 anther = 0.075 * vec2(cos(axis), sin(axis));
    float dotLight = exp(-length(p - anther) / (0.006 + 1.5 * pixel()));
    lit += vec3(1.0, 0.55, 0.15) * dotLight * (0.6 + 0.5 * HIGH);
    finish(lit * (0.9 + 0.25 * LEVEL));
}
