/*
 * Compiles assembled shader sources and links them into labelled GL programs, and supplies the
 * deleters of the owning GL name types. Sources go through compileShader, and all the public ways
 * to make a program end in the local link. GL names are held by owners from the moment they are
 * created, so an error thrown halfway deletes what was made. A GL context must be current
 * throughout.
 */
#include "render/ShaderProgram.h"

#include "render/ShaderSource.h"

#include <algorithm>
#include <initializer_list>

namespace velmo {

namespace gl {
// GlName takes its deleter as a template argument, which must be a compile-time constant; epoxy's
// entry points are function pointers filled in at run time, hence these wrappers.
void deleteShader(GLuint name) {
    glDeleteShader(name);
}
void deleteProgram(GLuint name) {
    glDeleteProgram(name);
}
void deleteBuffer(GLuint name) {
    glDeleteBuffers(1, &name);
}
void deleteTexture(GLuint name) {
    glDeleteTextures(1, &name);
}
void deleteFramebuffer(GLuint name) {
    glDeleteFramebuffers(1, &name);
}
void deleteVertexArray(GLuint name) {
    glDeleteVertexArrays(1, &name);
}

// The explicit length lets `text` be a view without a terminating zero.
void label(GLenum identifier, GLuint name, std::string_view text) {
    glObjectLabel(identifier, name, GLsizei(text.size()), text.data());
}

bool fitsTexture(int width, int height) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return width <= largest && height <= largest;
}
} // namespace gl

namespace {

// The info log of a shader or program, through the matching pair of GL queries.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog) {
    // GL counts the terminating zero in this length and reports 0 for no log, so the buffer gets
    // at least one byte. The resize then drops the terminator: a reported length of 4 leaves 3
    // characters.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(std::max(length, 1)), '\0');
    getLog(object, GLsizei(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

} // namespace

ShaderName compileShader(GLenum stage, std::string_view path, std::string_view prelude,
                         std::span<const ShaderFile> files) {
    const AssembledShader source = assembleShader(path, prelude, files);
    if (!source.error.empty()) throw RendererError(source.error);
    ShaderName shader(glCreateShader(stage));
    if (!shader) throw RendererError("the GPU could not create a shader object");
    const char* text = source.text.c_str();
    const auto length = GLint(source.text.size());
    glShaderSource(shader.get(), 1, &text, &length);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string what = "shader \"" + std::string(path) + "\"";
        // Only the prelude's first line goes into the message, enough to tell variants of one file
        // apart.
        if (!prelude.empty()) what += " (" + std::string(prelude.substr(0, prelude.find('\n'))) + ")";
        throw RendererError(
            what + " does not compile:\n" +
            describeLog(infoLog(shader.get(), glGetShaderiv, glGetShaderInfoLog), source.files));
    }
    return shader;
}

namespace {

ProgramName link(std::initializer_list<GLuint> stages, std::string_view label) {
    ProgramName program(glCreateProgram());
    if (!program) throw RendererError("the GPU could not create a program object");
    for (const GLuint stage : stages)
        glAttachShader(program.get(), stage);
    glLinkProgram(program.get());
    // A deleted shader lives on while attached, so detaching lets the caller's owners really free
    // it. The linked program keeps its code.
    for (const GLuint stage : stages)
        glDetachShader(program.get(), stage);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok)
        throw RendererError("program \"" + std::string(label) + "\" does not link:\n" +
                            infoLog(program.get(), glGetProgramiv, glGetProgramInfoLog));
    gl::label(GL_PROGRAM, program.get(), label);
    return program;
}

} // namespace

ProgramName linkProgram(GLuint vertex, GLuint fragment, std::string_view label) {
    return link({vertex, fragment}, label);
}

ProgramName linkProgram(std::initializer_list<GLuint> stages, std::string_view label) {
    return link(stages, label);
}

ProgramName computeProgram(std::string_view path, std::string_view label, std::span<const ShaderFile> files) {
    // The shader must outlive the link; its owner deletes it on return or on a throw.
    const ShaderName compute = compileShader(GL_COMPUTE_SHADER, path, {}, files);
    return link({compute.get()}, label);
}

ProgramName renderProgram(std::string_view vertex, std::string_view fragment, std::string_view label,
                          std::span<const ShaderFile> files) {
    const ShaderName v = compileShader(GL_VERTEX_SHADER, vertex, {}, files);
    const ShaderName f = compileShader(GL_FRAGMENT_SHADER, fragment, {}, files);
    return link({v.get(), f.get()}, label);
}

} // namespace velmo
