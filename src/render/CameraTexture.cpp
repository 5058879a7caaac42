/*
 * Checks a pixel buffer's claimed layout against its actual bytes, then copies the pixels into an
 * immutable single-level texture owned by the returned object.
 */
#include "render/CameraTexture.h"

#include <cstdint>

namespace velmo {

std::optional<CameraTexture> CameraTexture::make(const PixelBuffer& buffer) {
    if (buffer.width <= 0 || buffer.height <= 0) return std::nullopt;
    // Four bytes a pixel overflows an int for widths the buffer may claim: compare in 64 bits.
    if (std::int64_t(buffer.bytesPerRow) < 4 * std::int64_t(buffer.width) || buffer.bytesPerRow % 4 != 0)
        return std::nullopt;
    // The last row must be present in full, padding included.
    if (buffer.bytes.size() < std::size_t(buffer.bytesPerRow) * std::size_t(buffer.height))
        return std::nullopt;
    if (!gl::fitsTexture(buffer.width, buffer.height)) return std::nullopt;

    CameraTexture result;
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    if (!name) return std::nullopt;
    // Ownership is taken at once, so the texture is deleted with the result.
    result.texture_.reset(name);
    result.width_ = buffer.width;
    result.height_ = buffer.height;
    result.straightAlpha_ = buffer.straightAlpha;
    glTextureStorage2D(name, 1, GL_RGBA8, buffer.width, buffer.height);
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is in pixels, hence the multiple-of-four check above: 448 bytes a row is 112
    // pixels, so a picture 100 wide skips 12 at each row's end.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, buffer.bytesPerRow / 4);
    glTextureSubImage2D(name, 0, 0, 0, buffer.width, buffer.height, GL_BGRA, GL_UNSIGNED_BYTE,
                        buffer.bytes.data());
    // Unpack state belongs to the context and would skew later uploads if left set.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::label(GL_TEXTURE, name, "Velmo · camera picture");
    return result;
}

} // namespace velmo
