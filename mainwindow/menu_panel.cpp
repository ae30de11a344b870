/*
 * Runs the bar of file, undo and panel buttons, which is either docked at the top with a tab for
 * each open document or floats with a pop-up list of the documents. One state object outlives the
 * window: dragging the bar into the other mode, or loading a layout saved in it, deletes the
 * window and builds a new one. Window events enter through MenuPanelEvent, and button clicks run
 * the action lists named in a table. Most other functions only set a flag or a time, and
 * UpdateMenuPanel, called from the main loop, then rebuilds the tabs, recomputes the preview gauge
 * or checks the share button.
 */
#include "mainwindow/menu_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/event_dispatch.h"
#include "gui/gadget_list.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/status_bar.h"

namespace {

constexpr uint32_t kEventMoved = 108;
constexpr uint32_t kEventEdgeResized = 111;
constexpr uint32_t kEventTabChosen = 215;
constexpr uint32_t kEventTabHelp = 219;
constexpr uint32_t kEventTabClose = 221;

constexpr uint32_t kTextMenuPanelTitle = 28300;
constexpr uint32_t kTextDocumentButton = 11028373;
constexpr uint32_t kTextUnsavedQuestion = 11002386;
constexpr uint32_t kTextDiscardAndClose = 11002387;
constexpr uint32_t kTextKeep = 11002389;
constexpr uint32_t kTextSaveAndClose = 11002388;

constexpr int32_t kButtonSize = 25;
constexpr int32_t kGroupGap = 17;
constexpr int32_t kFloatingWidth = 188;
constexpr uint32_t kFloatingMenuFlags = 0x900000;
// The tab look of the document tabs: close boxes, scroll arrows when needed, the pop-up list button.
constexpr uint32_t kTabStyle = 11;

// Short labels the buttons carry when their icon is not installed.
struct cFallbackLabel {
    int32_t id;
    const char16_t* label;
};
constexpr cFallbackLabel kFallbackLabels[] = {
    {10, u"N"},   {20, u"O"},   {30, u"S"},  {42, u"Un"},  {43, u"Re"}, {510, u"M"},
    {430, u"P"},  {460, u"T"},  {420, u"L"}, {490, u"Lt"}, {470, u"R"}, {410, u"Nv"},
    {480, u"Fx"}, {325, u"Lb"}, {320, u"G"}, {330, u"Sh"}, {340, u"D"},
};

// Holds whatever has to survive the replacement of the window when the mode changes.
struct cMenuPanelState {
    cAIRequester* window = nullptr;
    bool docked = true;
    // The floating place is kept in unscaled units: it is filled through UiUnscale and returns to
    // the screen through UiScale.
    int32_t floatingX = 100;
    int32_t floatingY = 100;
    int32_t floatingWidth = kFloatingWidth;
    // The unscaled height of the present mode, set by CreateWindowInMode and imposed again on
    // resize events.
    int32_t height = kMenuPanelDockedHeight;
    // Where the docked button row ends and the tabs may begin, in unscaled units; 0 while
    // floating, when there are no tabs.
    int32_t buttonsEnd = 0;
    bool open = false;
    bool tabsDirty = false;
    bool lastModified = false;
    // The monotonic time after which the gauge is recomputed; 0 means that nothing is pending.
    double gaugeTime = 0;
    bool shareCheck = false;
    // The open documents and the current one as the tabs last showed them: a document opened or closed without a
    // notice still rebuilds the tabs.
    // The open documents and the current one's index when the tabs were last built.
    std::vector<const void*> tabDocuments;
    int32_t tabCurrent = -1;
};

// The state is built on first use, so it does not depend on the order in which static objects of
// different source files are initialised.
cMenuPanelState& MenuPanelState() {
    static cMenuPanelState state;
    return state;
}

nMenuPanel::cMenuPanelHooks& MenuPanelHookStore() {
    static nMenuPanel::cMenuPanelHooks hooks;
    return hooks;
}

// A pending time is left alone, so a burst of requests leads to one computation. Requests at 10.0,
// 10.3 and 10.8 seconds are all served once the clock passes 11.0, and steady requests cannot keep
// pushing it back.
void ScheduleGauge() {
    if (MenuPanelState().gaugeTime == 0)
        MenuPanelState().gaugeTime = nOS::GetMonotonicTime() + 1.0;
}

// Null stands both for an index out of range and for an open document that is not a cStoryboard.
// Callers that just need a title then turn to GetOpenDocument, which covers the second case.
cStoryboard* DocumentAt(int32_t index) {
    if (index < 0 || index >= CountOpenDocuments())
        return nullptr;
    return dynamic_cast<cStoryboard*>(GetOpenDocument(index));
}

int32_t CurrentDocumentIndex() {
    cStoryboard* current = GetCurrentStoryboard();
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        if (GetOpenDocument(i) == current)
            return i;
    }
    return -1;
}

