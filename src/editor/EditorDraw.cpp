// Adding surfaces: the draw tool's four corners, the polygon tool's outline, the mask tool's
// cut-outs, and the full-frame and curved surfaces. New surfaces go in front of all others.

#include "document/FaceGeometry.h"
#include "document/Geometry.h"
#include "editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

// The most points a draft takes; the point that fills it closes the path at once.
constexpr std::size_t maxPoints = 64;
// The most cut-outs one surface holds. At eight, finishPath returns without a change.
constexpr std::size_t maxCuts = 8;

// Width over height, held between 0.25 and 4: a strip of 1920 by 200 pixels has 9.6 and gets 4.
// std::clamp would hand a NaN back unchanged, so the 0/0 of a shape without extent is caught
// first.
float clampedAspect(double aspect) {
    if (std::isnan(aspect)) return 0.25f;
    return float(std::clamp(aspect, 0.25, 4.0));
}

// Distance in canvas pixels between two positions given as fractions of the canvas. Each axis is
// scaled by itself: at 1920 by 1080, 0.1 across is 192 pixels but 0.1 down only 108.
double pixels(Vec2 a, Vec2 b, Size size) {
    const Vec2 d = a - b;
    return std::hypot(d.x * size.width, d.y * size.height);
}

// One field of every pin, in draft order.
template<class T> std::vector<T> each(const std::vector<Pin>& pins, T Pin::*field) {
    std::vector<T> values;
    values.reserve(pins.size());
    for (const Pin& pin : pins)
        values.push_back(pin.*field);
    return values;
}

std::vector<Vec2> pointsOf(const std::vector<Pin>& pins) {
    return each(pins, &Pin::p);
}

std::vector<Uuid> idsOf(const std::vector<Pin>& pins) {
    return each(pins, &Pin::id);
}

// Four new corners at the given positions.
std::vector<Pin> newCorners(const std::array<Vec2, 4>& at) {
    std::vector<Pin> pins;
    for (Vec2 p : at)
        pins.push_back({Uuid::make(), p});
    return pins;
}

// "Surface N": N from the number of surfaces plus one, the first that no surface bears.
std::string surfaceName(const MapFile& map) {
    // With three surfaces, one of them called "Surface 4", the result is "Surface 5". The loop
    // needs no bound, because a map has finitely many names to run into.
    for (std::size_t n = map.faces.size() + 1;; ++n) {
        std::string name = "Surface " + std::to_string(n);
        if (std::none_of(map.faces.begin(), map.faces.end(), [&](const Face& f) { return f.name == name; }))
            return name;
    }
}

} // namespace

// Corners and surface go into one copy and one commit, so a single undo takes both away. A corner
// whose id the map already has is overwritten, which is why the draw tool passes reused corners
// with their stored positions.
void Editor::addFace(Face face, const std::vector<Pin>& corners) {
    MapFile map = map_;
    for (const Pin& corner : corners)
        map.vertices[corner.id] = corner.p;
    map.faces.push_back(std::move(face));
    commit(std::move(map));
}

void Editor::addPoint(Vec2 p) {
    setMessage("");
    if (tool_ == Tool::polygon || tool_ == Tool::mask) {
        if (tool_ == Tool::mask) {
            const Face* f = face();
            const auto surface = f ? patch(map_, *f) : std::nullopt;
            // The outline and the cut-outs are stored in the surface's own coordinates, so the
            // click is tested there. It has to lie within the outline, if there is one, and in no
            // existing cut-out. The draft itself keeps canvas positions until finishPath converts
            // them.
            const auto local = surface ? surface->local(p) : std::nullopt;
            const auto outline = f ? silhouette(*f) : std::nullopt;
            const bool inside =
                local && !f->locked && (!outline || Polygon::contains(*local, *outline)) &&
                std::none_of(f->cuts.begin(), f->cuts.end(),
                             [&](const std::vector<Vec2>& cut) { return Polygon::contains(*local, cut); });
            if (!inside) {
                setMessage("Click inside the selected surface.");
                return;
            }
        }
        // Reached when the 64th point was added but finishPath refused the path and left the draft
        // full.
        if (draft_.size() >= maxPoints) {
            setMessage("Maximum 64 points. Adjust the last point with Delete.");
            return;
        }
        std::vector<Pin> draft = draft_;
        draft.push_back({Uuid::make(), p});
        setDraft(std::move(draft));
        if (draft_.size() == maxPoints) finishPath();
        return;
    }

    // The draw tool. A point that snapped to a corner takes that corner's stored position, so a
    // shared corner never moves without the checks of a corner move.
    Pin pin{snap_.value_or(Uuid::make()), p};
    if (const auto stored = map_.vertices.find(pin.id); snap_ && stored != map_.vertices.end())
        pin.p = stored->second;
    // A snapped corner already in the draft is ignored, since a surface needs four different
    // corner ids. Unsnapped points get fresh ids and pass.
    if (std::any_of(draft_.begin(), draft_.end(), [&](const Pin& d) { return d.id == pin.id; })) return;
    std::vector<Pin> draft = draft_;
    draft.push_back(pin);
    if (draft.size() < 4) {
        setDraft(std::move(draft));
        return;
    }

    // A reused corner stays where the document has it.
    for (Pin& d : draft)
        if (const auto stored = map_.vertices.find(d.id); stored != map_.vertices.end()) d.p = stored->second;
    // Clicked the other way round: the same first corner, the opposite turning direction.
    if (!Warp::make(pointsOf(draft))) draft = {draft[0], draft[3], draft[2], draft[1]};
    if (!Warp::make(pointsOf(draft))) {
        // The fourth point went only into the local copy, so the three points placed before this
        // click are kept and the user can try again.
        setDraft(std::vector<Pin>(draft_.begin(), draft_.begin() + 3));
        setMessage("Trace the corners in order. Undo to change the last point.");
        return;
    }
    const Size size = map_.size;
    // Both sums cover two opposite edges; the halves of the two averages cancel in the ratio.
    // Edges of 960 and 540 pixels give 1920 / 1080, about 1.78.
    const double across = pixels(draft[0].p, draft[1].p, size) + pixels(draft[2].p, draft[3].p, size);
    const double down = pixels(draft[1].p, draft[2].p, size) + pixels(draft[3].p, draft[0].p, size);
    Face surface = Face::make(surfaceName(map_), Effect::trace, idsOf(draft), clampedAspect(across / down));
    const Uuid id = surface.id;
    addFace(std::move(surface), draft);
    select(id);
}

