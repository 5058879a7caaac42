// Vault: a receding vault of round arches drawn in perspective, light travelling inward. The
// arches' cross-section (a round top over straight walls, closed by a floor) is measured as a
// gauge, so each screen point knows its depth; ribs stand at whole depths and drift slowly
// inward, so new arches keep rising out of the frame, stone courses run along the vault, and
// bright bands of light race deeper into it, lighting the ribs as they pass. The vanishing point
// wanders a little, as if the viewer were floating. Detail (Depth) sets how far the vault reaches
// before it fades; bass makes it breathe, attacks send rings of light inward, treble glints on the ribs.
vec4 vaultEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    float t = look.time;
    vec2 centre = vec2(0.5 + 0.035 * sin(t * 0.23), 0.52 + 0.025 * sin(t * 0.31 + 1.0));
    vec2 p = (m - centre) * vec2(look.aspect, 1.0) * 2.0;
    p /= 1.0 + 0.05 * look.bass;
    // Gauge of the cross-section: distance 1 on the frame's arch; higher further in.
    float archTop = length(p / vec2(0.95, 1.0));
    float arch = p.y < 0.0 ? archTop : abs(p.x) / 0.95;
    float floorLine = max(p.y, 0.0) / 0.8;
    float gauge = max(max(arch, floorLine), 1e-4);
    float depth = 1.0 / gauge;  // 1 at the frame, growing inward
    float reach = mix(5.0, 22.0, look.detail);
    float fog = exp(-(depth - 1.0) / (reach * 0.35));

    // Ribs at whole depths, drifting inward, anti-aliased and faded where they crowd into the
    // distance.
    float z = depth * 1.2;
    float dz = max(fwidth(z), 1e-4);
    float ribAt = z - t * 0.16;
    float toRib = abs(fract(ribAt + 0.5) - 0.5);
    float rib = 1.0 - smoothstep(0.035, 0.035 + dz * 1.5, toRib);
    float ribGlow = exp(-toRib / (0.06 + dz));
    float resolved = 1.0 - smoothstep(0.25, 0.6, dz);
    rib *= resolved;
    // Stone courses along the vault: around the arch by angle, across the floor by x.
    float around = p.y < 0.0 && arch >= floorLine ? atan(p.x, -p.y) / PI * 9.0
                 : (arch >= floorLine ? p.y / max(abs(p.x), 1e-3) * 3.0 : p.x / max(p.y, 1e-3) * 2.0);
    float da = max(fwidth(around), 1e-4);
    float course = 1.0 - smoothstep(0.02, 0.02 + da * 1.5, abs(fract(around + 0.5) - 0.5));
    course *= (1.0 - smoothstep(0.2, 0.5, da)) * 0.5;

    // Light travelling inward: bands at depths that increase with time, plus the rings the recent
    // attacks sent in; the level keeps the whole vault faintly lit.
    float travel = fract(z * 0.22 - t * 0.4);
    float band = pow(0.5 + 0.5 * cos(TAU * travel), 6.0);
    float attack = curve16(u.echo, (depth - 1.0) / (reach * 0.6));
    float lightHere = 0.3 + 1.6 * band + 1.4 * attack + 0.35 * look.level;

    float surfaceShade = 0.55 + 0.45 * clamp(gauge * 1.2, 0.0, 1.0);
    vec3 hot = mix(look.tint, vec3(1.0), 0.25 + 0.3 * band);
    vec3 color = look.tint * (0.015 + 0.06 * fog * (band + attack));
    color += look.tint * 0.45 * course * lightHere * fog * surfaceShade;
    color += hot * (1.1 * rib + 0.25 * ribGlow * resolved) * lightHere * fog * surfaceShade;
    color += mix(look.tint, vec3(1.0), 0.5) * rib * look.high * 0.8 * fog * step(0.7, hash11(floor(ribAt) + floor(around)));
    // The far end glows softly.
    float core = exp(-gauge * reach * 0.35);
    color += look.tint * core * (0.7 + 0.2 * sin(t * 0.7) + 0.6 * look.bass);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
