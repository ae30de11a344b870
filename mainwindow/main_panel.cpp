/*
 * Builds and runs the main tool panel: two rows of shape gadgets, a separator and a row of tool
 * buttons. MainPanelCallback receives the toolkit's events and passes presses and releases on to
 * shape gadgets, named action lists or functions installed through SetMainPanelHooks, which may be
 * null. BuildMainPanel fills the requester and can be run again on an open panel, since it first
 * detaches the shape gadgets and clears the old contents. The shape gadgets live in a table
 * outside the requester, so they must be detached whenever its gadgets go away. The chosen entry
 * of each shape gadget and the active shape are stored in the configuration by type number and
 * selected again on load.
 */
#include "mainwindow/main_panel.h"

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/shape_entries.h"
#include "shell/main_window.h"

namespace {

// Toolkit events the panel answers.
constexpr uint32_t kEventMinimise = 121;
constexpr uint32_t kEventHelpQuery = 219;

// The window: where it is made, its size (interface units), docked and collapsible, in bin 1.
constexpr int32_t kPanelX = 200;
constexpr int32_t kPanelY = 200;
constexpr int32_t kPanelWidth = 191;
constexpr int32_t kPanelHeight = 92;
constexpr uint32_t kPanelFlags = cAIRequester::kCreateDockable | cAIRequester::kCreateCollapsible;
constexpr int32_t kPanelBin = 1;
constexpr uint32_t kTextPanelTitle = 29000;

// The layout: a block 153 units wide centred in the content area, buttons of 25 x 25.
constexpr int32_t kBlockHalfWidth = 76;
constexpr int32_t kButton = 25;
constexpr int32_t kGadgetStep = 25;
// The sixth column sits 3 units apart from the others: the fifth starts at 100 and ends at 125.
// 128 + 25 gives the block width of 153.
constexpr int32_t kLastGadgetX = 128;
constexpr int32_t kRowStep = 27;
// The second gadget row ends at 27 + 25 = 52, so the separator at 54, 2 units high, leaves a gap
// of 2 on both sides before the tool row at 58.
constexpr int32_t kSeparatorY = 54;
constexpr int32_t kToolRowY = 58;
constexpr int32_t kToolStep = 28;

// The shape gadgets of each row, in table order.
constexpr int32_t kRowGadgets[2][6] = {{100, 104, 106, 108, 110, 112}, {200, 202, 204, 206, 208, 212}};

// The tool row: icons, tooltips and the action whose key the tooltip shows.
constexpr uint32_t kTextStencilHelp = 28370;
constexpr uint32_t kTextPaperHelp = 28355;
constexpr uint32_t kTextToolHistoryHelp = 29084;
constexpr uint32_t kTextLineSmoothingHelp = 11022979;
constexpr uint32_t kTextClearHelp = 29080;

constexpr int32_t kPrimaryButton = 1;
constexpr int32_t kSecondaryButton = 2;

constexpr char16_t kPanelLayoutPrefix[] = u"MainPanel-";
constexpr char16_t kMainPanelSection[] = u"MainPanel";
constexpr char16_t kActiveKey[] = u"ShapeInfoActive";

cMainPanelHooks gMainPanelHooks;
// Set by kEventOpened and cleared by kEventClosing. Read it through GetMainPanel, which also drops
// a pointer the toolkit no longer considers valid.
cAIRequester* gPanel = nullptr;
// True while the tool history button still needs its icon; TakeToolHistoryIcon clears it.
bool gToolHistoryMark = true;

// A hook that is not installed counts as the answer no.
bool Ask(bool (*query)()) {
    return query != nullptr && query();
}

// A missing operation of a button tells the user so.
void RunOrTell(void (*operation)()) {
    if (operation != nullptr)
        operation();
    else
        ActionNotAvailable();
}

// Works on the whole gadget table, not just on the gadgets placed in the two rows.
void DetachShapeGadgets() {
    for (int32_t i = 0; i < GetShapeGadgetCount(); ++i)
        GetShapeGadgetAt(i)->Detach();
}

// The key carries the gadget's id, for example ShapeInfoCurrent_From_ShapeGadget_104, so changing
// the ids in kRowGadgets orphans the settings users have stored.
cWString ShapeGadgetKey(int32_t gadgetId) {
    return cWString::Format(u"ShapeInfoCurrent_From_ShapeGadget_%d", gadgetId);
}

// With three entries the indices 0 to 2 pass; an empty gadget fails for every index. Check this
// before reading mType through CurrentEntry().
bool IsValidIndex(const cShapeGadget* gadget) {
    return gadget->mCurrentIndex >= 0 && gadget->mCurrentIndex < gadget->Count();
}

// Chooses the kind of button: the tool history id is tested first and gets a drag button whatever
// state says, then state picks between a button that shows on or off and a plain action button. A
// null icon leaves the image unset, as for the tool history button, whose icon arrives later.
void AddToolButton(cAIRequester* requester, int32_t id, bool state, int32_t x, int32_t y, const char16_t* icon,
                   uint32_t help, const char16_t* action, bool greyed) {
    const cIntRect rect{false, x, y, kButton, kButton};
    if (id == kMainPanelToolHistoryId)
        requester->AddDragButton(id, rect, cWString());
    else if (state)
        requester->AddStatButton(id, rect, cWString());
    else
        requester->AddActionButton(id, rect, cWString());
    if (icon != nullptr) {
        cRGBABlock* image = LoadIconCopy(cWString(icon));
        if (greyed)
            image = MakeDisabledIcon(image);
        cAIRequester::SetGadgetImage(requester, id, image, 0);
    }
    requester->SetGadgetHelp(id, GetLocalizedText(help), cWString(action));
}

// Handles the release only; the popup for choosing among several entries belongs to GadgetPressed.
// The secondary button opens the settings whatever the entry count.
void ShapeGadgetReleased(cShapeGadget* gadget, const cAIPointerEvent& event) {
    if (event.buttons == kSecondaryButton) {
        RunActionList("OpenShapeSettingsPanel");
        return;
    }
    // A gadget of several entries chose at its press; one of a single entry selects it now.
    if (gadget->Count() != 1 || !IsShapeInfoAvailable(gadget->CurrentEntry()))
        return;
    EndTemporaryToolShape();
    ActivateShapeInfo(gadget, gadget->CurrentEntry());
}

// Button tests differ per tool. With both buttons set (value 3) the stencil case takes its
// secondary branch because it tests the bit, while paper and clear compare with 1 exactly and so
// take their non-primary branch too. Tool history has no case here because it answers at the
// press.
void ToolButtonReleased(int32_t id, const cAIPointerEvent& event) {
    switch (id) {
    case kMainPanelStencilId:
        RunActionList((event.buttons & kSecondaryButton) != 0 ? "SelectClear" : "ToggleStencil");
        break;
    case kMainPanelPaperId:
        // Matches the greyed icon BuildMainPanel gives this button on a scribbles layer: the
        // button is still there but its release does nothing.
        if (IsScribblesLayerCurrent())
            break;
        RunActionList(event.buttons == kPrimaryButton ? "TogglePaper" : "OpenPaper");
        break;
    case kMainPanelLineSmoothingId:
        RunOrTell(gMainPanelHooks.toggleLineSmoothingPanel);
        break;
    case kMainPanelClearId:
        if (event.buttons == kPrimaryButton)
            RunActionList("Clear");
        else
            RunOrTell(gMainPanelHooks.clearImagesWithSecondaryColor);
        break;
    default:
        break;
    }
}

// Shape gadgets decide the return value themselves through ShowPopup; all other gadgets report 1,
// and of those just the tool history button acts on the press.
int64_t GadgetPressed(cAIRequester* requester, const cAIPointerEvent& event) {
    if (cShapeGadget* gadget = FindShapeGadget(event.gadget))
        return gadget->ShowPopup(requester, event);
    if (event.gadget == kMainPanelToolHistoryId) {
        if (gMainPanelHooks.showToolHistoryPopup != nullptr)
            gMainPanelHooks.showToolHistoryPopup(requester, kMainPanelToolHistoryId);
        else
            ActionNotAvailable();
    }
    return 1;
}

// The recent tool's icon, taken at the first pointer event after the tool history changed.
void TakeToolHistoryIcon(cAIRequester* requester) {
    if (!gToolHistoryMark)
        return;
    // Cleared before the icon is fetched, so a missing hook or a null icon is not retried at every
    // pointer event but waits for the next time the mark is set.
    gToolHistoryMark = false;
    cRGBABlock* icon =
        gMainPanelHooks.getToolHistoryIconCopy != nullptr ? gMainPanelHooks.getToolHistoryIconCopy() : nullptr;
    if (icon == nullptr)
        return;
    if (IsScribblesLayerCurrent())
        MakeDisabledIcon(icon);
    MarkPopupCorner(icon, false);
    cAIRequester::SetGadgetImage(requester, kMainPanelToolHistoryId, icon, 0);
}

// The tooltip of a shape gadget names its current entry and the key of that entry's action.
void AnswerHelpQuery(cAIRequester* requester, const cAIPointerEvent& event) {
    const cShapeGadget* gadget = FindShapeGadget(event.gadget);
    const cShapeInfo* entry = gadget != nullptr ? gadget->CurrentEntry() : nullptr;
    // A non-null entry implies a non-null gadget, so the gadget can be used below without another
    // test.
    if (entry == nullptr || entry->mHelp.IsEmpty())
        return;
    requester->SetGadgetHelp(gadget->mGadgetId, entry->mHelp, MultiByteToWString(entry->mActionName, 0));
}

void SelectIfOpen(int32_t id, bool (*query)()) {
    if (cAIRequester* panel = GetMainPanel())
        cAIRequester::SelectGadget(panel, id, Ask(query));
}

} // namespace

