#pragma once
// An offscreen picture the renderer draws into: a texture (RGBA8 unless asked otherwise; row 0 is
// the top of the picture) with its framebuffer. Views present the texture; thumbnails read it back.

#include "render/ShaderProgram.h"

#include <optional>
#include <string_view>

namespace velmo {

class RenderTarget {
public:
    // A target of width × height pixels, with a full mipmap chain when asked; nothing when the
    // size is not positive or the GPU cannot make a complete framebuffer of it.
    static std::optional<RenderTarget> make(int width, int height, bool mipmaps = false,
                                            std::string_view label = "Velmo · target",
                                            GLenum format = GL_RGBA8);

    GLuint texture() const { return texture_.get(); }
    GLuint framebuffer() const { return framebuffer_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmapped() const { return levels_ > 1; }

private:
    RenderTarget() = default;
    TextureName texture_;
    FramebufferName framebuffer_;
    int width_ = 0;
    int height_ = 0;
    int levels_ = 1;
};

} // namespace velmo
