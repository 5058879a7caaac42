// Vault: a receding vault of round arches drawn in perspective, light travelling inward. The
// arches' cross-section (a round top over straight walls, closed by a floor) is measured as a
// gauge, so each screen point knows its depth; ribs stand at whole depths, stone courses run along
// the vault, and bands of light move deeper into it. Detail (Depth) sets how far the vault reaches
// before it fades; bass makes it breathe, attacks send rings of light inward, treble glints on the ribs.
vec4 vaultEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    float t = look.time;
    vec2 p = (m - vec2(0.5, 0.52)) * vec2(look.aspect, 1.0) * 2.0;
    p /= 1.0 + 0.04 * look.bass;
    // Gauge of the cross-section: distance 1 on the nearest arch; higher further in.
    float archTop = length(p / vec2(0.95, 1.0));
    float arch = p.y < 0.0 ? archTop : abs(p.x) / 0.95;
    float floorLine = max(p.y, 0.0) / 0.8;
    float gauge = max(max(arch, floorLine), 1e-4);
    float depth = 1.0 / gauge;  // 1 at the frame, growing inward
    float reach = mix(5.0, 22.0, look.detail);
    float fog = exp(-(depth - 1.0) / (reach * 0.35));

    // Ribs at whole depths, anti-aliased and faded where they crowd into the distance.
    float z = depth * 1.2;
    float dz = max(fwidth(z), 1e-4);
    float toRib = abs(fract(z + 0.5) - 0.5);
    float rib = 1.0 - smoothstep(0.035, 0.035 + dz * 1.5, toRib);
    rib *= 1.0 - smoothstep(0.25, 0.6, dz);
    // Stone courses along the vault: around the arch by angle, across the floor by x.
    float around = p.y < 0.0 && arch >= floorLine ? atan(p.x, -p.y) / PI * 9.0
                 : (arch >= floorLine ? p.y / max(abs(p.x), 1e-3) * 3.0 : p.x / max(p.y, 1e-3) * 2.0);
    float da = max(fwidth(around), 1e-4);
    float course = 1.0 - smoothstep(0.02, 0.02 + da * 1.5, abs(fract(around + 0.5) - 0.5));
    course *= (1.0 - smoothstep(0.2, 0.5, da)) * 0.5;

    // Light travelling inward: soft bands at depths that increase with time, plus the rings the
    // recent attacks sent in.
    float travel = fract(z * 0.25 - t * 0.35);
    float band = pow(0.5 + 0.5 * cos(TAU * travel), 8.0);
    float attack = curve16(u.echo, (depth - 1.0) / (reach * 0.6));
    float lightHere = 0.2 + 0.6 * band + 0.9 * attack + 0.2 * look.level;

    float surfaceShade = 0.55 + 0.45 * clamp(gauge * 1.2, 0.0, 1.0);
    // In front of the first arch is the wall the vault opens into.
    float opening = smoothstep(0.83 - dz, 0.83 + dz, z);
    vec3 color = look.tint * mix(0.02, 0.05 * fog, opening);
    rib *= opening;
    course *= opening;
    color += look.tint * (0.35 * course + 1.3 * rib) * lightHere * fog * surfaceShade;
    color += look.tint * (0.1 * band + 0.2 * attack) * fog * opening;
    color += mix(look.tint, vec3(1.0), 0.5) * rib * look.high * 0.6 * fog * step(0.7, hash11(floor(z) + floor(around)));
    // The far end glows softly.
    float core = exp(-gauge * reach * 0.35);
    color += look.tint * core * (0.5 + 0.4 * sin(t * 0.7) * 0.5 + 0.6 * look.bass);
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
