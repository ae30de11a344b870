// The wheel as the colour panel's sub-panel: its two gadgets, its pointer events and its link to the edited pen.
#include <algorithm>
#include <cmath>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/color_space.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr int32_t kRightButton = 2;

constexpr uint32_t kTextInfoHelp = 11040050;
constexpr uint32_t kTextWheelHelp = 11040051;
constexpr uint32_t kTextFirstModel = 11040052;

// The info label's height and the gap above it, in interface units.
constexpr int32_t kInfoHeight = 17;
constexpr int32_t kInfoGap = 3;

// The model the painter chose from the wheel's menu (the current one ticked), or -1.
int32_t PopupModelMenu(int32_t current) {
    cAIMenu menu;
    for (int32_t model = 0; model < kComplementColorModelCount; ++model) {
        const uint32_t flags = model == current ? kMenuItemMarked : 0u;
        menu.AddItem(GetLocalizedText(kTextFirstModel + uint32_t(model)), model, flags, nullptr, nullptr);
    }
    return menu.Popup(-1);
}

} // namespace

void cColorPanelChromaticWheel::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    cColorSubPanel::Build(area);
    const cIntRect rect = area->GetRect(0);
    cIntRect info;
    info.Set(rect.x, rect.y + rect.height - kInfoHeight, rect.width, kInfoHeight);
    area->AddInvertedText(kChromaticWheelInfoLabel, info, cWString());
    area->SetGadgetHelp(kChromaticWheelInfoLabel, GetLocalizedText(kTextInfoHelp), cWString());
    cIntRect wheel;
    wheel.Set(rect.x, rect.y, rect.width, std::max(rect.height - kInfoHeight - kInfoGap, 1));
    area->AddInvertedText(kChromaticWheelArea, wheel, cWString());
    area->SetGadgetHelp(kChromaticWheelArea, GetLocalizedText(kTextWheelHelp), cWString());
    // Presses report while held (the drags) and come from the right button too (the model menu).
    area->SetGadgetHoldReport(kChromaticWheelArea, true);
    area->SetGadgetRightButton(kChromaticWheelArea, true);
    MakeImages(UiScale(wheel.width), UiScale(wheel.height));
    if (cAIRequester::SetGadgetImage(area, kChromaticWheelArea, mAreaImage, 0) != 0)
        mOwnsAreaImage = false;
    UpdateTriangleVertices();
    SyncToCurrentColor();
}

void cColorPanelChromaticWheel::Clear() {
    // The area's gadgets take the area image with them.
    if (!mOwnsAreaImage)
        mAreaImage = nullptr;
    cColorSubPanel::Clear();
}

void cColorPanelChromaticWheel::ShowInfo(const cWString& text) {
    if (mArea != nullptr && IsRequesterValid(mArea))
        mArea->SetGadgetLabel(kChromaticWheelInfoLabel, text);
}

void cColorPanelChromaticWheel::SyncToCurrentColor() {
    const cRGBAPixel color = *GetEditedPenColor();
    double h = 0;
    RGBToHSV(color.r / 255.0, color.g / 255.0, color.b / 255.0, &h, &mSaturation, &mValue);
    // The hue of the HSL copy, in whole degrees: a grey keeps the hue the copy has instead of jumping to red.
    mHue = GetPenColorHSL()->hue / 360.0;
    UpdateTriangleVertices();
    if (mWheelImage == nullptr)
        return;
    DrawWheelPicture();
    if (mArea != nullptr && IsRequesterValid(mArea) && mAreaImage != nullptr && !mOwnsAreaImage) {
        mArea->RedrawGadget(kChromaticWheelArea);
        UpdateColorInfoText();
    }
}

void cColorPanelChromaticWheel::SetWheelHSV(double hue, double saturation, double value) {
    mHue = hue;
    mSaturation = saturation;
    mValue = value;
    UpdateTriangleVertices();
    double r = 0, g = 0, b = 0;
    HSVToRGB(hue, saturation, value, &r, &g, &b);
    *GetEditedPenColor() = {ChannelByte(b), ChannelByte(g), ChannelByte(r), 255};
    UpdatePenColorHSL(nullptr);
    GetPenColorHSL()->hue = int32_t(hue * 360.0);
    // The announcement redraws the wheel from the pen; the lock keeps the hue just set in the HSL copy.
    LockPenColorHSL();
    nCurrentColor::Hooks().SetAPenColor(*nCurrentColor::Hooks().PenColorAddress(0));
    UnlockPenColorHSL();
}

int64_t cColorPanelChromaticWheel::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    if (code == kEventDeleted) {
        if (area == mArea && !mOwnsAreaImage)
            mAreaImage = nullptr;
        return cColorSubPanel::HandleEvent(area, code, data);
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || (code != kEventPressed && code != kEventHeld && code != kEventReleased))
        return cColorSubPanel::HandleEvent(area, code, data);
    const bool right = (pointer->buttons & kRightButton) != 0;
    if (pointer->gadget == kChromaticWheelInfoLabel) {
        if (code == kEventReleased) {
            CycleColorInfoMode();
            UpdateColorInfoText();
        }
        return 1;
    }
    if (pointer->gadget != kChromaticWheelArea)
        return 1;
    const cPoint2D p(std::trunc(pointer->x) - mOffsetX, std::trunc(pointer->y) - mOffsetY);
    if (code == kEventPressed) {
        if (right) {
            const int32_t chosen = PopupModelMenu(mModel.GetModel());
            if (chosen >= 0 && chosen < kComplementColorModelCount)
                mModel.ChangeModel(chosen);
            SyncToCurrentColor();
        } else {
            PressWheel(p);
        }
    } else if (code == kEventHeld && !right) {
        if (mDragMode == kDragHueRing) {
            SetWheelHSV(HueFromPoint(p), mSaturation, mValue);
        } else if (mDragMode == kDragTriangle) {
            double s = mSaturation;
            double v = mValue;
            SatValFromPoint(p, &s, &v);
            SetWheelHSV(mHue, s, v);
        } else if (mDragMode >= kDragMarker) {
            double offset = HueFromPoint(p) - mHue;
            if (offset < 0)
                offset += 1;
            mModel.SetOffset(mDragMode - kDragMarker, offset);
            SyncToCurrentColor();
        }
    } else if (code == kEventReleased && !right) {
        mDragMode = kDragNone;
    }
    return 1;
}

void cColorPanelChromaticWheel::LoadSettings() {
    // Without a configuration set every key reads as its default.
    static const cConfigFile kNoSettings;
    const cConfigFile* file = GetConfigFile(nullptr);
    mModel.LoadSettings(file != nullptr ? *file : kNoSettings);
}

void cColorPanelChromaticWheel::SaveSettings() {
    if (cConfigFile* file = GetConfigFile(nullptr))
        mModel.SaveSettings(*file);
}
