/*
 * Declares an editor that keeps no copy of the setting: it holds a pointer to the parameter and
 * the ids of its gadgets.
 */
#pragma once
// The editor of an on/off setting: one toggle.
#include <cstdint>

#include "effects/params/parameter_bool.h"
#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cParameterBoolDefaultGUI : public cSimpleParameterGUI<bool> {
public:
    cParameterBoolDefaultGUI(cGroupGUI* group, cParameterBool* parameter);
    ~cParameterBoolDefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;
    void Update(int32_t reason) override;
    int32_t ToggleId() const { return mToggleId; }

private:
    cParameterBool* mFlag;
    int32_t mLabelId = -1;
    // Set by CreateGadgets; -1 means there is no toggle, which event handling and updates test
    // for.
    int32_t mToggleId = -1;
    int32_t mSeparatorId = -1;
};

} // namespace nFilterStack
