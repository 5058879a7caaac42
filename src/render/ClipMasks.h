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

class ClipMasks {
public:
    // Builds the fill program; throws RendererError when it cannot be made.
    ClipMasks();

    // The mask of `layer` for a draw into a target of `target` pixels, made or remade as needed,
    // or 0 when the layer has no silhouette or cut-outs or the GPU cannot make the mask. `frame`
    // counts the renderer's frames; masks unused for a while go. Leaves the framebuffer, program,
    // viewport and stencil state changed.
    GLuint mask(const Layer& layer, std::array<int, 2> target, std::uint64_t frame);

    // The mask's size in pixels for a surface at `warp` on a target of `target` pixels.
    static std::array<int, 2> maskSize(const std::array<Float4, 3>& warp, std::array<int, 2> target);

    // Drops the masks of layers not drawn since `frame` − lifetime.
    void prune(std::uint64_t frame);

private:
    struct Mask {
        std::vector<Vec2f> entries; // the silhouette and cut-out blocks it was drawn from
        std::array<int, 2> size{};
        TextureName texture;
        std::uint64_t used = 0;
    };

    bool draw(Mask& mask);

    ProgramName program_;
    VertexArrayName vertexArray_;
    BufferName points_;
    int samples_ = 1;
    std::map<Uuid, std::vector<Mask>> masks_;
};

} // namespace velmo
