/*
 * Lets the user resize a grid of vectors from one line of the stack panel: a button, when
 * released, opens a modal dialog with a width and a height field. The dialog carries the editor in
 * its user data, so GridDialogCallback can forward events to HandleDialogEvent while RunDialog
 * waits. Counts typed or stepped there go through ClampCount, against the current clip and the
 * other count. Only a confirmed dialog reaches the parameter, through its size callback; the
 * editor keeps no counts of its own. The last function registers this editor together with the
 * angle, boolean and action ones.
 */
#include "effects/stack_panel/editor_vector_grid.h"

#include <algorithm>

#include "document/multi_project.h"
#include "effects/stack_panel/editor_action.h"
#include "effects/stack_panel/editor_angle.h"
#include "effects/stack_panel/editor_bool.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/geometry.h"
#include "gui/hierarchical_gui.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextGridButton = 27260;
constexpr uint32_t kTextGridTitle = 27261;
constexpr uint32_t kTextGridWidth = 1087;
constexpr uint32_t kTextGridHeight = 1088;
constexpr uint32_t kGridDialogFlags = 0x2000014;

cWString GridCountText(int32_t value) {
    return cWString::Format(u"%d", value);
}

} // namespace

using nEditorGadgets::Box;
using nEditorGadgets::FieldInteger;
using nEditorGadgets::Span;

// ---- vector grid ----------------------------------------------------------------------------------------------------

cParameterArrayVectorDefaultGUI::cParameterArrayVectorDefaultGUI(cGroupGUI* group, cParameterArrayVector* parameter)
    : cSimpleParameterGUI<cArrayVector>(group, parameter), mGrid(parameter) {}

cParameterArrayVectorDefaultGUI::~cParameterArrayVectorDefaultGUI() = default;

void cParameterArrayVectorDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t r = context.Y() + 2;
    mSeparatorId = AddKeySeparator(context, 19);
    mLabelId = AddNameLabel(context, context.Column(1), r, context.Column(3) - 4);
    // The id is read before the counter moves, and the counter moves before the key buttons are
    // added, so that ids handed out later do not repeat the button's. The 19 added to Y at the end
    // matches the separator and the step in RemoveGadgets.
    mButtonId = context.GadgetId();
    Window()->AddDialogButton(mButtonId, Span(context.Column(3), context.Column(5) - 4, r, 17), cWString());
    Window()->SetGadgetLabelAlign(mButtonId, 0, LocalText(kTextGridButton));
    Window()->SetGadgetHelp(mButtonId, HelpText(), cWString());
    context.AddGadgetIds(1);
    AddKeyButtons(context, r);
    context.AddY(19);
}

void cParameterArrayVectorDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mButtonId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(19);
}

int32_t cParameterArrayVectorDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The button holds the press: taking it lets the toolkit follow it to its release.
    if (code == kEventGadgetDown && mButtonId != -1 && EventGadget(data) == mButtonId)
        return 1;
    // Other events, including a release on another gadget, go to the base class. The test against
    // -1 keeps an event with gadget id -1 from matching a button that has not been created.
    if (code != kEventGadgetUp || mButtonId == -1 || EventGadget(data) != mButtonId)
        return cSimpleParameterGUI<cArrayVector>::HandleEvent(requester, code, data);
    RunDialog();
    return 1;
}

// The other count may come straight from a text field and be 0 or negative; raising it to 4 keeps
// the division by it defined.
int32_t cParameterArrayVectorDefaultGUI::ClampCount(int32_t count, int32_t clipSide, int32_t otherCount) {
    if (count < 4)
        return 4;
    // A side of 1920 allows at most 240. A side of 0 sets no limit here.
    if (clipSide > 0)
        count = std::min(count, clipSide / 8);
    // The parameter refuses a grid of more elements than it may hold (a damaged file's guard): never ask for one.
    count = std::min(count, kMostArrayVectorElements / std::max(otherCount, 4));
    // The upper limits can fall below 4: a side of 20 gives 20 / 8 = 2, which is raised to 4 here.
    // The minimum therefore wins over both limits.
    return std::max(count, 4);
}

