/*
 * Builds the colour group window for one clip and turns its gadget events into changes to the
 * clip's groups, layers and audio tracks. CgEvent finds the panel through the window's user data
 * and hands the event to HandleEvent, which opens menus on a press and calls Released for buttons
 * and toggles on a release. The state lives in the clip, so the panel holds no copy: Build remakes
 * the rows when the set of listed groups or the clip changes, while UpdateRows only repaints
 * existing rows. Free functions at the end own the single panel and create, open and close it.
 */
#include "panels/color_group_panel.h"

#include <algorithm>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/geometry.h"
#include "foundation/value_array.h"
#include "gui/input_modes.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/internal/panel_window.h"
#include "sound/track.h"
#include "sound/track_mixer.h"

namespace {

namespace nCG = nColorGroupPanel;

// Text ids, turned into strings by Text() where a label, help text, menu item or undo name is
// needed.
constexpr uint32_t kCgShowLabel = 11030100;
constexpr uint32_t kCgGroupsLabel = 11030101;
constexpr uint32_t kCgNoGroup = 11030102;
constexpr uint32_t kCgTitle = 11030103;
constexpr uint32_t kCgListAll = 11030104;
constexpr uint32_t kCgListNone = 11030105;
constexpr uint32_t kCgEdit = 11030107;
constexpr uint32_t kCgShowAll = 11030108;
constexpr uint32_t kCgFoldAll = 11030109;
constexpr uint32_t kCgFoldOthers = 11030110;
constexpr uint32_t kCgSelect = 11030111;
constexpr uint32_t kCgUnselect = 11030112;
constexpr uint32_t kCgLock = 11030113;
constexpr uint32_t kCgUnlock = 11030114;
constexpr uint32_t kCgShowOthers = 11030115;
constexpr uint32_t kCgHideOthers = 11030116;
constexpr uint32_t kCgHelpMenu = 11030117;
constexpr uint32_t kCgHelpDisplay = 11030118;
constexpr uint32_t kCgHelpProtect = 11030119;
constexpr uint32_t kCgHelpApply = 11030120;
constexpr uint32_t kCgHelpList = 11030121;
constexpr uint32_t kCgShowOthersUndo = 11030122;
constexpr uint32_t kCgHideOthersUndo = 11030123;
constexpr uint32_t kCgHelpUsed = 11030124;
constexpr uint32_t kCgShowGroupUndo = 10085096;
constexpr uint32_t kCgHideGroupUndo = 10085097;

// Window event codes that HandleEvent tests beside the kEvent ones: the first rebinds the panel to
// the current clip, the other two refresh the rows.
constexpr uint32_t kCgClipChanged = 126;
constexpr uint32_t kCgPeriodic = 110;
constexpr uint32_t kCgIdle = 211;
// Pixel sizes of the grid. A button of 17 at a pitch of 20 leaves 3 pixels between neighbours, and
// a row pitch of 19 leaves 2 between rows. Build's height sum depends on these values.
constexpr int32_t kCgButton = 17;
constexpr int32_t kCgPitch = 20;
constexpr int32_t kCgRowPitch = 19;
constexpr int32_t kCgWidth = 191;

// The one panel, owned here. It may exist while its window is closed, and its window pointer may
// be null once the window has been deleted, so callers test both.
cPanelColorGroup* gGroupPanel = nullptr;
// When set, it answers in place of the real popup, see CgPopup.
int32_t (*gCgChooser)(int32_t field) = nullptr;
// Null until the program installs it; the menus' edit item then does nothing.
void (*gCgEditor)(cMultiProject* clip) = nullptr;

// Width and height are kept at 1 or more, so a subtraction that goes below zero in a narrow window
// still gives a valid box.
cIntRect CgBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, std::max(width, 1), std::max(height, 1)};
}

// Places count leftwards from the right edge. With right at 191, place 0 starts at x 174, place 1
// at 154 and place 2 at 134.
cIntRect CgButtonAt(int32_t right, int32_t y, int32_t place) {
    return CgBox(right - kCgButton - place * kCgPitch, y, kCgButton, kCgButton);
}

