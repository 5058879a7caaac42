#pragma once
// The overlay's picture: every visible surface's outline, the selected surface's picked edge,
// cut-outs, warp grid and handles, the draft path, the pointer's crosshair and snap mark, and the
// emitter with its direction arrow, painted over a transparent background in view points. The
// preview and the projector's copy paint the same picture, each at its own size.

#include "editor/Guide.h"

#include <QColor>
#include <QRectF>
#include <vector>

class QPainter;

namespace velmo {

class GuidePainter {
public:
    // The overlay's accent colour.
    static QColor mint();
    static QColor yellow();
    static QColor orange();

    GuidePainter(QPainter& painter, const Guide& guide) : p_(painter), guide_(guide) {}
    // Clears `dirty` and paints the whole picture from the editor's current state.
    void draw(const QRectF& dirty);

private:
    // A polyline through normalised points; nothing for an empty list.
    void line(const std::vector<Vec2>& points, const QColor& colour, double width, bool closed);
    void handle(Vec2 p, bool active);
    void drawArrow(const Guide::Aim& aim, bool hovered);
    void drawEmitter(Vec2 p, bool hovered);
    void drawSurfaces();
    void drawDraft();
    QPointF at(Vec2 p) const;

    QPainter& p_;
    const Guide& guide_;
};

} // namespace velmo
