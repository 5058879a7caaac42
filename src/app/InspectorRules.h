#pragma once
// The surface inspector's rules, apart from its widgets: which panel and which rows a surface
// shows, the value texts of its rows, the slider scale, and the edits its controls make. The
// widgets read these and call the editor with the changes they hand back.

#include "document/Face.h"
#include "support/NumberText.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class Editor;

namespace inspector {

// An edit of one surface, as Editor::update takes it.
using Change = std::function<void(Face&)>;

// The library panel a surface shows, the first that applies in this order.
enum class Panel { camera, media, particles, backgrounds, effects };
Panel panel(const Face& face);

// The library tabs in order: the library, its title (help text) and the tab's width in points.
struct Tab {
    MaterialLibrary library;
    const char* title;
    int width;
};
inline constexpr std::array<Tab, 5> tabs{{{MaterialLibrary::effects, "Effects", 46},
                                          {MaterialLibrary::particles, "Particles", 53},
                                          {MaterialLibrary::backgrounds, "Backgrounds", 77},
                                          {MaterialLibrary::media, "Media", 26},
                                          {MaterialLibrary::camera, "Camera", 26}}};

// The effects of the grid, in gallery order: every offered effect but Blue Marble and the
// traced features, which have tiles of their own.
std::vector<Effect> gridEffects();

// The titles of the projection shapes, in picker order.
inline constexpr std::array<const char*, 4> shapeTitles{"Flat", "Sphere", "Cylinder ↑", "Cylinder →"};
std::string_view title(ProjectionModel model);

// Which rows of the editing block a surface shows.
struct Rows {
    bool speed = false;      // "Speed": not for camera or media surfaces
    bool resetWarp = false;  // the surface has bend offsets
    bool removeCut = false;  // the surface has cut-outs
    bool animation = false;  // the features style picker
    bool globe = false;      // the globe controls
    bool origin = false;     // an origin effect on a surface with cut-outs
    bool colour = false;     // the colour row and the detail slider (effects panel)
    bool curved = false;     // a curved projection shape
    bool curvedNote = false; // the outline note in place of the arc rows
    bool arc = false;        // "Visible arc"
    bool earth = false;      // "Longitude", "Latitude", "Rotate Earth"
};
Rows rows(const Face& face);

// Halves away from zero, as every percentage and whole degree the inspector shows or stores.
long roundHalfAway(double value);
// "%.2f×": 1 -> "1.00×".
std::string speedText(double value);
// "%.2f": 0.25 -> "0.25".
std::string aspectText(double value);
// Truncated toward zero with "°": 179.5 -> "179°".
std::string degreeText(double value);

// The steps of a slider over a closed range: position 0 is the lower end, the last position
// the upper end exactly, and every position in between lies `step` further.
struct SliderScale {
    double min = 0;
    double max = 1;
    double step = 0.001;

    int positions() const; // the last position
    double value(int position) const;
    int position(double value) const; // the nearest position, clamped
};
// The scale of each row: 0.1° for degrees, 0.001 on the unit range, 0.01 for speed and aspect.
SliderScale unitScale();
SliderScale speedScale();
SliderScale aspectScale();
SliderScale degreeScale(double min, double max);

// A degree field of the mapping section: its title, range and value when absent.
struct DegreeRow {
    const char* title;
    std::optional<float> Face::*field;
    double fallback;
    double min;
    double max;
};
inline constexpr std::array<DegreeRow, 3> degreeRows{{{"Visible arc", &Face::arc, 180, 60, 180},
                                                      {"Longitude", &Face::longitude, 0, -180, 180},
                                                      {"Latitude", &Face::latitude, 0, -90, 90}}};
double degreeValue(const Face& face, const DegreeRow& row);

// The colour swatches, in order.
inline constexpr std::array<Rgb, 5> swatches{{{0.16f, 0.94f, 1.0f},
                                              {0.27f, 0.58f, 1.0f},
                                              {0.53f, 0.35f, 1.0f},
                                              {1.0f, 0.2f, 0.58f},
                                              {1.0f, 0.55f, 0.13f}}};

// The origin picker of an origin effect: its title, its options (text, value) and the value it shows.
struct OriginChoice {
    std::string title;
    std::vector<std::pair<std::string, std::int64_t>> options;
    std::int64_t shown = -1;
};
OriginChoice originChoice(const Face& face);

// The title of the detail slider: the effect's control, or the background's detail label.
std::string detailTitle(const Face& face);
// "Remove last cutout (3)".
std::string removeCutTitle(const Face& face);

// The edits.
Change effectChange(Effect effect);        // the effect, its own colour, the default detail
Change shapeChange(ProjectionModel model); // flat removes the field
Change degreeChange(std::optional<float> Face::*field, double value); // whole degrees
Change styleChange(FeatureStyle style); // the design, or the sample, with that style
Change originChange(Effect effect, std::int64_t value);
Change removeLastCut();
Change resetWarp();

// Gives the surface the effect: one edit, the test pattern off, and the animation started over
// where the effect grows from its origin anew.
void selectEffect(Editor& editor, Effect effect, const Face& face);
// Switches the surface's library; a click on its own library does nothing.
void selectLibrary(Editor& editor, MaterialLibrary library, const Face& face);
// Starts the surface's animation over (no undo step).
void restart(Editor& editor, const Uuid& face);

} // namespace inspector
} // namespace velmo
