#pragma once
// The renderer's draw record of one visible surface: everything the GPU needs to draw it, worked
// out once when the editor rebuilds its layers and read unchanged by every frame. Building one is
// plain arithmetic on the document and needs no GL context; the renderer uploads the cut array
// itself when it first draws the layer.

#include "document/Effect.h"
#include "document/Face.h"
#include "document/Kinds.h"
#include "document/Materials.h"
#include "document/TracePath.h"
#include "document/Vec2.h"
#include "render/Uniforms.h"
#include "support/Uuid.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

// A surface's outline as the collision fields see it. The field cache compares shapes to tell
// whether a distance field must be rebuilt, so equality is by value over every point.
struct CollisionShape {
    std::vector<Vec2> points;                 // the corner positions the layer was built with
    std::optional<std::vector<Vec2>> bends;   // as stored in the surface
    std::optional<std::vector<Vec2>> outline; // the surface's silhouette, if any
    std::vector<std::vector<Vec2>> cuts;      // the cut-outs as stored

    CollisionShape() = default;
    CollisionShape(const Face& face, std::span<const Vec2> points);

    bool operator==(const CollisionShape&) const = default;
};

// Pass markers (u.mode.y): how the fragment stage tells its kinds of draw apart.
enum class Pass : int {
    content = 0,    // the surface's effect, camera or media
    grid = 1,       // a full-frame grid or a surface drawn as a test pattern
    stripes = 2,    // a structured-light stripe pattern, its parameters in u.starts
    scanFrame = 3,  // a scan frame without stripes
    obstacle = 4,   // the obstacle mask of a collision field
    texture = 5,    // a particle or background texture mapped onto the surface
    reflection = 6, // a particle layer copied into the mercury reflection texture
};

struct Layer {
    Uuid id; // the surface's; keys every per-surface GPU state of the renderer
    CollisionShape shape;
    std::optional<ParticleSettings> particles; // replaced in place when only the emitter changes
    std::optional<BackgroundPreset> background;
    // Frost and embers: the edges of their source outlines as (x0, y0, x1, y1), surface square.
    std::vector<Float4> emitter;
    Uniforms u;
    // The silhouette and cut-out blocks, then any packed feature paths; never empty.
    std::vector<Vec2f> cuts;
    bool camera = false;
    std::optional<Uuid> mediaID; // the surface's id when it shows a movie or image sequence
    bool mirror = false;
    bool fitVideo = false;
    SoundDrive drive = SoundDrive::mix;
    float response = 0; // 0: the surface does not react to sound
    float speed = 1;
    Effect effect = Effect::trace;
    // Seconds of effect time added to time × speed, so a rebuild never makes an animation jump.
    float phase = 0;

    // The unit square's corners in corner order: a full-frame quad.
    static constexpr std::array<Vec2, 4> unit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

    Layer() = default;
    // `points` are the surface's corners in normalised output coordinates, top-left, top-right,
    // bottom-right, bottom-left, forming a quad that Warp accepts; `size` is the output in
    // pixels; `grid` draws the surface as a test pattern; `path` is its place on a traced outline.
    Layer(const Face& face, std::span<const Vec2> points, Size size, bool grid,
          const std::optional<TracePath>& path);

    // A full-frame grid test pattern for an output of `size` pixels, under a fresh identifier.
    static Layer grid(Size size);

    bool operator==(const Layer&) const = default;
};

} // namespace velmo
