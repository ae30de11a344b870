#pragma once
// The coordinates panel: a small window that follows the pointer over the canvas. It shows the colour of the clip's
// displayed image under the pointer (red, green, blue), the pointer's canvas position, two measures of the shape being
// drawn (length and angle of a line, width and height of a box, or the offsets of a move), which coordinate the Shift
// constraint holds, and a two-times magnified view of the image around the pointer. The colour and position also go
// to the info bar. User-interface thread only.
#include <cstdint>

class cAIRequester;

// Gadget ids of the window: the info column, the magnifier, and the drag bar.
inline constexpr int32_t kCoordinatesInfoGadget = 10;
inline constexpr int32_t kCoordinatesMagnifierGadget = 11;
inline constexpr int32_t kCoordinatesDragBar = 100;

// The entry for callers that follow the pointer: draws once per new pointer position (the pending flag), always with
// force. With force the colour given (premultiplied ARGB) is shown; without, the pixel under the pointer.
void UpdateCoordinatesPanel(double x, double y, int32_t force, uint32_t colour);
// A pen event arrived: the next update draws.
void MarkCoordinatesPending();
// Shows the colour and position in the info bar and, while the window is open and not collapsed, in the window.
void ShowPointerInfo(double x, double y, int32_t force, uint32_t colour);
// The held axes (bit 1 x, bit 0 y) highlighted; the measure rows emptied.
void ShowConstraintAxes(int32_t axes);
// The held axes and the measure of a line (angle in degrees, length), a box or a move.
void ShowConstraintLine(int32_t axes, double angle, int32_t length);
void ShowConstraintBox(int32_t axes, int32_t width, int32_t height);
void ShowConstraintOffset(int32_t axes, int32_t dx, int32_t dy);

// The actions OpenCoordinates and CloseCoordinates.
void OpenCoordinates();
void CloseCoordinates();
// Makes the window (closed) when there is none; deletes it.
void CreateCoordinatesPanel();
void DeleteCoordinatesPanel();
cAIRequester* GetCoordinatesPanel();
int64_t CoordinatesPanelEvent(cAIRequester* window, uint32_t code, void* data);

// What the window shows, for the program's own checks: the texts of the value cells of rows 1 to 7 (red, green, blue,
// x, y, the two measures; empty when blank), whether x and y are written in the warning colour, and the highlighted
// axes.
struct cCoordinatesReadout {
    const char16_t* values[7] = {};
    bool xWarning = false;
    bool yWarning = false;
    int32_t highlightedAxes = 0;
};
cCoordinatesReadout GetCoordinatesReadout();

namespace nCoordinatesPanel {
// The info bar's colour (straight ARGB) and position read-out, installed by its owner; null shows nothing.
void SetInfoBarDisplay(void (*show)(uint32_t colour, double x, double y));
// The panel reports its opening (true) and closing to the owner of the remembered open state; null reports nothing.
void SetOpenStateListener(void (*listener)(bool open));
} // namespace nCoordinatesPanel
