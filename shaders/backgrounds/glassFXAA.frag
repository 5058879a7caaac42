// Fast approximate anti-aliasing of the encoded picture (luma in alpha): each pixel on an edge
// is blended along the edge's direction, over a short and a long span, keeping the long one
// unless it runs past the local luma range.
#include "background.glsl"

layout(binding = 0) uniform sampler2D encoded;

void main() {
    vec2 texel = b.size.zw;
    vec2 at = gl_FragCoord.xy * texel;
    float nw = textureLod(encoded, at + vec2(-0.5, -0.5) * texel, 0.0).a;
    float ne = textureLod(encoded, at + vec2(0.5, -0.5) * texel, 0.0).a;
    float sw = textureLod(encoded, at + vec2(-0.5, 0.5) * texel, 0.0).a;
    float se = textureLod(encoded, at + vec2(0.5, 0.5) * texel, 0.0).a;
    vec4 centre = textureLod(encoded, at, 0.0);
    float m = centre.a;
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.04, hi * 0.125)) {
        outColor = vec4(centre.rgb, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * texel;
    vec3 near = 0.5 * (textureLod(encoded, at - dir / 6.0, 0.0).rgb + textureLod(encoded, at + dir / 6.0, 0.0).rgb);
    vec3 far = 0.5 * near + 0.25 * (textureLod(encoded, at - dir * 0.5, 0.0).rgb + textureLod(encoded, at + dir * 0.5, 0.0).rgb);
    float l = dot(far, vec3(0.299, 0.587, 0.114));
    outColor = vec4(l < lo || l > hi ? near : far, 1.0);
}
