#include "mainwindow/layer_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/system_info.h"
#include "foundation/wide_string_list.h"
#include "gui/edge_windows.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/project_window_navigator.h"
#include "panels/clip_panel.h"
#include "playback/remote_control.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"

namespace {

constexpr const char16_t* kSection = u"LayerPanel";
constexpr uint32_t kEventOpened = 100;
constexpr uint32_t kEventClosing = 101;
constexpr uint32_t kEventCloseBox = 104;
constexpr uint32_t kEventClipChanged = 110;
constexpr uint32_t kEventShown = 128;
constexpr uint32_t kEventDraw = 137;
constexpr uint32_t kEventChoice = 215;
constexpr uint32_t kEventGadgetDown = 200;
constexpr uint32_t kEventPointerMoved = 208;
constexpr uint32_t kEventInnerPointer = 211;

// Texts of the tabs and the tab choice's help.
constexpr uint32_t kTextTimelineTab = 29650;
constexpr uint32_t kTextXSheetTab = 29651;
constexpr uint32_t kTextProjectTab = 29652;
constexpr uint32_t kTextTabsHelp = 29660;

// Sizes in units.
constexpr int32_t kGripHeight = 5;
constexpr int32_t kHeaderTop = kGripHeight + 2;
constexpr int32_t kHeaderHeight = 21;
constexpr int32_t kTabsWidth = 301;
constexpr int32_t kChoiceHeight = 19;
constexpr int32_t kSeparatorHeight = 2;
constexpr int32_t kContentTop = kHeaderTop + kHeaderHeight + kSeparatorHeight;
constexpr int32_t kGripValueBottom = 9;
constexpr int32_t kMinimumDockHeight = 24;
constexpr int32_t kFreeAreaKeep = 50;
constexpr int32_t kFoldedThickness = 17;

cLayerPanelState gState;

cWString Number(int32_t value) {
    return cWString::Format(u"%d", value);
}

bool ReadFlag(const char16_t* key, bool current) {
    return GetConfigString(kSection, key, cWString(current ? u"1" : u"0")).ToInt() != 0;
}

cAIRequester* ContentWindow() {
    return GetClipPanel().GetWindow();
}

// The clip panel lets go of the content area before it goes.
void DropContent() {
    if (gState.window == nullptr)
        return;
    if (cAIRequester* content = ContentWindow(); content != nullptr && IsRequesterValid(content))
        content->SendEvent(kEventClosing, nullptr);
    gState.window->RemoveGadget(kLayerPanelContent);
}

// The project tab plays the whole storyboard, the other tabs the current clip: a switch between the two tells the
// current document's transport, which starts its preview work over and refreshes its panels.
void NoteTabChange(int32_t previousTab) {
    if ((previousTab == 0) == (gState.tab == 0))
        return;
    if (cRemoteControl* remote = nPlayback::CurrentRemoteControl())
        remote->OnScopeChanged(gState.tab == 0 ? 0 : 2);
}

// The project tab: its view (the storyboard panel) is not in the program, so its content area stays empty.
void ShowProjectTab() {
    const int32_t previous = gState.tab;
    gState.tab = 0;
    DropContent();
    NoteTabChange(previous);
}

// The timeline tab: a fresh content area handed to the clip panel.
void ShowTimelineTab() {
    const int32_t previous = gState.tab;
    gState.tab = 1;
    NoteTabChange(previous);
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    DropContent();
    if (gState.folded)
        return;
    const cIntRect inner = window->GetInnerRect();
    cIntRect rect;
    rect.Set(inner.x, inner.y + kContentTop, inner.width, std::max(inner.height - kContentTop, 1));
    cAIRequester* content = window->AddAreaWithCallbacks(kLayerPanelContent, rect, nullptr, nullptr);
    if (content != nullptr) {
        GetClipPanel().AttachWindow(content);
        GetClipPanel().ClipChanged(GetCurrentProject());
    }
}

void ShowCurrentLayerPanelTab() {
    // The x-sheet is not built into the panel: any stored tab but the project tab shows the timeline.
    if (gState.tab == 0)
        ShowProjectTab();
    else
        ShowTimelineTab();
}

void BuildLayerPanelGadgets() {
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    for (int32_t id : {kLayerPanelGrip, kLayerPanelTabs, kLayerPanelSeparator, kLayerPanelNameStrip})
        window->RemoveGadget(id);
    const cIntRect inner = window->GetInnerRect();
    if (gState.folded) {
        // Folded, the strip holds only the title strip.
        window->AddInvertedText(kLayerPanelNameStrip, inner, cWString());
        return;
    }
    cIntRect grip;
    grip.Set(inner.x, inner.y, inner.width, kGripHeight);
    window->AddGrip(kLayerPanelGrip, grip);
    window->SetGadgetUserValue(kLayerPanelGrip, kGripValueBottom);
    cIntRect title;
    title.Set(inner.x + kTabsWidth, inner.y + kHeaderTop, std::max(inner.width - kTabsWidth, 1), kHeaderHeight);
    window->AddInvertedText(kLayerPanelNameStrip, title, cWString());
    cWStringList tabs;
    for (uint32_t text : {kTextProjectTab, kTextTimelineTab}) {
        const cWString label = GetLocalizedText(text);
        tabs.Append(label);
    }
    cIntRect choice;
    choice.Set(inner.x, inner.y + kHeaderTop + 1, kTabsWidth, kChoiceHeight);
    window->AddChoiceList(kLayerPanelTabs, choice, tabs, std::clamp(gState.tab, 0, 1));
    window->SetGadgetHelp(kLayerPanelTabs, GetLocalizedText(kTextTabsHelp), cWString());
    cIntRect separator;
    separator.Set(inner.x, inner.y + kHeaderTop + kHeaderHeight, inner.width, kSeparatorHeight);
    window->AddSeparator(kLayerPanelSeparator, 0, separator, cWString());
    (void)kTextXSheetTab;
}

// The canvas and every maximised window take the free area that is left.
void RelayoutMainArea() {
    // The edge windows (the bins) stand on the panel while it is pinned at the bottom; the layout ends by fitting
    // the maximised windows.
    RelayoutEdgeWindows();
    FitMaximisedRequesters();
}

void IdleStep(void*) {
    LayerPanelIdleRefresh();
}

cCallbackFunctor IdleFunctor() {
    cCallbackFunctor functor;
    functor.function = IdleStep;
    return functor;
}

bool IsFolded() {
    return gState.folded;
}

} // namespace

