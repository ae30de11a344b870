// The builders and handlers of the ten menus of the main menu.
#include "mainwindow/main_menu_contents.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_info.h"
#include "document/layer_list.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/input_modes.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/value_requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/current_clip.h"
#include "mainwindow/internal/rooms.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/project_commands.h"
#include "shell/clipboard.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "storyboard/storyboard_actions.h"

namespace {

// Each menu is a pair of functions tied together only by item ids: a Build function reads the
// program's current state and returns a fresh menu, and a Run function receives the chosen id and
// acts on it. Most fixed ids go through a small id-to-action table into RunBuiltInAction; the
// others are handled in a switch, and listed things such as recent files or plug-ins get a base id
// plus their index. Work the rest of the program must do is reached through the hooks object. Ids
// repeat between menus, so an id means something only together with its menu, and both halves of a
// pair must change together.
cMainMenuHooks gDefaultMainMenuHooks;
// Points at the hooks in use and starts at the default object, so it can be used before anything
// is installed. It does not own what it points at.
cMainMenuHooks* gHooks = &gDefaultMainMenuHooks;

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

// The usual way to add an item: the label comes from the localised texts and there is no icon. The
// action name is only handed to the menu with the item; what a click runs is decided by the id in
// the menu's Run function.
void Item(cAIMenu& menu, uint32_t textId, int32_t id, const char* action, uint32_t flags = 0) {
    menu.AddItem(Text(textId), id, flags, action, nullptr);
}

// An item whose label is taken whole, '/' included: at the top level with flag 0x20; inside a submenu, whose path
// the toolkit must still split, its own slashes are stored escaped instead (flag 0x40), which draws them as '/'.
void AddWhole(cAIMenu& menu, const cWString& label, int32_t id, uint32_t flags, const char* action,
              cRGBABlock* icon = nullptr) {
    // A non-empty prefix means PushPath is in effect. Only the no-split bit is exchanged, so other
    // bits survive: kMenuItemNoSplit | kMenuItemDisabled becomes kMenuItemEscapeSlash |
    // kMenuItemDisabled. Flags without the no-split bit pass through as they are.
    if (!menu.mPathPrefix.IsEmpty() && (flags & kMenuItemNoSplit) != 0)
        flags = (flags & ~kMenuItemNoSplit) | kMenuItemEscapeSlash;
    menu.AddItem(label, id, flags, action, icon);
}

// Returns flag bits rather than a bool, so the result can be joined with others by |.
uint32_t Tick(bool on) {
    return on ? kMenuItemMarked : 0;
}

// The argument is true when the item must be greyed, so callers pass the negated condition, as in
// Disabled(!CanUndo()).
uint32_t Disabled(bool on) {
    return on ? kMenuItemDisabled : 0;
}

// An image selection that spans at least two images.
bool HasImageRange() {
    // The range is read only after the selection test and the scope call have both succeeded. A
    // selection from frame 7 to frame 7 gives false, so callers treat a single image as no range.
    int32_t first = 0;
    int32_t last = 0;
    return IsImageSelectionActive() && GetFrameRangeForScope(kScopeLayer, first, last) && first != last;
}

bool LayersSelected() {
    return GetSelectionKind() == kSelectionLayers;
}

// Ignores the lock on purpose of its callers: OffersImageMarks uses it directly and so accepts a
// locked layer, while IsAnimatedLayer adds the lock test for the instance commands. Accepts null
// and answers false.
bool IsAnimationType(const cLayer* layer) {
    return layer != nullptr && (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles);
}

// A Sequence or Scribbles layer that is not locked.
bool IsAnimatedLayer(const cLayer* layer) {
    return IsAnimationType(layer) && (layer->mFlags & cLayer::kFlagLocked) == 0;
}

// Tests the clip's current frame against the layer's own range; a null layer counts as not holding
// the frame.
bool FrameInsideLayer(const cLayer* layer) {
    return layer != nullptr && !layer->IsOutside(CurrentFrame());
}

bool CurrentImageEditable() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->IsCurrentImageEditable();
}

// Whether the current layer has an image that can be cleared: an unlocked layer with images.
bool CanClearCurrentLayer() {
    // Video and XSheet layers are refused whatever their lock state. The current frame is not
    // looked at, so the answer concerns the layer as a whole.
    const cLayer* layer = CurrentLayer();
    return layer != nullptr && (layer->mFlags & cLayer::kFlagLocked) == 0 && layer->mType != cLayer::kTypeVideo &&
           layer->mType != cLayer::kTypeXSheet;
}

int32_t CountClipLayers() {
    // Without a clip the count is 0, which also greys the merge items that need two layers.
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mLayerCount : 0;
}

// A menu id that runs an action of the table.
struct cActionItem {
    // Must equal the id the Build function gave the item; nothing checks this, and an id without a
    // row just falls through to the switch of the Run function.
    int32_t id;
    // The name looked up when the item is chosen. It may differ from the name the item was added
    // with: Clip item 50 is added with "NewDrawing" and runs "StoryboardDrawingNew".
    const char* action;
};

// True means an action really ran. It is false both for an id that is not listed and for a listed
// name without a runnable row, and in either case the caller goes on to its switch and its id
// ranges.
bool RunListed(const cActionItem* items, size_t count, int32_t id) {
    for (size_t i = 0; i < count; ++i)
        if (items[i].id == id)
            return RunBuiltInAction(items[i].action);
    return false;
}

// Takes the row count from the array type, so adding a row to a table needs no second change.
template <size_t N> bool RunListed(const cActionItem (&items)[N], int32_t id) {
    return RunListed(items, N, id);
}

// --- share users (the Project and Clip menus) ---

void AddShareUsers(cAIMenu& menu) {
    // The path pushed here must be popped before returning, or the items the caller adds next
    // would land in this submenu.
    menu.PushPath(Text(74025));
    Item(menu, 74017, 3000, nullptr);
    menu.AddSeparator();
    const int32_t count = gHooks->CountShareUsers();
    // Only users with both bits of 0x6 set are listed: state 0x7 passes, 0x2 and 0x4 do not. The
    // id keeps the user's index in the full list, so skipped users leave gaps: with users 0 and 2
    // shown, the ids are 3001 and 3003, and RunShareUser gets the index back by subtracting 3001.
    for (int32_t n = 0; n < count; ++n)
        if ((gHooks->GetShareUserState(n) & 0x6) == 0x6)
            menu.AddItem(gHooks->GetShareUserName(n), 3001 + n, 0, nullptr, nullptr);
    menu.PopPath();
}

// Shared by the Project and Clip menus, which add the same ids; the flag tells the hook which of
// the two the user chose from. The answer is true when the id belonged to this submenu, so the
// caller stops there.
bool RunShareUser(int32_t id, bool clip) {
    if (id == 3000) {
        gHooks->SearchShareServers();
        return true;
    }
    // Claims 3001 to 3999, that is user indexes 0 to 998. A menu that calls this first can't use
    // ids in that range for anything else.
    if (id > 3000 && id < 4000) {
        gHooks->SendToShareUser(id - 3001, clip);
        return true;
    }
    return false;
}

// --- File ---

constexpr cActionItem kFileActions[] = {
    {1, "NewProject"},    {2, "LoadProject"},       {4, "CloseProject"},  {3, "SaveProject"},    {5, "SaveAsProject"},
    {21, "SaveSequence"}, {31, "StoryboardRender"}, {42, "TWainAcquire"}, {50, "ConfigPrinter"}, {51, "Print"},
    {666, "Quit"},
};

