/*
 * Shows the edited pen's colour as numbers and sliders, and writes changes made there back to the
 * pen. Gadget events enter through HandleEvent, which filters typed text and passes slider moves
 * to SliderMoved and confirmed fields or header clicks to Released. Both write to the edited pen
 * or to the shared HSL copy, bring the other into line and announce the change. SyncToCurrentColor
 * goes the other way, from pen and HSL copy to ramps, fields and sliders. The open-groups bits
 * decide which gadgets exist, so every pass over the gadgets tests them first, and a change of the
 * bits needs a rebuild.
 */
#include "panels/colour/color_panel_sliders.h"

#include <algorithm>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "panels/colour/color_entry.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_ramps.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextRGBGroup = 10521430;
constexpr uint32_t kTextHSLGroup = 10521431;
constexpr uint32_t kTextHexGroup = 10521432;
constexpr uint32_t kHelpRedField = 21440; // then the five other number fields, then the hexadecimal field
constexpr uint32_t kHelpRedSlider = 21450;

const char16_t kOpenGroupsKey[] = u"SlidersOpened";

// Layout in interface units. Headers are 17 high on a pitch of 18 below a one-unit margin (3 x 18 + 1 = 55); rows
// are 17 high on a pitch of 19 (a slider group of three rows adds 57, the hexadecimal row 19).
constexpr int32_t kTop = 1;
constexpr int32_t kHeaderPitch = 18;
constexpr int32_t kRowPitch = 19;
constexpr int32_t kSliderRowHeight = 17;
constexpr int32_t kMargin = 2;
constexpr int32_t kOpenerWidth = 13;
constexpr int32_t kHeaderLabelX = kMargin + kOpenerWidth + 2;
constexpr int32_t kHeaderLabelWidth = 80;
constexpr int32_t kRowLabelWidth = 12;
constexpr int32_t kFieldX = kMargin + kRowLabelWidth + 2;
constexpr int32_t kFieldWidth = 32;
// The columns add up from the left: the field starts at 2 + 12 + 2 = 16 and the slider at 16 + 32
// + 4 = 52.
constexpr int32_t kSliderX = kFieldX + kFieldWidth + 4;
constexpr int32_t kHexFieldWidth = 64;

constexpr int32_t kHueTotal = 360;
constexpr int32_t kChannelTotal = 256;

// The gadgets of one slider row.
struct cSliderRow {
    int32_t label;
    int32_t field;
    int32_t slider;
    // Number of positions, so the greatest value is total - 1: 359 for hue, 255 for the others.
    int32_t total;
};
// The order is relied on throughout: the index picks the ramp in mRamps, the label and help texts
// (counted up from the first), and the value. Rows 0 to 2 live in the pen, rows 3 to 5 in the HSL
// copy.
constexpr cSliderRow kRows[6] = {
    {120, kSlidersRedField, kSlidersRedSlider, kChannelTotal},
    {121, kSlidersGreenField, kSlidersGreenSlider, kChannelTotal},
    {122, kSlidersBlueField, kSlidersBlueSlider, kChannelTotal},
    {123, kSlidersHueField, kSlidersHueSlider, kHueTotal},
    {124, kSlidersSaturationField, kSlidersSaturationSlider, kChannelTotal},
    {125, kSlidersLightnessField, kSlidersLightnessSlider, kChannelTotal},
};

// Returns a reference, so assigning to the result changes the colour passed in. The index must be
// 0 to 2; anything but 0 and 1 gives blue.
uint8_t& RgbChannel(cRGBAPixel& color, int32_t index) {
    return index == 0 ? color.r : index == 1 ? color.g : color.b;
}

// The row index 0..5 of a slider or a number field, or -1.
int32_t RowOf(int32_t gadget) {
    for (int32_t i = 0; i < 6; ++i) {
        if (kRows[i].slider == gadget || kRows[i].field == gadget) {
            return i;
        }
    }
    return -1;
}

// Takes the row index, 3 to 5, not 0 to 2. The reference points into the shared HSL copy, so a
// write changes that copy at once, but the pen only after ApplyPenColorHSL.
int32_t& HSLValue(int32_t index) {
    cPenColorHSL& hsl = *GetPenColorHSL();
    return index == 3 ? hsl.hue : index == 4 ? hsl.saturation : hsl.lightness;
}

