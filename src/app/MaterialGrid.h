#pragma once
// The rules of the material preset grid, apart from its widgets: which tiles it shows for a
// surface and in how many columns, which tile is the current choice, what tapping one does to the
// surface, and the preview surfaces, their draw records and cache keys that the grid renders once
// per library and preset through the renderer's thumbnails (kept in Editor::materialPreviews).

#include "document/Face.h"
#include "document/Kinds.h"
#include "document/Materials.h"
#include "render/Layer.h"

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmo {

// One tile: a particle preset or a background.
using MaterialTile = std::variant<ParticlePreset, BackgroundPreset>;

// Particle mode: the surface shows neither camera nor media and its stored material is particles.
bool particleMode(const Face& face);
// The tiles in enumeration order: eight particle presets, or twenty backgrounds.
std::vector<MaterialTile> materialTiles(const Face& face);
// Four columns of particle tiles, three of backgrounds.
int materialColumns(const Face& face);
// The tile's caption: "Rain", "Head in Clouds".
std::string tileName(const MaterialTile& tile);
// Whether the tile is the surface's current choice.
bool tileSelected(const Face& face, const MaterialTile& tile);
// What tapping the tile does to the surface (one undo step through Editor::update): the preset's
// emitter defaults and colour, or the background at its default detail. None when the tile is
// already selected: the document stays as it is (the grid still turns the test grid off and
// rebuilds).
std::optional<std::function<void(Face&)>> tileEdit(const Face& face, const MaterialTile& tile);

// The surface a tile's preview is rendered from, switched to the library of `face`.
Face previewSurface(const Face& face, const MaterialTile& tile);
// The cache key of a preview: the library's label and the preset's display name, as in
// "ParticlesRain" or "BackgroundsHead in Clouds".
std::string previewKey(const Face& preview);
// The draw record of a preview: the unit square at 180 × 120, no grid, no trace path.
Layer previewLayer(const Face& preview);
// What the grid of `face` asks the editor to render: each tile's cache key and draw record, in order.
std::vector<std::pair<std::string, Layer>> previewRequests(const Face& face);

} // namespace velmo