// --- Edit ---

constexpr cActionItem kEditActions[] = {
    {1000, "Undo"},
    {1003, "MultiRedo"},
    {1002, "Clear"},
    {1005, "BookmarkToggle"},
    {1007, "BookmarkPrev"},
    {1006, "BookmarkNext"},
    {1008, "BookmarkClearAll"},
    {1025, "ImageMarkClear"},
    {1027, "ImageMarkPrev"},
    {1026, "ImageMarkNext"},
    {1028, "ImageMarkClearAll"},
    {1010, "ShapeApply"},
    {10, "SaveBrushToClipboard"},
    {11, "LoadBrushFromClipboard"},
    {12, "SaveImageToClipboard"},
    {13, "LoadImageFromClipboard"},
    {301, "SwapSpare"},
    {302, "CopyToSpare"},
    {101, "ConfigureKeyboard"},
    {100, "OpenSettingsPanel"},
};

// The image-mark submenu is offered on a Sequence or Scribbles layer whose range holds the current frame.
bool OffersImageMarks() {
    // The lock plays no part here, so marks are also offered on a locked layer. A true answer also
    // tells BuildEditMenu that there is a current layer.
    const cLayer* layer = CurrentLayer();
    return IsAnimationType(layer) && FrameInsideLayer(layer);
}

// --- Clip ---

constexpr cActionItem kClipActions[] = {
    {50, "StoryboardDrawingNew"},
    {9, "StoryboardDrawingDuplicate"},
    {60, "StoryboardDrawingRemove"},
    {61, "StoryboardDrawingSplit"},
    {55, "StoryboardShotNew"},
    {8, "StoryboardShotDuplicate"},
    {65, "StoryboardShotRemove"},
    {315, "UserInsertImageProject"},
    {316, "UserAppendImageProject"},
    {317, "UserDuplicateImageProject"},
    {318, "DeleteImageProject"},
    {320, "UserAddInstanceProject"},
    {200, "LoadSound"},
};

// Gives 0, 1 or 2 in the order of the menu items 101 to 103, and -1 when none of them fits. Since
// -1 equals no item's mode, nothing is ticked then and choosing any of the three still sets its
// mode.
int32_t BackgroundMode() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return -1;
    // The mask leaves just the two mode bits, so other flags kept in the same field do not disturb
    // the comparison.
    switch (clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask) {
    case 0:
        return 0;
    case cMultiProject::kBackgroundPlain:
        return 1;
    case cMultiProject::kBackgroundChecker:
        return 2;
    default:
        return -1; // both bits tick no item
    }
}

// --- Layer ---

constexpr cActionItem kLayerActions[] = {
    {10, "LayerDuplicate"},
    {12, "NewLayerFromSelectedImages"},
    {11, "LayerRename"},
    {20, "LayerDelete"},
    {21, "LayersAlignLeft"},
    {22, "LayersAlignRight"},
    {23, "LayerLockPositionToggle"},
    {30, "LayerMergeSelected"},
    {31, "LayerMergeVisible"},
    {32, "LayerMergeDisplay"},
    {50, "LayerMakeAnim"},
    {60, "LayerSelectAll"},
    {61, "Cut"},
    {62, "Copy"},
    {63, "Paste"},
};

// --- Image ---

constexpr cActionItem kImageActions[] = {
    {20, "LayerSelectAllImage"},
    {50, "LayerReverseSelection"},
    {30, "Cut"},
    {31, "Copy"},
    {32, "Paste"},
    {46, "FlipPageX"},
    {47, "FlipPageY"},
    {48, "FlipPageXY"},
    {49, "Clear"},
    {103, "PrevInstance"},
    {104, "NextInstance"},
    {105, "HeadInstance"},
    {106, "TailInstance"},
    {107, "BreakInstance"},
    {108, "InsertImage"},
    {109, "AppendImage"},
    {120, "RemoveHeadInstances"},
    {100, "AddInstance"},
    {101, "RemoveInstance"},
    {102, "RemoveAllInstances"},
    {112, "RemoveInstanceKey"},
    {110, "LayerRecomputeExposure"},
    {116, "LayerRecomputeExposureThreshold"},
    {111, "InstanceRefCount"},
    {113, "InstanceModeRepeat"},
    {114, "InstanceModePingPong"},
    {115, "InstanceModeRandom"},
    {41, "FastScanCleaner"},
};

// The number of frames of the instance that starts at the frame (at least 1).
int32_t InstanceLength(const cLayer& layer, int32_t frame) {
    // Counts forward from the given frame until an instance end or the layer's last frame. With a
    // start at 5 and the end at 8 it steps to 6, 7 and 8 and returns 4. A frame at or past the
    // last one gives 1 without a step, so the loop never runs beyond the layer.
    int32_t length = 1;
    while (frame < layer.mLastFrame && !layer.IsInstanceEnd(frame)) {
        ++frame;
        ++length;
    }
    return length;
}

// --- View ---

constexpr cActionItem kViewActions[] = {
    {10, "OpenZoom"},
    {20, "ZoomIn"},
    {21, "ZoomOut"},
    {22, "ZoomFit"},
    {23, "ZoomOneOne"},
    {25, "ZoomRotateAdd15"},
    {26, "ZoomRotateSub15"},
    {27, "ZoomRotateReset"},
    {32, "ZoomFlipToggleKeepingPosition"},
    {28, "ZoomFlipX"},
    {29, "ZoomFlipY"},
    {30, "ToggleAspect"},
    {31, "ToggleVideo"},
    {35, "ToggleCanvasDocking"},
    {36, "FullScreen"},
    {50, "ShowPage"},
};

// --- Window ---

struct cPanelItem {
    // Also the id of the menu item, and must stay below 1000, because RunWindowMenuItem reads
    // larger ids as plug-ins, plug-in commands or scripts. It must be unique over all groups,
    // since FindPanelItem returns the first match.
    int32_t id;
    uint32_t textId;
    const char* action; // the item's action name, whose toggle runs and whose panel state ticks it
};

// Each group is a submenu; the first group lies on the menu itself.
struct cPanelGroup {
    // BuildWindowMenu adds a separator after a group with 0 here and pushes a submenu path for the
    // others.
    uint32_t submenuTextId; // 0: the menu itself
    std::vector<cPanelItem> items;
};

