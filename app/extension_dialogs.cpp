#include "app/extension_dialogs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/extension_package.h"
#include "app/requester_ids.h"
#include "config/localisation.h"
#include "formats/image_files.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/geometry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "platform/file_io.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

using nRequesterIds::kEventDeleting;
using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;
// Both scroll events bring a cAIScrollEvent instead of the cAIPointerEvent of a gadget event, so
// GadgetOf has to tell them apart by number before it casts.
constexpr uint32_t kEventScrolled = 213;
constexpr uint32_t kEventScrolledTo = 214;

using nRequesterIds::kDialogFlags;
using nRequesterIds::kDialogLevel;
using nRequesterIds::kTextCancel;
using nRequesterIds::kTextOk;

// --- the selection dialog ---

constexpr uint32_t kTextSelectionTitle = 70000;
constexpr uint32_t kTextSelectAll = 70001;
constexpr uint32_t kTextDeselectAll = 70002;
constexpr uint32_t kTextReinstall = 70005;
constexpr uint32_t kTextReinstallHelp = 70006;
constexpr uint32_t kTextOtherPlatform = 70021;
constexpr uint32_t kTextSelectDependencies = 70022;
constexpr uint32_t kTextDeselectDependents = 70023;

constexpr int32_t kGadgetOk = 1000;
constexpr int32_t kGadgetCancel = 1001;
constexpr int32_t kGadgetReinstall = 1003;
constexpr int32_t kGadgetReinstallLabel = 1004;
constexpr int32_t kGadgetSelectAll = 1005;
constexpr int32_t kGadgetDeselectAll = 1006;
constexpr int32_t kGadgetItemList = 1007;
constexpr int32_t kGadgetScroller = 1008;
constexpr int32_t kGadgetDescription = 100;
// Row i has its toggle at kRowBox + i and its label at kRowLabel + i: item 3 is 10003 and 20003.
// The handlers take 10000 to 19999 as toggles, so more than 10000 rows would run into the label
// ids.
constexpr int32_t kRowBox = 10000;
constexpr int32_t kRowLabel = 20000;
// A row of 17 units and a gap of 2. The list's 286 units show 15 rows (15 * 19 = 285).
constexpr int32_t kSelectionRowPitch = 19;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kListHeight = 286;
constexpr int32_t kScrollerWidth = 17;

// State of the running selection dialog, kept outside the window because the callbacks are plain
// functions. RunSelectionDialog resets it before and after a run, so two such dialogs cannot be
// open at once.
struct cSelectionState {
    cAIRequester* window = nullptr;
    cAIRequester* list = nullptr;
    // Becomes true through OK alone; closing the window or Cancel gives false.
    bool result = false;
    int32_t offset = 0; // how far the rows are scrolled up
};
cSelectionState gSelection;

int32_t ItemCount() {
    return LoadExtension::RunItems().Count();
}

// The items' mSelected flags are the truth and the toggles follow them. All rows are set, not just
// the clicked one, since a change may have carried dependencies or dependents with it.
void RefreshRows() {
    if (gSelection.list == nullptr)
        return;
    for (int32_t k = 0; k < ItemCount(); ++k)
        cAIRequester::SelectGadget(gSelection.list, kRowBox + k, LoadExtension::RunItem(k)->mSelected);
}

// The result is stored before the modal loop is told to end, because RunSelectionDialog reads it
// once RunModal returns.
void EndSelection(bool result) {
    gSelection.result = result;
    if (gSelection.window != nullptr)
        cAIRequester::EndModal(gSelection.window);
}

// Unlike ToggleItem this asks nothing: dependencies are selected, or dependents deselected, along
// with each item. Items that are not selectable keep the state they have, in both directions.
void SelectEveryItem(bool select) {
    for (int32_t i = 0; i < ItemCount(); ++i) {
        cExtensionItem* item = LoadExtension::RunItem(i);
        // Also passes over items that an earlier turn of the loop has already switched as a
        // dependency or dependent.
        if (item->mSelected == select || !item->IsSelectable())
            continue;
        if (select && !item->DependenciesSelected())
            item->SelectDependencies();
        if (!select && !item->DependentsDeselected())
            item->DeselectDependents();
        item->mSelected = select;
    }
    if (ItemCount() > 0)
        RefreshRows();
}