// Whether the open documents or the current one differ from those the tabs were built for (checked on every pass of
// the main loop, so nothing is allocated).
bool TabsOutOfDate(const cMenuPanelState& state) {
    // The count and the current index are compared first, then the pointers one by one, which
    // finds a document replaced by another in the same place. The remembered pointers are compared
    // and never followed, so they may outlive their documents. Titles are not compared: a renamed
    // document needs MarkDocumentTabsDirty.
    const int32_t count = CountOpenDocuments();
    if (size_t(count) != state.tabDocuments.size() || CurrentDocumentIndex() != state.tabCurrent)
        return true;
    for (int32_t i = 0; i < count; ++i)
        if (state.tabDocuments[size_t(i)] != GetOpenDocument(i))
            return true;
    return false;
}

void RememberTabDocuments(cMenuPanelState& state) {
    state.tabDocuments.clear();
    for (int32_t i = 0; i < CountOpenDocuments(); ++i)
        state.tabDocuments.push_back(GetOpenDocument(i));
    state.tabCurrent = CurrentDocumentIndex();
}

// Gives one title for each open document, in order and without gaps, because the index of a tab is
// later used as the index of its document.
cWStringList DocumentTitles() {
    cWStringList titles;
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        cStoryboard* document = DocumentAt(i);
        const cWString title = document != nullptr ? MenuPanelDocumentTitle(document) : GetOpenDocument(i)->GetTitle();
        titles.Append(title);
    }
    return titles;
}

void RunAction(const char* name) {
    if (name != nullptr)
        RunActionList(name);
}

// Falls back to the short label when the icon cannot be loaded; an id with neither is left as it
// is.
void SetButtonImage(cAIRequester* window, int32_t id, const char16_t* icon) {
    if (cRGBABlock* image = LoadIconCopy(cWString(icon)); image != nullptr) {
        cAIRequester::SetGadgetImage(window, id, image, 0);
        return;
    }
    for (const cFallbackLabel& fallback : kFallbackLabels) {
        if (fallback.id == id)
            window->SetGadgetLabel(id, cWString(fallback.label));
    }
}

// The docked bar without an edge-docking service: a frameless window over the screen's width, below the band the
// windows above it take.
cAIRequester* CreateTopWindow(int32_t, int32_t height, tAIEventCallback callback) {
    // The unnamed first parameter is the docking order. It has no use without a docking service,
    // but the signature must match the createEdgeWindow hook that this function stands in for.
    int32_t x = 0, y = 0, width = 0, screenHeight = 0;
    GetScreenArea(&x, &y, &width, &screenHeight);
    const int32_t top = GetMenuStripBandHeight();
    constexpr uint32_t kFlags = cAIRequester::kCreateFrameless | cAIRequester::kCreateNoTitleGadget |
                                cAIRequester::kCreateNoTitleHeight | cAIRequester::kCreateNoClose;
    // Screen area and band are used as they come, so the height is the one measure scaled here.
    return CreateRequesterEx(width, UiScale(height), x, y + top, kFlags, GetLocalizedText(kTextMenuPanelTitle),
                             callback, 0, 0);
}

// The height is stored before the window is created, so a resize event that arrives during
// creation already finds the height of the new mode.
cAIRequester* CreateWindowInMode() {
    cMenuPanelState& state = MenuPanelState();
    if (state.docked) {
        state.height = kMenuPanelDockedHeight;
        auto create =
            MenuPanelHookStore().createEdgeWindow != nullptr ? MenuPanelHookStore().createEdgeWindow : CreateTopWindow;
        return create(kMenuPanelDockingOrder, kMenuPanelDockedHeight, MenuPanelEvent);
    }
    state.height = kMenuPanelFloatingHeight;
    return CreateRequester(cIntRect{false, state.floatingX, state.floatingY, state.floatingWidth, state.height},
                           kFloatingMenuFlags, GetLocalizedText(kTextMenuPanelTitle), MenuPanelEvent);
}

// Creates the window in the current mode and lays it out; the caller opens it.
cAIRequester* CreateAndLayOut() {
    cAIRequester* window = CreateWindowInMode();
    if (window == nullptr)
        return nullptr;
    // Stored before the layout, since LayoutMenuPanel ends in UpdateMenuPanel, which takes the
    // window from the state in order to build the tabs.
    MenuPanelState().window = window;
    // A new window's frame was drawn before it had its title and gadgets: it is drawn whole once laid out.
    if (MenuPanelState().docked) {
        cAIRequester::BeginUpdate(window);
        LayoutMenuPanel(window);
        window->Open();
        window->Redraw();
        cAIRequester::EndUpdate(window);
    } else {
        LayoutMenuPanel(window);
        window->Open();
        window->Redraw();
    }
    // The window has been opened by now. Its validity is checked once more, and the caller gets
    // null if it has gone in the meantime.
    return IsRequesterValid(window) ? window : nullptr;
}

