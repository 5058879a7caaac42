#include "render/RenderTarget.h"

#include <algorithm>
#include <bit>
#include <string>

namespace velmo {

std::optional<RenderTarget> RenderTarget::make(int width, int height, bool mipmaps, std::string_view label) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (!gl::fitsTexture(width, height)) return std::nullopt;
    RenderTarget target;
    target.width_ = width;
    target.height_ = height;
    target.levels_ = mipmaps ? int(std::bit_width(unsigned(std::max(width, height)))) : 1;
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    target.texture_.reset(name);
    glTextureStorage2D(name, target.levels_, GL_RGBA8, width, height);
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::label(GL_TEXTURE, name, label);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    target.framebuffer_.reset(framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, name, 0);
    if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return std::nullopt;
    return target;
}

} // namespace velmo