namespace {
// Without a current project both sides become 0, which ClampCount takes as no limit from the clip.
void CurrentClipSize(int32_t* width, int32_t* height) {
    const cMultiProject* clip = GetCurrentProject();
    *width = clip != nullptr ? clip->mWidth : 0;
    *height = clip != nullptr ? clip->mHeight : 0;
}

// Does nothing but return 1 once the user data is null, which is how the dialog is cut off from
// the editor when it ends.
int64_t GridDialogCallback(cAIRequester* dialog, uint32_t code, void* data) {
    auto* editor = static_cast<cParameterArrayVectorDefaultGUI*>(cAIRequester::GetUserData(dialog));
    return editor != nullptr ? editor->HandleDialogEvent(dialog, code, data) : 1;
}
} // namespace

// The clip size is read anew at each call, so the limit follows the project that is current at
// that moment.
int32_t cParameterArrayVectorDefaultGUI::ClampWidth(int32_t count, int32_t height) const {
    int32_t w = 0;
    int32_t h = 0;
    CurrentClipSize(&w, &h);
    return ClampCount(count, w, height);
}

int32_t cParameterArrayVectorDefaultGUI::ClampHeight(int32_t count, int32_t width) const {
    int32_t w = 0;
    int32_t h = 0;
    CurrentClipSize(&w, &h);
    return ClampCount(count, h, width);
}

void cParameterArrayVectorDefaultGUI::RunDialog() {
    cAIRequester* dialog =
        CreateRequester(Box(0, 0, 191, 68), kGridDialogFlags, LocalText(kTextGridTitle), GridDialogCallback);
    if (dialog == nullptr)
        return;
    // This has to come before RunModal, because the callback finds the editor only through this
    // pointer.
    cAIRequester::SetUserData(dialog, this);
    const cIntRect inner = dialog->GetRect(3);
    // The row is laid out from the right: a jog of 21 pixels, the field from the middle to 4
    // pixels before the jog, and the label in what is left.
    cIntRect jog = Box(inner.x + inner.width - 21, inner.y, 21, 17);
    cIntRect field = Span(inner.x + inner.width / 2, jog.x - 4, inner.y, 17);
    cIntRect label = Span(inner.x, field.x - 4, inner.y, 17);
    const cArrayVector grid = mGrid->Value();
    // The three rectangles are captured by reference, so moving them down by 19 between the two
    // calls is what places the second row.
    auto addRow = [&](int32_t labelId, uint32_t text, int32_t fieldId, int32_t count, int32_t jogId) {
        dialog->AddTextAligned(labelId, label, LocalText(text), 2);
        dialog->AddStringGadget(fieldId, field, GridCountText(count));
        dialog->SetGadgetHelp(fieldId, HelpText(), cWString());
        dialog->SetStringGadgetSuffix(fieldId, mGrid->UnitText());
        dialog->AddGadgetKind14(jogId, jog, cWString());
    };
    addRow(kWidthLabel, kTextGridWidth, kWidthField, grid.Width(), kWidthJog);
    label.y += 19;
    field.y += 19;
    jog.y += 19;
    addRow(kHeightLabel, kTextGridHeight, kHeightField, grid.Height(), kHeightJog);
    const int32_t separatorY = jog.y + 19;
    dialog->AddSeparator(kDialogSeparator, 0, Box(inner.x, separatorY, inner.width, 2), cWString());
    dialog->AddActionButton(kDialogOk, Box(inner.x, separatorY + 4, 75, 17), LocalText(kTextOk));
    dialog->AddActionButton(kDialogCancel, Box(inner.x + inner.width - 75, separatorY + 4, 75, 17),
                            LocalText(kTextCancel));
    // The serial is noted while the dialog still exists. After the run its address may belong to
    // another requester, so validity is tested first and the serial then tells whether it is the
    // same window.
    const int32_t serial = dialog->mSerial;
    cAIRequester::RunModal(dialog, 0);
    // A run ended by the program's quit request may leave the window behind: it must not point at this editor.
    if (IsRequesterValid(dialog) && dialog->mSerial == serial) {
        cAIRequester::SetUserData(dialog, nullptr);
        cAIRequester::Delete(dialog);
    }
}

