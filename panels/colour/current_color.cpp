/*
 * Holds the module state for the edited pen, its integer HSL copy, the two nesting counters and
 * the info mode, and converts between the pens' colours and that copy. The colours are reached
 * through the installed hooks: PenColorAddress gives direct access without an announcement, while
 * the setters are the place where an implementation announces. An HSL step changes the copy first,
 * derives the colour from it, then calls the A setter with the lock held. Listeners are kept in a
 * separate list and run only when NotifyPenColorListeners is called.
 */
#include "panels/colour/current_color.h"

#include <algorithm>
#include <vector>

#include "config/localisation.h"
#include "foundation/color_space.h"
#include "panels/colour/internal/colour_panel_common.h"

namespace nCurrentColor {
namespace {

// The defaults' own pens.
cRGBAPixel gOwnPens[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};

cRGBAPixel Opaque(cRGBAPixel color) {
    color.a = 255;
    return color;
}

cPenColorHooks gDefaultHooks;
cPenColorHooks* gHooks = &gDefaultHooks;

} // namespace

// Any pen number other than 1 selects A, so the index stays within the two entries.
cRGBAPixel* cPenColorHooks::PenColorAddress(int32_t pen) {
    return &gOwnPens[pen == 1 ? 1 : 0];
}

void cPenColorHooks::SetAPenColor(cRGBAPixel color) {
    *PenColorAddress(0) = Opaque(color);
}

void cPenColorHooks::SetBPenColor(cRGBAPixel color) {
    *PenColorAddress(1) = Opaque(color);
}

// B is written in place and only A goes through the virtual setter, so an override that announces
// there does so once per swap. The old B has to be copied first because the next line overwrites
// it.
void cPenColorHooks::SwapABPen() {
    const cRGBAPixel oldB = *PenColorAddress(1);
    *PenColorAddress(1) = *PenColorAddress(0);
    SetAPenColor(oldB);
}

cPenColorHooks& Hooks() {
    return *gHooks;
}

// Only the pointer is kept: the hooks object must outlive its installation, or null must be
// installed before it is destroyed.
void InstallHooks(cPenColorHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nCurrentColor

namespace {

constexpr uint32_t kTextGreen = 21431;
constexpr uint32_t kTextBlue = 21432;
constexpr uint32_t kTextHue = 21433;
constexpr uint32_t kTextSaturation = 21434;
constexpr uint32_t kTextLightness = 21435;

int32_t gEditedPen = 0;
cPenColorHSL gHSL;
int32_t gHSLLocks = 0;
int32_t gViewSuspensions = 0;
int32_t gInfoMode = 0;

// Rounds to nearest: 0.5 gives 128, and 1.0 gives 255 because 255.5 is truncated. Only the upper
// end is held, so the value must not be negative.
int32_t ToByte(double value) {
    return std::min(int32_t(value * 255.0 + 0.5), 255);
}

cRGBAPixel APen() {
    return *nCurrentColor::Hooks().PenColorAddress(0);
}

// The hue, saturation and lightness steps: the copy is held while the new colour is announced, so that it keeps
// exactly the stepped values instead of drifting through the conversion to a colour and back.
template <typename tStep> void StepHSL(tStep step) {
    LockPenColorHSL();
    step(gHSL);
    ApplyPenColorHSL(nullptr);
    nCurrentColor::Hooks().SetAPenColor(APen());
    UnlockPenColorHSL();
}

cWString Labelled(uint32_t text, int32_t value) {
    return GetLocalizedText(text) + cWString::Format(u":%03d", value);
}

} // namespace

int32_t GetEditedPen() {
    return gEditedPen;
}

// The HSL copy is not recomputed here; it keeps the former pen's values until UpdatePenColorHSL
// runs.
void SetEditedPen(int32_t pen) {
    gEditedPen = pen == 1 ? 1 : 0;
}

cRGBAPixel* GetEditedPenColor() {
    return nCurrentColor::Hooks().PenColorAddress(gEditedPen);
}

cPenColorHSL* GetPenColorHSL() {
    return &gHSL;
}

cPenColorHSL PenColorToHSL(cRGBAPixel color) {
    double h = 0.0;
    double s = 0.0;
    double l = 0.0;
    RGBToHSL(color.r / 255.0, color.g / 255.0, color.b / 255.0, &h, &s, &l);
    // A hue that rounds to a full turn stays at 359 rather than going round to 0.
    return {std::min(int32_t(h * 360.0 + 0.5), 359), ToByte(s), ToByte(l)};
}

// The round trip through whole steps is not exact: pure red becomes hue 0, saturation 255,
// lightness 128, which converts back to red 255, green 1, blue 1.
cRGBAPixel PenColorFromHSL(const cPenColorHSL& hsl) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    HSLToRGB(hsl.hue / 360.0, hsl.saturation / 255.0, hsl.lightness / 255.0, &r, &g, &b);
    return {uint8_t(ToByte(b)), uint8_t(ToByte(g)), uint8_t(ToByte(r)), 255};
}

void UpdatePenColorHSL(const cRGBAPixel* color) {
    if (gHSLLocks != 0)
        return;
    gHSL = PenColorToHSL(color != nullptr ? *color : *GetEditedPenColor());
}

void ApplyPenColorHSL(cRGBAPixel* color) {
    *(color != nullptr ? color : GetEditedPenColor()) = PenColorFromHSL(gHSL);
}

void RefreshPenColorHSL() {
    UpdatePenColorHSL(nullptr);
}

// A counter rather than a flag, so that locks nest: the copy stays held until the outermost holder
// has unlocked.
void LockPenColorHSL() {
    ++gHSLLocks;
}

void UnlockPenColorHSL() {
    --gHSLLocks;
}

bool IsPenColorHSLLocked() {
    return gHSLLocks > 0;
}

void SuspendColorViewRefresh() {
    ++gViewSuspensions;
}

void ResumeColorViewRefresh() {
    --gViewSuspensions;
}

bool IsColorViewRefreshSuspended() {
    return gViewSuspensions > 0;
}

void ShiftPenColorHue(int32_t delta) {
    StepHSL([delta](cPenColorHSL& hsl) {
        const int32_t hue = hsl.hue + delta;
        // The remainder of a negative number is not positive in C++, so negative hues are counted
        // down from 359: hue 10 with delta -30 gives -20, then 359 - 19 = 340. Upwards, 350 plus
        // 20 gives 10.
        hsl.hue = hue < 0 ? 359 - (-hue - 1) % 360 : hue % 360;
    });
}

void StepPenColorSaturation(int32_t delta) {
    StepHSL([delta](cPenColorHSL& hsl) { hsl.saturation = std::clamp(hsl.saturation + delta, 0, 255); });
}

void StepPenColorLightness(int32_t delta) {
    StepHSL([delta](cPenColorHSL& hsl) { hsl.lightness = std::clamp(hsl.lightness + delta, 0, 255); });
}

void StepAPenChannel(ePenChannel channel, int32_t delta) {
    cRGBAPixel color = APen();
    uint8_t& value = channel == ePenChannel::kRed ? color.r : channel == ePenChannel::kGreen ? color.g : color.b;
    // The sum is formed in 32 bits before clamping: 250 plus 10 is held at 255, where a byte would
    // wrap to 4.
    value = uint8_t(std::clamp(int32_t(value) + delta, 0, 255));
    UpdatePenColorHSL(nullptr);
    nCurrentColor::Hooks().SetAPenColor(color);
}

int32_t GetColorInfoMode() {
    return gInfoMode;
}

void SetColorInfoMode(int32_t mode) {
    gInfoMode = mode;
}

void CycleColorInfoMode() {
    if (gInfoMode >= 0 && gInfoMode <= 2)
        gInfoMode = (gInfoMode + 1) % 3;
}

cWString FormatColorInfoText() {
    const cRGBAPixel color = *GetEditedPenColor();
    const char16_t* blank = u" ";
    switch (gInfoMode) {
    case 0:
        return Labelled(kTextRed, color.r) + blank + Labelled(kTextGreen, color.g) + blank +
               Labelled(kTextBlue, color.b);
    case 1:
        // Read from the copy and not from the colour, so stepped values show exactly as set.
        return Labelled(kTextHue, gHSL.hue) + blank + Labelled(kTextSaturation, gHSL.saturation) + blank +
               Labelled(kTextLightness, gHSL.lightness);
    case 2: {
        return cWString::Format(u" #%02X%02X%02X", color.r, color.g, color.b);
    }
    default:
        return cWString();
    }
}

cPenColorHSL GetPenHSL(int32_t pen) {
    pen = pen == 1 ? 1 : 0;
    if (pen == gEditedPen)
        return gHSL;
    // UpdatePenColorHSL writes its result into the shared copy, so the edited pen's values are put
    // aside and restored afterwards.
    const cPenColorHSL saved = gHSL;
    UpdatePenColorHSL(nCurrentColor::Hooks().PenColorAddress(pen));
    const cPenColorHSL result = gHSL;
    gHSL = saved;
    return result;
}

cRGBAPixel MakePenColorFromHSL(int32_t pen, int32_t hue, int32_t saturation, int32_t lightness) {
    pen = pen == 1 ? 1 : 0;
    const cPenColorHSL saved = gHSL;
    gHSL = {std::clamp(hue, 0, 359), std::clamp(saturation, 0, 255), std::clamp(lightness, 0, 255)};
    cRGBAPixel color = *nCurrentColor::Hooks().PenColorAddress(pen);
    ApplyPenColorHSL(&color);
    // For the edited pen the clamped values stay in the copy, so GetPenHSL reads back exactly what
    // was written, free of conversion rounding.
    if (pen != gEditedPen)
        gHSL = saved;
    return color;
}

// The installed hooks, the pen colours and the listener list are left as they are.
void ResetCurrentColor() {
    gEditedPen = 0;
    gHSL = {};
    gHSLLocks = 0;
    gViewSuspensions = 0;
    gInfoMode = 0;
}

namespace {
// Built on first use, so a listener can be added even during static initialisation.
std::vector<cPenColorListener>& PenColorListeners() {
    static std::vector<cPenColorListener> listeners;
    return listeners;
}
} // namespace

void AddPenColorListener(const cPenColorListener& listener) {
    PenColorListeners().push_back(listener);
}

// An entry added twice is called twice and needs two removals; removing an unknown one does
// nothing.
void RemovePenColorListener(const cPenColorListener& listener) {
    auto& listeners = PenColorListeners();
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->mTarget == listener.mTarget && it->mContext == listener.mContext) {
            listeners.erase(it);
            return;
        }
    }
}

void NotifyPenColorListeners() {
    // A listener may change the pens again, which notifies anew: each run works on its own copy.
    const std::vector<cPenColorListener> due = PenColorListeners();
    // A listener removed during the run is still called from this copy, so its context must stay
    // valid until the run ends; one added during it is first called by the next run.
    for (const cPenColorListener& listener : due)
        if (listener.mTarget != nullptr)
            listener.mTarget(listener.mContext);
}
