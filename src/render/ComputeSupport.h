#pragma once
// Small GPU helpers the compute sub-engines (particles, collision fields, simulations) share:
// storage textures and buffers that report failure instead of throwing, labelled debug groups,
// and ceil-divided dispatch sizes.

#include "render/ShaderProgram.h"

#include <cstddef>
#include <string_view>

namespace velmo::gl {

// Levels of a full mipmap chain for a texture of this size.
int mipLevels(int width, int height);

// A 2D texture of `format` with `levels` levels, linear filtering (trilinear when mipmapped) and
// clamped edges; empty when the size is not positive or the GPU cannot make it.
TextureName texture(GLenum format, int width, int height, int levels, std::string_view label);
// A framebuffer drawing into level 0 of `texture`; empty when it is not complete.
FramebufferName framebuffer(GLuint texture, std::string_view label);
// A zero-filled buffer of `bytes` (at least 16) that only the GPU writes; empty on failure.
BufferName storage(std::size_t bytes, std::string_view label);

// Groups of `size` threads covering `count`.
inline GLuint groups(long count, long size) {
    return GLuint((count + size - 1) / size);
}

// Names the GPU work between construction and destruction for debuggers ("Velmo · rain").
class DebugGroup {
public:
    explicit DebugGroup(std::string_view label);
    ~DebugGroup();
    DebugGroup(const DebugGroup&) = delete;
    DebugGroup& operator=(const DebugGroup&) = delete;
};

} // namespace velmo::gl
