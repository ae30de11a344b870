#pragma once
// The program's cursor shapes: the current shape number, the mapping of the default shape 1 (the current drawing
// shape's own cursor, else the user's default style), push and pop around long operations and modal loops, freezing,
// and the pictures of the program's own cursors. User-interface thread.
//
// Shape numbers: 0 arrow, 1 the default cursor, 2 wait, 3 arrow with "TO", 4 arrow with a question mark (picking),
// 5 hidden, 6 dot, 7 circle, 8 to 11 sizing arrows (west-east, north-south, north-east/south-west,
// north-west/south-east), 12 forbidden, 13 and 14 magnifier with plus and minus, 15 star with a question mark,
// 16 arrow with a plus, 17 double arrow with a handle, 30 to 33 pen tips; any other number the crosshair.
#include <cstdint>

namespace nPlatform {
struct cCursorImage;
}

// Makes `SetCursorShape` (shell/desktop_services.h) follow the rules here, and gives the desktop services the
// program's cursor pictures. Called once at start-up; the other desktop seams are kept.
void InstallCursorShapes();

// `SetCursorShape` (declared in shell/desktop_services.h) sets the current shape and returns the one before. It
// changes nothing while busy mode is on; while the screen or the mouse is locked it stores the number without
// showing it; the number shown is handed to the desktop services only when it differs from the one shown last.

// The current shape.
int32_t GetCursorShape();
// Unless cursors are frozen: slot = the shape replaced by `shape`. While frozen: slot = 0 and nothing changes.
void PushCursor(int32_t& slot, int32_t shape);
// Unless cursors are frozen: sets the shape saved in the slot and returns the shape it replaced. While frozen: 0.
int32_t PopCursor(int32_t slot);
// Freezing nests; while frozen, `PushCursor` and `PopCursor` do nothing.
void FreezeCursor();
void UnfreezeCursor();
// The user's default cursor, shown for shape 1 when the drawing shape has none: 0 crosshair, 1 arrow, 2 dot,
// 3 circle, 4 to 7 the pen tips. Other values become 0. The current shape is shown again with the new mapping.
void SetDefaultCursorStyle(int32_t style);

// The picture of one of the program's cursor resources: 100 crosshair, 102 arrow with a question mark, 103 arrow with
// "TO", 105 dot, 106 circle, 107 and 108 magnifiers, 109 star, 110 to 113 pen tips, 114 arrow with a plus, 115 double
// arrow. 32 x 32, black with a white edge, premultiplied. False for any other number.
bool GetCursorPicture(int32_t resource, nPlatform::cCursorImage& image);

// --- calls into subsystems built later ---
struct cCursorShapeSeams {
    // Busy mode or the user lock of the input locks: every shape change is refused (default: never refused).
    bool (*isBusy)() = nullptr;
    // The screen lock or the mouse lock is on: shapes are stored but not shown (default: never locked).
    bool (*isCursorLocked)() = nullptr;
    // The cursor number of the current drawing shape, 0 when it has none or there is none (default: 0).
    int32_t (*getDrawingShapeCursor)() = nullptr;
};
void SetCursorShapeSeams(const cCursorShapeSeams& seams);