// ScrollGadgets takes a distance, not a position: going from offset 19 to 57 moves the rows by 19
// - 57 = -38, that is, up. The stored offset must therefore always match where the rows stand.
void ScrollRowsTo(int32_t offset) {
    if (gSelection.list == nullptr || offset == gSelection.offset)
        return;
    // The id range 10000 to 29999 takes in toggles and labels alike, so the two halves of a row
    // move together.
    gSelection.list->ScrollGadgets(0, gSelection.offset - offset, kRowBox, kRowLabel + 9999);
    gSelection.offset = offset;
    gSelection.list->Redraw();
}

// The gadget an event is about; -1, which is no gadget's id here, when the event brings no data.
int32_t GadgetOf(uint32_t event, void* data) {
    if (data == nullptr)
        return -1;
    if (event == kEventScrolled || event == kEventScrolledTo)
        return static_cast<cAIScrollEvent*>(data)->gadget;
    return static_cast<cAIPointerEvent*>(data)->gadget;
}

// --- the licence dialog ---

constexpr uint32_t kTextLicenseTitle = 70100;
constexpr uint32_t kTextLicenseLabel = 70102;
constexpr uint32_t kTextLicenseLabelHelp = 70103;
constexpr uint32_t kTextAccept = 70104;
constexpr uint32_t kTextAcceptHelp = 70105;
constexpr uint32_t kTextAuthor = 70106;
constexpr uint32_t kTextAuthorHelp = 70107;
constexpr uint32_t kTextCopyright = 70108;
constexpr uint32_t kTextCopyrightHelp = 70109;
constexpr uint32_t kTextLicenseOk = 70114;
constexpr uint32_t kTextLicenseOkHelp = 70115;
constexpr uint32_t kTextMustAccept = 70116;

// These ids overlap those of the selection dialog (1000 is its OK button). They belong to a
// different window with its own callback, so they need to be unique only within the licence
// dialog.
constexpr int32_t kGadgetSplash = 1000;
constexpr int32_t kGadgetLicenseLabel = 2000;
constexpr int32_t kGadgetLicenseBody = 2001;
constexpr int32_t kGadgetAccept = 2002;
constexpr int32_t kGadgetAcceptLabel = 2003;
constexpr int32_t kGadgetAuthor = 3000;
constexpr int32_t kGadgetCopyright = 3001;
constexpr int32_t kGadgetLicenseOk = 9000;
constexpr int32_t kGadgetLicenseCancel = 9001;
constexpr int32_t kLicenseWidth = 500;

// The package file of the user's language, else the English one: "/<folder>/<language>/<name>".
cFileInterface* OpenLanguageFile(cFileSystemInterface* package, const char16_t* folder, const char16_t* name,
                                 cFilePath* found) {
    // With English as the user's language the same path is simply tried twice before giving up.
    for (const cWString& language : {GetLanguageName(), cWString(u"english")}) {
        cFilePath path(cWString(u"/") + folder, package);
        path.AppendComponent(language);
        path.AppendComponent(cWString(name));
        if (cFileInterface* file = package->Open(path, 1)) {
            // Set on success only, so that the caller learns which of the two languages was found.
            if (found != nullptr)
                *found = path;
            // The caller owns the open file; both callers here put it in a unique_ptr.
            return file;
        }
    }
    return nullptr;
}

} // namespace

namespace LoadExtension {

// Switches one item, asking first when others would have to change with it. Answering no leaves
// everything as it was.
void ToggleItem(int32_t index) {
    // The handlers accept the whole span of 10000 toggle ids, so an index past the last item is
    // turned away here.
    if (index < 0 || index >= ItemCount())
        return;
    cExtensionItem* item = RunItem(index);
    if (!item->IsSelectable()) {
        nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextOtherPlatform));
    } else if (item->mSelected) {
        // An item that selected ones still depend on cannot go alone: the user agrees to deselect
        // those too, or it stays selected.
        if (item->DependentsDeselected()) {
            item->mSelected = false;
        } else if (nBase::nUserInteraction::AskYesNoDefault(LocalizedText(kTextDeselectDependents))) {
            item->DeselectDependents();
            item->mSelected = false;
        }
    } else {
        // The mirror case: an item is selected together with what it depends on, or not at all.
        if (item->DependenciesSelected()) {
            item->mSelected = true;
        } else if (nBase::nUserInteraction::AskYesNoDefault(LocalizedText(kTextSelectDependencies))) {
            item->SelectDependencies();
            item->mSelected = true;
        }
    }
    // Runs after a refusal as well, which sets the clicked toggle to the item's unchanged state.
    RefreshRows();
}

