/*
 * Keeps a single toolkit window and refills it whenever a tool asks for a layout. A tool calls one
 * of the layout functions with a height and a callback; the window is made if needed, opened,
 * emptied, resized and filled, and the returned area sends its events to that callback. Window,
 * area, layout kind, tab and position live in file-level variables, and WindowValid drops the
 * pointers once the toolkit has deleted the window. A released tool button leads through
 * ToolsPanelEvent to the brush switch, while ShowToolPanel asks the current tool to build its
 * gadgets, which leads back to the layout functions.
 */
#include "tools/panel/tools_panel.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "foundation/not_available.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/req_bin.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"

namespace {

// Event codes that ToolsPanelEvent switches on. The code decides what the data pointer is: a
// layout rectangle for 105 and 107, a pointer event for 200 and 201, a cChoiceChange for 215.
constexpr uint32_t kToolsEventDeleted = 101;
constexpr uint32_t kEventCloseAsked = 104;
constexpr uint32_t kEventBounds = 105;
constexpr uint32_t kEventSizeLimits = 107;
constexpr uint32_t kEventOpened = 128;
constexpr uint32_t kToolsEventClosed = 129;
constexpr uint32_t kToolsEventPressed = 200;
constexpr uint32_t kToolsEventReleased = 201;
constexpr uint32_t kEventChoiceChanged = 215;

constexpr uint32_t kWindowFlags = 0x900000;
// The panel docks into the left bin, below the main panel and the colour panel.
constexpr int32_t kToolsPanelBin = 1;
constexpr int32_t kToolsPanelBinOrder = 3;
// The same numbers stand as text defaults in LoadToolsPanelSettings ("1" and "415"), so the two
// places have to change together.
constexpr int32_t kDefaultX = 1;
constexpr int32_t kDefaultY = 415;

constexpr int32_t kButtonSize = 25;
constexpr int32_t kButtonGap = 3;
// Five buttons and the four gaps between them: 5 * 25 + 4 * 3 = 137. It must follow any change of
// button size, gap or buttons in a row, or the block is no longer centred.
constexpr int32_t kButtonBlockWidth = 137;
// The frame's rows from top to bottom: the second button row ends at 2 + 28 + 25 = 55, the mode
// field covers 58 to 75, the tabs 78 to 95, and the separator 99 to 101, just above the area at
// 105.
constexpr int32_t kModeFieldTop = 58;
constexpr int32_t kFieldHeight = 17;
constexpr int32_t kTabsTop = 78;
constexpr int32_t kSeparatorTop = 99;
constexpr int32_t kMinimumAreaHeight = 34;
// The shape tools' layouts: the area right below the window's top edge, or below the mode field.
constexpr int32_t kSettingsAreaTop = 5;
constexpr int32_t kSettingsModeFieldTop = 4;
constexpr int32_t kSettingsModeAreaTop = 24;
constexpr int32_t kSettingsBottomMargin = 4;
constexpr const char16_t* kLayoutPrefix = u"ToolsReq-";

constexpr uint32_t kTextToolSettings = 23270;
constexpr uint32_t kTextToolBin = 23271;
constexpr uint32_t kHelpModeField = 23492;
constexpr uint32_t kHelpTabs = 23493;

// Button id, row (0 or 1), place in the row, kind, icon, help text and help key; whether the button keeps its
// ordinary look on a scribbles layer.
struct cToolButton {
    // Must lie within kToolsPanelFirstToolButton to kToolsPanelLastToolButton, because the release
    // handler ignores gadget ids outside that range.
    int32_t id;
    int32_t row;
    int32_t place;
    int32_t kind;
    const char16_t* icon;
    uint32_t help;
    // Used twice: as the key of the button's help, and as the name shown when the button's kind
    // has no tool.
    const char16_t* key;
    bool scribbles;
};
// clang-format off
constexpr cToolButton kButtons[] = {
    {11, 0, 0, kToolKindPen, u"ToolPenBrush.dip", 24501, u"ToolPen", true},
    {14, 0, 1, kToolKindPencil, u"ToolPencilBrush.dip", 24504, u"ToolPencil", false},
    {16, 0, 2, kToolKindEraser, u"ToolEraser.dip", 11024510, u"ToolEraser", true},
    {12, 0, 3, kToolKindMechanicalPencil, u"ToolMechanicalPencil.dip", 24502, u"ToolPointe", false},
    {13, 0, 4, kToolKindOilBrush, u"ToolOilBrush.dip", 24503, u"ToolOil", false},
    {10, 1, 0, kToolKindAirbrush, u"ToolAirBrush.dip", 24500, u"ToolAirBrush", false},
    {15, 1, 1, kToolKindWetBrush, u"ToolWetBrush.dip", 24505, u"ToolWet", false},
    {17, 1, 2, kToolKindSpecialBrush, u"ToolSpecialBrush.dip", 24507, u"ToolSpecial", false},
    {18, 1, 3, kToolKindTextTool, u"ToolTextBrush.dip", 24508, u"ToolText", false},
    {19, 1, 4, kToolKindCustomBrush, u"ToolCustomBrush.dip", 24509, u"ToolCustom", false},
};
// clang-format on
constexpr int32_t kPenButton = 11;
constexpr int32_t kEraserButton = 16;
constexpr uint32_t kHelpScribblesPen = 11024512;

// The record of event 215: the choice gadget and its new index.
struct cChoiceChange {
    // The event's data is cast straight to this record, so the order and types of the two fields
    // must match what the sender passes.
    int32_t gadget;
    int32_t index;
};

// The toolkit can delete the window on its own, so this pointer is to be read after WindowValid
// has checked it.
cAIRequester* gWindow = nullptr;
// Lives inside the window and goes with its gadgets; it can also vanish alone, which
// GetToolsPanelArea checks.
cAIRequester* gToolsArea = nullptr;
// Tells which layout was built last. It keeps its value when the window is deleted, which is why
// ToolsPanelShowsShapeTool asks for a valid window as well.
int32_t gShowsShapeTool = 0;
int32_t gTabs = 0;
// In interface units: LoadToolsPanelSettings sets the place and CreateToolsPanel uses it when it
// makes the window.
int32_t gX = kDefaultX;
int32_t gY = kDefaultY;
tToolsPanelStateListener gStateListener = nullptr;

const cWString& ToolsText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// A scribbles layer refuses every brush but the scribbles pen and eraser.
bool OnScribblesLayer() {
    // The airbrush serves as the probe: a layer that refuses it is taken for a scribbles layer.
    return !nToolKindHooks::Hooks().IsKindAllowedOnLayer(kToolKindAirbrush);
}

// Both pointers are cleared together because the area cannot outlive its window. Afterwards
// callers see null instead of the address of a deleted window.
bool WindowValid() {
    if (gWindow != nullptr && !IsRequesterValid(gWindow)) {
        gWindow = nullptr;
        gToolsArea = nullptr;
    }
    return gWindow != nullptr;
}

// A kind without a button gives 0, which is no button's id, so RefreshToolButtons then leaves all
// the buttons unselected.
int32_t ButtonOfKind(int32_t kind) {
    if (kind == kToolKindScribblesPen) {
        return 11;
    }
    if (kind == kToolKindScribblesEraser) {
        return 16;
    }
    for (const cToolButton& button : kButtons) {
        if (button.kind == kind) {
            return button.id;
        }
    }
    return 0;
}

// Expects a window already emptied of gadgets and gTabs already set, since the choice list starts
// on that index. The buttons get no images here; RefreshToolButtons supplies them.
void BuildBrushFrame(cAIRequester* window) {
    // Gives (191 - 137) / 2 = 27, so the button at row 1, place 1 starts at x = 27 + 28 = 55 and y
    // = 2 + 28 = 30.
    const int32_t left = (kToolsPanelWidth - kButtonBlockWidth) / 2;
    for (const cToolButton& button : kButtons) {
        const cIntRect rect{false, left + button.place * (kButtonSize + kButtonGap),
                            2 + button.row * (kButtonSize + kButtonGap), kButtonSize, kButtonSize};
        window->AddButton(button.id, rect, cWString(), 0);
        const bool scribblesPen = button.id == kPenButton && OnScribblesLayer();
        window->SetGadgetHelp(button.id, ToolsText(scribblesPen ? kHelpScribblesPen : button.help),
                              cWString(scribblesPen ? u"ToolScribbles" : button.key));
        window->SetGadgetHighlight(button.id, true);
    }
    window->AddValueField(kToolsPanelModeField, cIntRect{false, 2, kModeFieldTop, kToolsPanelWidth - 4, kFieldHeight},
                          GetCurrentDrawingModeLabel());
    window->SetGadgetHelp(kToolsPanelModeField, ToolsText(kHelpModeField), cWString());
    cWStringList items;
    items.AppendDoubling(ToolsText(kTextToolSettings));
    // On a scribbles layer the list has only the settings entry; the handler of the choice event
    // checks the layer again before it opens the bin.
    if (!OnScribblesLayer()) {
        items.AppendDoubling(ToolsText(kTextToolBin));
    }
    window->AddChoiceList(kToolsPanelTabs, cIntRect{false, 2, kTabsTop, kToolsPanelWidth - 4, kFieldHeight}, items,
                          gTabs);
    window->SetGadgetHelp(kToolsPanelTabs, ToolsText(kHelpTabs), cWString());
    window->AddSeparator(kToolsPanelSeparator, 0, cIntRect{false, 2, kSeparatorTop, kToolsPanelWidth - 4, 2},
                         cWString());
}

// The buttons' switch: every kind goes through the brush switch with its scribbles rule; the pen and eraser buttons
// stand for the scribbles pen and eraser on a scribbles layer, which the switch itself redirects.
void ToolButtonReleased(int32_t id) {
    for (const cToolButton& button : kButtons) {
        if (button.id == id) {
            int32_t kind = button.kind;
            // The scribbles kind is chosen before the check below so that the check looks for the
            // scribbles tool. The plain pen would count as refused by the layer, and a missing
            // scribbles pen would go unreported.
            if (OnScribblesLayer() && id == kPenButton) {
                kind = kToolKindScribblesPen;
            } else if (OnScribblesLayer() && id == kEraserButton) {
                kind = kToolKindScribblesEraser;
            }
            // A kind the layer allows but that has no tool in the program yet says so, under its action's name.
            if (nToolKindHooks::Hooks().IsKindAllowedOnLayer(kind) && GetToolOfKind(kind) == nullptr) {
                ShowNotAvailableYet(cWString(button.key));
                return;
            }
            // A kind that the layer refuses also gets here, with or without a tool, so that the
            // switch itself deals with the refusal.
            SelectToolKind(kind);
            nToolKindHooks::Hooks().ShowModeInStatusBar();
            return;
        }
    }
}

} // namespace

