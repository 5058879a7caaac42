// Moving what exists: a shared corner, a connected group of surfaces, the handles of the selected
// surface (bend pins, outline and cut-out points, the emitter), corner merges and arrow-key steps.

#include "document/FaceGeometry.h"
#include "document/Geometry.h"
#include "editor/Editor.h"

#include <algorithm>

namespace velmo {
namespace {

// Pixels to fractions of the canvas: 96 pixels across a canvas 1920 wide are 0.05.
Vec2 normalised(Vec2 pixels, Size size) {
    return {pixels.x / size.width, pixels.y / size.height};
}

} // namespace

// The move is tried on a copy; when it is refused, the corner stays where the last accepted move
// left it. No undo step is opened here: the caller holds one around the call, as nudge and the
// pointer's drag do.
void Editor::move(const Uuid& corner, Vec2 to) {
    MapFile moved = map_;
    if (!moved.move(corner, to)) {
        setMessage(map_.fixed(corner) ? "A locked surface shares this corner."
                                      : "Keep the corners in order.");
        return;
    }
    setMap(std::move(moved));
    setMessage("");
}

void Editor::translate(const SurfaceMove& group, Vec2 by) {
    // Without an open step the change would not be recorded, so nothing moves.
    if (!stepOpen() || playing_ || tool_ != Tool::select || selected_ != group.id) return;
    if (group.locked) {
        setMessage("Unlock the linked surfaces to move them together.");
        return;
    }
    // No room on either axis. With room on one axis only, the clamp below pins the other.
    if (group.lower == group.upper) {
        setMessage("This object fills the canvas. Move a corner inward to make room.");
        return;
    }
    // `by` is the whole offset since the group was captured, not the part since the last event,
    // and is added to the starting positions. Offsets of 0.1 and then 0.15 leave the group at
    // 0.15. One clamped offset for all corners keeps the shape at the canvas edge.
    const Vec2 delta{std::clamp(by.x, group.lower.x, group.upper.x),
                     std::clamp(by.y, group.lower.y, group.upper.y)};
    MapFile moved = map_;
    for (const auto& [id, start] : group.vertices)
        if (const auto it = moved.vertices.find(id); it != moved.vertices.end())
            it->second = clampUnit(start + delta);
    if (moved.vertices == map_.vertices) return;
    setMessage("");
    setMap(std::move(moved));
}

// Edits a copy of the surface and stores it through update, which joins an open step or makes one.
// A refused position returns before that, so the handle stays at its last valid place.
void Editor::moveControl(const Control& control, Vec2 to) {
    const Face* f = face();
    if (!f || f->locked || !f->visible || !position(control, *f)) return;
    const auto surface = patch(map_, *f);
    if (!surface) return;
    setMessage("");

    Face changed = *f;
    switch (control.kind) {
    case Control::Kind::emitter: {
        const Vec2 local = surface->boundedLocal(clampUnit(to), map_.size);
        if (changed.particles) changed.particles->origin = {float(local.x), float(local.y)};
        break;
    }
    case Control::Kind::cut:
    case Control::Kind::outline: {
        const bool cut = control.kind == Control::Kind::cut;
        const auto local = surface->local(to);
        if (!local) {
            // A cut-out point off the surface just stays; the outline may only grow by warping.
            if (!cut) setMessage("Use Warp to extend the frame.");
            return;
        }
        // For a cut-out, `index` picks the polygon and `point` the point in it; for the outline,
        // `index` is the point.
        auto& polygon = cut ? changed.cuts[std::size_t(control.index)] : *changed.outline;
        polygon[std::size_t(cut ? control.point : control.index)] = *local;
        if (!Polygon::valid(polygon)) {
            setMessage(cut ? "Keep the cutout from crossing itself." : "Keep the path from crossing itself.");
            return;
        }
        break;
    }
    case Control::Kind::bend: {
        const int pin = control.index;
        if (pin <= 3 && shared(map_, *f, pin)) {
            setMessage("Shared edges stay straight. Move a shared corner instead.");
            return;
        }
        // A surface that was never bent starts with a zero offset for each pin, and so does one
        // whose list has another length.
        std::vector<Vec2> offsets = changed.bends.value_or(std::vector<Vec2>(Patch::pins.size()));
        if (offsets.size() != Patch::pins.size()) offsets.assign(Patch::pins.size(), Vec2{});
        // Clamped before the inverse transform: a pin dragged off the canvas stays at its edge.
        const Vec2 local = Warp::transform(clampUnit(to), surface->warp.inverse);
        // A pin is stored as its distance from its resting place: resting at 0.5 and dragged to
        // 0.6, it stores 0.1. The flat warp is inverted, not the bent mesh, so the other pins'
        // bends don't enter into it.
        offsets[std::size_t(pin)] = local - Patch::pins[std::size_t(pin)];
        if (!Patch{surface->warp, offsets}.valid()) {
            setMessage("Keep the grid inside the frame without folding it.");
            return;
        }
        changed.bends = std::move(offsets);
        break;
    }
    }
    // update finds the surface by its id before the lambda moves `changed` away.
    update(changed.id, [&](Face& stored) { stored = std::move(changed); });
}

void Editor::merge(const Uuid& dragged, const Uuid& into) {
    if (dragged == into || map_.fixed(dragged)) return;
    const auto target = map_.vertices.find(into);
    if (target == map_.vertices.end()) return;
    MapFile merged = map_;
    // Two corners of one surface would coincide: the move refuses that.
    if (!merged.move(dragged, target->second)) return;
    // Each surface that used the dragged corner now names the other one, so both share it and move
    // together.
    for (Face& f : merged.faces)
        std::replace(f.corners.begin(), f.corners.end(), dragged, into);
    merged.prune();
    setMap(std::move(merged));
    // The dragged id no longer belongs to a surface, so the surviving corner becomes the active
    // one.
    setActive(into);
}

// An arrow key moves the chosen handle if it has a position, else the active corner, else the
// whole selected surface. The handle needs no step here, because moveControl commits its own.
void Editor::nudge(Vec2 pixels) {
    if (playing_ || (tool_ != Tool::select && tool_ != Tool::warp)) return;
    const Vec2 offset = normalised(pixels, map_.size);
    if (const Face* f = face(); control_ && f) {
        if (const auto at = position(*control_, *f)) {
            moveControl(*control_, *at + offset);
            return;
        }
    }
    // Each key press is a step of its own, unless it lands inside one a gesture holds open.
    const bool open = stepOpen();
    if (!active_) {
        const Face* f = face();
        if (tool_ != Tool::select || !f || !f->visible) return;
        // Opened before the call, because translate does nothing outside a step. The group is
        // captured anew for each key press, so the offset counts from where the surface is now.
        begin();
        translate(SurfaceMove(map_, *f), offset);
        if (!open) end();
        return;
    }
    const auto corner = map_.vertices.find(*active_);
    if (corner == map_.vertices.end()) return;
    const Vec2 to = corner->second + offset;
    begin();
    move(*active_, to);
    if (!open) end();
}

} // namespace velmo
