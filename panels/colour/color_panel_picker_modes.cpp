/*
 * Runs the colour panel's two-dimensional picker: it builds the field, strip and label gadgets,
 * draws their pictures and turns pointer and slider events into changes of the edited pen colour.
 * Two shared values carry the state, the edited RGB colour and its HSL copy, and the mode decides
 * which one leads: HSL layouts write the copy and derive the colour, RGB planes write the colour
 * directly. HandleEvent passes input to Pick, StripMoved or ChooseModeFromMenu, while
 * SyncToCurrentColor handles the way back from colour to gadgets. The strip value must match the
 * colour before Render runs, because Render writes it back into the colour in the plane modes.
 */
#include "panels/colour/color_panel_picker_modes.h"

#include <algorithm>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/color_space.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/draw_on_image.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_ramps.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/internal/panel_window.h"

namespace {

// Asks for the colour at a field pixel; HandleEvent puts the answer into the event's own color
// member.
constexpr uint32_t kEventColorRead = 217;

// Bits of the pointer event's button mask, tested with a bitwise and, so both can be set at once.
constexpr int32_t kFirstButton = 1;
constexpr int32_t kSecondButton = 2;

// The mode names, in mode order.
constexpr uint32_t kPickerModeNames[kPickerModeCount] = {21463, 21465, 21464, 21462, 21461, 21460, 21466};
constexpr uint32_t kHelpField = 21540;
constexpr uint32_t kHelpStrip = 21541;
constexpr uint32_t kHelpLabel = 21542;

const char16_t kModeKey[] = u"sgCurrentColorPickerMode";

// Layout in interface units.
constexpr int32_t kStripWidth = 17;
constexpr int32_t kLabelHeight = 17;
constexpr int32_t kStripGap = 3;
constexpr int32_t kFieldGap = 4;

// The strip has 256 positions, so its values run from 0 to 255 and match one colour byte.
constexpr int32_t kStripTotal = 256;
constexpr int32_t kMarkerArm = 3;

// Null selects PopupModeList when the menu is opened.
tPickerModeMenu gModeMenu = nullptr;

int32_t PopupModeList(const cWStringList& names, int32_t current) {
    return PopupNameList(names, cPointerArray(), current);
}

// HSV counts as an HSL mode here because its strip sets the hue of the HSL copy, just as in the
// saturation and lightness layout.
bool IsHSLMode(uint32_t mode) {
    return mode == kPickerModeSaturationLightness || mode == kPickerModeHueSaturation ||
           mode == kPickerModeHueLightness || mode == kPickerModeHSV;
}

// The range test needs the three plane modes to stay consecutive, with red-green first and
// green-blue last.
bool IsPlaneMode(uint32_t mode) {
    return mode >= kPickerModeRedGreen && mode <= kPickerModeGreenBlue;
}

// The byte of the edited colour that a plane mode's strip sets: blue (mode 3), green (4) or red (5).
uint8_t& FixedChannel(cRGBAPixel& color, uint32_t mode) {
    // Returning a reference lets callers both read and write the channel. Modes other than the
    // first two tested end up at red, so callers must make sure that a plane mode is active.
    return mode == kPickerModeRedGreen ? color.b : mode == kPickerModeRedBlue ? color.g : color.r;
}

// Divisors of one-pixel fields are taken as 1.
int32_t FieldSpan(int32_t size) {
    // With this span the last pixel reaches the full value: in a field 256 wide the span is 255,
    // and x = 255 gives 255 * 255 / 255 = 255.
    return size > 1 ? size - 1 : 1;
}

// The marker: a cross of two segments, each pixel made opaque white on a dark colour and opaque black on a light one.
void DrawContrastPixel(cRGBABlock& image, int32_t x, int32_t y) {
    // Clipping happens per pixel, so a marker near an edge is cut off there and one outside the
    // picture draws nothing.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) {
        return;
    }
    cRGBAPixel& pixel = image.At(x, y);
    // The limit is three times 128: grey 127 sums to 381 and gets a white pixel, grey 128 sums to
    // 384 and gets a black one.
    const bool dark = pixel.r + pixel.g + pixel.b < 384;
    pixel = dark ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 255};
}
void DrawMarker(cRGBABlock& image, cIntPoint at) {
    for (int32_t x = at.x - kMarkerArm; x <= at.x + kMarkerArm; ++x) {
        DrawContrastPixel(image, x, at.y);
    }
    for (int32_t y = at.y - kMarkerArm; y <= at.y + kMarkerArm; ++y) {
        // The centre was already drawn by the horizontal segment. A second pass would see the new
        // colour and flip it, white back to black.
        if (y != at.y) {
            DrawContrastPixel(image, at.x, y);
        }
    }
}