// The handler of the deletion event reads docked to decide whether the window's place is worth
// keeping. Callers that switch the mode therefore call this first and change docked afterwards.
void DeleteWindow() {
    if (cAIRequester* window = MenuPanelState().window; window != nullptr && IsRequesterValid(window))
        cAIRequester::Delete(window);
    MenuPanelState().window = nullptr;
}

void StoreFloatingPosition(cAIRequester* window) {
    int32_t x = 0, y = 0;
    window->GetScreenPosition(&x, &y);
    MenuPanelState().floatingX = UiUnscale(x);
    MenuPanelState().floatingY = UiUnscale(y);
}

// Leaves x behind the last button and its spacing, ready for the next group in the row.
void AddButtonRow(cAIRequester* window, const int32_t* ids, int32_t count, int32_t& x, int32_t y, int32_t spacing) {
    for (int32_t i = 0; i < count; ++i) {
        window->AddDialogButton(ids[i], cIntRect{false, x, y, kButtonSize, kButtonSize}, cWString());
        x += kButtonSize + spacing;
    }
}

void RebuildTabs(cAIRequester* window) {
    cMenuPanelState& state = MenuPanelState();
    // The flag is cleared and the documents are remembered before the early return. Otherwise
    // TabsOutOfDate would report a change on every pass of the main loop while the panel floats
    // and has no tabs.
    state.tabsDirty = false;
    RememberTabDocuments(state);
    if (!state.docked || window == nullptr)
        return;
    const cWStringList titles = DocumentTitles();
    // When the current document is not in the list the index is -1, and the first tab is shown as
    // chosen.
    const int32_t current = std::max(0, CurrentDocumentIndex());
    // An existing bar only gets new items. Its size is settled when it is made, and the relayout
    // event removes it so that it can be made again.
    if (window->HasGadget(kMenuPanelTabs)) {
        window->SetChoiceItems(kMenuPanelTabs, current, titles);
        return;
    }
    const cIntRect inner = window->GetRect(3);
    const int32_t right = inner.x + inner.width;
    // No bar is made when the buttons leave at most one unit of width.
    if (state.buttonsEnd >= right - 1)
        return;
    const cIntRect tabs{false, state.buttonsEnd, inner.y + inner.height - 21, right - state.buttonsEnd, 19};
    // The choice gadget is placed in pixels measured from the window's own corner, hence the
    // scaling and the inner offsets. The separator below is given unscaled units instead.
    const cIntRect px{false, UiScale(tabs.x), UiScale(tabs.y), UiScale(tabs.width), UiScale(tabs.height)};
    NewChoiceGadget(
        window, kMenuPanelTabs, px.x + window->mInnerLeft, px.y + window->mInnerTop, px.width, px.height, current,
        titles,
        [](cAIRequester* owner, cAIButton* gadget) {
            // The pair of gadget id and chosen index lives on the stack, so a receiver must not
            // keep the pointer after SendEvent returns.
            int32_t record[2] = {gadget->mId, GetChoiceIndex(gadget)};
            owner->SendEvent(kEventTabChosen, record);
        },
        kTabStyle);
    // The bar draws itself: the toolkit's plain gadget redraw would paint it over as an empty button.
    if (cAIButton* gadget = cAIRequester::FindGadget(window, kMenuPanelTabs); gadget != nullptr) {
        gadget->mKind = cAIButton::kKindChoice;
        gadget->mChoice->Draw();
    }
    if (!window->HasGadget(kMenuPanelSeparator))
        window->AddSeparator(kMenuPanelSeparator, 0,
                             cIntRect{false, state.buttonsEnd, inner.y + inner.height - 2, right - state.buttonsEnd, 2},
                             cWString());
}

void ComputeGauge() {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return;
    const int32_t ready = MenuPanelHookStore().countReadyPreviewFrames != nullptr
                              ? MenuPanelHookStore().countReadyPreviewFrames(document)
                              : 0;
    // In play scope 2 the length of the current clip is the measure; its last frame number plus
    // one is the count, as frames begin at 0. Otherwise the document's duration counts, and one
    // without any duration is taken as a single frame.
    int32_t total = 0;
    cMultiProject* clip = GetCurrentProject();
    if (MenuPanelHookStore().getPlayScope != nullptr && MenuPanelHookStore().getPlayScope() == 2 && clip != nullptr)
        total = clip->GetLastFrame() + 1;
    else
        total = std::max(1, document->GetTotalDuration());
    const double gauge = ComputePreviewGauge(ready, total, IsProxyRenderingEnabled() != 0);
    GetStatusBar()->SetGauge(gauge);
}