const std::vector<cPanelGroup>& PanelGroups() {
    // Built once, at the first call, and never changed afterwards, so the item pointers
    // FindPanelItem hands out stay valid until the program ends. Both the building and the running
    // of the Window menu read this list, so a new row is enough for a panel that is toggled by its
    // action name.
    static const std::vector<cPanelGroup> groups = {
        {0,
         {{20, 28700, "ToggleMainPanel"},
          {24, 28705, "TogglePalettePanel"},
          {21, 28702, "ToggleToolPanel"},
          {22, 28703, "ToggleMixer"}}},
        {11028801,
         {{29, 28735, "ToggleLTPanel"},
          {72, 10086000, "ToggleChronoPanel"},
          {73, 10028760, "ToggleImageMarkPanel"},
          {100, 11028716, "ToggleFlipPanel"},
          {28, 28709, "ToggleRemotePanel"},
          {39, 28719, "TogglePreviewSetPanel"},
          {381, 9528470, "ToggleVideoInPanel"},
          {382, 9528471, "ToggleVideoOutPanel"},
          {70, 9528710, "TogglePegHolesRegistration"}}},
        {11028802,
         {{32, 28710, "ToggleMenuPaper"},
          {30, 28708, "ToggleGradient"},
          {101, 11028717, "ToggleLineSmoothingPanel"},
          {335, 11028711, "ToggleGuidelinePanel"},
          {53, 28733, "ToggleProjectRecorderPanel"},
          {35, 28715, "ToggleShapeSettingsPanel"},
          {36, 28716, "OpenConnectionSettingsPanel"}}},
        {11028803,
         {{27, 28701, "ToggleMenuPanel"},
          {41, 9528711, "TLNoteToggle"},
          {42, 9528712, "TLAudioToggle"},
          {25, 28706, "ToggleNavigatorPanel"},
          {80, 11028712, "ToggleColorGroupPanel"},
          {26, 28707, "ToggleCoordinates"},
          {37, 28466, "ToggleDisplayOptionPanel"},
          {38, 11028718, "ToggleColorCheckerPanel"}}},
        {11028804,
         {{40, 28736, "ToggleEffectPanel"},
          {52, 28732, "OpenStrokeRecorderPanel"},
          {51, 28731, "OpenPixelTrackerPanel"},
          {50, 28730, "TogglePathManagerPanel"}}},
        {11028805,
         {{71, 10084000, "ToggleUndoPanel"},
          {74, 10028761, "ToggleShareServiceManagerPanel"},
          {340, 11028715, "ToggleLibraryImagePanel"},
          {345, 11028800, "SearchEngine"}}},
    };
    return groups;
}

// Searches the groups in order and returns null for an id that no panel has.
const cPanelItem* FindPanelItem(int32_t id) {
    for (const cPanelGroup& group : PanelGroups())
        for (const cPanelItem& item : group.items)
            if (item.id == id)
                return &item;
    return nullptr;
}

// The panel of the panel toggles that an item ticks and toggles: the one whose toggle the item's action is, and for
// the three items named after their open action (36, 51 and 52) the panel that action opens. False for the panels
// that keep their own state.
bool FindToggledPanel(const cPanelItem& item, nPanelToggles::ePanel* panel) {
    // These three are picked by id because their action names begin with "Open" and stand for
    // opening, while the menu item must toggle. When the answer is false the caller must not use
    // the panel value, which is then just its starting value.
    switch (item.id) {
    case 36:
        *panel = nPanelToggles::kPanelConnectionSettings;
        return true;
    case 51:
        *panel = nPanelToggles::kPanelPixelTracker;
        return true;
    case 52:
        *panel = nPanelToggles::kPanelStrokeRecorder;
        return true;
    default:
        return nPanelToggles::FindPanelByToggleName(item.action, panel);
    }
}

// Whether an item of the Window menu is ticked: the toggles' remembered state, the menu panel's own, or what the
// panel's owner says; the search engine never.
bool IsItemPanelOpen(const cPanelItem& item) {
    // The order matters: the search engine and the menu panel are settled by id before the toggle
    // lookup, and the hook is asked last, for panels none of the earlier tests covers.
    if (item.id == 345)
        return false;
    if (item.id == 27)
        return IsMenuPanelOpen();
    nPanelToggles::ePanel panel = nPanelToggles::kPanelMain;
    if (FindToggledPanel(item, &panel))
        return nPanelToggles::IsPanelOpen(panel);
    return gHooks->IsPanelOpen(item.action);
}

// The script files of a folder whose names contain ".tlx", in listing order.
std::vector<cWString> ListScripts(const cFilePath& folder) {
    std::vector<cWString> names;
    cWStringList entries;
    folder.ListNames(entries);
    for (int32_t i = 0; i < entries.Count(); ++i)
        names.push_back(entries[i]);
    return names;
}

// Scripts shipped with the program; their ids start at 3000.
cFilePath InstallationScripts() {
    return cFilePath::CombineText(cConfigManager::Get()->GetInstallFolder(), u"tolvex");
}

// Scripts of the configuration set in use; their ids start at 4000.
cFilePath SetScripts() {
    return cConfigManager::Get()->GetSetFolderFile(u"tolvex");
}

// --- Help ---

constexpr struct {
    // An item id of the Help menu. Each id occurs once, so the loop in RunHelpMenuItem opens one
    // page per click.
    int32_t id;
    // The address itself is a localised text, so each language can lead to its own page.
    uint32_t addressTextId;
} kHelpAddresses[] = {{17, 66669},    {15, 66667},    {26, 11028773}, {20, 11066671}, {21, 11066670},
                      {22, 11066669}, {23, 11066672}, {24, 11066673}, {27, 11066682}, {25, 11028771}};

} // namespace

// Returns whatever object is installed at the moment. A reference kept across InstallMainMenuHooks
// would still mean the earlier object.
cMainMenuHooks& MainMenuHooks() {
    return *gHooks;
}

// Passing null goes back to the default hooks, so gHooks is never null and the code here calls
// through it without a test. The object is not copied or taken over: it must stay alive as long as
// it is installed.
void InstallMainMenuHooks(cMainMenuHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultMainMenuHooks;
}

// True says that a handler was called, not that it had an effect. False covers an unknown name as
// well as a name whose rows are of another kind or have no handler.
bool RunBuiltInAction(const char* name) {
    // The first row of the name answers unless it is not a built-in row with an operation; only then (when rows share
    // the name) are the others looked at.
    const cActionEntry* first = FindActionRow(name);
    // A name missing from the table ends here, without the walk through the rows below.
    if (first == nullptr)
        return false;
    if (first->kind == kActionBuiltIn && first->handler != nullptr) {
        first->handler();
        return true;
    }
    const cActionEntry* table = GetActionTable();
    // The table ends with a row whose name is null. Names are compared without regard to case, and
    // the first built-in row with a handler wins.
    for (int32_t i = 0; table[i].name != nullptr; ++i) {
        const cActionEntry& row = table[i];
        if (row.kind == kActionBuiltIn && row.handler != nullptr && strcasecmp(row.name, name) == 0) {
            row.handler();
            return true;
        }
    }
    return false;
}

// --- File ---

cAIMenu* BuildFileMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    Item(*menu, 28400, 1, "NewProject");
    Item(*menu, 28401, 2, "LoadProject", kMenuItemNoSplit);
    Item(*menu, 28402, 4, "CloseProject");
    menu->AddSeparator();
    Item(*menu, 28403, 3, "SaveProject");
    Item(*menu, 28404, 5, "SaveAsProject");
    Item(*menu, 28406, 7, "SaveAsProjectTemplate");
    menu->AddSeparator();
    Item(*menu, 28410, 21, "SaveSequence");
    Item(*menu, 9528409, 31, "RenderStoryboard");
    menu->AddSeparator();
    // Read once, so the four mode items below agree and at most one is ticked. The items stand in
    // the order 0, 2, 1, 3, and kModes in RunFileMenuItem repeats that order.
    const int32_t mode = gHooks->GetAcquireMode();
    menu->PushPath(Text(28412));
    Item(*menu, 28413, 41, nullptr);
    Item(*menu, 28414, 42, "TWainAcquire");
    menu->AddSeparator();
    Item(*menu, 28430, 43, nullptr, Tick(mode == 0));
    Item(*menu, 28431, 44, nullptr, Tick(mode == 2));
    Item(*menu, 28432, 45, nullptr, Tick(mode == 1));
    Item(*menu, 28435, 46, nullptr, Tick(mode == 3));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 28415, 50, "ConfigPrinter");
    Item(*menu, 28416, 51, "Print");
    menu->AddSeparator();
    int32_t recent = 0;
    menu->PushPath(Text(10028417));
    // Stops at the first empty path, so the recent list must have no gaps, and at 20 entries at
    // the latest. The ids are therefore 1000 to 1019, which is the range RunFileMenuItem accepts.
    for (; recent < 20; ++recent) {
        const cWString path = gHooks->GetRecentProject(recent);
        if (path.IsEmpty())
            break;
        AddWhole(*menu, path, 1000 + recent, kMenuItemEscapeSlash, nullptr);
    }
    menu->PopPath();
    // The separator above the submenu already stands before Quit when there are no recent
    // projects; a second one is added only when the submenu has entries.
    if (recent > 0)
        menu->AddSeparator();
    Item(*menu, 28417, 666, "Quit");
    return menu;
}