// Returns the existing window unchanged. A new one starts closed and as high as the brush frame
// alone; the layout functions open it and give it its real height.
cAIRequester* CreateToolsPanel() {
    if (WindowValid()) {
        return gWindow;
    }
    gWindow = CreateChildRequester(cIntRect{false, gX, gY, kToolsPanelWidth, kToolsPanelBrushFrameHeight}, kWindowFlags,
                                   cWString(), ToolsPanelEvent);
    gToolsArea = nullptr;
    if (gWindow == nullptr) {
        return nullptr;
    }
    // Without the bin (it was removed) the panel floats at its stored place.
    gWindow->mBinOrder = kToolsPanelBinOrder;
    // The seam may be unset, which has the same result as a missing bin: the window floats.
    if (ToolkitSeams().findBinById != nullptr) {
        if (cAIReqBin* bin = ToolkitSeams().findBinById(kToolsPanelBin); bin != nullptr) {
            // In its place by order among the panels already docked there, not on top of them.
            int32_t index = 0;
            // Stops at the first panel with a higher order, so it relies on the docked list being
            // sorted. With docked orders 1, 2 and 7 it stops at index 2, between 2 and 7; a panel
            // of equal order stays above this one.
            while (index < bin->docked.Count() &&
                   static_cast<cAIRequester*>(bin->docked[index])->mBinOrder <= kToolsPanelBinOrder) {
                ++index;
            }
            // DockInto has no index argument and takes the place from the bin. It is set back to 0
            // afterwards so that a later docking does not inherit this one's place.
            bin->dropIndex = index;
            gWindow->DockInto(bin);
            bin->dropIndex = 0;
        }
    }
    // Docking runs toolkit code, so the window is checked once more before it is handed out.
    return WindowValid() ? gWindow : nullptr;
}

