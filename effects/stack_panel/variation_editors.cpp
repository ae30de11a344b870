/*
 * Builds and runs one panel row for a base value paired with a variation amount, and a second form
 * of that row with a profile button. CreateGadgets takes gadget ids from the context and stores
 * them; HandleEvent, Update and the Show helpers find the gadgets by those ids and treat -1 as not
 * built. A press copies the parameter's pair into the static sJogValue, drag steps change that
 * copy and the field, and the release writes the pair to the parameter. The profile form handles
 * its own button, hands other events to the default form, and lets a separate window edit the
 * profile in place.
 */
#include "effects/stack_panel/variation_editors.h"

#include <algorithm>
#include <vector>

#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/values/profile.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

// The range of the variation amount a user may ask for.
constexpr double kVariationLimit = 10000.0;

// x from left to right (inclusive) at row y, one control high.
cIntRect VariationSpan(int32_t left, int32_t right, int32_t y) {
    // Both ends belong to the span, hence the + 1: left 100 and right 199 give a width of 100.
    cIntRect rect;
    rect.Set(left, y, right - left + 1, kEditorControlHeight);
    return rect;
}

cIntRect VariationBox(int32_t x, int32_t y, int32_t width) {
    cIntRect rect;
    rect.Set(x, y, width, kEditorControlHeight);
    return rect;
}

// Stores the context's next free id in the member and moves the context on by one, so the next
// gadget gets a different id. The id is also returned so the call can stand directly in the
// argument list of an Add call.
int32_t TakeGadgetId(cGUIContext& context, int32_t& id) {
    id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

} // namespace

// ---- The default editor -------------------------------------------------------------------------------------------

cParameterDoubleVariationDefaultGUI::cParameterDoubleVariationDefaultGUI(cGroupGUI* group,
                                                                         cParameterBoundedDoubleVariation* parameter)
    : cSimpleParameterGUI<cDoubleVariation>(group, parameter), mVariation(parameter) {}

cParameterDoubleVariationDefaultGUI::~cParameterDoubleVariationDefaultGUI() = default;

// Does nothing while the row has no window or no field, so it may be called before CreateGadgets.
// %g shows six significant digits: 0.1234567 appears as 0.123457.
void cParameterDoubleVariationDefaultGUI::ShowBase(double base) {
    if (Window() != nullptr && mTextId != -1)
        cAIRequester::SetStringGadgetText(Window(), mTextId, cWString::Format(u"%g", base));
}

// The button looks pressed exactly when the amount is not zero; a negative amount counts as set
// too.
void cParameterDoubleVariationDefaultGUI::ShowVariationSelected(double variation) {
    if (Window() != nullptr && mVariationButtonId != -1)
        cAIRequester::SelectGadget(Window(), mVariationButtonId, variation != 0.0);
}

// Lays the row out from columns 4 and 5. With c4 = 200 and c5 = 300 the label ends at 176, the
// variation button starts at 180, the field runs from 200 to 272 and the jog gadget from 276 to
// 296. The closing AddY moves the context down to the next row and has to match the one in
// RemoveGadgets.
void cParameterDoubleVariationDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cWString help = HelpText();
    const cDoubleVariation value = mVariation->Value();

    mSeparatorId = AddKeySeparator(context, kEditorLineHeight);
    window->AddTextAligned(TakeGadgetId(context, mLabelId), VariationSpan(context.Column(0), c4 - 24, row),
                           mVariation->Name(), 2);
    window->SetGadgetHelp(mLabelId, help, cWString());
    window->AddStatButton(TakeGadgetId(context, mVariationButtonId), VariationBox(c4 - 20, row, kEditorControlHeight),
                          nBase::nUserInteraction::LocalizedText(kTextVariationButton));
    window->SetGadgetHelp(mVariationButtonId, help, cWString());
    ShowVariationSelected(value.variation);
    window->AddStringGadget(TakeGadgetId(context, mTextId), VariationSpan(c4, c5 - 28, row),
                            cWString::Format(u"%g", value.value));
    window->SetGadgetHelp(mTextId, help, cWString());
    window->SetStringGadgetSuffix(mTextId, mVariation->UnitText());
    window->AddGadgetKind14(TakeGadgetId(context, mJogId), VariationBox(c5 - 24, row, 21), cWString());
    AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

// Goes through the ids in the order CreateGadgets took them, then advances y by the same line
// height, so rows below are reached at the same positions as when they were built.
void cParameterDoubleVariationDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mSeparatorId, &mLabelId, &mVariationButtonId, &mTextId, &mJogId})
        RemoveGadgetId(context, *id);
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

