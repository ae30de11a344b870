#pragma once
// The editors of an action parameter: a field that opens a menu of the entries, a row of buttons, a row of exclusive
// toggle buttons that show the current choice, and rows of icon buttons. None has key buttons (an action is never
// animated). Each commits a choice through the parameter's editor setter, which tells the filter.
#include <cstdint>

#include "effects/params/parameter_action.h"
#include "effects/stack_panel/parameter_editor.h"
#include "foundation/value_array.h"

namespace nFilterStack {

// One row of buttons, one per entry, sharing the value area's width.
class cParameterActionButtonsGUI : public cSimpleParameterGUI<int> {
public:
    cParameterActionButtonsGUI(cGroupGUI* group, cParameterAction* parameter);
    ~cParameterActionButtonsGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void Update(int32_t reason) override;
    // The gadget of an entry's button, -1 when it has none.
    int32_t ButtonId(int32_t entry) const;

protected:
    // The entry whose button has the id; -1 for none.
    int32_t EntryOfButton(int32_t id) const;
    void RelabelButtons();

    cParameterAction* mAction;
    int32_t mLabelId = -1;
    cValueArray<int32_t> mButtonIds;
    int32_t mSeparatorId = -1;
};

// The same buttons, the one of the current value shown selected; pressing it again clears the choice (-1).
class cParameterActionButtonsToggleExclusiveGUI : public cParameterActionButtonsGUI {
public:
    using cParameterActionButtonsGUI::cParameterActionButtonsGUI;
    ~cParameterActionButtonsToggleExclusiveGUI() override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void Update(int32_t reason) override;
};

// Rows of 25 x 25 icon buttons, centred in the value area: "/" starts a new row, "-" leaves a gap.
class cParameterActionIconsGUI : public cSimpleParameterGUI<int> {
public:
    static constexpr int32_t kIconSize = 25;
    static constexpr int32_t kRowHeight = 27;
    static constexpr int32_t kGapWidth = 6;

    cParameterActionIconsGUI(cGroupGUI* group, cParameterAction* parameter);
    ~cParameterActionIconsGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    int32_t ButtonId(int32_t entry) const;

private:
    cParameterAction* mAction;
    int32_t mLabelId = -1;
    cValueArray<int32_t> mButtonIds;
    int32_t mSeparatorId = -1;
};

// One field showing the parameter's name; pressing it opens a menu of the entries.
class cParameterActionMenuGUI : public cSimpleParameterGUI<int> {
public:
    // Menu item ids: the title, then the entries from kFirstEntryItem on.
    static constexpr int32_t kTitleItem = 0;
    static constexpr int32_t kFirstEntryItem = 10;

    cParameterActionMenuGUI(cGroupGUI* group, cParameterAction* parameter);
    ~cParameterActionMenuGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    int32_t MenuFieldId() const { return mMenuFieldId; }

private:
    cParameterAction* mAction;
    int32_t mMenuFieldId = -1;
    int32_t mSeparatorId = -1;
};

} // namespace nFilterStack
