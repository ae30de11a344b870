// The package export of a custom panel from its menu: the settings dialog (unique name, display name, splash
// picture, licence, author, copyright and the package file), then the package written to the chosen file; and the
// same package packed in memory and sent to a share peer.
#include <algorithm>
#include <memory>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/save_settings.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "panels/custom/custom_panel.h"
#include "panels/internal/panel_window.h"
#include "share/share_manager.h"
#include "share/share_user.h"

namespace {

constexpr uint32_t kPackageDialogFlags = 0x2000010;
// Rows are 17 high and set 19 apart, which leaves a gap of 2 between neighbours.
constexpr int32_t kPackageRow = 17;
constexpr int32_t kPackagePitch = 19;
constexpr int32_t kPackageLabelWidth = 150;
constexpr int32_t kPackageButtonWidth = 50;
// In BuildPackageDialog a row's label has the identifier just below its field, and its button, if
// it has one, the identifier just above: 1006, 1007 and 1008 for the licence.
constexpr int32_t kPackageUniqueField = 1001;
constexpr int32_t kPackageNameField = 1003;
constexpr int32_t kPackageSplashField = 1005;
constexpr int32_t kPackageLicenceField = 1007;
constexpr int32_t kPackageLicenceButton = 1008;
constexpr int32_t kPackageAuthorField = 1010;
constexpr int32_t kPackageCopyrightField = 1012;
constexpr int32_t kPackageSaveField = 1014;
constexpr int32_t kPackageSaveButton = 1015;
constexpr int32_t kPackageOk = 3000;
constexpr int32_t kPackageCancel = 3001;
constexpr uint32_t kTextPackageFailed = 151001;

// What the event function needs to know of the dialog in progress. The settings belong to the
// caller of EditExportSettings and are null while no dialog runs; confirmed turns true only when
// OK passes its checks.
struct cPackageDialogRun {
    cCustomPanelExportSettings* settings = nullptr;
    bool confirmed = false;
};
cPackageDialogRun gPackageRun;

// A path whose text is a lone slash is shown as an empty field.
cWString PathText(const cFilePath& path) {
    const cWString text = path.GetText();
    return text == cWString(u"/") ? cWString() : text;
}

// The unique name also becomes a folder name inside the package, so it must not contain path
// separators. Each one turns into a single dash: "Ink/Blue\Set" becomes "Ink-Blue-Set".
cWString NoSlashes(cWString text) {
    text.ReplaceAll(u"/", 1, u"-", 1);
    text.ReplaceAll(u"\\", 1, u"-", 1);
    return text;
}

// Kinds 1 to 4 take the consecutive texts 151015 to 151018, so kind 3 shows 151017. A kind outside
// that range shows asterisks instead of reading a text that belongs to something else.
void ShowSplashKind(cAIRequester* window, int32_t kind) {
    const cWString label = kind >= 1 && kind <= 4 ? Text(151015 + uint32_t(kind - 1)) : cWString(u"*****");
    window->SetGadgetTextIfChanged(kPackageSplashField, label);
}

// Lets the user pick a file for one of the path fields, starting from the path the field holds
// now. Mode 0 picks a file to write and asks before overwriting, mode 1 picks one to read. Leaving
// the chooser or declining keeps the field's old text.
void ChoosePackagePath(cAIRequester* window, int32_t field, const char16_t* pattern, int32_t openMode,
                       const char16_t* extension) {
    cFileBrowser& browser = GetMainFileBrowser();
    browser.SetPattern(cWString(pattern), cWString(pattern));
    browser.SetDirectory(cAIRequester::GetGadgetText(window, field));
    if (!browser.Run(openMode))
        return;
    cFilePath chosen(browser.GetPath());
    if (openMode == 0 && ConfirmOverwrite(chosen)) // true: the user declined
        return;
    // A name typed without an extension gets the right one here: "chosen" becomes "chosen.crvx"
    // for the package field.
    chosen.SetExtensionName(extension);
    // Into the field itself: the dialog's OK reads the paths from the fields.
    cAIRequester::SetStringGadgetText(window, field, chosen.GetText());
}

// Moves the field texts into the caller's settings, then checks them. The settings are filled
// first, so they hold the new texts even when a check refuses and the dialog stays open. Only the
// first failed check gives a warning.
void ConfirmPackageDialog(cAIRequester* window) {
    cCustomPanelExportSettings& settings = *gPackageRun.settings;
    settings.uniqueName = NoSlashes(cAIRequester::GetGadgetText(window, kPackageUniqueField));
    settings.name = cAIRequester::GetGadgetText(window, kPackageNameField);
    settings.licenceFile = cFilePath(cAIRequester::GetGadgetText(window, kPackageLicenceField));
    settings.author = cAIRequester::GetGadgetText(window, kPackageAuthorField);
    settings.copyright = cAIRequester::GetGadgetText(window, kPackageCopyrightField);
    settings.savePath = cFilePath(cAIRequester::GetGadgetText(window, kPackageSaveField));
    // The licence is optional, so an empty path passes. Existing is all that is asked here; a path
    // that exists but cannot be read, such as a folder, fails later in the export.
    if (settings.licenceFile.GetComponentCount() > 0 && !settings.licenceFile.Exists())
        nBase::nUserInteraction::WarningDefaultButton(Text(100151035));
    else if (settings.uniqueName.IsEmpty())
        nBase::nUserInteraction::WarningDefaultButton(Text(11051059));
    else if (settings.savePath.GetComponentCount() == 0)
        nBase::nUserInteraction::WarningDefaultButton(Text(11051060));
    else {
        // This is the only place that makes EditExportSettings answer 0; Cancel and the close
        // request end the loop with the flag still false.
        gPackageRun.confirmed = true;
        cAIRequester::EndModal(window);
    }
}

int64_t PackageDialogEvents(cAIRequester* window, uint32_t code, void* data) {
    // The window is created with this function before EditExportSettings sets the run, so an event
    // may arrive when there are no settings to work on.
    if (gPackageRun.settings == nullptr)
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventPressed:
        // The splash field is a value field that works as a pop-up: it reacts to the press, while
        // the buttons below react to the release.
        if (pointer != nullptr && pointer->gadget == kPackageSplashField) {
            cAIMenu menu;
            // The kinds serve as the item values, so the menu's answer can be stored as the new
            // kind directly. The position passed to the pop-up counts from 0, hence the kind less
            // one.
            for (int32_t kind = 1; kind <= 4; ++kind)
                menu.AddItem(Text(151015 + uint32_t(kind - 1)), kind,
                             kind == gPackageRun.settings->splashKind ? kMenuItemMarked : 0, nullptr, nullptr);
            const int32_t chosen = cAIMenu::PopupAtGadget(&menu, gPackageRun.settings->splashKind - 1, kMenuBelow,
                                                          window, kPackageSplashField);
            // Any other answer means that no kind was picked, and the current one stays.
            if (chosen >= 1 && chosen <= 4) {
                gPackageRun.settings->splashKind = chosen;
                ShowSplashKind(window, chosen);
            }
        }
        return 1;
    case kEventReleased:
        if (pointer == nullptr)
            return 1;
        // When the edit of the unique name ends, the field shows the name as it will be kept.
        // ConfirmPackageDialog replaces the slashes again, since it reads the field for itself.
        if (pointer->gadget == kPackageUniqueField)
            cAIRequester::SetStringGadgetText(window, kPackageUniqueField,
                                              NoSlashes(cAIRequester::GetGadgetText(window, kPackageUniqueField)));
        else if (pointer->gadget == kPackageLicenceButton)
            ChoosePackagePath(window, kPackageLicenceField, u"*.txt", 1, u"txt");
        else if (pointer->gadget == kPackageSaveButton)
            ChoosePackagePath(window, kPackageSaveField, u"*.crvx", 0, u"crvx");
        else if (pointer->gadget == kPackageOk)
            ConfirmPackageDialog(window);
        else if (pointer->gadget == kPackageCancel)
            cAIRequester::EndModal(window);
        return 1;
    case kEventCloseAsked:
        cAIRequester::EndModal(window);
        return 0;
    default:
        return 1;
    }
}

