/*
 * Builds the GL programs and the index buffer for drawing surfaces. The constructor compiles one
 * vertex shader and links it with a fragment shader per index, so the general programs exist
 * before the first draw. Calling `use` picks a program, compiling a specialised one on first
 * request, and binds blend state and vertex array; `draw` relies on that state and must follow it.
 */
#include "render/SurfacePipelines.h"

#include "document/FeatureDesign.h"

#include <string>

namespace velmo {

namespace {

// The program's constants that the shaders share with the code, ahead of each program's own.
std::string prelude(int index) {
    return "#define PIPELINE " + std::to_string(index) + "\n#define FEATURE_REACH " +
           std::to_string(FeatureDesign::reach) + "\n";
}

} // namespace

// The highest index is 31 × 33 + 31 + 34 = 1088, the last of 33 × 33 vertices, so 16 bits are
// enough.
std::array<std::uint16_t, SurfacePipelines::meshIndexCount> SurfacePipelines::meshIndices() {
    std::array<std::uint16_t, meshIndexCount> indices{};
    std::size_t k = 0;
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            const int a = row * meshSide + column;
            for (int index : {a, a + 1, a + meshSide, a + meshSide, a + 1, a + meshSide + 1})
                indices[k++] = std::uint16_t(index);
        }
    }
    return indices;
}

SurfacePipelines::SurfacePipelines(std::span<const ShaderFile> files)
    : files_(files), vertex_(compileShader(GL_VERTEX_SHADER, "surface.vert", {}, files)) {
    // Each fragment shader lives only until its program is linked. The vertex shader and `files_`
    // are kept, because `program` compiles with them later; the storage behind the span must
    // therefore outlive this object.
    for (int index = 0; index < count; ++index) {
        const ShaderName fragment = compileShader(GL_FRAGMENT_SHADER, "surface.frag", prelude(index), files);
        programs_[std::size_t(index)] =
            linkProgram(vertex_.get(), fragment.get(), "Velmo · surface " + std::to_string(index));
    }

    const auto indices = meshIndices();
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    mesh_.reset(buffer);
    // Flags of 0 make the storage immutable: its contents can be neither mapped nor rewritten from
    // here on.
    glNamedBufferStorage(buffer, GLsizeiptr(sizeof indices), indices.data(), 0);
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    vertexArray_.reset(vertexArray);
    glVertexArrayElementBuffer(vertexArray, buffer);
    if (!buffer || !vertexArray) throw RendererError("the GPU could not make the bend mesh index buffer");
    gl::label(GL_BUFFER, buffer, "Velmo · bend mesh");
}

GLuint SurfacePipelines::program(int index, int marker, bool clipped) {
    const auto key = std::tuple(index, marker, clipped);
    auto found = specialised_.find(key);
    if (found == specialised_.end()) {
        const std::string name =
            std::to_string(index) + "/" + std::to_string(marker) + (clipped ? "/clip" : "");
        ProgramName made;
        try {
            const std::string defines = prelude(index) + "#define MARKER " + std::to_string(marker) +
                                        "\n#define CLIP " + (clipped ? "1" : "0") + "\n";
            const ShaderName fragment = compileShader(GL_FRAGMENT_SHADER, "surface.frag", defines, files_);
            made = linkProgram(vertex_.get(), fragment.get(), "Velmo · surface " + name);
        } catch (const RendererError&) {
            // The general program draws the same; only slower.
        }
        // A failed build is stored too, as an empty name, so the next draw with this key does not
        // compile again.
        found = specialised_.emplace(key, std::move(made)).first;
    }
    return found->second ? found->second.get() : program(index);
}

void SurfacePipelines::use(int index, int marker, bool clipped) {
    glUseProgram(program(index, marker, clipped));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glBindVertexArray(vertexArray_.get());
}

void SurfacePipelines::draw(float cells) const {
    // `cells` is a count held as a float, so the test sits between 1 (strip) and 2 (mesh). The
    // mesh has 32 × 32 cells whatever the count.
    if (cells > 1.5f)
        glDrawElements(GL_TRIANGLES, meshIndexCount, GL_UNSIGNED_SHORT, nullptr);
    else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace velmo
