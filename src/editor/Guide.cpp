// The overlay's pointer logic. Nothing is cached between events: the aim, the handles, the mapped
// outlines and every hit test come from the current document each time, so an edit made anywhere
// else (a panel, an undo, a key) is seen by the next event.

#include "editor/Guide.h"

#include "document/FaceGeometry.h"
#include "document/Geometry.h"
#include "render/Layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

namespace {

// With the view's size as `b`, this turns canvas fractions into view pixels; over() turns them
// back.
Vec2 times(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Vec2 over(Vec2 a, Vec2 b) {
    return {a.x / b.x, a.y / b.y};
}

// A zero vector comes back as it is instead of dividing by zero.
Vec2 unit(Vec2 a) {
    const double l = length(a);
    return l > 0 ? a / l : a;
}

} // namespace

// Whether the pointer is on the arrow's shaft, measured in view pixels. The circle around the
// emitter is left out, so a press there takes the emitter and not the arrow.
bool Guide::Aim::hits(Vec2 p, Vec2 size) const {
    const Vec2 e = times(p - origin, size);
    if (length(e) <= emitterGrab) return false;
    const Vec2 g = times(tip - origin, size);
    // The nearest place on the shaft, 0 at the emitter and 1 at the tip. With a 40-pixel shaft, a
    // pointer 10 pixels along and 3 beside it gives 0.25 and a distance of 3.
    const double t = std::clamp(dot(e, g) / dot(g, g), 0.0, 1.0);
    return length(e - g * t) <= arrowGrab;
}

Guide::Guide(Editor& editor, bool output) : e_(editor), output_(output) {
    if (output_) return;
    // A gesture never outlives the state it started in: another tool (also what loading a
    // document ends with), Play, or a history dropped under it (a document replaced, the canvas
    // resized) closes it where it stands.
    watches_.push_back(QObject::connect(&e_, &Editor::toolChanged, [this] { cancel(); }));
    watches_.push_back(QObject::connect(&e_, &Editor::playingChanged, [this] {
        if (e_.playing()) cancel();
    }));
    watches_.push_back(QObject::connect(&e_, &Editor::historyChanged, [this] {
        const bool holdsStep = aiming_ || adjusting_ || drag_ || translating_;
        // A held step without a gesture in the editor means the step is already gone, so the guide
        // only forgets it and ends nothing. A normal release doesn't come here: mouseUp clears its
        // own state before it ends the step.
        if (holdsStep && !e_.gesturing()) reset();
    }));
}

// The connections have no receiver object that Qt could watch, and their lambdas hold `this`; left
// in place, they would call into a destroyed guide.
Guide::~Guide() {
    for (const auto& watch : watches_)
        QObject::disconnect(watch);
}

// View position to canvas fraction: 480 in a view 1920 wide is 0.25. A pointer beyond the view is
// held at the edge, and a view without a size gives the origin.
Vec2 Guide::local(Vec2 at) const {
    if (!(size_.x > 0 && size_.y > 0)) return {};
    return clampUnit(over(at, size_));
}

// Besides returning the position, this leaves the snapped corner in the editor, where addPoint
// reuses it for a new surface and mouseUp merges the dragged corner into it.
Vec2 Guide::hover(Vec2 at, bool alt) {
    Vec2 p = local(at);
    // Cleared on every call, so a corner that is out of reach by now can't be merged.
    e_.setSnap(std::nullopt);
    const Tool tool = e_.tool();
    // In the select tool only a dragged corner snaps. The mask and warp tools don't snap.
    const bool applies = e_.snapping() && !alt &&
                         (tool == Tool::draw || tool == Tool::polygon || (drag_ && tool == Tool::select));
    if (applies) {
        const MapFile& map = e_.map();
        double best = snapRadius;
        std::optional<Vec2> target;
        for (const Face& f : map.faces) {
            if (!f.visible || f.outline) continue;
            for (const Uuid& corner : f.corners) {
                // The dragged corner lies under the pointer and would otherwise snap to itself.
                if (drag_ && corner == *drag_) continue;
                const auto at = map.vertices.find(corner);
                if (at == map.vertices.end()) continue;
                if (const double d = dist(p, at->second); d < best) {
                    best = d;
                    e_.setSnap(corner);
                    target = at->second;
                }
            }
        }
        if (target) p = *target;
    }
    e_.setPointer(p);
    return p;
}

// Computes the emitter's arrow from the mesh as it is bent now. `du` and `dv` say how far the
// canvas position goes per unit along the surface's two axes; dragAim uses the same pair to turn a
// pointer position back into an angle.
std::optional<Guide::Aim> Guide::aim() const {
    const auto emitter = e_.emitterPosition();
    if (!emitter) return std::nullopt;
    const Face* f = e_.face();
    if (!f || !f->particles || !(size_.x > 0 && size_.y > 0)) return std::nullopt;
    const auto surface = patch(e_.map(), *f);
    if (!surface) return std::nullopt;
    const Vec2 E = *emitter;
    const Vec2 o{f->particles->origin.x, f->particles->origin.y};
    // The step points toward the middle of the surface, so it never leaves the mesh.
    const double hx = o.x > 0.5 ? -0.0001 : 0.0001;
    const double hy = o.y > 0.5 ? -0.0001 : 0.0001;
    // Dividing by the signed step gives the same direction whichever way the step goes. The
    // division by the aspect brings both axes to one unit of length.
    const Vec2 du = (surface->meshPosition(o + Vec2{hx, 0}) - E) / hx / f->aspect;
    const Vec2 dv = (surface->meshPosition(o + Vec2{0, hy}) - E) / hy;
    // Parallel axes have no usable angle, and dragAim divides by this very value.
    if (std::abs(cross(du, dv)) <= 1e-12) return std::nullopt;

    const double theta = f->particles->direction * std::numbers::pi / 180;
    // Normalised in view pixels, so the arrow has the same length on screen however the surface is
    // stretched.
    const Vec2 n = unit(times(du * std::cos(theta) + dv * std::sin(theta), size_));
    Aim a{E, du, dv, E + over(n * arrowLength, size_), false};
    // An arrow whose tip would leave the canvas is drawn backwards from the emitter. During a drag
    // the side chosen at the press holds, so the arrow doesn't flip under the pointer.
    a.reversed = aiming_ ? aiming_->reversed : !inUnitSquare(a.tip);
    if (a.reversed) a.tip = E - over(n * arrowLength, size_);
    return a;
}

std::vector<std::pair<Control, Vec2>> Guide::handles(const Face& f) const {
    std::vector<Control> controls;
    if (e_.tool() == Tool::warp) {
        for (int pin = 0; pin < int(Patch::pins.size()); ++pin)
            controls.push_back(Control::bend(pin));
    } else {
        if (f.outline)
            for (int i = 0; i < int(f.outline->size()); ++i)
                controls.push_back(Control::outline(i));
        for (int c = 0; c < int(f.cuts.size()); ++c)
            for (int i = 0; i < int(f.cuts[c].size()); ++i)
                controls.push_back(Control::cut(c, i));
    }
    std::vector<std::pair<Control, Vec2>> out;
    out.reserve(controls.size());
    // A control without a position on this surface gets no handle.
    for (const Control& control : controls)
        if (const auto at = e_.position(control, f)) out.emplace_back(control, *at);
    return out;
}

// MARK: - Hovering

void Guide::mouseMoved(Vec2 at, bool alt) {
    if (output_ || e_.playing()) return;
    const Vec2 h = hover(at, alt);
    const auto a = aim();
    // Alt turns the grab off here as it does in pressEmitter, so the cursor shows what a press
    // would do.
    const bool grabbable = a && !alt && (dist(h, a->origin) <= emitterGrab || a->hits(h, size_));
    cursor_ = grabbable ? Cursor::openHand : Cursor::arrow;
}

void Guide::mouseExited() {
    if (output_) return;
    e_.setPointer(std::nullopt);
    // A drag that leaves the view goes on, and so does its cursor.
    if (!adjusting_ && !aiming_ && !translating_) cursor_ = Cursor::arrow;
}

// MARK: - Pressing

void Guide::mouseDown(Vec2 at, bool alt) {
    if (output_ || e_.playing()) return;
    const Vec2 h = hover(at, alt);
    switch (e_.tool()) {
    case Tool::draw:
        e_.addPoint(h);
        return;
    case Tool::polygon:
    case Tool::mask:
        // With three points or more, a click near the first one closes the path instead of adding
        // a point.
        if (e_.draft().size() >= 3 && dist(h, e_.draft().front().p) < closeRadius)
            e_.finishPath();
        else
            e_.addPoint(h);
        return;
    case Tool::select:
    case Tool::warp:
        break;
    }
    // The small targets come first: emitter, handles, corners and outlines, then the area of a
    // surface. Otherwise the area would take the clicks meant for what lies on it.
    if (pressEmitter(h, alt) || pressHandle(h)) return;

    // Top first; the corner and outline tests look at the selected surface before all others.
    std::vector<const Face*> topDown;
    for (auto f = e_.map().faces.rbegin(); f != e_.map().faces.rend(); ++f)
        if (f->visible) topDown.push_back(&*f);
    std::vector<const Face*> candidates = topDown;
    if (const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                         [&](const Face* f) { return f->id == e_.selected(); });
        chosen != candidates.end())
        std::rotate(candidates.begin(), chosen, chosen + 1);

