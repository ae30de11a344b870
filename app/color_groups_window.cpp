/*
 * Offers the colour groups of a set in a popup menu with colour swatches, and edits their names
 * and colours in a modal window. The window works on file-level edit copies: opening it fills them
 * from the set, picks and imports change them, and the set is written only after the modal run has
 * ended, according to the outcome the callback recorded. Swatch images are shared file-level state
 * too, so one menu's swatches exist at a time and must outlive the menu that shows them. Entry 0
 * appears in the menu but cannot be edited in the window.
 */
#include "app/color_groups_window.h"

#include "app/requester_ids.h"
#include "app/system_dialogs.h"
#include "document/color_groups.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kCount = cLayerColorGroups::kCount;

constexpr uint32_t kTextNoColorGroup = 10560300;
constexpr uint32_t kTextEditGroups = 60350;
constexpr uint32_t kTextGroupsTitle = 60351;
constexpr uint32_t kTextGroupHelp = 60352;
constexpr uint32_t kTextSetAsDefault = 60353;
constexpr uint32_t kTextMoreButton = 60354;
constexpr uint32_t kTextGroupsExport = 60355;
constexpr uint32_t kTextGroupsImport = 60356;
constexpr uint32_t kTextExportTitle = 60357;
constexpr uint32_t kTextImportTitle = 60358;
constexpr uint32_t kTextGroupsReset = 1303;

// Gadgets of the window: a swatch and a name field per group, then the separator and the buttons.
constexpr int32_t kSwatchBase = 1000;
// A gadget's id is its base plus the group index, so group 3 has swatch 1003 and field 2003. The
// callback subtracts the base to get the group back, so the two ranges and the button ids must not
// overlap.
constexpr int32_t kFieldBase = 2000;
constexpr int32_t kGroupsSeparator = 100;
constexpr int32_t kGroupsOk = 101;
constexpr int32_t kMore = 102;
constexpr int32_t kGroupsCancel = 104;

// Items of the window's menu.
constexpr int32_t kMenuReset = 1;
constexpr int32_t kMenuSetAsDefault = 2;
constexpr int32_t kMenuExport = 3;
constexpr int32_t kMenuImport = 4;

constexpr int32_t kGroupsWidth = 286;
constexpr int32_t kGroupsHeight = 258;
constexpr int32_t kGroupsRow = 17;
// Rows are 17 units high, which leaves a gap of 2 between them.
constexpr int32_t kGroupsRowPitch = 19;
constexpr int32_t kGroupsButtonWidth = 80;
constexpr int32_t kSwatchUnits = 14;
// Modal, dims what lies behind it, opens near the last click.
constexpr uint32_t kGroupsWindowFlags = cAIRequester::kCreateModal | cAIRequester::kCreatePopupPosition;
constexpr int32_t kWindowLevel = -2;

using nRequesterIds::kEventGadgetUp;
using nRequesterIds::kEventTypedKeys;
using nRequesterIds::kTextCancel;
using nRequesterIds::kTextNotWritten;
using nRequesterIds::kTextOk;

using nBase::nUserInteraction::LocalizedText;

// The swatches of the last menu fill, groups 1 to 12.
cRGBABlock* gSwatches[kCount] = {};

// The window's edit copies: what the swatches and fields show, written to the set only when the user confirms.
struct cEditCopies {
    // Indexed by group like the set itself; the window neither loads nor shows entry 0.
    uint32_t colors[kCount] = {};
    cWString names[kCount];
};
// Outlives each opening of the window, so whatever a cancelled run left here is overwritten when
// the window is next opened.
cEditCopies gEdit;

// Where the file questions start: the file chosen last in this run.
cWString gLastFile;

enum class eOutcome { kCancel, kApply, kSetAsDefault, kReset };

// One opening of the window, reached by its callback through the requester's user data.
struct cPanel {
    cLayerColorGroups* groups = nullptr;
    // Starting as cancel means that a run ending without any button, such as on a quit request,
    // leaves the set unchanged.
    eOutcome outcome = eOutcome::kCancel;
};

cPanel* GroupsPanelOf(cAIRequester* requester) {
    return static_cast<cPanel*>(cAIRequester::GetUserData(requester));
}

// Brings the gadgets in line with the edit copies after an import. Names typed into the fields but
// not yet confirmed are replaced, because typing alone does not reach the copies.
void ShowEditCopies(cAIRequester* requester) {
    for (int32_t group = 1; group < kCount; ++group) {
        requester->SetGadgetColor(kSwatchBase + group, gEdit.colors[group], 0);
        cAIRequester::SetStringGadgetText(requester, kFieldBase + group, gEdit.names[group]);
    }
}

