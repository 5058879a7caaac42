/*
 * Turns a surface's particle settings into what the controls show, and control values back into
 * edits. A slider's range decides both its text and its scale, so those two functions test the
 * same limits. The pad maps an origin of 0 to 1 onto points inside its inset and back, and hangs
 * the cone and the arrow on that same dot. The functions in particleEdit change nothing when
 * called: they return a closure that holds the new value and works on the face it is later given.
 */
#include "app/ParticleControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace velmo {

namespace {

std::string whole(float v) {
    return std::to_string(std::lround(v));
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

Vec2 along(Vec2 from, double degrees, double length) {
    return {from.x + length * std::cos(radians(degrees)), from.y + length * std::sin(radians(degrees))};
}

// The limit is 7 short of the extent, one less than the inset, so a dot may land exactly on the
// far inset: a height of 100 gives 8, 20 and so on to 92, which is within 93. An extent below 15
// gives no dots.
std::vector<double> steps(double extent) {
    std::vector<double> at;
    for (double v = EmitterPad::inset; v <= extent - 7; v += 12)
        at.push_back(v);
    return at;
}

// An edit of the emitter's own settings: nothing without them.
std::function<void(Face&)> onSettings(std::function<void(ParticleSettings&)> change) {
    return [change = std::move(change)](Face& face) {
        if (face.particles) change(*face.particles);
    };
}

} // namespace

std::vector<ParticleSlider> particleSliders(ParticlePreset preset) {
    const bool vortex = preset == ParticlePreset::vortex;
    return {
        {vortex ? "Tilt" : "Direction", &ParticleSettings::direction, 0, 360},
        {vortex ? "Opening" : "Spread", &ParticleSettings::spread, 0, 360},
        {"Emission rate", &ParticleSettings::rate, 0, 1},
        {"Velocity", &ParticleSettings::velocity, 0.1f, 3},
        {"Gravity", &ParticleSettings::gravity, -2, 2},
        {"Bounce", &ParticleSettings::bounce, 0, 1},
        {"Size", &ParticleSettings::size, 0.25f, 3},
        {"Turbulence", &ParticleSettings::turbulence, 0, 1},
        {"Trails", &ParticleSettings::trails, 0, 1},
    };
}

std::string sliderText(const ParticleSlider& slider, float value) {
    // The range alone tells the kinds of slider apart, so a new row ending at 360 would read as
    // degrees. Gravity, from -2 to 2, falls through to two decimals.
    if (slider.high == 360) return whole(value) + "°";
    if (slider.low == 0 && slider.high == 1) return percentText(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

inspector::SliderScale sliderScale(const ParticleSlider& slider) {
    if (slider.high == 360) return inspector::degreeScale(slider.low, slider.high);
    if (slider.low == 0 && slider.high == 1) return inspector::unitScale();
    return {slider.low, slider.high, 0.01};
}

ParticleRows particleRows(const ParticleSettings& settings) {
    ParticleRows rows;
    rows.header = std::string(name(settings.preset));
    rows.emitFrom = supportsEdge(settings.preset);
    rows.point = settings.pointSource == true;
    rows.origin = settings.hasOrigin();
    rows.originTitle = settings.preset == ParticlePreset::vortex ? "Center" : "Emitter";
    rows.originText = percentText(settings.origin.x) + ", " + percentText(settings.origin.y);
    return rows;
}

Rgb particleColor(const Face& face) {
    if (face.particleTint) return *face.particleTint;
    return color(face.particles ? face.particles->preset : ParticlePreset::rain);
}

Vec2 EmitterPad::dot(Vec2f origin) const {
    return {(width - 2 * inset) * origin.x + inset, (height - 2 * inset) * origin.y + inset};
}

Vec2f EmitterPad::origin(Vec2 location) const {
    const auto fraction = [](double at, double extent) {
        const double span = extent - 2 * inset;
        // A pad no larger than its two insets has no span to divide by and answers the middle. At
        // a height of 100 the span is 84, so 50 gives 0.5 and 4 is clamped to 0.
        return span > 0 ? float(std::clamp((at - inset) / span, 0.0, 1.0)) : 0.5f;
    };
    return {fraction(location.x, width), fraction(location.y, height)};
}

std::vector<double> EmitterPad::gridX() const {
    return steps(width);
}

std::vector<double> EmitterPad::gridY() const {
    return steps(height);
}

EmitterPad::Cone EmitterPad::cone(const ParticleSettings& settings) const {
    Cone cone;
    cone.centre = dot(settings.origin);
    // The angles are not wrapped: direction 0 with spread 60 runs from -30 to 30.
    cone.start = settings.direction - settings.spread / 2;
    cone.end = settings.direction + settings.spread / 2;
    return cone;
}

EmitterPad::Arrow EmitterPad::arrow(const ParticleSettings& settings) const {
    Arrow arrow;
    arrow.from = dot(settings.origin);
    arrow.tip = along(arrow.from, settings.direction, arrowLength);
    // Both barbs are measured from the dot, not back from the tip: 35 out against the tip's 42,
    // they end a little behind it.
    arrow.left = along(arrow.from, settings.direction + barbAngle, barbLength);
    arrow.right = along(arrow.from, settings.direction - barbAngle, barbLength);
    return arrow;
}

namespace particleEdit {

std::function<void(Face&)> tint(Rgb color) {
    return [color](Face& face) { face.particleTint = color; };
}

std::function<void(Face&)> restore() {
    return [](Face& face) {
        // The preset is read before the settings are replaced. Unlike the edits built on
        // onSettings, this one gives a surface without settings new ones, for rain.
        const ParticlePreset preset = face.particles ? face.particles->preset : ParticlePreset::rain;
        face.particles = ParticleSettings(preset);
        face.particleTint = color(preset);
    };
}

std::function<void(Face&)> collisions(bool on) {
    return onSettings([on](ParticleSettings& s) { s.collisions = on; });
}

std::function<void(Face&)> pointSource(bool point) {
    return onSettings([point](ParticleSettings& s) { s.pointSource = point; });
}

std::function<void(Face&)> origin(Vec2f origin) {
    return onSettings([origin](ParticleSettings& s) { s.origin = origin; });
}

std::function<void(Face&)> field(float ParticleSettings::*field, float value) {
    return onSettings([field, value](ParticleSettings& s) { s.*field = value; });
}

} // namespace particleEdit

} // namespace velmo