    if (pressCorner(h, candidates)) return;
    if (e_.tool() == Tool::warp) return;
    if (pressOutline(h, candidates)) return;
    // The area test takes the plain stacking order, so a click where surfaces overlap goes to the
    // front one even if the selected one lies below.
    for (const Face* f : topDown)
        if (hit(e_.map(), h, *f)) {
            prepareMove(*f, h);
            return;
        }
    e_.select(std::nullopt);
}

bool Guide::pressEmitter(Vec2 h, bool alt) {
    if (alt || !e_.selected()) return false;
    const auto a = aim();
    if (!a) return false;
    const bool onEmitter = dist(h, a->origin) <= emitterGrab;
    if (!onEmitter && !a->hits(h, size_)) return false;
    if (onEmitter) {
        // Keeps the emitter from jumping to the pointer: pressed at 0.51 with the emitter at 0.50,
        // the offset is -0.01 and is added to each dragged position.
        emitterOffset_ = a->origin - h;
        adjusting_ = Control::emitter();
    } else {
        aiming_ = Aiming{*e_.selected(), a->reversed};
    }
    e_.setMessage("");
    e_.setControl(Control::emitter());
    e_.setActive(std::nullopt);
    e_.setEdge(std::nullopt);
    e_.beginGesture();
    cursor_ = Cursor::closedHand;
    return true;
}