// Returns the id of the chosen item, or a negative value when no item was chosen. The chooser gets
// only the field, so with it installed the menu's own check marks stay as they were built.
int32_t CgPopup(cAIMenu& menu, cAIRequester* window, int32_t field) {
    if (gCgChooser != nullptr)
        return gCgChooser(field);
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, field);
}

void CgIcon(cAIRequester* window, int32_t id, const char16_t* icon) {
    // If the icon can't be loaded the gadget keeps the image it had.
    if (cRGBABlock* image = LoadIconCopy(cWString(icon))) {
        cAIRequester::SetGadgetImage(window, id, image, 0);
        window->RedrawGadget(id);
    }
}

template <class tEach> void CgEachLayer(cMultiProject* clip, const tEach& each) {
    // The next pointer is read after the callback returns, so a callback may change the layer but
    // must not delete it or unlink it from the list.
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
        each(layer);
}

void CgRefreshViews(bool clipPanel) {
    RefreshLayerPanel(false);
    if (clipPanel)
        nMainWindow::Hooks().RefreshClipPanel();
}

// The display state of a group's layers: 0 none, 1 all shown, 2 none shown, 3 some of each.
int32_t CgDisplayState(cMultiProject* clip, int32_t group) {
    // Counts both kinds and derives the state from them. Two shown and one hidden layer give 3,
    // three hidden ones give 2, and a group without layers gives 0, which is tested first because
    // both counts are then zero.
    int32_t shown = 0, hidden = 0;
    CgEachLayer(clip, [&](cLayer* layer) {
        if (layer->mColorGroup == group)
            ((layer->mFlags & cLayer::kFlagHidden) != 0 ? hidden : shown) += 1;
    });
    return shown + hidden == 0 ? 0 : hidden == 0 ? 1 : shown == 0 ? 2 : 3;
}

// Sets or clears only the lock bit and leaves the layer's other flags alone. It doesn't look at
// the group's protection, so callers that unlock must check that first.
void CgLockGroup(cMultiProject* clip, int32_t group, bool lock) {
    CgEachLayer(clip, [&](cLayer* layer) {
        if (layer->mColorGroup == group)
            layer->mFlags = lock ? layer->mFlags | cLayer::kFlagLocked : layer->mFlags & ~cLayer::kFlagLocked;
    });
}

// Audio tracks carry a colour index of their own, matched here against the same group number. A
// clip without a mixer has no tracks to lock.
void CgLockTracks(cMultiProject* clip, int32_t group, bool lock) {
    if (clip->mAudioMixer == nullptr)
        return;
    for (int32_t i = 0; i < clip->mAudioMixer->CountTracks(); ++i)
        if (nSound::cTrack* track = clip->mAudioMixer->GetTrack(i); track != nullptr && track->GetColorIndex() == group)
            track->SetLocked(lock);
}

// Shows or hides every layer of the group (or, with others, every layer outside it) as one undo step.
void CgSetDisplay(cMultiProject* clip, int32_t group, bool others, bool show, uint32_t undoName) {
    // The group must be opened before the first layer changes and closed after the last one, so
    // that a single undo brings all of them back.
    BeginUndoGroup();
    CgEachLayer(clip, [&](cLayer* layer) {
        // The comparison flips with others. For group 4 and others false, only layers of group 4
        // pass; with others true, a layer of group 4 gives true != true and is skipped, while one
        // of group 2 gives false != true and is changed.
        if ((layer->mColorGroup == group) != others)
            SetLayerDisplay(layer, show ? 1 : 0);
    });
    EndUndoGroup(Text(undoName));
    // The image and the layer panel are refreshed once, after the loop, and not for each layer.
    RefreshCurrentImage(true);
    RefreshLayerPanel(false);
}

int64_t CgEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelColorGroup*>(cAIRequester::GetUserData(window));
    // A window without a panel attached, as during the panel's destruction, gets the default
    // answer 1.
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

} // namespace

namespace nColorGroupPanel {
void SetMenuChooser(int32_t (*choose)(int32_t field)) {
    gCgChooser = choose;
}
} // namespace nColorGroupPanel

void SetColorGroupsEditorOpener(void (*open)(cMultiProject* clip)) {
    gCgEditor = open;
}