// Ends the run; confirming outcomes take the fields' texts into the edit copies first.
void FinishGroupsRun(cAIRequester* requester, cPanel& panel, eOutcome outcome) {
    // Only names are collected here, as picked colours enter the copies at once. Cancel and reset
    // do not use the copies, so they skip this.
    if (outcome == eOutcome::kApply || outcome == eOutcome::kSetAsDefault) {
        for (int32_t group = 1; group < kCount; ++group)
            gEdit.names[group] = cAIRequester::GetGadgetText(requester, kFieldBase + group);
    }
    // The outcome goes into the opener's local variable, which is still there once the requester
    // is deleted. Callers must not touch the requester after this function returns.
    panel.outcome = outcome;
    cAIRequester::Delete(requester);
}

// The screen colour pick of one swatch: the swatch follows the colour under the pointer.
struct cPick {
    cAIRequester* requester = nullptr;
    int32_t gadget = 0;
    uint32_t color = 0;
};

// Called while the pointer is tracked. It changes only the pick and the gadget, so the edit copy
// keeps the old colour until the pick is accepted.
int32_t FollowPick(void* data, uint32_t color, int32_t state) {
    (void)state;
    auto* pick = static_cast<cPick*>(data);
    // Forces full opacity: 0x203040 under the pointer becomes 0xff203040.
    pick->color = color | 0xff000000u;
    pick->requester->SetGadgetColor(pick->gadget, pick->color, 0);
    return 1;
}

void PickSwatchColor(cAIRequester* requester, int32_t group) {
    cPick pick;
    pick.requester = requester;
    pick.gadget = kSwatchBase + group;
    // Starting from the present colour means a pick accepted before any colour was reported
    // changes nothing.
    pick.color = gEdit.colors[group];
    if (TrackPointerUntilClick(FollowPick, &pick) == 1)
        gEdit.colors[group] = pick.color;
    // Needed after an abandoned pick as well: the swatch has been following the pointer and must
    // return to the colour in the edit copy.
    requester->SetGadgetColor(pick.gadget, gEdit.colors[group], 0);
}

// The stored values of the set, not the edits, go to the file.
void ExportGroups(const cLayerColorGroups& groups) {
    cWString folder;
    cWString file = gLastFile;
    if (RunSystemSaveDialog(folder, file, LocalizedText(kTextExportTitle), nullptr, 0) != 1)
        return;
    // Remembered before writing, so the next question starts from this file even when the export
    // fails.
    gLastFile = file;
    if (ExportColorGroups(cFilePath(file), groups) != 0)
        nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextNotWritten));
}

// Loads a file into the edit copies only. The set changes when the user confirms, so Cancel still
// discards an import.
void ImportGroups(cAIRequester* requester) {
    cWString folder;
    cWString file = gLastFile;
    if (RunSystemOpenDialog(folder, file, LocalizedText(kTextImportTitle), nullptr, 0) != 1)
        return;
    gLastFile = file;
    const cFilePath path(file);
    if (!path.IsFile() || ImportColorGroups(path, gEdit.colors, gEdit.names) != 0)
        return;
    ShowEditCopies(requester);
}