cAIRequester* GetToolsPanelWindow() {
    return WindowValid() ? gWindow : nullptr;
}

namespace {

// The brush layout: the frame with the tabs on the settings (0) or the bin (1), then the area below it.
cAIRequester* OpenBrushLayout(int32_t height, tAIEventCallback callback, void* userData, int32_t tabs) {
    cAIRequester* window = CreateToolsPanel();
    if (window == nullptr) {
        return nullptr;
    }
    if (!window->mOpen) {
        window->Open();
    }
    // The old gadgets go before the resize, so a bounds event raised by SetSize finds no area and
    // leaves the previous tool's gadgets alone.
    RemoveToolsPanelGadgets();
    // The height asked for is the area's alone: 200 gives a window of 305 interface units.
    window->SetSize(kToolsPanelWidth, height + kToolsPanelBrushFrameHeight);
    // The bin's grid follows the window's height; the tool's settings keep theirs.
    window->SetSizingFlags(tabs == 1 ? 1 : 0);
    gShowsShapeTool = 0;
    // Has to be set before BuildBrushFrame, which shows this index in the choice list.
    gTabs = tabs;
    BuildBrushFrame(window);
    gToolsArea = window->AddAreaWithCallbacks(
        kToolsPanelArea, cIntRect{false, 0, kToolsPanelBrushFrameHeight, kToolsPanelWidth, height}, callback, userData);
    // Gives the new buttons their icons and marks the current tool's one; until this call they
    // have neither.
    RefreshToolButtonsForCurrent();
    if (gToolsArea != nullptr) {
        cAIRequester::SendRefresh(gToolsArea);
    }
    return gToolsArea;
}

// A shape tool's layout: optionally the mode field, then the area filling the rest of the window.
cAIRequester* OpenSettingsLayout(int32_t height, tAIEventCallback callback, void* userData, bool withMode) {
    cAIRequester* window = CreateToolsPanel();
    if (window == nullptr) {
        return nullptr;
    }
    if (!window->mOpen) {
        window->Open();
    }
    RemoveToolsPanelGadgets();
    // An area of 60 gives a window of 60 + 5 + 4 = 69 units without the mode field and 60 + 24 + 4
    // = 88 with it.
    const int32_t areaTop = withMode ? kSettingsModeAreaTop : kSettingsAreaTop;
    window->SetSize(kToolsPanelWidth, height + areaTop + kSettingsBottomMargin);
    window->SetSizingFlags(0);
    // gTabs is left alone here, so the user's choice between settings and bin survives a visit to
    // a shape tool and is still saved as TABS.
    gShowsShapeTool = 1;
    if (withMode) {
        window->AddValueField(kToolsPanelModeField,
                              cIntRect{false, 2, kSettingsModeFieldTop, kToolsPanelWidth - 4, kFieldHeight},
                              GetCurrentDrawingModeLabel());
        window->SetGadgetHelp(kToolsPanelModeField, ToolsText(kHelpModeField), cWString());
    }
    gToolsArea = window->AddAreaWithCallbacks(kToolsPanelArea, cIntRect{false, 0, areaTop, kToolsPanelWidth, height},
                                              callback, userData);
    if (gToolsArea != nullptr) {
        cAIRequester::SendRefresh(gToolsArea);
    }
    return gToolsArea;
}

} // namespace

