/*
 * Runs a modal dialog on its own copy of the layer-merge options and hands the edits back only
 * when the user accepts. Open builds the window row by row, ties it to the dialog through the
 * window's user data and then stays in the modal run. During the run DialogCallback finds the
 * dialog through that user data and passes events to HandleEvent, which changes the options and
 * lets Refresh bring the gadgets into line with them. Close records the answer and ends the run,
 * after which Open removes the window.
 */
#include "app/layer_merge_dialog.h"

#include <algorithm>

#include "app/requester_ids.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "foundation/wide_string_list.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/blending_modes.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

// Gadgets, from the top.
constexpr int32_t kModeLabel = 10;
constexpr int32_t kModeValue = 11;
constexpr int32_t kStampLabel = 12;
// The dialog's test sends 13, 24 and 25 as plain numbers, so renumbering these gadgets means
// changing the test as well.
constexpr int32_t kStampToggle = 13;
constexpr int32_t kEraseLabel = 14;
constexpr int32_t kEraseToggle = 15;
constexpr int32_t kModeSeparator = 16;
constexpr int32_t kGroupLabel = 17;
constexpr int32_t kGroupToggle = 18;
constexpr int32_t kMarkLabel = 19;
constexpr int32_t kMarkToggle = 20;
constexpr int32_t kNameLabel = 21;
constexpr int32_t kNameToggle = 22;
constexpr int32_t kButtonSeparator = 23;
constexpr int32_t kMergeOk = 24;
constexpr int32_t kMergeCancel = 25;

constexpr uint32_t kDialogTitle = 25500;
constexpr uint32_t kLabelMode = 11025510;
constexpr uint32_t kLabelStamp = 25510;
constexpr uint32_t kLabelErase = 25511;
constexpr uint32_t kLabelGroup = 11025515;
constexpr uint32_t kLabelMark = 11025516;
constexpr uint32_t kLabelName = 11025517;
using nRequesterIds::kTextCancel;
using nRequesterIds::kTextOk;

using nRequesterIds::kDialogFlags;
using nRequesterIds::kDialogLevel;
constexpr int32_t kMergeWidth = 382;
constexpr int32_t kMergeRow = 20;
constexpr int32_t kMergeButtonWidth = 75;

using nRequesterIds::kEventDeleting;
using nRequesterIds::kEventGadgetDown;
using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;

int64_t DialogCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* dialog = static_cast<cLayerMergeDialog*>(cAIRequester::GetUserData(requester));
    // After the run the window is deleted without its dialog: it must accept the deletion, or it would stay on
    // screen as a modal window.
    return dialog != nullptr ? dialog->HandleEvent(code, data) : 1;
}

} // namespace

void cLayerMergeDialog::OpenMerge() {
    Open(1);
}

void cLayerMergeDialog::OpenMergeAll() {
    Open(2);
}