// The table is tried first, then the switch, then the range of the recent projects. Negative ids
// are dropped at once.
void RunFileMenuItem(int32_t id) {
    if (id < 0 || RunListed(kFileActions, id))
        return;
    switch (id) {
    case 7:
        gHooks->SaveClipAsTemplate();
        return;
    case 41:
        // While a scan runs the source is not changed and only a sound answers. Otherwise the
        // source dialogue is tried, and the warning appears when the hook returns false.
        if (gHooks->IsScanRunning())
            PlayFeedbackSound(0);
        else if (!gHooks->SelectScanSource())
            nBase::nUserInteraction::WarningDefaultButton(Text(2641));
        return;
    case 43:
    case 44:
    case 45:
    case 46: {
        // Turns the item's place into its mode. Id 44 gives index 1 and so mode 2, the same value
        // that ticks item 44 in BuildFileMenu. Changing the order of one without the other would
        // set a mode different from the ticked one.
        static constexpr int32_t kModes[] = {0, 2, 1, 3};
        gHooks->SetAcquireMode(kModes[id - 43]);
        return;
    }
    default:
        break;
    }
    if (id >= 1000 && id < 1020) {
        // The path is fetched again by index instead of being kept with the menu, so an entry that
        // has gone in the meantime comes back empty and nothing is opened.
        const cWString path = gHooks->GetRecentProject(id - 1000);
        if (!path.IsEmpty())
            gHooks->OpenDocument(cFilePath(path));
    }
}

// --- Edit ---

cAIMenu* BuildEditMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    Item(*menu, 28450, 1000, "Undo", Disabled(!CanUndo()));
    Item(*menu, 28451, 1003, "MultiRedo", Disabled(!CanRedo()));
    Item(*menu, 28452, 1002, "Clear");
    menu->AddSeparator();
    Item(*menu, 28467, 1005, "BookmarkToggle", kMenuItemNoSplit);
    Item(*menu, 28469, 1007, "BookmarkPrev", kMenuItemNoSplit);
    Item(*menu, 28468, 1006, "BookmarkNext", kMenuItemNoSplit);
    Item(*menu, 28470, 1008, "BookmarkClearAll", kMenuItemNoSplit);
    menu->AddSeparator();
    // Clearing a mark stays greyed unless the branch below finds a mark on the current image.
    uint32_t clearFlags = kMenuItemDisabled;
    if (OffersImageMarks()) {
        cMultiProject* clip = GetCurrentProject();
        // The mark's value doubles as the offset of its item: mark 5 belongs to id 2005. Value 0
        // means the image has no mark, which greys the clear item.
        const uint32_t mark = clip->mCurrentLayer->GetImageMark(clip->mCurrentFrame);
        // The groups' items come as a menu of their own (names taken whole): they are added inside the submenu.
        cAIMenu groups;
        // A clip may have no colour groups. The temporary menu then stays empty and nothing is
        // added to the submenu.
        if (clip->mColorGroups != nullptr)
            gHooks->FillColorGroupMenu(*clip->mColorGroups, groups, int32_t(mark), 2000);
        menu->PushPath(Text(28471));
        menu->AddItemsWhole(groups);
        menu->PopPath();
        clearFlags = kMenuItemNoSplit | Disabled(mark == 0);
    } else {
        // Uses the same text as the submenu title above, so the entry keeps its place in the menu,
        // greyed, when marks are not offered.
        Item(*menu, 28471, 2000, "ImageMarkSet", kMenuItemDisabled);
    }
    Item(*menu, 28472, 1025, "ImageMarkClear", clearFlags);
    Item(*menu, 28482, 1027, "ImageMarkPrev", kMenuItemNoSplit);
    Item(*menu, 28481, 1026, "ImageMarkNext", kMenuItemNoSplit);
    Item(*menu, 28483, 1028, "ImageMarkClearAll", kMenuItemNoSplit);
    menu->AddSeparator();
    Item(*menu, 28453, 1010, "ShapeApply");
    menu->AddSeparator();
    int32_t clipboardWidth = 0;
    int32_t clipboardHeight = 0;
    // The call answers 0 when it could read a size, so any other result means there is no image to
    // paste. The width and height themselves are not used.
    const bool noClipboardImage = GetClipboardImageSize(clipboardWidth, clipboardHeight) != 0;
    // Greys the two items that need an existing spare image; swapping and copying stay available
    // without one.
    const bool noSpare = GetSpareImage() == nullptr;
    menu->PushPath(Text(28455));
    Item(*menu, 28456, 10, "SaveBrushToClipBoard");
    Item(*menu, 28457, 11, "LoadBrushFromClipBoard", Disabled(noClipboardImage));
    Item(*menu, 28458, 12, "SaveImageToClipBoard");
    Item(*menu, 28459, 13, "LoadImageFromClipBoard", Disabled(noClipboardImage));
    menu->PopPath();
    menu->PushPath(Text(28460));
    Item(*menu, 28461, 301, "SwapSpare");
    Item(*menu, 28462, 302, "CopyToSpare");
    Item(*menu, 28463, 303, nullptr, Disabled(noSpare));
    Item(*menu, 28464, 304, nullptr, Disabled(noSpare));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 11028495, 101, "ConfigureKeyboard");
    Item(*menu, 28465, 100, "OpenSettingsPanel");
    return menu;
}

// Table rows first, then the single commands, then the mark ids 2000 to 2012.
void RunEditMenuItem(int32_t id) {
    if (id < 0 || RunListed(kEditActions, id))
        return;
    switch (id) {
    case 303:
        gHooks->DeleteSpareImage();
        return;
    case 304:
        gHooks->OpenSpareImageWindow();
        return;
    // Lies outside the mark range below on purpose of the numbering: 2014 opens the panel of the
    // colour groups and sets no mark. An id of 2013 does nothing.
    case 2014:
        if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && clip->mColorGroups != nullptr)
            gHooks->OpenColorGroupsPanel(*clip->mColorGroups);
        return;
    default:
        break;
    }
    // Turns the id back into a mark: 2003 sets mark 3, and 2000 sets 0, which is the unmarked
    // state. Both refreshes follow the change so that the layer panel and the image show the new
    // mark.
    if (id >= 2000 && id <= 2012) {
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr || clip->mCurrentLayer == nullptr)
            return;
        clip->mCurrentLayer->SetImageMark(clip->mCurrentFrame, uint32_t(id - 2000));
        RefreshLayerPanel(false);
        RefreshCurrentImage(true);
    }
}

// --- Project ---

