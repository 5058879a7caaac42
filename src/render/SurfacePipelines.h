#pragma once
// The 23 surface programs and the bend mesh they draw. Program n pairs the shared vertex stage
// (shaders/surface.vert) with the fragment stage (shaders/surface.frag) compiled with
// `#define PIPELINE n`: 0 to 21 draw the effect of that value, 22 draws textured content. The
// blend state of every surface draw is premultiplied source-over.
//
// Those 23 read the pass marker from the uniform block and clip every draw (a draw without a clip
// binds a fully covering mask). A draw also has a specialised program, compiled the first time it
// is asked for, that knows its pass marker and whether it clips, so it pays for no branch it never
// takes; when one cannot be made, the general program serves.

#include "document/Effect.h"
#include "render/ShaderProgram.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace velmo {

class SurfacePipelines {
public:
    // The program of camera, media, particle and background pictures, after one per effect.
    static constexpr int content = int(allEffects.size());
    static constexpr int count = content + 1;
    static constexpr int meshSide = 33; // vertices per side of the 32 × 32 cell bend mesh
    static constexpr int meshIndexCount = 32 * 32 * 6;

    // The bend mesh: for every cell (row r, column c, rows outer), a = r × 33 + c, the indices
    // a, a + 1, a + 33 and a + 33, a + 1, a + 34.
    static std::array<std::uint16_t, meshIndexCount> meshIndices();

    // Compiles and links every program from `files`, then makes the mesh; throws RendererError
    // naming the shader file or program that failed.
    explicit SurfacePipelines(std::span<const ShaderFile> files = embeddedShaders());

    GLuint program(int index) const { return programs_[std::size_t(index)].get(); }
    // The program of `index` for draws with pass marker `marker` that clip or not.
    GLuint program(int index, int marker, bool clipped);

    // Binds the state every surface draw shares: the program of `index` for `marker` and
    // `clipped`, the premultiplied blend and the mesh's vertex array.
    void use(int index, int marker, bool clipped);
    // Draws one surface: a four-vertex strip, or the bend mesh when it has `cells` > 1 per side.
    void draw(float cells) const;

private:
    std::span<const ShaderFile> files_;
    ShaderName vertex_;
    std::array<ProgramName, count> programs_;
    std::map<std::tuple<int, int, bool>, ProgramName> specialised_; // 0 where linking failed
    BufferName mesh_;
    VertexArrayName vertexArray_;
};

} // namespace velmo