// The nearest handle within reach wins; at equal distance it is the first in the list.
bool Guide::pressHandle(Vec2 h) {
    const Face* f = e_.face();
    if (!f || !f->visible || f->locked) return false;
    std::optional<Control> nearest;
    double best = handleGrab;
    for (const auto& [control, at] : handles(*f))
        if (const double d = dist(h, at); d < best) {
            best = d;
            nearest = control;
        }
    if (!nearest) return false;
    e_.setControl(nearest);
    e_.setActive(std::nullopt);
    e_.setEdge(std::nullopt);
    adjusting_ = nearest;
    e_.beginGesture();
    return true;
}

bool Guide::pressCorner(Vec2 h, const std::vector<const Face*>& candidates) {
    const bool warp = e_.tool() == Tool::warp;
    for (const Face* f : candidates) {
        // The warp tool reaches only the selected surface's corners. Other tools pass over
        // surfaces with an outline.
        if (warp ? f->id != e_.selected() : f->outline.has_value()) continue;
        for (const Uuid& corner : f->corners) {
            const auto at = e_.map().vertices.find(corner);
            if (at == e_.map().vertices.end() || !(dist(h, at->second) < cornerGrab)) continue;
            const Uuid vertex = corner; // the surface list may change under `f` from here on
            if (!warp) e_.select(f->id);
            e_.setControl(std::nullopt);
            e_.setActive(vertex);
            if (e_.map().fixed(vertex)) {
                e_.setMessage("This corner belongs to a locked surface.");
                // The press counts as handled, so it doesn't fall through to the outline or the
                // area, but no drag and no step begin.
                return true;
            }
            drag_ = vertex;
            e_.beginGesture();
            return true;
        }
    }
    return false;
}

bool Guide::pressOutline(Vec2 h, const std::vector<const Face*>& candidates) {
    const MapFile& map = e_.map();
    for (const Face* f : candidates) {
        const auto surface = patch(map, *f);
        if (!surface) continue;
        const auto outline = silhouette(*f);
        const std::vector<Vec2> points =
            surface->curve(outline ? *outline : std::span<const Vec2>(Layer::unit));
        const Vec2 pointer = point(h);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec2 a = point(points[i]), b = point(points[(i + 1) % points.size()]);
            // The nearest place on the edge from `a` to `b`. The lower bound keeps an edge of zero
            // length from dividing by zero; the distance is then the one to `a`.
            const double t =
                std::clamp(dot(pointer - a, b - a) / std::max(dot(b - a, b - a), 1e-12), 0.0, 1.0);
            if (!(length(pointer - (a + (b - a) * t)) < outlineGrab)) continue;
            // The first outline within reach takes the click, not the nearest one. An unbent edge
            // of a plain quad is picked with it; the bent mesh's outline has 32 samples an edge.
            const std::optional<std::vector<Vec2>> bends = f->bends;
            prepareMove(*f, h);
            if (!outline) {
                // On a bent surface `i` counts samples: with 32 an edge, sample 70 lies on edge 2.
                // The edge is picked only if its pin has no offset, as join refuses a bent one.
                const int edge = bends ? int(i) / Patch::cells : int(i);
                if (!bends || (edge < int(bends->size()) && (*bends)[edge] == Vec2{0, 0})) e_.setEdge(edge);
            }
            return true;
        }
    }
    return false;
}

