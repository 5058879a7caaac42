// What the follower's passes share: the segment list the CPU model makes (two vectors a segment,
// in output pixels: from and to; ribbon index and half width), and the distance targets' clear
// value, which stands for "no ribbon near".
struct Segment {
    vec4 ends; // from x, from y, to x, to y
    vec4 info; // ribbon 0 ... 14, half width, 0, 0
};

const float FAR = 10000.0;
