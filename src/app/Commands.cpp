/*
 * Carries out menu commands as calls on the editor and answers when three of them are enabled. The
 * commands that open something build or decode a whole MapFile first and pass it to Editor::load
 * with its path, if it has one, and its title, if it is a built-in sample. Nothing is kept here
 * between calls.
 */
#include "app/Commands.h"

#include "editor/DocumentFile.h"
#include "editor/DocumentHost.h"

namespace velmo {

MapFile newMapDocument(const Editor& editor) {
    MapFile document;
    document.version = MapFile::currentVersion;
    document.size = editor.map().size;
    // A screen reporting a 1920 by 1080 backing gives a 1920 by 1080 document; without a screen
    // the size set above stands.
    if (const Display* screen = editor.screen()) {
        const PixelSize backing = screen->backing();
        document.size = {double(backing.width), double(backing.height)};
    }
    document.sensitivity = 1;
    return document;
}

void newMap(Editor& editor) {
    editor.load(newMapDocument(editor), std::nullopt, std::nullopt);
}

void openLightStudy(Editor& editor) {
    editor.load(MapFile::example(), std::nullopt, "Light Study");
}

void openParticlePlayground(Editor& editor) {
    editor.load(MapFile::playground(), std::nullopt, "Particle Playground");
}

void openHandedOver(Editor& editor, const std::filesystem::path& file, DocumentHost& host) {
    if (!isMapDocument(file)) return;
    auto bytes = readDocument(file);
    if (!bytes) {
        host.presentError(bytes.error());
        return;
    }
    auto document = MapFile::decode(*bytes);
    if (!document) {
        host.presentError(document.error().message);
        return;
    }
    // The path is made absolute now, so a relative argument keeps its meaning if the working
    // directory changes later.
    editor.load(std::move(*document), std::filesystem::absolute(file), std::nullopt);
}

void toggleMapPlay(Editor& editor) {
    editor.show(!editor.playing());
}

void hideOutput(Editor& editor) {
    editor.setBlackout(true);
}

bool canExportMask(const Editor& editor) {
    return editor.face() != nullptr;
}

bool canExportEffect(const Editor& editor) {
    const Face* face = editor.face();
    // An absent camera or media flag counts as false.
    return face && !face->camera.value_or(false) && !face->media.value_or(false);
}

bool canHideOutput(const Editor& editor) {
    return editor.projecting() && !editor.blackout();
}

} // namespace velmo
