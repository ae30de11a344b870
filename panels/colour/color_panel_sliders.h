#pragma once
// The colour panel's mode 0: the edited pen's colour as numbers, in three groups that open and close: red, green and
// blue sliders with number fields, hue, saturation and lightness sliders with number fields, and a six-digit
// hexadecimal field. Each slider shows the colours that moving it would give. Which groups are open is kept in
// section "ColorPicker" under "SlidersOpened", and the panel's height follows the open groups. User-interface thread
// only.
#include <cstdint>

#include "panels/colour/color_sub_panel.h"

class cRGBABlock;

// Gadget ids of the content area.
inline constexpr int32_t kSlidersRedSlider = 100;
inline constexpr int32_t kSlidersGreenSlider = 101;
inline constexpr int32_t kSlidersBlueSlider = 102;
inline constexpr int32_t kSlidersRedField = 103;
inline constexpr int32_t kSlidersGreenField = 104;
inline constexpr int32_t kSlidersBlueField = 105;
inline constexpr int32_t kSlidersHueSlider = 110;
inline constexpr int32_t kSlidersSaturationSlider = 111;
inline constexpr int32_t kSlidersLightnessSlider = 112;
inline constexpr int32_t kSlidersHueField = 113;
inline constexpr int32_t kSlidersSaturationField = 114;
inline constexpr int32_t kSlidersLightnessField = 115;
inline constexpr int32_t kSlidersHexField = 116;
inline constexpr int32_t kSlidersRedLabel = 120;
inline constexpr int32_t kSlidersHexLabel = 126;
inline constexpr int32_t kSlidersHexSeparator = 130;
inline constexpr int32_t kSlidersRGBSeparator = 131;
inline constexpr int32_t kSlidersHSLSeparator = 132;
inline constexpr int32_t kSlidersHexOpener = 140;
inline constexpr int32_t kSlidersRGBOpener = 141;
inline constexpr int32_t kSlidersHSLOpener = 142;
inline constexpr int32_t kSlidersHexHeader = 150;
inline constexpr int32_t kSlidersRGBHeader = 151;
inline constexpr int32_t kSlidersHSLHeader = 152;

// The open-groups bits.
inline constexpr uint8_t kSlidersRGBOpen = 1;
inline constexpr uint8_t kSlidersHSLOpen = 2;
inline constexpr uint8_t kSlidersHexOpen = 4;

// The content height of the open groups, in interface units: 55, plus 57 for each open slider group, plus 19 for the
// hexadecimal row.
int32_t SlidersContentHeight(uint8_t openGroups);

class cColorPanelSliders : public cColorSubPanel {
public:
    // Removes the gadgets, and the ramps with them.
    void Clear() override;
    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void SyncToCurrentColor() override;
    void LoadSettings() override;
    void SaveSettings() override;
    int32_t ContentHeight() const override { return SlidersContentHeight(mOpenGroups); }

    uint8_t GetOpenGroups() const { return mOpenGroups; }
    void SetOpenGroups(uint8_t groups) { mOpenGroups = groups; }

private:
    // Draws the ramps of the open slider groups from the edited colour and its HSL copy.
    void RenderRamps();
    // A slider moved (213 while dragging, 214 on release) to value.
    void SliderMoved(int32_t gadget, int32_t value);
    // A field was confirmed or a gadget released; the callback's answer.
    int64_t Released(cAIRequester* area, int32_t gadget);

    // The pictures of the sliders: red, green, blue, hue, saturation, lightness. They belong to the sliders they are
    // attached to.
    cRGBABlock* mRamps[6] = {};
    uint8_t mOpenGroups = kSlidersRGBOpen | kSlidersHSLOpen;
};
cColorPanelSliders& GetColorPanelSliders();
