#pragma once
// What the colour range picker's editor does with a colour clicked on the canvas: the five kinds of pick, the
// colour's three channels in the picker's colour model, and the change each kind makes to the linked channel ranges.
#include <cstdint>

#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/parameter_editor.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterColorRangePicker;

// The five picks, one for each of the editor's buttons.
enum class eRangePick : int32_t {
    kExact,            // the pick button: a narrow band around the colour
    kIncludeTolerance, // the fully selected part grows to take the colour in
    kExcludeTolerance, // the nearer end of the fully selected part moves in to the colour
    kIncludeSoftness,  // the soft edges grow to take the colour in
    kExcludeSoftness,  // the nearer soft edge moves in to the colour
};

// Samples whose alpha byte is below this are too transparent to tell a colour and change nothing.
constexpr int32_t kRangePickMinAlpha = 16;
// Half the width of the band an exact pick sets.
constexpr double kExactPickMargin = 0.02;

// The colour's three channels in the colour model, each 0 to 1: red, green, blue; Y, U, V by the studio-range
// BT.601 conversion in 12-bit fixed point; or hue, saturation, lightness. A model outside the three reads as RGB.
void RangePickChannels(int32_t colorModel, cRGBAPixel color, double channels[3]);

// Applies a premultiplied sample of the canvas to the picker's linked ranges: each existing range gets its new
// value through its SetValue (its enabled flag kept). False, changing nothing, for a sample below the minimum alpha;
// otherwise true, with the straight opaque colour the sample stands for in straight when it is not null.
bool ApplyRangePick(cParameterColorRangePicker& picker, eRangePick pick, cRGBAPixel sample, cRGBAPixel* straight);

// Localised texts of the range picker's editor.
constexpr uint32_t kTextRangePickLabel = 25807;
constexpr uint32_t kTextRangePickAdd = 25810;
constexpr uint32_t kTextRangePickRemove = 25811;
constexpr uint32_t kTextRangePickTolerance = 25815;
constexpr uint32_t kTextRangePickSoftness = 25816;

// The editor of a colour range picker: a pick button that shows the last exactly picked colour, and the four
// buttons that widen or narrow the tolerance and the softness of the linked ranges by colours clicked on the canvas.
// It has no value and no key buttons; the linked ranges' own editors show the results.
class cParameterColorRangePickerDefaultGUI : public cParameterGUI {
public:
    cParameterColorRangePickerDefaultGUI(cGroupGUI* group, cParameterColorRangePicker* parameter);
    ~cParameterColorRangePickerDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // Forgets the last picked colour (the swatch shows opaque black); it does not pass the change on.
    void Update(int32_t reason) override;

    int32_t SwatchId() const { return mSwatchId; }
    int32_t AddToleranceId() const { return mAddToleranceId; }
    int32_t RemoveToleranceId() const { return mRemoveToleranceId; }
    int32_t AddSoftnessId() const { return mAddSoftnessId; }
    int32_t RemoveSoftnessId() const { return mRemoveSoftnessId; }
    cRGBAPixel LastColour() const { return mLastColour; }
    cCanvasPick& Pick() { return mPick; }

private:
    void StartPick(int32_t gadgetId, eRangePick pick);
    void OnSample(eRangePick pick, cRGBAPixel pixel);

    cParameterColorRangePicker* mPickerParameter;
    int32_t mSwatchId = -1;
    int32_t mLabelId = -1;
    int32_t mAddToleranceId = -1;
    int32_t mRemoveToleranceId = -1;
    int32_t mAddSoftnessId = -1;
    int32_t mRemoveSoftnessId = -1;
    int32_t mSeparatorId = -1;
    int32_t mToleranceLabelId = -1;
    int32_t mSoftnessLabelId = -1;
    cRGBAPixel mLastColour{0, 0, 0, 255};
    cCanvasPick mPick;
};

// Registers the range picker's editor with the editor factory.
void RegisterColorRangePickerGUI();

} // namespace nFilterStack