// Lays the dialog out from top to bottom. The seven rows take 7 x 19 + 4 = 137, so the buttons
// start at 141 and end at 158 below the top. The window height of 163 in EditExportSettings is
// fixed and has to grow with any added row.
void BuildPackageDialog(cAIRequester* window, const cCustomPanelExportSettings& settings) {
    const cIntRect r = window->GetRect(3);
    const int32_t fieldX = r.x + kPackageLabelWidth + 3;
    // The 6 is a gap of 3 on either side of the field. With a width of 500 the field gets 294 and
    // runs from 153 to 447, and the button starts at 450.
    const int32_t fieldWidth = std::max(r.width - kPackageLabelWidth - kPackageButtonWidth - 6, 10);
    const int32_t buttonX = r.x + r.width - kPackageButtonWidth;
    int32_t y = r.y;
    // Adds one row and moves y down for the next, so the order of the calls is the order on
    // screen. A button identifier of 0 means no button, and the field then reaches the right edge.
    // The last argument is extra space below the row, used to set groups apart.
    const auto row = [&](int32_t label, uint32_t text, uint32_t help, int32_t field, const cWString& value,
                         bool valueField, int32_t button, uint32_t buttonText, uint32_t buttonHelp, int32_t after) {
        window->AddTextAligned(label, cIntRect{false, r.x, y, kPackageLabelWidth, kPackageRow}, Text(text),
                               kAlignLeft);
        window->SetGadgetHelp(label, Text(help), cWString());
        const cIntRect place{false, fieldX, y, button != 0 ? fieldWidth : r.x + r.width - fieldX, kPackageRow};
        if (valueField)
            window->AddValueField(field, place, value);
        else
            window->AddStringGadget(field, place, value);
        window->SetGadgetHelp(field, Text(help), cWString());
        if (button != 0) {
            window->AddButton(button, cIntRect{false, buttonX, y, kPackageButtonWidth, kPackageRow}, Text(buttonText),
                              0);
            window->SetGadgetHelp(button, Text(buttonHelp), cWString());
        }
        y += kPackagePitch + after;
    };
    row(1000, 151010, 151050, kPackageUniqueField, settings.uniqueName, false, 0, 0, 0, 0);
    row(1002, 151012, 151051, kPackageNameField, settings.name, false, 0, 0, 0, 0);
    row(1004, 151014, 151052, kPackageSplashField, cWString(), true, 0, 0, 0, 2);
    row(1006, 151025, 151053, kPackageLicenceField, PathText(settings.licenceFile), false, kPackageLicenceButton,
        151027, 151054, 0);
    row(1009, 151028, 151055, kPackageAuthorField, settings.author, false, 0, 0, 0, 0);
    row(1011, 151030, 151056, kPackageCopyrightField, settings.copyright, false, 0, 0, 0, 2);
    row(1013, 151032, 151057, kPackageSaveField, PathText(settings.savePath), false, kPackageSaveButton, 151034,
        151058, 0);
    // The splash row was added with an empty value; its label is filled in here, once the gadget
    // exists.
    ShowSplashKind(window, settings.splashKind);
    window->AddSeparator(2000, 0, cIntRect{false, r.x, y, r.width, 2}, cWString());
    y += 4;
    window->AddActionButton(kPackageOk, cIntRect{false, r.x, y, 75, kPackageRow}, Text(1005));
    window->AddActionButton(kPackageCancel, cIntRect{false, r.x + r.width - 75, y, 75, kPackageRow}, Text(1006));
}