cLayerPanelState& GetLayerPanelState() {
    return gState;
}

int32_t ComputeBottomDockHeight(int32_t dockHeight, int32_t freeHeight) {
    if (dockHeight < kMinimumDockHeight)
        return kMinimumDockHeight;
    return std::max(std::min(dockHeight, freeHeight - kFreeAreaKeep), kMinimumDockHeight);
}

namespace {

// Creates the docked window and opens it.
void CreateOpenWindow() {
    // A docked panel that is not pinned starts folded to its strip.
    gState.folded = gState.docked && !gState.pinned;
    nClipPanel::cHostHooks hooks;
    hooks.isFolded = IsFolded;
    hooks.redrawLayerPanels = RedrawLayerPanels;
    hooks.toggleNotes = ToggleTimelineNotesStrip;
    hooks.toggleAudio = ToggleTimelineAudioStrip;
    nClipPanel::SetHostHooks(hooks);

    int32_t x = 0, y = 0, width = 0, height = 0;
    GetDockFreeArea(&x, &y, &width, &height);
    const int32_t dock = UiScale(gState.folded ? kFoldedThickness
                                                : ComputeBottomDockHeight(gState.dockHeight, UiUnscaleFloor(height)));
    constexpr uint32_t kFlags = cAIRequester::kCreateFrameless | cAIRequester::kCreateNoTitleGadget |
                                cAIRequester::kCreateNoTitleHeight | cAIRequester::kCreateNoClose;
    cAIRequester* window = CreateRequesterEx(std::max(width, 1), dock, x, y + height - dock, kFlags, cWString(),
                                             LayerPanelCallback, cAIRequester::kOptionNoRefresh, 0);
    if (window == nullptr)
        return;
    gState.window = window;
    BuildLayerPanelGadgets();
    window->Open();
    window->Redraw();
    ShowCurrentLayerPanelTab();
    RelayoutMainArea();
}

} // namespace