cAIMenu* BuildProjectMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    cStoryboard* document = GetCurrentStoryboard();
    Item(*menu, 28504, 9, "ProjectDuplicate");
    Item(*menu, 28500, 11, "OpenProjectSize");
    menu->PushPath(Text(28505));
    Item(*menu, 28507, 1000, nullptr);
    Item(*menu, 28510, 1301, nullptr);
    Item(*menu, 10528511, 1302, nullptr, Tick(document != nullptr && document->GetSaveDependencies()));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 28516, 20, nullptr);
    Item(*menu, 28517, 21, nullptr);
    menu->AddSeparator();
    Item(*menu, 28512, 200, "LoadSound");
    menu->AddSeparator();
    AddShareUsers(*menu);
    menu->AddSeparator();
    Item(*menu, 28530, 250, "ProjectInfos");
    menu->PushPath(Text(10028720));
    const int32_t count = CountOpenDocuments();
    // The id holds the position among the open documents, which RunProjectMenuItem uses to find
    // the document again. A document without a title is shown with text 28720, so no entry is
    // blank, and the current document carries the tick.
    for (int32_t n = 0; n < count; ++n) {
        cDocument* open = GetOpenDocument(n);
        cWString title = open->GetTitle();
        if (title.IsEmpty())
            title = Text(28720);
        AddWhole(*menu, title, 10000 + n, Tick(open == document), nullptr);
    }
    menu->PopPath();
    return menu;
}

// The share submenu is asked first and takes 3000 to 3999. The flag false tells the hook that the
// request came from the Project menu and not from the Clip menu.
void RunProjectMenuItem(int32_t id) {
    if (id < 0 || RunShareUser(id, false))
        return;
    cStoryboard* document = GetCurrentStoryboard();
    switch (id) {
    case 9:
        RunBuiltInAction("ProjectDuplicate");
        return;
    case 11:
        RunBuiltInAction("OpenProjectSize");
        return;
    case 1000:
        gHooks->ReloadDocumentImageDependencies();
        return;
    case 1301:
        gHooks->ReloadDocumentSoundFiles();
        return;
    case 1302:
        if (document != nullptr)
            SetProjectSaveDependencies(document, !document->GetSaveDependencies());
        return;
    case 20:
        gHooks->CopyStoryboardToNewDocument();
        return;
    case 21:
        gHooks->RenderStoryboardToNewDocument();
        return;
    // The same id and label exist in the Clip menu, but there the "LoadSound" action runs; here
    // the sound is loaded for the storyboard through the hook.
    case 200:
        gHooks->LoadStoryboardSound();
        return;
    case 250:
        gHooks->OpenProjectInfoWindow();
        return;
    default:
        break;
    }
    // The count is read again because a document may have closed since the menu was built.
    // Choosing the document that is already current does nothing.
    if (id >= 10000 && id - 10000 < CountOpenDocuments()) {
        cDocument* chosen = GetOpenDocument(id - 10000);
        if (chosen != document)
            chosen->Activate();
    }
}

// --- Clip ---

cAIMenu* BuildClipMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    Item(*menu, 9528596, 10, nullptr);
    menu->AddSeparator();
    Item(*menu, 9528597, 50, "NewDrawing");
    Item(*menu, 9528598, 9, "DuplicateDrawing");
    Item(*menu, 9528599, 60, "RemoveDrawing");
    Item(*menu, 9528595, 61, "StoryboardDrawingSplit");
    Item(*menu, 11028612, 62, "StoryboardDrawingMerge");
    menu->AddSeparator();
    Item(*menu, 9528600, 55, "NewShot");
    Item(*menu, 9528601, 8, "DuplicateShot");
    Item(*menu, 9528602, 65, "RemoveShot");
    menu->AddSeparator();
    // Two paths are pushed in a row, so the image and sound lists become submenus of one common
    // submenu. Each inner list is popped on its own, and the extra PopPath after the sound list
    // leaves the outer level.
    menu->PushPath(Text(28505));
    menu->PushPath(Text(28508));
    const int32_t images = gHooks->CountImageDependencies();
    // With dependencies, the first item reloads them all together and the following ones, from
    // 1001 on, reload one each. Without them a greyed placeholder fills the submenu, so it is
    // never empty.
    if (images > 0) {
        Item(*menu, 28507, 1000, nullptr);
        menu->AddSeparator();
        for (int32_t n = 0; n < images; ++n)
            AddWhole(*menu, gHooks->GetImageDependencyName(n), 1001 + n, kMenuItemNoSplit, nullptr);
    } else {
        Item(*menu, 28506, 1000, nullptr, kMenuItemDisabled);
    }
    menu->PopPath();
    menu->PushPath(Text(28509));
    const int32_t tracks = gHooks->CountClipSoundTracks();
    // Here only the reload item can be chosen. The tracks from 1310 on are greyed and just show
    // their paths, which is why RunClipMenuItem has no case for them.
    if (tracks > 0) {
        Item(*menu, 28510, 1301, nullptr);
        menu->AddSeparator();
        for (int32_t n = 0; n < tracks; ++n)
            AddWhole(*menu, gHooks->GetClipSoundTrackPath(n), 1310 + n, kMenuItemNoSplit | kMenuItemDisabled, nullptr);
    } else {
        Item(*menu, 28506, 1300, nullptr, kMenuItemDisabled);
    }
    menu->PopPath();
    menu->PopPath();
    menu->AddSeparator();
    menu->PushPath(Text(11028613));
    Item(*menu, 28590, 315, "UserInsertImageProject");
    Item(*menu, 28591, 316, "UserAppendImageProject");
    Item(*menu, 28592, 317, "DuplicateImageProject");
    // Only the wording depends on the selection, 28593 for a range of images and 28594 otherwise;
    // the id and the action are the same.
    Item(*menu, HasImageRange() ? 28593 : 28594, 318, "DeleteImageProject");
    Item(*menu, 28589, 320, "UserAddInstanceProject");
    menu->PopPath();
    menu->AddSeparator();
    // At most one of the three is ticked; a mode of -1 ticks none.
    const int32_t mode = BackgroundMode();
    menu->PushPath(Text(28501));
    Item(*menu, 25095, 101, "ToggleBackgroundMode", Tick(mode == 0));
    Item(*menu, 25096, 102, "ToggleBackgroundMode", Tick(mode == 1));
    Item(*menu, 25097, 103, "ToggleBackgroundMode", Tick(mode == 2));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 28512, 200, "LoadSound");
    menu->AddSeparator();
    AddShareUsers(*menu);
    return menu;
}

// The share ids are claimed first, with true for the Clip menu, then the table, then the cases
// below.
void RunClipMenuItem(int32_t id) {
    if (id < 0 || RunShareUser(id, true) || RunListed(kClipActions, id))
        return;
    switch (id) {
    case 10:
        RenameCurrentClip();
        return;
    case 62:
        // A locked document answers with a sound and is left unchanged. The hook is also called
        // when there is no current document, since only an existing, locked one is refused.
        if (cStoryboard* document = GetCurrentStoryboard(); document != nullptr && document->IsLocked())
            PlayFeedbackSound(0);
        else
            gHooks->JoinCurrentClipWithNext();
        return;
    case 101:
    case 102:
    case 103:
        // Choosing the mode that is already set is ignored. Id 102 stands for mode 1, the reverse
        // of the ticks set in BuildClipMenu.
        if (BackgroundMode() != id - 101)
            SetBackgroundMode(id - 101);
        return;
    case 1000:
        // The argument -1 takes the place of an index and stands for the item above the single
        // images; ids from 1001 on pass their own index, so 1004 reloads the image at 3.
        gHooks->ReloadImageDependencies(-1);
        return;
    case 1301:
        gHooks->ReloadClipSoundFiles();
        return;
    default:
        break;
    }
    if (id > 1000 && id < 1300)
        gHooks->ReloadImageDependencies(id - 1001);
}

