#pragma once
// The commands the menu bar and the window's header menus share, one function each, with the
// rules that enable them. They act only through the editor's operations.

#include "editor/Editor.h"

#include <filesystem>

namespace velmo {

class DocumentHost;

// An empty document at the target display's size in pixels, else at the open document's size.
MapFile newMapDocument(const Editor& editor);
// Loads that document, asking about unsaved changes first.
void newMap(Editor& editor);
void openLightStudy(Editor& editor);
void openParticlePlayground(Editor& editor);

// A document the desktop hands over (`velmo FILE`): anything but a ".velmo" file is ignored; one
// that cannot be read or decoded is reported through `host` and leaves the open document as it is.
void openHandedOver(Editor& editor, const std::filesystem::path& file, DocumentHost& host);

// Map / Play: the mode that is not on.
void toggleMapPlay(Editor& editor);
// Blacks the projection out, keeping the projector window open.
void hideOutput(Editor& editor);

// Enabled rules.
bool canExportMask(const Editor& editor);
bool canExportEffect(const Editor& editor);
bool canHideOutput(const Editor& editor);

} // namespace velmo
