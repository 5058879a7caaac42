#pragma once
// The distance fields of the walls a particle surface's particles bounce off: its own outline and
// cut-outs and the surfaces stacked in front of it. The walls are painted into a mask over the
// whole output, then a jump flood over the surface's own unit square gives each point its signed
// distance to the nearest wall (surface heights; negative inside a wall, 8 with no wall at all).
// A field is rebuilt only when its key changes.

#include "render/Layer.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgram.h"
#include "support/Uuid.h"

#include <array>
#include <epoxy/gl.h>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

class CollisionField {
public:
    // What a field is made from; a cached field is reused while its key is unchanged.
    struct Key {
        CollisionShape emitter;
        std::vector<CollisionShape> obstacles;
        float aspect = 1;

        bool operator==(const Key&) const = default;
    };

    // Paints the obstacle mask into a target (true when it could), and binds the emitter's
    // uniform block for the distance passes.
    using Paint = std::function<bool(const RenderTarget& target)>;
    using Bind = std::function<void()>;

    static constexpr int paintWidth = 1536;
    static constexpr int paintHeight = 1024;
    // Jump lengths of the flood rounds, in pixels.
    static constexpr std::array<int, 12> jumps{0, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 1};

    // Prepares the distance programs; throws RendererError when one cannot be made.
    CollisionField();

    // The field of one particle surface, or 0 when it has none or it cannot be made this frame.
    GLuint field(const Uuid& id, const Key& key, const Paint& paint, const Bind& bind);

    // Keeps only the fields of these surfaces; with none left, the working textures go too.
    void retain(std::span<const Uuid> ids);

    // Whether a key has any walls at all.
    static bool hasWalls(const Key& key);

private:
    struct Entry {
        Key key;
        TextureName distance;
    };
    // The working textures of a rebuild, kept for the next: the paint target, and the flood's
    // seed pair and wall mask at the field size they were made for.
    struct Scratch {
        std::array<int, 2> size{};
        std::array<TextureName, 2> seeds;
        TextureName mask;
    };
    std::map<Uuid, Entry> cache_;
    std::optional<RenderTarget> paint_;
    Scratch scratch_;
    ProgramName seeds_;
    ProgramName flood_;
    ProgramName distance_;
};

} // namespace velmo
