/*
 * Derives what the inspector shows from a Face and builds the edits its controls make. The queries
 * only read the surface. The edits come back as closures that own the values they need and touch
 * the surface only when the editor runs them. The last three functions drive the editor
 * themselves, ending in a rebuild unless the chosen library is already the surface's own.
 */
#include "app/InspectorRules.h"

#include "editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmo::inspector {

Panel panel(const Face& face) {
    if (face.camera.value_or(false)) return Panel::camera;
    if (face.media.value_or(false)) return Panel::media;
    // The stored material alone is not enough: a surface marked as particles but without particle
    // settings falls through to the effects panel, and likewise for backgrounds.
    if (face.particles && face.material == MaterialLibrary::particles) return Panel::particles;
    if (face.background && face.material == MaterialLibrary::backgrounds) return Panel::backgrounds;
    return Panel::effects;
}

std::vector<Effect> gridEffects() {
    std::vector<Effect> effects;
    for (Effect e : effectLibrary)
        if (e != Effect::blueMarble && e != Effect::features) effects.push_back(e);
    return effects;
}

std::string_view title(ProjectionModel model) {
    // The enumerator's value is the index, so ProjectionModel and shapeTitles must keep the same
    // order and length.
    return shapeTitles[std::size_t(model)];
}

Rows rows(const Face& face) {
    Rows r;
    const MaterialLibrary library = face.library();
    const bool effects = panel(face) == Panel::effects;
    r.speed = library != MaterialLibrary::media && library != MaterialLibrary::camera;
    r.resetWarp = face.bends.has_value();
    r.removeCut = !face.cuts.empty();
    r.animation = effects && face.effect == Effect::features;
    r.globe = effects && face.effect == Effect::blueMarble;
    r.origin = effects && hasOrigin(face.effect) && !face.cuts.empty();
    r.colour = effects && face.effect != Effect::blueMarble;
    const ProjectionModel shape = face.projection.value_or(ProjectionModel::flat);
    r.curved = shape != ProjectionModel::flat;
    // Particles and traced features get the note when curved, and the note excludes the arc and
    // earth rows. A sphere with particles has curved and curvedNote set; a sphere with the Blue
    // Marble effect has curved, arc and earth set.
    r.curvedNote = r.curved && (library == MaterialLibrary::particles ||
                                (library == MaterialLibrary::effects && face.effect == Effect::features));
    r.arc = r.curved && !r.curvedNote;
    r.earth = r.arc && shape == ProjectionModel::sphere && library == MaterialLibrary::effects &&
              face.effect == Effect::blueMarble;
    return r;
}

long roundHalfAway(double value) {
    return std::lround(value); // halves go away from zero
}

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

std::string speedText(double value) {
    return format("%.2f×", value);
}

std::string aspectText(double value) {
    return format("%.2f", value);
}

std::string degreeText(double value) {
    return std::to_string(static_cast<long>(std::trunc(value))) + "°";
}

int SliderScale::positions() const {
    // Rounds because steps such as 0.01 have no exact binary form, and truncating could lose the
    // last position. Speed gives 3 / 0.01 = 300, aspect 3.75 / 0.01 = 375.
    return int(std::lround((max - min) / step));
}

double SliderScale::value(int position) const {
    const int last = positions();
    // Both ends are returned as stored, free of rounding error. When the scale has no steps, one
    // of these two returns always applies, so the division below never sees zero.
    if (position <= 0) return min;
    if (position >= last) return max;
    // Position 75 of the aspect scale is 0.25 + 3.75 * 75 / 375 = 1.
    return min + (max - min) * position / last;
}

int SliderScale::position(double v) const {
    const int last = positions();
    if (!(v > min)) return 0; // NaN too
    if (v >= max) return last;
    // Here v lies strictly between min and max, so the divisor is positive. Speed 1 gives 1 / 3 *
    // 300 = position 100.
    return int(std::lround((v - min) / (max - min) * last));
}

SliderScale unitScale() {
    return {0, 1, 0.001};
}

SliderScale speedScale() {
    return {0, 3, 0.01};
}

SliderScale aspectScale() {
    return {0.25, 4, 0.01};
}

SliderScale degreeScale(double min, double max) {
    return {min, max, 0.1};
}

