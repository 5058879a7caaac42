/*
 * Paints the overlay afresh on each call from the editor's state and the guide's geometry, keeping
 * nothing between calls. draw() clears the background, then layers surfaces, draft, crosshair and
 * finally the emitter's arrow and disc, so later items cover earlier ones. Positions arrive
 * normalised and pass through at(), while widths and radii are plain view points, so marks keep
 * their size however large the view is.
 */
#include "editor/views/GuidePainter.h"

#include "document/FaceGeometry.h"
#include "render/Layer.h"
#include "support/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmo {

namespace {

QPen pen(const QColor& colour, double width) {
    // Plain solid strokes with square-cut ends and mitred corners.
    QPen p(colour, width);
    // QPen defaults to square caps, which overrun the end points, and to bevelled joins, so both
    // are set here.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// Replaces the colour's alpha rather than scaling it; the parameter is a copy, so the caller's
// colour is untouched.
QColor faded(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

QColor GuidePainter::mint() {
    return QColor::fromRgbF(0.36f, 1.0f, 0.82f, 1.0f);
}

QColor GuidePainter::yellow() {
    return QColor(255, 214, 10);
}

QColor GuidePainter::orange() {
    return QColor::fromRgbF(float(Color::orange.r), float(Color::orange.g), float(Color::orange.b));
}

QPointF GuidePainter::at(Vec2 p) const {
    const Vec2 v = guide_.point(p);
    return {v.x, v.y};
}

void GuidePainter::line(const std::vector<Vec2>& points, const QColor& colour, double width, bool closed) {
    // front() below needs at least one point.
    if (points.empty()) return;
    QPainterPath path(at(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(at(points[i]));
    if (closed) path.closeSubpath();
    p_.strokePath(path, pen(colour, width));
}

void GuidePainter::handle(Vec2 p, bool active) {
    // The 2-point outline straddles the circle's edge, so an active handle reaches 7 points from
    // its centre and a plain one 5.5.
    const double r = active ? 6 : 4.5;
    QPainterPath circle;
    circle.addEllipse(at(p), r, r);
    p_.fillPath(circle, active ? mint() : QColor(Qt::white));
    p_.strokePath(circle, pen(Qt::black, 2));
}

void GuidePainter::draw(const QRectF& dirty) {
    p_.save();
    // Source mode overwrites the pixels, alpha included. Under the default mode a transparent fill
    // would blend to no change and the previous picture would show through. The save and restore
    // around it bring normal blending back for the strokes.
    p_.setCompositionMode(QPainter::CompositionMode_Source);
    p_.fillRect(dirty, Qt::transparent);
    p_.restore();

    const Editor& e = guide_.editor();
    // Returns after the clearing, so in these states the overlay is empty rather than stale.
    // Blackout empties the projector's copy alone; the preview keeps its guides.
    if (e.scanLayers() || e.playing() || (guide_.output() && e.blackout())) return;
    drawSurfaces();
    drawDraft();

    const auto aim = guide_.aim();
    const auto& pointer = e.pointer();
    const bool arrowHovered = aim && pointer && aim->hits(*pointer, guide_.size());
    const bool emitterHovered = aim && pointer && guide_.dist(*pointer, aim->origin) <= Guide::emitterGrab;
    // The crosshair gives way where the arrow or emitter lights up instead, and throughout an aim
    // drag, even when the pointer has strayed off both.
    if (pointer && !arrowHovered && !emitterHovered && !guide_.aiming()) {
        const QColor colour = e.tool() == Tool::mask ? orange() : mint();
        const QPointF c = at(*pointer);
        for (const QPointF reach : {QPointF(15, 0), QPointF(0, 15)}) {
            QPainterPath cross(c - reach);
            cross.lineTo(c + reach);
            // A wider black stroke goes under the coloured one, leaving 0.75 points of dark edge
            // on each side so the cross shows on bright and dark pictures alike.
            p_.strokePath(cross, pen(Qt::black, 3));
            p_.strokePath(cross, pen(colour, 1.5));
        }
        if (e.snap()) handle(*pointer, true);
    }
    if (aim) {
        drawArrow(*aim, arrowHovered);
        drawEmitter(aim->origin, emitterHovered);
    }
}

void GuidePainter::drawSurfaces() {
    const Editor& e = guide_.editor();
    const MapFile& map = e.map();
    const Tool tool = e.tool();
    for (const Face& f : map.faces) {
        if (!f.visible) continue;
        const auto surface = patch(map, f);
        // A face without a usable mapping has nowhere to be drawn.
        if (!surface) continue;
        // Without a silhouette of its own, the face is outlined by the unit square carried through
        // its mapping.
        const auto outline = silhouette(f);
        const bool chosen = f.id == e.selected();
        line(surface->curve(outline ? *outline : std::span<const Vec2>(Layer::unit)),
             chosen ? mint() : faded(Qt::white, 0.6), chosen ? 1.7 : 1, true);
        // From here on, everything belongs to the selected face.
        if (!chosen) continue;

        const std::vector<Vec2> corners = map.points(f);
        // Edge k runs from corner k to the next, and the modulo closes the ring: edge 3 joins
        // corner 3 to corner 0. The range check keeps an edge index that doesn't fit from reading
        // past the corners.
        if (const auto edge = e.edge(); edge && corners.size() == 4 && *edge >= 0 && *edge < 4)
            line({corners[*edge], corners[(*edge + 1) % 4]}, yellow(), 4, false);
        for (const auto& cut : f.cuts)
            line(surface->curve(cut), orange(), 1.4, true);
        if (tool == Tool::warp) {
            // Five lines each way, at 0, 0.25, 0.5, 0.75 and 1. Even k, the borders and the
            // middle, are strong; the quarter lines at k = 1 and 3 are faint. Each is sampled at
            // 33 points, since a bent line can't be drawn from its two ends.
            for (int k = 0; k <= 4; ++k) {
                const QColor colour = faded(mint(), k % 2 == 0 ? 0.9 : 0.38);
                std::vector<Vec2> across, down;
                for (int j = 0; j <= 32; ++j) {
                    across.push_back(surface->bentPosition({j / 32.0, k / 4.0}));
                    down.push_back(surface->bentPosition({k / 4.0, j / 32.0}));
                }
                line(across, colour, 1, false);
                line(down, colour, 1, false);
            }
        }
        // A locked face still shows its outline, cut-outs and grid, but no handles.
        if (f.locked || (tool != Tool::select && tool != Tool::warp)) continue;
        // Corner handles are left out when the face has an outline and the select tool is in use;
        // guide_.handles() then supplies the outline's points. The loop checks both lists because
        // it indexes both.
        if (!f.outline || tool == Tool::warp)
            for (std::size_t k = 0; k < f.corners.size() && k < corners.size(); ++k)
                handle(corners[k], f.corners[k] == e.active());
        for (const auto& [control, position] : guide_.handles(f))
            handle(position, control == e.control());
    }
}

void GuidePainter::drawDraft() {
    const Editor& e = guide_.editor();
    const QColor colour = e.tool() == Tool::mask ? orange() : mint();
    std::vector<Vec2> path;
    for (const Pin& pin : e.draft())
        path.push_back(pin.p);
    // The pointer stands in as the next point, so a single pin already shows a line to it. With no
    // pins the path has one point and nothing is stroked.
    if (e.pointer()) path.push_back(*e.pointer());
    if (path.size() > 1) line(path, colour, 2, false);
    for (const Pin& pin : e.draft())
        handle(pin.p, false);
}

void GuidePainter::drawArrow(const Guide::Aim& aim, bool hovered) {
    const QPointF origin = at(aim.origin), tip = at(aim.tip);
    QPointF n = tip - origin;
    // If tip and emitter coincide, n stays zero instead of being divided by zero.
    if (const double l = std::hypot(n.x(), n.y()); l > 0) n /= l;
    // A reversed arrow still points the way the particles fly: its head sits near the emitter.
    const QPointF head = aim.reversed ? origin + 15 * n : tip;
    // The wings start 11 points behind the head, seen in the flight direction. With a tip 54
    // points out, a normal arrow has its head at 54 and base at 43; a reversed one has them at 15
    // and 26.
    const QPointF base = head + (aim.reversed ? 11 : -11) * n;
    const QPointF side(n.y(), -n.x());
    QPainterPath shaft(origin);
    shaft.lineTo(tip);
    QPainterPath wings(base + 6 * side);
    wings.lineTo(head);
    wings.lineTo(base - 6 * side);
    const QColor colour = hovered || guide_.aiming() ? QColor(Qt::white) : mint();
    // Black goes first for both parts, then the colour, which leaves a 1.4-point dark rim.
    for (const auto& [c, width] : {std::pair{QColor(Qt::black), 5.0}, std::pair{colour, 2.2}}) {
        p_.strokePath(shaft, pen(c, width));
        p_.strokePath(wings, pen(c, width));
    }
    // The head has moved away from the tip, so a handle marks the shaft's far end.
    if (aim.reversed) handle(aim.tip, true);
}

void GuidePainter::drawEmitter(Vec2 p, bool hovered) {
    const bool picked = guide_.editor().control() == Control::emitter();
    // Hovering and being picked both enlarge the disc, but only being picked turns its centre
    // white.
    const double r = hovered || picked ? 10 : 8;
    QPainterPath disc;
    disc.addEllipse(at(p), r, r);
    p_.fillPath(disc, faded(Qt::black, 0.85));
    p_.strokePath(disc, pen(Qt::black, 5));
    p_.strokePath(disc, pen(mint(), 2));
    QPainterPath centre;
    centre.addEllipse(at(p), 3.5, 3.5);
    p_.fillPath(centre, picked ? QColor(Qt::white) : mint());
}

} // namespace velmo
