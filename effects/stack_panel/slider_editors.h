#pragma once
// The slider editors of real parameters: a caption, a horizontal slider over a colour ramp that tells what the value
// does, a field with the value in 255ths and the key buttons. The slider works in steps of 1/255 (the value 1.0 is 255
// steps); while it moves only the field and the ramp follow, and the parameter changes when it is released.
//
// The plain slider has no ramp. The single-colour sliders (temperature, magenta, luma, red, green, blue, alpha) show a
// fixed gradient behind a one-letter caption; the two-colour sliders show a hue ramp whose upper part is split in two
// colours at the value, so the split follows the knob.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cRGBABlock;

namespace nFilterStack {

class cParameterDouble;
class cParameterBoundedDouble;

// Editor style 6, and the base of the coloured sliders.
class cParameterDoubleSliderGUI : public cSimpleParameterGUI<double> {
public:
    cParameterDoubleSliderGUI(cGroupGUI* group, cParameterDouble* parameter);
    ~cParameterDoubleSliderGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // (Re)draws the ramp image for a slider content of the size; nothing here (a plain slider has no ramp).
    virtual void DrawRamp(int32_t width, int32_t height);
    // Place the caption (returns its x), the field and the slider in interface units.
    virtual int32_t PlaceLabel(nHierarchicalGUI::cGUIContext& context, int32_t y);
    virtual void PlaceText(nHierarchicalGUI::cGUIContext& context);
    virtual void PlaceSlider();

    // Redraws the ramp at the slider's present content size and shows it.
    void RefreshRamp();
    // A value in 255ths, rounded half away from zero; 0 for |x| < 0.001.
    static int32_t RoundTo255(double x);

    // The slider's range: the bounded parameter's, else -1 to 1.
    double Minimum() const;
    double Maximum() const;

    int32_t LabelId() const { return mLabelId; }
    int32_t TextId() const { return mTextId; }
    int32_t SliderId() const { return mSliderId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    const cWString& Caption() const { return mCaption; }
    double LiveValue() const { return mLiveValue; }
    const cRGBABlock* RampImage() const { return mRampImage; }
    const cIntRect& LabelRect() const { return mLabelRect; }
    const cIntRect& TextRect() const { return mTextRect; }
    const cIntRect& SliderRect() const { return mSliderRect; }

protected:
    // The slider's knob and the field set from a value.
    void ShowValue(double value);

    cParameterDouble* mNumber;
    cParameterBoundedDouble* mBounded;
    int32_t mLabelId = -1;
    int32_t mTextId = -1;
    int32_t mSliderId = -1;
    int32_t mSeparatorId = -1;
    cRGBABlock* mRampImage = nullptr; // owned by the slider gadget once attached
    cWString mCaption;
    cIntRect mLabelRect;
    cIntRect mTextRect;
    cIntRect mSliderRect;
    double mLiveValue = 0.0;
};

// The single-colour sliders: a left-to-right gradient that does not depend on the value, drawn once per size.
#define CORVANA_SINGLE_COLOUR_SLIDER(tName)                                                                            \
    class tName : public cParameterDoubleSliderGUI {                                                                   \
    public:                                                                                                            \
        tName(cGroupGUI* group, cParameterDouble* parameter);                                                          \
        ~tName() override;                                                                                             \
        void DrawRamp(int32_t width, int32_t height) override;                                                         \
    };
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderTemperatureGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderMagentaGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderLumaGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderRedGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderGreenGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderBlueGUI)
CORVANA_SINGLE_COLOUR_SLIDER(cParameterDoubleSliderAlphaGUI)
#undef CORVANA_SINGLE_COLOUR_SLIDER

// The two-colour sliders: a hue ramp, its upper 70 % split at the value into the left and the right colour; the wide
// caption shows the parameter's name.
#define CORVANA_TWO_COLOUR_SLIDER(tName)                                                                               \
    class tName : public cParameterDoubleSliderGUI {                                                                   \
    public:                                                                                                            \
        using cParameterDoubleSliderGUI::cParameterDoubleSliderGUI;                                                    \
        ~tName() override;                                                                                             \
        void DrawRamp(int32_t width, int32_t height) override;                                                         \
        int32_t PlaceLabel(nHierarchicalGUI::cGUIContext& context, int32_t y) override;                                \
    };
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderRedToGreenGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderGreenToBlueGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderBlueToRedGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderRedToYellowGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderYellowToGreenGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderGreenToCyanGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderCyanToBlueGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderBlueToMagentaGUI)
CORVANA_TWO_COLOUR_SLIDER(cParameterDoubleSliderMagentaToRedGUI)
#undef CORVANA_TWO_COLOUR_SLIDER

// Registers the slider editors with the editor factory.
void RegisterSliderParameterGUIs();

} // namespace nFilterStack
