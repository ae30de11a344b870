/*
 * Edits integer and real parameters in one panel row made of a label, a text field and a jog
 * gadget. CreateGadgets records the gadget ids in mIds, HandleEvent matches incoming events
 * against them, and RemoveGadgets sets them back to -1, which the other methods read as "no
 * gadget". A jog drag runs on sJogValue and changes only the displayed text; the parameter is
 * written when the gadget is released. The real editor keeps its values in the parameter's own
 * unit and converts at the text field through Shown and Stored, for which the percent editor has
 * its own versions.
 */
#include "effects/stack_panel/number_editors.h"

#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

// The right column is inclusive, hence the + 1: from 100 to 120 the rectangle is 21 wide.
cIntRect NumberRect(int32_t left, int32_t y, int32_t right, int32_t height) {
    cIntRect rect;
    rect.Set(left, y, right - left + 1, height);
    return rect;
}

// Separator at column 5, label from column 0 to column 4 - 4, field from column 4 to column 5 - 28, jog gadget at
// column 5 - 24 (21 wide), all on the row 2 below the line top; then the key buttons and one line down.
template <class tEditor>
void CreateValueRow(tEditor& editor, cGUIContext& context, cValueRowIds& ids, const cWString& name,
                    const cWString& help, const cWString& text, const cWString& suffix) {
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    // Stores the context's current id in the given field before moving the counter on, so the four
    // gadgets get successive ids in the order they are added below.
    auto take = [&](int32_t& id) {
        id = context.GadgetId();
        context.AddGadgetIds(1);
        return id;
    };
    cIntRect separator;
    separator.Set(c5, y, 1, kEditorLineHeight);
    window->AddSeparator(take(ids.separator), 1, separator, cWString());
    window->AddTextAligned(take(ids.label), NumberRect(context.Column(0), row, c4 - 4, kEditorControlHeight), name, 2);
    window->AddStringGadget(take(ids.text), NumberRect(c4, row, c5 - 28, kEditorControlHeight), text);
    window->SetGadgetHelp(ids.text, help, cWString());
    window->SetStringGadgetSuffix(ids.text, suffix);
    window->AddGadgetKind14(take(ids.jog), NumberRect(c5 - 24, row, c5 - 4, kEditorControlHeight), cWString());
    editor.AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

// The id counter moves on by four here just as it does on creation, even for a gadget that does
// not exist or when there is no window. Resetting each id to -1 makes a second removal harmless
// and stops ShowNumber from addressing a gadget that is gone.
void RemoveValueRow(cAIRequester* window, cGUIContext& context, cValueRowIds& ids) {
    for (int32_t* id : {&ids.label, &ids.text, &ids.jog, &ids.separator}) {
        if (*id != -1 && window != nullptr)
            window->RemoveGadget(*id);
        *id = -1;
        context.AddGadgetIds(1);
    }
}

// Reads the data as a pointer event, so it must not be given the string change record of a text
// edit; both HandleEvent methods deal with that event first.
int32_t GadgetOf(void* data) {
    return data != nullptr ? static_cast<const cAIPointerEvent*>(data)->gadget : -1;
}

} // namespace

// ---- Integers -------------------------------------------------------------------------------------------------------

cParameterIntegerDefaultGUI::cParameterIntegerDefaultGUI(cGroupGUI* group, cParameterInteger* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mNumber(parameter) {}

cParameterIntegerDefaultGUI::~cParameterIntegerDefaultGUI() = default;

// The window has to be set here, since ShowNumber writes through Window() and does nothing while
// it is null.
void cParameterIntegerDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    CreateValueRow(*this, context, mIds, mNumber->Name(), HelpText(), cWString::Format(u"%d", mNumber->Value()),
                   mNumber->UnitText());
}

void cParameterIntegerDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveValueRow(Window(), context, mIds);
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

// Changes the displayed text only, never the parameter. Before creation and after removal it does
// nothing, so Update may be called at any time.
void cParameterIntegerDefaultGUI::ShowNumber(int32_t value) {
    if (Window() != nullptr && mIds.text != -1)
        cAIRequester::SetStringGadgetText(Window(), mIds.text, cWString::Format(u"%d", value));
}

int32_t cParameterIntegerDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // This event carries a different record from the others, so it is handled before GadgetOf.
    // Typing only passes the text through the filter; the parameter is written on release.
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        // The test for -1 keeps a record whose gadget is -1 from matching a field that has been
        // removed.
        if (change->gadget != mIds.text || mIds.text == -1)
            return 0;
        KeepSignedInteger(change->text);
        return 1;
    }
    const int32_t id = GadgetOf(data);
    // Drops events without data or gadget. It also ensures that the comparisons below cannot match
    // an id that is still -1.
    if (id < 0)
        return 0;
    // Pressing loads the starting value; without it the drag steps would add to whatever the
    // previous drag left in sJogValue.
    if (id == mIds.jog && code == kEditorEventPressed) {
        sJogValue = mNumber->Value();
        return 1;
    }
    if (id == mIds.jog && code == kEditorEventDragStep) {
        sJogValue += static_cast<const cAIPointerEvent*>(data)->value;
        // Limiting at each step keeps the overshoot from piling up. With an upper limit of 100, a
        // step of 5 from 98 stops at 100, and a following step of -1 shows 99 at once.
        mNumber->Clamp(sJogValue);
        ShowNumber(sJogValue);
        return 1;
    }
    if (code == kEditorEventReleased && id == mIds.text) {
        const cWString text = cAIRequester::GetGadgetText(Window(), mIds.text);
        const int32_t typed = int32_t(ParseSignedDecimal(text.Text()));
        // The field is rewritten from the parsed number, so it shows what was understood rather
        // than the raw text.
        ShowNumber(typed);
        mNumber->SetValueNoKey(typed);
        return 1;
    }
    // The whole drag reaches the parameter as this single write. A press without any drag step
    // writes back the value loaded on pressing.
    if (code == kEditorEventReleased && id == mIds.jog) {
        mNumber->Clamp(sJogValue);
        ShowNumber(sJogValue);
        mNumber->SetValueNoKey(sJogValue);
        return 1;
    }
    return cSimpleParameterGUI<int>::HandleEvent(window, code, data);
}

void cParameterIntegerDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<int>::Update(reason);
    // Reads the parameter again, so the field follows changes made outside this editor.
    ShowNumber(mNumber->Value());
}

// ---- Reals ----------------------------------------------------------------------------------------------------------

cParameterDoubleDefaultGUI::cParameterDoubleDefaultGUI(cGroupGUI* group, cParameterDouble* parameter)
    : cSimpleParameterGUI<double>(group, parameter), mNumber(parameter) {}

cParameterDoubleDefaultGUI::~cParameterDoubleDefaultGUI() = default;

double cParameterDoubleDefaultGUI::Shown(double value) const {
    return value * mNumber->ScaleFactor();
}

double cParameterDoubleDefaultGUI::Stored(double typed) const {
    const double factor = mNumber->ScaleFactor();
    // A factor of 0 cannot be undone by division, so the typed number is then taken as it is.
    return factor != 0.0 ? typed / factor : typed;
}

double cParameterDoubleDefaultGUI::StepOf(int32_t steps) const {
    return mNumber->StepValue() * steps * mNumber->ScaleFactor();
}

cWString cParameterDoubleDefaultGUI::Suffix() const {
    return mNumber->UnitText();
}

// Expects a value in the parameter's unit and converts it itself; passing an already converted
// number would scale it twice. The %g format gives six significant digits, so 1234.5678 appears as
// 1234.57.
void cParameterDoubleDefaultGUI::ShowNumber(double value) {
    if (Window() != nullptr && mIds.text != -1)
        cAIRequester::SetStringGadgetText(Window(), mIds.text, cWString::Format(u"%g", Shown(value)));
}

void cParameterDoubleDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    // Text and suffix go through Shown and Suffix, so the new row matches what ShowNumber and
    // Update write later.
    CreateValueRow(*this, context, mIds, mNumber->Name(), HelpText(), cWString::Format(u"%g", Shown(mNumber->Value())),
                   Suffix());
}

void cParameterDoubleDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveValueRow(Window(), context, mIds);
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

int32_t cParameterDoubleDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change->gadget != mIds.text || mIds.text == -1)
            return 0;
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = GadgetOf(data);
    if (id < 0)
        return 0;
    if (id == mIds.jog && code == kEditorEventPressed) {
        sJogValue = mNumber->Value();
        return 1;
    }
    if (id == mIds.jog && code == kEditorEventDragStep) {
        sJogValue += StepOf(static_cast<const cAIPointerEvent*>(data)->value);
        mNumber->Clamp(sJogValue);
        ShowNumber(sJogValue);
        return 1;
    }
    if (code == kEditorEventReleased && id == mIds.text) {
        // Conversion comes before the limit because Clamp works in the parameter's unit. In the
        // percent editor a typed 150 becomes 1.5; with an upper limit of 1 it is cut to 1 and
        // displayed as 100.
        double value = Stored(cAIRequester::GetGadgetText(Window(), mIds.text).ToDouble());
        mNumber->Clamp(value);
        ShowNumber(value);
        mNumber->SetValueNoKey(value);
        return 1;
    }
    if (code == kEditorEventReleased && id == mIds.jog) {
        // The drag steps are already limited, but after a press without a step sJogValue still
        // holds the value as loaded.
        mNumber->Clamp(sJogValue);
        ShowNumber(sJogValue);
        mNumber->SetValueNoKey(sJogValue);
        return 1;
    }
    return cSimpleParameterGUI<double>::HandleEvent(window, code, data);
}

void cParameterDoubleDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<double>::Update(reason);
    ShowNumber(mNumber->Value());
    // The suffix is asked for again along with the number, so a changed unit text shows up without
    // rebuilding the row.
    if (Window() != nullptr && mIds.text != -1)
        Window()->SetStringGadgetSuffix(mIds.text, Suffix());
}

cParameterDoublePercentGUI::~cParameterDoublePercentGUI() = default;

// The factor is fixed at 100 and the parameter's scale factor is not consulted: 0.25 is displayed
// as 25. Stored must remain the exact counterpart.
double cParameterDoublePercentGUI::Shown(double value) const {
    return value * 100.0;
}

double cParameterDoublePercentGUI::Stored(double typed) const {
    return typed * 0.01;
}

// One jog step is one displayed percent, whatever step value the parameter has. Three steps from
// 0.25 give 0.28, displayed as 28.
double cParameterDoublePercentGUI::StepOf(int32_t steps) const {
    return steps * 0.01;
}

// Takes the place of the parameter's unit text, since the number displayed is always a percentage.
cWString cParameterDoublePercentGUI::Suffix() const {
    return cWString(u"%");
}

} // namespace nFilterStack