cAIRequester* OpenToolSettingsPanel(int32_t height, tAIEventCallback callback, void* userData) {
    return OpenSettingsLayout(height, callback, userData, false);
}

cAIRequester* OpenToolSettingsPanelWithMode(int32_t height, tAIEventCallback callback, void* userData) {
    return OpenSettingsLayout(height, callback, userData, true);
}

bool ToolsPanelShowsShapeTool() {
    return WindowValid() && gShowsShapeTool != 0;
}

cAIRequester* OpenBrushPanel(int32_t height, tAIEventCallback callback, void* userData) {
    return OpenBrushLayout(height, callback, userData, 0);
}

cAIRequester* OpenBrushBinPanel(int32_t height, tAIEventCallback callback, void* userData) {
    return OpenBrushLayout(height, callback, userData, 1);
}

cAIRequester* GetToolsPanelArea() {
    // The area can be deleted while the window stays, so both are checked, and a stale pointer is
    // dropped before it is returned.
    if (!WindowValid() || gToolsArea == nullptr || !IsRequesterValid(gToolsArea)) {
        gToolsArea = nullptr;
    }
    return gToolsArea;
}

void OpenToolsPanel() {
    if (WindowValid() && !gWindow->mOpen) {
        gWindow->Open();
    }
}

void CloseToolsPanel() {
    if (!WindowValid()) {
        return;
    }
    // The window is hidden first and then emptied. It still exists afterwards, so a later layout
    // call reuses it.
    gWindow->Close();
    RemoveToolsPanelGadgets();
}

