/*
 * Builds the panel rows of stroke, preview-panel and separator parameters and turns clicks on them
 * into parameter changes. CreateGadgets takes ids and vertical space from the layout context, and
 * RemoveGadgets advances by the same height so that the lines after it keep their positions.
 * HandleEvent swallows the press and acts on the release, then Update copies the parameter's state
 * back to the gadgets. The stroke and preview-panel editors drop their window with their gadgets,
 * and their Update does nothing without one.
 */
#include "effects/stack_panel/misc_editors.h"

#include "config/localisation.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/params/parameter_preview.h"
#include "effects/params/parameter_separator.h"
#include "effects/params/parameter_stroke.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_rows.h"
#include "gui/requester.h"

namespace nFilterStack {

using nEditorRows::At;
using nEditorRows::TakeId;
using nEditorRows::Through;
using nHierarchicalGUI::cGUIContext;

// ---- Stroke ---------------------------------------------------------------------------------------------------------

cParameterStrokeDefaultGUI::cParameterStrokeDefaultGUI(cGroupGUI* group, cParameterStroke* parameter)
    : cParameterGUI(group, parameter), mStroke(parameter) {}

// mStroke is a plain pointer that this class does not delete, so the parameter has to stay alive
// as long as the editor uses it.
cParameterStrokeDefaultGUI::~cParameterStrokeDefaultGUI() = default;

// Lays out two rows and takes four ids in call order: separator, record button, label, toggle.
// With columns 0, 3, 4 and 5 at 4, 120, 214 and 276, the record button runs from 120 to 272, the
// label from 4 to 210, and the toggle starts at 214. Both rows together advance the context by 38.
void cParameterStrokeDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y = context.Y();
    const cWString help = HelpText();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), y, 1, kHeight), cWString());
    mRecordButtonId = TakeId(context);
    window->AddStatButton(mRecordButtonId,
                          Through(context.Column(3), context.Column(5) - 4, y + kEditorRowOffset, kEditorControlHeight),
                          GetLocalizedText(kTextRecordStroke));
    window->SetGadgetHelp(mRecordButtonId, help, cWString());
    const int32_t second = y + kEditorRowOffset + kEditorLineHeight;
    mPreserveTimeLabelId = TakeId(context);
    window->AddTextAligned(mPreserveTimeLabelId,
                           Through(context.Column(0), context.Column(4) - 4, second, kEditorControlHeight),
                           GetLocalizedText(kTextPreserveTime), 2);
    mPreserveTimeToggleId = TakeId(context);
    window->AddToggleGadget(mPreserveTimeToggleId, At(context.Column(4), second, 21, kEditorControlHeight), cWString(),
                            false);
    window->SetGadgetHelp(mPreserveTimeToggleId, help, cWString());
    // The toggle was created switched off and the button with its idle text; this call brings both
    // in line with the parameter, and needs the ids stored above.
    Update(0);
    context.AddY(kHeight);
}

void cParameterStrokeDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mRecordButtonId);
    RemoveGadgetId(context, mPreserveTimeToggleId);
    RemoveGadgetId(context, mPreserveTimeLabelId);
    RemoveGadgetId(context, mSeparatorId);
    context.AddY(kHeight);
    // From here on Update returns at once, so a parameter that changes while the panel is torn
    // down touches no gadget.
    SetWindow(nullptr);
}

void cParameterStrokeDefaultGUI::Update(int32_t) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    // One flag drives both the button's selected look and its caption, so the two cannot disagree.
    const bool recording = mStroke->Value();
    if (mRecordButtonId != -1) {
        cAIRequester::SelectGadget(window, mRecordButtonId, recording);
        window->SetGadgetTextIfChanged(mRecordButtonId,
                                       GetLocalizedText(recording ? kTextStopRecording : kTextRecordStroke));
    }
    if (mPreserveTimeToggleId != -1)
        cAIRequester::SelectGadget(window, mPreserveTimeToggleId, mStroke->PreserveTime());
}

int32_t cParameterStrokeDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // The test for a negative id matters because the id fields start at -1: an event without a
    // gadget would otherwise match a button that has not been created yet.
    if (id < 0 || (id != mRecordButtonId && id != mPreserveTimeToggleId))
        return cParameterGUI::HandleEvent(window, code, data);
    // Returning 1 claims the press without changing anything; the change waits for the release, so
    // one click acts once.
    if (code == kEditorEventPressed)
        return 1;
    if (code != kEditorEventReleased)
        return cParameterGUI::HandleEvent(window, code, data);
    if (id == mPreserveTimeToggleId) {
        mStroke->SetPreserveTime(!mStroke->PreserveTime());
        // A stored setting of the filter changed: the panel's history keeps it (nothing to render again).
        if (Group() != nullptr)
            Group()->Modified();
    }
    // The record button: only the auto-paint filter records strokes; a press starts its recording, or stops the one
    // running. The button shows the parameter's state again.
    if (id == mRecordButtonId)
        if (auto* autoPaint = dynamic_cast<cFSFAutoPaint*>(mStroke->Filter()))
            autoPaint->StartStrokeRecording();
    // Reads the state back instead of assuming that the click worked. With a filter other than
    // auto-paint nothing starts recording, so the button returns to the stored value and its idle
    // caption.
    Update(0);
    return 1;
}