// A header line: the opener showing whether the group is open, its label and a separator to the right edge.
void AddHeader(cAIRequester* area, int32_t y, int32_t width, int32_t opener, int32_t label, uint32_t text,
               int32_t separator, bool open) {
    area->AddText(opener, cIntRect{false, kMargin, y, kOpenerWidth, kSliderRowHeight}, cWString());
    // Without an icon the opener is left as an empty text gadget, and the rest of the header is
    // still built.
    if (cRGBABlock* icon = LoadIconCopy(cWString(open ? u"Uncollapsed02.dip" : u"Collapsed02.dip"))) {
        cAIRequester::SetGadgetImage(area, opener, icon, 0);
    }
    // The label is as wide as its text, at least the usual width and no wider than the line: a longer group name
    // shows whole, and the separator follows it.
    const cWString& name = GetLocalizedText(text);
    // The name is drawn 4 pixels inside the label's left edge.
    const int32_t scale = GetUiScale();
    // Pixels are turned into interface units, rounded up so that the last letter is not cut. With
    // a scale of 2 and a name of 51 pixels: (51 + 4 + 1) / 2 = 28, plus 2 gives 30 units.
    const int32_t textWidth = (MeasureText(name.Text(), name.Length()) + 4 + scale - 1) / scale + 2;
    // A name of up to 80 units gets its own width: 30 stays 30. The lower bound counts on narrow
    // lines: with a width of 90 and a name of 100 the line leaves 90 - 2 - 17 - 3 = 68, and the
    // label becomes 80.
    const int32_t labelWidth =
        std::max(std::min(textWidth, width - kMargin - kHeaderLabelX - 3), std::min(kHeaderLabelWidth, textWidth));
    area->AddTextAligned(label, cIntRect{false, kHeaderLabelX, y, labelWidth, kSliderRowHeight}, name, kAlignLeft);
    const int32_t separatorX = kHeaderLabelX + labelWidth + 2;
    // The separator is 2 units high and starts 17 / 2 - 1 = 7 units below the top of the header.
    // It keeps a width of at least 1 when the label leaves no room.
    area->AddSeparator(
        separator, 0,
        cIntRect{false, separatorX, y + kSliderRowHeight / 2 - 1, std::max(width - kMargin - separatorX, 1), 2},
        cWString());
}

} // namespace

int32_t SlidersContentHeight(uint8_t openGroups) {
    // The default groups, bits 1 and 2, give 55 + 57 + 57 = 169; with the hexadecimal row it is
    // 188. Other bits add nothing.
    return 55 + ((openGroups & kSlidersRGBOpen) != 0 ? 57 : 0) + ((openGroups & kSlidersHSLOpen) != 0 ? 57 : 0) +
           ((openGroups & kSlidersHexOpen) != 0 ? 19 : 0);
}

cColorPanelSliders& GetColorPanelSliders() {
    static cColorPanelSliders sliders;
    return sliders;
}

void cColorPanelSliders::Clear() {
    cColorSubPanel::Clear();
    // The sliders own the ramps, so the pointers are only forgotten here, never deleted. Left set,
    // they would let RenderRamps draw into pictures that went with the gadgets.
    for (cRGBABlock*& ramp : mRamps) {
        ramp = nullptr;
    }
}