// --- Layer ---

cAIMenu* BuildLayerMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    const bool layersSelected = LayersSelected();
    const bool imageRange = HasImageRange();
    const cLayer* layer = CurrentLayer();
    const int32_t layers = CountClipLayers();
    const cNewLayerPresetList& presets = GetNewLayerPresets();
    menu->PushPath(Text(11085189));
    for (int32_t n = 0; n < presets.Count(); ++n) {
        const cNewLayerPreset* preset = presets.At(n);
        // The preset's identity, not its visible name, serves as the item's action name. The text
        // object is a named local so that the pointer from Data() stays valid through the call.
        const cNarrowText identity(preset->GetIdentity().ToText());
        AddWhole(*menu, preset->GetName(), 10000 + n, 0, identity.Data());
    }
    menu->PopPath();
    Item(*menu, 11085122, 1, nullptr);
    menu->AddSeparator();
    Item(*menu, layersSelected ? 28551 : 28552, 10, "LayerDuplicate");
    Item(*menu, imageRange ? 25173 : 25174, 12, "NewLayerFromSelectedImages");
    Item(*menu, 28553, 11, "LayerRename");
    Item(*menu, layersSelected ? 28554 : 28555, 20, "LayerDelete");
    menu->AddSeparator();
    Item(*menu, 25188, 21, "LayersAlignLeft");
    Item(*menu, 25189, 22, "LayersAlignRight");
    Item(*menu, 25210, 23, "LayerLockPositionToggle",
         Tick(layer != nullptr && (layer->mFlags & cLayer::kFlagLockPosition) != 0));
    menu->AddSeparator();
    menu->PushPath(Text(28560));
    Item(*menu, 28561, 30, "LayerMergeSelected", Disabled(!layersSelected));
    Item(*menu, 28562, 31, "LayerMergeVisible", Disabled(layers < 2));
    Item(*menu, 28563, 32, "LayerMergeDisplay", Disabled(layers < 2));
    menu->PopPath();
    menu->AddSeparator();
    // Exactly one of the two items below is ticked. Without a clip the value is false, so the
    // second one is.
    const bool allShown = GetCurrentProject() != nullptr && GetCurrentProject()->mAllLayersDisplay != 0;
    Item(*menu, 28565, 40, "DisplayAllLayer", Tick(allShown));
    Item(*menu, 28566, 41, "DisplayAllLayer", Tick(!allShown));
    menu->AddSeparator();
    // Only Image and Scribbles layers can be turned into an animation; the item is greyed for
    // every other type and when there is no layer.
    const bool canAnimate =
        layer != nullptr && (layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeScribbles);
    Item(*menu, 28570, 50, "LayerMakeAnim", Disabled(!canAnimate));
    menu->AddSeparator();
    Item(*menu, 28571, 60, "LayerSelectAll");
    menu->AddSeparator();
    Item(*menu, layersSelected ? 28575 : 28578, 61, "Cut", Disabled(!layersSelected));
    Item(*menu, layersSelected ? 28576 : 28577, 62, "Copy", Disabled(!layersSelected));
    // Kind 2 is asked for here and kind 1 in the Image menu. Both items run the same "Paste"
    // action, so what the clipboard holds decides which of the two menus offers it.
    Item(*menu, 28579, 63, "Paste", Disabled(GetClipboardKind() != 2));
    return menu;
}

void RunLayerMenuItem(int32_t id) {
    if (id < 0 || RunListed(kLayerActions, id))
        return;
    switch (id) {
    case 1:
        gHooks->OpenNewLayerPresetPanel();
        return;
    case 40:
    case 41:
        // Id 40 sets 1 and id 41 sets 0, matching the two ticks of BuildLayerMenu.
        SetAllLayersDisplay(id == 40 ? 1 : 0);
        return;
    default:
        break;
    }
    const cNewLayerPresetList& presets = GetNewLayerPresets();
    // The preset list is read again and the index checked against its present length, so an id
    // past the end of a shortened list does nothing.
    if (id >= 10000 && id - 10000 < presets.Count())
        presets.At(id - 10000)->CreateLayer();
}

// --- Image ---

cAIMenu* BuildImageMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    const bool imageRange = HasImageRange();
    const cLayer* layer = CurrentLayer();
    const bool animated = IsAnimatedLayer(layer);
    // One flag value shared by the instance commands below: they are all greyed unless the current
    // layer is an unlocked Sequence or Scribbles layer.
    const uint32_t notAnimated = Disabled(!animated);
    Item(*menu, 28605, 20, "LayerSelectAllImage");
    Item(*menu, 28615, 50, "LayerReverseSelection", Disabled(!imageRange));
    menu->AddSeparator();
    bool copyOn = false;
    // Copy is possible with a range of images, with a single selected image, or, when no input
    // mode is active, with the current frame if it lies in the layer. An active input mode
    // therefore greys the item unless images are selected.
    if (imageRange) {
        copyOn = true;
    } else {
        int32_t first = 0;
        int32_t last = 0;
        const bool single = IsImageSelectionActive() && GetFrameRangeForScope(kScopeSelection, first, last);
        copyOn = single || (GetCurrentInputMode() == nullptr && FrameInsideLayer(layer));
    }
    // Cutting changes the image, so it needs everything copying needs and an editable current
    // image as well.
    const bool cutOn = copyOn && CurrentImageEditable();
    Item(*menu, imageRange ? 28606 : 28608, 30, "Cut", Disabled(!cutOn));
    Item(*menu, imageRange ? 28607 : 28609, 31, "Copy", Disabled(!copyOn));
    Item(*menu, 28610, 32, "Paste", Disabled(GetClipboardKind() != 1));
    menu->AddSeparator();
    menu->PushPath(Text(28611));
    Item(*menu, 28612, 46, "FlipPageX");
    Item(*menu, 28613, 47, "FlipPageY");
    Item(*menu, 28614, 48, "FlipPageXY");
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 10028614, 49, "Clear", Disabled(!CanClearCurrentLayer()));
    menu->AddSeparator();
    menu->PushPath(Text(28632));
    Item(*menu, 28623, 103, "PrevInstance", notAnimated);
    Item(*menu, 28624, 104, "NextInstance", notAnimated);
    Item(*menu, 28625, 105, "HeadInstance", notAnimated);
    Item(*menu, 28626, 106, "TailInstance", notAnimated);
    Item(*menu, 28627, 107, "BreakInstance", notAnimated);
    Item(*menu, 11028623, 108, "InsertImage", notAnimated);
    Item(*menu, 11028624, 109, "AppendImage", notAnimated);
    Item(*menu, 11028625, 120, "RemoveHeadInstances", notAnimated);
    menu->PopPath();
    menu->AddSeparator();
    menu->PushPath(Text(28619));
    Item(*menu, 28620, 100, "AddInstance", notAnimated);
    Item(*menu, 28621, 101, "RemoveInstance", notAnimated);
    Item(*menu, 28622, 102, "RemoveAllInstances", notAnimated);
    Item(*menu, 10028623, 112, "RemoveInstanceKey", notAnimated);
    Item(*menu, 28628, 110, "LayerRecomputeExposure", notAnimated);
    Item(*menu, 10528628, 116, "LayerRecomputeExposureThreshold", notAnimated);
    // A submenu inside the one pushed just before; the two PopPath calls at the end close them in
    // turn.
    menu->PushPath(Text(28473));
    const int32_t frame = CurrentFrame();
    // The length and mode items work only when the current frame is the first of its instance. For
    // an instance from 10 to 13 they are active at frame 10 and greyed at 11. The layer can be
    // used without a null test here because a null layer is never animated.
    if (animated && layer->GetInstanceStart(frame) == frame) {
        const cWString label = Text(28629) + cWString::Format(u" (%d)", InstanceLength(*layer, frame));
        menu->AddItem(label, 111, 0, "InstanceRefCount", nullptr);
        menu->AddSeparator();
        const int32_t mode = layer->GetInstanceMode(frame);
        // Modes 0 and 1 both count as repeat. A mode other than 0, 1, 4 and 5 ticks none of the
        // three.
        Item(*menu, 28474, 113, "InstanceModeRepeat", Tick(mode == 0 || mode == 1));
        Item(*menu, 28475, 114, "InstanceModePingPong", Tick(mode == 4));
        Item(*menu, 28476, 115, "InstanceModeRandom", Tick(mode == 5));
    } else {
        Item(*menu, 28629, 111, "InstanceRefCount", kMenuItemDisabled);
        menu->AddSeparator();
        Item(*menu, 28474, 113, "InstanceModeRepeat", kMenuItemDisabled);
        Item(*menu, 28475, 114, "InstanceModePingPong", kMenuItemDisabled);
        Item(*menu, 28476, 115, "InstanceModeRandom", kMenuItemDisabled);
    }
    menu->PopPath();
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 9528617, 41, "FastScanCleaner");
    return menu;
}