// The type behind data depends on the event code: the pointer view is used only for gadget and
// step events, while text changes and typed keys cast it on their own.
int32_t cParameterArrayVectorDefaultGUI::HandleDialogEvent(cAIRequester* dialog, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // Both fields are read before the run is ended. The user data is cleared before EndModal, so
    // an event arriving from then on finds no editor.
    auto finish = [&](bool confirmed) {
        const int32_t width = FieldInteger(dialog, kWidthField);
        const int32_t height = FieldInteger(dialog, kHeightField);
        cAIRequester::SetUserData(dialog, nullptr);
        cAIRequester::EndModal(dialog);
        if (confirmed) {
            // The height is limited first, as if the width were the smallest possible 4, and the
            // width must then fit that height. With a 1920 x 1080 clip, an entered 300 x 500 gives
            // at most 240 x 135, or less where the element limit is tighter.
            const int32_t h = ClampHeight(height, 4);
            mGrid->CallSizeCallback(ClampWidth(width, h), h);
        }
    };
    switch (code) {
    case kEventStringChanged:
        // Only the text is filtered while typing. The range waits for the field's gadget-up event,
        // so a 1 typed on the way to 16 is not turned into 4 at once.
        if (data != nullptr)
            KeepSignedInteger(static_cast<cStringChangeRecord*>(data)->text);
        break;
    case kEventGadgetUp:
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kWidthField)
            cAIRequester::SetStringGadgetText(
                dialog, kWidthField,
                GridCountText(ClampWidth(FieldInteger(dialog, kWidthField), FieldInteger(dialog, kHeightField))));
        else if (pointer->gadget == kHeightField)
            cAIRequester::SetStringGadgetText(
                dialog, kHeightField,
                GridCountText(ClampHeight(FieldInteger(dialog, kHeightField), FieldInteger(dialog, kWidthField))));
        else if (pointer->gadget == kDialogOk || pointer->gadget == kDialogCancel)
            finish(pointer->gadget == kDialogOk);
        break;
    case kEventValueStep:
        if (pointer == nullptr)
            break;
        // The step is added to the number now in the field, not to the parameter's count. A step
        // of -1 from 4 gives 3, which is clamped back to 4.
        if (pointer->gadget == kWidthJog)
            cAIRequester::SetStringGadgetText(
                dialog, kWidthField,
                GridCountText(ClampWidth(FieldInteger(dialog, kWidthField) + pointer->value,
                                         FieldInteger(dialog, kHeightField))));
        else if (pointer->gadget == kHeightJog)
            cAIRequester::SetStringGadgetText(
                dialog, kHeightField,
                GridCountText(ClampHeight(FieldInteger(dialog, kHeightField) + pointer->value,
                                          FieldInteger(dialog, kWidthField))));
        break;
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.Length() == 0)
            break;
        // Only the first character counts: 13 is carriage return and confirms, 27 is escape and
        // cancels.
        const char16_t first = typed->text.Text()[0];
        if (first == 13 || first == 27)
            finish(first == 13);
        break;
    }
    default:
        break;
    }
    return 1;
}

// ---- registration ---------------------------------------------------------------------------------------------------

void RegisterValueAndActionParameterGUIs() {
    RegisterParameterGUIClass<cParameterAngleDefaultGUI, cParameterAngle>("cParameterAngleDefaultGUI");
    RegisterParameterGUIClass<cParameterBoolDefaultGUI, cParameterBool>("cParameterBoolDefaultGUI");
    RegisterParameterGUIClass<cParameterArrayVectorDefaultGUI, cParameterArrayVector>(
        "cParameterArrayVectorDefaultGUI");
    // Four editors are registered for cParameterAction, so the parameter type alone does not tell
    // which one is meant; each has its own name.
    RegisterParameterGUIClass<cParameterActionMenuGUI, cParameterAction>("cParameterActionMenuGUI");
    RegisterParameterGUIClass<cParameterActionButtonsGUI, cParameterAction>("cParameterActionButtonsGUI");
    RegisterParameterGUIClass<cParameterActionButtonsToggleExclusiveGUI, cParameterAction>(
        "cParameterActionButtonsToggleExclusiveGUI");
    RegisterParameterGUIClass<cParameterActionIconsGUI, cParameterAction>("cParameterActionIconsGUI");
}

} // namespace nFilterStack