int32_t cParameterDoubleVariationDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // This event carries a cStringChangeRecord with the text being typed. KeepSignedReal filters
    // that text here; the parameter is not written until the field's release event.
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (mTextId == -1 || change->gadget != mTextId)
            return 0;
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    if (id < 0)
        return 0;
    // Both gadgets start from the parameter's present pair. Without this copy a later drag or
    // amount request would work on the pair left in the shared sJogValue by an earlier edit,
    // perhaps of another parameter.
    if (code == kEditorEventPressed && (id == mJogId || id == mVariationButtonId)) {
        sJogValue = mVariation->Value();
        return 1;
    }
    if (code == kEditorEventDragStep && id == mJogId) {
        // The sum is clamped at every step, so dragging past a limit builds up no excess: with an
        // upper limit of 100, 98 plus 5 gives 100, and a following step of -5 gives 95 at once.
        // The parameter itself stays unchanged until the release.
        sJogValue.value += static_cast<const cAIPointerEvent*>(data)->value;
        mVariation->Clamp(sJogValue);
        ShowBase(sJogValue.value);
        return 1;
    }
    if (code != kEditorEventReleased)
        return cSimpleParameterGUI<cDoubleVariation>::HandleEvent(window, code, data);
    if (id == mTextId) {
        // Starts from the parameter's pair so that the variation survives; the typed text replaces
        // the base value alone. The field is rewritten after clamping and so shows the number that
        // is stored.
        cDoubleVariation pair = mVariation->Value();
        pair.value = cAIRequester::GetGadgetText(Window(), mTextId).ToDouble();
        mVariation->Clamp(pair);
        ShowBase(pair.value);
        mVariation->SetValueNoKey(pair);
        return 1;
    }
    if (id == mJogId) {
        mVariation->Clamp(sJogValue);
        ShowBase(sJogValue.value);
        mVariation->SetValueNoKey(sJogValue);
        return 1;
    }
    if (id == mVariationButtonId) {
        // The button is no toggle: the toolkit flipped its look, the amount decides it.
        ShowVariationSelected(mVariation->Value().variation);
        cWString title = mVariation->Name();
        title += nBase::nUserInteraction::LocalizedText(kTextVariationTitle);
        // The amount comes from the pair copied at the press, and the base value in that copy is
        // written back with it. A nonzero result from RequestReal ends the handling with the
        // parameter untouched.
        double amount = sJogValue.variation;
        if (RequestReal(title, &amount, -kVariationLimit, kVariationLimit) != 0)
            return 1;
        sJogValue.variation = amount;
        mVariation->Clamp(sJogValue);
        ShowVariationSelected(sJogValue.variation);
        mVariation->SetValueNoKey(sJogValue);
        return 1;
    }
    return cSimpleParameterGUI<cDoubleVariation>::HandleEvent(window, code, data);
}

// Reads the parameter anew and refreshes both parts of the row, so a change made elsewhere shows
// in the button's look as well as in the field.
void cParameterDoubleVariationDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cDoubleVariation>::Update(reason);
    const cDoubleVariation value = mVariation->Value();
    ShowVariationSelected(value.variation);
    ShowBase(value.value);
}

// ---- The profile variant ------------------------------------------------------------------------------------------

cParameterDoubleVariationProfileGUI::cParameterDoubleVariationProfileGUI(cGroupGUI* group,
                                                                         cParameterBoundedDoubleVariation* parameter)
    : cParameterDoubleVariationDefaultGUI(group, parameter) {}

// The profile window's callbacks capture this, so the window is deleted while the editor's members
// still exist.
cParameterDoubleVariationProfileGUI::~cParameterDoubleVariationProfileGUI() {
    mProfileEditor.reset();
}

// Places the gadgets from right to left, starting at the jog gadget. Compared with the default row
// the variation button moves 20 further left to make room for the profile button: with c4 = 200
// the label ends at 156, the variation button starts at 160 and the profile button at 180.
void cParameterDoubleVariationProfileGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cWString help = HelpText();
    const cDoubleVariation value = mVariation->Value();

    mSeparatorId = AddKeySeparator(context, kEditorLineHeight);
    window->AddGadgetKind14(TakeGadgetId(context, mJogId), VariationBox(c5 - 24, row, 21), cWString());
    window->AddStringGadget(TakeGadgetId(context, mTextId), VariationSpan(c4, c5 - 28, row),
                            cWString::Format(u"%g", value.value));
    window->SetGadgetHelp(mTextId, help, cWString());
    window->SetStringGadgetSuffix(mTextId, mVariation->UnitText());
    window->AddStatButton(TakeGadgetId(context, mProfileButtonId), VariationBox(c4 - 20, row, kEditorControlHeight),
                          cWString());
    window->SetGadgetHelp(mProfileButtonId, help, cWString());
    // The picture is made in the size the toolkit reports for the button. If no usable size comes
    // back no image is set here.
    int32_t width = 0;
    int32_t height = 0;
    if (cAIRequester::GetScrollAreaOffset(window, mProfileButtonId, nullptr, nullptr, &width, &height) == 0 &&
        width > 0 && height > 0)
        cAIRequester::SetGadgetImage(window, mProfileButtonId, new cRGBABlock(width, height), 0);
    DrawProfileThumbnail();
    window->AddStatButton(TakeGadgetId(context, mVariationButtonId), VariationBox(c4 - 40, row, kEditorControlHeight),
                          nBase::nUserInteraction::LocalizedText(kTextVariationButton));
    window->SetGadgetHelp(mVariationButtonId, help, cWString());
    ShowVariationSelected(value.variation);
    window->AddTextAligned(TakeGadgetId(context, mLabelId), VariationSpan(context.Column(0), c4 - 44, row),
                           mVariation->Name(), 2);
    window->SetGadgetHelp(mLabelId, help, cWString());
    AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

