// Embers: flames and sparks rising from their origin. The flames are the simulation's heat grid
// (fragment texture 10) through a fire ramp, deep red at the cool tips to yellow-white where it
// burns hottest, coloured by the tint; the sparks are its light (texture 9) with their glow.
// Without a simulation picture the surface stays dark.
vec3 fireRamp(float t, vec3 tint) {
    vec3 warm = mix(vec3(1.0, 0.42, 0.12), tint, 0.45);
    vec3 c = vec3(0.85, 0.12, 0.03) * smoothstep(0.04, 0.5, t);
    c += warm * 0.9 * smoothstep(0.35, 1.1, t);
    c += vec3(1.0, 0.85, 0.45) * 0.6 * smoothstep(0.9, 2.2, t);
    return c;
}

vec4 embersEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec3 c = vec3(0.0);
    if (u.bands.w > 0.5) {
        float heat = texture(simulationHeat, uv).r;
        vec3 sparks = texture(simulationLight, uv).rgb;
        vec3 glow = textureLod(simulationLight, uv, 4.0).rgb;
        c = fireRamp(heat * (1.1 + 0.6 * look.bass), look.tint) + (sparks * 1.3 + glow * 2.0) * mix(vec3(1.0), look.tint, 0.4);
    }
    c += look.tint * 0.008;
    return finishLook(c * look.shade, gl_FragCoord.xy);
}