void CheckShareButton(cAIRequester* window) {
    const bool found = MenuPanelHookStore().hasNewShareItem != nullptr && MenuPanelHookStore().hasNewShareItem();
    if (window != nullptr) {
        // The icon is set for either outcome, so a button that announced something new returns to
        // the ordinary icon once nothing new is left.
        if (cRGBABlock* image = LoadIconCopy(cWString(found ? u"MiscShareServicesNew.dip" : u"MiscShareServices.dip"));
            image != nullptr)
            cAIRequester::SetGadgetImage(window, kMenuPanelShareButton, image, 0);
    }
    if (found && MenuPanelHookStore().announceNewShareItem != nullptr)
        MenuPanelHookStore().announceNewShareItem(window, kMenuPanelShareButton);
    MenuPanelState().shareCheck = false;
}

void PopupDocumentMenu() {
    cAIMenu menu;
    const int32_t current = CurrentDocumentIndex();
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        cStoryboard* document = DocumentAt(i);
        const cWString label = document != nullptr ? MenuPanelDocumentTitle(document) : GetOpenDocument(i)->GetTitle();
        // The item's value is the document's index, which is what Popup's result is read as below.
        menu.AddItem(label, i, i == current ? 1u : 0u, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(current);
    // The document is fetched again by index and checked against the present count, because the
    // list may have changed while the menu was up. A negative result chooses nothing.
    if (cDocument* document = chosen >= 0 && chosen < CountOpenDocuments() ? GetOpenDocument(chosen) : nullptr)
        document->Activate();
}

// The order of the three buttons fixes the answers that CloseDocumentTab reads: 1 discards, 3
// saves, and anything else leaves the document open.
int32_t AskCloseUnsaved() {
    const auto ask =
        MenuPanelHookStore().askCloseUnsaved != nullptr ? MenuPanelHookStore().askCloseUnsaved : AskButtons;
    return ask(GetLocalizedText(kTextUnsavedQuestion), GetLocalizedText(kTextDiscardAndClose),
               GetLocalizedText(kTextKeep), GetLocalizedText(kTextSaveAndClose));
}

void CloseDocumentTab(int32_t index) {
    cDocument* document = index >= 0 && index < CountOpenDocuments() ? GetOpenDocument(index) : nullptr;
    if (document == nullptr)
        return;
    if (document->IsModified()) {
        const int32_t answer = AskCloseUnsaved();
        if (answer == 3) {
            // Any result but 0 from Save stops the closing, so the document stays open with its
            // changes.
            if (document->Save() != 0)
                return;
        } else if (answer != 1) {
            return;
        }
    }
    document->Close();
    // The tabs are rebuilt at once, without waiting for the next pass of the main loop.
    MarkDocumentTabsDirty();
    UpdateMenuPanel();
}

void ShowTabHelp(cAIRequester* window, void* data) {
    auto* pointer = static_cast<cAIPointerEvent*>(data);
    if (pointer == nullptr || pointer->gadget != kMenuPanelTabs)
        return;
    // The bar is one gadget with one help text, which is replaced by that of the tab under the
    // pointer. Where no document is found the text is emptied.
    const int32_t index = window->GetChoiceItemAt(kMenuPanelTabs, int32_t(pointer->x));
    cStoryboard* document = DocumentAt(index);
    window->SetGadgetHelp(kMenuPanelTabs, document != nullptr ? document->BuildInfoText() : cWString(), cWString());
}

// Event 108: the docking switch while the window is dragged or moved.
void HandleMove(cAIRequester* window, cAIMoveEvent* move) {
    if (move == nullptr)
        return;
    cMenuPanelState& state = MenuPanelState();
    // The main window's area begins below the windows docked along the top edge, the docked bar among them.
    const int32_t band = GetMenuStripBandHeight();
    // Adding the bar's own height while docked keeps the switch from flickering. With no band and
    // a docked height of 30, say, a docked bar stays docked while its inner top is at 28 or less,
    // but a floating one has to be raised to -2 to dock.
    const int32_t areaTop = UiUnscale(band) + (state.docked ? state.height : 0);
    const bool above = UiUnscale(move->y - window->mInnerTop) - areaTop <= -2;
    if (move->final) {
        if (above != state.docked) {
            // The mode changes between deletion and creation: the deletion event must see the old
            // mode and CreateWindowInMode the new one. The drag is over at this point, so it needs
            // no replacement window.
            DeleteWindow();
            state.docked = above;
            CreateAndLayOut();
        }
        return;
    }
    if (above != state.docked) {
        DeleteWindow();
        state.docked = above;
        // Set after DeleteWindow, because the deletion event of a floating window stores that
        // window's own place in these fields.
        state.floatingX = UiUnscale(move->x);
        state.floatingY = UiUnscale(move->y);
        cAIRequester* created = CreateAndLayOut();
        if (created != nullptr) {
            // The drag goes on with the new window, so its pointer and its real screen position
            // replace the old ones in the event. If creation failed, the null pointer reports that
            // no window is left.
            StoreFloatingPosition(created);
            move->requester = created;
            created->GetScreenPosition(&move->x, &move->y);
        } else {
            move->requester = nullptr;
        }
        return;
    }
    // A docked bar does not follow the pointer. The event's position is replaced by the one stored
    // when the grip was pressed or when the bar docked during the drag.
    if (state.docked) {
        move->x = UiScale(state.floatingX);
        move->y = UiScale(state.floatingY);
    }
}

void SaveLayout(cAIRequester* window, cAILayoutEvent* event) {
    if (event == nullptr || event->file == nullptr)
        return;
    // The mode is saved beside the window's own layout, since LoadLayout must know it before it
    // has the right kind of window to load into.
    event->file->SetString(event->section, cWString(kMenuPanelLayoutPrefix) + u"DockingMode",
                           cWString(MenuPanelState().docked ? u"1" : u"0"));
    window->SaveLayout(*event->file, event->section, cWString(kMenuPanelLayoutPrefix));
}

void LoadLayout(cAIRequester* window, cAILayoutEvent* event) {
    if (event == nullptr || event->file == nullptr)
        return;
    cMenuPanelState& state = MenuPanelState();
    // The present mode is the default, so a layout without this entry causes no switch.
    const cWString value = event->file->GetString(event->section, cWString(kMenuPanelLayoutPrefix) + u"DockingMode",
                                                  cWString(state.docked ? u"1" : u"0"));
    const bool docked = std::atoi(cNarrowText(value).Data()) != 0;
    // Read before the window may be replaced, because the creation event sets the open flag to
    // true.
    const bool open = IsMenuPanelOpen();
    cAIRequester* target = window;
    if (docked != state.docked) {
        DeleteWindow();
        state.docked = docked;
        // CreateAndLayOut would open the window. Here that is decided at the end, from whether the
        // panel was open before.
        target = CreateWindowInMode();
        if (target == nullptr)
            return;
        state.window = target;
        LayoutMenuPanel(target);
        target->Redraw();
    }
    target->LoadLayout(*event->file, event->section, cWString(kMenuPanelLayoutPrefix), open, 0);
    // The room keeps the panel as open or closed as it was.
    if (!IsRequesterValid(target))
        return;
    if (open && !target->mOpen)
        target->Open();
    else if (!open && target->mOpen)
        target->Close();
}

void MenuPanelReleased(const cAIPointerEvent& pointer) {
    if (pointer.gadget == kMenuPanelDocumentButton) {
        PopupDocumentMenu();
        return;
    }
    const cMenuPanelButton* button = FindMenuPanelButton(pointer.gadget);
    if (button == nullptr)
        return;
    // The left bit counts as a left click, and so does an event without any button bit. Another
    // button runs otherAction, or the left action where there is none.
    const bool left = (pointer.buttons & 1) != 0 || pointer.buttons == 0;
    RunAction(left || button->otherAction == nullptr ? button->leftAction : button->otherAction);
}

void TickMenuPanel(void*) {
    UpdateMenuPanel();
}

} // namespace

