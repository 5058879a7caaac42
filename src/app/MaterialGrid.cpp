/*
 * Builds the preset tiles for a surface, the edits they make and the requests for their pictures.
 * The surface's mode picks the list of presets, and from then on the type held by the tile's
 * variant decides between particles and background. previewRequests ties the rest together: each
 * tile becomes a throwaway surface, then a cache key and a draw record.
 */
#include "app/MaterialGrid.h"

namespace velmo {

bool particleMode(const Face& face) {
    // Comparing the optional flags with true treats an absent flag like false.
    return face.camera != true && face.media != true && face.material == MaterialLibrary::particles;
}

std::vector<MaterialTile> materialTiles(const Face& face) {
    std::vector<MaterialTile> tiles;
    if (particleMode(face)) {
        for (const ParticlePreset preset : allParticlePresets)
            tiles.emplace_back(preset);
    } else {
        for (const BackgroundPreset preset : allBackgroundPresets)
            tiles.emplace_back(preset);
    }
    return tiles;
}

int materialColumns(const Face& face) {
    return particleMode(face) ? 4 : 3;
}

std::string tileName(const MaterialTile& tile) {
    return std::visit([](auto preset) { return std::string(name(preset)); }, tile);
}

bool tileSelected(const Face& face, const MaterialTile& tile) {
    if (const auto* preset = std::get_if<ParticlePreset>(&tile))
        return face.particles && face.particles->preset == *preset;
    // The variant has just two alternatives, so std::get cannot throw here. A surface without a
    // background matches no tile.
    return face.background == std::get<BackgroundPreset>(tile);
}

std::optional<std::function<void(Face&)>> tileEdit(const Face& face, const MaterialTile& tile) {
    if (tileSelected(face, tile)) return std::nullopt;
    if (const auto* preset = std::get_if<ParticlePreset>(&tile)) {
        // The preset is captured by value, so the edit stays valid after the tile is gone.
        return [preset = *preset](Face& f) {
            f.particles = ParticleSettings(preset);
            f.particleTint = color(preset);
        };
    }
    return [preset = std::get<BackgroundPreset>(tile)](Face& f) {
        f.background = preset;
        // Clearing the stored detail drops a setting made for the previous background.
        f.backgroundDetail.reset();
    };
}

Face previewSurface(const Face& face, const MaterialTile& tile) {
    Face preview = Face::make("", Effect::trace, {}, 1.5f);
    // The library is switched before the preset is written, and previewKey later reads it back for
    // the label.
    preview.selectLibrary(face.library());
    if (const auto* preset = std::get_if<ParticlePreset>(&tile)) {
        preview.particles = ParticleSettings(*preset);
        preview.particleTint = color(*preset);
    } else {
        preview.background = std::get<BackgroundPreset>(tile);
    }
    return preview;
}

std::string previewKey(const Face& preview) {
    // The key depends on library and preset alone, so surfaces in the same library share previews
    // whatever their other settings.
    return std::string(label(preview.library())) + preview.sourceName();
}

Layer previewLayer(const Face& preview) {
    return Layer(preview, Layer::unit, Size{180, 120}, false, std::nullopt);
}

std::vector<std::pair<std::string, Layer>> previewRequests(const Face& face) {
    std::vector<std::pair<std::string, Layer>> requests;
    for (const MaterialTile& tile : materialTiles(face)) {
        const Face preview = previewSurface(face, tile);
        requests.emplace_back(previewKey(preview), previewLayer(preview));
    }
    return requests;
}

} // namespace velmo
