#pragma once
// The rules of the particle controls, apart from their widgets: which rows show for a preset,
// the slider rows with their titles, ranges and value texts, the emitter pad's mapping between
// the emitter and the pad, its dot grid, emission cone and direction arrow, and the edits each
// control makes to the surface. The inspector's panel lays these out; every edit goes through
// Editor::update with the surface's identifier.

#include "app/InspectorRules.h"
#include "document/Face.h"
#include "document/Materials.h"
#include "document/Rgb.h"
#include "document/Vec2.h"
#include "support/NumberText.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// One slider row: its title, the field it edits and the range.
struct ParticleSlider {
    std::string title;
    float ParticleSettings::*field = nullptr;
    float low = 0, high = 1;
};

// The nine rows in their order; vortex names its direction "Tilt" and its spread "Opening".
std::vector<ParticleSlider> particleSliders(ParticlePreset preset);

// The value text of a slider: whole degrees for a range up to 360 ("90°"), a percentage for
// 0 … 1 ("50%"), otherwise two decimals ("1.00").
std::string sliderText(const ParticleSlider& slider, float value);
// The slider's scale: the inspector's degree scale for a range up to 360, its unit scale for 0 … 1,
// otherwise hundredths.
inspector::SliderScale sliderScale(const ParticleSlider& slider);

// What the panel shows for these settings.
struct ParticleRows {
    std::string header;      // the preset's name: "Rain"
    bool emitFrom = false;   // the "Full edge" / "Point" picker (rain, snow, meteors)
    bool point = false;      // the picker shows "Point"
    bool origin = false;     // the origin row and the emitter pad
    std::string originTitle; // "Center" for vortex, else "Emitter"
    std::string originText;  // "50%, 2%"
};
ParticleRows particleRows(const ParticleSettings& settings);

// The colour the picker shows: the surface's particle tint, else its preset's colour.
Rgb particleColor(const Face& face);

// The emitter pad: 100 points high, as wide as the panel; the emitter dot never touches its border.
struct EmitterPad {
    double width = 0, height = 100;

    static constexpr double inset = 8;
    static constexpr double coneRadius = 66;
    static constexpr double arrowLength = 42;
    static constexpr double barbLength = 35;
    static constexpr double barbAngle = 7; // degrees either side of the direction

    // Where the emitter at `origin` (0 … 1 each way) is drawn.
    Vec2 dot(Vec2f origin) const;
    // The origin a pointer at `location` puts the emitter at, on the pad's border when outside.
    Vec2f origin(Vec2 location) const;
    // The dot grid: x and y at 8, 20, 32, … up to the size less 7.
    std::vector<double> gridX() const;
    std::vector<double> gridY() const;

    // The emission cone: a slice about the dot from `start` to `end` degrees, clockwise on the
    // y-down pad (90° points down).
    struct Cone {
        Vec2 centre;
        double radius = coneRadius;
        double start = 0, end = 0;
    };
    Cone cone(const ParticleSettings& settings) const;
    // The direction arrow: from the dot to the tip, and the two barbs' ends.
    struct Arrow {
        Vec2 from, tip, left, right;
    };
    Arrow arrow(const ParticleSettings& settings) const;
};

// The edits of the controls, each applied to the surface through Editor::update. Those of the
// emitter's own fields leave a surface without particle settings unchanged.
namespace particleEdit {
// The colour picker: the chosen colour, already in sRGB.
std::function<void(Face&)> tint(Rgb color);
// "Restore emitter defaults": the preset's defaults and colour.
std::function<void(Face&)> restore();
// "Bounce off layers above".
std::function<void(Face&)> collisions(bool on);
// "Emit from": "Point" (true) or "Full edge" (false).
std::function<void(Face&)> pointSource(bool point);
// The emitter pad.
std::function<void(Face&)> origin(Vec2f origin);
// A slider's field.
std::function<void(Face&)> field(float ParticleSettings::*field, float value);
} // namespace particleEdit

} // namespace velmo
