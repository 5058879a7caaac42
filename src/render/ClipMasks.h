#pragma once
// The clip of every surface with a silhouette or cut-outs, drawn once into a coverage mask in the
// surface's own unit square and sampled by its draws, so a draw's clip costs the same whatever the
// number of points. Red is the visible area (inside the silhouette, outside every cut-out), green
// the area outside the cut-outs alone (the obstacle mask of an emitter without origin). Each
// polygon is filled with the even-odd rule by stencil-then-cover into a multisampled picture,
// which resolves into the mask.
//
// A mask is made at the surface's size on the target it is drawn into, and kept while the layer's
// clip entries and that size stay the same: memory is two bytes per pixel of the surface, per
// target size it was drawn at in the last few frames.

#include "render/Layer.h"
#include "render/ShaderProgram.h"
#include "support/Uuid.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace velmo {

// Frames a layer's GPU state (its clip masks, the renderer's cut arrays, bent meshes and softened
// looks) is kept while the layer is not drawn.
inline constexpr std::uint64_t unusedLifetime = 600;

class ClipMasks {
public:
    // Builds the fill program; throws RendererError when it cannot be made.
    ClipMasks();

    // The mask of `layer` for a draw into a target of `target` pixels, made or remade as needed,
    // or 0 when the layer has no silhouette or cut-outs or the GPU cannot make the mask. `cuts` is
    // a storage buffer holding the layer's cut array (`layer.cuts`, as the surface draws read it).
    // `frame` counts the renderer's frames; masks unused for a while go. Leaves the framebuffer,
    // program, viewport, stencil state and storage binding 0 changed.
    GLuint mask(const Layer& layer, GLuint cuts, std::array<int, 2> target, std::uint64_t frame);

    // The mask's size in pixels for a surface at `warp` on a target of `target` pixels.
    static std::array<int, 2> maskSize(const std::array<Float4, 3>& warp, std::array<int, 2> target);

    // Drops the masks of layers not drawn since `frame` − unusedLifetime.
    void prune(std::uint64_t frame);

private:
    struct Mask {
        std::vector<Vec2f> entries; // the silhouette and cut-out blocks it was drawn from
        std::array<int, 2> size{};
        TextureName texture;
        std::uint64_t used = 0;
    };

    bool draw(Mask& mask, GLuint cuts);

    ProgramName program_;
    VertexArrayName vertexArray_;
    int samples_ = 1;
    std::map<Uuid, std::vector<Mask>> masks_;
};

} // namespace velmo