// Callback of the inner list area that holds the rows; it turns a toggle's id back into the item's
// index.
int64_t OnItemListEvent(cAIRequester* requester, uint32_t event, void* data) {
    (void)requester;
    if (event == kEventGadgetUp) {
        const int32_t gadget = GadgetOf(event, data);
        if (gadget >= kRowBox && gadget < kRowBox + 10000)
            ToggleItem(gadget - kRowBox);
    }
    return 1;
}

int64_t OnSelectionDialogEvent(cAIRequester* requester, uint32_t event, void* data) {
    // Events that arrive while the window is still being created are dropped here, because
    // gSelection.window is set only after creation; so are those that follow its deletion.
    if (requester != gSelection.window)
        return 1;
    const int32_t gadget = GadgetOf(event, data);
    switch (event) {
    case kEventDeleting:
        // The close box leaves the result as it was (false unless OK ended the run).
        gSelection.window = nullptr;
        // With both pointers cleared, RefreshRows, ScrollRowsTo and EndSelection leave the
        // vanishing window alone.
        gSelection.list = nullptr;
        break;
    case kEventGadgetUp:
        switch (gadget) {
        case kGadgetOk:
            EndSelection(true);
            break;
        case kGadgetCancel:
            EndSelection(false);
            break;
        case kGadgetReinstall:
            // The flag changes at once, as do the items' selections. Cancel does not put them
            // back; it only makes the dialog return false, so the caller has to go by that result.
            ReinstallFlag() = !ReinstallFlag();
            cAIRequester::SelectGadget(requester, kGadgetReinstall, ReinstallFlag());
            break;
        case kGadgetSelectAll:
            SelectEveryItem(true);
            break;
        case kGadgetDeselectAll:
            SelectEveryItem(false);
            break;
        default:
            if (gadget >= kRowBox && gadget < kRowBox + 10000)
                ToggleItem(gadget - kRowBox);
            break;
        }
        break;
    case kEventScrolled:
    case kEventScrolledTo:
        if (gadget == kGadgetScroller)
            ScrollRowsTo(static_cast<cAIScrollEvent*>(data)->unitsY);
        break;
    default:
        break;
    }
    return 1;
}