void RunImageMenuItem(int32_t id) {
    // Every item of this menu is a plain action, so the table is all there is and the result is
    // not needed.
    if (id >= 0)
        RunListed(kImageActions, id);
}

// --- View ---

cAIMenu* BuildViewMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    Item(*menu, 28650, 10, "OpenZoom");
    menu->AddSeparator();
    Item(*menu, 28651, 20, "ZoomIn");
    Item(*menu, 28652, 21, "ZoomOut");
    Item(*menu, 28653, 22, "ZoomFit");
    Item(*menu, 28654, 23, "ZoomOneOne");
    menu->AddSeparator();
    Item(*menu, 22304, 25, "ZoomRotateAdd15");
    Item(*menu, 22305, 26, "ZoomRotateSub15");
    Item(*menu, 22301, 27, "ZoomRotateReset");
    menu->AddSeparator();
    menu->PushPath(Text(11028650));
    Item(*menu, 11028651, 32, "ZoomFlipToggleKeepingPosition", Tick(GetKeepPositionOnFlip()));
    menu->AddSeparator();
    Item(*menu, 22306, 28, "ZoomFlipX", Tick(IsViewFlippedX()));
    Item(*menu, 22307, 29, "ZoomFlipY", Tick(IsViewFlippedY()));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 28655, 30, "ToggleAspect", Tick(GetNavigatorAspect()));
    Item(*menu, 28659, 31, "ToggleVideo", Tick(IsViewVideoOn()));
    menu->AddSeparator();
    // The display record may be null, and the full-screen item is then not ticked.
    const cDisplayRecord* display = GetMainDisplay();
    Item(*menu, 28656, 35, "ToggleCanvasDocking", Tick(IsViewDocked()));
    Item(*menu, 28657, 36, "FullScreen", Tick(display != nullptr && display->fullScreenState != 0));
    menu->AddSeparator();
    Item(*menu, 28658, 50, "ShowPage");
    menu->AddSeparator();
    // The current room is compared by its internal name, while the menu shows the display name, so
    // translating the rooms does not affect the tick.
    const cWString current = gHooks->GetCurrentRoom();
    menu->PushPath(Text(28660));
    for (int32_t i = 0; i < 4; ++i) {
        const cWString room(kRoomNames[i]);
        AddWhole(*menu, gHooks->GetRoomDisplayName(room), 100 + i, Tick(current == room), kRoomActions[i]);
    }
    menu->PopPath();
    return menu;
}

void RunViewMenuItem(int32_t id) {
    if (id < 0 || RunListed(kViewActions, id))
        return;
    // The four rooms take ids 100 to 103, in the order of kRoomNames; id 102 switches to the room
    // at index 2.
    if (id >= 100 && id <= 103)
        gHooks->SwitchRoom(cWString(kRoomNames[id - 100]));
}

// --- Window ---

cAIMenu* BuildWindowMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    for (const cPanelGroup& group : PanelGroups()) {
        if (group.submenuTextId == 0) {
            for (const cPanelItem& item : group.items)
                Item(*menu, item.textId, item.id, item.action, Tick(IsItemPanelOpen(item)));
            menu->AddSeparator();
            continue;
        }
        menu->PushPath(Text(group.submenuTextId));
        for (const cPanelItem& item : group.items)
            Item(*menu, item.textId, item.id, item.action, Tick(IsItemPanelOpen(item)));
        menu->PopPath();
    }
    menu->AddSeparator();

    // Plug-ins and their commands, merged and sorted by label.
    cAIMenu plugins;
    for (int32_t n = 0; n < gHooks->CountPlugins(); ++n)
        plugins.AddItem(gHooks->GetPluginName(n), 1000 + n, kMenuItemNoSplit, nullptr, nullptr);
    for (int32_t n = 0; n < gHooks->CountPluginCommands(); ++n)
        plugins.AddItem(gHooks->GetPluginCommandName(n), 1500 + n, kMenuItemNoSplit, nullptr, nullptr);
    plugins.Sort();
    menu->PushPath(Text(28805));
    for (int32_t i = 0; i < plugins.mCount; ++i) {
        const cAIMenuItem& item = plugins.mItems[i];
        // The sorted entries are added again one by one instead of being moved over, so that
        // AddWhole can adapt the flags to the submenu they now lie in.
        AddWhole(*menu, *item.label, item.id, kMenuItemNoSplit, nullptr);
    }
    menu->PopPath();

    // Scripts of the installation and of the configuration set, sorted by name.
    struct cScript {
        cWString name;
        // The position in the unfiltered folder listing plus 3000 or 4000. If a folder lists
        // notes.txt and then run.tlx, the script gets 3001, not 3000, because RunWindowMenuItem
        // counts the other files too.
        int32_t id;
    };
    std::vector<cScript> scripts;
    const std::vector<cWString> installed = ListScripts(InstallationScripts());
    for (size_t i = 0; i < installed.size(); ++i)
        if (installed[i].Find(u".tlx") >= 0)
            scripts.push_back({installed[i], 3000 + int32_t(i)});
    const std::vector<cWString> own = ListScripts(SetScripts());
    for (size_t i = 0; i < own.size(); ++i)
        if (own[i].Find(u".tlx") >= 0)
            scripts.push_back({own[i], 4000 + int32_t(i)});
    // Scripts with equal names keep their order, so the one of the installation stands before the
    // one of the configuration set. The ids were fixed before the sort and are not affected by it.
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const cScript& a, const cScript& b) { return a.name < b.name; });
    if (!scripts.empty()) {
        menu->PushPath(Text(28722));
        for (const cScript& script : scripts)
            AddWhole(*menu, script.name, script.id, kMenuItemNoSplit, nullptr);
        menu->PopPath();
    }
    return menu;
}

