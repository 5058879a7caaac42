// Mercury: liquid metal flowing, with highlights. A slowly churning height field is shaded as a
// mirror of a dark studio lit by a few soft strips, so the metal shows bright rolling highlights
// and deep shadow. Where colliding particle surfaces lie below, the renderer binds their picture
// (reflectionTexture, bands.w = 1, starts.xy = 1 / target size) and the metal reflects it,
// distorted by its own surface. Detail sets the flow scale; bass swells the blobs, attacks ripple
// the surface, treble sparkles on the crests.
float mercuryHeight(vec2 q, float t) {
    vec2 warp = vec2(fbm(q * 0.7 + vec2(0.0, t * 0.06), 2), fbm(q * 0.7 + vec2(5.2, -t * 0.05), 2));
    float h = fbm(q + 1.3 * warp + vec2(t * 0.04, 0.0), 2);
    return h;
}

vec3 mercuryStudio(vec3 r) {
    // Dark surroundings, a broad soft overhead light and two narrow strip lights.
    vec2 d = r.xy / max(r.z, 0.2);
    float overhead = smoothstep(-0.9, 0.9, -d.y);
    float strip1 = exp(-pow((d.x - 0.35 + 0.1 * d.y) / 0.07, 2.0)) * smoothstep(0.9, -0.2, d.y);
    float strip2 = exp(-pow((d.x + 0.5 - 0.15 * d.y) / 0.05, 2.0)) * smoothstep(0.6, -0.6, d.y);
    float spot = exp(-dot(d - vec2(0.15, -0.35), d - vec2(0.15, -0.35)) / 0.012);
    return vec3(0.05 + 0.3 * overhead * overhead + 0.9 * strip1 + 0.7 * strip2 + 1.3 * spot);
}

vec4 mercuryEffect(vec2 uv) {
    Look look = lookAt(uv);
    vec2 m = look.uv;
    float t = look.time;
    vec2 q = m * vec2(look.aspect, 1.0) * mix(0.8, 3.2, look.detail);
    float e = 0.02;
    float swell = 1.0 + 0.8 * look.bass;
    float h0 = mercuryHeight(q, t);
    float hx = mercuryHeight(q + vec2(e, 0.0), t);
    float hy = mercuryHeight(q + vec2(0.0, e), t);
    vec2 slope = vec2(hx - h0, hy - h0) / e * 0.45 * swell;
    // Attacks send a ripple across the pool from its middle.
    vec2 c = (m - 0.5) * vec2(look.aspect, 1.0);
    float rc = length(c) + 1e-4;
    slope += c / rc * curve16(u.echo, rc * 1.5) * 0.6 * cos(rc * 60.0 - t * 8.0);
    vec3 normal = normalize(vec3(-slope, 1.0));
    vec3 view = vec3(0.0, 0.0, -1.0);
    vec3 r = reflect(view, normal);
    vec3 env = mercuryStudio(r);
    float fresnel = 0.6 + 0.4 * pow(1.0 - max(normal.z, 0.0), 2.0);

    vec3 metal = mix(vec3(0.75), look.tint, 0.55);
    vec3 color = metal * env * fresnel;
    if (u.bands.w > 0.5) {
        // The particle surfaces below, seen in the metal: the screen position bent by the surface.
        vec2 at = gl_FragCoord.xy * u.starts.xy + normal.xy * 0.04;
        vec3 seen = textureLod(reflectionTexture, clamp(at, 0.0, 1.0), 1.5).rgb;
        color += seen * metal * 0.9 * fresnel;
    }
    float crest = smoothstep(0.15, 0.45, h0);
    float sparkle = look.high * crest * pow(max(dot(normal, normalize(vec3(0.3, -0.4, 1.0))), 0.0), 200.0) * 3.0;
    color += vec3(sparkle);
    color *= 1.35 + 0.3 * look.level;
    return finishLook(color * look.shade, gl_FragCoord.xy);
}