// ---- Preview panel --------------------------------------------------------------------------------------------------

cParameterPreviewPanelDefaultGUI::cParameterPreviewPanelDefaultGUI(cGroupGUI* group, cParameterPreviewPanel* parameter)
    : cParameterGUI(group, parameter), mSwitch(parameter) {}

cParameterPreviewPanelDefaultGUI::~cParameterPreviewPanelDefaultGUI() = default;

void cParameterPreviewPanelDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t row = context.Y() + kEditorRowOffset;
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), row, 1, kEditorLineHeight), cWString());
    mButtonId = TakeId(context);
    // This button ends before column 4, unlike the stroke's record button, which reaches to column
    // 5: with columns 3 and 4 at 120 and 214 it runs from 120 to 210.
    window->AddStatButton(mButtonId, Through(context.Column(3), context.Column(4) - 4, row, kEditorControlHeight),
                          GetLocalizedText(kTextPreviewPanel));
    window->SetGadgetHelp(mButtonId, HelpText(), cWString());
    Update(0);
    context.AddY(kEditorLineHeight);
}

void cParameterPreviewPanelDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mButtonId);
    RemoveGadgetId(context, mSeparatorId);
    context.AddY(kEditorLineHeight);
    SetWindow(nullptr);
}

void cParameterPreviewPanelDefaultGUI::Update(int32_t) {
    // Both conditions are needed: the window is set before the button's id is taken, and it is
    // dropped again when the gadgets are removed.
    if (Window() != nullptr && mButtonId != -1)
        cAIRequester::SelectGadget(Window(), mButtonId, mSwitch->Value());
}

int32_t cParameterPreviewPanelDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // As in the stroke editor, the negative check keeps an event without a gadget from matching an
    // id that is still -1.
    if (id < 0 || id != mButtonId)
        return cParameterGUI::HandleEvent(window, code, data);
    if (code == kEditorEventPressed)
        return 1;
    if (code != kEditorEventReleased)
        return cParameterGUI::HandleEvent(window, code, data);
    // The switch tells its change callback (this editor's Update); the filter is not told of an edit.
    mSwitch->SetValue(!mSwitch->Value());
    Update(0);
    return 1;
}

// ---- Separator ------------------------------------------------------------------------------------------------------

cParameterSeparatorDefaultGUI::cParameterSeparatorDefaultGUI(cGroupGUI* group, cParameterSeparator* parameter)
    : cParameterGUI(group, parameter) {}

cParameterSeparatorDefaultGUI::~cParameterSeparatorDefaultGUI() = default;

void cParameterSeparatorDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y = context.Y();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), y, 1, kHeight), cWString());
    mLineId = TakeId(context);
    // Starts at 0 and not at the first column, and takes the window's inner width, so the line
    // also crosses the margin left of the labels. The other separator is the upright one at column
    // 5, as in the rows above and below.
    window->AddSeparator(mLineId, 0, At(0, y + kEditorRowOffset, window->GetInnerRect().width, 2), cWString());
    context.AddY(kHeight);
}

void cParameterSeparatorDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLineId);
    RemoveGadgetId(context, mSeparatorId);
    // Must match the advance in CreateGadgets, 4 units, or the lines that follow would be counted
    // from a different position than when they were built.
    context.AddY(kHeight);
}

void cParameterSeparatorDefaultGUI::Update(int32_t) {}

// Each call ties an editor class to the parameter class it edits, under the editor's own class
// name. A further editor in this group needs its own call here before the factory can make it.
void RegisterMiscParameterGUIs() {
    RegisterParameterGUIClass<cParameterStrokeDefaultGUI, cParameterStroke>("cParameterStrokeDefaultGUI");
    RegisterParameterGUIClass<cParameterPreviewPanelDefaultGUI, cParameterPreviewPanel>(
        "cParameterPreviewPanelDefaultGUI");
    RegisterParameterGUIClass<cParameterSeparatorDefaultGUI, cParameterSeparator>("cParameterSeparatorDefaultGUI");
}

} // namespace nFilterStack
