// Hashing, noise, rotation, distance and colour: the pure helpers the looks, the backgrounds, the
// particles and the simulations share.
const float PI = 3.14159265358979;
const float TAU = 6.28318530717959;

float hash11(float p) {
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}
float hash21(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
vec2 hash22(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.xx + p3.yz) * p3.zy);
}

// Integer hash (PCG), and floats 0..1 from it.
uint pcg(uint v) {
    uint state = v * 747796405u + 2891336453u;
    uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return (word >> 22u) ^ word;
}
float random(uint a, uint b) { return float(pcg(a ^ pcg(b + 0x9e3779b9u)) & 0x00ffffffu) / 16777216.0; }

// Smooth value noise in 0..1.
float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash21(i), hash21(i + vec2(1, 0)), w.x), mix(hash21(i + vec2(0, 1)), hash21(i + vec2(1, 1)), w.x), w.y);
}

// Gradient noise in -1..1.
float gradientNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 w = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    vec2 g00 = hash22(i) * 2.0 - 1.0, g10 = hash22(i + vec2(1, 0)) * 2.0 - 1.0;
    vec2 g01 = hash22(i + vec2(0, 1)) * 2.0 - 1.0, g11 = hash22(i + vec2(1, 1)) * 2.0 - 1.0;
    float a = dot(g00, f), b = dot(g10, f - vec2(1, 0)), c = dot(g01, f - vec2(0, 1)), d = dot(g11, f - vec2(1, 1));
    return 1.4 * mix(mix(a, b, w.x), mix(c, d, w.x), w.y);
}

// Fractal sum of gradient noise, octaves 1..8.
float fbm(vec2 p, int octaves) {
    float sum = 0.0, amplitude = 0.5;
    mat2 turn = mat2(0.8, 0.6, -0.6, 0.8);
    for (int i = 0; i < 8; ++i) {
        if (i >= octaves) break;
        sum += amplitude * gradientNoise(p);
        p = turn * p * 2.03 + 17.1;
        amplitude *= 0.5;
    }
    return sum;
}

mat2 rotation(float angle) {
    float c = cos(angle), s = sin(angle);
    return mat2(c, s, -s, c);
}

// A smooth swirling field without divergence: the curl of a sum of travelling waves.
float stream(vec2 p, float t) {
    return sin(p.x * 3.1 + t * 0.7 + sin(p.y * 2.3 - t * 0.4)) + sin(p.y * 3.7 - t * 0.5 + sin(p.x * 1.9 + t * 0.3)) +
           0.5 * sin((p.x + p.y) * 6.3 + t * 1.1);
}
vec2 swirl(vec2 p, float t) {
    const float h = 0.01;
    float s = stream(p, t);
    return vec2(stream(p + vec2(0.0, h), t) - s, s - stream(p + vec2(h, 0.0), t)) / h;
}

// Distance from p to the segment a-b.
float segmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-12), 0.0, 1.0);
    return length(pa - ba * h);
}

// Cosine palette.
vec3 palette(float t, vec3 a, vec3 b, vec3 c, vec3 d) { return a + b * cos(TAU * (c * t + d)); }