void SetMainPanelHooks(const cMainPanelHooks& hooks) {
    gMainPanelHooks = hooks;
}

// Returns null when there is no live panel. Callers must test the result each time, because the
// panel can go away between calls.
cAIRequester* GetMainPanel() {
    if (gPanel != nullptr && !IsRequesterValid(gPanel))
        gPanel = nullptr;
    return gPanel;
}

// Does nothing if a panel already exists. It does not store the new requester itself: gPanel is
// filled when MainPanelCallback gets kEventOpened.
void CreateMainPanel() {
    if (GetMainPanel() != nullptr)
        return;
    cAIRequester* requester = CreateChildRequester(cIntRect{false, kPanelX, kPanelY, kPanelWidth, kPanelHeight},
                                                   kPanelFlags, GetLocalizedText(kTextPanelTitle), MainPanelCallback);
    if (requester == nullptr)
        return;
    BuildMainPanel(requester);
    requester->mBinOrder = kPanelBin;
    // Docking is optional; without the findBinById seam the panel opens undocked.
    if (ToolkitSeams().findBinById != nullptr)
        requester->DockInto(ToolkitSeams().findBinById(kPanelBin));
    requester->Open();
}

// Rebuilds all contents between BeginUpdate and EndUpdate, so any early return added here must
// still reach EndUpdate.
void BuildMainPanel(cAIRequester* requester) {
    cAIRequester::BeginUpdate(requester);
    // Must come before RemoveAllGadgets, so that no entry of the shape table stays attached to a
    // gadget that has been removed.
    DetachShapeGadgets();
    cAIRequester::RemoveAllGadgets(requester);
    const cIntRect area = requester->GetRect(3);
    // Centres the block. For an area at x 0 and 191 wide, 191 / 2 - 76 gives 19; the last column
    // then starts at 147 and ends at 172, leaving 19 on the right as well.
    const int32_t x0 = area.x + area.width / 2 - kBlockHalfWidth;
    const int32_t y0 = area.y;
    // Has to run before the FindShapeGadget lookups below, which search the table it builds.
    BuildShapeInfoTable();

    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t column = 0; column < 6; ++column) {
            cShapeGadget* gadget = FindShapeGadget(kRowGadgets[row][column]);
            // An id without a gadget leaves its cell empty; the other columns keep their places
            // because x depends on the column number alone.
            if (gadget == nullptr)
                continue;
            const int32_t x = x0 + (column < 5 ? column * kGadgetStep : kLastGadgetX);
            gadget->AttachToPanel(requester, cIntRect{false, x, y0 + row * kRowStep, kButton, kButton});
        }
    }
    requester->AddSeparator(kMainPanelSeparatorId, 0, cIntRect{false, 0, y0 + kSeparatorY, 0, 2}, cWString());

    const int32_t y = y0 + kToolRowY;
    // Four buttons are laid out from the right edge leftwards at offsets 128, 100, 72 and 44; the
    // clear button stands alone at offset 0.
    AddToolButton(requester, kMainPanelStencilId, true, x0 + kLastGadgetX, y, u"SelectionMask.dip", kTextStencilHelp,
                  u"ToggleStencil", false);
    AddToolButton(requester, kMainPanelPaperId, true, x0 + kLastGadgetX - kToolStep, y, u"Paper.dip", kTextPaperHelp,
                  u"TogglePaper", IsScribblesLayerCurrent());
    AddToolButton(requester, kMainPanelToolHistoryId, false, x0 + kLastGadgetX - 2 * kToolStep, y, nullptr,
                  kTextToolHistoryHelp, u"", false);
    AddToolButton(requester, kMainPanelLineSmoothingId, true, x0 + kLastGadgetX - 3 * kToolStep, y,
                  u"LineSmoothing.dip", kTextLineSmoothingHelp, u"", false);
    AddToolButton(requester, kMainPanelClearId, false, x0, y, u"Clear.dip", kTextClearHelp, u"Clear", false);
    // The tool history button was just created without an image, so the icon has to be taken
    // again.
    gToolHistoryMark = true;

    if (cShapeGadget* active = GetActiveShapeGadget())
        active->Refresh(true);
    for (int32_t id : {kMainPanelStencilId, kMainPanelClearId, kMainPanelToolHistoryId, kMainPanelPaperId,
                       kMainPanelLineSmoothingId})
        requester->SetGadgetHighlight(id, true);
    cAIRequester::EndUpdate(requester);
}

