// The per-draw block of a surface (std140, 528 bytes), shared by every surface program, and the
// cut array. The C++ side is render/Uniforms.h; a test checks that both agree on every offset.
layout(std140, binding = 0) uniform Surface {
    mat3 warp;        // unit square -> normalised output, three padded columns
    vec4 top;         // bend offsets 0 and 1
    vec4 bottom;      // bend offsets 2 and 3
    vec4 center;      // bend offset 4, z = sphere spin
    vec4 tintAspect;  // tint rgb, aspect
    vec4 params;      // effect time, intensity, sound level, bass
    vec4 mode;        // x = mesh cells (1 or 32), y = pass marker, z = silhouette and cut entries, w = detail
    vec4 starts;      // trace starts, growth origin, sun direction, or texel size
    vec4 spans;       // trace spans, globe layer weights, or feature style
    vec4 bands;       // mid, high, attacks (or camera and media flags), w = extra textures bound
    vec4 wave[4];     // 16-point waveform; media: wave[0] = picture orientation
    vec4 echo[4];     // recent driving signal, newest first
    vec4 low[4];      // recent bass
    vec4 middle[4];   // recent mids
    vec4 upper[4];    // recent treble
    vec4 mapping;     // projection, half arc, longitude, latitude (radians)
} u;

// The cut array: silhouette and cut-out blocks, then packed feature paths.
layout(std430, binding = 1) readonly buffer Cuts {
    vec2 cuts[];
};

// Fragment textures.
layout(binding = 0) uniform sampler2D contentTexture;
layout(binding = 1) uniform sampler2D earthDay;
layout(binding = 2) uniform sampler2D earthNight;
layout(binding = 3) uniform sampler2D earthNormal;
layout(binding = 4) uniform sampler2D earthSpecular;
layout(binding = 5) uniform sampler2D earthClouds;
layout(binding = 6) uniform sampler2D earthStorms;
layout(binding = 7) uniform sampler2D earthFires;
layout(binding = 8) uniform sampler2D earthLightning;
layout(binding = 9) uniform sampler2D simulationLight;
layout(binding = 10) uniform sampler2D simulationHeat;
layout(binding = 11) uniform sampler2D reflectionTexture;

// One of 16 packed floats (wave, echo, low, middle, upper), element k of 0..15.
#define PACKED16(a, k) (a[(k) >> 2][(k) & 3])