bool ToolsPanelExists() {
    return WindowValid();
}

bool IsToolsPanelOpen() {
    return WindowValid() && gWindow->mOpen;
}

void RemoveToolsPanelGadgets() {
    if (!WindowValid()) {
        return;
    }
    // Cleared before the gadgets are deleted, so code that runs during the removal gets null from
    // GetToolsPanelArea and not an area that is going away.
    gToolsArea = nullptr;
    cAIRequester::RemoveAllGadgets(gWindow);
}

void RefreshToolsPanelModeLabel() {
    // The settings layout without a mode field has no such gadget, hence the second check.
    if (WindowValid() && gWindow->HasGadget(kToolsPanelModeField)) {
        gWindow->SetGadgetLabel(kToolsPanelModeField, GetCurrentDrawingModeLabel());
    }
}

void RefreshToolButtons(int32_t kindNumber) {
    if (!WindowValid()) {
        return;
    }
    const int32_t selected = ButtonOfKind(kindNumber);
    const bool scribbles = OnScribblesLayer();
    for (const cToolButton& button : kButtons) {
        // A shape tool's layout has no tool buttons, and then nothing is done.
        if (!gWindow->HasGadget(button.id)) {
            continue;
        }
        cAIRequester::SelectGadget(gWindow, button.id, button.id == selected);
        const char16_t* name = scribbles && button.id == kPenButton ? u"ToolSpeedFill.dip" : button.icon;
        if (cRGBABlock* icon = LoadThemeIcon(cWString(name)); icon != nullptr) {
            // The gadget gets a copy because greying changes the pixels in place; the loaded icon
            // has to keep its ordinary look for later refreshes.
            cRGBABlock* copy = cRGBABlock::Clone(icon);
            if (copy != nullptr && scribbles && !button.scribbles) {
                MakeDisabledIcon(copy);
            }
            cAIRequester::SetGadgetImage(gWindow, button.id, copy, 0);
        }
    }
}

void RefreshToolButtonsForCurrent() {
    RefreshToolButtons(GetToolKindNumber(GetCurrentTool()));
}

