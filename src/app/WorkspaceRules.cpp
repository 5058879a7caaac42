/*
 * Reads the editor and the map and answers plain values for the window to draw: strings, button
 * states, indexes and points. The functions keep no state between calls, so they can be asked
 * again after a change. An icon takes three of them: iconOutline finds the surface's curve on the
 * canvas, iconPoints stretches it into the icon's box and iconTint picks the colour. In hint the
 * order of the tests is the rule, as the first match wins.
 */
#include "app/WorkspaceRules.h"

#include "document/FaceGeometry.h"
#include "render/Layer.h"

#include <algorithm>
#include <cmath>

namespace velmo {

std::string sizeLabel(double width, double height) {
    return std::to_string(static_cast<long long>(std::trunc(width))) + " \u00D7 " +
           std::to_string(static_cast<long long>(std::trunc(height)));
}

std::string documentLabel(const Editor& editor) {
    return editor.title() + (editor.isDirty() ? " \u2022" : "");
}

std::string displayLabel(const Display& display) {
    const PixelSize backing = display.backing();
    return display.name + "   " + sizeLabel(backing.width, backing.height);
}

ButtonState outputButton(const Editor& editor) {
    const bool on = editor.projecting();
    return {on ? "Stop output" : "Connect", on ? "media-playback-stop" : "video-display",
            on ? "Return the display to the desktop" : "Project the current canvas immediately",
            editor.screen() != nullptr, false};
}

ButtonState blackoutButton(const Editor& editor) {
    // Blackout counts only while projecting; otherwise the button reads "Hide", disabled and
    // without its highlight.
    const bool hidden = editor.projecting() && editor.blackout();
    return {hidden ? "Show" : "Hide", hidden ? "view-visible" : "view-hidden",
            "Hide or show the projection without disconnecting (Space)", editor.projecting(), hidden};
}

Footer footer(const Editor& editor) {
    Footer f;
    if (!editor.projecting())
        f.state = "Preview only";
    else if (editor.blackout())
        f = {"Output hidden", Footer::Tone::orange, {}};
    else
        f = {"Projecting", Footer::Tone::accent, {}};
    // Set after the branches, since the two for projecting replace the whole footer and would wipe
    // an earlier size.
    f.size = sizeLabel(editor.map().size.width, editor.map().size.height);
    if (editor.projecting()) f.size += "  \u00B7  " + std::to_string(editor.fps()) + " fps";
    return f;
}

std::size_t faceIndex(const MapFile& map, int row) {
    // With 5 faces, row 0 is face 4 and row 4 is face 0. The caller must pass a row within the
    // list; an empty map has none.
    return map.faces.size() - 1 - std::size_t(row);
}

std::vector<Vec2> iconOutline(const MapFile& map, const Face& face) {
    const auto surface = patch(map, face);
    if (!surface) return {};
    const auto shape = silhouette(face);
    return surface->curve(shape ? *shape : std::span<const Vec2>(Layer::unit));
}

Rgb iconTint(const Face& face) {
    // An absent particle colour is the preset's colour, as for every other reader.
    if (face.library() == MaterialLibrary::particles && face.particles)
        return face.particleTint.value_or(color(face.particles->preset));
    return face.tint;
}

std::vector<Vec2> iconPoints(const std::vector<Vec2>& outline) {
    // For an empty range minmax_element answers end iterators, which must not be dereferenced
    // below.
    if (outline.empty()) return {};
    auto [left, right] =
        std::minmax_element(outline.begin(), outline.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    auto [top, bottom] =
        std::minmax_element(outline.begin(), outline.end(), [](Vec2 a, Vec2 b) { return a.y < b.y; });
    const double width = right->x - left->x, height = bottom->y - top->y;
    // Written as a negation so that a NaN size is refused along with zero, before either is
    // divided by.
    if (!(width > 0) || !(height > 0)) return {};
    std::vector<Vec2> points;
    points.reserve(outline.size());
    // With x running from 100 to 300, a point at 200 lands at 0.5 * 25 + 2 = 14.5.
    for (Vec2 p : outline)
        points.push_back({(p.x - left->x) / width * 25 + 2, (p.y - top->y) / height * 21 + 3});
    return points;
}

// The target counts positions before the row is taken out, so one step down is row + 2. For row 1
// of 4 the targets are 0, 3, 0 and 4. On row 0 "Move Up" carries -1 but is disabled, and a single
// row disables all four.
std::array<ListMove, 4> listMoves(int row, int rows) {
    const bool top = row == 0, bottom = row == rows - 1;
    return {{{"Move Up", !top, {row}, row - 1},
             {"Move Down", !bottom, {row}, row + 2},
             {"Bring to Front", !top, {row}, 0},
             {"Send to Back", !bottom, {row}, rows}}};
}

const std::array<ToolButton, 5> toolButtons{{{Tool::select, "Select", "edit-select"},
                                             {Tool::draw, "Draw", "draw-rectangle"},
                                             {Tool::polygon, "Shape", "draw-polygon"},
                                             {Tool::warp, "Warp", "grid-rectangular"},
                                             {Tool::mask, "Cut out", "edit-cut"}}};

bool toolEnabled(const Editor& editor, Tool tool) {
    if (tool != Tool::warp && tool != Tool::mask) return true;
    const Face* face = editor.face();
    if (!face || face->locked || !face->visible) return false;
    // With 7 cuts in place an eighth can still be started; at 8 the mask tool is off, while warp
    // has no such limit.
    return tool == Tool::warp || face->cuts.size() < 8;
}

ToolRowEnd toolRowEnd(const Editor& editor) {
    const Tool tool = editor.tool();
    ToolRowEnd end;
    end.adjoining = editor.edge() && tool == Tool::select && !editor.playing();
    end.finish = tool == Tool::polygon || tool == Tool::mask;
    end.finishable = end.finish && editor.draft().size() >= 3;
    end.done = tool != Tool::select;
    end.doneText = tool == Tool::warp ? "Done" : "Cancel";
    return end;
}

std::string hint(const Editor& editor) {
    if (!editor.message().empty()) return editor.message();
    if (editor.projecting() && editor.blackout())
        return "Projection hidden. Click Show or press Space to resume.";
    // Limited to the select tool, so that someone drawing the first surface still gets the drawing
    // steps.
    if (editor.projecting() && editor.layers().empty() && editor.tool() == Tool::select)
        return "No visible surfaces. Draw a surface or choose Grid \u2192 Full frame to check the projector.";
    if (editor.playing())
        return "Drag rows to reorder surfaces. Choose Map to move a surface or edit its corners.";
    switch (editor.tool()) {
    case Tool::draw:
        // The draft holds the corners placed so far: with two of them this reads "corner 3 of 4".
        return "Click corner " + std::to_string(editor.draft().size() + 1) +
               " of 4 around the face. Esc cancels.";
    case Tool::polygon:
        return "Click around any shape. Press Return or click the first point to close it.";
    case Tool::warp:
        return "Drag the grid points to bend the surface. Arrow keys move a point by one pixel.";
    case Tool::mask:
        return "Trace a cutout inside this surface. Press Return to close it.";
    case Tool::select:
        break;
    }
    if (editor.active() || editor.control()) return "Use arrow keys for one pixel, Shift + arrow for ten.";
    if (editor.edge()) return "Drag to move the object, or choose Add adjoining face.";
    if (!editor.emitterPosition())
        return "Drag inside a surface or along its outline to move it. Linked faces move together. Drag "
               "corners to "
               "reshape.";
    return "Drag the target to move the emitter or its arrow to aim. Alt-click through to a corner.";
}

Box aspectFit(const Box& area, double aspect) {
    double width = area.width, height = width / aspect;
    // Full width is tried first. In an 800 × 600 area, aspect 2 gives 800 × 400 with 100 above;
    // aspect 1 would need a height of 800, so it becomes 600 × 600 with 100 on the left. The
    // aspect must be above zero.
    if (height > area.height) {
        height = area.height;
        width = height * aspect;
    }
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

std::vector<Vec2> dots(double width, double height) {
    std::vector<Vec2> points;
    // A width of 40 gives x at 12 and 28; a side of 12 or less gives no dots.
    for (double y = 12; y < height; y += 16)
        for (double x = 12; x < width; x += 16)
            points.push_back({x, y});
    return points;
}

} // namespace velmo
