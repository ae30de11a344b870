/*
 * Shows a boolean parameter as a toggle and flips it when the toggle is released. The parameter
 * holds the state: the handler stores the inverse of its value, then sets the gadget from what the
 * parameter reports, and Update does the same after changes from elsewhere.
 */
#include "effects/stack_panel/editor_bool.h"

#include "effects/stack_panel/internal/editor_gadgets.h"
#include "gui/hierarchical_gui.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"

namespace nFilterStack {

using nEditorGadgets::Box;

// ---- boolean --------------------------------------------------------------------------------------------------------

cParameterBoolDefaultGUI::cParameterBoolDefaultGUI(cGroupGUI* group, cParameterBool* parameter)
    : cSimpleParameterGUI<bool>(group, parameter), mFlag(parameter) {}

cParameterBoolDefaultGUI::~cParameterBoolDefaultGUI() = default;

void cParameterBoolDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    // The toggle, the label and the key buttons share this row, 2 below the top of the 19 high
    // line.
    const int32_t r = context.Y() + 2;
    mSeparatorId = AddKeySeparator(context, 19);
    mLabelId = AddNameLabel(context, context.Column(0), r, context.Column(4) - 4);
    // The name needs no tooltip of its own here: the toggle carries it.
    Window()->SetGadgetHelp(mLabelId, cWString(), cWString());
    mToggleId = context.GadgetId();
    Window()->AddToggleGadget(mToggleId, Box(context.Column(4), r, 21, 17), cWString(), mFlag->Value());
    Window()->SetGadgetHelp(mToggleId, HelpText(), cWString());
    context.AddGadgetIds(1);
    AddKeyButtons(context, r);
    context.AddY(19);
}

void cParameterBoolDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mToggleId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(19);
}

int32_t cParameterBoolDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The id test against -1 keeps a release without a gadget from matching before the toggle
    // exists.
    if (code != kEventGadgetUp || mToggleId == -1 || EventGadget(data) != mToggleId)
        return cSimpleParameterGUI<bool>::HandleEvent(requester, code, data);
    mFlag->SetValueNoKey(!mFlag->Value());
    // Reads the value back instead of assuming the flip took effect, so the gadget agrees with the
    // parameter.
    if (Window() != nullptr && mToggleId != -1)
        cAIRequester::SelectGadget(Window(), mToggleId, mFlag->Value());
    return 1;
}

void cParameterBoolDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<bool>::Update(reason);
    // Updates may come while there is no window or no toggle; then there is nothing to select.
    if (Window() != nullptr && mToggleId != -1)
        cAIRequester::SelectGadget(Window(), mToggleId, mFlag->Value());
}

} // namespace nFilterStack