// The id ranges are tested upwards, each ending with a return: panels below 1000, plug-ins from
// 1000, plug-in commands from 1500, scripts of the installation from 3000 and those of the
// configuration set from 4000.
void RunWindowMenuItem(int32_t id) {
    if (id < 0)
        return;
    if (id < 1000) {
        const cPanelItem* item = FindPanelItem(id);
        if (item == nullptr)
            return;
        nPanelToggles::ePanel panel = nPanelToggles::kPanelMain;
        // A panel known to the panel toggles is switched there, the same place its tick is read
        // from. The ids named below are reached only when that lookup fails, and the last branch
        // runs the item's own action.
        if (FindToggledPanel(*item, &panel))
            nPanelToggles::TogglePanel(panel);
        else if (id == 101)
            gHooks->ToggleLineSmoothingPanel();
        else if (id == 74)
            gHooks->ToggleShareServiceManagerPanel();
        else if (id == 100)
            RunBuiltInAction("ToggleFlipOptions");
        else
            RunBuiltInAction(item->action);
        return;
    }
    if (id < 1500) {
        // The count is asked again at the click, so a plug-in that has gone since the menu was
        // built is not opened.
        if (id - 1000 < gHooks->CountPlugins())
            gHooks->OpenPlugin(id - 1000);
        return;
    }
    if (id < 3000) {
        if (id - 1500 < gHooks->CountPluginCommands())
            gHooks->RunPluginCommand(id - 1500);
        return;
    }
    // A script: its folder is listed again and the file at that position runs.
    const bool installation = id < 4000;
    // The folder must be chosen exactly as in BuildWindowMenu, since the position counts from a
    // different base for each: 3002 is entry 2 of the installation's folder and 4002 is entry 2 of
    // the set's folder.
    const cFilePath folder = installation ? InstallationScripts() : SetScripts();
    const std::vector<cWString> names = ListScripts(folder);
    const size_t position = size_t(id - (installation ? 3000 : 4000));
    // An index past the end of the new listing does nothing, for example when files were removed
    // meanwhile.
    if (position < names.size()) {
        cFilePath file = folder;
        file.AppendComponent(names[position]);
        gHooks->RunScriptFile(file);
    }
}

// --- Custom panels ---

cAIMenu* BuildCustomPanelsMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    const int32_t count = gHooks->CountCustomPanels();
    if (count > 0) {
        // Two passes: first the panels that do not belong to the document, then those that do,
        // each sorted by itself and followed by a separator.
        for (const bool ofDocument : {false, true}) {
            std::vector<int32_t> panels;
            for (int32_t n = 0; n < count; ++n)
                if (gHooks->CustomPanelBelongsToDocument(n) == ofDocument)
                    panels.push_back(n);
            // Sorts indexes, not names, without regard to case. The id is made from the index, so
            // OpenCustomPanel gets the right panel wherever its name ends up in the menu.
            std::stable_sort(panels.begin(), panels.end(), [](int32_t a, int32_t b) {
                return gHooks->GetCustomPanelName(a).CompareNoCase(gHooks->GetCustomPanelName(b)) < 0;
            });
            for (const int32_t n : panels)
                AddWhole(*menu, gHooks->GetCustomPanelName(n), 1000 + n,
                         kMenuItemNoSplit | Tick(gHooks->IsCustomPanelOpen(n)), nullptr);
            menu->AddSeparator();
        }
    }
    Item(*menu, 10551009, 1, nullptr);
    Item(*menu, 10551010, 3, nullptr);
    Item(*menu, 10551016, 2, nullptr);
    menu->AddSeparator();
    Item(*menu, 9551020, 10, "OpenAnimatorToolBox");
    Item(*menu, 9551021, 11, "CloseAnimatorToolBox");
    return menu;
}

// Negative ids need no test of their own: they match no case and fail the range check at the end.
void RunCustomPanelsMenuItem(int32_t id) {
    switch (id) {
    case 1:
        gHooks->NewCustomPanel(false);
        return;
    case 3:
        // The flag is the only difference between ids 1 and 3.
        gHooks->NewCustomPanel(true);
        return;
    case 2:
        gHooks->ImportCustomPanels();
        return;
    case 10:
        RunBuiltInAction("OpenAnimatorToolBox");
        return;
    case 11:
        RunBuiltInAction("CloseAnimatorToolBox");
        return;
    default:
        break;
    }
    if (id >= 1000 && id - 1000 < gHooks->CountCustomPanels())
        gHooks->OpenCustomPanel(id - 1000);
}

// --- Help ---

cAIMenu* BuildHelpMenu() {
    auto* menu = new (std::nothrow) cAIMenu();
    if (menu == nullptr)
        return nullptr;
    // Levels 0, 1 and 2 belong to the ids 11, 12 and 13; RunHelpMenuItem subtracts 11 to get the
    // level back.
    const int32_t level = GetTooltipMode();
    menu->PushPath(Text(28750));
    Item(*menu, 28751, 11, nullptr, Tick(level == 0));
    Item(*menu, 28752, 12, nullptr, Tick(level == 1));
    Item(*menu, 28753, 13, nullptr, Tick(level == 2));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 28758, 14, nullptr);
    Item(*menu, 11028766, 17, nullptr);
    Item(*menu, 28754, 15, nullptr);
    Item(*menu, 11028772, 26, nullptr);
    menu->PushPath(Text(11028760));
    // The ids here must also have a row in kHelpAddresses, because the click is resolved there and
    // not through an action.
    static constexpr struct {
        uint32_t textId;
        int32_t id;
        const char16_t* image;
    } kSocial[] = {{11028761, 20, u"SocialNetwork-Vimeo.dip"},      {11028762, 21, u"SocialNetwork-Twitter.dip"},
                   {11028763, 22, u"SocialNetwork-Facebook.dip"},   {11028764, 23, u"SocialNetwork-YouTube.dip"},
                   {11028765, 24, u"SocialNetwork-DeviantArt.dip"}, {11028767, 27, u"SocialNetwork-Instagram.dip"}};
    for (const auto& social : kSocial)
        menu->AddItem(Text(social.textId), social.id, 0, nullptr, LoadIcon(cWString(social.image)));
    menu->PopPath();
    menu->AddSeparator();
    Item(*menu, 11028770, 25, nullptr);
    menu->AddSeparator();
    // While the update check holds versions: the page of the new version and the change-log panel; otherwise the
    // page alone.
    const cWString newer = gHooks->GetNewerVersion();
    // Id 29 exists in both cases, with a different label; id 30 is added only when there is a
    // newer version to describe. The version stands in front of the text, as in "x : text".
    if (!newer.IsEmpty()) {
        menu->AddItem(newer + u" : " + Text(11028780), 29, 0, nullptr, nullptr);
        menu->AddItem(newer + u" : " + Text(11028781), 30, 0, nullptr, nullptr);
    } else {
        menu->AddItem(Text(28759), 29, 0, nullptr, nullptr);
    }
    menu->AddSeparator();
    Item(*menu, 28756, 100, "About");
    return menu;
}

void RunHelpMenuItem(int32_t id) {
    switch (id) {
    case 11:
    case 12:
    case 13:
        SetTooltipMode(id - 11);
        return;
    case 14:
        RunBuiltInAction("Help");
        return;
    case 29:
        gHooks->OpenNewVersionPage();
        return;
    case 30:
        gHooks->OpenChangeLog();
        return;
    case 100:
        RunBuiltInAction("About");
        return;
    default:
        break;
    }
    // Reached by the ids that the switch does not handle; an id without an address, a negative one
    // included, opens nothing.
    for (const auto& address : kHelpAddresses)
        if (address.id == id)
            gHooks->OpenInBrowser(Text(address.addressTextId));
}
