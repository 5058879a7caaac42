/*
 * Turns the pictures linked into the program into OpenGL textures and owns them until destruction.
 * The constructor makes the blank texture first, because a base map or cloud cover that fails
 * falls back to it. Base maps go from linked bytes through the JPEG decoder to mipmapped RGBA
 * textures, while the clouds are decoded by EarthFeed and uploaded as a single channel. Slots can
 * therefore share the blank texture, which the destructor allows for. Construction and destruction
 * both make GL calls and need the context to be current.
 */
#include "earth/EarthAtlas.h"

#include "earth/EarthFeed.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

// The pictures under resources/BlueMarble, made at build time and linked in (AtlasFiles.S).
extern "C" {
// Each pair of symbols marks the first byte of a picture and the byte just past its last, so their
// difference is its length.
extern const std::uint8_t velmo_atlas_day[], velmo_atlas_day_end[];
extern const std::uint8_t velmo_atlas_night[], velmo_atlas_night_end[];
extern const std::uint8_t velmo_atlas_normal[], velmo_atlas_normal_end[];
extern const std::uint8_t velmo_atlas_specular[], velmo_atlas_specular_end[];
extern const std::uint8_t velmo_atlas_clouds[], velmo_atlas_clouds_end[];
}

namespace velmo {

namespace {

constexpr int maxSide = 4'096;

// The error handler gets a pointer to the manager and casts it to the whole struct, so the manager
// must remain the first member.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// RGBA pixels of a JPEG, or nothing.
bool decodeJpeg(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& rgba, int& width,
                int& height) {
    if (bytes.empty()) return false;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's own handler ends the process on a fatal error, and a replacement must not return;
    // this one jumps back to the setjmp below.
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1);
    };
    std::vector<std::uint8_t> row;
    // Set before the first libjpeg call that can fail, so that errors from there on land here. The
    // struct starts zeroed, which lets it be destroyed even if creating it failed.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Checked from the header alone, before pixels are allocated: the largest picture let through
    // takes 4,096 × 4,096 × 4 bytes, or 64 MiB.
    if (info.image_width == 0 || info.image_width > maxSide || info.image_height > maxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    while (info.output_scanline < info.output_height) {
        // Each row is decoded straight into its place; the read advances output_scanline, which
        // ends the loop.
        JSAMPROW line = rgba.data() + std::size_t(info.output_scanline) * std::size_t(width) * 4;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The length of a full mipmap chain: 4,096 by 2,048 halves twelve times to reach 1, so with the
// base it has 13 levels.
int levels(int width, int height) {
    int n = 1;
    for (int side = std::max(width, height); side > 1; side /= 2)
        ++n;
    return n;
}

void label(GLuint texture, const std::string& name) {
    const std::string text = "Velmo · earth " + name;
    glObjectLabel(GL_TEXTURE, texture, GLsizei(text.size()), text.data());
}

// Gives 0 when the picture is absent or can't be decoded, which the constructor turns into the
// blank texture.
GLuint baseMap(std::string_view name) {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (!decodeJpeg(EarthAtlas::file(std::string(name) + ".jpg"), rgba, width, height)) return 0;
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, levels(width, height), GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glGenerateTextureMipmap(texture);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Sampling joins up across the left and right edges, where the map closes round the globe, but
    // stops at the top and bottom rows.
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    label(texture, std::string(name));
    return texture;
}

} // namespace

std::span<const std::uint8_t> EarthAtlas::file(std::string_view name) {
    const auto span = [](const std::uint8_t* begin, const std::uint8_t* end) {
        return std::span<const std::uint8_t>(begin, std::size_t(end - begin));
    };
    if (name == "day.jpg") return span(velmo_atlas_day, velmo_atlas_day_end);
    if (name == "night.jpg") return span(velmo_atlas_night, velmo_atlas_night_end);
    if (name == "normal.jpg") return span(velmo_atlas_normal, velmo_atlas_normal_end);
    if (name == "specular.jpg") return span(velmo_atlas_specular, velmo_atlas_specular_end);
    if (name == "clouds.png") return span(velmo_atlas_clouds, velmo_atlas_clouds_end);
    return {};
}

GLuint EarthAtlas::texture(std::span<const std::uint8_t> bytes, int width, bool mipmaps) {
    if (width <= 0) return 0;
    // Bytes after the last whole row are ignored: 10 bytes at width 4 make 2 rows. Fewer bytes
    // than one row give height 0 and no texture.
    const int height = int(bytes.size() / std::size_t(width));
    if (height <= 0 || width > 16'384 || height > 16'384) return 0;
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    if (!texture) return 0;
    // This storage can't grow later, so the levels that the mipmaps will fill are reserved now.
    glTextureStorage2D(texture, mipmaps ? levels(width, height) : 1, GL_R8, width, height);
    // Rows are packed without padding; with an alignment of 4, a width such as 1 or 6 would be
    // read with gaps between rows. The setting outlasts the call, so it is put back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) {
        glGenerateTextureMipmap(texture);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

EarthAtlas::EarthAtlas() {
    const std::uint8_t zero = 0;
    blank = texture(std::span(&zero, 1), 1);
    label(blank, "blank");
    const char* names[] = {"day", "night", "normal", "specular"};
    for (std::size_t i = 0; i < base.size(); ++i) {
        const GLuint map = baseMap(names[i]);
        base[i] = map ? map : blank;
    }
    clouds = blank;
    // The blank texture is replaced only when both the decoding and the upload succeed.
    if (const auto built = EarthFeed::weather(file("clouds.png"), false))
        if (const GLuint made = texture(built->bytes, built->width, true)) {
            clouds = made;
            label(clouds, "built-in clouds");
        }
}

EarthAtlas::~EarthAtlas() {
    // The blank texture is listed once, however many slots refer to it.
    std::vector<GLuint> names{blank};
    for (const GLuint map : base)
        if (map != blank) names.push_back(map);
    if (clouds != blank) names.push_back(clouds);
    glDeleteTextures(GLsizei(names.size()), names.data());
}

} // namespace velmo