void CreateLayerPanelWindow(const char16_t* section, const char16_t* prefix) {
    if (gState.window != nullptr)
        return;
    // A panel that was closed at the end of the last run is made when it is opened again: a window that exists but
    // is not open would still be drawn with its content. Until it was shown once it starts closed.
    const bool visible =
        GetConfigString(section, cWString(prefix) + cWString(u"WinVisible"), cWString(u"0")).ToInt() != 0;
    if (visible)
        CreateOpenWindow();
}

void OpenLayerPanelWindow() {
    if (gState.window == nullptr) {
        CreateOpenWindow();
    } else if (!gState.window->mOpen || !gState.window->mShown) {
        gState.window->Open();
        cAIRequester::Show(gState.window);
        gState.window->Redraw();
        GetClipPanel().Refresh();
        RelayoutMainArea();
    }
    if (gState.window != nullptr)
        cAIRequester::BringToFront(gState.window, false);
}

int32_t CloseLayerPanelWindow() {
    if (gState.window == nullptr)
        return 0;
    gState.window->Close();
    RelayoutMainArea();
    return 1;
}

void ShowLayerPanelTab(int32_t tab) {
    SetSelectionKind(0);
    // The x-sheet tab is not built: a request for it opens the window as it is.
    if (tab == 0 || tab == 1) {
        if (gState.window != nullptr && gState.tab != tab && gState.window->HasGadget(kLayerPanelTabs))
            gState.window->SetChoiceIndex(kLayerPanelTabs, tab); // the choice event switches the content
        if (gState.tab != tab) {
            if (tab == 0)
                ShowProjectTab();
            else
                ShowTimelineTab();
        }
    }
    OpenLayerPanelWindow();
}

namespace {

// The window is made again in the new state, where it was open.
void RecreateLayerPanel() {
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    const bool open = window->mOpen;
    DropContent();
    gState.window = nullptr;
    cAIRequester::Delete(window);
    if (open)
        CreateOpenWindow();
    RelayoutMainArea();
}

} // namespace

void UnfoldLayerPanel() {
    gState.hoverStart = 0;
    gState.leaveStart = 0;
    if (!gState.folded)
        return;
    gState.folded = false;
    // Unfolding an auto-hide panel shows it at its dock height until it is pinned or folds again.
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    const bool pinned = gState.pinned;
    gState.pinned = true;
    RecreateLayerPanel();
    gState.pinned = pinned;
}

void PinLayerPanel() {
    if (gState.pinned)
        return;
    gState.pinned = true;
    RecreateLayerPanel();
}

void RevealAndPinLayerPanel() {
    UnfoldLayerPanel();
    PinLayerPanel();
}

void UnpinLayerPanel() {
    if (!gState.pinned)
        return;
    gState.pinned = false;
    // It stays unfolded, above the canvas, until the pointer leaves it; the canvas takes its band back.
    if (gState.window != nullptr) {
        if (!gState.docked) {
            RecreateLayerPanel();
            return;
        }
        cAIRequester::BringToFront(gState.window, false);
    }
    RelayoutMainArea();
}

void FoldLayerPanel() {
    gState.hoverStart = 0;
    gState.leaveStart = 0;
    if (gState.window == nullptr || !gState.docked || gState.folded || gState.pinned)
        return;
    RecreateLayerPanel();
}

namespace {

constexpr double kRevealDelay = 0.42;
constexpr double kFoldDelay = 0.5;
constexpr double kRevealTravel = 50.0;
constexpr int32_t kRevealReach = 35;
constexpr int32_t kRevealReachFolded = 17;

double (*gClock)() = nullptr;

double Now() {
    return gClock != nullptr ? gClock() : nOS::GetTime();
}

} // namespace

