// The resolved half-float picture into 8 bits: graded, its highlights rolled off, dithered, with
// its luma in alpha for the anti-aliasing pass.
#include "background.glsl"

layout(binding = 0) uniform sampler2D resolved;

void main() {
    finish(texelFetch(resolved, ivec2(gl_FragCoord.xy), 0).rgb);
    outColor.a = dot(outColor.rgb, vec3(0.299, 0.587, 0.114));
}
