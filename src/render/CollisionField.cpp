#include "render/CollisionField.h"

namespace velmo {

GLuint CollisionField::field(const Uuid&, const Key&, const Paint&, const Bind&) {
    return 0;
}

void CollisionField::retain(std::span<const Uuid>) {}

} // namespace velmo
