#pragma once
// The Shift constraint of the pointer, shared by every shape. While Shift is held without Ctrl and Alt, a freehand
// stroke locks onto the horizontal, the vertical or a 45-degree diagonal through the point where Shift was first held,
// once it has moved 16 pixels on either axis, and keeps that direction until the constraint goes off; a point dragged
// from an anchor (a line end, a box corner, a move) snaps to the nearest of the eight directions around the anchor.
// Both report which coordinate they hold and the measure of the shape on the coordinates display. The event's
// position is changed in place; callers read it after the call. Diagonals follow the current clip's pixel aspect
// ratio. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"

// The constraint decides a direction once the pointer is this far from its anchor on either axis.
inline constexpr double kPointerConstraintStart = 16.0;

// The slopes |dy / dx| that part horizontal, diagonal and vertical: the tangents of 36 and 54 degrees for a freehand
// stroke, of 22.5 and 67.5 degrees (eight sectors of 45 degrees) for a point dragged from an anchor.
inline constexpr double kPointerHorizontalBelow = 0.726;
inline constexpr double kPointerVerticalAbove = 1.376;
inline constexpr double kAnchorHorizontalBelow = 0.414;
inline constexpr double kAnchorVerticalAbove = 2.414;

// The directions: none, not decided yet, horizontal (y held), vertical (x held), the diagonal falling to the right on
// the screen (x and y move the same way) and the one rising to the right.
enum ePointerDirection : int32_t {
    kDirectionNone = 0,
    kDirectionUndecided = 1,
    kDirectionHorizontal = 2,
    kDirectionVertical = 3,
    kDirectionFalling = 4,
    kDirectionRising = 5,
};

// What the coordinates display shows of a constraint: the held axes (0 nothing, 1 y held, 2 x held, 3 a diagonal),
// the measure of a line (angle in degrees, length), a box (width, height) or a move (offsets), and the pointer's
// position. The display's owner installs them; a null entry shows nothing.
struct cPointerConstraintDisplay {
    void (*showAxes)(int32_t axes) = nullptr;
    void (*showLine)(int32_t axes, double angle, int32_t length) = nullptr;
    void (*showBox)(int32_t axes, int32_t width, int32_t height) = nullptr;
    void (*showOffset)(int32_t axes, int32_t dx, int32_t dy) = nullptr;
    void (*showPointer)(double x, double y) = nullptr;
};
void SetPointerConstraintDisplay(const cPointerConstraintDisplay& display);

// True when Shift is held without Ctrl and Alt.
bool IsShiftAlone(const cPenEvent& event);

// The freehand constraint, for every pen event of a stroke (and for the hover of the shapes): on with Shift alone.
void ApplyPointerConstraint(cPenEvent& event);
// The same with the caller's decision whether the constraint is on; off, the event becomes the new anchor.
void ConstrainFreehandPointer(cPenEvent& event, bool constrain);
// The anchored constraint around the anchor event's position (or the given point), showing the measure of a line, a
// box or a move.
void ConstrainLineFromAnchor(const cPenEvent& anchor, cPenEvent& event);
void ConstrainBoxFromAnchor(const cPenEvent& anchor, cPenEvent& event);
void ConstrainOffsetFromAnchor(const cPenEvent& anchor, cPenEvent& event);
void ConstrainLineFromPoint(double x, double y, cPenEvent& event);

// The freehand stroke's direction and the anchored constraint's last decision (kDirectionNone when none).
ePointerDirection GetStrokeConstraintDirection();
ePointerDirection GetAnchorConstraintDirection();
// Both constraints off, the anchor at the origin (a new shape, tests).
void ResetPointerConstraints();
