// blueMarble: the Earth as a lit globe, turning slowly. The day side is lit by the real sun
// (u.starts, in the earth frame), city lights show on the night side past the true terminator,
// the clouds (slot 5, weighted by u.spans.x) drift over both, the sea catches the sun, and the
// live layers glow where they are: storms magenta, fires orange, lightning in white flickers.
// On a sphere the globe fills the surface; on a flat surface it floats in its own atmosphere.

// The texture coordinates of an earth-frame direction, equirectangular, row 0 at the north.
vec2 blueMarbleMap(vec3 e) {
    float lon = atan(-e.z, e.x), lat = asin(clamp(e.y, -1.0, 1.0));
    return vec2(lon / TAU + 0.5, 0.5 - lat / PI);
}

// Samples a map with derivatives taken from whichever side of the 180° wrap is continuous at the
// pixel, so no seam of blurred texels runs down the date line.
vec4 blueMarbleSample(sampler2D map, vec2 t, vec2 dx, vec2 dy) { return textureGrad(map, t, dx, dy); }

vec4 blueMarbleEffect(vec2 uv) {
    float t = effectTime();
    float bass = soundBass(), level = soundLevel();
    vec3 tint = effectTint();
    vec3 sun = normalize(u.starts.xyz + vec3(0.0, 0.0, 1e-6));
    int projection = int(u.mapping.x + 0.5);

    // The point on the globe seen at this pixel, in view space (x right, y up, z to the viewer).
    vec2 p = uv * 2.0 - 1.0;
    p.y = -p.y;
    float radius = 1.0, rimPx;
    vec3 n;
    float inside;
    if (projection == 1) {
        float r = length(p);
        float sine = min(r, 1.0) * sin(clamp(u.mapping.y, 0.2, PI * 0.5));
        n = vec3(r > 1e-6 ? p / r * sine : vec2(0.0), sqrt(max(1.0 - sine * sine, 0.0)));
        rimPx = fwidth(r);
        inside = 1.0 - smoothstep(1.0 - rimPx, 1.0, r);
    } else {
        float aspect = surfaceAspect();
        p *= aspect > 1.0 ? vec2(aspect, 1.0) : vec2(1.0, 1.0 / aspect);
        radius = 0.82;
        vec2 q = p / radius;
        float r = length(q);
        rimPx = fwidth(r);
        inside = 1.0 - smoothstep(1.0 - rimPx, 1.0 + rimPx, r);
        float s = min(r, 1.0);
        n = vec3(r > 1e-6 ? q / r * s : vec2(0.0), sqrt(max(1.0 - s * s, 0.0)));
    }

    // The globe faces the viewer with the evening terminator a little off centre, tilted 20° north,
    // and turns east by a degree every two seconds.
    float sunLon = atan(-sun.z, sun.x);
    float lon0 = sunLon - 0.8 + t * 0.009, lat0 = 0.35;
    vec3 facing = vec3(cos(lat0) * cos(lon0), sin(lat0), -cos(lat0) * sin(lon0));
    vec3 east = vec3(-sin(lon0), 0.0, -cos(lon0));
    vec3 north = cross(facing, east);
    vec3 e = normalize(n.x * east + n.y * north + n.z * facing);

    vec2 tc = blueMarbleMap(e);
    vec2 dx = dFdx(tc), dy = dFdy(tc);
    vec2 wrapped = vec2(fract(tc.x + 0.5), tc.y);
    vec2 wdx = dFdx(wrapped), wdy = dFdy(wrapped);
    if (abs(wdx.x) + abs(wdy.x) < abs(dx.x) + abs(dy.x)) {
        dx.x = wdx.x;
        dy.x = wdy.x;
    }

    vec3 day = blueMarbleSample(earthDay, tc, dx, dy).rgb;
    vec3 night = blueMarbleSample(earthNight, tc, dx, dy).rgb;
    vec3 relief = blueMarbleSample(earthNormal, tc, dx, dy).rgb * 2.0 - 1.0;
    float shine = blueMarbleSample(earthSpecular, tc, dx, dy).r;
    float clouds = clamp(blueMarbleSample(earthClouds, tc, dx, dy).r * max(u.spans.x, 0.0), 0.0, 1.0);
    float storms = u.spans.y > 0.0 ? blueMarbleSample(earthStorms, tc, dx, dy).r : 0.0;
    float fires = u.spans.z > 0.0 ? blueMarbleSample(earthFires, tc, dx, dy).r : 0.0;
    float flashes = u.spans.w > 0.0 ? blueMarbleSample(earthLightning, tc, dx, dy).r : 0.0;

    // Sunlight: the terminator follows the sphere itself, the relief only shades within the day.
    vec3 tEast = normalize(vec3(e.z, 0.0, -e.x) + vec3(0.0, 0.0, 1e-6));
    vec3 tNorth = cross(e, tEast);
    vec3 bumped = normalize(relief.z * e + relief.x * tEast + relief.y * tNorth);
    float cosSun = dot(e, sun);
    float daylight = smoothstep(-0.1, 0.14, cosSun);
    float lambert = max(dot(bumped, sun), 0.0);
    vec3 light = day * (0.08 + 1.05 * lambert) * daylight;
    // The sea's glint, where the sun mirrors towards the viewer.
    vec3 halfway = normalize(sun + facing);
    light += vec3(1.0, 0.93, 0.8) * shine * pow(max(dot(e, halfway), 0.0), 90.0) * 0.7 * daylight;
    // City lights: only in the dark, warmed, dimmed under clouds.
    float dark = 1.0 - smoothstep(-0.18, 0.06, cosSun);
    light += pow(night, vec3(1.3)) * vec3(1.4, 1.05, 0.65) * 3.2 * dark * (1.0 - 0.8 * clouds);
    // Clouds: bright in the sun, faintly moonlit at night.
    vec3 cloudLight = vec3(1.0) * (0.06 + 0.98 * max(cosSun + 0.05, 0.0)) * daylight + vec3(0.02, 0.025, 0.04);
    light = mix(light, cloudLight, clouds * 0.92);

    // The live layers glow above everything, breathing with the music.
    float pulse = 0.75 + 0.25 * sin(t * 1.7) + 0.35 * bass;
    light += vec3(1.0, 0.25, 0.75) * storms * pulse * 1.3;
    float flicker = 0.8 + 0.2 * sin(t * 9.0 + tc.x * 900.0);
    light += vec3(1.0, 0.45, 0.08) * fires * flicker * (1.0 + level) * 1.4;
    float strike = step(0.55, hash21(floor(tc * 512.0) + floor(t * 6.0))) + soundAttack();
    light += vec3(0.75, 0.85, 1.0) * flashes * strike * 1.8;

    // The atmosphere: a limb of sky-blue light on the lit side, tinted by the surface's colour,
    // swelling with the bass, and a soft halo beyond the edge on a flat surface.
    vec3 sky = mix(vec3(0.3, 0.55, 1.0), tint, 0.35);
    float limb = pow(1.0 - n.z, 3.0);
    float lit = smoothstep(-0.3, 0.4, cosSun);
    light += sky * limb * (0.25 + 0.9 * lit) * (1.0 + 0.5 * bass);
    light *= inside;
    if (projection != 1) {
        float r = length(p) / radius;
        vec3 edgeDir = normalize(vec3(p / max(length(p), 1e-6), 0.0));
        vec3 edge = normalize(edgeDir.x * east + edgeDir.y * north);
        float edgeLit = smoothstep(-0.4, 0.5, dot(edge, sun));
        light += sky * exp(-max(r - 1.0, 0.0) * 22.0) * (1.0 - inside) * (0.12 + 0.6 * edgeLit) * (1.0 + 0.5 * bass);
    }
    return finishLook(light, gl_FragCoord.xy);
}
