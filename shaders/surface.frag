// fragmentMain: the colour of one surface pixel. PIPELINE (defined in the program's prelude) is the
// surface's effect, 0 to 21, or 22 for textured content (camera, media, particle and background
// pictures). The pass marker u.mode.y picks what a draw shows; every draw is then clipped to the
// surface's silhouette and cut-outs, read from its clip mask. Output is premultiplied.
//
// The prelude may also fix MARKER (the pass marker, so the other kinds of draw are compiled out;
// -1 reads it from u.mode.y) and CLIP (0: the draw has no silhouette or cut-outs).
#ifndef MARKER
#define MARKER -1
#endif
#ifndef CLIP
#define CLIP 1
#endif
#include "common/uniforms.glsl"
#include "common/library.glsl"
#if PIPELINE < 22
#include "effects/effects.glsl"
#endif

layout(location = 0) in vec2 localPoint;
layout(location = 1) noperspective in vec2 canvasPoint;
layout(location = 0) out vec4 fragColor;

const int markerEffect = 0;
const int markerGrid = 1;
const int markerStripes = 2;
const int markerLight = 3;
const int markerObstacles = 4;
const int markerLayerTexture = 5;
const int markerReflection = 6;

// Anti-aliased line: 1 on a line `width` pixels wide at pixel distance d, 0 away from it.
float lineMask(float d, float width) { return 1.0 - smoothstep(width * 0.5 - 0.5, width * 0.5 + 0.5, d); }

// The test pattern: a square grid over the surface in its own proportions, the frame, the two
// diagonals, a centre cross and the inscribed circle, in the layer's tint on a dark base, so that
// keystone, bends and overlaps show at a glance on the wall.
vec4 gridPattern(vec2 p) {
    float aspect = max(u.tintAspect.w, 1e-3);
    vec2 square = vec2(p.x * aspect, p.y);
    vec3 tint = u.tintAspect.rgb;

    vec2 cells = square * 8.0;
    vec2 toLine = abs(fract(cells + 0.5) - 0.5) / max(fwidth(cells), vec2(1e-6));
    float minor = lineMask(min(toLine.x, toLine.y), 1.0);

    vec2 toEdge = min(p, 1.0 - p) / max(fwidth(p), vec2(1e-6));
    float frame = lineMask(min(toEdge.x, toEdge.y), 4.0);

    float d1 = p.x - p.y, d2 = p.x + p.y - 1.0;
    float diagonals = max(lineMask(abs(d1) / max(fwidth(d1), 1e-6), 1.0), lineMask(abs(d2) / max(fwidth(d2), 1e-6), 1.0));

    vec2 centre = square - vec2(aspect * 0.5, 0.5);
    vec2 toAxis = abs(centre) / max(fwidth(centre), vec2(1e-6));
    float cross = lineMask(min(toAxis.x, toAxis.y), 2.0) * step(length(centre), 0.08);
    float radius = length(centre);
    float circle = lineMask(abs(radius - 0.45) / max(fwidth(radius), 1e-6), 2.0);

    vec3 color = vec3(0.02, 0.025, 0.03);
    color = mix(color, tint * 0.45, minor);
    color = mix(color, tint * 0.7, diagonals * 0.8);
    color = mix(color, tint, max(circle, cross));
    color = mix(color, vec3(1.0), frame);
    return vec4(color, 1.0);
}

// A structured-light stripe: a raised cosine of full white over the output picture,
// 0.5 + 0.5 cos(2π (Px u + Py v + s)) with the pattern (Px, Py, s) in `starts`.
vec4 stripePattern(vec2 canvas) {
    float value = 0.5 + 0.5 * cos(TAU * (u.starts.x * canvas.x + u.starts.y * canvas.y + u.starts.z));
    return vec4(vec3(value), 1.0);
}

#if PIPELINE == 22
// The camera or media picture on the surface: mirrored (bands.x), fitted inside the surface with
// empty bars (bands.y = 1) or filling it and cropping, turned by the media's orientation matrix
// (wave[0], a 2 × 2 matrix a, b, c, d that takes the stored picture to the displayed one; media
// draws have bands.z = 1, or 2 when the picture's alpha is straight).
vec4 pictureColor(vec2 p) {
    if (u.bands.x > 0.5) p.x = 1.0 - p.x;
    vec2 stored = vec2(textureSize(contentTexture, 0));
    mat2 orientation = u.bands.z > 0.5 ? mat2(u.wave[0].xy, u.wave[0].zw) : mat2(1.0);
    if (abs(determinant(orientation)) < 1e-3) orientation = mat2(1.0);
    vec2 shown = abs(orientation * stored);
    float ratio = max(u.tintAspect.w, 1e-3) / max(shown.x / max(shown.y, 1.0), 1e-3);
    vec2 t = p - 0.5;
    bool fit = u.bands.y > 0.5;
    if ((ratio < 1.0) != fit) t.x *= ratio;
    else t.y /= ratio;
    if (fit && (abs(t.x) > 0.5 || abs(t.y) > 0.5)) return vec4(0.0);
    vec2 source = inverse(orientation) * (t * shown) / stored + 0.5;
    vec4 color = texture(contentTexture, source);
    if (u.bands.z > 1.5) color.rgb *= color.a;
    return color * u.params.y;
}
#endif

vec4 surfaceColor(vec2 p, int marker) {
    if (marker == markerGrid) return gridPattern(p);
    if (marker == markerStripes) return stripePattern(canvasPoint);
    if (marker == markerLight) return vec4(1.0);
    if (marker == markerObstacles) return vec4(vec3(u.params.y), 1.0);
#if PIPELINE == 22
    if (marker == markerLayerTexture || marker == markerReflection)
        return clamp(texture(contentTexture, p), 0.0, 1.0) * u.params.y;
    return pictureColor(p);
#else
    return effectColor(p);
#endif
}

// How much of the pixel at p lies in the visible area: inside the silhouette and outside every
// cut-out (red of the clip mask), or for the obstacle mask of an emitter without origin
// (params.z = 1) outside the cut-outs alone (green).
layout(binding = 12) uniform sampler2D clipMask;
float clipCoverage(vec2 p, bool withSilhouette) {
#if CLIP
    vec2 mask = texture(clipMask, p).rg;
    return withSilhouette ? mask.r : mask.g;
#else
    return 1.0;
#endif
}

void main() {
    vec2 p = localPoint;
    int marker = MARKER >= 0 ? MARKER : int(u.mode.y + 0.5);
    vec4 color = surfaceColor(p, marker);
    if (marker == markerObstacles) {
        if (clipCoverage(p, u.params.z < 0.5) < 0.5) discard;
        fragColor = color;
        return;
    }
    fragColor = color * clipCoverage(p, true);
}
