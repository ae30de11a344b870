#include "effects/stack_panel/text_editors.h"

#include "config/localisation.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_text.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_rows.h"
#include "foundation/time_code.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"

namespace nFilterStack {

using nEditorRows::At;
using nEditorRows::TakeId;
using nEditorRows::Through;
using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kTextEnterText = 60070; // the prompt of the "..." dialog

} // namespace

// ---- Frame numbers --------------------------------------------------------------------------------------------------

cParameterTimeCodeDefaultGUI::cParameterTimeCodeDefaultGUI(cGroupGUI* group, cParameterTimeCode* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mFrame(parameter) {}

cParameterTimeCodeDefaultGUI::~cParameterTimeCodeDefaultGUI() = default;

void cParameterTimeCodeDefaultGUI::SetTimeCodeEntry(bool on) {
    sTimeCodeEntry = on;
}

bool cParameterTimeCodeDefaultGUI::TimeCodeEntry() {
    return sTimeCodeEntry;
}

double cParameterTimeCodeDefaultGUI::Rate() const {
    cParameterDouble* rate = mFrame->RateParameter();
    const double value = rate != nullptr ? rate->Value() : kFallbackRate;
    // A rate of nothing cannot count frames into seconds.
    return value > 0.0 ? value : kFallbackRate;
}

cWString cParameterTimeCodeDefaultGUI::FrameText(int32_t frame) const {
    return FormatFrameMode(frame, Rate(), GetFrameDisplayMode());
}

// Separator, label (with the help text), field, jog gadget, key buttons; one line.
void cParameterTimeCodeDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t row = context.Y() + kEditorRowOffset;
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cWString help = HelpText();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(c5, context.Y(), 1, kEditorLineHeight), cWString());
    mLabelId = TakeId(context);
    window->AddTextAligned(mLabelId, Through(context.Column(0), c4 - 4, row, kEditorControlHeight), mFrame->Name(), 2);
    window->SetGadgetHelp(mLabelId, help, cWString());
    mTextId = TakeId(context);
    window->AddStringGadget(mTextId, Through(c4, c5 - 28, row, kEditorControlHeight), FrameText(mFrame->Value()));
    window->SetGadgetHelp(mTextId, help, cWString());
    mJogId = TakeId(context);
    window->AddGadgetKind14(mJogId, At(c5 - 24, row, 21, kEditorControlHeight), cWString());
    AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

void cParameterTimeCodeDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mTextId);
    RemoveGadgetId(context, mJogId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(kEditorLineHeight);
}

void cParameterTimeCodeDefaultGUI::ShowFrame(int32_t frame) {
    if (Window() != nullptr && mTextId != -1)
        cAIRequester::SetStringGadgetText(Window(), mTextId, FrameText(frame));
}

int32_t cParameterTimeCodeDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventTextEdited && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (mTextId == -1 || change->gadget != mTextId)
            return 0;
        if (sTimeCodeEntry)
            KeepTimecode(change->text);
        else
            KeepSignedInteger(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    if (id < 0)
        return cSimpleParameterGUI<int>::HandleEvent(window, code, data);
    if (id == mJogId && code == kEditorEventPressed) {
        sJogValue = mFrame->Value();
        return 1;
    }
    if (id == mJogId && code == kEditorEventDragStep) {
        sJogValue += static_cast<const cAIPointerEvent*>(data)->value;
        mFrame->Clamp(sJogValue);
        ShowFrame(sJogValue);
        return 1;
    }
    if (id == mJogId && code == kEditorEventReleased) {
        mFrame->Clamp(sJogValue);
        ShowFrame(sJogValue);
        mFrame->SetValueNoKey(sJogValue);
        return 1;
    }
    if (id == mTextId && code == kEditorEventReleased) {
        const cWString text = cAIRequester::GetGadgetText(Window(), mTextId);
        const int32_t frame = sTimeCodeEntry ? ParseTimeCode(text, Rate()) : int32_t(ParseSignedDecimal(text.Text()));
        mFrame->SetValueNoKey(frame);
        // The parameter tells the editor only when it is animated: the field shows what was stored either way.
        ShowFrame(mFrame->Value());
        return 1;
    }
    return cSimpleParameterGUI<int>::HandleEvent(window, code, data);
}

void cParameterTimeCodeDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<int>::Update(reason);
    ShowFrame(mFrame->Value());
}

// ---- Texts ----------------------------------------------------------------------------------------------------------

cParameterWStringDefaultGUI::cParameterWStringDefaultGUI(cGroupGUI* group, cParameterWString* parameter)
    : cSimpleParameterGUI<cWString>(group, parameter), mText(parameter) {}

cParameterWStringDefaultGUI::~cParameterWStringDefaultGUI() = default;

// Separator, label from column 0 to column 3 - 4, field from column 3 to column 5 - 24, the 17 x 17 "..." button at
// column 5 - 20; one line, no key buttons.
void cParameterWStringDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t row = context.Y() + kEditorRowOffset;
    const int32_t c3 = context.Column(3);
    const int32_t c5 = context.Column(5);
    const cWString help = HelpText();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(c5, context.Y(), 1, kEditorLineHeight), cWString());
    mLabelId = TakeId(context);
    window->AddTextAligned(mLabelId, Through(context.Column(0), c3 - 4, row, kEditorControlHeight), mText->Name(), 2);
    mTextId = TakeId(context);
    window->AddStringGadget(mTextId, Through(c3, c5 - 24, row, kEditorControlHeight), mText->Value());
    window->SetGadgetHelp(mTextId, help, cWString());
    mBrowseButtonId = TakeId(context);
    window->AddActionButton(mBrowseButtonId, At(c5 - 20, row, kEditorControlHeight, kEditorControlHeight),
                            cWString(u"..."));
    window->SetGadgetHelp(mBrowseButtonId, help, cWString());
    context.AddY(kEditorLineHeight);
}

void cParameterWStringDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mTextId);
    RemoveGadgetId(context, mBrowseButtonId);
    RemoveGadgetId(context, mSeparatorId);
    context.AddY(kEditorLineHeight);
}

int32_t cParameterWStringDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEditorEventTextEdited)
        return 0;
    const int32_t id = EventGadget(data);
    if (id >= 0 && id == mTextId && code == kEditorEventReleased) {
        mText->SetValueNoKey(cAIRequester::GetGadgetText(Window(), mTextId));
        return 1;
    }
    // The button holds the press; the release asks for the text.
    if (id >= 0 && id == mBrowseButtonId && code == kEditorEventPressed)
        return 1;
    if (id >= 0 && id == mBrowseButtonId && code == kEditorEventReleased) {
        cWString text = mText->Value();
        if (RequestString(GetLocalizedText(kTextEnterText), &text) == 0)
            mText->SetValueNoKey(text);
        return 1;
    }
    return cSimpleParameterGUI<cWString>::HandleEvent(window, code, data);
}

void cParameterWStringDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cWString>::Update(reason);
    if (Window() != nullptr && mTextId != -1)
        cAIRequester::SetStringGadgetText(Window(), mTextId, mText->Value());
}

void RegisterTextParameterGUIs() {
    RegisterParameterGUIClass<cParameterTimeCodeDefaultGUI, cParameterTimeCode>("cParameterTimeCodeDefaultGUI");
    RegisterParameterGUIClass<cParameterWStringDefaultGUI, cParameterWString>("cParameterWStringDefaultGUI");
}

} // namespace nFilterStack
