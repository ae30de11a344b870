/*
 * Builds and runs a small modal window that edits a stretch mode, then answers the chosen mode or
 * -1. RunLayerStretchDialog ties it together: it loads the stored settings into a state, the
 * dialog copies that state, Open blocks until the run ends, and the dialog's copy is stored again.
 * While Open waits, DialogCallback finds the dialog through the window's user data and passes
 * events to HandleEvent, which changes mState and has ShowState bring the gadgets in line. Close
 * records the result and ends the modal loop, while Open alone deletes the window afterwards.
 * FindBlendingModeByName stands apart from the dialog and only looks names up in mode lists.
 */
#include "mainwindow/layer_stretch_dialog.h"

#include <algorithm>

#include "config/config_access.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/unattended_answer.h"
#include "image/blending_modes.h"
#include "mainwindow/internal/window_events.h"
#include "tools/framework/drawing_modes.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

constexpr const char16_t* kStretchSection = u"LayerStretch";

// Gadgets.
constexpr int32_t kInterpolateToggle = 10;
constexpr int32_t kInterpolateCaption = 15;
constexpr int32_t kStretchOption = 20;
constexpr int32_t kRepeatButton = 30;
constexpr int32_t kRepeatOption = 40;
constexpr int32_t kClearOption = 50;
constexpr int32_t kExposureOption = 51;
constexpr int32_t kCutOption = 60;
constexpr int32_t kOk = 100;
constexpr int32_t kCancel = 110;
constexpr int32_t kFirstSeparator = 1000;
constexpr int32_t kSecondSeparator = 2000;
constexpr int32_t kLastSeparator = 3000;

// Texts.
constexpr uint32_t kTitleLonger = 25550;
constexpr uint32_t kTitleShorter = 25551;
constexpr uint32_t kInterpolateLabel = 25560;
constexpr uint32_t kStretchLabelLonger = 25561;
constexpr uint32_t kRepeatLabel = 25562;
constexpr uint32_t kClearLabel = 25563;
constexpr uint32_t kStretchLabelShorter = 25564;
constexpr uint32_t kCutLabel = 25565;
constexpr uint32_t kExposureLabel = 25566;
constexpr uint32_t kOkLabel = 25567;
constexpr uint32_t kCancelLabel = 25568;
constexpr uint32_t kRepeatKindLabels = 25570; // + repeat kind
constexpr uint32_t kRepeatKindItems = 25575;  // + repeat kind
constexpr uint32_t kInterpolateHelp = 25580;
constexpr uint32_t kStretchHelp = 25581;
constexpr uint32_t kRepeatButtonHelp = 25582;
constexpr uint32_t kRepeatHelp = 25583;
constexpr uint32_t kClearHelp = 25584;
constexpr uint32_t kCutHelp = 25585;
constexpr uint32_t kOkHelp = 25586;
constexpr uint32_t kCancelHelp = 25587;
constexpr uint32_t kExposureHelp = 25588;

// The stretch modes the options stand for.
constexpr int32_t kModeStretchInterpolated = 0;
// Modes 2, 3, 4 and 7 have no constant here because they depend on the repeat kind and come from
// LayerStretchRepeatMode.
constexpr int32_t kModeStretchPicked = 1;
constexpr int32_t kModeClear = 5;
constexpr int32_t kModeCut = 6;
constexpr int32_t kModeExposure = 8;

// Modal, dims what lies behind it, opens near the last click.
constexpr uint32_t kDialogFlags = 0x2000014;
constexpr int32_t kLevel = -2;
constexpr int32_t kStretchWidth = 191;
constexpr int32_t kStretchRowHeight = 17;
constexpr int32_t kStretchGap = 2;
constexpr int32_t kToggleWidth = 21;
constexpr int32_t kButtonWidth = 75;

constexpr uint32_t kEventDeleting = 101;
constexpr uint32_t kEventTypedKeys = 230;
constexpr uint32_t kRightAligned = 0x2;

