// Hex hive: a honeycomb of hexagonal cells, each lighting up in turn with warm amber, waves of
// light rolling across the comb. Detail sets the cell size; bass swells the wave, attacks light a
// scatter of extra cells.
#include "background.glsl"

// The hexagon cell of p: xy = offset from its centre, zw = its centre (rows of pointy-top cells).
vec4 hexCell(vec2 p) {
    const vec2 s = vec2(1.0, 1.7320508);
    vec4 centres = floor(vec4(p, p - vec2(0.5, 1.0)) / s.xyxy) + 0.5;
    vec4 offsets = vec4(p - centres.xy * s, p - (centres.zw + 0.5) * s);
    return dot(offsets.xy, offsets.xy) < dot(offsets.zw, offsets.zw) ? vec4(offsets.xy, centres.xy)
                                                                      : vec4(offsets.zw, centres.zw + 0.5);
}

// Distance from a hexagon's centre to its edge measure (0.5 at the edge).
float hexRadius(vec2 d) {
    d = abs(d);
    return max(dot(d, vec2(0.5, 0.8660254)), d.x);
}

void main() {
    vec2 p = centred();
    float cells = mix(26.0, 5.0, DETAIL);
    vec2 q = p * cells;
    vec4 h = hexCell(q);
    float edge = hexRadius(h.xy);
    float id = hash21(h.zw * vec2(1.0, 1.3) + 11.0);
    // Light: each cell's own slow beat, and a wave sweeping across the comb.
    vec2 centre = h.zw * vec2(1.0, 1.7320508) / cells;
    float wave = sin(length(centre - vec2(0.3 * sin(TIME * 0.2), 0.0)) * 9.0 - TIME * 1.8);
    float beat = pow(0.5 + 0.5 * sin(TIME * (0.6 + id) + id * TAU), 6.0);
    float onset = step(1.0 - 0.25 * ONSET, hash21(h.zw + floor(TIME * 4.0)));
    float lit = clamp(beat * 0.8 + pow(max(wave, 0.0), 4.0) * (0.35 + 0.9 * BASS) + onset, 0.0, 1.5);
    float aa = pixel() * cells * 1.5;
    float wall = smoothstep(0.5 - aa - 0.05, 0.5 - 0.02, edge);
    float inner = falloff(0.0, 0.5, edge);
    vec3 honey = mix(vec3(0.9, 0.45, 0.08), vec3(1.0, 0.82, 0.4), inner * lit);
    vec3 colour = honey * lit * (0.25 + 0.75 * inner) * (1.0 - wall);
    colour += vec3(0.55, 0.3, 0.06) * wall * (0.25 + 0.5 * lit + 0.3 * MID);
    colour += vec3(0.05, 0.025, 0.005) * (1.0 - wall);
    finish(colour * (0.85 + 0.3 * LEVEL));
}
