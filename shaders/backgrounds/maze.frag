// Maze: a glowing labyrinth that draws itself. The passages are a true maze (every cell carves
// towards north or east), revealed from one corner by a bright drawing front that sweeps across,
// then fades and starts again. Detail sets the number of cells; bass brightens the walls, treble
// sparkles along the front.
#include "background.glsl"

void main() {
    vec2 p = centred();
    float cells = floor(mix(8.0, 30.0, DETAIL));
    vec2 q = (p + vec2(halfWidth(), 0.5)) * cells;
    vec2 cell = floor(q);
    vec2 f = fract(q);
    // The maze changes with each drawing, every 9 seconds.
    float cycle = floor(TIME / 9.0);
    float phase = fract(TIME / 9.0);
    vec2 extent = vec2(2.0 * halfWidth(), 1.0) * cells;
    // Each cell opens north or east (east on the top row, north on the right column).
    float north = step(0.5, hash21(cell + cycle * 17.0));
    if (cell.y >= extent.y - 1.0) north = 0.0;
    if (cell.x >= extent.x - 1.0) north = 1.0;
    // The path lines: from the cell's centre towards its opening.
    vec2 d = f - 0.5;
    float line = north > 0.5 ? (d.y > 0.0 ? abs(d.x) : length(d)) : (d.x > 0.0 ? abs(d.y) : length(d));
    // And the lines of neighbours that open into this cell from the south and the west.
    float southOpen = step(0.5, hash21(cell - vec2(0.0, 1.0) + cycle * 17.0));
    if (cell.x >= extent.x - 1.0) southOpen = 1.0;
    if (cell.y < 1.0) southOpen = 0.0;
    float westOpen = 1.0 - step(0.5, hash21(cell - vec2(1.0, 0.0) + cycle * 17.0));
    if (cell.y >= extent.y - 1.0) westOpen = 1.0;
    if (cell.x < 1.0) westOpen = 0.0;
    if (southOpen > 0.5 && d.y < 0.0) line = min(line, abs(d.x));
    if (westOpen > 0.5 && d.x < 0.0) line = min(line, abs(d.y));
    float aa = pixel() * cells * 1.2;
    float width = 0.09;
    float path = falloff(width, width + aa, line);
    float halo = exp(-line * 9.0);
    // The drawing front moves from the bottom left corner.
    float order = (cell.x + cell.y) / (extent.x + extent.y) + 0.04 * hash21(cell * 3.1);
    float front = phase * 1.35;
    float drawn = smoothstep(order, order + 0.03, front);
    float head = exp(-abs(front - order) * 40.0) * drawn;
    float fade = falloff(0.85, 1.0, phase);
    vec3 wall = mix(vec3(0.1, 0.55, 1.0), vec3(0.35, 1.0, 0.85), hash21(cell * 0.07 + cycle));
    vec3 colour = wall * (path * 0.85 + halo * 0.25) * drawn * fade * (0.7 + 0.5 * BASS);
    colour += vec3(1.0, 0.95, 0.8) * head * (path + halo * 0.5) * (1.0 + HIGH);
    colour += vec3(0.01, 0.02, 0.04) * (1.0 - path);
    finish(colour * (0.85 + 0.3 * LEVEL));
}
