#pragma once
// A drag or nudge of a whole surface. Surfaces that share corners move together, so the move
// takes the whole connected group, remembers where its corners started, and knows how far the
// group may travel before some corner or bulging bent edge would leave the canvas.

#include "document/Face.h"
#include "document/MapFile.h"
#include "document/Vec2.h"
#include "support/Uuid.h"

#include <map>

namespace velmo {

struct SurfaceMove {
    // The surface the move started from.
    Uuid id;
    // Every corner of the connected group at its position when the move began.
    std::map<Uuid, Vec2> vertices;
    // Some surface of the group is locked.
    bool locked = false;
    // The allowed translation per axis: lower never above 0, upper never below 0.
    Vec2 lower;
    Vec2 upper;

    SurfaceMove(const MapFile& map, const Face& face);

    bool operator==(const SurfaceMove&) const = default;
};

} // namespace velmo
