#pragma once
// The editors of enumerations in the effect-stack panel: a value field that opens a menu of the entries, a row of
// state buttons, or a row of icon buttons. Enumerations are never animated: no key buttons.
#include <cstdint>
#include <vector>

#include "effects/stack_panel/parameter_editor.h"

class cAIMenu;

namespace nFilterStack {

class cParameterEnumA;

// The value field with the current entry's name ("*****" when no entry has the value); a press opens the menu.
class cParameterEnumDefaultGUI : public cSimpleParameterGUI<int> {
public:
    cParameterEnumDefaultGUI(cGroupGUI* group, cParameterEnumA* parameter);
    ~cParameterEnumDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The menu of the entries (id = entry value, the current ones marked); the caller deletes it. Choosing: a
    // negative result is a cancel.
    cAIMenu* BuildMenu() const;
    void Choose(int32_t result);
    // The text the value field shows.
    cWString ShownName() const;

    int32_t LabelId() const { return mLabelId; }
    int32_t ValueFieldId() const { return mValueFieldId; }

private:
    void ShowChoice();

    cParameterEnumA* mEnumeration;
    int32_t mLabelId = -1;
    int32_t mValueFieldId = -1;
    int32_t mSeparatorId = -1;
};

// One state button per entry (style 43), or one 25 x 25 icon button per entry (style 42); the current one selected.
class cParameterEnumButtonsGUI : public cSimpleParameterGUI<int> {
public:
    cParameterEnumButtonsGUI(cGroupGUI* group, cParameterEnumA* parameter);
    ~cParameterEnumButtonsGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    const std::vector<int32_t>& ButtonIds() const { return mButtonIds; }

protected:
    virtual bool Icons() const { return false; }
    // How many of the buttons stand for entries (the icons editor: at most as many as there are values).
    int32_t ChoosableButtons() const;
    void ShowChoice();

    cParameterEnumA* mEnumeration;
    int32_t mLabelId = -1;
    std::vector<int32_t> mButtonIds;
    int32_t mSeparatorId = -1;
};

class cParameterEnumIconsGUI : public cParameterEnumButtonsGUI {
public:
    using cParameterEnumButtonsGUI::cParameterEnumButtonsGUI;
    ~cParameterEnumIconsGUI() override;

protected:
    bool Icons() const override { return true; }
};

} // namespace nFilterStack
