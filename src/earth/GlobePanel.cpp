/*
 * Builds the rows of a globe's layer panel from a face and the latest feed status texts, and
 * writes a switched layer back into the face. panel() changes nothing, so after setLayer() it must
 * be called again to show the new state.
 */
#include "earth/GlobePanel.h"

#include "document/Face.h"
#include "earth/EarthFeed.h"
#include "support/NumberText.h"

#include <set>

namespace velmo::GlobePanel {

Panel panel(const Face& face, bool grid, const std::map<EarthLayer, std::string>& status,
            const std::optional<std::string>& cloudReport) {
    // A surface whose globe isn't drawn runs no feed: its rows say so rather than wait for ever.
    const auto running = grid ? std::set<EarthLayer>{} : EarthFeed::needed({&face, 1});
    // An unset field counts as on. A row that is off carries no status, and a running feed without
    // a report yet shows as loading.
    const auto row = [&](const char* title, EarthLayer layer, const std::optional<bool>& field) {
        Row r{title, layer, field.value_or(true), std::nullopt};
        if (!r.on) return r;
        if (!running.contains(layer)) {
            r.status = "Paused";
        } else {
            const auto found = status.find(layer);
            r.status = found != status.end() ? found->second : "Loading…";
        }
        return r;
    };
    Panel p;
    const float opacity = face.cloudOpacity.value_or(Face::defaultCloudOpacity);
    p.clouds = row("Satellite clouds", EarthLayer::weather, face.weather);
    p.cloudsShown = p.clouds.on;
    if (p.cloudsShown) {
        p.cloudReport = cloudReport;
        p.opacity = opacity;
        p.opacityText = percentText(double(opacity));
    }
    p.storms = row("Storms", EarthLayer::storms, face.storms);
    // Lightning has no row of its own: its line appears only while storms are on and a status for
    // it exists.
    if (p.storms.on)
        if (const auto found = status.find(EarthLayer::lightning); found != status.end())
            p.lightning = "Americas lightning · " + found->second;
    p.fires = row("Fires", EarthLayer::fires, face.fires);
    return p;
}

void setLayer(Face& face, EarthLayer layer, bool on) {
    switch (layer) {
    case EarthLayer::weather:
        face.weather = on;
        break;
    case EarthLayer::storms:
    // Lightning shares the storms switch, so either layer sets the same field.
    case EarthLayer::lightning:
        face.storms = on;
        break;
    case EarthLayer::fires:
        face.fires = on;
        break;
    }
}

} // namespace velmo::GlobePanel
