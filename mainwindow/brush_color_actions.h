#pragma once
// The actions on the pen colours and the draw-smoothing switches: swapping and copying the A and B pens, stepping a
// channel of the A colour, stepping its hue, saturation or lightness, picking the B colour from the canvas, the
// switch that shows the tool on the canvas while drawing, and the three switches of the line smoothing.
//
// The pen colours and the settings they live in belong to the application, which installs its operations at start-up;
// a missing one says in the info bar that the action is not available yet.
#include <cstdint>

#include "image/rgba_block.h"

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

// The channels of the A colour that AddRed ... SubBlue step.
enum class ePenChannel : int32_t { kRed, kGreen, kBlue };
// AddRed ... SubBlue: one channel of the A colour up or down by 1, held within 0 to 255.
void StepAPenChannel(ePenChannel channel, int32_t delta);

// The hue, saturation and lightness that AddHue ... SubLum step: hue 0 to 359, saturation and lightness 0 to 255,
// taken from the A colour. Until the colour panel keeps these values, the actions keep the values of their last step
// as long as the A colour is still the colour that step made, so that steps too small to change the colour add up
// instead of being lost in the rounding.
struct cPenColorHSL {
    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t lightness = 0;
};
cPenColorHSL PenColorToHSL(cRGBAPixel color);
// Opaque.
cRGBAPixel PenColorFromHSL(const cPenColorHSL& hsl);
// AddHue, SubHue: the hue by delta, wrapping within 0 to 359.
void ShiftPenColorHue(int32_t delta);
// AddSat, SubSat, AddLum, SubLum: the saturation or the lightness by delta, held within 0 to 255.
void StepPenColorSaturation(int32_t delta);
void StepPenColorLightness(int32_t delta);
// Forgets the values of the last step (tests).
void ForgetPenColorHSL();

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