void cColorPanelSliders::Build(cAIRequester* area) {
    if (area == nullptr) {
        return;
    }
    cColorSubPanel::Build(area);
    // Pointers of an earlier build are dropped for all six rows, because a group that is now
    // closed gets no new ramp to replace them.
    for (cRGBABlock*& ramp : mRamps) {
        ramp = nullptr;
    }
    cIntPoint size;
    area->GetInnerSizeUnits(&size);
    const int32_t width = size.x;
    const int32_t sliderWidth = std::max(width - kMargin - kSliderX, 1);
    // A copy is enough, as building only reads the pen.
    cRGBAPixel color = *GetEditedPenColor();
    int32_t y = kTop;

    // Adds three rows from first, which is 0 or 3. It moves the shared y down by 57 in all, so the
    // next header lands below the rows.
    const auto addRows = [&](int32_t first) {
        for (int32_t i = first; i < first + 3; ++i) {
            const cSliderRow& row = kRows[i];
            area->AddText(row.label, cIntRect{false, kMargin, y, kRowLabelWidth, kSliderRowHeight},
                          GetLocalizedText(kTextRed + i));
            const int32_t value = i < 3 ? RgbChannel(color, i) : HSLValue(i);
            area->AddStringGadget(row.field, cIntRect{false, kFieldX, y, kFieldWidth, kSliderRowHeight},
                                  Integer(value));
            area->SetGadgetHelp(row.field, GetLocalizedText(kHelpRedField + i), cWString());
            // The red, green and blue sliders start at their channel; hue at 1, the others at 0, set right after.
            const int32_t start = i < 3 ? value : i == 3 ? 1 : 0;
            area->AddSlider(row.slider, cIntRect{false, kSliderX, y, sliderWidth, kSliderRowHeight}, false, row.total,
                            1, start);
            area->SetGadgetHelp(row.slider, GetLocalizedText(kHelpRedSlider + i), cWString());
            int32_t pixelsWide = 0;
            int32_t pixelsHigh = 0;
            // The ramp is made in the slider's real pixel size, which is known only once the
            // slider has been added, and is at least 1 by 1.
            cAIRequester::GetGadgetSize(area, row.slider, &pixelsWide, &pixelsHigh);
            auto* ramp = new (std::nothrow) cRGBABlock(std::max(pixelsWide, 1), std::max(pixelsHigh, 1));
            // A nonzero answer means the slider has taken the ramp over. In every other case it is
            // deleted here and the entry stays null, which the drawing code skips: the slider
            // works without a picture.
            if (ramp != nullptr && ramp->HasPixels() &&
                cAIRequester::SetGadgetImage(area, row.slider, ramp, 0x4) != 0) {
                mRamps[i] = ramp;
            } else {
                delete ramp;
            }
            y += kRowPitch;
        }
    };

    AddHeader(area, y, width, kSlidersRGBOpener, kSlidersRGBHeader, kTextRGBGroup, kSlidersRGBSeparator,
              (mOpenGroups & kSlidersRGBOpen) != 0);
    y += kHeaderPitch;
    if ((mOpenGroups & kSlidersRGBOpen) != 0) {
        addRows(0);
    }
    AddHeader(area, y, width, kSlidersHSLOpener, kSlidersHSLHeader, kTextHSLGroup, kSlidersHSLSeparator,
              (mOpenGroups & kSlidersHSLOpen) != 0);
    y += kHeaderPitch;
    if ((mOpenGroups & kSlidersHSLOpen) != 0) {
        addRows(3);
        // The hue ramp does not depend on the colour, so it is drawn once here and RenderRamps
        // leaves it out.
        if (mRamps[3] != nullptr) {
            RenderHueRamp(*mRamps[3]);
        }
    }
    AddHeader(area, y, width, kSlidersHexOpener, kSlidersHexHeader, kTextHexGroup, kSlidersHexSeparator,
              (mOpenGroups & kSlidersHexOpen) != 0);
    y += kHeaderPitch;
    if ((mOpenGroups & kSlidersHexOpen) != 0) {
        area->AddText(kSlidersHexLabel, cIntRect{false, kMargin, y, kRowLabelWidth, kSliderRowHeight}, cWString(u"#"));
        area->AddStringGadget(kSlidersHexField, cIntRect{false, kFieldX, y, kHexFieldWidth, kSliderRowHeight},
                              FormatHexColor(color));
        area->SetGadgetHelp(kSlidersHexField, GetLocalizedText(kHelpRedField + 6), cWString());
    }
    // Draws the remaining ramps and moves the hue, saturation and lightness sliders from their
    // start values to the colour.
    SyncToCurrentColor();
}

