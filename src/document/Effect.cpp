/*
 * Answers questions about an effect from one compile-time table indexed by the enumerator's value.
 * The returned texts view string literals, so they stay valid for the whole run.
 */
#include "document/Effect.h"

namespace velmo {
namespace {

struct EffectRow {
    std::string_view name;
    Rgb tint;
    std::string_view control;
};

// Rows must stand in enumerator order: Effect::vault is 3 and reads the fourth row. Too many rows
// fail to compile, but too few leave the last ones with empty texts.
constexpr std::array<EffectRow, allEffects.size()> rows{{
    {"Trace", {0.16f, 0.94f, 1.0f}, "Line width"},     {"Ripple", {0.53f, 0.35f, 1.0f}, "Frequency"},
    {"Prism", {0.27f, 0.58f, 1.0f}, "Size"},           {"Vault", {0.58f, 0.28f, 1.0f}, "Depth"},
    {"Relief", {1.0f, 0.56f, 0.25f}, "Tile density"},  {"Mercury", {0.42f, 0.65f, 1.0f}, "Flow scale"},
    {"Caustics", {0.05f, 0.85f, 0.85f}, "Wave scale"}, {"Aurora", {0.12f, 1.0f, 0.65f}, "Curtains"},
    {"Swarm", {1.0f, 0.68f, 0.25f}, "Density"},        {"Silk", {1.0f, 0.16f, 0.46f}, "Threads"},
    {"Mandala", {0.12f, 0.82f, 1.0f}, "Facets"},       {"Strata", {1.0f, 0.46f, 0.12f}, "Contours"},
    {"Overgrowth", {0.26f, 1.0f, 0.53f}, "Foliage"},   {"Neural", {0.57f, 0.23f, 1.0f}, "Branching"},
    {"Bloom", {1.0f, 0.22f, 0.52f}, "Petal folds"},    {"Fracture", {1.0f, 0.22f, 0.05f}, "Fissures"},
    {"Erosion", {1.0f, 0.63f, 0.26f}, "Grain"},        {"Frost", {0.36f, 0.8f, 1.0f}, "Crystals"},
    {"Embers", {1.0f, 0.47f, 0.09f}, "Flame height"},  {"Abyss", {0.1f, 0.82f, 1.0f}, "Depth"},
    {"Blue Marble", {1.0f, 1.0f, 1.0f}, "Weather"},    {"Features", {0.13f, 1.0f, 0.78f}, "Line width"},
}};

// The index is not checked, so effect must be a listed enumerator.
const EffectRow& row(Effect effect) {
    return rows[static_cast<std::size_t>(effect)];
}

} // namespace

std::string_view name(Effect effect) {
    return row(effect).name;
}
Rgb tint(Effect effect) {
    return row(effect).tint;
}
std::string_view control(Effect effect) {
    return row(effect).control;
}

// Relies on the origin effects being neighbours, values 12 to 18: frost (17) passes, abyss (19)
// does not.
bool hasOrigin(Effect effect) {
    return effect >= Effect::overgrowth && effect <= Effect::embers;
}

} // namespace velmo
