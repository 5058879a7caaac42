#pragma once
// The per-draw uniform block of a surface, byte for byte the std140 block `Surface` of
// shaders/common/uniforms.glsl. Every member is made of 16-byte float vectors, so the C++ layout
// has no padding of its own: a 3 × 3 matrix is three padded columns, 16 floats are four vectors.

#include <array>
#include <cstddef>

namespace velmo {

// One std140 vec4 (or a padded vec3 or matrix column).
struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;

    float& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    bool operator==(const Float4&) const = default;
};

// Sixteen floats declared `vec4[4]` in the shaders (a std140 float[16] would take 256 bytes);
// element k is component k % 4 of vector k / 4, the shaders' PACKED16(a, k).
struct Float16 {
    std::array<Float4, 4> vectors{};

    float& operator[](std::size_t k) { return vectors[k / 4][k % 4]; }
    float operator[](std::size_t k) const { return vectors[k / 4][k % 4]; }
    bool operator==(const Float16&) const = default;
};

struct alignas(16) Uniforms {
    std::array<Float4, 3> warp{}; // unit square -> normalised output, columns (x, y, z, padding)
    Float4 top{};                 // bend offsets 0 and 1
    Float4 bottom{};              // bend offsets 2 and 3
    Float4 center{};              // bend offset 4, z = sphere spin
    Float4 tintAspect{};          // tint rgb, aspect
    Float4 params{};              // effect time, intensity, sound level, bass
    Float4 mode{};                // mesh cells, pass marker, silhouette and cut entries, detail
    Float4 starts{};              // trace starts, growth origin, sun direction or texel size
    Float4 spans{};               // trace spans, globe layer weights or feature style
    Float4 bands{};               // mid, high, attacks (or camera and media flags), extra textures
    Float16 wave{};               // waveform; media: first vector = picture orientation
    Float16 echo{};               // recent driving signal, newest first
    Float16 low{};                // recent bass
    Float16 middle{};             // recent mids
    Float16 upper{};              // recent treble
    Float4 mapping{};             // projection, half arc, longitude, latitude (radians)

    bool operator==(const Uniforms&) const = default;
};

static_assert(sizeof(Float4) == 16 && sizeof(Float16) == 64);
static_assert(sizeof(Uniforms) == 528 && alignof(Uniforms) == 16);

} // namespace velmo
