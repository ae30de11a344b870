#pragma once
// The current colour: which of the two pen colours (A, the primary, or B, the secondary) the colour panel edits, the
// hue/saturation/lightness copy of that colour that the sub-panels, the colour step actions and the pen script
// commands work on, and the two counters around it: the HSL lock, which keeps the copy from being recomputed while it
// is being edited, and the view-refresh suspension, which holds back the shown sub-panel's re-synchronisation while
// the pointer is tracked. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

// Hue 0..359 degrees, saturation and lightness 0..255.
struct cPenColorHSL {
    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t lightness = 0;
};

namespace nCurrentColor {

// The pen colours themselves belong to the application, which installs its implementation at start-up. The defaults
// keep two colours of their own (A black, B white) and announce nothing, so the module works without the application.
class cPenColorHooks {
public:
    virtual ~cPenColorHooks() = default;
    // Where the A (pen 0) or B (pen 1) colour is kept; written in place by ApplyPenColorHSL.
    virtual cRGBAPixel* PenColorAddress(int32_t pen);
    // Store the colour with alpha 255 and announce the change (the announcement reaches OnPenColorChanged).
    virtual void SetAPenColor(cRGBAPixel color);
    virtual void SetBPenColor(cRGBAPixel color);
    // The pen swap: B takes the A colour, the old B colour becomes the A colour, announced once.
    virtual void SwapABPen();
    // The colour history popup of the swatch row.
    virtual void ShowColorHistoryPopup() {}
    // Removes the paint context's feedback rectangle when the current tool is a brush (a kind below 1000).
    virtual void ClearBrushFeedbackRect() {}
    // Shows a pointer position (canvas coordinates) and a colour in the coordinates panel, forced.
    virtual void UpdateCoordinatesPanel(double x, double y, cRGBAPixel color) {
        (void)x;
        (void)y;
        (void)color;
    }
};
cPenColorHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cPenColorHooks* hooks);

} // namespace nCurrentColor

// The functions told after every A or B pen colour change (with their context), in the order added; the colour
// panel tells them whether or not its window exists. Removal takes the first entry with the same function and context.
struct cPenColorListener {
    void (*mTarget)(void* context) = nullptr;
    void* mContext = nullptr;
};
void AddPenColorListener(const cPenColorListener& listener);
void RemovePenColorListener(const cPenColorListener& listener);
void NotifyPenColorListeners();

// The edited pen (0 = A, 1 = B) and its colour where the application keeps it.
int32_t GetEditedPen();
// Makes pen 0 (A) or 1 (B) the edited pen; any other value means A.
void SetEditedPen(int32_t pen);
cRGBAPixel* GetEditedPenColor();

// The HSL copy of the edited pen's colour; callers may read and write its fields directly.
cPenColorHSL* GetPenColorHSL();
// Recomputes the copy from the colour, or from the edited pen's colour when null; nothing while the lock is held.
void UpdatePenColorHSL(const cRGBAPixel* color);
// Converts the copy back into an opaque colour stored into color, or into the edited pen's colour when null (without
// announcing it: the caller does).
void ApplyPenColorHSL(cRGBAPixel* color);
void RefreshPenColorHSL();
// The conversions behind the copy: hue rounded to whole degrees (a hue that rounds to 360 stays 359), saturation and
// lightness to 0..255; grey gives hue and saturation 0.
cPenColorHSL PenColorToHSL(cRGBAPixel color);
cRGBAPixel PenColorFromHSL(const cPenColorHSL& hsl);

void LockPenColorHSL();
void UnlockPenColorHSL();
bool IsPenColorHSLLocked();
void SuspendColorViewRefresh();
void ResumeColorViewRefresh();
bool IsColorViewRefreshSuspended();

// AddHue, SubHue: the hue by delta, wrapping within 0..359, written into the edited pen and announced.
void ShiftPenColorHue(int32_t delta);
// AddSat, SubSat, AddLum, SubLum: the saturation or the lightness by delta, held within 0..255, the same way.
void StepPenColorSaturation(int32_t delta);
void StepPenColorLightness(int32_t delta);
// AddRed ... SubBlue: one channel of the A colour by delta, held within 0..255, whatever the edited pen.
enum class ePenChannel : int32_t { kRed, kGreen, kBlue };
void StepAPenChannel(ePenChannel channel, int32_t delta);

// The info text of the edited colour: info mode 0 RGB, 1 HSL (from the copy as it stands), 2 hexadecimal, any other
// value empty. CycleColorInfoMode turns 0 into 1, 1 into 2 and 2 into 0 and leaves any other value.
int32_t GetColorInfoMode();
void SetColorInfoMode(int32_t mode);
void CycleColorInfoMode();
cWString FormatColorInfoText();

// The HSL form of the pen script commands for pen 0 (A) or 1 (B): reading the edited pen takes the copy as it stands;
// the other pen's values are computed from its colour and the copy is left as it was. Writing clamps hue to 0..359
// and saturation and lightness to 0..255 and returns the colour they make (not stored: the caller sets the pen).
cPenColorHSL GetPenHSL(int32_t pen);
cRGBAPixel MakePenColorFromHSL(int32_t pen, int32_t hue, int32_t saturation, int32_t lightness);

// Back to the start state: A edited, copy zero, counters 0, info mode 0 (tests).
void ResetCurrentColor();