cPanelColorGroup::cPanelColorGroup(cMultiProject* clip) : mClip(clip) {
    // Group 0, the layers without a group, is put on the list whenever a panel is made, so a new
    // panel starts with at least that row.
    if (mClip != nullptr && mClip->mColorGroups != nullptr)
        mClip->mColorGroups->SetLayerGroupDisplayed(0, true);
    // The size given here is provisional: Build sets the real height from the number of listed
    // groups.
    mWindow = CreateChildRequester(CgBox(200, 200, kCgWidth, kCgWidth), 0x900000, Text(kCgTitle), CgEvent);
    if (mWindow == nullptr)
        return;
    // Must come before the window can be used, because CgEvent finds the panel only through this
    // pointer.
    cAIRequester::SetUserData(mWindow, this);
    Build();
}

cPanelColorGroup::~cPanelColorGroup() {
    if (mWindow != nullptr) {
        // Detached first, so that events sent while the window is being deleted don't reach a
        // panel that is already being destroyed.
        cAIRequester::SetUserData(mWindow, nullptr);
        cAIRequester::Delete(mWindow);
    }
}

// Gives 0 without a clip. Build uses the count for the window's height, so it must apply the same
// test as the loop that makes the rows.
int32_t cPanelColorGroup::CountListed() const {
    int32_t n = 0;
    if (mClip != nullptr && mClip->mColorGroups != nullptr)
        for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g)
            n += mClip->mColorGroups->IsLayerGroupDisplayed(g) ? 1 : 0;
    return n;
}

// Remakes all the gadgets from the groups marked as displayed. It is needed after any change to
// that marking, since UpdateRows can't add or remove a row.
void cPanelColorGroup::Build() {
    if (mWindow == nullptr || mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    const cLayerColorGroups& groups = *mClip->mColorGroups;
    // Removing and adding gadgets is bracketed by BeginUpdate and EndUpdate; no return may be
    // added between them, or the update would stay open.
    cAIRequester::BeginUpdate(mWindow);
    cAIRequester::RemoveAllGadgets(mWindow);
    const cIntRect area = mWindow->GetRect(3);
    const int32_t left = area.x, right = area.x + area.width;
    int32_t y = area.y;
    mWindow->AddValueField(nCG::kShowField, CgBox(left, y, area.width, kCgButton), Text(kCgShowLabel));
    mWindow->SetGadgetHelp(nCG::kShowField, Text(kCgHelpMenu), cWString());
    y += kCgButton + 2;
    mWindow->AddSeparator(100, 0, CgBox(left, y, area.width, 2), cWString());
    y += 4;
    for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g) {
        if (!groups.IsLayerGroupDisplayed(g))
            continue;
        // Captures y by reference, so one lambda serves all rows: it places the button on the row
        // being built at that moment.
        auto button = [&](int32_t id, int32_t place, uint32_t help) {
            mWindow->AddButton(id, CgButtonAt(right, y, place), cWString(), 0);
            mWindow->SetGadgetHighlight(id, true);
            mWindow->SetGadgetHelp(id, Text(help), cWString());
        };
        button(nCG::kDisplay + g, 0, kCgHelpDisplay);
        // Group 0 can't be protected, so its place 1 stays empty and the other buttons keep their
        // columns.
        if (g != 0)
            button(nCG::kProtect + g, 1, kCgHelpProtect);
        button(nCG::kApply + g, 2, kCgHelpApply);
        const int32_t fieldLeft = left + 24;
        // The name field fills what the toggle and the three button places leave. With left 0 and
        // right 191 it starts at 24 and is 191 - 60 - 24 - 3 = 104 wide, ending at 128, 6 pixels
        // before the apply button at 134.
        mWindow->AddValueField(nCG::kGroupField + g,
                               CgBox(fieldLeft, y, right - 3 * kCgPitch - fieldLeft - 3, kCgButton), cWString());
        mWindow->SetGadgetHelp(nCG::kGroupField + g, Text(kCgHelpMenu), cWString());
        mWindow->AddToggleGadget(nCG::kVisibility + g, CgBox(left, y, 21, kCgButton), cWString(), groups.IsVisible(g));
        y += kCgRowPitch;
    }
    mWindow->AddSeparator(10000, 0, CgBox(left, y, area.width, 2), cWString());
    y += 4;
    mWindow->AddValueField(nCG::kListField, CgBox(left, y, area.width - kCgPitch, kCgButton), Text(kCgGroupsLabel));
    mWindow->SetGadgetHelp(nCG::kListField, Text(kCgHelpList), cWString());
    mWindow->AddButton(nCG::kUsedGroups, CgButtonAt(right, y, 0), cWString(), 0);
    CgIcon(mWindow, nCG::kUsedGroups, u"ColorGroupDisplayUsedColor.dip");
    mWindow->SetGadgetHelp(nCG::kUsedGroups, Text(kCgHelpUsed), cWString());
    // The rows were added without names, colours or icons; this fills them in while the update is
    // still open.
    UpdateRows();
    cAIRequester::EndUpdate(mWindow);
    // The fixed 53 covers what lies above and below the rows: 23 for the menu field and separator,
    // 21 for the lower separator and list field, and 9 to spare. Three listed groups give 3 * 19 +
    // 53 = 110.
    mWindow->SetSize(kCgWidth, CountListed() * kCgRowPitch + 53);
    mWindow->Redraw();
}