void OpenMainPanelWindow() {
    cAIRequester* panel = GetMainPanel();
    if (panel == nullptr) {
        CreateMainPanel();
        if (cAIRequester* created = GetMainPanel())
            created->Open();
        return;
    }
    panel->ShowOrRaise();
}

void CloseMainPanelWindow() {
    if (cAIRequester* panel = GetMainPanel())
        panel->Close();
}

// Also opens the panel when there is none, so a call made while it is closed brings it up.
void RebuildMainPanel() {
    if (cAIRequester* panel = GetMainPanel())
        BuildMainPanel(panel);
    else
        OpenMainPanelWindow();
}

// Brings paper, shape and panel in line with the current layer. The rebuild comes last because it
// reads the layer again to grey the paper button and refreshes the active gadget, which the
// selection above may have changed. Through RebuildMainPanel it opens a closed panel.
void RefreshMainPanelForLayer() {
    const bool scribbles = IsScribblesLayerCurrent();
    if (scribbles && Ask(gMainPanelHooks.isPaperOn) && gMainPanelHooks.switchPaperOff != nullptr)
        gMainPanelHooks.switchPaperOff();
    const cShapeInfo* active = GetActiveShapeInfo();
    if (active == nullptr || (scribbles && !IsShapeTypeAllowedOnScribbles(active->mType)))
        SelectMainPanelEntry(kShapeTypeFreeHandLine);
    RebuildMainPanel();
}