void SetLayerPanelClock(double (*clock)()) {
    gClock = clock;
}

void CheckLayerPanelAutoReveal(int32_t x, int32_t y) {
    cAIRequester* window = gState.window;
    if (window == nullptr || !window->mOpen || !gState.docked || gState.pinned)
        return;
    const int32_t reach = gState.folded ? kRevealReachFolded : kRevealReach;
    const bool inside = x > window->mX && y > window->mY && x < window->mX + window->mWidth - 1 &&
                        y < window->mY + window->mHeight + reach;
    const double now = Now();
    if (inside) {
        gState.leaveStart = 0;
        if (IsAutoHideWindowOpen())
            return;
        if (gState.hoverStart == 0) {
            gState.hoverStart = now;
            gState.hoverX = x;
            gState.hoverY = y;
        }
        const double travel = std::hypot(x - gState.hoverX, y - gState.hoverY);
        if (travel < kRevealTravel && now - gState.hoverStart < kRevealDelay)
            return;
        SuspendEdgeLayout();
        UnfoldLayerPanel();
        if (gState.window != nullptr)
            cAIRequester::BringToFront(gState.window, false);
        ResumeEdgeLayout();
        return;
    }
    gState.hoverStart = 0;
    if (gState.leaveStart == 0)
        gState.leaveStart = now;
    if (now - gState.leaveStart >= kFoldDelay)
        FoldLayerPanel();
}

bool IsLayerPanelPinned() {
    return gState.pinned;
}

int32_t GetLayerPanelTab() {
    return gState.tab;
}

cAIRequester* GetLayerPanelWindow() {
    return gState.window;
}

int32_t GetLayerPanelBandHeight() {
    const cAIRequester* window = gState.window;
    if (window == nullptr || !gState.docked || !gState.pinned || gState.dockRight || !window->mOpen ||
        !window->mShown)
        return 0;
    return window->mHeight;
}

void OpenTimelineNotesStrip() {
    ShowLayerPanelTab(1);
    GetClipPanel().OpenNotes();
}

void CloseTimelineNotesStrip() {
    GetClipPanel().CloseNotes();
}

void ToggleTimelineNotesStrip() {
    if (IsTimelineNotesStripOpen())
        CloseTimelineNotesStrip();
    else
        OpenTimelineNotesStrip();
}

bool IsTimelineNotesStripOpen() {
    return GetClipPanel().IsNotesOpen();
}

void OpenTimelineAudioStrip() {
    ShowLayerPanelTab(1);
    GetClipPanel().OpenAudio();
}

void CloseTimelineAudioStrip() {
    GetClipPanel().CloseAudio();
}

void ToggleTimelineAudioStrip() {
    if (IsTimelineAudioStripOpen())
        CloseTimelineAudioStrip();
    else
        OpenTimelineAudioStrip();
}

bool IsTimelineAudioStripOpen() {
    return GetClipPanel().IsAudioOpen();
}

void RedrawLayerPanels(bool full) {
    GetClipPanel().MarkDirty();
    cAIRequester* window = gState.window;
    if (window == nullptr || !window->mOpen || !window->mShown)
        return;
    GetTimelineLayers().RequestLayout();
    GetTimelineAudio().mDirty = 1;
    if (full)
        LayerPanelIdleRefresh();
}

void RefreshClipPanel() {
    GetClipPanel().RefreshAudio();
}

void MarkLayerListChanged() {
    gState.layerListChanged = true;
}

void RebuildLayerPanelForClip() {
    if (gState.window == nullptr)
        return;
    GetClipPanel().ClipChanged(GetCurrentProject());
    RedrawLayerPanels(true);
}

void LayerPanelIdleRefresh() {
    GetClipPanel().RefreshIfDirty();
}

void StartLayerPanelIdleRefresh() {
    AddIdleCallback(IdleFunctor(), true);
}

void StopLayerPanelIdleRefresh() {
    RemoveIdleCallback(IdleFunctor());
}

