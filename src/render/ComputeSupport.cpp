/*
 * Creates GPU objects through direct state access and sets up full-target passes. The creating
 * functions check their result and return an empty name on failure, so callers test the name
 * instead of catching an exception. Both ways of beginning a pass go through one shared state
 * setup and differ only in what happens to the old pixels.
 */
#include "render/ComputeSupport.h"

#include <algorithm>
#include <bit>
#include <string>

namespace velmo::gl {

int mipLevels(int width, int height) {
    // The bit width of the longer side is the number of halvings down to 1, plus one: 1920 × 1080
    // gives 11. The 1 in the list keeps a zero or negative size at one level.
    return std::bit_width(unsigned(std::max({width, height, 1})));
}

TextureName texture(GLenum format, int width, int height, int levels, std::string_view name) {
    if (width <= 0 || height <= 0 || !fitsTexture(width, height)) return {};
    GLuint made = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &made);
    TextureName texture(made);
    if (!texture) return {};
    glTextureStorage2D(made, levels, format, width, height);
    // A failed allocation is reported only as a GL error, so the width is read back: without
    // storage it does not match.
    GLint madeWidth = 0;
    glGetTextureLevelParameteriv(made, 0, GL_TEXTURE_WIDTH, &madeWidth);
    if (madeWidth != width) return {};
    glTextureParameteri(made, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTextureParameteri(made, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(made, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(made, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    label(GL_TEXTURE, made, name);
    return texture;
}

FramebufferName framebuffer(GLuint texture, std::string_view name) {
    GLuint made = 0;
    glCreateFramebuffers(1, &made);
    FramebufferName framebuffer(made);
    if (!framebuffer) return {};
    glNamedFramebufferTexture(made, GL_COLOR_ATTACHMENT0, texture, 0);
    if (glCheckNamedFramebufferStatus(made, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return {};
    label(GL_FRAMEBUFFER, made, name);
    return framebuffer;
}

BufferName storage(std::size_t bytes, std::string_view name) {
    GLuint made = 0;
    glCreateBuffers(1, &made);
    BufferName buffer(made);
    if (!buffer) return {};
    // GL refuses a buffer of zero bytes, so the minimum also lets an empty request succeed.
    const auto size = GLsizeiptr(std::max<std::size_t>(bytes, 16));
    glNamedBufferStorage(made, size, nullptr, GL_DYNAMIC_STORAGE_BIT);
    GLint64 allocated = 0;
    glGetNamedBufferParameteri64v(made, GL_BUFFER_SIZE, &allocated);
    if (allocated != size) return {};
    // Storage made from a null pointer has undefined contents; this one zero is repeated over the
    // whole buffer.
    const GLuint zero = 0;
    glClearNamedBufferData(made, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
    label(GL_BUFFER, made, name);
    return buffer;
}

VertexArrayName vertexArray(std::string_view name) {
    GLuint made = 0;
    glCreateVertexArrays(1, &made);
    VertexArrayName array(made);
    if (array) label(GL_VERTEX_ARRAY, made, name);
    return array;
}

namespace {

// The scissor test and the colour mask also limit glClear, so this has to run before the clear in
// beginPass.
void passState(GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace

void beginPass(GLuint framebuffer, int width, int height, std::array<float, 4> clear) {
    passState(framebuffer, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

void beginPass(GLuint framebuffer, int width, int height) {
    passState(framebuffer, width, height);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    // The old pixels are undefined from here on, so any pixel the pass leaves out holds garbage.
    // Naming attachment 0 requires a framebuffer object, not the default framebuffer 0.
    glInvalidateNamedFramebufferData(framebuffer, 1, &colour);
}

DebugGroup::DebugGroup(std::string_view name) {
    // The length is passed along, so the name need not end in a null character.
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, GLsizei(name.size()), name.data());
}

DebugGroup::~DebugGroup() {
    // Pops whichever group was pushed last, so groups must end in the reverse order of their
    // start, as scoped objects do.
    glPopDebugGroup();
}

} // namespace velmo::gl