// The fallback is text like a stored value, so both take the same conversion to a number.
int32_t ReadNumber(const char16_t* key, const char16_t* fallback) {
    return GetConfigString(cWString(kStretchSection), cWString(key), cWString(fallback)).ToInt();
}

void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kStretchSection), cWString(key), cWString::Format(u"%d", value));
}

// The numbers run opposite to the flag: interpolate 1 gives mode 0, interpolate 0 gives mode 1.
int32_t StretchMode(int32_t interpolate) {
    return interpolate != 0 ? kModeStretchInterpolated : kModeStretchPicked;
}

int64_t DialogCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* dialog = static_cast<cLayerStretchDialog*>(cAIRequester::GetUserData(requester));
    // After the run the window is deleted without its dialog: it must accept the deletion.
    return dialog != nullptr ? dialog->HandleEvent(code, data) : 1;
}

} // namespace

// A variant other than 0 or 1 leaves the state as it was. The mode is taken unchecked: a stored 12
// is kept, selects no option, and is what OK answers if nothing else is chosen.
void LoadLayerStretchSettings(int32_t variant, cLayerStretchState& state) {
    if (variant == 0) {
        state.mode = ReadNumber(u"Mode0", u"4");
        // The kind is limited to 0..3, so a stored 9 is read as 3 and written back as 3 after the
        // run.
        state.repeatKind = std::clamp(ReadNumber(u"Repeat", u"2"), 0, 3);
        // Any nonzero number counts as on, which keeps the field at 0 or 1.
        state.interpolate = ReadNumber(u"Inter0", u"1") != 0 ? 1 : 0;
    } else if (variant == 1) {
        state.mode = ReadNumber(u"Mode1", u"0");
        state.interpolate = ReadNumber(u"Inter1", u"1") != 0 ? 1 : 0;
    }
}

// The result is not stored, since it belongs to a single run. Variant 1 has no repeat option and
// so leaves the repeat kind's key alone.
void SaveLayerStretchSettings(int32_t variant, const cLayerStretchState& state) {
    if (variant == 0) {
        WriteNumber(u"Mode0", state.mode);
        WriteNumber(u"Repeat", state.repeatKind);
        WriteNumber(u"Inter0", state.interpolate);
    } else if (variant == 1) {
        WriteNumber(u"Mode1", state.mode);
        WriteNumber(u"Inter1", state.interpolate);
    }
}

// The modes are not consecutive, hence the table: kind 2 gives 4, but kind 3 gives 7. The clamp
// keeps the index inside it, so -1 is treated as kind 0 and gives 2.
int32_t LayerStretchRepeatMode(int32_t repeatKind) {
    static constexpr int32_t kModes[] = {2, 3, 4, 7};
    return kModes[std::clamp(repeatKind, 0, 3)];
}

// Several modes share one option: both stretch modes map to gadget 20 and the four repeat modes to
// gadget 40. A new mode needs a case here, or the dialog shows no option selected for it.
int32_t cLayerStretchDialog::OptionForMode(int32_t mode) {
    switch (mode) {
    case 0:
    case 1:
        return kStretchOption;
    case 2:
    case 3:
    case 4:
    case 7:
        return kRepeatOption;
    case 5:
        return kClearOption;
    case 6:
        return kCutOption;
    case 8:
        return kExposureOption;
    default:
        return 0;
    }
}

// Kind 2 gives text 25572. The clamp keeps a wrong kind from running on into the popup's item
// texts, which start at 25575.
uint32_t cLayerStretchDialog::RepeatLabelText(int32_t repeatKind) {
    return kRepeatKindLabels + uint32_t(std::clamp(repeatKind, 0, 3));
}