void RefreshLineSmoothingButton() {
    SelectIfOpen(kMainPanelLineSmoothingId, gMainPanelHooks.isLineSmoothingPanelOpen);
}

void RefreshPaperButton() {
    SelectIfOpen(kMainPanelPaperId, gMainPanelHooks.isPaperOn);
}

void RefreshStencilButton() {
    SelectIfOpen(kMainPanelStencilId, gMainPanelHooks.isStencilOn);
}

// Sets the mark without fetching the icon; the panel picks that up at its next inner pointer
// event, so several changes in a row cost one fetch.
void MarkToolHistoryChanged() {
    gToolHistoryMark = true;
    if (gMainPanelHooks.refreshCustomPanelToolButtons != nullptr)
        gMainPanelHooks.refreshCustomPanelToolButtons();
}

void LoadMainPanelSettings() {
    // Comes first because building the panel also builds the shape table that the loop walks.
    CreateMainPanel();
    for (int32_t i = 0; i < GetShapeGadgetCount(); ++i) {
        cShapeGadget* gadget = GetShapeGadgetAt(i);
        // Gadgets with fewer than two entries offer no choice to restore.
        if (!IsValidIndex(gadget) || gadget->Count() < 2)
            continue;
        // The gadget's present type serves as the default, so a missing setting selects the entry
        // it already shows.
        const cWString fallback = cWString::Format(u"%d", gadget->CurrentEntry()->mType);
        SelectMainPanelEntry(GetConfigString(kMainPanelSection, ShapeGadgetKey(gadget->mGadgetId), fallback).ToInt());
    }
    // The loop selects an entry for one gadget after another, so the active shape must be selected
    // after it to have the last word.
    SelectMainPanelEntry(GetConfigString(kMainPanelSection, kActiveKey, u"2").ToInt());
}

