// Frost: ice crystals creeping out from their origin, drawn from the simulation's light (fragment
// texture 9): white-blue needles, a cold glow around the grown ice and a faint rime where it is
// thick. Without a simulation picture the surface stays dark.
vec4 frostEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec3 ice = mix(look.tint, vec3(1.0), 0.35);
    vec3 c = vec3(0.0);
    if (u.bands.w > 0.5) {
        vec3 needles = texture(simulationLight, uv).rgb;
        vec3 glow = textureLod(simulationLight, uv, 3.0).rgb;
        vec3 rime = textureLod(simulationLight, uv, 6.0).rgb;
        c = needles * ice * 1.4 + glow * look.tint * 2.2 + rime * look.tint * (1.5 + 1.5 * look.bass);
    }
    c += look.tint * 0.01;
    return finishLook(c * look.shade, gl_FragCoord.xy);
}
