/*
 * Opens the settings that belong to a saver id and stores what the user picks there. Once
 * installed as the hook, OpenSaverOptionsWindow sends an id to a popup of module options, to the
 * codec window built here, or to a dialog implemented elsewhere. The codec window keeps no state
 * of its own: its callback changes the media stream library's current codecs directly, and the
 * fields are refilled from the library. Those settings are therefore loaded before the window is
 * made and saved after it has gone.
 */
#include "app/saver_options_windows.h"

#include <memory>

#include "app/cineon_options_window.h"
#include "app/requester_ids.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "formats/dps_library.h"
#include "formats/modules/external_modules.h"
#include "formats/modules/saver_external.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "mediastream/media_stream_library.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

// A module offers at most this many options.
constexpr int32_t kMaxModuleOptions = 50;

// The codec window's gadgets and texts.
constexpr int32_t kClose = 1;
// Building the window and handling its events both rely on these numbers, so each must stay unique
// within the window.
constexpr int32_t kVideoLabel = 20;
constexpr int32_t kVideoField = 21;
constexpr int32_t kVideoSettings = 22;
constexpr int32_t kAudioLabel = 30;
constexpr int32_t kAudioField = 31;
constexpr int32_t kAudioSettings = 32;
constexpr int32_t kSaverSeparator = 100;

constexpr uint32_t kTextSaverTitle = 30700;
constexpr uint32_t kTextVideo = 30704;
constexpr uint32_t kTextAudio = 30705;
constexpr uint32_t kTextSettings = 30706;
constexpr uint32_t kHelpSettings = 30710;
constexpr uint32_t kTextClose = 1005;

constexpr int32_t kSaverWidth = 477;
constexpr int32_t kSaverHeight = 106;
constexpr int32_t kSaverLine = 17;
constexpr int32_t kLabelWidth = 100;
constexpr int32_t kSaverButtonWidth = 75;
constexpr uint32_t kSaverWindowFlags =
    cAIRequester::kCreateModal | cAIRequester::kCreateInFront | cAIRequester::kCreatePopupPosition;

using nRequesterIds::kEventGadgetDown;
using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;

struct cSaverDeleter {
    void operator()(cFileFormatSaver* saver) const { delete saver; }
};

// Gives PopupNameList the signature of tSaverOptionChooser, with an empty array for its second
// argument.
int32_t PopupOptionNames(const cWStringList& names, int32_t marked) {
    return PopupNameList(names, cPointerArray(), marked);
}

// The library answers null for an index without a codec; that becomes an empty string, so the
// field is blanked.
cWString CodecName(const char16_t* name) {
    return name != nullptr ? cWString(name) : cWString();
}

void ShowCodecNames(cAIRequester* window) {
    window->SetGadgetLabel(kVideoField, CodecName(GetMediaStreamVideoCodecName(GetMediaStreamVideoCodec())));
    window->SetGadgetLabel(kAudioField, CodecName(GetMediaStreamAudioCodecName(GetMediaStreamAudioCodec())));
}

// A popup of every codec name the library lists, each item carrying its index; a choice selects that codec.
void ChooseCodec(cAIRequester* window, bool video) {
    cAIMenu menu;
    {
        // The inner block ends the wait cursor before the menu opens, so it covers only the
        // listing of the codecs.
        nBase::nUserInteraction::cWaitCursor busy;
        // No count is asked for: the first null name ends the list, so indices run without gaps
        // and an item's number can go straight to the select call.
        for (int32_t i = 0;; ++i) {
            const char16_t* name = video ? GetMediaStreamVideoCodecName(i) : GetMediaStreamAudioCodecName(i);
            if (name == nullptr)
                break;
            menu.AddItem(cWString(name), i, kMenuItemNoSplit, nullptr, nullptr);
        }
    }
    const int32_t chosen = menu.Popup(video ? GetMediaStreamVideoCodec() : GetMediaStreamAudioCodec());
    // A negative result means nothing was picked; the codec and the shown names stay as they were.
    if (chosen < 0)
        return;
    if (video)
        SelectMediaStreamVideoCodec(chosen);
    else
        SelectMediaStreamAudioCodec(chosen);
    ShowCodecNames(window);
}

// Name fields react to the press, so their popup opens at once, while buttons wait for the
// release. The type behind data depends on the code, so it is cast only after the code is known
// and data is not null.
int64_t CodecWindowCallback(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEventGadgetDown && data != nullptr) {
        const int32_t gadget = static_cast<const cAIPointerEvent*>(data)->gadget;
        if (gadget == kVideoField || gadget == kAudioField)
            ChooseCodec(window, gadget == kVideoField);
    } else if (code == kEventGadgetUp && data != nullptr) {
        switch (static_cast<const cAIPointerEvent*>(data)->gadget) {
        case kClose:
            cAIRequester::EndModal(window);
            break;
        case kVideoSettings:
            ConfigureMediaStreamVideoCodec();
            break;
        case kAudioSettings:
            ConfigureMediaStreamAudioCodec();
            break;
        default:
            break;
        }
    } else if (code == kEventTypedKeys && data != nullptr) {
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        // Enter (13) and Escape (27) both just close the window. A codec choice takes effect when
        // it is made, so Escape does not take it back.
        if (text.Length() > 0 && (text.Text()[0] == 13 || text.Text()[0] == 27))
            cAIRequester::EndModal(window);
    }
    return 1;
}

} // namespace

