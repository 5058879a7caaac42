#pragma once
// Draws one surface effect over a full frame, headless, from the shader files on disk: a
// stand-in for the renderer's surface pass that the contact sheet and the effect tests share.
// It fills the surface block by hand, the way a layer of a plain quad surface would be built.

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace velmo::preview {

// The per-draw surface block, byte for byte as shaders/common/uniforms.glsl declares it.
struct SurfaceBlock {
    float warp[12] = {};
    float top[4] = {};
    float bottom[4] = {};
    float center[4] = {};
    float tintAspect[4] = {};
    float params[4] = {};
    float mode[4] = {};
    float starts[4] = {};
    float spans[4] = {};
    float bands[4] = {};
    float wave[16] = {};
    float echo[16] = {};
    float low[16] = {};
    float middle[16] = {};
    float upper[16] = {};
    float mapping[4] = {};
};
static_assert(sizeof(SurfaceBlock) == 528);

// A plain sound moment: what the renderer patches into the block for a reacting surface.
struct Sound {
    float level = 0, bass = 0, mid = 0, high = 0, onset = 0;
};

// The effect's values 0..21, in the document's order.
inline constexpr int effectCount = 22;
const char* effectName(int effect);
std::array<float, 3> effectTint(int effect);

// A surface as the looks see it: an unbent quad of the given aspect, default controls.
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
    std::vector<std::array<float, 2>> cuts;  // the cut array; empty = a surface without cut-outs
    int cutEntries = 0;    // mode.z: entries taken by silhouette and cut-outs
    std::array<float, 4> origin = {0, 0, 0, 0};  // starts of a growing effect
};

SurfaceBlock block(const Surface& surface);

// The sample design of the features effect, packed as the layer packs it.
void packSampleFeatures(std::vector<std::array<float, 2>>& cuts, float aspect);

// Textual include resolution: `#include "x/y.glsl"` is replaced by the file shaders/x/y.glsl.
std::string resolveIncludes(const std::string& root, const std::string& file, std::string& error);

class EffectCanvas {
public:
    // Needs a current OpenGL 4.5 core context; shaderRoot is the shaders/ folder.
    explicit EffectCanvas(std::string shaderRoot);
    ~EffectCanvas();
    EffectCanvas(const EffectCanvas&) = delete;
    EffectCanvas& operator=(const EffectCanvas&) = delete;

    // Compiles (once) the program of an effect; false with the log in error() when it fails.
    bool prepare(int effect);
    // RGBA8 pixels, row 0 at the top, of the effect over a black frame; empty on failure.
    std::vector<unsigned char> render(const Surface& surface, int width, int height);
    const std::string& error() const { return error_; }

private:
    std::string root_;
    std::string error_;
    std::map<int, GLuint> programs_;
    GLuint vao_ = 0, uniforms_ = 0, cutBuffer_ = 0;
};

} // namespace velmo::preview