void LoadLayerPanelSettings() {
    GetClipPanel().SetNotesHeight(GetConfigString(kSection, u"Notes_H", u"0").ToInt());
    GetClipPanel().SetAudioHeight(GetConfigString(kSection, u"Audio_H", u"0").ToInt());
    gState.docked = ReadFlag(u"WIN_Docked", gState.docked);
    gState.pinned = ReadFlag(u"WIN_Pinned", gState.pinned);
    gState.dockHeight = GetConfigString(kSection, u"WIN_DockHeight", Number(gState.dockHeight)).ToInt();
    gState.dockWidth = GetConfigString(kSection, u"WIN_DockWidth", Number(gState.dockWidth)).ToInt();
    gState.dockRight = ReadFlag(u"WIN_DockRight", gState.dockRight);
    gState.dockLarge = ReadFlag(u"WIN_DockLarge", gState.dockLarge);
    const double scrub =
        GetConfigString(kSection, u"gScrubDuration", cWString::Format(u"%f", gState.scrubDuration)).ToDouble();
    gState.scrubDuration = scrub > 0.02 ? scrub : 0.02;
    CreateLayerPanelWindow(kSection, u"");
}

void SaveLayerPanelSettings() {
    if (gState.window != nullptr) {
        SetConfigString(kSection, u"WinVisible", cWString(gState.window->mOpen ? u"1" : u"0"));
        cAIRequester* window = gState.window;
        DropContent();
        gState.window = nullptr;
        cAIRequester::Delete(window);
    }
    SetConfigString(kSection, u"WIN_Docked", cWString(gState.docked ? u"1" : u"0"));
    SetConfigString(kSection, u"WIN_Pinned", cWString(gState.pinned ? u"1" : u"0"));
    SetConfigString(kSection, u"WIN_DockHeight", Number(gState.dockHeight));
    SetConfigString(kSection, u"WIN_DockWidth", Number(gState.dockWidth));
    SetConfigString(kSection, u"WIN_DockRight", cWString(gState.dockRight ? u"1" : u"0"));
    SetConfigString(kSection, u"WIN_DockLarge", cWString(gState.dockLarge ? u"1" : u"0"));
    SetConfigString(kSection, u"Notes_H", Number(GetClipPanel().GetNotesHeight()));
    SetConfigString(kSection, u"Audio_H", Number(GetClipPanel().GetAudioHeight()));
    SetConfigString(kSection, u"gScrubDuration", cWString::Format(u"%f", gState.scrubDuration));
}

double GetScrubDuration() {
    return gState.scrubDuration;
}

void SetScrubDuration(double seconds) {
    gState.scrubDuration = seconds;
}