// The row with id 0 ends the table, and the loops over it stop there. LayoutMenuPanel lists the
// same ids again to place them, so a new row also needs its id in both the docked and the floating
// arrangement.
const cMenuPanelButton kMenuPanelButtons[] = {
    {10, u"FileNew.dip", 28350, "NewProject", "NewProject", nullptr},
    {20, u"FileOpen.dip", 28351, "LoadProject", "LoadProject", nullptr},
    {30, u"FileSave.dip", 28352, "SaveProject", "SaveProject", nullptr},
    {42, u"Undo.dip", 29082, "MultiUndo", "UndoProject", "ToggleUndoPanel"},
    {43, u"Redo.dip", 29081, "MultiRedo", "RedoProject", "ToggleUndoPanel"},
    {510, u"MiscMainPanel.dip", 11028384, "ToggleMainPanel", "ToggleMainPanel", nullptr},
    {430, u"ColorPicker.dip", 28363, "TogglePalettePanel", "TogglePalettePanel", nullptr},
    {460, u"DrawingTool.dip", 28360, "ToggleToolPanel", "ToggleToolPanel", nullptr},
    {420, u"MiscLayers.dip", 28362, "ToggleMixer", "ToggleMixer", nullptr},
    {490, u"Lighttable.dip", 28369, "ToggleLTPanel", "ToggleLTPanel", nullptr},
    {470, u"MiscRemote.dip", 28367, "ToggleRemotePanel", "ToggleRemotePanel", nullptr},
    {410, u"MiscNavigator.dip", 28361, "ToggleNavigatorPanel", "ToggleNavigatorPanel", nullptr},
    {480, u"FX.dip", 28368, "ToggleEffectPanel", "ToggleEffectPanel", nullptr},
    {325, u"LibraryImage.dip", 11028360, "ToggleLibraryImagePanel", "ToggleLibraryImagePanel", nullptr},
    {320, u"MiscGuideline.dip", 10528357, "ToggleGuidelinePanel", "ToggleGuidelinePanel", nullptr},
    {330, u"MiscShareServices.dip", 10528358, "ToggleShareServicesPanel", "ToggleShareServicesPanel", nullptr},
    {0, nullptr, 0, nullptr, nullptr, nullptr},
};