double degreeValue(const Face& face, const DegreeRow& row) {
    // The row names its field by member pointer, which lets one function serve all the degree
    // rows.
    const auto& field = face.*row.field;
    return field ? double(*field) : row.fallback;
}

OriginChoice originChoice(const Face& face) {
    OriginChoice choice;
    const bool vine = face.effect == Effect::overgrowth;
    choice.title = vine ? "Grow from" : "Origin";
    choice.options.emplace_back(vine ? "Outer edge" : "All edges", -1);
    // Labels count from one but values are indices into cuts: "Cutout 1" carries 0. The value -1
    // stands for the edges instead of a cutout.
    for (std::size_t i = 0; i < face.cuts.size(); ++i)
        choice.options.emplace_back("Cutout " + std::to_string(i + 1), std::int64_t(i));
    choice.shown = face.sourceContour();
    return choice;
}

std::string detailTitle(const Face& face) {
    // panel() answers backgrounds only when a background is set, which makes the dereference
    // valid.
    if (panel(face) == Panel::backgrounds) return std::string(detailLabel(*face.background));
    return std::string(control(face.effect));
}

std::string removeCutTitle(const Face& face) {
    return "Remove last cutout (" + std::to_string(face.cuts.size()) + ")";
}

Change effectChange(Effect effect) {
    return [effect](Face& f) {
        f.effect = effect;
        f.tint = tint(effect);
        f.detail.reset();
    };
}

Change shapeChange(ProjectionModel model) {
    return [model](Face& f) {
        // Flat is stored as an absent field, which rows() reads back as flat.
        if (model == ProjectionModel::flat)
            f.projection.reset();
        else
            f.projection = model;
    };
}

Change degreeChange(std::optional<float> Face::*field, double value) {
    // Rounded once, before the closure is made. The slider moves in tenths, but 59.6 is stored as
    // 60 and -12.5 as -13.
    const float whole = float(roundHalfAway(value));
    return [field, whole](Face& f) { f.*field = whole; };
}

Change styleChange(FeatureStyle style) {
    return [style](Face& f) {
        // Starts from the surface's own design so that a change of style keeps the rest of it.
        FeatureDesign design = f.features.value_or(FeatureDesign::sample());
        design.style = style;
        f.features = std::move(design);
    };
}

Change originChange(Effect effect, std::int64_t value) {
    return [effect, value](Face& f) {
        // Overgrowth keeps its origin in a field of its own, so choosing one here leaves the
        // origin of the other effects alone.
        if (effect == Effect::overgrowth)
            f.vineOrigin = value;
        else
            f.emissionOrigin = value;
    };
}

Change removeLastCut() {
    return [](Face& f) {
        if (!f.cuts.empty()) f.cuts.pop_back();
        const auto count = std::int64_t(f.cuts.size());
        // Origins are cutout indices, so one naming the removed cutout must go. With three cutouts
        // and origin 2, the count drops to 2 and the origin is cleared; origin 1 stays, and so
        // does -1.
        if (f.emissionOrigin && *f.emissionOrigin >= count) f.emissionOrigin.reset();
        if (f.vineOrigin && *f.vineOrigin >= count) f.vineOrigin.reset();
    };
}

Change resetWarp() {
    return [](Face& f) { f.bends.reset(); };
}

void restart(Editor& editor, const Uuid& face) {
    auto clocks = editor.clocks();
    // The clocks are written back only if this surface had one; the rebuild happens either way.
    if (clocks.erase(face)) editor.setClocks(std::move(clocks));
    editor.rebuild();
}

void selectEffect(Editor& editor, Effect effect, const Face& face) {
    // Read before the update, since `face` may refer to the very surface being edited.
    const Uuid id = face.id;
    const bool origin = face.emissionOrigin.has_value();
    editor.update(id, effectChange(effect));
    editor.setGrid(GridMode::off);
    editor.rebuild();
    // Overgrowth starts over every time; another origin effect does so only if an emission origin
    // was already stored.
    if (effect == Effect::overgrowth || (hasOrigin(effect) && origin)) restart(editor, id);
}

void selectLibrary(Editor& editor, MaterialLibrary library, const Face& face) {
    if (library == face.library()) return;
    editor.update(face.id, [library](Face& f) { f.selectLibrary(library); });
    editor.setGrid(GridMode::off);
    editor.rebuild();
}

} // namespace velmo::inspector