// Uses this form's own creation order, in which the jog gadget and field come before the buttons
// and the label.
void cParameterDoubleVariationProfileGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mSeparatorId, &mJogId, &mTextId, &mProfileButtonId, &mVariationButtonId, &mLabelId})
        RemoveGadgetId(context, *id);
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

// Samples the profile into 16-bit values and paints one black column per sample, from the top
// down. It needs an image on the button and returns quietly without one, so it can be called at
// any time.
void cParameterDoubleVariationProfileGUI::DrawProfileThumbnail() {
    cAIRequester* window = Window();
    if (window == nullptr || mProfileButtonId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mProfileButtonId, false);
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const uint32_t white = 0xffffffffu;
    image->Fill(&white);
    // The table has one entry more than the picture has columns; the loop below reads the first w
    // of them.
    std::vector<uint16_t> samples(size_t(w) + 1, 0);
    mVariation->VariationProfile().EvaluateTable16(samples.data(), double(w));
    const cRGBAPixel black{0, 0, 0, 255};
    for (int32_t i = 0; i < w; ++i) {
        // Turns a sample into the height of the black part. With h = 16 a sample of 65535 gives 0
        // and the column stays white, 32768 gives 7 black rows, and 0 gives all 16. The product is
        // taken in 64 bits because 65535 times a large height would not fit in 32.
        const int32_t j = std::min(int32_t((65535 - int64_t(samples[size_t(i)])) * h / 65535), h);
        if (j > 0)
            image->FillRect(w - 1 - i, 0, w - 1 - i, j - 1, &black);
    }
    window->RedrawGadget(mProfileButtonId);
}

void cParameterDoubleVariationProfileGUI::OpenProfileEditor(int32_t screenX, int32_t screenY) {
    // A window the user closed is deleted here, at the next click, because its closing callback
    // merely sets the flag: deleting it there would destroy the object that is still running the
    // callback.
    if (mProfileEditorClosed) {
        mProfileEditor.reset();
        mProfileEditorClosed = false;
    }
    if (!mProfileEditor) {
        mProfileEditor.reset(MakeRowCurveEditor(
            &mVariation->VariationProfile(),
            [this] {
                // The window edits the profile directly through the pointer it was given. Writing
                // the unchanged pair back passes the edit through the parameter's setter as well.
                DrawProfileThumbnail();
                mVariation->SetValueNoKey(mVariation->Value());
            },
            [this] { mProfileEditorClosed = true; }));
    }
    if (mProfileEditor)
        mProfileEditor->Show(cWString(), screenX, screenY);
}

int32_t cParameterDoubleVariationProfileGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // Press and release of the profile button are both consumed and never reach the default form.
    // The window opens on release, after the pressed look has been taken back and the pointer
    // position converted from gadget to screen coordinates.
    if (id >= 0 && id == mProfileButtonId && (code == kEditorEventPressed || code == kEditorEventReleased)) {
        if (code == kEditorEventReleased) {
            cAIRequester::SelectGadget(Window(), mProfileButtonId, false);
            const auto* event = static_cast<const cAIPointerEvent*>(data);
            int32_t screenX = 0;
            int32_t screenY = 0;
            if (Window() != nullptr)
                Window()->GadgetToScreen(mProfileButtonId, int32_t(event->x), int32_t(event->y), &screenX, &screenY);
            OpenProfileEditor(screenX, screenY);
        }
        return 1;
    }
    return cParameterDoubleVariationDefaultGUI::HandleEvent(window, code, data);
}

// The profile may have changed along with the value, so the picture is redrawn after the base
// class has refreshed the field and variation button.
void cParameterDoubleVariationProfileGUI::Update(int32_t reason) {
    cParameterDoubleVariationDefaultGUI::Update(reason);
    DrawProfileThumbnail();
}

// Both classes serve the same parameter type and are told apart by the name they are registered
// under.
void RegisterVariationParameterGUIs() {
    RegisterParameterGUIClass<cParameterDoubleVariationDefaultGUI, cParameterBoundedDoubleVariation>(
        "cParameterDoubleVariationDefaultGUI");
    RegisterParameterGUIClass<cParameterDoubleVariationProfileGUI, cParameterBoundedDoubleVariation>(
        "cParameterDoubleVariationProfileGUI");
}

} // namespace nFilterStack