// Does nothing when the window is already open or the variant is unknown. Otherwise it returns
// only after the modal run has ended, with the answer in mState.result.
void cLayerStretchDialog::Open() {
    if (mWindow != nullptr || (mVariant != 0 && mVariant != 1)) {
        return;
    }
    // Set before anything can fail, so a window that can't be created, or a run that ends without
    // Close, answers like a cancel.
    mState.result = -1;
    const bool longer = mVariant == 0;
    // The two heights differ by 61, which is what the rows differ by: the longer variant's rows
    // advance y by 126 in all, the shorter one's by 65.
    mWindow =
        CreateRequesterWithOptions(cIntRect{false, 0, 0, kStretchWidth, longer ? 154 : 93}, kDialogFlags,
                                   LocalizedText(longer ? kTitleLonger : kTitleShorter), DialogCallback, 0, kLevel);
    if (mWindow == nullptr) {
        return;
    }
    // HandleEvent is reached only through this pointer, so it must be set before the modal run
    // starts.
    cAIRequester::SetUserData(mWindow, this);
    const cIntRect area = mWindow->GetRect(3);
    int32_t y = area.y;
    // Adds one option row at y and moves y on by 19 (17 for the row, 2 for the gap). Both lambdas
    // share y by reference, so the order of the calls is the order of the rows on screen.
    auto option = [&](int32_t id, uint32_t label, uint32_t help) {
        mWindow->AddStatButton(id, cIntRect{false, area.x, y, area.width, kStretchRowHeight}, LocalizedText(label));
        mWindow->SetGadgetHelp(id, LocalizedText(help), cWString());
        y += kStretchRowHeight + kStretchGap;
    };
    auto separator = [&](int32_t id) {
        mWindow->AddSeparator(id, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 2 + kStretchGap;
    };
    option(kStretchOption, longer ? kStretchLabelLonger : kStretchLabelShorter, kStretchHelp);
    // The toggle sits flush with the right edge and its caption fills the space from the middle up
    // to 3 short of it. With area.x 0 and a width of 180, toggleX is 159, middle is 90 and the
    // caption is 66 wide. The max keeps the width at 1 or more in a narrow area.
    const int32_t toggleX = area.x + area.width - kToggleWidth;
    mWindow->AddToggleGadget(kInterpolateToggle, cIntRect{false, toggleX, y, kToggleWidth, kStretchRowHeight},
                             cWString(), mState.interpolate != 0);
    mWindow->SetGadgetHelp(kInterpolateToggle, LocalizedText(kInterpolateHelp), cWString());
    const int32_t middle = area.x + area.width / 2;
    mWindow->AddTextAligned(kInterpolateCaption,
                            cIntRect{false, middle, y, std::max(toggleX - 3 - middle, 1), kStretchRowHeight},
                            LocalizedText(kInterpolateLabel), kRightAligned);
    y += kStretchRowHeight + kStretchGap;
    separator(kFirstSeparator);
    // Only the longer variant gets gadgets 30, 40, 50 and 51, and only the shorter one gets 60.
    // ShowState therefore asks HasGadget before touching any of them.
    if (longer) {
        option(kRepeatOption, kRepeatLabel, kRepeatHelp);
        mWindow->AddActionButton(kRepeatButton, cIntRect{false, area.x, y, area.width, kStretchRowHeight},
                                 LocalizedText(RepeatLabelText(mState.repeatKind)));
        mWindow->SetGadgetHelp(kRepeatButton, LocalizedText(kRepeatButtonHelp), cWString());
        y += kStretchRowHeight + kStretchGap;
        separator(kSecondSeparator);
        option(kClearOption, kClearLabel, kClearHelp);
        option(kExposureOption, kExposureLabel, kExposureHelp);
    } else {
        option(kCutOption, kCutLabel, kCutHelp);
    }
    separator(kLastSeparator);
    // The buttons take the last row of the window (or the next one when the rows above filled it).
    const int32_t buttonsY = std::max(y, area.y + area.height - kStretchRowHeight);
    mWindow->AddActionButton(kOk, cIntRect{false, area.x, buttonsY, kButtonWidth, kStretchRowHeight},
                             LocalizedText(kOkLabel));
    mWindow->SetGadgetHelp(kOk, LocalizedText(kOkHelp), cWString());
    mWindow->AddActionButton(
        kCancel, cIntRect{false, area.x + area.width - kButtonWidth, buttonsY, kButtonWidth, kStretchRowHeight},
        LocalizedText(kCancelLabel));
    mWindow->SetGadgetHelp(kCancel, LocalizedText(kCancelHelp), cWString());
    // The option rows are added without a selection, so this call marks the one that matches the
    // loaded mode.
    ShowState();
    // A deletion event during the run clears mWindow, so the pointer and the serial are kept here
    // for the check afterwards. Comparing the serial as well guards against another window having
    // taken the same address.
    cAIRequester* shown = mWindow;
    const int32_t serial = shown->mSerial;
    // A run nobody watches answers with the shown choice, as Return does.
    SetUnattendedAnswer(shown, 13);
    cAIRequester::RunModal(shown, 0);
    // A run ended by the program's quit request may leave the window: it must not point at this dialog any more.
    if (IsRequesterValid(shown) && shown->mSerial == serial) {
        // Deleting the window sends events too. With the user data cleared first, DialogCallback
        // answers them itself and this dialog isn't entered again.
        cAIRequester::SetUserData(shown, nullptr);
        cAIRequester::Delete(shown);
    }
    mWindow = nullptr;
}

// Redraws the selection from mState alone, so handlers change the state first and call this after.
// At most one option ends up selected, because each is compared with the single gadget for the
// mode.
void cLayerStretchDialog::ShowState() {
    if (mWindow == nullptr) {
        return;
    }
    const int32_t shown = OptionForMode(mState.mode);
    for (const int32_t id : {kStretchOption, kRepeatOption, kClearOption, kExposureOption, kCutOption}) {
        // A mode may belong to an option this variant lacks: with mode 4 stored for variant 1,
        // shown is gadget 40, which isn't there, and no option is selected.
        if (mWindow->HasGadget(id)) {
            cAIRequester::SelectGadget(mWindow, id, id == shown);
        }
    }
    cAIRequester::SelectGadget(mWindow, kInterpolateToggle, mState.interpolate != 0);
    if (mWindow->HasGadget(kRepeatButton)) {
        mWindow->SetGadgetTextIfChanged(kRepeatButton, LocalizedText(RepeatLabelText(mState.repeatKind)));
    }
}

// The repeat kinds by name, the present one checked; a chosen one becomes the kind and its mode.
void cLayerStretchDialog::ChooseRepeatKind() {
    cWStringList names;
    for (uint32_t kind = 0; kind < 4; ++kind) {
        names.Append(LocalizedText(kRepeatKindItems + kind));
    }
    const cPointerArray icons;
    const int32_t chosen = PopupNameList(names, icons, mState.repeatKind);
    // An answer outside 0..3 changes neither kind nor mode. A valid one also switches to the
    // repeat option: choosing kind 3 while the mode is 5 makes the mode 7.
    if (chosen >= 0 && chosen < 4) {
        mState.repeatKind = chosen;
        mState.mode = LayerStretchRepeatMode(chosen);
    }
    ShowState();
}

// Only ends the modal loop; the window still exists until Open deletes it. The result is separate
// from the mode, so a cancel answers -1 while the last chosen mode remains to be stored.
void cLayerStretchDialog::Close(int32_t result) {
    mState.result = result;
    if (mWindow != nullptr) {
        cAIRequester::EndModal(mWindow);
    }
}

int64_t cLayerStretchDialog::HandleEvent(uint32_t code, void* data) {
    // The cast is made for every event, but data is a pointer event only for the gadget events.
    // The typed keys case casts data to its own type instead.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleting:
        // From here on ShowState and Close find no window and leave the gadgets and the modal loop
        // alone.
        mWindow = nullptr;
        break;
    case kEventGadgetDown:
        // The list opens on the press. The release of the same button later falls to the default
        // case below and changes nothing.
        if (pointer != nullptr && pointer->gadget == kRepeatButton) {
            ChooseRepeatKind();
        }
        break;
    case kEventGadgetUp:
        if (pointer == nullptr) {
            break;
        }
        switch (pointer->gadget) {
        case kInterpolateToggle:
            // The toggle also selects the stretch option, whatever was chosen before: with mode 5
            // and interpolate 1, a click gives interpolate 0 and mode 1.
            mState.interpolate = mState.interpolate != 0 ? 0 : 1;
            mState.mode = StretchMode(mState.interpolate);
            break;
        case kStretchOption:
            mState.mode = StretchMode(mState.interpolate);
            break;
        case kRepeatOption:
            // Uses the kind last chosen, so going to another option and back keeps it.
            mState.mode = LayerStretchRepeatMode(mState.repeatKind);
            break;
        case kClearOption:
            mState.mode = kModeClear;
            break;
        case kExposureOption:
            mState.mode = kModeExposure;
            break;
        case kCutOption:
            mState.mode = kModeCut;
            break;
        case kOk:
            // Answers the current mode as it stands, even one that no option shows.
            Close(mState.mode);
            return 1;
        case kCancel:
            Close(-1);
            return 1;
        default:
            return 1;
        }
        ShowState();
        break;
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed != nullptr && typed->text.Length() > 0) {
            // Only the first character counts: 13 (Return) acts as OK and 27 (Escape) as Cancel.
            // Other keys are ignored.
            const char16_t first = typed->text.Text()[0];
            if (first == 13) {
                Close(mState.mode);
            } else if (first == 27) {
                Close(-1);
            }
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// The variant is checked before loading, so an unknown one never reaches the stored settings.
int32_t RunLayerStretchDialog(int32_t variant) {
    if (variant != 0 && variant != 1) {
        return -1;
    }
    cLayerStretchState state;
    LoadLayerStretchSettings(variant, state);
    cLayerStretchDialog dialog(variant, state);
    dialog.Open();
    // The dialog edits its own copy, so the choices must be read from GetState; the local state
    // still holds what was loaded.
    SaveLayerStretchSettings(variant, dialog.GetState());
    return dialog.GetState().result;
}

namespace {

// The position of the name in the list (-1 when it is not there).
int32_t FindNameNoCase(const cWStringList& names, const cWString& name) {
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (names[i].EqualsNoCase(name)) {
            return i;
        }
    }
    return -1;
}

// The mode code of the list's entry with the name, up to the list's closing entry (-1 when none has it).
int32_t FindDrawingModeEntry(const cAIMenuItem* items, const cWString& name) {
    for (const cAIMenuItem* item = items; item != nullptr && item->label != nullptr; ++item) {
        // Entries with a negative id are skipped even if their label matches, which leaves -1 free
        // to mean not found.
        if (item->id >= 0 && item->label->EqualsNoCase(name)) {
            return item->id;
        }
    }
    return -1;
}

} // namespace

// The order of the searches decides when a name occurs more than once: blending modes come before
// drawing modes, and shown names before internal or script names.
int32_t FindBlendingModeByName(const cWString& name, bool& fromDrawingModes) {
    fromDrawingModes = false;
    const cValueArray<int32_t>& numbers = GetBlendingModeNumbers();
    // Both name lists run parallel to the numbers, so a position in either one picks the number. A
    // position past the end of the numbers counts as not found and the search goes on.
    for (const cWStringList* names : {&GetBlendingModeDisplayNames(), &GetBlendingModeNames()}) {
        const int32_t position = FindNameNoCase(*names, name);
        if (position >= 0 && position < numbers.Count()) {
            return numbers[position];
        }
    }
    // The casts give both pointers the same type, which the braced list needs for its element type
    // to be deduced.
    for (const cAIMenuItem* items : {const_cast<const cAIMenuItem*>(BuildDrawingModeMenu(false)),
                                     const_cast<const cAIMenuItem*>(GetDrawingModeScriptNames())}) {
        const int32_t code = FindDrawingModeEntry(items, name);
        // Code 0 is a valid find here. It returns 0 with fromDrawingModes true, while an unknown
        // name returns 0 with it false.
        if (code >= 0) {
            fromDrawingModes = true;
            return code;
        }
    }
    return 0;
}