// The picture the splash choice names: the current clip's display image, the custom brush's current frame, or the
// panel's window; null for none.
std::unique_ptr<cRGBABlock> SplashPicture(const cCustomPanel* panel, int32_t kind) {
    // Kind 1 and unknown kinds match no branch and leave this null, which gives a package without
    // a splash picture.
    const cRGBABlock* source = nullptr;
    if (kind == 2) {
        if (cMultiProject* clip = GetCurrentProject())
            source = clip->GetDisplayBuffer();
    } else if (kind == 3) {
        source = GetCustomBrushFrame(GetContextCustomBrush(), -1);
    } else if (kind == 4 && panel->window != nullptr) {
        source = panel->window->mBackBuffer;
    }
    if (source == nullptr || !source->HasPixels())
        return nullptr;
    // The source stays with its clip, brush or window; the caller gets a copy of its own. If the
    // copy has no pixels, the result is null and the package is simply written without a picture.
    auto copy = std::make_unique<cRGBABlock>(source->Width(), source->Height());
    if (!copy->HasPixels())
        return nullptr;
    cRGBABlock::CopyPixelsTo(source, copy.get());
    return copy;
}

} // namespace

// Runs the dialog on the given settings and returns 0 for OK, "canc" when it was left otherwise,
// or " mem" when the window could not be made. The settings are edited in place, and a picked
// splash kind stays even after Cancel.
int32_t EditExportSettings(cCustomPanelExportSettings& settings) {
    cAIRequester* window = CreateRequesterWithOptions(cIntRect{false, 0, 0, 500, 163}, kPackageDialogFlags,
                                                      GetLocalizedText(151000), PackageDialogEvents, 0, -2);
    if (window == nullptr)
        return FourCC(" mem");
    // Kept and put back at the end, so that a dialog opened while another one runs does not take
    // away the outer one's settings.
    const cPackageDialogRun outer = gPackageRun;
    gPackageRun = cPackageDialogRun{&settings, false};
    BuildPackageDialog(window, settings);
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // The window may have been deleted during the loop and its address taken by another. The
    // serial noted before the loop shows that this is still the same window.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    const bool confirmed = gPackageRun.confirmed;
    gPackageRun = outer;
    return confirmed ? 0 : FourCC("canc");
}

