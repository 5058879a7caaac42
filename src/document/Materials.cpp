/*
 * Holds the defaults of the particle presets, the emitter record built from them, and the rules
 * that tie a surface to its material library. A preset's table row seeds a new emitter, whose
 * values are from then on independent of the table and are stored in full. On a surface, two flags
 * and an optional material together encode one library: selectLibrary writes that combination,
 * library reads it back, and validMaterial refuses combinations that contradict each other or lack
 * their settings.
 */
#include "document/Materials.h"

#include "document/Face.h"
#include "document/Json.h"

#include <cmath>

namespace velmo {
namespace {

// Rows are filled by position, and the nine floats at the end share one type, so swapping two of
// them would compile unnoticed. For Rain, 97 is the direction, 5 the spread and 0.63 the rate.
struct PresetRow {
    std::string_view name;
    Rgb color;
    bool supportsEdge;
    // The emitter defaults; collisions are on for every preset.
    std::optional<bool> pointSource;
    Vec2f origin;
    float direction, spread, rate, velocity, gravity, bounce, size, turbulence, trails;
};

// Rows follow the declaration order of ParticlePreset, which row() uses as the index. Meteors
// alone sets pointSource: it supports an edge but starts from a point, while Rain and Snow leave
// it empty and start along the edge.
constexpr std::array<PresetRow, allParticlePresets.size()> presets{{
    {"Rain", {0.26f, 0.72f, 1.0f}, true, {}, {0.5f, 0.02f}, 97, 5, 0.63f, 1, 0.7f, 0.43f, 1.34f, 0.12f, 0.3f},
    {"Fountain",
     {0.12f, 1.0f, 0.84f},
     false,
     {},
     {0.5f, 0.94f},
     270,
     52,
     0.5f,
     1,
     1.25f,
     0.72f,
     1,
     0.12f,
     0.3f},
    {"Sparks",
     {1.0f, 0.42f, 0.08f},
     false,
     {},
     {0.17f, 0.72f},
     324,
     76,
     0.5f,
     1,
     0.88f,
     0.62f,
     1,
     0.12f,
     0.55f},
    {"Snow", {0.82f, 0.94f, 1.0f}, true, {}, {0.5f, 0.02f}, 90, 36, 0.5f, 0.65f, 0.08f, 0.19f, 1, 0.42f, 0},
    {"Vortex", {0.66f, 0.39f, 1.0f}, false, {}, {0.5f, 0.5f}, 0, 360, 0.78f, 1, 0, 0.62f, 1, 0.12f, 0.7f},
    {"Fireflies",
     {0.84f, 1.0f, 0.22f},
     false,
     {},
     {0.5f, 0.56f},
     270,
     360,
     0.48f,
     1,
     0,
     0.62f,
     1.42f,
     0.65f,
     0.3f},
    {"Confetti",
     {1.0f, 0.25f, 0.56f},
     false,
     {},
     {0.5f, 0.94f},
     270,
     100,
     0.5f,
     1,
     0.85f,
     0.62f,
     1,
     0.55f,
     0},
    {"Meteors",
     {1.0f, 0.72f, 0.35f},
     true,
     true,
     {0.055f, 0.045f},
     32,
     38,
     0.85f,
     1,
     0.14f,
     0.8f,
     1.8f,
     0.12f,
     0.85f},
}};

const PresetRow& row(ParticlePreset preset) {
    return presets[static_cast<std::size_t>(preset)];
}

bool within(float v, float low, float high) {
    return v >= low && v <= high;
}

} // namespace

std::string_view name(ParticlePreset preset) {
    return row(preset).name;
}
Rgb color(ParticlePreset preset) {
    return row(preset).color;
}
bool supportsEdge(ParticlePreset preset) {
    return row(preset).supportsEdge;
}

ParticleSettings::ParticleSettings() : ParticleSettings(ParticlePreset::rain) {}

// Copies the row, so later changes to the settings never reach the table.
ParticleSettings::ParticleSettings(ParticlePreset p) : preset(p) {
    const PresetRow& r = row(p);
    pointSource = r.pointSource;
    origin = r.origin;
    direction = r.direction;
    spread = r.spread;
    rate = r.rate;
    velocity = r.velocity;
    gravity = r.gravity;
    bounce = r.bounce;
    size = r.size;
    turbulence = r.turbulence;
    trails = r.trails;
    collisions = true;
}

// Gravity may be negative, down to -2, unlike the other limited values. A NaN in any of these
// fields fails its comparison and makes the settings invalid.
bool ParticleSettings::valid() const {
    return within(origin.x, 0, 1) && within(origin.y, 0, 1) && within(direction, 0, 360) &&
           within(spread, 0, 360) && within(rate, 0, 1) && within(velocity, 0.1f, 3) &&
           std::fabs(gravity) <= 2 && within(bounce, 0, 1) && within(size, 0.25f, 3) &&
           within(turbulence, 0, 1) && within(trails, 0, 1);
}

// A preset without edge support has an origin whatever pointSource says. Snow gets one only when
// the flag is true; absent and false both mean the edge.
bool ParticleSettings::hasOrigin() const {
    return !supportsEdge(preset) || pointSource == true;
}

ParticleSettings ParticleSettings::read(const JsonIn& in) {
    ParticleSettings s(in["preset"].value(allParticlePresets));
    // The constructor has just filled in the preset's default, which is true for Meteors. Without
    // this reset, a stored Meteors emitter with no pointSource would turn from edge to point when
    // loaded.
    s.pointSource = std::nullopt;
    if (const auto v = in.optional("pointSource")) s.pointSource = v->boolean();
    s.origin = in["origin"].point32();
    s.direction = in["direction"].float32();
    s.spread = in["spread"].float32();
    s.rate = in["rate"].float32();
    s.velocity = in["velocity"].float32();
    s.gravity = in["gravity"].float32();
    s.bounce = in["bounce"].float32();
    s.size = in["size"].float32();
    s.turbulence = in["turbulence"].float32();
    s.trails = in["trails"].float32();
    s.collisions = in["collisions"].boolean();
    return s;
}

// Values equal to the preset's defaults are written too, because read expects every field except
// pointSource.
void ParticleSettings::write(JsonOut& out) const {
    out.beginObject();
    out.field("preset", static_cast<std::int64_t>(preset));
    out.field("pointSource", pointSource);
    out.field("origin", origin);
    out.field("direction", direction);
    out.field("spread", spread);
    out.field("rate", rate);
    out.field("velocity", velocity);
    out.field("gravity", gravity);
    out.field("bounce", bounce);
    out.field("size", size);
    out.field("turbulence", turbulence);
    out.field("trails", trails);
    out.field("collisions", collisions);
    out.endObject();
}

// The camera flag outranks the media flag, and both outrank the stored material. With none of them
// set, the surface shows an effect.
MaterialLibrary Face::library() const {
    if (camera == true) return MaterialLibrary::camera;
    if (media == true) return MaterialLibrary::media;
    return material.value_or(MaterialLibrary::effects);
}

// Emitter and background settings of the library being left are kept, so switching back finds them
// again. Defaults are filled in only where nothing is stored, which also meets the demands of
// validMaterial.
void Face::selectLibrary(MaterialLibrary to) {
    camera = to == MaterialLibrary::camera;
    media = to == MaterialLibrary::media;
    // Only these two libraries are recorded as a material. Camera and media are told by their
    // flags, and effects by the absence of all three.
    if (to == MaterialLibrary::particles || to == MaterialLibrary::backgrounds)
        material = to;
    else
        material.reset();
    if (to == MaterialLibrary::particles && !particles) {
        particles = ParticleSettings(ParticlePreset::rain);
        particleTint = color(ParticlePreset::rain);
    }
    if (to == MaterialLibrary::backgrounds && !background) background = BackgroundPreset::plasma;
}

// Stored settings are checked even when another library is in use, because a later switch would
// bring them back unchanged.
bool Face::validMaterial() const {
    if (particles && !particles->valid()) return false;
    if (backgroundDetail && !within(*backgroundDetail, 0, 1)) return false;
    if (particleTint && !particleTint->valid()) return false;
    if (!material) return true;
    if (camera == true || media == true) return false;
    if (*material == MaterialLibrary::backgrounds) return background.has_value();
    if (*material == MaterialLibrary::particles) return particles.has_value();
    // Effects, media and camera are never valid as a stored material, since they are expressed by
    // other means.
    return false;
}

} // namespace velmo
