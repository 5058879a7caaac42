#pragma once
// What the globe controls of a surface show, worked out from the surface, the editor's grid and
// the earth feed's statuses, without any widget: the three switch rows and their statuses, the
// cloud report, the opacity line and the attribution. The widget in views/ draws this and sends
// its edits through the editor.

#include "earth/EarthData.h"

#include <map>
#include <optional>
#include <string>

namespace velmo {

struct Face;

namespace GlobePanel {

struct Row {
    std::string title;
    EarthLayer layer = EarthLayer::weather;
    bool on = true;
    std::optional<std::string> status; // shown only while the switch is on

    bool operator==(const Row&) const = default;
};

struct Panel {
    Row clouds;
    std::optional<std::string> cloudReport; // clouds on and the feed holds live clouds
    bool cloudsShown = false;               // the opacity line, its slider, divider and attribution
    float opacity = 0.75f;
    std::string opacityText; // "75%"
    Row storms;
    std::optional<std::string> lightning; // "Americas lightning · <status>"
    Row fires;

    bool operator==(const Panel&) const = default;
};

// The controls of `face` while the editor shows a grid test pattern or not, over the feed's
// statuses and cloud report.
Panel panel(const Face& face, bool grid, const std::map<EarthLayer, std::string>& status,
            const std::optional<std::string>& cloudReport);

// The edit of a switch: sets the layer's field of the surface (lightning follows storms).
void setLayer(Face& face, EarthLayer layer, bool on);

inline constexpr const char* attribution = "Contains modified EUMETSAT data";

} // namespace GlobePanel
} // namespace velmo