// Reads names, colours, protection and display state from the clip again and writes them to the
// existing gadgets. It is cheap enough in structure to be called from the timer, from idle and
// after every action in Released that stays within the same rows.
void cPanelColorGroup::UpdateRows() {
    if (mWindow == nullptr || mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    const cLayerColorGroups& groups = *mClip->mColorGroups;
    for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g) {
        // A group can be marked as displayed before Build has made its row, so the gadget is
        // checked as well as the mark.
        if (!groups.IsLayerGroupDisplayed(g) || !mWindow->HasGadget(nCG::kGroupField + g))
            continue;
        cAIRequester::SelectGadget(mWindow, nCG::kVisibility + g, groups.IsVisible(g));
        const cWString name = g == 0 ? Text(kCgNoGroup) : groups.GetName(g);
        // The number is always part of the label, so group 4 named Birds reads "4: Birds", and a
        // group with an empty name can still be told apart.
        mWindow->SetGadgetLabelAlign(nCG::kGroupField + g, 1, cWString::Format(u"%d: ", g) + name);
        mWindow->SetGadgetColor(nCG::kGroupField + g, groups.GetColor(g), 0);
        CgIcon(mWindow, nCG::kApply + g, u"ColorGroupApply.dip");
        if (g != 0)
            CgIcon(mWindow, nCG::kProtect + g,
                   groups.GetFlag(g) ? u"ColorGroupProtect.dip" : u"ColorGroupUnprotect.dip");
        const int32_t state = CgDisplayState(mClip, g);
        // States 0 and 1 share the plain "on" icon, so a group without layers looks like one that
        // is fully shown.
        CgIcon(mWindow, nCG::kDisplay + g,
               state == 2   ? u"LayerActiveOff.dip"
               : state == 3 ? u"LayerActiveOnOff.dip"
                            : u"LayerActiveOn.dip");
    }
    // Cleared only here, after a full pass. An early return above leaves it set, and the idle
    // event tries again.
    mRefreshPending = false;
}

