#pragma once
// Particle emitters: the eight presets with their colours and emitter defaults, and the emitter
// record a surface stores. The library choice of a surface (Face::library, selectLibrary,
// validMaterial) is declared with Face and built in Materials.cpp.

#include "document/Rgb.h"
#include "document/Vec2.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo {

class JsonIn;
class JsonOut;

// Stored as its value.
enum class ParticlePreset : std::int64_t {
    rain,
    fountain,
    sparks,
    snow,
    vortex,
    fireflies,
    confetti,
    meteors
};
inline constexpr std::array<ParticlePreset, 8> allParticlePresets{
    ParticlePreset::rain,   ParticlePreset::fountain,  ParticlePreset::sparks,   ParticlePreset::snow,
    ParticlePreset::vortex, ParticlePreset::fireflies, ParticlePreset::confetti, ParticlePreset::meteors};

// The case name with a capital: "Rain", "Fountain", ...
std::string_view name(ParticlePreset preset);
// The particle colour of a surface that stores no particle tint of its own.
Rgb color(ParticlePreset preset);
// Rain, snow and meteors can emit along a whole edge instead of from a point.
bool supportsEdge(ParticlePreset preset);

// A surface's emitter. Positions are in the surface's own unit square, y down; angles in
// degrees, 90 pointing straight down.
struct ParticleSettings {
    ParticlePreset preset = ParticlePreset::rain;
    // For presets that support an edge: true emits from `origin`, false or absent along the edge.
    std::optional<bool> pointSource;
    Vec2f origin;
    float direction = 0;
    float spread = 0;
    float rate = 0;
    float velocity = 0;
    float gravity = 0;
    float bounce = 0;
    float size = 0;
    float turbulence = 0;
    float trails = 0;
    bool collisions = true;

    // The rain defaults.
    ParticleSettings();
    // The emitter defaults of a preset.
    explicit ParticleSettings(ParticlePreset preset);

    // Every field within its limits.
    bool valid() const;
    // Whether the emitter has a point position (and so a handle on the canvas).
    bool hasOrigin() const;

    static ParticleSettings read(const JsonIn& in);
    void write(JsonOut& out) const;

    bool operator==(const ParticleSettings&) const = default;
};

} // namespace velmo