// The dialog edits the panel's own settings, so they serve as the starting values next time and
// are what SendCustomPanel uses.
void ExportCustomPanelWithDialog(cCustomPanel* panel) {
    if (panel == nullptr || EditExportSettings(panel->exportSettings) != 0)
        return;
    const cCustomPanelExportSettings& settings = panel->exportSettings;
    // ConfirmOverwrite answers true when the user declines, so this leaves quietly, without a
    // warning.
    if (settings.savePath.GetComponentCount() == 0 || ConfirmOverwrite(settings.savePath))
        return;
    // The package is written beside the target and replaces it only when complete: a failed export leaves the
    // package that was there.
    cSafeSaveFile target;
    cFileBasic file;
    // The target has to be opened first, because the package is written to the temporary path it
    // provides.
    if (!target.Open(settings.savePath) ||
        file.OpenWrite(cFilePath(MultiByteToWString(target.TemporaryPath().c_str(), 1))) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextPackageFailed));
        return;
    }
    const std::unique_ptr<cRGBABlock> splash = SplashPicture(panel, settings.splashKind);
    const bool written = ExportCustomPanelPackage(panel, file, settings, splash.get()) == 0;
    // The order matters: the file is closed in every case, even after a failed export, and Commit
    // is reached only when both the writing and the closing succeeded.
    if (file.Close() != 0 || !written || !target.Commit()) {
        target.Discard();
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextPackageFailed));
    }
}

// Packs the panel in memory with its stored export settings, without a dialog. The user is held by
// a reference for the whole call, so each way out from here on must release it.
int32_t SendCustomPanel(cCustomPanel* panel, cShareUser* user) {
    if (panel == nullptr || user == nullptr)
        return FourCC("!fnd");
    user->AddRef();
    auto* file = new (std::nothrow) cFileCache();
    if (file == nullptr) {
        nBase::cRefCountObject::Release(user);
        return FourCC("aloc");
    }
    file->SetMode(2);
    const cCustomPanelExportSettings& settings = panel->exportSettings;
    const std::unique_ptr<cRGBABlock> splash = SplashPicture(panel, settings.splashKind);
    int32_t result = ExportCustomPanelPackage(panel, *file, settings, splash.get());
    // The share manager has not been given the file yet, so it is deleted here. After SendFile it
    // must not be touched again.
    if (result != 0) {
        delete file;
        nBase::cRefCountObject::Release(user);
        return result;
    }
    // The job takes the file over, whatever it answers.
    result = cShareManager::Get()->SendFile(user, file, panel->name, kShareKindPackage);
    nBase::cRefCountObject::Release(user);
    return result;
}

int32_t SendCustomPanelToPeer(cCustomPanel* panel, const cGUID& user) {
    cShareUser* peer = nullptr;
    {
        // The lock covers only the look-up. The reference is taken while it is still held, so the
        // peer cannot go away before the package is sent, and the packing does not keep the share
        // manager locked.
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        peer = cShareManager::Get()->FindUser(user);
        if (peer != nullptr)
            peer->AddRef();
    }
    if (peer == nullptr)
        return FourCC("!fnd");
    const int32_t result = SendCustomPanel(panel, peer);
    nBase::cRefCountObject::Release(peer);
    return result;
}

// The answer tells only whether the panel was found; the result of the sending itself is dropped.
int32_t SendCustomPanelById(cShareUser* user, const cGUID& panelId) {
    if (user == nullptr)
        return FourCC("!fnd");
    user->AddRef();
    cCustomPanel* panel = FindCustomPanel(panelId);
    if (panel != nullptr)
        (void)SendCustomPanel(panel, user);
    nBase::cRefCountObject::Release(user);
    return panel != nullptr ? 0 : FourCC("!fnd");
}

// Replaces whatever the list held. Each entry carries the panel's identifier, by which
// SendCustomPanelById finds the panel again; the 16 is only room reserved in advance, not a limit.
void ListCustomPanelsForSharing(std::vector<cCustomPanelShareEntry>& out) {
    out.clear();
    out.reserve(16);
    for (const cCustomPanel* panel : CustomPanelList())
        out.push_back(cCustomPanelShareEntry{panel->name, panel->id});
}
