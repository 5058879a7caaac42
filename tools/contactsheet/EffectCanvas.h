#pragma once
// Draws one surface effect over a full frame, headless, through the renderer's own surface
// programs compiled from the shader files on disk (so a look can be judged without rebuilding).
// It fills the surface block by hand, the way a layer of a plain quad surface is built; the
// contact sheet and the effect tests share it.

#include "document/Vec2.h"
#include "render/ShaderProgram.h"
#include "render/Uniforms.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace velmo::preview {


// A plain sound moment: what the renderer patches into the block for a reacting surface.
struct Sound {
    float level = 0, bass = 0, mid = 0, high = 0, onset = 0;
};

// The effect's values 0..21, in the document's order.
inline constexpr int effectCount = 22;
// The case name ("trace", "blueMarble"): file names and test labels.
const char* effectName(int effect);

// A surface as the looks see it: an unbent quad of the given aspect, default controls, the
// effect's own tint; a features surface without cuts gets the sample design.
struct Surface {
    int effect = 0;
    float aspect = 1.55f;
    float intensity = 1;
    float detail = 0.5f;
    float time = 1.3f;
    int mapping = 0;       // 0 flat, 1 sphere, 2 cylinder, 3 lying cylinder
    float halfArc = 1.5707964f;
    int style = 0;         // features: current, echo, veins
    Sound sound;
    std::vector<Vec2f> cuts;  // the cut array; empty = a surface without cut-outs
    int cutEntries = 0;    // mode.z: entries taken by silhouette and cut-outs
    std::array<float, 4> origin = {0, 0, 0, 0};  // starts of a growing effect
};

Uniforms block(const Surface& surface);

class EffectCanvas {
public:
    // Needs a current OpenGL 4.5 core context; shaderRoot is the shaders/ folder.
    explicit EffectCanvas(const std::string& shaderRoot);
    EffectCanvas(const EffectCanvas&) = delete;
    EffectCanvas& operator=(const EffectCanvas&) = delete;

    // Compiles (once) the program of an effect; false with the log in error() when it fails.
    bool prepare(int effect);
    // RGBA8 pixels, row 0 at the top, of the effect over a black frame; empty on failure.
    std::vector<unsigned char> render(const Surface& surface, int width, int height);
    const std::string& error() const { return error_; }

private:
    std::vector<std::string> paths_, texts_;
    std::vector<ShaderFile> files_;
    std::string error_;
    std::map<int, ProgramName> programs_;
    VertexArrayName vertexArray_;
    BufferName uniforms_;
};

} // namespace velmo::preview
