/*
 * Makes an offscreen picture in two steps, texture first and then the framebuffer around it, and
 * gives nothing if either fails.
 */
#include "render/RenderTarget.h"

#include "render/ComputeSupport.h"

namespace velmo {

std::optional<RenderTarget> RenderTarget::make(int width, int height, bool mipmaps, std::string_view label,
                                               GLenum format) {
    RenderTarget target;
    // With a single level, mipmapped() answers false and the full-size picture is all there is.
    target.levels_ = mipmaps ? gl::mipLevels(width, height) : 1;
    target.texture_ = gl::texture(format, width, height, target.levels_, label);
    if (!target.texture_) return std::nullopt;
    target.framebuffer_ = gl::framebuffer(target.texture_.get(), label);
    if (!target.framebuffer_) return std::nullopt;
    target.width_ = width;
    target.height_ = height;
    return target;
}

} // namespace velmo