const cMenuPanelButton* FindMenuPanelButton(int32_t id) {
    for (const cMenuPanelButton* button = kMenuPanelButtons; button->id != 0; ++button) {
        if (button->id == id)
            return button;
    }
    return nullptr;
}

void LoadMenuPanelSetting() {
    const cWString value =
        GetConfigString(kMenuPanelSection, u"DockingMode", cWString(MenuPanelState().docked ? u"1" : u"0"));
    // The mode has to be settled before CreateMenuPanel, which builds the window for whichever
    // mode is set.
    MenuPanelState().docked = std::atoi(cNarrowText(value).Data()) != 0;
    CreateMenuPanel();
}

// Saving also removes the window; the panel has to be created again before it can be shown.
void SaveMenuPanelSetting() {
    DeleteWindow();
    SetConfigString(kMenuPanelSection, u"DockingMode", cWString(MenuPanelState().docked ? u"1" : u"0"));
}

// Does nothing while a window exists, so a changed mode takes effect here only after the old
// window has been deleted.
void CreateMenuPanel() {
    if (MenuPanelState().window != nullptr)
        return;
    CreateAndLayOut();
}

void LayoutMenuPanel(cAIRequester* window) {
    if (window == nullptr)
        return;
    cMenuPanelState& state = MenuPanelState();
    const cIntRect inner = window->GetRect(3);
    const int32_t X = inner.x, Y = inner.y, W = inner.width;
    if (state.docked) {
        window->AddGrip(kMenuPanelGrip, cIntRect{false, X, Y, 5, kButtonSize});
        int32_t x = X + 8;
        const int32_t files[] = {10, 20, 30};
        const int32_t undo[] = {42, 43};
        const int32_t panels[] = {510, 430, 460, 420, 490, 470, 410, 480, 325, 320, 330};
        AddButtonRow(window, files, 3, x, Y, 0);
        x += kGroupGap;
        AddButtonRow(window, undo, 2, x, Y, 0);
        x += kGroupGap;
        AddButtonRow(window, panels, 11, x, Y, 0);
        // With X at 0 the files end at 83, undo runs from 100 to 150, the panel buttons from 167
        // to 442, and the tabs may begin at 459.
        state.buttonsEnd = x + kGroupGap;
    } else {
        int32_t x = X;
        const int32_t row1a[] = {10, 20, 30};
        const int32_t row1b[] = {42, 43};
        AddButtonRow(window, row1a, 3, x, Y, 3);
        // AddButtonRow has already left 3 units behind the last button, so 4 more make a gap of 7
        // between the groups: three buttons from 0 end at 81 and the next group starts at 88.
        x += 7 - 3;
        AddButtonRow(window, row1b, 2, x, Y, 3);
        x = X;
        const int32_t row2a[] = {510, 430, 460, 420, 490};
        const int32_t row2b[] = {480};
        AddButtonRow(window, row2a, 5, x, Y + 27, 3);
        x += 7 - 3;
        AddButtonRow(window, row2b, 1, x, Y + 27, 3);
        x = X;
        const int32_t row3[] = {410, 470, 325, 320, 330};
        AddButtonRow(window, row3, 5, x, Y + 54, 3);
        // Floating, the panel has no tabs; this button opens the document list in their place.
        window->AddButton(kMenuPanelDocumentButton,
                          cIntRect{false, X + W - kButtonSize, Y + 54, kButtonSize, kButtonSize}, cWString(), 0);
        state.buttonsEnd = 0;
    }
    // Both arrangements place every id of the table, so this pass finds its gadgets in either
    // mode.
    for (const cMenuPanelButton* button = kMenuPanelButtons; button->id != 0; ++button) {
        window->SetGadgetHighlight(button->id, true);
        SetButtonImage(window, button->id, button->icon);
        window->SetGadgetHelp(button->id, GetLocalizedText(button->helpText),
                              MultiByteToWString(button->helpAction, 65001));
        if (button->otherAction != nullptr)
            window->SetGadgetRightButton(button->id, true);
        // Buttons from id 300 on switch panels, and they start out selected when their panel is
        // already open.
        if (button->id >= 300)
            cAIRequester::SelectGadget(window, button->id, nPanelToggles::IsButtonPanelOpen(button->id));
    }
    if (window->HasGadget(kMenuPanelDocumentButton)) {
        window->SetGadgetHighlight(kMenuPanelDocumentButton, true);
        SetButtonImage(window, kMenuPanelDocumentButton, u"SystemPopup.dip");
        window->SetGadgetHelp(kMenuPanelDocumentButton, GetLocalizedText(kTextDocumentButton), cWString());
    }
    ScheduleGauge();
    window->SetSizingFlags(1);
    // The window's gadgets are new while the documents may be the same. TabsOutOfDate compares
    // only documents and would not ask for tabs here.
    state.tabsDirty = true;
    UpdateMenuPanel();
}