int32_t GetToolsPanelTabs() {
    return gTabs;
}

void ShowToolPanel() {
    // The selection must come before the context and tool are fetched, because it can change both.
    if (!nToolKindHooks::Hooks().HasCurrentShape() && !SelectToolKind(kToolKindAirbrush)) {
        return;
    }
    cPaintContext* ctx = nToolNeighbours::Hooks().GetCurrentShapeContext();
    cTool* tool = GetCurrentTool();
    if (ctx != nullptr && tool != nullptr && tool->BuildPanel != nullptr) {
        tool->BuildPanel(ctx);
    }
    // Has an effect only if the window exists and is closed; a layout function called by
    // BuildPanel has already opened it.
    OpenToolsPanel();
}

namespace {

constexpr const char16_t* kSection = u"ToolsReq";

int32_t ReadNumber(tConfigFileHandle file, const char16_t* key, const char16_t* defaultValue) {
    return GetConfigFileString(file, cWString(kSection), cWString(key), cWString(defaultValue)).ToInt();
}

void WriteNumber(tConfigFileHandle file, const char16_t* key, int32_t value) {
    SetConfigFileString(file, cWString(kSection), cWString(key), cWString::Format(u"%d", value));
}

// A negative place becomes 10; a window that would pass the far edge of the surface is pulled back inside.
int32_t KeepInside(int32_t place, int32_t surface) {
    // Zero is kept as it is. With a surface of 1920 a place of 100 stays 100, and 100000 becomes
    // 1920 - 191 = 1729.
    if (place < 0) {
        return 10;
    }
    if (place > surface - kToolsPanelWidth) {
        return surface - kToolsPanelWidth;
    }
    return place;
}

} // namespace

void LoadToolsPanelSettings(tConfigFileHandle file) {
    const cDisplayRecord* display = GetMainDisplay();
    // The stored place is in interface units, so the display's pixel size is converted before the
    // comparison. Without a display the place is taken as read.
    const int32_t surfaceWidth = display != nullptr ? UiUnscale(display->width) : 0;
    const int32_t surfaceHeight = display != nullptr ? UiUnscale(display->height) : 0;
    gX = ReadNumber(file, u"WIN_X", u"1");
    gY = ReadNumber(file, u"WIN_Y", u"415");
    if (display != nullptr) {
        gX = KeepInside(gX, surfaceWidth);
        gY = KeepInside(gY, surfaceHeight);
    }
    SetKeepToolBinMode(ReadNumber(file, u"KeepToolBinMode", u"0"));
    gTabs = ReadNumber(file, u"TABS", u"0");
    // A missing key counts as "ON", so the panel shows when the file has no entry; upper and lower
    // case are treated alike.
    const cWString shown = GetConfigFileString(file, cWString(kSection), cWString(u"Display"), cWString(u"ON"));
    if (shown.CompareNoCase(u"ON") != 0) {
        return;
    }
    // With TABS 1 the tool bin opens the panel itself, unless a shape tool's layout was the last
    // one built. A TABS value other than 0 or 1 shows nothing.
    if (gShowsShapeTool == 0 && gTabs == 1) {
        nToolKindHooks::Hooks().OpenToolBin();
    } else if (gTabs == 0 || gTabs == 1) {
        // The window has to exist first, because ShowToolPanel ends in OpenToolsPanel, which opens
        // a window but never makes one.
        CreateToolsPanel();
        ShowToolPanel();
    }
}

void SaveToolsPanelSettings(tConfigFileHandle file) {
    // Existing is enough: a window that the user has closed but that was not deleted is also
    // recorded as "ON".
    if (WindowValid()) {
        DeleteToolsPanel();
        SetConfigFileString(file, cWString(kSection), cWString(u"Display"), cWString(u"ON"));
    }
    WriteNumber(file, u"WIN_X", gX);
    WriteNumber(file, u"WIN_Y", gY);
    WriteNumber(file, u"TABS", gTabs);
    WriteNumber(file, u"KeepToolBinMode", GetKeepToolBinMode());
}

