// pbFollowerDistance: the pixel's distance to its segment, written to the segment's ribbon
// channel (ribbon i is component i mod 4 of target i / 4) and "far" to every other; the targets
// keep the minimum, so each channel ends up holding the distance to its ribbon.
#include "follower.glsl"

layout(location = 0) flat in vec4 ends;
layout(location = 1) flat in int channel;

layout(location = 0) out vec4 distance0;
layout(location = 1) out vec4 distance1;
layout(location = 2) out vec4 distance2;
layout(location = 3) out vec4 distance3;

void main() {
    vec2 p = gl_FragCoord.xy, a = ends.xy, ab = ends.zw - ends.xy;
    float along = dot(ab, ab) > 0.0 ? clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0) : 0.0;
    vec4 mine = vec4(FAR);
    mine[channel & 3] = length(p - a - ab * along);
    int target = channel >> 2;
    distance0 = target == 0 ? mine : vec4(FAR);
    distance1 = target == 1 ? mine : vec4(FAR);
    distance2 = target == 2 ? mine : vec4(FAR);
    distance3 = target == 3 ? mine : vec4(FAR);
}