// Reset and "set as default" end the window, while export and import leave it open. After the
// first two the requester is gone, so nothing may use it after the switch.
void RunWindowMenu(cAIRequester* requester, cPanel& panel) {
    cAIMenu menu;
    menu.AddItem(LocalizedText(kTextGroupsReset), kMenuReset, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(LocalizedText(kTextSetAsDefault), kMenuSetAsDefault, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(LocalizedText(kTextGroupsExport), kMenuExport, kMenuItemNoSplit, nullptr, nullptr);
    menu.AddItem(LocalizedText(kTextGroupsImport), kMenuImport, kMenuItemNoSplit, nullptr, nullptr);
    // Below the button's screen rectangle grown by a pixel up and left.
    switch (cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, requester, kMore)) {
    case kMenuReset:
        FinishGroupsRun(requester, panel, eOutcome::kReset);
        break;
    case kMenuSetAsDefault:
        FinishGroupsRun(requester, panel, eOutcome::kSetAsDefault);
        break;
    case kMenuExport:
        ExportGroups(*panel.groups);
        break;
    case kMenuImport:
        ImportGroups(requester);
        break;
    default:
        break;
    }
}

int64_t GroupsWindowCallback(cAIRequester* requester, uint32_t code, void* data) {
    cPanel* panel = GroupsPanelOf(requester);
    // The user data is attached after the gadgets are built and cleared before a leftover window
    // is deleted, so events arriving outside that span are ignored.
    if (panel == nullptr)
        return 1;
    switch (code) {
    case kEventGadgetUp: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        // The strict lower bounds leave out index 0: with 12 editable groups, swatches answer to
        // 1001 to 1012 and fields to 2001 to 2012. For a field, only an entry ended by Escape
        // matters here; other typed text is read when the user confirms.
        const int32_t id = pointer->gadget;
        if (id > kSwatchBase && id < kSwatchBase + kCount)
            PickSwatchColor(requester, id - kSwatchBase);
        else if (id > kFieldBase && id < kFieldBase + kCount && pointer->buttons == kEntryEndEscape)
            FinishGroupsRun(requester, *panel, eOutcome::kCancel);
        else if (id == kGroupsOk)
            FinishGroupsRun(requester, *panel, eOutcome::kApply);
        else if (id == kGroupsCancel)
            FinishGroupsRun(requester, *panel, eOutcome::kCancel);
        else if (id == kMore)
            RunWindowMenu(requester, *panel);
        break;
    }
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // 27 is the Escape character; this handles it when it arrives as typed text instead of
        // through a name field.
        if (typed != nullptr && typed->text.Length() > 0 && typed->text.Text()[0] == 27)
            FinishGroupsRun(requester, *panel, eOutcome::kCancel);
        break;
    }
    default:
        break;
    }
    return 1;
}

void BuildGroupsWindow(cAIRequester* requester) {
    const cIntRect area = requester->GetRect(3);
    for (int32_t group = 1; group < kCount; ++group) {
        const int32_t y = area.y + (group - 1) * kGroupsRowPitch;
        const int32_t swatch = kSwatchBase + group;
        const int32_t field = kFieldBase + group;
        requester->AddActionButton(swatch, cIntRect{false, area.x, y, kGroupsRow, kGroupsRow}, cWString());
        requester->SetGadgetColor(swatch, gEdit.colors[group], 0);
        requester->SetGadgetHelp(swatch, LocalizedText(kTextGroupHelp), cWString());
        requester->AddStringGadget(field,
                                   cIntRect{false, area.x + kGroupsRow + 3, y, area.width - kGroupsRow - 3, kGroupsRow},
                                   gEdit.names[group]);
        requester->SetGadgetHelp(field, LocalizedText(kTextGroupHelp), cWString());
    }
    // The 12 rows take 12 * 19 = 228 units, so the separator lies 228 below the top of the area
    // and the buttons 232 below it.
    const int32_t separatorY = area.y + (kCount - 1) * kGroupsRowPitch;
    const int32_t buttonsY = separatorY + 4;
    requester->AddSeparator(kGroupsSeparator, 0, cIntRect{false, 0, separatorY, kGroupsWidth, 2}, cWString());
    requester->AddActionButton(kGroupsOk, cIntRect{false, area.x, buttonsY, kGroupsButtonWidth, kGroupsRow},
                               LocalizedText(kTextOk));
    requester->AddActionButton(
        kMore,
        cIntRect{false, area.x + (area.width - kGroupsButtonWidth) / 2, buttonsY, kGroupsButtonWidth, kGroupsRow},
        LocalizedText(kTextMoreButton));
    requester->AddActionButton(
        kGroupsCancel,
        cIntRect{false, area.x + area.width - kGroupsButtonWidth, buttonsY, kGroupsButtonWidth, kGroupsRow},
        LocalizedText(kTextCancel));
}

void RedrawAfterChange() {
    RedrawAllRequesters(true);
    nMainWindow::Hooks().RedrawLayerPanels(true);
}

// Writes every editable group, changed or not; entry 0 of the set is left alone.
void TakeEdits(cLayerColorGroups& groups) {
    for (int32_t group = 1; group < kCount; ++group) {
        groups.SetName(group, gEdit.names[group]);
        groups.SetColor(group, gEdit.colors[group]);
    }
}

} // namespace

void BuildColorGroupSwatches(const cLayerColorGroups& groups) {
    FreeColorGroupSwatches();
    // Scaled once per build, so the icons match the interface scale in force when the menu is
    // filled.
    const int32_t size = UiScale(kSwatchUnits);
    for (int32_t group = 1; group < kCount; ++group) {
        const uint32_t color = groups.GetColor(group);
        gSwatches[group] = new cRGBABlock(size, size);
        gSwatches[group]->Fill(&color);
    }
}