int32_t GetToolsPanelX() {
    return gX;
}

int32_t GetToolsPanelY() {
    return gY;
}

void DeleteToolsPanel() {
    if (WindowValid()) {
        cAIRequester::Delete(gWindow);
    }
    gWindow = nullptr;
    gToolsArea = nullptr;
}

void SetToolsPanelStateListener(tToolsPanelStateListener listener) {
    gStateListener = listener;
}

int64_t ToolsPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    // Read only under the press and release codes, where the data really is a pointer event.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kToolsEventDeleted:
        // The comparison keeps the deletion of some other window from clearing the pointers to the
        // current one.
        if (window == gWindow) {
            gWindow = nullptr;
            gToolsArea = nullptr;
        }
        return 1;
    case kEventCloseAsked:
        // The user's close request hides the window and empties it as CloseToolsPanel does. This
        // is the only case that returns 0.
        window->Close();
        RemoveToolsPanelGadgets();
        return 0;
    case kEventBounds:
        // The area follows the window's new size below the frame and hears of it.
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr && GetToolsPanelArea()) {
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            // The inner sizes are in scaled pixels, so the frame's 105 interface units are scaled
            // before they are subtracted.
            window->ResizeGadget(kToolsPanelArea, window->mInnerWidth,
                                 window->mInnerHeight - UiScale(kToolsPanelBrushFrameHeight));
            gToolsArea->SendEvent(kEventBounds, data);
            window->Redraw();
        }
        return 1;
    case kEventSizeLimits:
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr) {
            // At least 105 + 34 = 139 interface units stay, enough for the frame and a small area.
            // The width is pinned to the current one, so only the height can be changed.
            rect->height = std::max(rect->height, UiScale(kToolsPanelBrushFrameHeight + kMinimumAreaHeight));
            rect->width = window->mWidth;
        }
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->SaveLayout(*layout->file, layout->section, cWString(kLayoutPrefix));
        }
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            // Closing removes the gadgets, so a window that the loaded layout turns from closed to
            // open is empty and the tool must build its panel again. A window that was open keeps
            // its gadgets.
            const bool wasOpen = window->mOpen;
            window->LoadLayout(*layout->file, layout->section, cWString(kLayoutPrefix), false, 0);
            cPaintContext* ctx = nToolNeighbours::Hooks().GetCurrentShapeContext();
            if (!wasOpen && window->mOpen && ctx != nullptr && ctx->tool != nullptr && ctx->tool->BuildPanel) {
                ctx->tool->BuildPanel(ctx);
            }
        }
        return 1;
    case kEventOpened:
        if (gStateListener != nullptr) {
            gStateListener(code);
        }
        // The mode may have changed while the window was closed, so the label is brought up to
        // date on each opening.
        RefreshToolsPanelModeLabel();
        return 1;
    case kToolsEventClosed:
        if (gStateListener != nullptr) {
            gStateListener(code);
        }
        return 1;
    case kToolsEventPressed:
        // The menu opens on the press, while the tool buttons act on the release.
        if (pointer != nullptr && pointer->gadget == kToolsPanelModeField) {
            PopupDrawingModeMenu();
        }
        return 1;
    case kToolsEventReleased:
        if (pointer != nullptr && pointer->gadget >= kToolsPanelFirstToolButton &&
            pointer->gadget <= kToolsPanelLastToolButton) {
            ToolButtonReleased(pointer->gadget);
        }
        return 1;
    case kEventChoiceChanged:
        if (const auto* choice = static_cast<const cChoiceChange*>(data);
            choice != nullptr && choice->gadget == kToolsPanelTabs) {
            if (choice->index == 0) {
                ShowToolPanel();
            } else if (choice->index == 1 && !OnScribblesLayer()) {
                nToolKindHooks::Hooks().OpenToolBin();
            }
        }
        return 1;
    default:
        return 1;
    }
}
