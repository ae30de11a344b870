#pragma once
// The Multi Color Replacer's editor in the effect-stack panel: a button that adds a replacer, then one row of gadgets
// per replacer (active toggle, id, warning, source swatch, arrow, destination swatch or "?", name, delete). A source
// colour is picked on the canvas from the image entering the filter; a destination anywhere on the screen. Every
// edit builds a new value from a copy of the parameter's and hands it back through SetValueNoKey; the editor keeps no
// value of its own, and each change lays the panel out again.
#include <cstdint>
#include <vector>

#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/multi_color_replacer_value.h"
#include "foundation/wide_string.h"

namespace nFilterStack {

class cParameterMultiColorReplacer;

// Localised texts of the editor.
constexpr uint32_t kTextAddColorReplacer = 11060071;
constexpr uint32_t kTextColorReplacerNameFormat = 11060072;
constexpr uint32_t kTextReplacerNotToggleable = 11060073;
constexpr uint32_t kTextSameSourceColor = 11060074;
constexpr uint32_t kTextSameSourceColorAdvice = 11060075;

// The layout: a row of 17 every 19, the add button's row first.
constexpr int32_t kReplacerRowStep = 19;

// The straight opaque colour (A << 24 | R << 16 | G << 8 | B) a premultiplied pixel of the filter's input stands for:
// alpha 0 gives opaque black, otherwise each colour byte x 255 / alpha; alpha 255.
uint32_t ReplacerColorOfPixel(cRGBAPixel premultiplied);

// The warning of row `row`: only an applicable replacer is checked, against every other replacer (whatever its state
// or destinations). True, with the message, when another one has the same source colour.
bool CheckReplacerRow(const cMultiColorReplacerValue& value, int32_t row, cWString* message);

class cParameterGUIMultiColorReplacer : public cSimpleParameterGUI<cMultiColorReplacerValue> {
public:
    // The filter keeps a copy of every image it renders from while the editor exists.
    cParameterGUIMultiColorReplacer(cGroupGUI* group, cParameterMultiColorReplacer* parameter);
    ~cParameterGUIMultiColorReplacer() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The base refresh, then the panel is laid out again (the rows follow the value).
    void Update(int32_t reason) override;

    // The line's height for a number of replacers.
    static int32_t LineHeight(int32_t replacers) { return kReplacerRowStep * replacers + kReplacerRowStep; }

    // Gadget ids of the built line (-1 or empty when not built). The per-row lists hold one entry per row (-1 where
    // that row has no such gadget); the warning list holds only the rows with a warning.
    int32_t AddButtonId() const { return mAddId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    const std::vector<int32_t>& ToggleIds() const { return mToggleIds; }
    const std::vector<int32_t>& IdLabelIds() const { return mIdLabelIds; }
    const std::vector<int32_t>& WarningIds() const { return mWarningIds; }
    const std::vector<cWString>& WarningMessages() const { return mWarnings; }
    const std::vector<int32_t>& SourceIds() const { return mSourceIds; }
    const std::vector<int32_t>& DestinationIds() const { return mDestinationIds; }
    const std::vector<int32_t>& NameIds() const { return mNameIds; }
    const std::vector<int32_t>& DeleteIds() const { return mDeleteIds; }
    const std::vector<int32_t>& QuestionIds() const { return mQuestionIds; }
    cCanvasPick& Pick() { return mPick; }

private:
    // Hands a new value to the parameter.
    void Store(const cMultiColorReplacerValue& value);
    void AddReplacer();
    void ToggleRow(int32_t row);
    void ShowDestinationMenu(int32_t row);
    void PickDestination(int32_t row);
    void StartSourcePick(int32_t row);
    // A canvas sample for the source swatch `gadgetId`.
    void OnSourcePicked(cRGBAPixel pixel, int32_t gadgetId);
    static int32_t RowOf(const std::vector<int32_t>& ids, int32_t id);

    cParameterMultiColorReplacer* mReplacer;
    int32_t mSeparatorId = -1;
    int32_t mAddId = -1;
    std::vector<int32_t> mToggleIds;
    std::vector<int32_t> mIdLabelIds;
    std::vector<int32_t> mWarningIds;
    std::vector<int32_t> mSourceIds;
    std::vector<int32_t> mArrowIds;
    std::vector<int32_t> mDestinationIds;
    std::vector<int32_t> mNameIds;
    std::vector<int32_t> mDeleteIds;
    std::vector<int32_t> mQuestionIds;
    std::vector<cWString> mWarnings;
    // What the build took, so that the removal gives back exactly that whatever the value became meanwhile.
    int32_t mBuiltIds = 0;
    int32_t mBuiltHeight = 0;
    cCanvasPick mPick;
};

// Registers the editor with the editor factory.
void RegisterMultiColorReplacerGUI();

} // namespace nFilterStack
