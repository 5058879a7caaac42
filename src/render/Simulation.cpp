#include "render/Simulation.h"

namespace velmo {

std::optional<Simulation::Textures> Simulation::encode(const Uuid&, Effect, float, float, float, Float4,
                                                       std::span<const Float4>, const MusicFrame&, bool) {
    return std::nullopt;
}

void Simulation::retain(std::span<const Uuid>) {}

} // namespace velmo