// A press only selects and remembers where it began. The undo step waits until the pointer has
// gone far enough, so a plain click records nothing.
void Guide::prepareMove(const Face& face, Vec2 at) {
    SurfaceMove move(e_.map(), face);
    e_.select(face.id);
    translation_ = Translation{std::move(move), at};
}

// MARK: - Dragging and releasing

void Guide::mouseDragged(Vec2 at, bool alt) {
    if (output_) return;
    if (aiming_) {
        dragAim(at);
    } else if (translation_) {
        // A moved surface doesn't snap, so the position comes from local() and not from hover().
        const Vec2 h = local(at);
        if (!translating_) {
            if (dist(h, translation_->anchor) < dragStart) return;
            translating_ = true;
            e_.setEdge(std::nullopt);
            e_.beginGesture();
            cursor_ = Cursor::closedHand;
        }
        e_.setPointer(h);
        // The offset counts from the press, as translate expects, so the distance covered before
        // the drag began is included.
        e_.translate(translation_->move, h - translation_->anchor);
    } else if (adjusting_) {
        const Control control = *adjusting_;
        Vec2 j = hover(at, alt);
        if (control.kind == Control::Kind::emitter) j += emitterOffset_;
        e_.moveControl(control, j);
    } else if (drag_) {
        const Uuid corner = *drag_;
        // A snapped position puts the corner exactly on its target; the two become one only on
        // release.
        e_.move(corner, hover(at, alt));
    }
}

void Guide::dragAim(Vec2 at) {
    const Face* f = e_.face();
    if (!f || f->id != aiming_->id) return;
    const auto a = aim();
    if (!a) return;
    // Not clamped to the canvas, so aiming goes on while the pointer is outside the view.
    Vec2 r = over(at, size_) - a->origin;
    // Close to the emitter a tiny movement would swing the angle widely, so the direction stays.
    if (length(times(r, size_)) > aimDeadZone) {
        if (a->reversed) r = -r;
        const double det = cross(a->du, a->dv);
        // Solves r = l.x * du + l.y * dv. With du (0.2, 0), dv (0, 0.1) and r (0.1, 0.05), det is
        // 0.02 and l is (0.5, 0.5), an angle of 45 degrees.
        const Vec2 l{(a->dv.y * r.x - a->dv.x * r.y) / det, (a->du.x * r.y - a->du.y * r.x) / det};
        double degrees = std::atan2(l.y, l.x) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180; -90 becomes 270.
        if (degrees < 0) degrees += 360;
        const float angle = float(degrees);
        if (!f->particles || f->particles->direction != angle)
            e_.update(aiming_->id, [angle](Face& g) {
                if (g.particles) g.particles->direction = angle;
            });
    }
    e_.setPointer(std::nullopt);
}

void Guide::mouseUp(Vec2 at, bool) {
    if (output_) return;
    if (aiming_) {
        aiming_.reset();
        endStep();
        cursor_ = Cursor::arrow;
        e_.redraw();
    } else if (translation_) {
        const Translation t = std::move(*translation_);
        translation_.reset();
        if (translating_) {
            translating_ = false;
            // The release position is applied before the step ends, so the last movement is in the
            // same undo step.
            e_.translate(t.move, local(at) - t.anchor);
            endStep();
            cursor_ = Cursor::arrow;
        }
    } else if (adjusting_) {
        if (adjusting_->kind == Control::Kind::emitter) cursor_ = Cursor::arrow;
        adjusting_.reset();
        endStep();
    } else if (drag_) {
        const Uuid corner = *drag_;
        // Merged while the step is still open, so one undo takes back both the drag and the merge.
        if (const auto target = e_.snap()) e_.merge(corner, *target);
        drag_.reset();
        e_.setSnap(std::nullopt);
        endStep();
    }
}

// Closes a gesture where it stands: the edits made so far stay and become an undo step. A press
// that hasn't become a move holds no step, so none is ended for it.
void Guide::cancel() {
    const bool holdsStep = aiming_ || adjusting_ || drag_ || translating_;
    const bool was = busy();
    reset();
    if (!was) return;
    e_.setSnap(std::nullopt);
    if (holdsStep) endStep();
    e_.redraw();
}

void Guide::endStep() {
    // The step may have been ended or dropped elsewhere, and a step that no gesture holds isn't
    // the guide's to end.
    if (e_.stepOpen() && e_.gesturing()) e_.end();
}

// Forgets the gesture without touching the editor; ending the step is left to the caller.
void Guide::reset() {
    drag_.reset();
    translation_.reset();
    translating_ = false;
    adjusting_.reset();
    aiming_.reset();
    emitterOffset_ = {};
    cursor_ = Cursor::arrow;
}

} // namespace velmo