void cLayerMergeDialog::Open(int32_t kind) {
    // A dialog whose window is still up ignores a second Open, so the running window is neither
    // replaced nor lost.
    if (window != nullptr) {
        return;
    }
    // Any kind other than 2 counts as 1: 0 or 7 gives the full dialog.
    mKind = kind == 2 ? 2 : 1;
    RegisterBlendingModes();
    // The height is not computed from the rows, so a row added below needs a new number here.
    const int32_t height = mKind == 1 ? 150 : 89;
    window = CreateRequesterWithOptions(cIntRect{false, 0, 0, kMergeWidth, height}, kDialogFlags,
                                        LocalizedText(kDialogTitle), DialogCallback, 0, kDialogLevel);
    // Without a window `accepted` keeps its value, which is false in a new dialog, so the caller
    // sees a cancel.
    if (window == nullptr) {
        return;
    }
    cAIRequester::SetUserData(window, this);
    const cIntRect area = window->GetRect(3);
    // An odd width gives its spare unit to the fields: 375 splits into 187 for labels and 188 for
    // fields.
    const int32_t labelWidth = area.width / 2;
    const int32_t fieldX = area.x + labelWidth;
    const int32_t fieldWidth = area.width - labelWidth;
    int32_t y = area.y;
    // Captures y by reference, so each call also moves the next row down by 20, leaving 3 units
    // below the 17-unit gadgets.
    auto row = [&](int32_t label, uint32_t text, int32_t toggle, bool on) {
        window->AddText(label, cIntRect{false, area.x, y, labelWidth, 17}, LocalizedText(text));
        window->AddToggleGadget(toggle, cIntRect{false, fieldX, y, 17, 17}, cWString(), on);
        y += kMergeRow;
    };
    if (mKind == 1) {
        window->AddText(kModeLabel, cIntRect{false, area.x, y, labelWidth, 17}, LocalizedText(kLabelMode));
        window->AddActionButton(kModeValue, cIntRect{false, fieldX, y, fieldWidth, 17},
                                GetBlendingModeDisplayName(options.mMode));
        y += kMergeRow;
        row(kStampLabel, kLabelStamp, kStampToggle, options.mStamp);
        row(kEraseLabel, kLabelErase, kEraseToggle, options.mErase);
        window->AddSeparator(kModeSeparator, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 6;
    }
    row(kGroupLabel, kLabelGroup, kGroupToggle, options.mKeepColorGroup);
    row(kMarkLabel, kLabelMark, kMarkToggle, options.mKeepImageMark);
    row(kNameLabel, kLabelName, kNameToggle, options.mKeepInstanceName);
    window->AddSeparator(kButtonSeparator, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
    y += 6;
    window->AddActionButton(kMergeOk, cIntRect{false, area.x, y, kMergeButtonWidth, 17}, LocalizedText(kTextOk));
    window->AddActionButton(kMergeCancel,
                            cIntRect{false, area.x + area.width - kMergeButtonWidth, y, kMergeButtonWidth, 17},
                            LocalizedText(kTextCancel));
    Refresh();
    cAIRequester* shown = window;
    // The window can be deleted during the run, and HandleEvent then clears `window`, so pointer
    // and serial are kept in locals. Afterwards validity is tested first, because mSerial may only
    // be read from a live requester; the serial then tells this window from a later one at the
    // same address.
    const int32_t serial = shown->mSerial;
    cAIRequester::RunModal(shown, 0);
    // A run ended by the program's quit request may leave the window: it must not point at this dialog any more.
    if (IsRequesterValid(shown) && shown->mSerial == serial) {
        cAIRequester::SetUserData(shown, nullptr);
        cAIRequester::Delete(shown);
    }
    // Needed after the deletion above too: with the user data cleared, the callback no longer
    // reaches HandleEvent, which would otherwise reset this.
    window = nullptr;
}

void cLayerMergeDialog::Refresh() {
    // A deletion event handled while ChooseMode's popup is up leaves no window to update.
    if (window == nullptr) {
        return;
    }
    if (mKind == 1) {
        // A mode without a name leaves the label as it was.
        const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
        for (int32_t i = 0; i < numbers.Count(); ++i) {
            if (numbers[i] == options.mMode) {
                // Numbers and display names are parallel lists: the index found in one is used in
                // the other.
                window->SetGadgetTextIfChanged(kModeValue, GetBlendingModeDisplayNames()[i]);
                break;
            }
        }
        cAIRequester::SelectGadget(window, kStampToggle, options.mStamp);
        cAIRequester::SelectGadget(window, kEraseToggle, options.mErase);
    }
    cAIRequester::SelectGadget(window, kGroupToggle, options.mKeepColorGroup);
    cAIRequester::SelectGadget(window, kMarkToggle, options.mKeepImageMark);
    cAIRequester::SelectGadget(window, kNameToggle, options.mKeepInstanceName);
}

// The blending modes by name, the present one checked; the chosen one becomes the mode.
void cLayerMergeDialog::ChooseMode() {
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    const cWStringList names(GetBlendingModeDisplayNames());
    // Stays 0 when the present mode is not in the list, so the first entry is then the checked
    // one.
    int32_t checked = 0;
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        if (numbers[i] == options.mMode) {
            checked = i;
        }
    }
    const cPointerArray icons;
    const int32_t chosen = PopupNameList(names, icons, checked);
    // A result outside the list, such as -1, leaves the mode unchanged.
    if (chosen >= 0 && chosen < numbers.Count()) {
        options.mMode = numbers[chosen];
    }
    Refresh();
}

void cLayerMergeDialog::Close(bool accept) {
    // Set before the run ends, because EditLayerMergeOptionsInDialog reads it as soon as Open
    // returns. The window itself is deleted by Open, not here.
    accepted = accept;
    if (window != nullptr) {
        cAIRequester::EndModal(window);
    }
}

int64_t cLayerMergeDialog::HandleEvent(uint32_t code, void* data) {
    // What `data` points to depends on the code, so this pointer is used only in the gadget cases;
    // typed keys cast `data` anew.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleting:
        // `accepted` is not touched, so a window deleted before any OK counts as cancelled.
        window = nullptr;
        break;
    case kEventGadgetDown:
        // The mode button opens its list on the press, while the toggles and the OK and Cancel
        // buttons act on the release.
        if (pointer != nullptr && pointer->gadget == kModeValue) {
            ChooseMode();
        }
        break;
    case kEventGadgetUp:
        if (pointer == nullptr) {
            break;
        }
        switch (pointer->gadget) {
        case kStampToggle:
            // The option is flipped rather than read from the gadget; the Refresh after the switch
            // then sets the gadget to match it.
            options.mStamp = !options.mStamp;
            break;
        case kEraseToggle:
            options.mErase = !options.mErase;
            break;
        case kGroupToggle:
            options.mKeepColorGroup = !options.mKeepColorGroup;
            break;
        case kMarkToggle:
            options.mKeepImageMark = !options.mKeepImageMark;
            break;
        case kNameToggle:
            options.mKeepInstanceName = !options.mKeepInstanceName;
            break;
        case kMergeOk:
        case kMergeCancel:
            Close(pointer->gadget == kMergeOk);
            // Leaves before the Refresh below, since the run is ending and no option has changed.
            return 1;
        default:
            return 1;
        }
        Refresh();
        break;
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed != nullptr && typed->text.Length() > 0) {
            const char16_t first = typed->text.Text()[0];
            // Enter (13) accepts and Escape (27) cancels; only the first character of the typed
            // text is looked at.
            if (first == 13 || first == 27) {
                Close(first == 13);
            }
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

bool EditLayerMergeOptionsInDialog(cLayerMergeOptions& options, int32_t kind) {
    cLayerMergeDialog dialog(options);
    dialog.Open(kind);
    // The caller's options are written only on acceptance, so after a cancel they hold exactly
    // what was passed in.
    if (dialog.accepted) {
        options = dialog.options;
    }
    return dialog.accepted;
}