// Uses mArea unchecked; SyncToCurrentColor, its caller, has tested it.
void cColorPanelSliders::RenderRamps() {
    const cRGBAPixel color = *GetEditedPenColor();
    const cPenColorHSL hsl = *GetPenColorHSL();
    if ((mOpenGroups & kSlidersRGBOpen) != 0) {
        const eColorRampChannel channels[3] = {eColorRampChannel::kRed, eColorRampChannel::kGreen,
                                               eColorRampChannel::kBlue};
        for (int32_t i = 0; i < 3; ++i) {
            if (mRamps[i] != nullptr) {
                RenderChannelRamp(*mRamps[i], color, channels[i]);
                mArea->RedrawGadget(kRows[i].slider);
            }
        }
    }
    if ((mOpenGroups & kSlidersHSLOpen) != 0) {
        if (mRamps[4] != nullptr) {
            RenderSaturationRamp(*mRamps[4], hsl.hue, hsl.lightness);
            mArea->RedrawGadget(kSlidersSaturationSlider);
        }
        if (mRamps[5] != nullptr) {
            RenderLightnessRamp(*mRamps[5], hsl.hue, hsl.saturation);
            mArea->RedrawGadget(kSlidersLightnessSlider);
        }
    }
}

void cColorPanelSliders::SyncToCurrentColor() {
    if (mArea == nullptr) {
        return;
    }
    RenderRamps();
    // While the view refresh is suspended, ramps and fields still follow the colour but the
    // sliders stay where they are.
    const bool moveSliders = !IsColorViewRefreshSuspended();
    cRGBAPixel color = *GetEditedPenColor();
    if ((mOpenGroups & kSlidersRGBOpen) != 0) {
        for (int32_t i = 0; i < 3; ++i) {
            cAIRequester::SetStringGadgetText(mArea, kRows[i].field, Integer(RgbChannel(color, i)));
            if (moveSliders) {
                mArea->SetScrollerValuesXY(kRows[i].slider, kChannelTotal, 1, RgbChannel(color, i), 0, 0, 0);
            }
        }
    }
    if ((mOpenGroups & kSlidersHSLOpen) != 0) {
        for (int32_t i = 3; i < 6; ++i) {
            cAIRequester::SetStringGadgetText(mArea, kRows[i].field, Integer(HSLValue(i)));
            if (moveSliders) {
                mArea->SetScrollerValuesXY(kRows[i].slider, kRows[i].total, 1, HSLValue(i), 0, 0, 0);
            }
        }
    }
    if ((mOpenGroups & kSlidersHexOpen) != 0) {
        cAIRequester::SetStringGadgetText(mArea, kSlidersHexField, FormatHexColor(color));
    }
}

void cColorPanelSliders::SliderMoved(int32_t gadget, int32_t value) {
    const int32_t row = RowOf(gadget);
    // RowOf finds number fields as well, so the second test lets only sliders through.
    if (row < 0 || kRows[row].slider != gadget) {
        return;
    }
    if (row < 3) {
        // Clamped before the cast, as 256 would otherwise wrap to 0. The HSL copy is then updated
        // before the sync, which reads both.
        RgbChannel(*GetEditedPenColor(), row) = uint8_t(std::clamp(value, 0, 255));
        UpdatePenColorHSL(nullptr);
        SyncToCurrentColor();
        AnnounceAPenColor();
        return;
    }
    // The lock spans the write, the sync and the announcement. Hue cannot be recovered from the
    // pen once the colour is grey, so the HSL copy has to keep the value set here.
    LockPenColorHSL();
    HSLValue(row) = std::clamp(value, 0, kRows[row].total - 1);
    ApplyPenColorHSL(nullptr);
    SyncToCurrentColor();
    AnnounceAPenColor();
    UnlockPenColorHSL();
}

