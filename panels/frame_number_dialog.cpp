/*
 * Asks the user for a frame in a small modal window whose one field reads and shows either a plain
 * number or a time code. AskFrameNumber resets the shared gFrameQuestion, builds the gadgets and
 * runs the window; FrameQuestionCallback then changes that state as events arrive, and the answer
 * is read back from it when the run has ended. Typed text is filtered on each edit but becomes the
 * value only when the field is released. As the state is one global, a second question must not
 * start before the first has returned.
 */
#include "panels/frame_number_dialog.h"

#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "foundation/time_code.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "panels/internal/panel_window.h"

namespace {

// Gadgets.
constexpr int32_t kFrameField = 200;
constexpr int32_t kFrameModeButton = 201;
constexpr int32_t kFrameOkButton = 202;
constexpr int32_t kFrameCancelButton = 203;
constexpr int32_t kFrameSeparator = 204;

// Texts.
constexpr uint32_t kFrameNumbersText = 22830;
constexpr uint32_t kTimeCodeText = 22831;
constexpr uint32_t kModeHelpText = 22850;
constexpr uint32_t kFieldHelpText = 22851;
constexpr uint32_t kOkText = 1005;
constexpr uint32_t kCancelText = 1006;

// Modal, at the pop-up position, in front of the other windows.
constexpr uint32_t kFrameDialogFlags = 0x2000014;
constexpr int32_t kFrameDialogLevel = -2;
constexpr int32_t kFrameDialogWidth = 191;
constexpr int32_t kFrameDialogHeight = 49;
constexpr int32_t kFrameRowHeight = 17;
constexpr int32_t kFrameButtonWidth = 75;

constexpr uint32_t kFrameTypedKeys = 230;
constexpr int32_t kModeFrames = 0;
constexpr int32_t kModeTimeCode = 1;
constexpr double kRateWithoutDocument = 24.0;

// The question runs modally, so one at a time: its mode, its value and whether it was accepted.
struct cFrameQuestion {
    int32_t mode = kModeFrames;
    int32_t value = 0;
    bool accepted = false;
};
// Lives outside the window, so the answer can still be read after CloseQuestion has deleted the
// requester.
cFrameQuestion gFrameQuestion;

// The rate time codes count at: the current clip's document's, 24 without one.
double FrameFieldRate() {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr ? document->GetFrameRate() : kRateWithoutDocument;
}

// Rewrites the field from the stored value, so text typed but not yet taken is replaced.
void ShowValue(cAIRequester* window) {
    cWString text;
    FormatFrameField(text, gFrameQuestion.value);
    cAIRequester::SetStringGadgetText(window, kFrameField, text);
}

// Deletes the window, so a caller must not touch it afterwards.
void CloseQuestion(cAIRequester* window, bool accepted) {
    gFrameQuestion.accepted = accepted;
    cAIRequester::Delete(window);
}

void ChooseMode(cAIRequester* window) {
    cAIMenu menu;
    menu.AddItem(Text(kFrameNumbersText), kModeFrames, gFrameQuestion.mode == kModeFrames ? kMenuItemMarked : 0,
                 nullptr, nullptr);
    menu.AddItem(Text(kTimeCodeText), kModeTimeCode, gFrameQuestion.mode == kModeTimeCode ? kMenuItemMarked : 0,
                 nullptr, nullptr);
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kFrameModeButton);
    if (chosen != kModeFrames && chosen != kModeTimeCode)
        return;
    // Only the notation changes, not the frame: at 25 frames a second the value 50 goes from "50"
    // to "00:02:00".
    gFrameQuestion.mode = chosen;
    ShowValue(window);
}

// The field's text becomes the value, shown again in the field's mode.
void TakeField(cAIRequester* window) {
    const cWString text = cAIRequester::GetGadgetText(window, kFrameField);
    // A time code is counted at the document's rate: "0:3:5" at 25 frames a second gives 3 * 25 +
    // 5 = 80.
    gFrameQuestion.value = gFrameQuestion.mode == kModeTimeCode ? ParseTimeCode(text, FrameFieldRate()) : text.ToInt();
    ShowValue(window);
}

// Enter outside the field: the value starts the current clip, and the mode becomes the program's display mode.
void TakeAsStartFrame(cAIRequester* window) {
    // Without a current clip there is no start frame to set, but the display mode still changes
    // and the question is still accepted.
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetStartFrame(gFrameQuestion.value);
    SetDisplayMode(gFrameQuestion.mode);
    RefreshLayerPanel(false);
    CloseQuestion(window, true);
}

