// The bend of the five pins, as the editor's geometry bends a local point. The offsets come in pin
// order top, right, bottom, left, centre: top = (T, R), bottom = (B, L), center = (C, spin, 0).
// Needs the surface block (uniforms.glsl) first.
vec2 bend(vec2 p) {
    vec2 T = u.top.xy, R = u.top.zw, B = u.bottom.xy, L = u.bottom.zw, C = u.center.xy;
    float wx = 4.0 * p.x * (1.0 - p.x), wy = 4.0 * p.y * (1.0 - p.y);
    float ax = (1.0 - p.x) * (1.0 - 2.0 * p.x), bx = p.x * (2.0 * p.x - 1.0);
    float ay = (1.0 - p.y) * (1.0 - 2.0 * p.y), by = p.y * (2.0 * p.y - 1.0);
    return p + wx * (ay * T + by * B) + wy * (ax * L + bx * R) + wx * wy * C;
}
