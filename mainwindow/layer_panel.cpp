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
#include "gui/color_scheme.h"
#include "gui/edge_windows.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/req_bin.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/command_words.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/project_window_navigator.h"
#include "panels/clip_panel.h"
#include "panels/import_footage.h"
#include "playback/remote_control.h"
#include "shell/main_window.h"
#include "storyboard/storyboard_panel.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_layers.h"
#include "timeline/xsheet_panel.h"

namespace {

constexpr const char16_t* kLayerPanelSection = u"LayerPanel";
constexpr uint32_t kEventSizeProposal = 107;
constexpr uint32_t kEventEdgeLayout = 111;
constexpr uint32_t kEventSizeChanged = 123;
constexpr uint32_t kEventDraw = 137;
constexpr uint32_t kEventChoice = 215;
constexpr uint32_t kEventDockButton = 205;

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
constexpr int32_t kGripValueRight = 8;
constexpr int32_t kPinSize = 17;
constexpr int32_t kSchemeFace = 12;
constexpr int32_t kMinimumDockHeight = 24;
constexpr int32_t kMinimumDockWidth = 17;
constexpr int32_t kFreeAreaKeep = 50;
constexpr int32_t kFoldedThickness = 17;
// The floating window: 197 units from the left, 330 high, with the dock button.
constexpr int32_t kFloatingX = 197;
constexpr int32_t kFloatingHeight = 330;
constexpr uint32_t kFloatingLayerFlags =
    cAIRequester::kCreateTitleButton | cAIRequester::kCreateMaximiseGadget | cAIRequester::kCreateSizable;
constexpr double kSlideSeconds = 0.2;
// The dock's place among the docked windows: a large bottom dock before the bins (it spans the whole width), any
// other dock after them; the levels of a dock that takes its room and of one unfolded over the canvas.
constexpr int32_t kDockOrderLarge = 0x30000;
constexpr int32_t kDockOrderInner = 0x50000;
constexpr int32_t kOrdinaryLevel = 0;
// The resize limits, units unless stated.
constexpr int32_t kMinimumFloatingHeight = 23;
constexpr int32_t kMinimumRightHeight = 19;
constexpr int32_t kMinimumPinnedWidth = 55;
constexpr int32_t kMinimumBottomDragWidth = 16;
constexpr int32_t kLaidOutKeepPixels = 50;

cLayerPanelState gState;

bool ReadConfigFlag(const char16_t* key, bool current) {
    return GetConfigString(kLayerPanelSection, key, cWString(current ? u"1" : u"0")).ToInt() != 0;
}

cAIRequester* ContentWindow() {
    return GetClipPanel().GetWindow();
}

// The clip panel and the x-sheet panel let go of the content area before it goes.
void DropContent() {
    if (gState.window == nullptr)
        return;
    if (cPanelXSheet3* sheet = GetPanelXSheet3(); sheet->GetWindow() != nullptr)
        sheet->Detach();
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

// The content area over the window below the chrome (none while folded), handed over by the caller.
cAIRequester* AddContentArea();

// The project tab: a fresh content area handed to the storyboard panel.
void ShowProjectTab() {
    const int32_t previous = gState.tab;
    gState.tab = 0;
    NoteTabChange(previous);
    if (gState.window == nullptr)
        return;
    DropContent();
    if (cAIRequester* content = AddContentArea())
        AttachStoryboardPanel(GetStoryboardPanel(), content);
}

// Where the window stands: floating, or docked at the bottom or the right edge.
enum eLayout { kFloatingLayout, kBottomLayout, kRightLayout };

eLayout Layout() {
    if (!gState.docked)
        return kFloatingLayout;
    return gState.dockRight ? kRightLayout : kBottomLayout;
}

eLayerPanelDock CurrentDock() {
    if (!gState.docked)
        return eLayerPanelDock::kFloating;
    return gState.dockRight ? eLayerPanelDock::kRight : eLayerPanelDock::kBottom;
}

// The top of the content area below the chrome, in units from the inner top.
int32_t ContentTop() {
    switch (Layout()) {
    case kFloatingLayout:
        return kHeaderHeight + kSeparatorHeight;
    case kRightLayout:
        return kPinSize + kHeaderHeight + kSeparatorHeight;
    case kBottomLayout:
        break;
    }
    return kContentTop;
}

// The left of the content area, in units from the inner left: right of the grip when docked at the right.
int32_t ContentLeft() {
    return Layout() == kRightLayout ? kGripHeight + 2 : 0;
}

// The timeline tab: a fresh content area handed to the clip panel.
void ShowTimelineTab() {
    const int32_t previous = gState.tab;
    gState.tab = 1;
    NoteTabChange(previous);
    if (gState.window == nullptr)
        return;
    DropContent();
    if (cAIRequester* content = AddContentArea()) {
        GetClipPanel().AttachWindow(content);
        GetClipPanel().ClipChanged(GetCurrentProject());
    }
}

cAIRequester* AddContentArea() {
    cAIRequester* window = gState.window;
    if (window == nullptr || gState.folded)
        return nullptr;
    const cIntRect inner = window->GetInnerRect();
    const int32_t top = ContentTop();
    const int32_t left = ContentLeft();
    cIntRect rect;
    rect.Set(inner.x + left, inner.y + top, std::max(inner.width - left, 1), std::max(inner.height - top, 1));
    return window->AddAreaWithCallbacks(kLayerPanelContent, rect, nullptr, nullptr);
}

// The x-sheet tab, while it is offered: a fresh content area handed to the x-sheet panel.
void ShowXSheetTab() {
    if (!gState.xsheetTabEnabled)
        return;
    const int32_t previous = gState.tab;
    gState.tab = 2;
    DropContent();
    NoteTabChange(previous);
    // The grids are made at the next idle step, once a docked window made anew stands at its place.
    if (cAIRequester* content = AddContentArea())
        GetPanelXSheet3()->Attach(content, true);
}

void ShowCurrentLayerPanelTab() {
    // A stored x-sheet tab that is no longer offered, or any value but the three tabs, shows the timeline.
    if (gState.tab == 0)
        ShowProjectTab();
    else if (gState.tab == 2 && gState.xsheetTabEnabled)
        ShowXSheetTab();
    else
        ShowTimelineTab();
}

// The folded right strip's picture: the run of scheme colour 12.
cRGBABlock* MakeFoldedStripImage(int32_t width, int32_t height) {
    return MakeStripGradient(GetSchemeColor(kSchemeFace), width, height);
}

void UpdatePinButtonImage() {
    cAIRequester* window = gState.window;
    if (window == nullptr || !window->HasGadget(kLayerPanelPin))
        return;
    cAIRequester::SetGadgetImage(window, kLayerPanelPin,
                                 LoadIconCopy(cWString(gState.pinned ? u"Unpin.dip" : u"Pin.dip")), 0);
}

void AddPinButton(cAIRequester* window, int32_t x, int32_t y) {
    window->AddButton(kLayerPanelPin, cIntRect{false, x, y, kPinSize, kPinSize}, cWString(), 0);
    window->SetGadgetHighlight(kLayerPanelPin, true);
    UpdatePinButtonImage();
}

void AddTabs(cAIRequester* window, int32_t x, int32_t y, int32_t width) {
    cWStringList tabs;
    for (uint32_t text : {kTextProjectTab, kTextTimelineTab, kTextXSheetTab}) {
        if (text == kTextXSheetTab && !gState.xsheetTabEnabled)
            break;
        const cWString label = GetLocalizedText(text);
        tabs.Append(label);
    }
    cIntRect choice;
    choice.Set(x, y, width, kChoiceHeight);
    // A tab beyond the list selects its last item.
    window->AddChoiceList(kLayerPanelTabs, choice, tabs, std::clamp(gState.tab, 0, gState.xsheetTabEnabled ? 2 : 1));
    window->SetGadgetHelp(kLayerPanelTabs, GetLocalizedText(kTextTabsHelp), cWString());
}

void BuildLayerPanelGadgets() {
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    for (int32_t id : {kLayerPanelGrip, kLayerPanelTabs, kLayerPanelSeparator, kLayerPanelNameStrip, kLayerPanelPin})
        window->RemoveGadget(id);
    const cIntRect inner = window->GetInnerRect();
    const eLayout layout = Layout();
    if (gState.folded) {
        // Folded, the strip holds only the title strip (bottom) or the grip with the strip's picture (right).
        if (layout == kRightLayout) {
            window->AddButton(kLayerPanelGrip, inner, cWString(), 0);
            cAIRequester::SetGadgetImage(window, kLayerPanelGrip,
                                         MakeFoldedStripImage(UiScale(inner.width), UiScale(inner.height)), 0);
        } else {
            window->AddInvertedText(kLayerPanelNameStrip, inner, cWString());
        }
        return;
    }
    cIntRect separator;
    if (layout == kFloatingLayout) {
        AddTabs(window, inner.x, inner.y + 1, std::min(kTabsWidth, inner.width));
        separator.Set(inner.x, inner.y + kHeaderHeight, inner.width, kSeparatorHeight);
    } else if (layout == kBottomLayout) {
        cIntRect grip;
        grip.Set(inner.x, inner.y, inner.width, kGripHeight);
        window->AddGrip(kLayerPanelGrip, grip);
        window->SetGadgetUserValue(kLayerPanelGrip, kGripValueBottom);
        // The header row: the tabs at the left, the title strip up to the pin button at the right end.
        const int32_t pinX = inner.x + inner.width - kPinSize;
        cIntRect title;
        title.Set(inner.x + kTabsWidth, inner.y + kHeaderTop, std::max(pinX - inner.x - kTabsWidth, 1), kHeaderHeight);
        window->AddInvertedText(kLayerPanelNameStrip, title, cWString());
        AddPinButton(window, pinX, inner.y + kHeaderTop + (kHeaderHeight - kPinSize) / 2);
        AddTabs(window, inner.x, inner.y + kHeaderTop + 1, kTabsWidth);
        separator.Set(inner.x, inner.y + kHeaderTop + kHeaderHeight, inner.width, kSeparatorHeight);
    } else {
        // The grip along the left edge; right of it the header (title strip and pin), the tabs below.
        cIntRect grip;
        grip.Set(inner.x, inner.y, kGripHeight, inner.height);
        window->AddGrip(kLayerPanelGrip, grip);
        window->SetGadgetUserValue(kLayerPanelGrip, kGripValueRight);
        const int32_t left = inner.x + kGripHeight + 2;
        const int32_t width = std::max(inner.width - kGripHeight - 2, 1);
        const int32_t pinX = left + width - kPinSize;
        cIntRect title;
        title.Set(left, inner.y, std::max(pinX - left, 1), kPinSize);
        window->AddInvertedText(kLayerPanelNameStrip, title, cWString());
        AddPinButton(window, pinX, inner.y);
        AddTabs(window, left, inner.y + kPinSize + 1, std::min(kTabsWidth, width));
        separator.Set(left, inner.y + kPinSize + kHeaderHeight, width, kSeparatorHeight);
    }
    window->AddSeparator(kLayerPanelSeparator, 0, separator, cWString());
    (void)kTextXSheetTab;
}

// The docked windows are laid out again; the canvas and every maximised window take the free area that is left.
void RelayoutMainArea() {
    RelayoutEdgeWindows();
    FitMaximisedRequesters();
}

// Docked and unfolded, the window's inner size is the dock's: its height at the bottom, its width at the right.
void StoreDockSize(const cAIRequester* window) {
    if (!gState.docked || gState.folded)
        return;
    if (gState.dockRight)
        gState.dockWidth = UiUnscaleFloor(window->mInnerWidth);
    else
        gState.dockHeight = UiUnscaleFloor(window->mInnerHeight);
}

void IdleStep(void*) {
    LayerPanelIdleRefresh();
}

cCallbackFunctor LayerPanelIdleFunctor() {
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

int32_t ComputeRightDockWidth(int32_t dockWidth, int32_t freeWidth) {
    if (dockWidth < kMinimumDockWidth)
        return kMinimumDockWidth;
    return std::max(std::min(dockWidth, freeWidth - kFreeAreaKeep), kMinimumDockWidth);
}

void LimitLayerPanelDrag(eLayerPanelDock dock, bool pinned, int32_t freeX, int32_t freeY, int32_t freeWidth,
                         int32_t freeHeight, cAILayoutRect* rect) {
    switch (dock) {
    case eLayerPanelDock::kFloating:
        rect->width = std::max(rect->width, UiScale(kMinimumPinnedWidth));
        rect->height = std::max(rect->height, UiScale(kMinimumFloatingHeight));
        break;
    case eLayerPanelDock::kRight: {
        // The left edge stays 50 units right of the free area's left edge.
        const int32_t widest = rect->x + rect->width - freeX - UiScale(kFreeAreaKeep);
        rect->width = std::max(std::min(rect->width, widest),
                               UiScale(pinned ? kMinimumPinnedWidth : kMinimumDockWidth));
        rect->height = std::max(std::min(rect->height, freeHeight), UiScale(kMinimumRightHeight));
        break;
    }
    case eLayerPanelDock::kBottom: {
        // The top edge stays 50 units below the free area's top.
        rect->width = std::max(rect->width, UiScale(kMinimumBottomDragWidth));
        const int32_t tallest = rect->y + rect->height - freeY - UiScale(kFreeAreaKeep);
        rect->height = std::max(std::min(rect->height, tallest), UiScale(kMinimumDockHeight));
        break;
    }
    }
    (void)freeWidth;
    rect->Recompute();
}

void LimitLayerPanelBounds(eLayerPanelDock dock, bool pinned, bool folded, bool laidOut, cAILayoutRect* rect) {
    if (laidOut && dock == eLayerPanelDock::kBottom) {
        const int32_t limit = rect->boundsTop + kLaidOutKeepPixels + UiScale(kMinimumDockHeight);
        if (rect->y < limit) {
            rect->height -= limit - rect->y;
            rect->y = limit;
        }
        rect->height = std::min(rect->height, std::max(rect->boundsBottom - limit + 1, kLaidOutKeepPixels));
    } else if (laidOut && dock == eLayerPanelDock::kRight) {
        const int32_t limit = rect->boundsLeft + kLaidOutKeepPixels;
        if (rect->x < limit) {
            rect->width -= limit - rect->x;
            rect->x = limit;
        }
        rect->width = std::min(rect->width, std::max(rect->boundsRight - limit + 1, kLaidOutKeepPixels));
    }
    // The folded strip keeps its thickness: the smallest unfolded sizes would open it again.
    if (folded && dock == eLayerPanelDock::kBottom) {
        rect->height = UiScale(kFoldedThickness);
    } else if (dock == eLayerPanelDock::kBottom) {
        rect->height = std::max(rect->height, UiScale(kMinimumDockHeight));
    } else if (dock == eLayerPanelDock::kRight) {
        rect->height = std::max(rect->height, UiScale(kMinimumRightHeight));
    } else {
        rect->height = std::max(rect->height, UiScale(kMinimumFloatingHeight));
    }
    if (folded && dock == eLayerPanelDock::kRight)
        rect->width = UiScale(kFoldedThickness);
    else
        rect->width = std::max(rect->width, UiScale(pinned ? kMinimumPinnedWidth : kMinimumDockWidth));
    rect->Recompute();
}

namespace {

void InstallClipPanelHost() {
    nClipPanel::cHostHooks hooks;
    hooks.isFolded = IsFolded;
    hooks.redrawLayerPanels = RedrawLayerPanels;
    hooks.toggleNotes = ToggleTimelineNotesStrip;
    hooks.toggleAudio = ToggleTimelineAudioStrip;
    nClipPanel::SetHostHooks(hooks);
}

// Where a floating window keeps its place: the main configuration's section, or a room layout.
struct cFloatingPlace {
    const cConfigFileInterface* file = nullptr;
    cWString section;
    cWString prefix;
};

cFloatingPlace MainConfigurationPlace() {
    cFloatingPlace place;
    place.file = GetConfigFile(nullptr);
    place.section = cWString(kLayerPanelSection);
    return place;
}

int32_t DockOrder() {
    return !gState.dockRight && gState.dockLarge ? kDockOrderLarge : kDockOrderInner;
}

// A dock that takes its room (pinned, or folded to its strip) stands at the docked level; an unpinned one unfolded
// over the canvas at the ordinary level.
int32_t DockLevel() {
    return gState.pinned || gState.folded ? kDockedLevel : kOrdinaryLevel;
}

// The docked window's thickness in units: the dock height at the bottom, the dock width at the right, each kept 50
// units short of the free area the other docked windows leave; folded, the 17-unit strip.
int32_t DockThickness(bool folded) {
    if (folded)
        return kFoldedThickness;
    int32_t x = 0, y = 0, width = 0, height = 0;
    GetFreeMainArea(&x, &y, &width, &height);
    return gState.dockRight ? ComputeRightDockWidth(gState.dockWidth, UiUnscaleFloor(width))
                            : ComputeBottomDockHeight(gState.dockHeight, UiUnscaleFloor(height));
}

// Creates the window in the panel's state and opens it: docked (folded or not) or floating with its stored place.
void CreateOpenWindow(bool folded, const cFloatingPlace& place) {
    InstallClipPanelHost();
    gState.folded = gState.docked && folded;
    cAIRequester* window = nullptr;
    if (gState.docked) {
        // An edge window: the layout of the docked windows places it and tells the others (and the canvas) the room
        // it takes. The layout waits until the window stands at its level and is open.
        const int32_t thickness = DockThickness(gState.folded);
        SuspendEdgeLayout();
        window = gState.dockRight
                     ? CreateDockedRequester(kEdgeRight, DockOrder(), thickness, 0, LayerPanelCallback,
                                             cAIRequester::kOptionNoRefresh)
                     : CreateDockedRequester(kEdgeBottom, DockOrder(), 0, thickness, LayerPanelCallback,
                                             cAIRequester::kOptionNoRefresh);
        if (window != nullptr)
            cAIRequester::SetLevel(window, DockLevel());
        ResumeEdgeLayout();
    } else {
        // Floating: a child window with the dock button, 330 units high along the bottom right of the canvas,
        // then at its stored place.
        const cDisplayRecord* display = GetMainDisplay();
        const int32_t mainWidth = display != nullptr ? UiUnscaleFloor(display->width) : 640;
        const int32_t mainHeight = display != nullptr ? UiUnscaleFloor(display->height) : 480;
        const cIntRect rect{false, kFloatingX, std::max(mainHeight - kFloatingHeight, 0),
                            std::max(mainWidth - kFloatingX - 5, 16), kFloatingHeight};
        window = CreateChildRequester(rect, kFloatingLayerFlags, cWString(), LayerPanelCallback);
        if (window != nullptr && place.file != nullptr)
            window->LoadLayout(*place.file, place.section, place.prefix, true, 0);
    }
    if (window == nullptr)
        return;
    gState.window = window;
    BuildLayerPanelGadgets();
    window->Open();
    window->Redraw();
    ShowCurrentLayerPanelTab();
    RelayoutMainArea();
}

void CreateOpenWindow(bool folded) {
    CreateOpenWindow(folded, MainConfigurationPlace());
}

// A floating window keeps its place in the main configuration before it goes.
void StoreFloatingPlace(cAIRequester* window) {
    if (gState.docked || window == nullptr)
        return;
    if (cConfigFile* file = GetConfigFile(nullptr); file != nullptr)
        window->SaveLayout(*file, cWString(kLayerPanelSection), cWString());
}

// Animated moves of the window's inner top-left corner (screen pixels) over 0.2 s.
void Slide(cAIRequester* window, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    if (window == nullptr || (fromX == toX && fromY == toY))
        return;
    window->MoveToScreen(fromX, fromY, true);
    window->AnimateMove(fromX, toX, fromY, toY, kSlideSeconds);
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
        CreateOpenWindow(gState.docked && !gState.pinned);
}

void OpenLayerPanelWindow() {
    if (gState.window == nullptr) {
        CreateOpenWindow(gState.docked && !gState.pinned);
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
    // The x-sheet tab while it is not offered: the window opens as it is.
    if (tab == 0 || tab == 1 || (tab == 2 && gState.xsheetTabEnabled)) {
        if (gState.window != nullptr && gState.tab != tab && gState.window->HasGadget(kLayerPanelTabs))
            gState.window->SetChoiceIndex(kLayerPanelTabs, tab); // the choice event switches the content
        if (gState.tab != tab) {
            if (tab == 0)
                ShowProjectTab();
            else if (tab == 2)
                ShowXSheetTab();
            else
                ShowTimelineTab();
        }
    }
    OpenLayerPanelWindow();
}

namespace {

// The window is made again in the new state, where it was open.
void RecreateLayerPanel(bool folded) {
    cAIRequester* window = gState.window;
    if (window == nullptr)
        return;
    const bool open = window->mOpen;
    StoreFloatingPlace(window);
    DropContent();
    gState.window = nullptr;
    cAIRequester::Delete(window);
    if (open)
        CreateOpenWindow(folded);
    RelayoutMainArea();
}

} // namespace

void UnfoldLayerPanel() {
    gState.hoverStart = 0;
    gState.leaveStart = 0;
    cAIRequester* window = gState.window;
    if (window == nullptr || !gState.docked || !gState.folded)
        return;
    // The strip's outer edge stays; the panel slides out of it to its dock size.
    const int32_t stripX = window->mX + window->mInnerLeft;
    const int32_t stripY = window->mY + window->mInnerTop;
    RecreateLayerPanel(false);
    cAIRequester* open = gState.window;
    if (open == nullptr)
        return;
    if (!gState.pinned)
        cAIRequester::BringToFront(open, false);
    const int32_t x = open->mX + open->mInnerLeft;
    const int32_t y = open->mY + open->mInnerTop;
    if (gState.dockRight)
        Slide(open, stripX, y, x, y);
    else
        Slide(open, x, stripY, x, y);
}

void PinLayerPanel() {
    if (gState.pinned)
        return;
    gState.pinned = true;
    if (gState.window == nullptr)
        return;
    if (gState.folded) {
        UnfoldLayerPanel();
    } else {
        // It takes its room again at its order, behind the other windows; its size is the dock's from now on.
        cAIRequester* window = gState.window;
        UpdatePinButtonImage();
        SetDockedRequesterOrder(window, DockOrder());
        cAIRequester::SetLevel(window, kDockedLevel);
        cAIRequester::SendToBack(window);
        StoreDockSize(window);
    }
    RelayoutMainArea();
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
    if (cAIRequester* window = gState.window; window != nullptr) {
        UpdatePinButtonImage();
        SetDockedRequesterOrder(window, DockOrder());
        cAIRequester::SetLevel(window, DockLevel());
        cAIRequester::BringToFront(window, false);
    }
    RelayoutMainArea();
}

void FoldLayerPanel() {
    gState.hoverStart = 0;
    gState.leaveStart = 0;
    cAIRequester* window = gState.window;
    if (window == nullptr || !gState.docked || gState.folded || gState.pinned)
        return;
    // The panel slides into its strip at the edge, then becomes the strip.
    const auto serial = window->mSerial;
    const int32_t x = window->mX + window->mInnerLeft;
    const int32_t y = window->mY + window->mInnerTop;
    const int32_t strip = UiScale(kFoldedThickness);
    if (gState.dockRight)
        Slide(window, x, y, x + window->mInnerWidth - strip, y);
    else
        Slide(window, x, y, x, y + window->mInnerHeight - strip);
    if (IsRequesterValid(window) && window->mSerial == serial && gState.window == window)
        RecreateLayerPanel(true);
}

// A double press on the grip or the title strip, or the floating window's dock button: the window is made again
// docked or floating.
void ToggleLayerPanelDocking() {
    cAIRequester* window = gState.window;
    if (window != nullptr) {
        StoreFloatingPlace(window);
        DropContent();
        gState.window = nullptr;
        cAIRequester::Delete(window);
    }
    gState.docked = !gState.docked;
    OpenLayerPanelWindow();
    RelayoutMainArea();
}

namespace {

constexpr double kRevealDelay = 0.42;
constexpr double kFoldDelay = 0.5;
constexpr double kRevealTravel = 50.0;
constexpr int32_t kRevealReach = 35;
constexpr int32_t kRevealReachFolded = 17;
constexpr int32_t kRevealReachRight = 65;
constexpr int32_t kRevealReachRightFolded = 47;

double (*gClock)() = nullptr;

double PanelNow() {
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
    // The window's rectangle with its outer edge pushed out.
    bool inside = false;
    if (gState.dockRight) {
        const int32_t reach = gState.folded ? kRevealReachRightFolded : kRevealReachRight;
        inside = x > window->mX && y > window->mY && y < window->mY + window->mHeight - 1 &&
                 x < window->mX + window->mWidth + reach;
    } else {
        const int32_t reach = gState.folded ? kRevealReachFolded : kRevealReach;
        inside = x > window->mX && y > window->mY && x < window->mX + window->mWidth - 1 &&
                 y < window->mY + window->mHeight + reach;
    }
    const double now = PanelNow();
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

void SetLayerPanelDockRight(bool right) {
    if (right == gState.dockRight)
        return;
    gState.dockRight = right;
    // A docked window is made again at its new edge; a floating one docks there later.
    if (gState.docked)
        RecreateLayerPanel(!gState.pinned);
}

bool IsLayerPanelDockRight() {
    return gState.dockRight;
}

void SetLayerPanelDockLarge(bool large) {
    gState.dockLarge = large;
    cAIRequester* window = gState.window;
    if (window == nullptr || !gState.docked || gState.dockRight)
        return;
    SetDockedRequesterOrder(window, DockOrder());
    cAIRequester::SetLevel(window, DockLevel());
    RelayoutMainArea();
}

bool IsLayerPanelDockLarge() {
    return gState.dockLarge;
}

void SetXSheetTabEnabled(bool enabled) {
    if (enabled == gState.xsheetTabEnabled)
        return;
    gState.xsheetTabEnabled = enabled;
    RecreateLayerPanel(gState.folded);
}

bool IsXSheetTabEnabled() {
    return gState.xsheetTabEnabled;
}

bool IsXSheetTabShown() {
    return gState.window != nullptr && gState.tab == 2;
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
    RefreshXSheetPanel();
    GetTimelineLayers().RequestLayout();
    RefreshStoryboardPanel(full);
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
    if (cPanelXSheet3* sheet = GetOpenXSheetPanel())
        sheet->Reset();
    GetClipPanel().ClipChanged(GetCurrentProject());
    RedrawLayerPanels(true);
}

void LayerPanelIdleRefresh() {
    GetClipPanel().RefreshIfDirty();
    GetPanelXSheet3()->ResetIfPending();
}

void StartLayerPanelIdleRefresh() {
    AddIdleCallback(LayerPanelIdleFunctor(), true);
}

void StopLayerPanelIdleRefresh() {
    RemoveIdleCallback(LayerPanelIdleFunctor());
}

void ShowXSheetPanelTab() {
    if (!gState.xsheetTabEnabled)
        SetXSheetTabEnabled(true);
    ShowLayerPanelTab(2);
}

namespace {

void HideXSheetPanelTab() {
    if (gState.tab == 2)
        ShowLayerPanelTab(1);
}

} // namespace

void InstallXSheetPanelSeams() {
    cXSheetPanelSeams seams;
    seams.show = ShowXSheetPanelTab;
    seams.hide = HideXSheetPanelTab;
    seams.runAction = [](const char* name) { RunActionList(name); };
    seams.importFootage = OpenImportFootageForSource;
    SetXSheetPanelSeams(seams);
}

void LoadLayerPanelSettings() {
    InstallXSheetPanelSeams();
    GetClipPanel().SetNotesHeight(GetConfigString(kLayerPanelSection, u"Notes_H", u"0").ToInt());
    GetClipPanel().SetAudioHeight(GetConfigString(kLayerPanelSection, u"Audio_H", u"0").ToInt());
    gState.docked = ReadConfigFlag(u"WIN_Docked", gState.docked);
    gState.pinned = ReadConfigFlag(u"WIN_Pinned", gState.pinned);
    gState.dockHeight = GetConfigString(kLayerPanelSection, u"WIN_DockHeight", NumberText(gState.dockHeight)).ToInt();
    gState.dockWidth = GetConfigString(kLayerPanelSection, u"WIN_DockWidth", NumberText(gState.dockWidth)).ToInt();
    gState.dockRight = ReadConfigFlag(u"WIN_DockRight", gState.dockRight);
    gState.dockLarge = ReadConfigFlag(u"WIN_DockLarge", gState.dockLarge);
    // The scrub duration is the timeline's audio setting; this section keeps a copy of it for older settings. Which
    // of the two keys the user changed last cannot be known: "Audio"/"ScrubDuration", the one the preferences edit,
    // wins when present, and this copy is read only without it.
    if (!HasAudioScrubDurationSetting())
        SetAudioScrubDuration(
            GetConfigString(kLayerPanelSection, u"gScrubDuration", cWString::Format(u"%f", GetAudioScrubDuration()))
                .ToDouble());
    CreateLayerPanelWindow(kLayerPanelSection, u"");
}

void SaveLayerPanelSettings() {
    if (gState.window != nullptr) {
        SetConfigString(kLayerPanelSection, u"WinVisible", cWString(gState.window->mOpen ? u"1" : u"0"));
        cAIRequester* window = gState.window;
        StoreFloatingPlace(window);
        DropContent();
        gState.window = nullptr;
        cAIRequester::Delete(window);
    }
    SetConfigString(kLayerPanelSection, u"WIN_Docked", cWString(gState.docked ? u"1" : u"0"));
    SetConfigString(kLayerPanelSection, u"WIN_Pinned", cWString(gState.pinned ? u"1" : u"0"));
    SetConfigString(kLayerPanelSection, u"WIN_DockHeight", NumberText(gState.dockHeight));
    SetConfigString(kLayerPanelSection, u"WIN_DockWidth", NumberText(gState.dockWidth));
    SetConfigString(kLayerPanelSection, u"WIN_DockRight", cWString(gState.dockRight ? u"1" : u"0"));
    SetConfigString(kLayerPanelSection, u"WIN_DockLarge", cWString(gState.dockLarge ? u"1" : u"0"));
    SetConfigString(kLayerPanelSection, u"Notes_H", NumberText(GetClipPanel().GetNotesHeight()));
    SetConfigString(kLayerPanelSection, u"Audio_H", NumberText(GetClipPanel().GetAudioHeight()));
    SetConfigString(kLayerPanelSection, u"gScrubDuration", cWString::Format(u"%f", GetAudioScrubDuration()));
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
    GetClipPanel().SetNotesHeight(
        file.GetInt(event.section, RoomKey(u"TimelineNotesHeight"), GetClipPanel().GetNotesHeight()));
    GetClipPanel().SetAudioHeight(
        file.GetInt(event.section, RoomKey(u"TimelineAudioHeight"), GetClipPanel().GetAudioHeight()));
    gState.pinned = file.GetBool(event.section, RoomKey(u"Pinned"), gState.pinned);
    gState.docked = file.GetBool(event.section, RoomKey(u"Docked"), gState.docked);
    gState.dockRight = file.GetBool(event.section, RoomKey(u"DockRight"), gState.dockRight);
    gState.dockLarge = file.GetBool(event.section, RoomKey(u"DockLarge"), gState.dockLarge);
    gState.dockHeight = file.GetInt(event.section, RoomKey(u"DockHeight"), gState.dockHeight);
    gState.dockWidth = file.GetInt(event.section, RoomKey(u"DockWidth"), gState.dockWidth);
    gState.tab = file.GetInt(event.section, RoomKey(u"Tab"), gState.tab);
    if (gState.tab == 2)
        gState.xsheetTabEnabled = true;
    if (file.GetBool(event.section, RoomKey(u"WinVisible"), wasOpen)) {
        cFloatingPlace place;
        place.file = &file;
        place.section = event.section;
        place.prefix = cWString(kRoomPrefix);
        CreateOpenWindow(gState.docked && !gState.pinned, place);
    }
    ResumeEdgeLayout();
    RelayoutMainArea();
}

} // namespace

int64_t LayerPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventOpened:
        gState.window = window;
        StoreDockSize(window);
        return 1;
    case kEventClosing:
        // The x-sheet panel goes with the window; the x-sheet tab makes it again.
        DropContent();
        FreePanelXSheet3();
        gState.window = nullptr;
        return 1;
    case kEventCloseBox:
        CloseLayerPanelWindow();
        return 0;
    case kEventSizeChanged:
        // A new size (resized, laid out with the docked windows, maximised): the chrome and the content are laid out
        // again, and a docked, unfolded window's size becomes the dock's.
        if (window == gState.window) {
            cAIRequester::BeginUpdate(window);
            DropContent();
            StoreDockSize(window);
            BuildLayerPanelGadgets();
            ShowCurrentLayerPanelTab();
            cAIRequester::EndUpdate(window);
        }
        return 1;
    case kEventSizeProposal:
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr && window == gState.window) {
            int32_t x = 0, y = 0, width = 0, height = 0;
            if (!GetDockedRequesterFreeArea(window, &x, &y, &width, &height))
                GetFreeMainArea(&x, &y, &width, &height);
            LimitLayerPanelDrag(CurrentDock(), gState.pinned, x, y, width, height, rect);
        }
        return 1;
    case kEventResized:
    case kEventEdgeLayout:
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr && window == gState.window) {
            const auto serial = window->mSerial;
            const auto stillThere = [window, serial] { return IsRequesterValid(window) && window->mSerial == serial; };
            cAIRequester::BeginUpdate(window);
            LimitLayerPanelBounds(CurrentDock(), gState.pinned, gState.folded, code == kEventEdgeLayout, rect);
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            if (stillThere() && code == kEventEdgeLayout && gState.docked && gState.dockRight)
                cAIRequester::Raise(window, false);
            if (stillThere())
                cAIRequester::EndUpdate(window);
            RedrawLayerPanels(true);
        }
        return 1;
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
        if (const auto* event = static_cast<const cAIPointerEvent*>(data);
            event != nullptr && (event->gadget == kLayerPanelNameStrip || event->gadget == kLayerPanelGrip)) {
            // A double press makes the docked panel float; a press on the folded strip unfolds it.
            if (event->doubleClick) {
                ToggleLayerPanelDocking();
                return 0;
            }
            if (gState.folded) {
                UnfoldLayerPanel();
                return 0;
            }
            // A press on the grip or the title strip of an unfolded dock drags its inner edge.
            if (gState.docked) {
                cAIRequester::StartEdgeResize(window, gState.dockRight ? kResizeLeft : kResizeTop);
                RelayoutMainArea();
                RedrawAllRequesters(false);
            }
        }
        return 1;
    case kEventGadgetUp:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data);
            event != nullptr && event->gadget == kLayerPanelPin) {
            if (gState.pinned)
                UnpinLayerPanel();
            else
                PinLayerPanel();
        }
        return 1;
    case kEventDockButton:
        ToggleLayerPanelDocking();
        return 1;
    case kEventAutoHideQuery:
        // Unfolded while unpinned, the docked panel is an open auto-hide window.
        if (data != nullptr && gState.docked && !gState.pinned && !gState.folded && window->mOpen)
            *static_cast<cAIRequester**>(data) = window;
        return 1;
    case kEventChoice:
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kLayerPanelTabs) {
            if (record[1] == 0)
                ShowProjectTab();
            else if (record[1] == 2)
                ShowXSheetTab();
            else
                ShowTimelineTab();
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