int64_t FrameQuestionCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data);
            change != nullptr && change->gadget == kFrameField) {
            // The filter works on the text in the event record itself: "a1:b2x" is cut to "1:2"
            // for a time code, and "-1a2" to "-12" for a frame number.
            if (gFrameQuestion.mode == kModeTimeCode)
                KeepTimecode(change->text);
            else
                KeepSignedInteger(change->text);
        }
        break;
    case kEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kFrameModeButton)
            ChooseMode(window);
        break;
    case kEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kFrameField) {
            // The text is taken before the way the entry ended is looked at, so the value is
            // stored by the time the window goes. Escape stores it too, but with accepted false it
            // never reaches the caller's frame. An entry ended in another way only commits the
            // value and leaves the question open.
            TakeField(window);
            if (pointer->buttons == kEntryEndEnter)
                CloseQuestion(window, true);
            else if (pointer->buttons == kEntryEndEscape)
                CloseQuestion(window, false);
        } else if (pointer->gadget == kFrameOkButton || pointer->gadget == kFrameCancelButton) {
            CloseQuestion(window, pointer->gadget == kFrameOkButton);
        }
        break;
    }
    case kFrameTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.IsEmpty())
            break;
        // Character 13 is carriage return and 27 is Escape.
        if (typed->text[0] == 13)
            TakeAsStartFrame(window);
        else if (typed->text[0] == 27)
            CloseQuestion(window, false);
        break;
    }
    default:
        break;
    }
    // Also reached after a case has deleted the window, so nothing here may use it.
    return 1;
}

} // namespace

// Takes the mode from the question's state, which is frame numbers before the first question and
// afterwards stays as the last question left it.
void FormatFrameField(cWString& text, int32_t frame) {
    text =
        gFrameQuestion.mode == kModeTimeCode ? FormatTimeCode(frame, FrameFieldRate()) : cWString::Format(u"%d", frame);
}

bool AskFrameNumber(const cWString& title, int32_t& frame) {
    gFrameQuestion = cFrameQuestion{};
    gFrameQuestion.mode = GetFrameDisplayMode() == 1 ? kModeTimeCode : kModeFrames;
    gFrameQuestion.value = frame;
    cAIRequester* window =
        CreateRequesterWithOptions(cIntRect{false, 0, 0, kFrameDialogWidth, kFrameDialogHeight}, kFrameDialogFlags,
                                   title, FrameQuestionCallback, 0, kFrameDialogLevel);
    if (window == nullptr)
        return false;
    const cIntRect area = window->GetRect(3);
    // The mode button is a square at the right edge, and the field fills the rest of the row less
    // a gap of 2.
    const int32_t modeX = area.x + area.width - kFrameRowHeight;
    window->AddValueField(kFrameModeButton, cIntRect{false, modeX, area.y, kFrameRowHeight, kFrameRowHeight},
                          cWString());
    window->SetGadgetHelp(kFrameModeButton, Text(kModeHelpText), cWString());
    cWString shown;
    FormatFrameField(shown, gFrameQuestion.value);
    window->AddStringGadget(kFrameField, cIntRect{false, area.x, area.y, modeX - 2 - area.x, kFrameRowHeight}, shown);
    window->SetGadgetHelp(kFrameField, Text(kFieldHelpText), cWString());
    const int32_t buttonsY = area.y + area.height - kFrameRowHeight;
    window->AddSeparator(kFrameSeparator, 0, cIntRect{false, area.x, buttonsY - 4, area.width, 2}, cWString());
    window->AddActionButton(kFrameOkButton, cIntRect{false, area.x, buttonsY, kFrameButtonWidth, kFrameRowHeight},
                            Text(kOkText));
    window->AddActionButton(
        kFrameCancelButton,
        cIntRect{false, area.x + area.width - kFrameButtonWidth, buttonsY, kFrameButtonWidth, kFrameRowHeight},
        Text(kCancelText));
    window->ActivateGadget(kFrameField);
    // CloseQuestion may have deleted the window by the time RunModal returns. The serial, read
    // while the window surely exists, tells it from a later window at the same address.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request leaves the window: it goes, unanswered.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    // Still false from the reset when the run ended without an answer, so the caller's frame is
    // written only on acceptance.
    if (gFrameQuestion.accepted)
        frame = gFrameQuestion.value;
    return gFrameQuestion.accepted;
}
