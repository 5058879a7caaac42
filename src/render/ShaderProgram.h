#pragma once
// Compiling and linking GL programs from the embedded sources. Failures carry a readable reason
// with the compiler's log, its source references turned back into shader file paths.

#include "render/ShaderFiles.h"

#include <epoxy/gl.h>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo {

// Creating the renderer failed; what() says why.
class RendererError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A GL object name deleted with the owner; moves, never copies.
template<void (*destroy)(GLuint)> class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : name_(name) {}
    GlName(GlName&& other) noexcept : name_(other.release()) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    GLuint release() {
        const GLuint name = name_;
        name_ = 0;
        return name;
    }
    void reset(GLuint name = 0) {
        if (name_) destroy(name_);
        name_ = name;
    }

private:
    GLuint name_ = 0;
};

namespace gl {
void deleteShader(GLuint name);
void deleteProgram(GLuint name);
void deleteBuffer(GLuint name);
void deleteTexture(GLuint name);
void deleteFramebuffer(GLuint name);
void deleteVertexArray(GLuint name);

// Names an object for GL debuggers and driver messages.
void label(GLenum identifier, GLuint name, std::string_view text);
// Whether a texture of this size is within the driver's limit.
bool fitsTexture(int width, int height);
} // namespace gl

using ShaderName = GlName<gl::deleteShader>;
using ProgramName = GlName<gl::deleteProgram>;
using BufferName = GlName<gl::deleteBuffer>;
using TextureName = GlName<gl::deleteTexture>;
using FramebufferName = GlName<gl::deleteFramebuffer>;
using VertexArrayName = GlName<gl::deleteVertexArray>;

// One stage from the embedded file at `path` with `prelude` after its version line.
// Throws RendererError when the file is missing or does not compile.
ShaderName compileShader(GLenum stage, std::string_view path, std::string_view prelude = {},
                         std::span<const ShaderFile> files = embeddedShaders());

// Links the stages into a program labelled `label`; throws RendererError when linking fails.
ProgramName linkProgram(GLuint vertex, GLuint fragment, std::string_view label);
// The same for any set of stages (a vertex, geometry and fragment stage).
ProgramName linkProgram(std::initializer_list<GLuint> stages, std::string_view label);

// The compute program of the embedded file at `path`, labelled `label`; throws RendererError
// when it is missing or does not compile or link.
ProgramName computeProgram(std::string_view path, std::string_view label,
                           std::span<const ShaderFile> files = embeddedShaders());
// The program of two embedded stages, labelled `label`; throws as above.
ProgramName renderProgram(std::string_view vertex, std::string_view fragment, std::string_view label,
                          std::span<const ShaderFile> files = embeddedShaders());

} // namespace velmo
