#pragma once
// What the main window shows, as plain rules over the editor's state: labels, the surface list's
// order, icons and context menu, the states of the header and tool buttons, the hint line and the
// preview's place on the stage. The widgets only draw what these say.

#include "editor/Editor.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace velmo {

// "1920 × 1080": each side without its fraction.
std::string sizeLabel(double width, double height);
// The document's title, then " •" while it has unsaved changes.
std::string documentLabel(const Editor& editor);
// A display menu item: the display's name, three spaces, its size in pixels.
std::string displayLabel(const Display& display);

// The header's output button and blackout button.
struct ButtonState {
    std::string text;
    std::string icon; // icon theme name
    std::string tooltip;
    bool enabled = false;
    bool highlighted = false; // the blackout button's orange while the output is hidden
    bool operator==(const ButtonState&) const = default;
};
ButtonState outputButton(const Editor& editor);
ButtonState blackoutButton(const Editor& editor);

// The status footer: its state line, in which colour, and the canvas line.
struct Footer {
    enum class Tone { secondary, orange, accent };
    std::string state;
    Tone tone = Tone::secondary;
    std::string size;
    bool operator==(const Footer&) const = default;
};
Footer footer(const Editor& editor);

// The surface list shows the document's surfaces last first: row i is faces[n − 1 − i].
std::size_t faceIndex(const MapFile& map, int row);
// A surface's icon: its outline on the canvas, its colour.
std::vector<Vec2> iconOutline(const MapFile& map, const Face& face);
Rgb iconTint(const Face& face);
// The outline stretched, each axis on its own, into the 25 × 21 box at (2, 3) of a 29 × 27 icon;
// empty when it has no width or no height.
std::vector<Vec2> iconPoints(const std::vector<Vec2>& outline);

// The context menu of row i of n: each item's title, whether it is enabled, and the reorder it
// asks for (display positions, list-move convention).
struct ListMove {
    std::string title;
    bool enabled = false;
    std::set<int> from;
    int to = 0;
    bool operator==(const ListMove&) const = default;
};
std::array<ListMove, 4> listMoves(int row, int rows);

// The tool buttons: the order of the row, titles and icons, and whether each can be chosen now.
struct ToolButton {
    Tool tool;
    const char* title;
    const char* icon;
};
extern const std::array<ToolButton, 5> toolButtons;
bool toolEnabled(const Editor& editor, Tool tool);

// The buttons at the end of the tool row.
struct ToolRowEnd {
    bool adjoining = false;  // "Add adjoining face"
    bool finish = false;     // "Finish" shown
    bool finishable = false; // and enabled
    bool done = false;       // the last button shown
    std::string doneText;    // "Done" or "Cancel"
    bool operator==(const ToolRowEnd&) const = default;
};
ToolRowEnd toolRowEnd(const Editor& editor);

// The hint line's text: the first rule that holds.
std::string hint(const Editor& editor);

// The largest rectangle of `aspect` (width over height) that fits in the area, centred in it.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};
Box aspectFit(const Box& area, double aspect);
// The stage's dots: the top-left corners of their 1.4-point squares.
std::vector<Vec2> dots(double width, double height);

} // namespace velmo
