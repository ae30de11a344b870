#pragma once
// The editor of the Line Colorize Enhanced setting: one line of the effect-stack panel showing the whole value as
// rows of gadgets. The tones per set; one row per colour set (its active box, its id, a swatch per tone, a delete
// button); one row per destination (its active box, its colour, the tone rule, the range as text and as a drag, a
// delete button); buttons that add sets and destinations, and warning buttons where a colour makes the recolouring
// ambiguous. Every edit builds a new value and hands it to the parameter, which makes the panel lay the line out
// again: the gadgets always mirror the value. User-interface thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/line_colorize_enhanced.h"
#include "foundation/wide_string.h"

namespace nFilterStack {

class cParameterLineColorizeEnhanced;

class cParameterGUILineColorizeEnhanced : public cSimpleParameterGUI<cLineColorizeEnhancedValue> {
public:
    // Row geometry (interface units).
    static constexpr int32_t kRowStep = 19;
    static constexpr int32_t kRowHeight = 17;
    static constexpr int32_t kFixedHeight = 80;

    cParameterGUILineColorizeEnhanced(cGroupGUI* group, cParameterLineColorizeEnhanced* parameter);
    ~cParameterGUILineColorizeEnhanced() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    // Removes every gadget the editor holds and empties its lists.
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    // 1 when the event was for one of the editor's gadgets.
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The base update, then the panel is laid out again so that the line shows the new value.
    void Update(int32_t reason) override;

    // 19 x (sets + destinations) + 80.
    int32_t Height() const;
    // The name of a destination type for the value's tones per set: previous and next tone, or a dark, normal or
    // light tone counted from the middle one.
    cWString TypeName(int32_t type) const;
    static cWString TypeName(int32_t type, int32_t colorsPerSet);
    // The warnings: true, with the message, when the colour of tone `tone` of set `set` (or the colour of the
    // destination) makes the recolouring ambiguous for the destination types in use (bit t of usedTypes for type t).
    bool CheckSetColor(int32_t set, int32_t tone, uint32_t usedTypes, cWString& message) const;
    bool CheckDestination(int32_t destination, cWString& message) const;
    // The bits 1 << type of the active destinations.
    uint32_t UsedTypes() const;
    // The pop-up menus of the tones-per-set field and of a destination's type field; a choice is handed to the
    // parameter, a cancel changes nothing.
    void ShowColorsPerSetMenu();
    void ShowTypeMenu(int32_t destination);

    cParameterLineColorizeEnhanced* Setting() const { return mSetting; }
    int32_t SeparatorId() const { return mSeparatorId; }
    int32_t ColorsPerSetFieldId() const { return mColorsPerSetFieldId; }
    int32_t AddSetId() const { return mAddSetId; }
    int32_t AddDestinationId() const { return mAddDestinationId; }
    const std::vector<int32_t>& SetCheckIds() const { return mSetCheckIds; }
    const std::vector<int32_t>& SetSwatchIds() const { return mSetSwatchIds; }
    const std::vector<int32_t>& SetDeleteIds() const { return mSetDeleteIds; }
    const std::vector<int32_t>& WarningIds() const { return mWarningIds; }
    const std::vector<cWString>& WarningMessages() const { return mWarningMessages; }
    const std::vector<int32_t>& DestinationCheckIds() const { return mDestinationCheckIds; }
    const std::vector<int32_t>& DestinationSwatchIds() const { return mDestinationSwatchIds; }
    const std::vector<int32_t>& TypeFieldIds() const { return mTypeFieldIds; }
    const std::vector<int32_t>& RangeFieldIds() const { return mRangeFieldIds; }
    const std::vector<int32_t>& RangeDragIds() const { return mRangeDragIds; }
    const std::vector<int32_t>& DestinationDeleteIds() const { return mDestinationDeleteIds; }

private:
    // The value with the change applied, handed to the parameter as the editors' edit.
    void Commit(const cLineColorizeEnhancedValue& value);
    // Screen colour picking on a swatch: true with the picked opaque colour, false when cancelled (the swatch shows
    // its colour again).
    bool PickOnSwatch(int32_t swatchId, uint32_t current, uint32_t* picked);
    int32_t TakeId(nHierarchicalGUI::cGUIContext& context);
    void RemoveHeld(int32_t& id);
    void RemoveHeld(std::vector<int32_t>& ids);

    cParameterLineColorizeEnhanced* mSetting;
    int32_t mSeparatorId = -1;
    int32_t mColorsPerSetFieldId = -1;
    int32_t mColorsPerSetLabelId = -1;
    int32_t mAddSetId = -1;
    int32_t mHorizontalSeparatorId = -1;
    int32_t mAddDestinationId = -1;
    std::vector<int32_t> mSetCheckIds;
    std::vector<int32_t> mHeaderIds;
    std::vector<int32_t> mSetIdLabelIds;
    std::vector<int32_t> mWarningIds;
    std::vector<int32_t> mSetSwatchIds;
    std::vector<std::pair<int32_t, int32_t>> mSetSwatchTones; // (set, tone) of each set swatch
    std::vector<int32_t> mSetDeleteIds;
    std::vector<int32_t> mDestinationCheckIds;
    std::vector<int32_t> mDestinationSwatchIds;
    std::vector<int32_t> mDestinationArrowIds;
    std::vector<int32_t> mTypeFieldIds;
    std::vector<int32_t> mRangeLabelIds;
    std::vector<int32_t> mRangeFieldIds;
    std::vector<int32_t> mRangeDragIds;
    std::vector<int32_t> mDestinationDeleteIds;
    std::vector<cWString> mWarningMessages;
    // What the last build took, given back by the removal.
    int32_t mBuiltIds = 0;
    int32_t mBuiltHeight = 0;

    // The range a drag of a range gadget has reached (one drag runs at a time).
    static inline int32_t sDragRange = 0;
};

// Registers the editor class with the editor factory.
void RegisterLineColorizeEnhancedGUI();

} // namespace nFilterStack
