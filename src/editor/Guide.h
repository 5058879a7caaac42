#pragma once
// The editing overlay's logic, without a window: what the pointer is over, where it snaps, and how
// each press, drag and release becomes editing operations and one undo step. The preview and the
// projector window each carry one; the projector's copy takes no input and only draws. Positions
// handed in are view points; everything else is normalised canvas coordinates (0 to 1, y down).

#include "document/SurfaceMove.h"
#include "document/Vec2.h"
#include "editor/Editor.h"

#include <QMetaObject>
#include <optional>
#include <utility>
#include <vector>

namespace velmo {

class Guide {
public:
    // Hit radii and distances, in view points.
    static constexpr double snapRadius = 11;  // closer than: hovering snaps to a corner
    static constexpr double closeRadius = 10; // closer than: a click near the first point closes a path
    static constexpr double emitterGrab = 13; // at most
    static constexpr double arrowGrab = 11;   // at most, from the arrow's shaft
    static constexpr double handleGrab = 10;  // closer than
    static constexpr double cornerGrab = 11;  // closer than
    static constexpr double outlineGrab = 7;  // closer than
    static constexpr double dragStart = 3;    // at least, before a surface drag starts
    static constexpr double aimDeadZone = 5;  // more than, before an aim drag turns the emitter
    static constexpr double arrowLength = 54;

    enum class Cursor { arrow, openHand, closedHand };

    // The emitter's direction arrow on the selected particle surface.
    struct Aim {
        Vec2 origin; // the emitter
        Vec2 du;     // the mapping's derivative along local u, divided by the surface's aspect
        Vec2 dv;     // along local v
        Vec2 tip;    // 54 points from the emitter
        bool reversed = false;
        // Whether a normalised point is on the arrow, outside the emitter's own disc.
        bool hits(Vec2 p, Vec2 size) const;
    };

    // `output` makes the projector's copy, which ignores every pointer event.
    Guide(Editor& editor, bool output);
    ~Guide();
    Guide(const Guide&) = delete;
    Guide& operator=(const Guide&) = delete;

    Editor& editor() const { return e_; }
    bool output() const { return output_; }
    // The view's size in points; radii keep their size on screen whatever the canvas.
    void resize(Vec2 size) { size_ = size; }
    Vec2 size() const { return size_; }

    // Pointer events at view points; `alt` is the Alt key held (no snapping, no emitter grab).
    void mouseMoved(Vec2 at, bool alt);
    void mouseExited();
    void mouseDown(Vec2 at, bool alt);
    void mouseDragged(Vec2 at, bool alt);
    void mouseUp(Vec2 at, bool alt);
    // The gesture in progress stops where it is, as when its mouse-up never comes (focus lost,
    // window hidden): its undo step closes with what it changed, and nothing is merged.
    void cancel();

    // A gesture is in progress.
    bool busy() const { return aiming_ || translation_ || adjusting_ || drag_; }
    // An aim drag is in progress on this overlay.
    bool aiming() const { return aiming_.has_value(); }
    // The cursor the pointer should show over the overlay.
    Cursor cursor() const { return cursor_; }

    // A normalised point as a view point, and the distance of two normalised points in points.
    Vec2 point(Vec2 p) const { return {p.x * size_.x, p.y * size_.y}; }
    double dist(Vec2 a, Vec2 b) const { return length(point(a - b)); }
    // The arrow of the selected surface's emitter, recomputed from the document on every call.
    std::optional<Aim> aim() const;
    // A surface's draggable handles: the bend pins under the warp tool, else its outline points
    // and then its cut-outs' points, each at its canvas position.
    std::vector<std::pair<Control, Vec2>> handles(const Face& face) const;

private:
    Vec2 local(Vec2 at) const;
    // The pointer position of an event, snapped onto a corner when snapping applies; it becomes
    // the editor's pointer.
    Vec2 hover(Vec2 at, bool alt);
    void prepareMove(const Face& face, Vec2 at);
    bool pressEmitter(Vec2 h, bool alt);
    bool pressHandle(Vec2 h);
    bool pressCorner(Vec2 h, const std::vector<const Face*>& candidates);
    bool pressOutline(Vec2 h, const std::vector<const Face*>& candidates);
    void dragAim(Vec2 at);
    // Closes the gesture's undo step, when the editor still holds it.
    void endStep();
    void reset();

    Editor& e_;
    const bool output_;
    Vec2 size_;
    std::optional<Uuid> drag_;
    struct Translation {
        SurfaceMove move;
        Vec2 anchor;
    };
    std::optional<Translation> translation_;
    bool translating_ = false;
    std::optional<Control> adjusting_;
    struct Aiming {
        Uuid id;
        bool reversed;
    };
    std::optional<Aiming> aiming_;
    Vec2 emitterOffset_;
    Cursor cursor_ = Cursor::arrow;
    std::vector<QMetaObject::Connection> watches_;
};

} // namespace velmo