// Turns the draft into a new surface or a cut-out, depending on the tool. Each refusal returns
// before the document changes, so the draft stays and can be corrected.
void Editor::finishPath() {
    const std::vector<Vec2> points = pointsOf(draft_);
    if (!Polygon::valid(points)) {
        setMessage("Use at least three points and avoid crossed edges. Delete removes the last point.");
        return;
    }

    if (tool_ == Tool::polygon) {
        // The corners of the new surface are the bounding box of the drawn points, and the drawn
        // shape becomes an outline within that box.
        Vec2 lower = points[0], upper = points[0];
        for (Vec2 p : points) {
            lower = {std::min(lower.x, p.x), std::min(lower.y, p.y)};
            upper = {std::max(upper.x, p.x), std::max(upper.y, p.y)};
        }
        const std::array<Vec2, 4> box{{lower, {upper.x, lower.y}, upper, {lower.x, upper.y}}};
        // A box that yields no warp is refused here, before its width and height are used as
        // divisors.
        if (!Warp::make(box)) {
            setMessage("Draw a larger outline.");
            return;
        }
        std::vector<Vec2> outline;
        outline.reserve(points.size());
        for (Vec2 p : points) {
            const Vec2 q = p - lower;
            // The outline is stored relative to the box: with a box from 0.2 to 0.6, a point at
            // 0.5 becomes 0.3 / 0.4 = 0.75.
            outline.push_back({std::clamp(q.x / (upper.x - lower.x), 0.0, 1.0),
                               std::clamp(q.y / (upper.y - lower.y), 0.0, 1.0)});
        }
        const std::vector<Pin> corners = newCorners(box);
        const double aspect =
            (upper.x - lower.x) * map_.size.width / ((upper.y - lower.y) * map_.size.height);
        Face surface = Face::make("Shape " + std::to_string(map_.faces.size() + 1), Effect::trace,
                                  idsOf(corners), clampedAspect(aspect));
        surface.outline = std::move(outline);
        const Uuid id = surface.id;
        addFace(std::move(surface), corners);
        select(id);
        return;
    }

    if (tool_ != Tool::mask) return;
    const Face* f = face();
    if (!f || f->locked || f->cuts.size() >= maxCuts) return;
    const auto surface = patch(map_, *f);
    // Points without a position on the surface are left out, so a shorter list shows that one was
    // off it. The shape is checked again in surface coordinates because those are what is stored.
    std::vector<Vec2> cut;
    cut.reserve(points.size());
    for (Vec2 p : points)
        if (const auto local = surface ? surface->local(p) : std::nullopt) cut.push_back(*local);
    if (cut.size() != points.size() || !Polygon::valid(cut)) {
        setMessage("Keep the cutout inside the surface.");
        return;
    }
    // Copied because `f` points into the current map, which the update below replaces.
    const Uuid id = f->id;
    // The first cut-out of an overgrowth surface is where it grows from: it starts over.
    if (f->effect == Effect::overgrowth && f->cuts.empty()) clocks_.erase(id);
    update(id, [&](Face& changed) { changed.cuts.push_back(std::move(cut)); });
    setTool(Tool::select);
}

// The corners are those of the whole canvas, so the aspect is the canvas's own: 1920 by 1080 gives
// about 1.78.
void Editor::addFullFrame() {
    const std::vector<Pin> corners = newCorners({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
    Face surface = Face::make("Full frame", Effect::vault, idsOf(corners),
                              clampedAspect(map_.size.width / map_.size.height));
    const Uuid id = surface.id;
    addFace(std::move(surface), corners);
    select(id);
    setGrid(GridMode::off);
}

void Editor::addCurved(ProjectionModel model) {
    // The box is square in pixels, which is why the aspect passed below is 1. At 1920 by 1080 half
    // a side is 0.36 * 1080 = 388.8 pixels, so dx is 0.2025 and dy is 0.36.
    const double side = std::min(map_.size.width, map_.size.height);
    const double dx = 0.36 * side / map_.size.width, dy = 0.36 * side / map_.size.height;
    const std::vector<Pin> corners = newCorners(
        {{{0.5 - dx, 0.5 - dy}, {0.5 + dx, 0.5 - dy}, {0.5 + dx, 0.5 + dy}, {0.5 - dx, 0.5 + dy}}});
    const bool globe = model == ProjectionModel::sphere;
    Face surface = Face::make(globe ? "Globe" : "Cylinder", globe ? Effect::blueMarble : Effect::silk,
                              idsOf(corners), 1);
    // Set before addFace, so the projection belongs to the same undo step as the surface.
    surface.projection = model;
    const Uuid id = surface.id;
    addFace(std::move(surface), corners);
    show(false);
    select(id);
}

} // namespace velmo
