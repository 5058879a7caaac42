#pragma once
// The liquid glass background: three rings of glass in a small 3D scene. Each frame draws the
// rings as tessellated meshes into a 4× multisampled half-float target; each ring's surface
// looks up a cube map (its probe) in which the other two rings were drawn, and the probes are
// redrawn at most fifteen times a second. An encode pass and an anti-aliasing pass then make
// the surface's 8-bit picture.

#include "render/ComputeSupport.h"
#include "render/ProjectBackgrounds.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The block each ring is drawn with, at uniform binding 0 of the two 3D passes (std140; see
// shaders/backgrounds/glass.glsl).
struct GlassRingUniforms {
    Float4 shape;  // the drawn ring's shape
    Float4 place;  // the drawn ring's place
    Float4 motion; // time mod 15, the ring's phase, wobble, wobble
    Float4 grid;   // grid columns, rows, aspect of the picture, 0
    Float4 eye;    // a probe: its own ring's place x, y, z, 1; the picture: 0, 0, 0, 1 + onset / 2
};
static_assert(sizeof(GlassRingUniforms) == 80);

// The GPU targets of one surface's glass, at the surface's output size.
class GlassTargets {
public:
    static constexpr int probeSize = 256, probeLevels = 9, samples = 4;

    // All targets, or nothing when one cannot be made.
    static std::unique_ptr<GlassTargets> make(int width, int height);

    std::array<TextureName, 3> probes; // cube maps, RGBA16F, 256² a face, 9 levels
    TextureName probeDepth;            // cube map, 32-bit float depth, shared by the probe passes
    std::array<FramebufferName, 3> probeFramebuffers; // all six faces of each probe (layered)
    TextureName colour;                               // multisampled RGBA16F
    TextureName depth;                                // multisampled 32-bit float depth
    FramebufferName scene;                            // colour and depth
    TextureName resolved;                             // RGBA16F, the scene resolved
    FramebufferName resolvedFramebuffer;
    std::optional<RenderTarget> encoded; // 8-bit, luma in alpha
    std::optional<float> captured;       // when the probes were last drawn
    int width = 0, height = 0;
};

class BackgroundGlass {
public:
    struct Ring {
        Float4 place;
        Float4 shape;
        float phase;
    };
    static const std::array<Ring, 3> rings;

    static constexpr int surfaceColumns = 384, surfaceRows = 64;
    static constexpr int probeColumns = 160, probeRows = 48;

    // How the probe pass sends each instance to its cube face: from the vertex stage when the
    // driver allows it, else through a geometry stage.
    enum class Layering { vertex, geometry };
    static Layering layering();

    // The indices of a grid of columns × rows quads over (columns + 1) × (rows + 1) vertices
    // numbered row by row, two triangles a quad.
    static std::vector<std::uint16_t> grid(int columns, int rows);
    // Whether the probes must be drawn at `time`: never drawn yet, or drawn 1/15 s or more
    // away (either way).
    static bool probesDue(std::optional<float> captured, float time);
    // The two rings probe `probe` sees.
    static std::array<int, 2> reflected(int probe);
    // The block for drawing `ring` from the frame's block: into the probe of ring `probe`, or
    // (none) into the picture.
    static GlassRingUniforms ringUniforms(int ring, const ProjectBackgrounds::Uniforms& frame,
                                          std::optional<int> probe);
    // The shader files the glass programs are built from.
    static std::span<const std::string_view> files();

    explicit BackgroundGlass(Layering layering = BackgroundGlass::layering());
    ~BackgroundGlass();

    // Draws a frame of the glass into `output`, its two full-target passes through `programs`;
    // false when a program or target is missing.
    bool draw(ProjectBackgrounds& programs, GlassTargets& targets, const RenderTarget& output,
              const ProjectBackgrounds::Uniforms& frame);
    // Draws `drawn` into all six faces of probe `probe` and regenerates its mipmaps.
    bool drawProbe(GlassTargets& targets, int probe, std::span<const GlassRingUniforms> drawn);

    // The two 3D programs, built once; 0 when they do not build (remembered), with the reason
    // in `failure`.
    GLuint probeProgram(std::string* failure = nullptr);
    GLuint surfaceProgram(std::string* failure = nullptr);

private:
    struct Grid {
        BufferName indices;
        VertexArrayName array;
        GLsizei count = 0;
    };
    struct Program {
        ProgramName name;
        std::string failure;
        bool tried = false;
    };

    const Grid* gridOf(int columns, int rows);
    template<class Build> static GLuint built(Program& program, std::string* failure, Build&& build);

    Layering layering_;
    std::map<int, Grid> grids_;
    Program probe_, surface_;
    gl::UniformRing<GlassRingUniforms> ringBlocks_{32, "Velmo · glass rings"};
};

} // namespace velmo
