#pragma once
// The 22 GPU effects a surface can show, stored in documents by value, and their per-effect
// tables: display name, starting colour, whether the effect grows from an origin, and the label
// of its detail control.

#include "document/Rgb.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace velmo {

// The value also selects the effect's render pipeline.
enum class Effect : std::int64_t {
    trace,
    ripple,
    prism,
    vault,
    relief,
    mercury,
    caustics,
    aurora,
    swarm,
    silk,
    mandala,
    strata,
    overgrowth,
    neural,
    bloom,
    fracture,
    erosion,
    frost,
    embers,
    abyss,
    blueMarble,
    features,
};

// Every effect in value order.
inline constexpr std::array<Effect, 22> allEffects{
    Effect::trace,      Effect::ripple,   Effect::prism,      Effect::vault,  Effect::relief,
    Effect::mercury,    Effect::caustics, Effect::aurora,     Effect::swarm,  Effect::silk,
    Effect::mandala,    Effect::strata,   Effect::overgrowth, Effect::neural, Effect::bloom,
    Effect::fracture,   Effect::erosion,  Effect::frost,      Effect::embers, Effect::abyss,
    Effect::blueMarble, Effect::features,
};

// The gallery: the effects offered for choosing, in the order shown (ripple and prism are not
// offered). Thumbnails and the per-effect sound responses follow the same list.
inline constexpr std::array<Effect, 20> effectLibrary{
    Effect::features, Effect::blueMarble, Effect::overgrowth, Effect::neural,  Effect::bloom,
    Effect::fracture, Effect::erosion,    Effect::frost,      Effect::embers,  Effect::abyss,
    Effect::trace,    Effect::vault,      Effect::relief,     Effect::mercury, Effect::caustics,
    Effect::aurora,   Effect::swarm,      Effect::silk,       Effect::mandala, Effect::strata,
};

// "Blue Marble", otherwise the case name with a capital: "Trace", "Ripple", ...
std::string_view name(Effect effect);
// The colour every new surface with this effect starts with.
Rgb tint(Effect effect);
// True for the seven effects that grow from an origin (overgrowth to embers).
bool hasOrigin(Effect effect);
// The label of the effect's detail control.
std::string_view control(Effect effect);

} // namespace velmo
