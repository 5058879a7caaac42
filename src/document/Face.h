#pragma once
// One surface of the map: its corners in the shared vertex table, cut-outs, look, mapping,
// sound reaction, bends, outline and traced paths. An absent optional field means the default
// named beside it, for every reader.

#include "document/Effect.h"
#include "document/FeatureDesign.h"
#include "document/Kinds.h"
#include "document/Materials.h"
#include "document/Rgb.h"
#include "document/Vec2.h"
#include "support/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

struct Face {
    Uuid id;
    std::string name;
    // Four vertex identifiers: the canvas positions of the unit square's corners (0, 0), (1, 0),
    // (1, 1), (0, 1), clockwise on the canvas.
    std::vector<Uuid> corners;
    // Holes in the surface's unit square: at most 8, each of 3 to 64 points.
    std::vector<std::vector<Vec2>> cuts;
    Effect effect = Effect::trace;
    Rgb tint;
    float speed = 1;     // 0 to 3
    float intensity = 1; // 0 to 1
    float aspect = 1;    // width over height, 0.25 to 4
    bool locked = false;
    bool visible = true;
    std::optional<bool> camera;                 // false
    std::optional<bool> media;                  // false
    std::optional<MaterialLibrary> material;    // effects
    std::optional<ParticleSettings> particles;  // no emitter
    std::optional<Rgb> particleTint;            // color(particles->preset)
    std::optional<BackgroundPreset> background; // no background
    std::optional<float> backgroundDetail;      // 0.5
    std::optional<std::string> mediaPath;       // no file; absolute
    std::optional<bool> mediaPaused;            // false
    std::optional<float> mediaRate;             // 1, 0.25 to 2
    std::optional<bool> mediaFit;               // false: fill
    std::optional<bool> mediaMirror;            // false
    std::optional<FeatureDesign> features;      // FeatureDesign::sample()
    std::optional<ProjectionModel> projection;  // flat
    std::optional<float> arc;                   // 180 degrees, 60 to 180
    std::optional<float> longitude;             // 0 degrees, -180 to 180
    std::optional<float> latitude;              // 0 degrees, -90 to 90
    std::optional<bool> spin;                   // false
    std::optional<bool> weather;                // true
    std::optional<float> cloudOpacity;          // 0.75
    std::optional<bool> storms;                 // true
    std::optional<bool> fires;                  // true
    std::optional<bool> mirror;                 // false
    std::optional<bool> fitVideo;               // false: fill
    bool reacts = true;
    std::optional<SoundDrive> drive;            // mix
    std::optional<float> response;              // 0.7
    std::optional<std::vector<Vec2>> bends;     // no bend; five offsets when present
    std::optional<std::vector<Vec2>> outline;   // none (a sphere uses the inscribed circle)
    std::optional<float> detail;                // 0.5
    std::optional<std::int64_t> vineOrigin;     // cut-out 0; -1 or a missing cut-out: the outer edge
    std::optional<std::int64_t> emissionOrigin; // all edges; -1 or a missing cut-out: all edges

    // The defaults of absent fields that are not false or none.
    static constexpr float defaultBackgroundDetail = 0.5f;
    static constexpr float defaultMediaRate = 1;
    static constexpr float defaultArc = 180;
    static constexpr float defaultCloudOpacity = 0.75f;
    static constexpr float defaultResponse = 0.7f;
    static constexpr float defaultDetail = 0.5f;

    // A new surface: a fresh identifier, the effect's tint, speed and intensity 1, unlocked,
    // visible, reacting to sound, no cut-outs and every optional field absent.
    static Face make(std::string name, Effect effect, std::vector<Uuid> corners, float aspect);

    // The library the surface's look comes from: camera, else media, else the stored material,
    // else effects.
    MaterialLibrary library() const;
    // Switches the look to a library, filling the defaults it needs and keeping the settings of
    // the others, so switching back restores them.
    void selectLibrary(MaterialLibrary library);
    // The material consistency rule of a loaded document.
    bool validMaterial() const;
    // The arc, longitude and latitude, when present, within their ranges.
    bool validProjection() const;

    // What the surface shows, for the surface list.
    std::string sourceName() const;
    // The cut-out an origin effect grows from, or -1 for the outer edge or all edges.
    std::int64_t sourceContour() const;

    static Face read(const JsonIn& in);
    void write(JsonOut& out) const;

    bool operator==(const Face&) const = default;
};

} // namespace velmo