// Lets the user choose among the run's items; true only if OK ended the dialog. When no window can
// be created it returns false.
bool RunSelectionDialog(const cWString& description) {
    const bool hasDescription = !description.IsEmpty();
    // The description takes 106 units more (466 against 360): 100 of text, a gap of 2, and 4 for
    // the separator with its gap. A change to the layout below needs the same change here.
    cAIRequester* window =
        CreateRequesterWithOptions(cIntRect{false, 0, 0, 286, hasDescription ? 466 : 360}, kDialogFlags,
                                   LocalizedText(kTextSelectionTitle), OnSelectionDialogEvent, 0, kDialogLevel);
    if (window == nullptr)
        return false;
    // The window is entered before any gadget is added, so that the callback recognises it from
    // then on.
    gSelection = cSelectionState{};
    gSelection.window = window;
    const cIntRect area = window->GetRect(3);
    int32_t y = area.y;
    if (hasDescription) {
        window->AddMultiLineText(kGadgetDescription, cIntRect{false, area.x, y, area.width, 100}, description, false);
        y += 102;
        window->AddSeparator(200, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 4;
    }
    const int32_t listWidth = area.width - kScrollerWidth;
    gSelection.list = window->AddAreaWithCallbacks(kGadgetItemList, cIntRect{false, area.x, y, listWidth, kListHeight},
                                                   OnItemListEvent, nullptr);
    // The scroller counts in units, not rows: 20 items make 380 units seen through 286. An empty
    // list still gets a total of 1 rather than 0.
    window->AddScroller(kGadgetScroller, cIntRect{false, area.x + listWidth, y, kScrollerWidth, kListHeight}, true,
                        std::max(ItemCount() * kSelectionRowPitch, 1), kListHeight, 0);
    if (gSelection.list != nullptr) {
        for (int32_t i = 0; i < ItemCount(); ++i) {
            const cExtensionItem* item = RunItem(i);
            // Rows are placed relative to the list area, so they start at 0 and not at the
            // window's y.
            const int32_t rowY = i * kSelectionRowPitch;
            gSelection.list->AddToggleGadget(kRowBox + i, cIntRect{false, 0, rowY, 21, kRowHeight}, cWString(),
                                             item->mSelected);
            gSelection.list->AddText(kRowLabel + i, cIntRect{false, 24, rowY, listWidth - 24, kRowHeight},
                                     item->mDisplayName);
            gSelection.list->SetGadgetHelp(kRowBox + i, item->mTooltip, cWString());
            gSelection.list->SetGadgetHelp(kRowLabel + i, item->mTooltip, cWString());
        }
    }
    y += kListHeight + 2;
    window->AddToggleGadget(kGadgetReinstall, cIntRect{false, area.x, y, 21, kRowHeight}, cWString(), ReinstallFlag());
    window->AddText(kGadgetReinstallLabel, cIntRect{false, area.x + 24, y, area.width - 24, kRowHeight},
                    LocalizedText(kTextReinstall));
    window->SetGadgetHelp(kGadgetReinstall, LocalizedText(kTextReinstallHelp), cWString());
    window->SetGadgetHelp(kGadgetReinstallLabel, LocalizedText(kTextReinstallHelp), cWString());
    y += kSelectionRowPitch;
    window->AddSeparator(201, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
    y += 4;
    // The two buttons keep a gap of 2, and the right one takes up the odd unit: a width of 275
    // gives 136 units, the gap, then 137 units from 138 on.
    const int32_t half = area.width / 2;
    window->AddActionButton(kGadgetSelectAll, cIntRect{false, area.x, y, half - 1, kRowHeight},
                            LocalizedText(kTextSelectAll));
    window->AddActionButton(kGadgetDeselectAll,
                            cIntRect{false, area.x + half + 1, y, area.width - half - 1, kRowHeight},
                            LocalizedText(kTextDeselectAll));
    y += kSelectionRowPitch;
    window->AddSeparator(202, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
    y += 4;
    window->AddActionButton(kGadgetOk, cIntRect{false, area.x, y, half - 1, kRowHeight}, LocalizedText(kTextOk));
    window->AddActionButton(kGadgetCancel, cIntRect{false, area.x + half + 1, y, area.width - half - 1, kRowHeight},
                            LocalizedText(kTextCancel));

    gSelection.result = false;
    // The window may be deleted during the modal run and its address used for another one.
    // Comparing the serial as well as the pointer makes sure that only this window is deleted
    // below.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    // Copied out first, because the reset on the next line clears it.
    const bool result = gSelection.result;
    gSelection = cSelectionState{};
    return result;
}

// Returns 0 when the user confirms and FourCC("canc") otherwise, also when the window could not be
// created.
int32_t ShowLicense(cConfigFile& config, cFileSystemInterface* package) {
    cExtensionLicenseDialog dialog(config, package);
    return dialog.Run();
}

} // namespace LoadExtension

cExtensionLicenseDialog::cExtensionLicenseDialog(cConfigFile& config, cFileSystemInterface* package)
    : mConfig(config), mPackage(package) {}

cExtensionLicenseDialog::~cExtensionLicenseDialog() {
    // The window was given a clone of the picture, so this copy belongs to the dialog alone.
    delete mSplash;
}

// A licence file that opens counts as a licence even if it is empty, and the user must then accept
// it. Without a file the dialog leaves out the licence part and its toggle.
void cExtensionLicenseDialog::LoadLicenseText() {
    mHasLicense = false;
    std::unique_ptr<cFileInterface> file(OpenLanguageFile(mPackage, u"license", u"license.txt", nullptr));
    if (!file)
        return;
    mLicense = cWString();
    char buffer[4096];
    while (file->ReadLine(buffer, int32_t(sizeof buffer)) > 0)
        mLicense = mLicense + MultiByteToWString(buffer, 0);
    file->Close();
    mHasLicense = true;
}

// The picture is optional: any failure on the way leaves mHasSplash false, and the window is laid
// out without it.
void cExtensionLicenseDialog::LoadSplashScreen() {
    mHasSplash = false;
    cFilePath found;
    {
        // Opened merely to find out which language has the picture. The block closes the file
        // again before the copy is made from its path.
        std::unique_ptr<cFileInterface> file(OpenLanguageFile(mPackage, u"splashscreen", u"splashscreen.dip", &found));
        if (!file)
            return;
        file->Close();
    }
    // The image readers work on the system's files: the image is copied into a private folder of its own, never
    // under a fixed name in the shared temporary folder, and removed after reading.
    std::string folder;
    if (!nPlatform::CreateUniqueFolder(cFilePath(kSpecialFolderTemp).GetNarrowText(), folder))
        return;
    const cFilePath privateFolder(MultiByteToWString(folder.c_str(), 1));
    const cFilePath copy = cFilePath::CombineText(privateFolder, u"splashscreen.dip");
    if (cFilePath::CopyRecursive(found, copy)) {
        cRGBABlock* image = LoadImageFile(copy);
        if (image != nullptr) {
            // Frees the picture of an earlier load; it is replaced only once the new one has been
            // read.
            delete mSplash;
            mSplash = image;
            mHasSplash = true;
        }
    }
    // Reached whether or not the copy or the reading succeeded, so the folder does not stay
    // behind.
    privateFolder.DeleteWithShell(false);
}

int32_t cExtensionLicenseDialog::WindowHeight(bool author, bool copyright) const {
    int32_t height = mHasSplash ? std::max(mSplash->Height(), 100) + 32 : 26;
    if (mHasLicense)
        height += 194;
    if (author)
        height += 19;
    if (copyright)
        height += 19;
    if (author || copyright)
        height += 4;
    return height;
}

int32_t cExtensionLicenseDialog::Run() {
    const cWString global(u"GLOBAL");
    const cWString author = mConfig.GetString(global, cWString(u"author"), u"");
    const cWString copyright = mConfig.GetString(global, cWString(u"copyright"), u"");
    // Both loads come before the window is created, since WindowHeight depends on what they found.
    LoadSplashScreen();
    LoadLicenseText();
    mRequester = CreateRequesterWithOptions(
        cIntRect{false, 0, 0, kLicenseWidth, WindowHeight(!author.IsEmpty(), !copyright.IsEmpty())}, kDialogFlags,
        LocalizedText(kTextLicenseTitle), OnLicenseDialogEvent, 0, kDialogLevel);
    // Starts as cancelled, so a failed creation or the close box needs no handling of its own.
    mResult = FourCC("canc");
    if (mRequester == nullptr)
        return mResult;
    cAIRequester* window = mRequester;
    // Until this is set, OnLicenseDialogEvent finds no dialog and answers the window's events with
    // 1.
    cAIRequester::SetUserData(window, this);
    const cIntRect area = window->GetRect(3);
    int32_t y = area.y;
    if (mHasSplash) {
        // The same minimum of 100 as in WindowHeight; a lower picture still gets that much room.
        const int32_t height = std::max(mSplash->Height(), 100);
        window->AddText(kGadgetSplash, cIntRect{false, area.x, y, area.width, height}, cWString());
        cAIRequester::SetGadgetImage(window, kGadgetSplash, cRGBABlock::Clone(mSplash), 0);
        y += height + 2;
        window->AddSeparator(101, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 4;
    }
    if (mHasLicense) {
        window->AddText(kGadgetLicenseLabel, cIntRect{false, area.x, y, area.width, 17},
                        LocalizedText(kTextLicenseLabel));
        window->SetGadgetHelp(kGadgetLicenseLabel, LocalizedText(kTextLicenseLabelHelp), cWString());
        y += 19;
        window->AddMultiLineText(kGadgetLicenseBody, cIntRect{false, area.x, y, area.width, 150}, mLicense, false);
        y += 152;
        window->AddToggleGadget(kGadgetAccept, cIntRect{false, area.x, y, 21, 17}, cWString(), false);
        window->AddText(kGadgetAcceptLabel, cIntRect{false, area.x + 24, y, area.width - 24, 17},
                        LocalizedText(kTextAccept));
        window->SetGadgetHelp(kGadgetAccept, LocalizedText(kTextAcceptHelp), cWString());
        window->SetGadgetHelp(kGadgetAcceptLabel, LocalizedText(kTextAcceptHelp), cWString());
        y += 19;
        window->AddSeparator(102, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 4;
    }
    if (!author.IsEmpty()) {
        window->AddText(kGadgetAuthor, cIntRect{false, area.x, y, area.width, 17}, LocalizedText(kTextAuthor) + author);
        window->SetGadgetHelp(kGadgetAuthor, LocalizedText(kTextAuthorHelp), cWString());
        y += 19;
    }
    if (!copyright.IsEmpty()) {
        window->AddText(kGadgetCopyright, cIntRect{false, area.x, y, area.width, 17},
                        LocalizedText(kTextCopyright) + copyright);
        window->SetGadgetHelp(kGadgetCopyright, LocalizedText(kTextCopyrightHelp), cWString());
        y += 19;
    }
    // One separator serves both lines, which is why WindowHeight adds its 4 units once.
    if (!author.IsEmpty() || !copyright.IsEmpty()) {
        window->AddSeparator(103, 0, cIntRect{false, area.x, y, area.width, 2}, cWString());
        y += 4;
    }
    const int32_t half = area.width / 2;
    window->AddActionButton(kGadgetLicenseOk, cIntRect{false, area.x, y, half - 1, 17}, LocalizedText(kTextLicenseOk));
    window->SetGadgetHelp(kGadgetLicenseOk, LocalizedText(kTextLicenseOkHelp), cWString());
    window->AddActionButton(kGadgetLicenseCancel, cIntRect{false, area.x + half + 1, y, area.width - half - 1, 17},
                            LocalizedText(kTextCancel));
    // OK stays disabled until the accept toggle is on; with no licence to accept it is usable from
    // the start.
    if (mHasLicense)
        window->EnableGadget(kGadgetLicenseOk, 0);

    // The serial tells this window from a later one at the same address, as in RunSelectionDialog.
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // The window may outlive the run (a quit request): it must not point at this dialog any more.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    mRequester = nullptr;
    return mResult;
}

int64_t cExtensionLicenseDialog::OnEvent(cAIRequester* requester, uint32_t event, void* data) {
    // Shared by the OK button and the Return key. The key arrives even while the button is
    // disabled, so the acceptance is checked here again and a warning shown if it is missing.
    auto accept = [&] {
        if (mHasLicense && !mAcceptChecked) {
            nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextMustAccept));
            return;
        }
        if (requester->IsGadgetEnabled(kGadgetLicenseOk)) {
            mResult = 0;
            cAIRequester::EndModal(requester);
        }
    };
    auto cancel = [&] {
        mResult = FourCC("canc");
        cAIRequester::EndModal(requester);
    };
    switch (event) {
    case kEventDeleting:
        // Run holds its own copy of the pointer and checks its validity and serial after the loop,
        // so clearing the member here does not disturb it.
        mRequester = nullptr;
        break;
    case kEventGadgetUp: {
        const int32_t gadget = GadgetOf(event, data);
        if (gadget == kGadgetAccept) {
            // mAcceptChecked decides; the toggle's look and the OK button are both set from it so
            // that the three agree.
            const bool on = !mAcceptChecked;
            mAcceptChecked = on;
            cAIRequester::SelectGadget(requester, kGadgetAccept, on);
            requester->EnableGadget(kGadgetLicenseOk, on ? 1 : 0);
        } else if (gadget == kGadgetLicenseOk) {
            accept();
        } else if (gadget == kGadgetLicenseCancel) {
            cancel();
        }
        break;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed != nullptr && typed->text.Length() > 0) {
            // Character 13 is Return and 27 is Escape; only the first character of the typed text
            // is looked at.
            if (typed->text[0] == 13)
                accept();
            else if (typed->text[0] == 27)
                cancel();
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Passes the window's events on to the dialog object. The user data is null before Run sets it and
// after Run has cleared it, and such events are answered with 1 without touching a dialog.
int64_t OnLicenseDialogEvent(cAIRequester* requester, uint32_t event, void* data) {
    auto* dialog = static_cast<cExtensionLicenseDialog*>(cAIRequester::GetUserData(requester));
    return dialog != nullptr ? dialog->OnEvent(requester, event, data) : 1;
}