int64_t cPanelColorGroup::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The type of data depends on the code, so this cast pointer may be read only in the pressed
    // and released cases; the layout cases cast data themselves.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        mWindow = window;
        return 1;
    case kEventDeleted:
        // The window is gone, so the pointer is dropped: the destructor then won't delete it
        // again, and OpenColorGroupWindow sees that a new panel is needed.
        mWindow = nullptr;
        return 1;
    case kEventCloseAsked:
        // Closes the window without deleting the panel, so OpenColorGroupWindow can show the same
        // one again.
        window->Close();
        return 0;
    case kCgClipChanged:
        // The listed groups belong to the clip, so a new clip needs a full Build and not just
        // UpdateRows.
        mClip = GetCurrentProject();
        Build();
        return 1;
    case kEventOpened:
        window->SetSizingFlags(1);
        nMainWindow::Hooks().RedrawLayerPanels(false);
        // The rows may be out of date after a time closed; the next idle event refreshes them
        // once.
        mRefreshPending = true;
        return 1;
    case kEventClosed:
        window->SetSizingFlags(0);
        nMainWindow::Hooks().RedrawLayerPanels(false);
        return 1;
    case kLayoutSaveEvent:
        // Saving and loading must use the same "ColorGroup-" prefix, or the stored layout won't be
        // found.
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(u"ColorGroup-"));
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(u"ColorGroup-"), false, 0);
        return 1;
    case kCgPeriodic:
        // Layers can be hidden, regrouped or deleted elsewhere without the panel being told, so
        // the rows are read again at each of these events.
        UpdateRows();
        return 1;
    case kCgIdle:
        if (mRefreshPending)
            UpdateRows();
        return 1;
    case kEventPressed:
        if (pointer == nullptr)
            return 1;
        // Fields open their menus on the press. Buttons and toggles are left to the release, so no
        // gadget is handled twice.
        if (pointer->gadget == nCG::kShowField)
            ShowMenu();
        else if (pointer->gadget == nCG::kListField)
            ChooseListedGroups();
        else if (pointer->gadget >= nCG::kGroupField && pointer->gadget < nCG::kGroupField + cLayerColorGroups::kCount)
            GroupMenu(pointer->gadget - nCG::kGroupField);
        return 1;
    case kEventReleased:
        if (pointer != nullptr)
            Released(pointer->gadget);
        return 1;
    default:
        return 1;
    }
}

void cPanelColorGroup::Released(int32_t gadget) {
    if (mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    cLayerColorGroups& groups = *mClip->mColorGroups;
    // Writes the offset into group even when the test fails, so g is meaningful only in the branch
    // whose test passed. Gadget 3004 gives 2004 against kVisibility, which is out of range, and 4
    // against kApply, which is group 4.
    const auto in = [&](int32_t base, int32_t& group) {
        group = gadget - base;
        return group >= 0 && group < cLayerColorGroups::kCount;
    };
    int32_t g = 0;
    if (in(nCG::kVisibility, g)) {
        groups.SetVisible(g, !groups.IsVisible(g));
        UpdateRows();
        CgRefreshViews(true);
    } else if (in(nCG::kApply, g)) {
        // A protected group takes no new layers through this button.
        if (groups.GetFlag(g))
            return;
        cLayer* current = mClip->mCurrentLayer;
        bool changed = false;
        const auto assign = [&](cLayer* layer) {
            // Compared before the assignment, since afterwards the two would always be equal.
            // Putting a layer in the group it already has thus doesn't mark the project as
            // changed.
            changed = changed || layer->mColorGroup != g;
            layer->mColorGroup = g;
        };
        // The whole selection is moved only when layer selection is the active mode and the
        // current layer is part of it; otherwise the button acts on the current layer alone,
        // whatever other layers are marked.
        if (GetInputModeKind() == kSelectionLayers && current != nullptr && current->mSelected != 0)
            CgEachLayer(mClip, [&](cLayer* layer) {
                if (layer->mSelected != 0)
                    assign(layer);
            });
        else if (current != nullptr)
            assign(current);
        if (changed)
            MarkClipProjectChanged(*mClip);
        UpdateRows();
        CgRefreshViews(true);
    } else if (in(nCG::kProtect, g) && g >= 1) {
        // One button toggles the protection. Taking it off needs the password; when either step is
        // refused, the function returns before any lock is changed or the project is marked.
        if (groups.GetFlag(g)) {
            if (!groups.CheckPassword(g))
                return;
            groups.ClearFlag(g);
            CgLockGroup(mClip, g, false);
            CgLockTracks(mClip, g, false);
        } else {
            if (!groups.Protect(g))
                return;
            CgLockGroup(mClip, g, true);
            CgLockTracks(mClip, g, true);
        }
        // A group's protection and the locks it sets are stored with the project, apart from its undo.
        MarkClipProjectChanged(*mClip);
        UpdateRows();
        CgRefreshViews(true);
    } else if (in(nCG::kDisplay, g)) {
        const int32_t state = CgDisplayState(mClip, g);
        // A mixed group is first shown in full, so repeated clicks go from mixed to all shown, to
        // none shown, to all shown. State 0 has no layers and does nothing, which avoids an empty
        // undo step.
        if (state == 2 || state == 3)
            CgSetDisplay(mClip, g, false, true, kCgShowGroupUndo);
        else if (state == 1)
            CgSetDisplay(mClip, g, false, false, kCgHideGroupUndo);
        UpdateRows();
    } else if (gadget == nCG::kUsedGroups) {
        bool used[cLayerColorGroups::kCount] = {};
        CgEachLayer(mClip, [&](cLayer* layer) {
            // The range test guards the array against a layer whose stored group number lies
            // outside it.
            if (layer->mColorGroup >= 0 && layer->mColorGroup < cLayerColorGroups::kCount)
                used[layer->mColorGroup] = true;
        });
        // Replaces the list and doesn't add to it: group 0 also leaves it when no layer is without
        // a group.
        for (int32_t k = 0; k < cLayerColorGroups::kCount; ++k)
            groups.SetLayerGroupDisplayed(k, used[k]);
        Build();
    }
}

void cPanelColorGroup::ShowMenu() {
    if (mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    cLayerColorGroups& groups = *mClip->mColorGroups;
    cAIMenu menu;
    menu.AddItem(Text(kCgShowAll), 30, 0, nullptr, nullptr);
    menu.AddItem(Text(kCgFoldAll), 31, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgEdit), 10050, 0, nullptr, nullptr);
    const int32_t chosen = CgPopup(menu, mWindow, nCG::kShowField);
    if (chosen == 30 || chosen == 31) {
        // Affects all groups, also those not listed in the window, since the flag belongs to the
        // clip and not to a row.
        for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g)
            groups.SetVisible(g, chosen == 30);
        UpdateRows();
        CgRefreshViews(true);
    } else if (chosen == 10050 && gCgEditor != nullptr) {
        gCgEditor(mClip);
        RefreshLayerPanel(false);
    }
}

