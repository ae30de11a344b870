/*
 * Runs a modal window that edits a private copy of the instance-rename options and hands the copy
 * back only on acceptance. AskInstanceRenameOptions builds the dialog object, Open lays out the
 * window and blocks in RunModal, and meanwhile the window's events reach HandleEvent through the
 * user data pointer. HandleEvent writes edits into the copy, and Close records the decision and
 * ends the modal run. The window must carry the user data before the run starts, and it must lose
 * it before a leftover window is deleted.
 */
#include "panels/misc/instance_rename_dialog.h"

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kRenameDialogFlags = 0x2000014;
constexpr int32_t kRenameDialogLevel = -2;
constexpr uint32_t kRenameKeysEvent = 230;
constexpr int32_t kRenameWidth = 382;
constexpr int32_t kRenameHeight = 125;

int64_t RenameDialogCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* dialog = static_cast<cInstanceRenameDialog*>(cAIRequester::GetUserData(requester));
    return dialog != nullptr ? dialog->HandleEvent(code, data) : 0;
}

// The process bit each toggle switches.
uint32_t BitOf(int32_t gadget) {
    // Any other gadget gives 0, which HandleEvent uses to tell a toggle from the buttons.
    return gadget == kRenameEmpty    ? cInstanceRenameOptions::kProcessEmpty
           : gadget == kRenameDigits ? cInstanceRenameOptions::kProcessNumeric
           : gadget == kRenameOther  ? cInstanceRenameOptions::kProcessOther
                                     : 0;
}

} // namespace

void cInstanceRenameDialog::Open() {
    if (window != nullptr)
        return;
    window = CreateRequesterWithOptions(cIntRect{false, 0, 0, kRenameWidth, kRenameHeight}, kRenameDialogFlags,
                                        Text(11074300), RenameDialogCallback, 0, kRenameDialogLevel);
    if (window == nullptr)
        return;
    // Events that arrive before this find no user data and are answered with 0 by the callback.
    cAIRequester::SetUserData(window, this);
    const cIntRect inner = window->GetInnerRect();
    const int32_t half = inner.width / 2;
    int32_t y = 0;
    const struct {
        int32_t label;
        uint32_t text, help;
        int32_t gadget;
        bool field;
    } rows[] = {{10, 11074301, 11074351, kRenamePrefix, true},  {12, 11074302, 11074352, kRenameSuffix, true},
                {14, 11074303, 11074353, kRenameEmpty, false},  {16, 11074304, 11074354, kRenameDigits, false},
                {18, 11074305, 11074355, kRenameOther, false}};
    // Labels end 3 units left of the middle and fields start at it. Five rows of 19 units leave y
    // at 95, so the separator lies at 95 and the buttons at 101.
    for (const auto& row : rows) {
        window->AddTextAligned(row.label, cIntRect{false, 0, y, half - 3, 17}, Text(row.text), kAlignRight);
        window->SetGadgetHelp(row.label, Text(row.help), cWString());
        if (row.field)
            window->AddStringGadget(row.gadget, cIntRect{false, half, y, inner.width - half, 17}, cWString());
        else
            window->AddToggleGadget(row.gadget, cIntRect{false, half, y, 17, 17}, cWString(), false);
        y += 19;
    }
    window->AddSeparator(20, 0, cIntRect{false, 0, y, inner.width, 2}, cWString());
    y += 6;
    window->AddActionButton(kRenameOk, cIntRect{false, 0, y, 75, 17}, Text(1005));
    window->AddActionButton(kRenameCancel, cIntRect{false, inner.width - 75, y, 75, 17}, Text(1006));
    Refresh();
    cAIRequester* shown = window;
    // The pointer alone cannot prove that the window survived the run, as a later window could
    // have the same address; validity and serial together do. The user data is cleared before the
    // delete so that no event of the dying window reaches this object.
    const int32_t serial = shown->mSerial;
    cAIRequester::RunModal(shown, 0);
    if (IsRequesterValid(shown) && shown->mSerial == serial) {
        cAIRequester::SetUserData(shown, nullptr);
        cAIRequester::Delete(shown);
    }
    window = nullptr;
}

void cInstanceRenameDialog::Refresh() {
    if (window == nullptr)
        return;
    cAIRequester::SetStringGadgetText(window, kRenamePrefix, options.mPrefix);
    cAIRequester::SetStringGadgetText(window, kRenameSuffix, options.mSuffix);
    for (int32_t gadget : {kRenameEmpty, kRenameDigits, kRenameOther})
        cAIRequester::SelectGadget(window, gadget, (options.mProcess & BitOf(gadget)) != 0);
}

// The decision is stored even without a window, so HandleEvent can be driven on a bare dialog
// object.
void cInstanceRenameDialog::Close(bool accept) {
    accepted = accept;
    if (window != nullptr)
        cAIRequester::EndModal(window);
}

int64_t cInstanceRenameDialog::HandleEvent(uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    // Forgetting the window keeps Close from ending the run of a deleted one. A window deleted
    // without a decision leaves accepted false, which counts as a cancel.
    case kEventDeleted:
        window = nullptr;
        break;
    case kEventTextEdited:
        // Only the finished edit is stored; intermediate changes are skipped.
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr && change->finish) {
            if (change->gadget == kRenamePrefix)
                options.mPrefix = change->text;
            else if (change->gadget == kRenameSuffix)
                options.mSuffix = change->text;
        }
        break;
    case kEventReleased:
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kRenamePrefix || pointer->gadget == kRenameSuffix) {
            (pointer->gadget == kRenamePrefix ? options.mPrefix : options.mSuffix) =
                cAIRequester::GetGadgetText(window, pointer->gadget);
        } else if (const uint32_t bit = BitOf(pointer->gadget); bit != 0) {
            // The copy is the truth and Refresh sets the toggles from it: with the process bits at
            // 7, a release of the digits toggle gives 5, and a second one gives 7 again.
            options.mProcess ^= bit;
            Refresh();
        } else if (pointer->gadget == kRenameOk || pointer->gadget == kRenameCancel) {
            if (pointer->gadget == kRenameOk && window != nullptr) {
                // Both entries are read once more, so text still being edited counts when OK is
                // pressed. Enter does the same below.
                options.mPrefix = cAIRequester::GetGadgetText(window, kRenamePrefix);
                options.mSuffix = cAIRequester::GetGadgetText(window, kRenameSuffix);
            }
            Close(pointer->gadget == kRenameOk);
        }
        break;
    case kRenameKeysEvent:
        if (const auto* typed = static_cast<const cAITypedText*>(data); typed != nullptr && typed->text.Length() > 0) {
            const char16_t first = typed->text.Text()[0];
            if (first == 13 && window != nullptr) {
                options.mPrefix = cAIRequester::GetGadgetText(window, kRenamePrefix);
                options.mSuffix = cAIRequester::GetGadgetText(window, kRenameSuffix);
            }
            if (first == 13 || first == 27)
                Close(first == 13);
        }
        break;
    default:
        break;
    }
    return 1;
}

bool AskInstanceRenameOptions(cInstanceRenameOptions& options) {
    cInstanceRenameDialog dialog(options);
    dialog.Open();
    // The caller's options are written only here, so a cancel or a window that could not be
    // created leaves them as they were.
    if (dialog.accepted)
        options = dialog.options;
    return dialog.accepted;
}