bool ChooseSaverModuleOption(int32_t id, tSaverOptionChooser choose) {
    if (choose == nullptr)
        return false;
    // The saver is created only to question its module and is destroyed on every return; module
    // borrows from it and must not outlive it.
    std::unique_ptr<cFileFormatSaver, cSaverDeleter> saver(CreateSaver(id));
    // The cast gives null both when no saver was created and when the saver is of another kind, so
    // one test covers both.
    const auto* module = dynamic_cast<const cSaverExternal*>(saver.get());
    if (module == nullptr || !module->HasModule())
        return false;
    cWStringList names;
    module->GetOptionNames(names, kMaxModuleOptions);
    if (names.Count() == 0)
        return false;
    const int32_t chosen = choose(names, GetSaverModuleOption(module->GetOptionId()));
    // Checked before storing because the chooser is supplied by the caller: with 3 names only 0 to
    // 2 are accepted, and -1 counts as cancelled.
    if (chosen < 0 || chosen >= names.Count())
        return false;
    // The option is stored under the module's own option id, not under the saver id passed in,
    // matching the lookup above.
    SetSaverModuleOption(module->GetOptionId(), chosen);
    return true;
}

void ShowMediaStreamCodecDialog() {
    LoadMediaStreamCodecSettings();
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kSaverWidth, kSaverHeight}, kSaverWindowFlags,
                                           LocalizedText(kTextSaverTitle), CodecWindowCallback);
    if (window == nullptr) {
        SaveMediaStreamCodecSettings();
        return;
    }
    // Two rows of label, codec name and (for video) the settings button; the close button centred under a
    // separator at the bottom.
    const cIntRect area = window->GetRect(3);
    const int32_t fieldX = area.x + kLabelWidth + 4;
    // The field takes what the label, the button and two gaps of 4 leave: an area 470 wide gives
    // 470 - 100 - 4 - 75 - 4 = 287. The audio field has the same width, so both rows line up.
    const int32_t fieldWidth = area.width - kLabelWidth - 4 - kSaverButtonWidth - 4;
    const int32_t secondY = area.y + kSaverLine + 4;
    window->AddText(kVideoLabel, cIntRect{false, area.x, area.y, kLabelWidth, kSaverLine}, LocalizedText(kTextVideo));
    window->AddValueField(kVideoField, cIntRect{false, fieldX, area.y, fieldWidth, kSaverLine}, cWString());
    window->AddActionButton(
        kVideoSettings, cIntRect{false, area.x + area.width - kSaverButtonWidth, area.y, kSaverButtonWidth, kSaverLine},
        LocalizedText(kTextSettings));
    window->SetGadgetHelp(kVideoSettings, LocalizedText(kHelpSettings), cWString());
    window->AddText(kAudioLabel, cIntRect{false, area.x, secondY, kLabelWidth, kSaverLine}, LocalizedText(kTextAudio));
    window->AddValueField(kAudioField, cIntRect{false, fieldX, secondY, fieldWidth, kSaverLine}, cWString());
    const int32_t buttonY = area.y + area.height - kSaverLine;
    window->AddSeparator(kSaverSeparator, 0, cIntRect{false, area.x, buttonY - 5, area.width, 2}, cWString());
    window->AddActionButton(
        kClose, cIntRect{false, area.x + (area.width - kSaverButtonWidth) / 2, buttonY, kSaverButtonWidth, kSaverLine},
        LocalizedText(kTextClose));
    // Both fields were created empty; this fills them before the window starts to run.
    ShowCodecNames(window);
    // Taken before the modal loop, because the window may be deleted while it runs and a new
    // requester could then occupy the same address. Validity is tested first, so mSerial is never
    // read through a dead pointer, and the serial then proves it is still this window.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    SaveMediaStreamCodecSettings();
}

bool OpenSaverOptionsWindow(int32_t id) {
    // Both ends are included, so 101 ids count as external. For these the result is that of the
    // choice, so a cancelled popup also gives false; the branches below return true however their
    // window ended.
    if (id >= kFirstExternalSaverId && id <= kFirstExternalSaverId + 100)
        return ChooseSaverModuleOption(id, &PopupOptionNames);
    if (id == 1005 || id == 1011) {
        ShowMediaStreamCodecDialog();
        return true;
    }
    if (id == 13) {
        ShowCineonDialog();
        return true;
    }
    if (id == 1008) {
        // The board library shows its own settings for the current clip's picture.
        cMultiProject* clip = GetCurrentProject();
        const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
        // Without a current clip the library gets a null picture and 24.0 frames per second; a
        // clip without a storyboard still passes its picture, with the same 24.0.
        DpsConfig(clip != nullptr ? clip->GetDisplayBuffer() : nullptr,
                  document != nullptr ? document->GetFrameRate() : 24.0);
        return true;
    }
    return false;
}

void InstallSaverOptionsWindows() {
    SetSaverOptionsHook(&OpenSaverOptionsWindow);
}
