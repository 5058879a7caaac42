// Swarm: a swarm of tiny lights flocking, drawn from its simulation's light (fragment texture 9):
// the lights themselves, tinted, with a soft glow where the flocks crowd. Without a simulation
// picture the surface stays dark.
vec4 swarmEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec3 c = vec3(0.0);
    if (u.bands.w > 0.5) {
        vec3 lights = texture(simulationLight, uv).rgb;
        vec3 crowd = textureLod(simulationLight, uv, 4.0).rgb;
        c = (lights * 1.5 + crowd * 1.2 * (0.8 + 0.6 * look.bass)) * look.tint;
    }
    c += look.tint * 0.012;
    return finishLook(c * look.shade, gl_FragCoord.xy);
}
