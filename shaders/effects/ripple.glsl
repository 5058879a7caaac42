// Ripple: concentric interference ripples on a dark pool. A few slow drops ring the water; their
// waves cross and interfere, lit from above. Detail sets the ripple frequency; bass swells the
// waves, each attack sends a ring out from the middle, treble glitters on the crests.
vec4 rippleEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    vec2 p = (m - 0.5) * vec2(look.aspect, 1.0);
    float t = look.time;
    float px = max(fwidth(p.y), 1e-4);
    float k = mix(16.0, 64.0, look.detail);
    float omega = 2.2;
    // Waves finer than about three pixels fade out rather than crawl.
    float resolve = 1.0 - smoothstep(0.25, 0.55, k * px / TAU * 2.5);

    float height = 0.0;
    vec2 slope = vec2(0.0);
    float swell = 0.55 + 0.9 * look.bass;
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        vec2 centre = 0.36 * vec2(look.aspect * sin(0.07 * t + fi * 2.1), cos(0.05 * t + fi * 1.7 + 0.6));
        vec2 d = p - centre;
        float r = length(d) + 1e-4;
        // The drop's point itself is calm: its rings start a little way out, without a spike.
        float decay = exp(-1.6 * r) * (0.7 + 0.3 * sin(0.3 * t + fi * 4.0)) * smoothstep(0.0, 0.12, r);
        float phase = k * r - omega * t * (1.0 + 0.1 * fi) + fi * 1.3;
        height += swell * decay * sin(phase);
        slope += swell * decay * k * cos(phase) * d / r;
    }
    // Attacks: each one launches a ring from the middle; the ring's radius is its age.
    float rc = length(p);
    float ring = curve16(u.echo, rc * 1.6) * exp(-2.0 * rc);
    float ringPhase = k * 0.6 * rc - 3.0 * t;
    height += ring * 1.4 * sin(ringPhase);
    slope += ring * 1.4 * k * 0.6 * cos(ringPhase) * p / (rc + 1e-4);
    height *= resolve;
    slope *= resolve;

    vec3 normal = normalize(vec3(-slope / (k * 1.2), 1.0));
    vec3 light = normalize(vec3(-0.35, -0.55, 1.0));
    vec3 halfway = normalize(light + vec3(0.0, 0.0, 1.0));
    // Flat water stays dark: only the faces of the waves turned toward the light catch it.
    float diffuse = max(dot(normal, light) - 0.92 * light.z, 0.0) / (1.0 - 0.92 * light.z);
    float glint = pow(max(dot(normal, halfway), 0.0), 90.0);
    float crest = smoothstep(0.2, 1.2, height);
    float sparkle = look.high * crest * step(0.93, hash21(floor(p * 140.0) + floor(t * 12.0)));

    float pool = 0.6 + 0.4 * (1.0 - smoothstep(0.0, 0.9, length(p)));
    vec3 color = look.tint * (0.035 + 0.07 * pool);
    color += look.tint * (0.55 * diffuse * diffuse + 0.35 * crest) * pool;
    color += mix(look.tint, vec3(1.0), 0.55) * (0.9 * glint + sparkle) * pool;
    color *= 0.85 + 0.4 * look.level;
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