void cPanelColorGroup::ChooseListedGroups() {
    if (mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    cLayerColorGroups& groups = *mClip->mColorGroups;
    cAIMenu menu;
    for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g) {
        const cWString name = g == 0 || groups.GetName(g).IsEmpty() ? Text(kCgNoGroup) : groups.GetName(g);
        // Item ids are the group number plus 1, so group 0 gets id 1 and ids stay positive; the
        // reading loop below subtracts the 1 again.
        menu.AddItemEx(name, g + 1,
                       groups.IsLayerGroupDisplayed(g) ? kMenuItemMarked | kMenuItemCheckBox : kMenuItemCheckBox,
                       nullptr, nullptr, int32_t(groups.GetColor(g)));
    }
    menu.AddSeparator();
    menu.AddItem(Text(kCgListAll), 10000, 0, nullptr, nullptr);
    menu.AddItem(Text(kCgListNone), 10010, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgEdit), 10050, 0, nullptr, nullptr);
    const int32_t chosen = CgPopup(menu, mWindow, nCG::kListField);
    // A negative result means the menu was closed without a command, and that is when the check
    // boxes count. The range test passes only group items: id 5 sets group 4, while 10000 or 10050
    // is ignored.
    if (chosen < 0) {
        cValueArray<int32_t> ids;
        cValueArray<uint8_t> states;
        menu.CollectItems(&ids, &states);
        for (int32_t i = 0; i < ids.Count() && i < states.Count(); ++i)
            if (ids[i] >= 1 && ids[i] <= cLayerColorGroups::kCount)
                groups.SetLayerGroupDisplayed(ids[i] - 1, states[i] != 0);
        Build();
    } else if (chosen == 10000 || chosen == 10010) {
        for (int32_t g = 0; g < cLayerColorGroups::kCount; ++g)
            groups.SetLayerGroupDisplayed(g, chosen == 10000);
        Build();
    } else if (chosen == 10050 && gCgEditor != nullptr) {
        gCgEditor(mClip);
        RefreshLayerPanel(false);
    }
}