// Deletes the panel, then reads the choices from the shape table, which does not depend on the
// requester. Single-entry gadgets are written too, though loading skips them.
void SaveMainPanelSettings() {
    if (cAIRequester* panel = GetMainPanel())
        cAIRequester::Delete(panel);
    for (int32_t i = 0; i < GetShapeGadgetCount(); ++i) {
        const cShapeGadget* gadget = GetShapeGadgetAt(i);
        if (IsValidIndex(gadget))
            SetConfigString(kMainPanelSection, ShapeGadgetKey(gadget->mGadgetId),
                            cWString::Format(u"%d", gadget->CurrentEntry()->mType));
    }
    const cShapeGadget* active = GetActiveShapeGadget();
    // Without an active gadget, or with its index out of range, the freehand line is stored.
    const int32_t type =
        active != nullptr && IsValidIndex(active) ? active->CurrentEntry()->mType : kShapeTypeFreeHandLine;
    SetConfigString(kMainPanelSection, kActiveKey, cWString::Format(u"%d", type));
}

// Most events return 1. The close box, minimise and inner pointer cases return 0. Cases that need
// data ignore a null pointer and still return 1.
int64_t MainPanelCallback(cAIRequester* requester, uint32_t code, void* data) {
    switch (code) {
    case kEventOpened:
        if (requester != nullptr)
            gPanel = requester;
        return 1;
    case kEventClosing:
        // The gadget table outlives the requester, so its links to this panel are cut before the
        // panel goes.
        DetachShapeGadgets();
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelMain);
        gPanel = nullptr;
        return 1;
    case kEventCloseBox:
        // Closes the panel through its own function, so the event itself is answered with 0.
        CloseMainPanelWindow();
        return 0;
    case kEventResized:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            requester->SetBounds(rect->x, rect->y, rect->width, rect->height);
        return 1;
    case kEventMinimise:
        MinimizeMainWindow(GetMainDisplay());
        return 0;
    case kEventShown:
        // The panel toggle is told here and again, in the opposite sense, in kEventMayClose and
        // kEventClosing; keep these notifications paired when changing a case.
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelMain);
        requester->SetSizingFlags(1);
        gToolHistoryMark = true;
        return 1;
    case kEventMayClose:
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelMain);
        requester->SetSizingFlags(0);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* event = static_cast<const cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            requester->SaveLayout(*event->file, event->section, kPanelLayoutPrefix);
        return 1;
    case kLayoutLoadEvent:
        // Saving and loading must use the same prefix, or the stored layout is not found again.
        if (const auto* event = static_cast<const cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            requester->LoadLayout(*event->file, event->section, kPanelLayoutPrefix, requester->mOpen, 0);
        return 1;
    case kEventGadgetDown:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data))
            return GadgetPressed(requester, *event);
        return 1;
    case kEventGadgetUp:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data)) {
            if (cShapeGadget* gadget = FindShapeGadget(event->gadget))
                ShapeGadgetReleased(gadget, *event);
            else
                ToolButtonReleased(event->gadget, *event);
        }
        return 1;
    case kEventInnerPointer:
        TakeToolHistoryIcon(requester);
        return 0;
    case kEventHelpQuery:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data))
            AnswerHelpQuery(requester, *event);
        return 1;
    default:
        return 1;
    }
}

// Returns false and leaves the outputs untouched when the panel is missing or not open. Each
// pointer may be null if the caller does not need that value.
bool GetMainPanelFrame(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const cAIRequester* panel = GetMainPanel();
    if (panel == nullptr || !panel->mOpen)
        return false;
    if (x != nullptr)
        *x = panel->mX;
    if (y != nullptr)
        *y = panel->mY;
    if (width != nullptr)
        *width = panel->mWidth;
    if (height != nullptr)
        *height = panel->mHeight;
    return true;
}
