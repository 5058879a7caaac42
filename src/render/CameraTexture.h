#pragma once
// A camera or media picture on the GPU: the pixel buffer's BGRA rows uploaded into an RGBA8
// texture (row 0 the top), for fragment texture 0 of a content draw.

#include "media/PixelBuffer.h"
#include "render/ShaderProgram.h"

#include <optional>

namespace velmo {

class CameraTexture {
public:
    // The buffer's picture as a texture; none when the buffer is empty or inconsistent (rows
    // shorter than the width, fewer bytes than the rows claim) or larger than the GPU allows.
    static std::optional<CameraTexture> make(const PixelBuffer& buffer);

    GLuint texture() const { return texture_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The picture's alpha is not premultiplied into its colour.
    bool straightAlpha() const { return straightAlpha_; }

private:
    CameraTexture() = default;
    TextureName texture_;
    int width_ = 0;
    int height_ = 0;
    bool straightAlpha_ = false;
};

} // namespace velmo
