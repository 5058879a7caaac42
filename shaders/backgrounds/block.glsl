// The uniform block of every background pass (std140, 96 bytes; the C++ side is
// ProjectBackgrounds::Uniforms), for vertex and fragment stages alike.
layout(std140, binding = 0) uniform Background {
    vec4 size;   // width, height, 1 / width, 1 / height of the target
    vec4 clock;  // time, step count, detail 0 ... 1, share of the pixel budget rendered
    vec4 sound;  // bass, mid, high, onset, each 0 ... 1
    vec4 grade;  // colour grade rgb, sound level
    vec4 extra0; // set by the multi-pass backgrounds
    vec4 extra1;
} b;

#define TIME b.clock.x
#define DETAIL b.clock.z
#define BASS b.sound.x
#define MID b.sound.y
#define HIGH b.sound.z
#define ONSET b.sound.w
#define LEVEL b.grade.w