// Answers 0 when a number field holds the value already set, and 1 otherwise. Unlike SliderMoved
// it does not call SyncToCurrentColor itself.
int64_t cColorPanelSliders::Released(cAIRequester* area, int32_t gadget) {
    switch (gadget) {
    case kSlidersRedField:
    case kSlidersGreenField:
    case kSlidersBlueField: {
        const int32_t row = RowOf(gadget);
        // The value as typed (held within the integers, so an overlong number cannot wrap), compared before it is
        // clamped: a value beyond 255 still sets the channel to 255 and shows it.
        const int32_t value = cAIRequester::GetGadgetText(area, gadget).ToInt();
        uint8_t& channel = RgbChannel(*GetEditedPenColor(), row);
        // With the channel at 255 and 300 typed, the two differ, so the change is carried through
        // and announced. Comparing after the clamp would end here with 300 left in the field.
        if (value == channel) {
            return 0;
        }
        channel = uint8_t(std::clamp(value, 0, 255));
        UpdatePenColorHSL(nullptr);
        AnnounceAPenColor();
        return 1;
    }
    case kSlidersHueField:
    case kSlidersSaturationField:
    case kSlidersLightnessField: {
        const int32_t row = RowOf(gadget);
        // The limit passed is the row's greatest value, 359 or 255. Here the converted entry is
        // compared, not the raw number.
        const int32_t value = ChannelEntryValue(cAIRequester::GetGadgetText(area, gadget), kRows[row].total - 1);
        if (value == HSLValue(row)) {
            return 0;
        }
        HSLValue(row) = value;
        ApplyPenColorHSL(nullptr);
        LockPenColorHSL();
        AnnounceAPenColor();
        UnlockPenColorHSL();
        return 1;
    }
    case kSlidersHexField: {
        cWString text = cAIRequester::GetGadgetText(area, gadget);
        CleanHexColorEntry(text);
        cRGBAPixel& color = *GetEditedPenColor();
        // Six digits carry no alpha, so the pen's present alpha is handed in. The cleaned text
        // goes back into the field to show what was read, and the change is announced even if the
        // colour is the same.
        color = HexColorEntryValue(text, color.a);
        cAIRequester::SetStringGadgetText(area, gadget, text);
        UpdatePenColorHSL(nullptr);
        AnnounceAPenColor();
        return 1;
    }
    case kSlidersRGBOpener:
    case kSlidersHSLOpener:
    case kSlidersHexOpener: {
        // Flips one bit: from 3, the red, green and blue opener gives 2. This must come before
        // ContentHeight, which then answers 112 instead of 169; the width stays.
        mOpenGroups ^= gadget == kSlidersRGBOpener   ? kSlidersRGBOpen
                       : gadget == kSlidersHSLOpener ? kSlidersHSLOpen
                                                     : kSlidersHexOpen;
        cIntPoint size;
        area->GetInnerSizeUnits(&size);
        // The panel takes the new height and rebuilds its content, this area with it: nothing of it is used after.
        FitColorPickerPanel(size.x, ContentHeight());
        return 1;
    }
    default:
        return 1;
    }
}

// The type behind data depends on the code, so each case casts for itself; a null record is
// ignored and answered with 1.
int64_t cColorPanelSliders::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    switch (code) {
    case kEventDeleted:
        // Only the current area's end drops the ramps; the deletion of another area must not touch
        // them. The test comes before the base class handles the event.
        if (area == mArea) {
            for (cRGBABlock*& ramp : mRamps) {
                ramp = nullptr;
            }
        }
        return cColorSubPanel::HandleEvent(area, code, data);
    case kEventTextEdited:
        // The text is filtered in place during editing, by the kind of field; other gadgets are
        // left alone.
        if (auto* change = static_cast<cStringChangeRecord*>(data)) {
            if (change->gadget == kSlidersHexField) {
                KeepHexColorEntry(change->text);
            } else if (RowOf(change->gadget) >= 0) {
                KeepDigits(change->text);
            }
        }
        return 1;
    case kEventSliderMoving:
    // Dragging and releasing are treated alike, so the colour follows the slider during the drag.
    case kEventSliderReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data)) {
            SliderMoved(scroll->gadget, scroll->valueX);
        }
        return 1;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            return Released(area, pointer->gadget);
        }
        return 1;
    default:
        return 1;
    }
}

void cColorPanelSliders::LoadSettings() {
    // The default 3 opens both slider groups. Only the low 8 bits are kept, and the gadgets follow
    // at the next Build.
    mOpenGroups = uint8_t(GetConfigString(cWString(kPickerSection), cWString(kOpenGroupsKey), cWString(u"3")).ToInt());
}

void cColorPanelSliders::SaveSettings() {
    // Stored as the decimal sum of the bits: 5 means the first group and the hexadecimal row are
    // open.
    SetConfigString(cWString(kPickerSection), cWString(kOpenGroupsKey), Integer(mOpenGroups));
}