void FreeColorGroupSwatches() {
    for (cRGBABlock*& swatch : gSwatches) {
        delete swatch;
        // Clearing the pointer makes a second call harmless and lets the lookup report that no
        // swatch is built.
        swatch = nullptr;
    }
}

cRGBABlock* GetColorGroupSwatch(int32_t index) {
    return index >= 1 && index < kCount ? gSwatches[index] : nullptr;
}

// The items hold pointers to the shared swatches, so filling a second menu deletes the images of
// the first.
void FillMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId, bool disableProtected,
              int32_t firstItemMode) {
    // Names are the users' texts: a '/' in one must not open a submenu.
    const cWString first =
        firstItemMode == kColorGroupFirstItemNoGroup ? LocalizedText(kTextNoColorGroup) : groups.GetStoredName(0);
    // The first item is not checked for protection, so it stays selectable even with
    // disableProtected.
    menu.AddItem(first, firstId, kMenuItemNoSplit | (current == 0 ? kMenuItemMarked : 0), nullptr, nullptr);
    BuildColorGroupSwatches(groups);
    for (int32_t group = 1; group < kCount; ++group) {
        uint32_t flags = kMenuItemNoSplit;
        if (disableProtected && groups.GetFlag(group))
            flags |= kMenuItemDisabled;
        else if (group == current)
            flags |= kMenuItemMarked;
        // With a first id of 100, group 3 answers 103 and the edit item 114.
        menu.AddItem(groups.GetName(group), firstId + group, flags, nullptr, gSwatches[group]);
    }
    menu.AddSeparator();
    menu.AddItem(LocalizedText(kTextEditGroups), firstId + kColorGroupEditItem, kMenuItemNoSplit, nullptr, nullptr);
}

int32_t ChooseGroup(cLayerColorGroups& groups, int32_t current, bool disableProtected) {
    int32_t chosen = -1;
    {
        // The inner block destroys the menu before the swatches its items point to are freed.
        cAIMenu menu;
        FillMenu(groups, menu, current, 0, disableProtected, kColorGroupFirstItemName);
        // An index outside the set passes -1, so no item is preselected.
        chosen = menu.Popup(current >= 0 && current < kCount ? current : -1);
    }
    FreeColorGroupSwatches();
    // Checked before the range test, which would turn 14 into a plain "no choice". The swatches
    // are already freed, and the window applies its own changes to the set.
    if (chosen == kColorGroupEditItem) {
        OpenColorGroupsPanel(groups);
        return -1;
    }
    // A separator answers with its own id: no choice either.
    return chosen >= 0 && chosen < kCount ? chosen : -1;
}

void OpenColorGroupsPanel(cLayerColorGroups& groups) {
    // Must come before the gadgets are built, since they take their first colours and texts from
    // these copies.
    for (int32_t group = 1; group < kCount; ++group) {
        gEdit.names[group] = groups.GetName(group);
        gEdit.colors[group] = groups.GetColor(group);
    }
    cPanel panel;
    panel.groups = &groups;
    cAIRequester* requester =
        CreateRequesterWithOptions(cIntRect{false, 0, 0, kGroupsWidth, kGroupsHeight}, kGroupsWindowFlags,
                                   LocalizedText(kTextGroupsTitle), GroupsWindowCallback, 0, kWindowLevel);
    if (requester == nullptr)
        return;
    BuildGroupsWindow(requester);
    cAIRequester::SetUserData(requester, &panel);
    // The requester may be deleted during the run and its address reused by another one. The
    // serial, read while it surely exists, tells the two apart afterwards.
    const int32_t serial = requester->mSerial;
    cAIRequester::RunModal(requester, 0);
    // A run ended by the program's quit request may leave the window: it must not keep pointing at this call.
    if (IsRequesterValid(requester) && requester->mSerial == serial) {
        cAIRequester::SetUserData(requester, nullptr);
        cAIRequester::Delete(requester);
    }
    switch (panel.outcome) {
    case eOutcome::kApply:
        TakeEdits(groups);
        break;
    case eOutcome::kSetAsDefault:
        // The edits go into the set first because the defaults are taken from the set; saving
        // comes last so that it stores the new ones.
        TakeEdits(groups);
        SetColorGroupDefaults(groups);
        SaveColorGroupDefaults();
        break;
    case eOutcome::kReset:
        // Edits made in the window are dropped here, including imported ones.
        groups.ResetToDefaults();
        break;
    case eOutcome::kCancel:
        // Returns instead of breaking, so an unchanged set causes no redraw.
        return;
    }
    RedrawAfterChange();
}