void ShowMenuPanel() {
    cAIRequester* window = MenuPanelState().window;
    // CreateMenuPanel opens the window itself, so this branch needs no further call.
    if (window == nullptr) {
        CreateMenuPanel();
    } else {
        window->ShowOrRaise();
    }
}

void CloseMenuPanel() {
    if (cAIRequester* window = MenuPanelState().window; window != nullptr)
        window->Close();
}

void ToggleMenuPanel() {
    cAIRequester* window = MenuPanelState().window;
    if (window == nullptr)
        CreateMenuPanel();
    else if (window->mOpen)
        window->Close();
    else
        window->OpenOrShowBin();
}

// Called on each pass of the main loop as well as on tick events, so every part is skipped unless
// its flag or time asks for it.
void UpdateMenuPanel() {
    cMenuPanelState& state = MenuPanelState();
    cStoryboard* current = GetCurrentStoryboard();
    const bool modified = current != nullptr && current->IsModified();
    // The star in a tab title follows the modified state. Only the current document is watched, so
    // changing from a modified document to an unmodified one counts as a change too.
    if (modified != state.lastModified) {
        state.lastModified = modified;
        state.tabsDirty = true;
        nMainWindow::Hooks().UpdateMainTitle();
    }
    if (!state.tabsDirty && TabsOutOfDate(state))
        state.tabsDirty = true;
    if (state.tabsDirty)
        RebuildTabs(state.window);
    if (state.gaugeTime != 0 && nOS::GetMonotonicTime() > state.gaugeTime) {
        // Cleared before the computation, as ScheduleGauge accepts a new time only while this is
        // 0.
        state.gaugeTime = 0;
        ComputeGauge();
    }
    if (state.shareCheck)
        CheckShareButton(state.window);
}

// The gauge is scheduled even without a window, as the status bar shows it. Asking for an update
// now rebuilds the tabs if needed, but a newly scheduled gauge still waits for its second.
void RequestMenuPanelUpdate(bool now) {
    ScheduleGauge();
    if (cAIRequester* window = MenuPanelState().window; window != nullptr) {
        window->SetSizingFlags(1);
        if (now)
            UpdateMenuPanel();
    }
}

// Only sets the flag, so many changes in a row cost a single rebuild at the next update.
void MarkDocumentTabsDirty() {
    MenuPanelState().tabsDirty = true;
}

void MarkShareStateDirty() {
    MenuPanelState().shareCheck = true;
}

