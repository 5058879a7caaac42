#pragma once
// The distance fields of the walls a particle surface's particles bounce off: its own outline and
// cut-outs and the surfaces stacked in front of it. Not built yet: no field is ever made, so the
// particles see no walls, and nothing is cached.

#include "render/Layer.h"
#include "render/RenderTarget.h"
#include "support/Uuid.h"

#include <epoxy/gl.h>
#include <functional>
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

    // Prepares the distance programs; throws RendererError when one cannot be made.
    CollisionField() = default;

    // The field of one particle surface, or 0 when it has none.
    GLuint field(const Uuid& id, const Key& key, const Paint& paint, const Bind& bind);

    // Keeps only the fields of these surfaces.
    void retain(std::span<const Uuid> ids);
};

} // namespace velmo