void cPanelColorGroup::GroupMenu(int32_t g) {
    if (mClip == nullptr || mClip->mColorGroups == nullptr)
        return;
    cLayerColorGroups& groups = *mClip->mColorGroups;
    cAIMenu menu;
    menu.AddItem(Text(kCgFoldOthers), 5, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgSelect), 10, 0, nullptr, nullptr);
    menu.AddItem(Text(kCgUnselect), 11, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgLock), 20, 0, nullptr, nullptr);
    menu.AddItem(Text(kCgUnlock), 21, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgShowOthers), 30, 0, nullptr, nullptr);
    menu.AddItem(Text(kCgHideOthers), 31, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kCgEdit), 10050, 0, nullptr, nullptr);
    const int32_t chosen = CgPopup(menu, mWindow, nCG::kGroupField + g);
    cLayer* current = mClip->mCurrentLayer;
    switch (chosen) {
    case 5:
        // The group's own flag isn't touched, so a group that was folded stays folded along with
        // the others.
        for (int32_t k = 0; k < cLayerColorGroups::kCount; ++k)
            if (k != g)
                groups.SetVisible(k, false);
        UpdateRows();
        CgRefreshViews(true);
        break;
    case 10:
        SetSelectionKind(kSelectionLayers);
        // The current layer joins the selection even when it belongs to another group. The loop
        // below only sets marks, so it adds to what is selected and clears nothing.
        if (current != nullptr)
            current->mSelected = 1;
        CgEachLayer(mClip, [&](cLayer* layer) {
            if (layer->mColorGroup == g)
                layer->mSelected = 1;
        });
        RefreshLayerPanel(false);
        break;
    case 11:
        // Outside layer selection the marks are left as they are.
        if (IsLayerSelectionActive()) {
            if (current != nullptr)
                current->mSelected = 1;
            CgEachLayer(mClip, [&](cLayer* layer) {
                if (layer->mColorGroup == g)
                    layer->mSelected = 0;
            });
        }
        RefreshLayerPanel(false);
        break;
    case 20:
        CgLockGroup(mClip, g, true);
        RefreshLayerPanel(false);
        break;
    case 21:
        // A protected group can't be unlocked from the menu; that goes through the protect button
        // and its password.
        if (!groups.GetFlag(g))
            CgLockGroup(mClip, g, false);
        RefreshLayerPanel(false);
        break;
    case 30:
        CgSetDisplay(mClip, g, true, true, kCgShowOthersUndo);
        break;
    case 31:
        CgSetDisplay(mClip, g, true, false, kCgHideOthersUndo);
        break;
    case 10050:
        if (gCgEditor != nullptr) {
            gCgEditor(mClip);
            RefreshLayerPanel(false);
        }
        break;
    default:
        break;
    }
}

cPanelColorGroup* GetColorGroupPanel() {
    return gGroupPanel;
}

void CreateColorGroupPanelAtStartup() {
    // Makes the window but doesn't open it. Does nothing without a current clip or when a panel
    // exists, so calling it again is harmless.
    if (gGroupPanel == nullptr && GetCurrentProject() != nullptr)
        gGroupPanel = new cPanelColorGroup(GetCurrentProject());
}

void OpenColorGroupWindow() {
    if (gGroupPanel != nullptr && gGroupPanel->GetWindow() != nullptr) {
        cAIRequester* window = gGroupPanel->GetWindow();
        if (window->mOpen)
            window->ShowOrRaise();
        else
            window->OpenOrShowBin();
        return;
    }
    // Reached with no panel, or with one whose window was deleted or never made. Such a panel
    // can't be shown again, so it is replaced by a new one for the current clip; deleting null is
    // allowed.
    delete gGroupPanel;
    gGroupPanel = nullptr;
    if (GetCurrentProject() == nullptr)
        return;
    gGroupPanel = new cPanelColorGroup(GetCurrentProject());
    if (gGroupPanel->GetWindow() != nullptr)
        gGroupPanel->GetWindow()->Open();
}

void CloseColorGroupWindow() {
    if (gGroupPanel != nullptr && gGroupPanel->GetWindow() != nullptr)
        gGroupPanel->GetWindow()->Close();
}

void ToggleColorGroupWindow() {
    if (IsColorGroupWindowOpen())
        CloseColorGroupWindow();
    else
        OpenColorGroupWindow();
}

bool IsColorGroupWindowOpen() {
    // A panel made at start-up exists with its window closed, so existence alone isn't enough and
    // mOpen decides.
    return gGroupPanel != nullptr && gGroupPanel->GetWindow() != nullptr && gGroupPanel->GetWindow()->mOpen;
}