// Answers 0 for the close request, which it carries out itself, and 1 for all other events,
// including those it does not handle.
int64_t MenuPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    cMenuPanelState& state = MenuPanelState();
    switch (code) {
    case kEventCreated:
        // Recorded here so that events arriving before the creating call has returned already find
        // the window.
        state.window = window;
        state.open = true;
        break;
    case kEventShown:
        state.open = true;
        break;
    case kEventClosed:
        state.open = false;
        break;
    case kEventDeleted:
        // A docked bar's position says nothing about where the panel should float, so only a
        // floating window's is kept.
        if (!state.docked)
            StoreFloatingPosition(window);
        // A late deletion event must not wipe out the pointer to a replacement window that is
        // already stored.
        if (state.window == window)
            state.window = nullptr;
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventResized:
    case kEventEdgeResized:
        // Position and width are taken as proposed, but the height is held at that of the present
        // mode, scaled to pixels.
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr)
            window->SetBounds(rect->x, rect->y, rect->width, UiScale(state.height));
        break;
    case kEventMoved:
        HandleMove(window, static_cast<cAIMoveEvent*>(data));
        break;
    case kEventClipChanged:
        ScheduleGauge();
        window->SetSizingFlags(1);
        break;
    case kEventRelayout:
        // While the bar exists RebuildTabs only replaces its items. Removing both gadgets makes
        // the next update build them for the new width.
        window->RemoveGadget(kMenuPanelTabs);
        window->RemoveGadget(kMenuPanelSeparator);
        state.tabsDirty = true;
        break;
    case kLayoutSaveEvent:
        SaveLayout(window, static_cast<cAILayoutEvent*>(data));
        break;
    case kLayoutLoadEvent:
        LoadLayout(window, static_cast<cAILayoutEvent*>(data));
        break;
    case kEventPressed:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kMenuPanelGrip) {
            // The place is stored before the drag begins, because HandleMove holds a docked bar at
            // the stored position.
            StoreFloatingPosition(window);
            BeginRequesterDrag(window);
        }
        break;
    case kEventReleased:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr)
            MenuPanelReleased(*pointer);
        break;
    case kEventTick:
        UpdateMenuPanel();
        break;
    case kEventTabChosen:
        // The record is the pair sent by the tab bar: gadget id and index. The index is checked
        // because a document may have closed since the tabs were built.
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kMenuPanelTabs) {
            cDocument* document =
                record[1] >= 0 && record[1] < CountOpenDocuments() ? GetOpenDocument(record[1]) : nullptr;
            if (document != nullptr && document != GetCurrentStoryboard())
                document->Activate();
        }
        break;
    case kEventTabHelp:
        ShowTabHelp(window, data);
        break;
    case kEventTabClose:
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kMenuPanelTabs)
            CloseDocumentTab(record[1]);
        break;
    default:
        break;
    }
    return 1;
}

cAIRequester* GetMenuPanelWindow() {
    return MenuPanelState().window;
}

bool IsMenuPanelDocked() {
    return MenuPanelState().docked;
}

bool IsMenuPanelOpen() {
    // Deleting the window clears the pointer but not the open flag, so both are asked.
    return MenuPanelState().window != nullptr && MenuPanelState().open;
}

int32_t GetMenuPanelHeight() {
    return MenuPanelState().height;
}

int32_t GetMenuPanelButtonsEnd() {
    return MenuPanelState().buttonsEnd;
}

// Gives unscaled units. The three pointers are written without a check, so none may be null.
void GetMenuPanelFloatingPlace(int32_t* x, int32_t* y, int32_t* width) {
    *x = MenuPanelState().floatingX;
    *y = MenuPanelState().floatingY;
    *width = MenuPanelState().floatingWidth;
}

cWString MenuPanelDocumentTitle(cStoryboard* document) {
    cWString title = document->GetTitle();
    if (document->IsModified())
        title.Prepend(u"*");
    return title;
}

double ComputePreviewGauge(int32_t ready, int32_t total, bool renderingEnabled) {
    if (total <= 0 || !renderingEnabled)
        return 0;
    // More ready frames than the total count as the total, which keeps the result at 1 or below.
    const int32_t shown = std::min(ready, total);
    // The last three frames are not waited for: of 100 frames, 96 ready give 0.96 and 97 give 1.0.
    // A total of three or fewer therefore gives 1.0 at once.
    if (shown < total - 3)
        return double(shown) / double(total);
    return 1.0;
}

void StartMenuPanel() {
    // The callback may run before there is a window; UpdateMenuPanel and the functions it calls
    // accept a null one.
    nToolkit::Hooks().AddMainLoopCallback(TickMenuPanel, nullptr);
    LoadMenuPanelSetting();
}

namespace nMenuPanel {

// Replaces the whole set. A hook left null is skipped, or its built-in substitute is used.
void SetHooks(const cMenuPanelHooks& hooks) {
    MenuPanelHookStore() = hooks;
}

const cMenuPanelHooks& Hooks() {
    return MenuPanelHookStore();
}

void ResetMenuPanel() {
    // The window is deleted first, since resetting the state drops the only pointer to it here.
    // The hooks have their own store and stay installed.
    DeleteWindow();
    MenuPanelState() = cMenuPanelState();
}

} // namespace nMenuPanel