// Makes a picture of the gadget's size, at least 1 x 1. Returns null both when the object can't be
// allocated and when it has no pixels, so callers need only one test.
cRGBABlock* NewImage(cAIRequester* area, int32_t gadget) {
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(area, gadget, &width, &height);
    auto* image = new (std::nothrow) cRGBABlock(std::max(width, 1), std::max(height, 1));
    if (image != nullptr && !image->HasPixels()) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

const cWString& GetPickerModeName(uint32_t mode) {
    // The result is a reference, so the empty text has to outlive the call.
    static const cWString empty;
    return mode < kPickerModeCount ? GetLocalizedText(kPickerModeNames[mode]) : empty;
}

cIntPoint PickerMarkerPosition(uint32_t mode, int32_t width, int32_t height, const cPenColorHSL& hsl,
                               cRGBAPixel color) {
    const double spanX = width - 1;
    const double spanY = height - 1;
    switch (mode) {
    case kPickerModeSaturationLightness:
        // Both axes run downwards from full value. In a 101 x 101 field, saturation 255 and
        // lightness 0 give (0, 100), and Pick turns that pixel back into the same pair.
        return {int32_t((1.0 - hsl.saturation / 255.0) * spanX), int32_t((1.0 - hsl.lightness / 255.0) * spanY)};
    case kPickerModeHueSaturation:
        return {int32_t(hsl.hue / 359.0 * spanX), int32_t((1.0 - hsl.saturation / 255.0) * spanY)};
    case kPickerModeHueLightness:
        return {int32_t(hsl.hue / 359.0 * spanX), int32_t((1.0 - hsl.lightness / 255.0) * spanY)};
    case kPickerModeRedGreen:
        return {width * color.r / 255, height * color.g / 255};
    case kPickerModeRedBlue:
        return {width * color.r / 255, height * color.b / 255};
    case kPickerModeGreenBlue:
        return {width * color.g / 255, height * color.b / 255};
    case kPickerModeHSV: {
        double h = 0.0;
        double s = 0.0;
        double v = 0.0;
        RGBToHSV(color.r / 255.0, color.g / 255.0, color.b / 255.0, &h, &s, &v);
        // Saturation grows to the right and value falls towards the bottom, so black lies along
        // the last row.
        return {int32_t(spanX * s), int32_t(spanY * (1.0 - v))};
    }
    default:
        // Far enough out that the marker's arms, which reach to -7, stay outside the picture too.
        return {-10, -10};
    }
}

cWString FitPickerLabel(const cWString& name, const cWString& text, int32_t width,
                        int32_t (*measure)(const cWString& text)) {
    const cWString ellipsis(u"...");
    cWString shown = name;
    cWString label = shown + u" " + text;
    // A cut takes four characters and adds three, so a long name shrinks by one character a round:
    // 10, 9, 8 and so on. At four or fewer only the ellipsis is left, which ends the loop even if
    // the label is still too wide. A null measure leaves the label uncut.
    while (measure != nullptr && measure(label) > width && !shown.IsEmpty() && shown != ellipsis) {
        shown = cWString(shown.Text(), std::max(shown.Length() - 4, 0)) + ellipsis;
        label = shown + u" " + text;
    }
    return label;
}

void SetPickerModeMenu(tPickerModeMenu menu) {
    gModeMenu = menu;
}

cColorPanelPickerModes& GetColorPanelPickerModes() {
    static cColorPanelPickerModes picker;
    return picker;
}

// Called when the area itself is being deleted, so the pointers are dropped without touching the
// gadgets or deleting the pictures.
void cColorPanelPickerModes::Forget() {
    mArea = nullptr;
    mFieldImage = nullptr;
    mStripImage = nullptr;
}

void cColorPanelPickerModes::Clear() {
    cColorSubPanel::Clear();
    mFieldImage = nullptr;
    mStripImage = nullptr;
}

void cColorPanelPickerModes::Build(cAIRequester* area) {
    if (area == nullptr) {
        return;
    }
    cColorSubPanel::Build(area);
    mFieldImage = nullptr;
    mStripImage = nullptr;
    // Must come before the slider is added, which takes mStripValue as its starting position, and
    // before Render, which uses it in the plane modes.
    SyncStripValue();

    const cIntRect inner = area->GetRect(0);
    // An inner height of 200 leaves 200 - 17 - 3 = 180 for the strip and the field; very small
    // panels still get 1.
    const int32_t stripHeight = std::max(inner.height - kLabelHeight - kStripGap, 1);
    area->AddInvertedText(kPickerLabel, cIntRect{false, 0, inner.height - kLabelHeight, inner.width, kLabelHeight},
                          cWString());
    area->SetGadgetHelp(kPickerLabel, GetLocalizedText(kHelpLabel), cWString());
    area->AddSlider(kPickerStrip, cIntRect{false, inner.width - kStripWidth, 0, kStripWidth, stripHeight}, true,
                    kStripTotal, 1, mStripValue);
    area->SetGadgetHelp(kPickerStrip, GetLocalizedText(kHelpStrip), cWString());
    cRGBABlock* strip = NewImage(area, kPickerStrip);
    // On failure the field is not created and mFieldImage stays null, which makes Render, Pick and
    // the field events do nothing.
    if (strip == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return;
    }
    // The member has to be set first, since RenderStrip returns at once while it is null.
    mStripImage = strip;
    RenderStrip();
    cAIRequester::SetGadgetImage(area, kPickerStrip, strip, 0x4);

    area->AddInvertedText(kPickerField,
                          cIntRect{false, 0, 0, std::max(inner.width - kStripWidth - kFieldGap, 1), stripHeight},
                          cWString());
    area->SetGadgetUnselectable(kPickerField, true);
    // Presses come with the first button (picking, then held reports while dragging) and the second (the menu).
    area->SetGadgetHoldReport(kPickerField, true);
    area->SetGadgetRightButton(kPickerField, true);
    area->SetGadgetHelp(kPickerField, GetLocalizedText(kHelpField), cWString());
    cRGBABlock* field = NewImage(area, kPickerField);
    if (field == nullptr) {
        nBase::nUserInteraction::WarningDefault();
        return;
    }
    mFieldImage = field;
    cAIRequester::SetGadgetImage(area, kPickerField, field, 0x4);
    // No rederiving here: the edited colour is the source, and the strip value was just taken from
    // it.
    Render(true, false);
}

void cColorPanelPickerModes::RenderStrip() {
    if (mStripImage == nullptr) {
        return;
    }
    RenderPickerStrip(*mStripImage, mMode);
    if (mArea != nullptr) {
        mArea->RedrawGadget(kPickerStrip);
    }
}

void cColorPanelPickerModes::Render(bool marker, bool rederive) {
    if (mFieldImage == nullptr) {
        return;
    }
    // The HSL copy leads in these modes, so the RGB colour is rewritten from it before drawing.
    // View refreshes are suspended around the write and the copy is locked while it is applied.
    if (IsHSLMode(mMode) && rederive) {
        SuspendColorViewRefresh();
        LockPenColorHSL();
        ApplyPenColorHSL(nullptr);
        UnlockPenColorHSL();
        ResumeColorViewRefresh();
    }
    const cPenColorHSL hsl = *GetPenColorHSL();
    RenderPickerField(*mFieldImage, mMode, hsl.hue, hsl.saturation, hsl.lightness, *GetEditedPenColor());
    if (IsPlaneMode(mMode)) {
        SuspendColorViewRefresh();
        // Keeps the channel that the field doesn't show tied to the strip: strip value 55 gives
        // 200. A stale strip value would overwrite the colour here, which is why SyncStripValue
        // runs before a Render that follows an outside colour change.
        FixedChannel(*GetEditedPenColor(), mMode) = uint8_t(std::clamp(255 - mStripValue, 0, 255));
        UpdatePenColorHSL(nullptr);
        ResumeColorViewRefresh();
    }
    // Without the marker the picture is only prepared for reading pixels; the gadget is not
    // redrawn and the info text stays as it is.
    if (!marker) {
        return;
    }
    // The HSL values are fetched again because the plane branch above may have changed them since
    // the copy was taken.
    cIntPoint at = PickerMarkerPosition(mMode, mFieldImage->Width(), mFieldImage->Height(), *GetPenColorHSL(),
                                        *GetEditedPenColor());
    // During an HSV pick the marker stays on the picked pixel. Its place can't always be found
    // from the colour: the whole bottom row is black, which holds no saturation to recover x from.
    if (mPickDepth > 0) {
        at = {mPickX, mPickY};
    }
    DrawMarker(*mFieldImage, at);
    if (mArea != nullptr) {
        mArea->RedrawGadget(kPickerField);
    }
    UpdateColorInfoText();
}

void cColorPanelPickerModes::SyncStripValue() {
    switch (mMode) {
    case kPickerModeSaturationLightness:
    case kPickerModeHSV:
        UpdatePenColorHSL(nullptr);
        // Scales hue 0..359 to strip 0..255 with truncation: 359 gives 255 and 180 gives 127.
        mStripValue = GetPenColorHSL()->hue * 255 / 359;
        break;
    case kPickerModeHueSaturation:
        UpdatePenColorHSL(nullptr);
        // The strip runs from full value at the top to zero at the bottom, so lightness 200 sits
        // at 55.
        mStripValue = 255 - GetPenColorHSL()->lightness;
        break;
    case kPickerModeHueLightness:
        UpdatePenColorHSL(nullptr);
        mStripValue = 255 - GetPenColorHSL()->saturation;
        break;
    case kPickerModeRedGreen:
    case kPickerModeRedBlue:
    case kPickerModeGreenBlue:
        mStripValue = 255 - FixedChannel(*GetEditedPenColor(), mMode);
        break;
    default:
        break;
    }
}

void cColorPanelPickerModes::SyncStripPosition() {
    if (mArea == nullptr) {
        return;
    }
    const cPenColorHSL& hsl = *GetPenColorHSL();
    int32_t position = 0;
    if (IsPlaneMode(mMode)) {
        position = 255 - FixedChannel(*GetEditedPenColor(), mMode);
    } else if (!IsHSLMode(mMode) || IsPenColorHSLLocked()) {
        return;
    } else if (mMode == kPickerModeHueSaturation) {
        position = 255 - hsl.lightness;
    } else if (mMode == kPickerModeHueLightness) {
        position = 255 - hsl.saturation;
    } else {
        position = hsl.hue * 255 / 359;
    }
    mArea->SetScrollerValuesXY(kPickerStrip, 0, 0, 0, kStripTotal, 1, position);
}

void cColorPanelPickerModes::SyncToCurrentColor() {
    // Has to precede Render. With blue at 200 in the red-green plane the strip value becomes 55,
    // and Render writes 255 - 55 = 200 back; an old value would replace the new blue.
    SyncStripValue();
    Render(true, false);
    SyncStripPosition();
}

void cColorPanelPickerModes::Pick(int32_t x, int32_t y, bool press) {
    if (mFieldImage == nullptr) {
        return;
    }
    const int32_t spanX = FieldSpan(mFieldImage->Width());
    const int32_t spanY = FieldSpan(mFieldImage->Height());
    // A reference to the shared HSL copy, so the assignments below change it directly.
    cPenColorHSL& hsl = *GetPenColorHSL();
    switch (mMode) {
    case kPickerModeSaturationLightness:
    case kPickerModeHueSaturation:
    case kPickerModeHueLightness:
        LockPenColorHSL();
        if (mMode == kPickerModeSaturationLightness) {
            hsl.saturation = 255 - x * 255 / spanX;
            hsl.lightness = 255 - y * 255 / spanY;
        } else if (mMode == kPickerModeHueSaturation) {
            hsl.hue = x * 359 / spanX;
            hsl.saturation = 255 - y * 255 / spanY;
            // Only the initial press takes the lightness from the strip, for example 200 from
            // strip value 55. Held reports during the drag keep what the HSL copy has.
            if (press) {
                hsl.lightness = 255 - mStripValue;
            }
        } else {
            hsl.hue = x * 359 / spanX;
            hsl.lightness = 255 - y * 255 / spanY;
        }
        ApplyPenColorHSL(nullptr);
        // Announced while the copy is still locked, so listeners run before the lock is released.
        AnnounceAPenColor();
        UnlockPenColorHSL();
        break;
    case kPickerModeRedGreen:
    case kPickerModeRedBlue:
    case kPickerModeGreenBlue: {
        // The colour is read from the field drawn without the marker, so a pick never takes the marker's colour.
        Render(false, true);
        // Render calls into the shared colour code, so the picture is checked again before it is
        // read.
        if (mFieldImage == nullptr) {
            return;
        }
        *GetEditedPenColor() = mFieldImage->At(x, y);
        // Here the colour leads, so the HSL copy is brought up to date before others are told of
        // the change.
        UpdatePenColorHSL(nullptr);
        AnnounceAPenColor();
        Render(true, true);
        break;
    }
    case kPickerModeHSV: {
        Render(false, true);
        // Taken before the copy is recomputed from the new colour below, because the hue is put
        // back from this value afterwards.
        const double h = hsl.hue / 360.0;
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        // The pixel gives saturation and value, the strip's hue the rest. With a span of 200 in
        // both directions, (50, 50) means saturation 0.25 and value 0.75.
        HSVToRGB(h, double(x) / spanX, 1.0 - double(y) / spanY, &r, &g, &b);
        *GetEditedPenColor() = {uint8_t(b * 255.0), uint8_t(g * 255.0), uint8_t(r * 255.0), 255};
        // Makes Render use the picked pixel for the marker until the matching decrement, including
        // renders set off by the announcement.
        ++mPickDepth;
        mPickX = x;
        mPickY = y;
        UpdatePenColorHSL(nullptr);
        // The hue survives a pick in the grey column, where the colour itself has none.
        GetPenColorHSL()->hue = int32_t(h * 360.0);
        LockPenColorHSL();
        AnnounceAPenColor();
        UnlockPenColorHSL();
        Render(true, true);
        --mPickDepth;
        break;
    }
    default:
        Render(true, true);
        break;
    }
}

void cColorPanelPickerModes::StripMoved(int32_t value) {
    // Keeps the results below within a byte and hue within 0..359.
    value = std::clamp(value, 0, 255);
    cPenColorHSL& hsl = *GetPenColorHSL();
    if (IsHSLMode(mMode)) {
        LockPenColorHSL();
        mStripValue = value;
        if (mMode == kPickerModeHueSaturation) {
            hsl.lightness = 255 - value;
        } else if (mMode == kPickerModeHueLightness) {
            hsl.saturation = 255 - value;
        } else {
            // The reverse of the scaling in SyncStripValue: 255 gives 359 and 128 gives 180.
            hsl.hue = value * 359 / 255;
        }
        ApplyPenColorHSL(nullptr);
        AnnounceAPenColor();
        UnlockPenColorHSL();
    } else if (IsPlaneMode(mMode)) {
        // Stored before the announcement and the final Render, since Render sets the channel from
        // mStripValue again.
        mStripValue = value;
        FixedChannel(*GetEditedPenColor(), mMode) = uint8_t(255 - value);
        AnnounceAPenColor();
    }
    Render(true, true);
}

void cColorPanelPickerModes::ChooseModeFromMenu() {
    cWStringList names;
    for (uint32_t mode = 0; mode < kPickerModeCount; ++mode) {
        names.Append(GetPickerModeName(mode));
    }
    // A mode outside the list is passed as -1, so no entry is marked.
    const int32_t current = mMode < kPickerModeCount ? int32_t(mMode) : -1;
    const int32_t chosen = (gModeMenu != nullptr ? gModeMenu : PopupModeList)(names, current);
    // A negative result means nothing was chosen; the mode and the panel stay as they are.
    if (chosen < 0 || chosen >= int32_t(kPickerModeCount)) {
        return;
    }
    mMode = uint32_t(chosen);
    // The whole panel is rebuilt, this area with it: nothing of it is used after.
    BuildColorPickerPanel();
}

int64_t cColorPanelPickerModes::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    switch (code) {
    case kEventDeleted:
        // Other areas may be deleted too; only the loss of this picker's own area invalidates its
        // pointers.
        if (area == mArea) {
            Forget();
        }
        return 1;
    case kEventPressed:
    case kEventHeld: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr || pointer->gadget != kPickerField || mFieldImage == nullptr) {
            return 1;
        }
        const bool press = code == kEventPressed;
        // Held reports count only for dragging with the first button, so holding the second one
        // doesn't open the menu again.
        if (!press && (pointer->buttons & kFirstButton) == 0) {
            return 1;
        }
        // A drag may leave the field. Clamping pins it to the nearest edge pixel, which Pick
        // relies on when it reads the picture.
        const int32_t x = std::clamp(int32_t(pointer->x), 0, mFieldImage->Width() - 1);
        const int32_t y = std::clamp(int32_t(pointer->y), 0, mFieldImage->Height() - 1);
        // The first button wins when both are down. The menu branch may rebuild the panel, so
        // nothing of the area is used after it.
        if ((pointer->buttons & kFirstButton) != 0) {
            Pick(x, y, press);
        } else if (press && (pointer->buttons & kSecondButton) != 0) {
            ChooseModeFromMenu();
        }
        return 1;
    }
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kPickerLabel) {
            // Releasing on the label switches to the next info display and refreshes the text at
            // once.
            CycleColorInfoMode();
            UpdateColorInfoText();
        }
        return 1;
    case kEventSliderMoving:
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            scroll != nullptr && scroll->gadget == kPickerStrip) {
            StripMoved(scroll->valueY);
        }
        return 1;
    case kEventColorRead: {
        auto* read = static_cast<cAIColorReadEvent*>(data);
        if (read == nullptr || read->gadget != kPickerField || IsColorViewRefreshSuspended() ||
            mFieldImage == nullptr) {
            return 1;
        }
        // Draws the field without the marker so that the pixel read is the field's own colour; the
        // marker is restored once the answer is packed.
        Render(false, true);
        if (mFieldImage == nullptr) {
            return 1;
        }
        const cRGBAPixel pixel = mFieldImage->At(std::clamp(read->x, 0, mFieldImage->Width() - 1),
                                                 std::clamp(read->y, 0, mFieldImage->Height() - 1));
        // Packed with alpha in the top byte: alpha 255, red 0x12, green 0x34 and blue 0x56 give
        // 0xFF123456.
        read->color = uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
        Render(true, true);
        return 1;
    }
    default:
        return 1;
    }
}

void cColorPanelPickerModes::ShowInfo(const cWString& text) {
    if (mArea == nullptr) {
        return;
    }
    // The width is read anew for each text, so the name is cut to fit the label's present size.
    const int32_t width = cAIRequester::GetGadgetWidth(mArea, kPickerLabel);
    mArea->SetGadgetLabel(kPickerLabel, FitPickerLabel(GetPickerModeName(mMode), text, width, GetTextWidth));
}

void cColorPanelPickerModes::LoadSettings() {
    // The fallback text gives mode 0, while a picker that has loaded no settings starts in mode 6.
    // A stored negative number becomes a large unsigned one, which the mode tests treat as no
    // known mode.
    mMode = uint32_t(GetConfigString(cWString(kPickerSection), cWString(kModeKey), cWString(u"0")).ToInt());
}

void cColorPanelPickerModes::SaveSettings() {
    SetConfigString(cWString(kPickerSection), cWString(kModeKey), cWString::Format(u"%d", int32_t(mMode)));
}
