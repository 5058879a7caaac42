// pbFollowerSegment: one segment as a quad of four strip vertices reaching its half width to
// either side. A free end reaches as far again past the segment (a round cap); an end joined to
// the next segment of its ribbon reaches only as far as the turn between them needs, so the chain
// of quads covers the ribbon's outer bends without drawing each pixel many times over.
#include "block.glsl"
#include "follower.glsl"

layout(std430, binding = 1) readonly buffer Segments {
    Segment segments[];
};

layout(location = 0) flat out vec4 ends;
layout(location = 1) flat out int channel;

// How far past a joint the quad must reach, for a turn from direction u to v (both unit),
// at `reach` from the ribbon: reach × tan(turn / 2), a pixel more for the rasteriser, at most
// reach.
float pastJoint(vec2 u, vec2 v, float reach) {
    float c = clamp(dot(u, v), -1.0, 1.0);
    if (c <= 0.0) return reach;
    return min(reach, reach * sqrt((1.0 - c) / (1.0 + c)) + 1.0);
}

vec2 direction(vec4 e) {
    vec2 d = e.zw - e.xy;
    float l = length(d);
    return l > 1e-4 ? d / l : vec2(0.0);
}

void main() {
    int k = gl_InstanceID;
    Segment s = segments[k];
    ends = s.ends;
    channel = int(s.info.x);
    float reach = s.info.y + 1.0;
    vec2 from = s.ends.xy, to = s.ends.zw;
    vec2 t = direction(s.ends);
    float back = reach, ahead = reach;
    if (t != vec2(0.0)) {
        if (k > 0 && segments[k - 1].info.x == s.info.x && segments[k - 1].ends.zw == from) {
            vec2 before = direction(segments[k - 1].ends);
            if (before != vec2(0.0)) back = pastJoint(before, t, reach);
        }
        if (k + 1 < segments.length() && segments[k + 1].info.x == s.info.x && segments[k + 1].ends.xy == to) {
            vec2 after = direction(segments[k + 1].ends);
            if (after != vec2(0.0)) ahead = pastJoint(t, after, reach);
        }
    } else {
        t = vec2(1.0, 0.0);
    }
    vec2 n = vec2(-t.y, t.x);
    vec2 p = (gl_VertexID < 2 ? from - t * back : to + t * ahead) + n * ((gl_VertexID & 1) == 0 ? -reach : reach);
    // Output pixels, row 0 at the top.
    gl_Position = vec4(p.x * b.size.z * 2.0 - 1.0, 1.0 - p.y * b.size.w * 2.0, 0.0, 1.0);
}
