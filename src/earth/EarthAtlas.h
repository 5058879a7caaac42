#pragma once
// The globe's fixed textures: the four base maps (day, night, normal, specular), the built-in
// cloud cover shown until live clouds arrive, and a blank texture for every slot left empty.
// Made on the GL thread by the first globe draw from the pictures built into the program.

#include <array>
#include <cstdint>
#include <epoxy/gl.h>
#include <span>
#include <string_view>

namespace velmo {

class EarthAtlas {
public:
    // Builds everything now: the renderer's context must be current. A picture that is missing or
    // can't be decoded leaves its slot blank.
    EarthAtlas();
    ~EarthAtlas();
    EarthAtlas(const EarthAtlas&) = delete;
    EarthAtlas& operator=(const EarthAtlas&) = delete;

    // A single-channel 8-bit texture `width` wide and bytes ÷ width high, row 0 first, with a full
    // mipmap chain when asked; 0 when it can't be made.
    static GLuint texture(std::span<const std::uint8_t> bytes, int width, bool mipmaps = false);

    // The pictures built into the program by name ("day.jpg", …, "clouds.png"); empty when absent.
    static std::span<const std::uint8_t> file(std::string_view name);

    std::array<GLuint, 4> base{}; // day, night, normal, specular: RGBA8, mipmapped
    GLuint clouds = 0;            // the built-in cloud cover, 2,048 × 1,024
    GLuint blank = 0;             // 1 × 1, value 0
};

} // namespace velmo
