#pragma once
// The actions on the pen colours and the draw-smoothing switches: swapping and copying the A and B pens, picking the
// B colour from the canvas, the switch that shows the tool on the canvas while drawing, and the three switches of the
// line smoothing.
//
// The pen colours and the settings they live in belong to the application, which installs its operations at start-up;
// a missing one says in the info bar that the action is not available yet.
#include <cstdint>

#include "image/rgba_block.h"
#include "panels/colour/current_color.h"

struct cPenColorActionSeams {
    cRGBAPixel (*getAPenColor)() = nullptr;
    cRGBAPixel (*getBPenColor)() = nullptr;
    // Store the colour with alpha 255 and announce the change.
    void (*setAPenColor)(cRGBAPixel color) = nullptr;
    void (*setBPenColor)(cRGBAPixel color) = nullptr;
    // Stores the B colour without announcing it (the swap announces the A colour right after).
    void (*storeBPenColor)(cRGBAPixel color) = nullptr;
    // Picks the B colour from the canvas under the pick cursor.
    int32_t (*pickBColor)() = nullptr;
    // Inverts the main setting that shows the tool on the canvas while drawing ("DisplayBrushDraw").
    void (*toggleBrushDrawDisplay)() = nullptr;
};
void SetPenColorActionSeams(const cPenColorActionSeams& seams);
const cPenColorActionSeams& GetPenColorActionSeams();

// SwapABPen: the B pen takes the A colour, then the old B colour becomes the A colour.
void SwapABPen();
// The colour panel's copy of the A colour into the B pen.
void CopyAPenToBPen();

// AddRed ... SubBlue and AddHue ... SubLum are the current colour's steps (panels/colour/current_color.h): the channel
// steps change the A colour, the hue, saturation and lightness steps the colour panel's edited pen.

// PicBColor.
void PickBPenColor();
// ToggleDisplayTool.
void ToggleBrushDrawDisplay();

// ToggleLineSmoothing ... InactivateLineSmoothingHud: the switches of the line smoothing settings.
void ToggleLineSmoothing();
void SetLineSmoothing(bool on);
void ToggleLineSmoothingRealtime();
void SetLineSmoothingRealtime(bool on);
void ToggleLineSmoothingHud();
void SetLineSmoothingHud(bool on);