namespace {

constexpr uint32_t kEventAutoHideQuery = 145;
constexpr const char16_t* kRoomPrefix = u"LayerPanel-";

cWString RoomKey(const char16_t* name) {
    return cWString(kRoomPrefix) + cWString(name);
}

// The panel's place and state in a room layout.
void SaveToRoom(cAIRequester* window, const cAILayoutEvent& event) {
    cConfigFileInterface& file = *event.file;
    window->SaveLayout(file, event.section, cWString(kRoomPrefix));
    file.SetInt(event.section, RoomKey(u"TimelineNotesHeight"), GetClipPanel().GetNotesHeight());
    file.SetInt(event.section, RoomKey(u"TimelineAudioHeight"), GetClipPanel().GetAudioHeight());
    file.SetBool(event.section, RoomKey(u"Pinned"), gState.pinned);
    file.SetBool(event.section, RoomKey(u"Docked"), gState.docked);
    file.SetBool(event.section, RoomKey(u"DockRight"), gState.dockRight);
    file.SetBool(event.section, RoomKey(u"DockLarge"), gState.dockLarge);
    file.SetInt(event.section, RoomKey(u"DockHeight"), gState.dockHeight);
    file.SetInt(event.section, RoomKey(u"DockWidth"), gState.dockWidth);
    file.SetInt(event.section, RoomKey(u"Tab"), gState.tab);
}

// The window is made again from the room's keys (the current values where a key is missing), with the docked
// windows held still meanwhile.
void LoadFromRoom(cAIRequester* window, const cAILayoutEvent& event) {
    const cConfigFileInterface& file = *event.file;
    const bool wasOpen = window->mOpen;
    SuspendEdgeLayout();
    DropContent();
    gState.window = nullptr;
    cAIRequester::Delete(window);
    GetClipPanel().SetNotesHeight(file.GetInt(event.section, RoomKey(u"TimelineNotesHeight"),
                                              GetClipPanel().GetNotesHeight()));
    GetClipPanel().SetAudioHeight(file.GetInt(event.section, RoomKey(u"TimelineAudioHeight"),
                                              GetClipPanel().GetAudioHeight()));
    gState.pinned = file.GetBool(event.section, RoomKey(u"Pinned"), gState.pinned);
    gState.docked = file.GetBool(event.section, RoomKey(u"Docked"), gState.docked);
    gState.dockRight = file.GetBool(event.section, RoomKey(u"DockRight"), gState.dockRight);
    gState.dockLarge = file.GetBool(event.section, RoomKey(u"DockLarge"), gState.dockLarge);
    gState.dockHeight = file.GetInt(event.section, RoomKey(u"DockHeight"), gState.dockHeight);
    gState.dockWidth = file.GetInt(event.section, RoomKey(u"DockWidth"), gState.dockWidth);
    gState.tab = file.GetInt(event.section, RoomKey(u"Tab"), gState.tab);
    if (file.GetBool(event.section, RoomKey(u"WinVisible"), wasOpen))
        CreateOpenWindow();
    ResumeEdgeLayout();
    RelayoutMainArea();
}

} // namespace

int64_t LayerPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventOpened:
        gState.window = window;
        if (gState.docked && !gState.folded)
            gState.dockHeight = UiUnscaleFloor(window->mInnerHeight);
        return 1;
    case kEventClosing:
        DropContent();
        gState.window = nullptr;
        return 1;
    case kEventCloseBox:
        CloseLayerPanelWindow();
        return 0;
    case kEventClipChanged:
        RebuildLayerPanelForClip();
        return 1;
    case kEventShown:
    case kEventDraw:
        RedrawLayerPanels(false);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* event = static_cast<const cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            SaveToRoom(window, *event);
        return 1;
    case kLayoutLoadEvent:
        if (const auto* event = static_cast<const cAILayoutEvent*>(data); event != nullptr && event->file != nullptr)
            LoadFromRoom(window, *event);
        return 1;
    case kEventPointerMoved:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data); event != nullptr)
            CheckLayerPanelAutoReveal(int32_t(event->x), int32_t(event->y));
        return 1;
    case kEventInnerPointer: {
        int32_t px = 0, py = 0;
        GetPointerPosition(px, py);
        CheckLayerPanelAutoReveal(px, py);
        return 1;
    }
    case kEventGadgetDown:
        // A press on the folded strip unfolds the panel.
        if (const auto* event = static_cast<const cAIPointerEvent*>(data);
            event != nullptr && gState.folded && (event->gadget == kLayerPanelNameStrip || event->gadget == kLayerPanelGrip)) {
            UnfoldLayerPanel();
            return 0;
        }
        return 1;
    case kEventAutoHideQuery:
        // Unfolded while unpinned, the docked panel is an open auto-hide window.
        if (data != nullptr && gState.docked && !gState.pinned && !gState.folded && window->mOpen)
            *static_cast<cAIRequester**>(data) = window;
        return 1;
    case kEventChoice:
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kLayerPanelTabs) {
            if (record[1] == 0) {
                ShowProjectTab();
            } else {
                ShowTimelineTab();
            }
        }
        return 1;
    default:
        return 1;
    }
}

void ResetLayerPanel() {
    if (gState.window != nullptr && IsRequesterValid(gState.window)) {
        cAIRequester* window = gState.window;
        DropContent();
        gState.window = nullptr;
        cAIRequester::Delete(window);
    }
    gState = cLayerPanelState();
}
