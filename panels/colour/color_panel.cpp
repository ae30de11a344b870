/*
 * Runs the colour panel's window: one event handler turns toolkit events into mode switches, pen
 * changes and size bookkeeping, with gWindow, gArea, gMode, gScribbleColors and the requested size
 * as shared state. A mode or scribble change sets that state, SizeToContent works out the bounds,
 * and the resize event records the user's size and calls BuildWindow, which makes the gadgets anew
 * and lets the shown sub-panel fill gArea. Colour changes take a shorter path through
 * OnPenColorChanged, which refreshes without a rebuild. Settings have to be loaded before the
 * window is made, because building it reads the mode and size.
 */
#include "panels/colour/color_panel.h"

#include <algorithm>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/geometry.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/colour/screen_pick.h"
#include "panels/internal/panel_window.h"
#include "shell/input_queue.h"

namespace nColorPanel {
namespace {
cColorPanelHooks gDefaultHooks;
// Never null: InstallHooks puts the default object back when it is given null, so Hooks()
// dereferences it without a test.
cColorPanelHooks* gHooks = &gDefaultHooks;
} // namespace

void BuildModeMenu(cAIMenu& menu, const int32_t* modes, int32_t count, int32_t current) {
    // Plain items with a mark: a toggle item would only flip its mark and keep the menu open.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t flags = modes[i] == current ? kMenuItemMarked : 0u;
        // The item's id is the mode number itself, so the menu's answer needs no mapping back to
        // an index.
        menu.AddItem(GetColorModeName(modes[i]), modes[i], flags, nullptr, nullptr);
    }
}

// The menu lives on the stack, so PopupAtGadget has to be finished with it on return. The result
// goes back unchanged and GadgetPressed takes a negative one as no choice, so an override must
// also return a mode number or something below 0.
int32_t cColorPanelHooks::PopupModeMenu(cAIRequester* window, const int32_t* modes, int32_t count, int32_t current) {
    cAIMenu menu;
    BuildModeMenu(menu, modes, count, current);
    return cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kColorPanelModeField);
}

cColorPanelHooks& Hooks() {
    return *gHooks;
}

// The object is borrowed, not owned: nothing here deletes it, so it has to live until another one
// or null is installed.
void InstallHooks(cColorPanelHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nColorPanel

namespace {

constexpr uint32_t kEventCloseRequest = 104;
constexpr uint32_t kEventBoundsRequest = 105;
constexpr uint32_t kEventSizeQuery = 107;
constexpr uint32_t kEventResized = 123;

constexpr uint32_t kTextTitle = 10521400;
constexpr uint32_t kTextModeHelp = 21420;
constexpr uint32_t kTextAHelp = 21421;
constexpr uint32_t kTextBHelp = 21422;
// The mode names in mode order; mode 6 has none.
constexpr uint32_t kModeNames[kColorModeCount] = {21410, 21411, 21412, 21413, 11021414, 11021415, 0, 11021409};

constexpr int32_t kWindowX = 200;
constexpr int32_t kWindowY = 200;
constexpr int32_t kWindowSize = 191;
constexpr uint32_t kWindowFlags = 0x900040;
constexpr int32_t kWindowBin = 1;
constexpr int32_t kWindowBinOrder = 2;

// The colour variation's fixed content (interface units).
constexpr int32_t kVariationWidth = 179;
constexpr int32_t kVariationHeight = 181;

constexpr int32_t kPanelRowHeight = 25;
constexpr int32_t kPickWidth = 13;
constexpr int32_t kModeFieldHeight = 17;

const cWString kKeyMode(u"sgCurrentTab");
const cWString kKeyInfoMode(u"sgInfoCurrentColorMode");
const cWString kKeyWidth(u"sgReqWidth");
const cWString kKeyHeight(u"sgReqHeight");
const cWString kLayoutPrefix(u"ColorPicker-");

// The order in which every sub-panel loads and saves its settings.
constexpr int32_t kSettingsOrder[] = {kColorModeSliders,       kColorModePickerModes, kColorModeChromaticWheel,
                                      kColorModeMixer,         kColorModePalette,     kColorModeVariation,
                                      kColorSlotScribbleColors};

cAIRequester* gWindow = nullptr;
cAIRequester* gArea = nullptr;
int32_t gMode = kColorModeChromaticWheel;
bool gScribbleColors = false;
// In pixels, although the start values are the unscaled minimums. Stored settings are taken as
// they come too, so SizeToContent raises both values to the scaled minimum before it uses them.
int32_t gRequestedWidth = kColorPanelMinWidth;
int32_t gRequestedHeight = kColorPanelMinHeight;

// The sub-panel shown: the scribble colours while their flag is set, else the current mode's (none for mode 6).
cColorSubPanel* ShownSubPanel() {
    if (gScribbleColors)
        return GetColorSubPanel(kColorSlotScribbleColors);
    return gMode == kColorModeNone ? nullptr : GetColorSubPanel(gMode);
}

// An unregistered slot answers kColorContentFree, just like a sub-panel that leaves its height
// open, so callers need no null test of their own.
int32_t SubPanelContentHeight(int32_t slot) {
    const cColorSubPanel* subPanel = GetColorSubPanel(slot);
    return subPanel != nullptr ? subPanel->ContentHeight() : kColorContentFree;
}

int32_t SubPanelContentWidth(int32_t slot) {
    const cColorSubPanel* subPanel = GetColorSubPanel(slot);
    return subPanel != nullptr ? subPanel->ContentWidth() : kColorContentFree;
}

// Whether the user chooses the window's height (or width) in the current state. The sliders, the empty sub-panel and
// the colour variation fix their height and the variation also its width; a mode without a registered sub-panel
// behaves as a free one.
bool HeightIsFree() {
    if (gScribbleColors)
        return false;
    return SubPanelContentHeight(gMode) == kColorContentFree;
}

bool WidthIsFree() {
    // The scribble colours take any width: ContentRuleSize replaces their height and leaves the
    // proposed width alone.
    if (gScribbleColors)
        return true;
    return SubPanelContentWidth(gMode) == kColorContentFree;
}

// The window's inner size for the current state, starting from a proposed size in pixels. Only the size query of an
// interactive resize snaps the width to the sub-panel's own steps.
void ContentRuleSize(int32_t* width, int32_t* height, bool snapWidth) {
    if (gScribbleColors) {
        // A negative content height counts as 0, which leaves a window of the frame's height
        // alone.
        const int32_t content = std::max(SubPanelContentHeight(kColorSlotScribbleColors), 0);
        *height = UiScale(content + kColorPanelScribbleFrameHeight);
        return;
    }
    if (const cColorSubPanel* subPanel = GetColorSubPanel(gMode)) {
        // SnapWidth works on the content's width in interface units, so the pixels are unscaled
        // and the frame is taken off first; both are put back afterwards.
        const int32_t unitWidth = UiUnscaleFloor(*width) - kColorPanelFrameWidth;
        const int32_t snapped = snapWidth ? subPanel->SnapWidth(unitWidth) : unitWidth;
        // The width is rewritten only when the snap moved it, because the trip through interface
        // units rounds down. At a scale of 1.5, 301 pixels would become 200 units and come back as
        // 300.
        if (snapped != unitWidth)
            *width = UiScale(snapped + kColorPanelFrameWidth);
        // Applied after the snap, so a fixed width overrides whatever step the snap chose.
        if (subPanel->ContentWidth() != kColorContentFree)
            *width = UiScale(subPanel->ContentWidth() + kColorPanelFrameWidth);
        if (subPanel->ContentHeight() != kColorContentFree)
            *height = UiScale(subPanel->ContentHeight() + kColorPanelFrameHeight);
    }
}

// A docked window keeps the width of its bin: only its height follows the content.
void SetBoundsInUpdate(cAIRequester* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (window->mBin != nullptr)
        width = window->mInnerWidth;
    cAIRequester::BeginUpdate(window);
    window->SetBounds(x, y, width, height);
    cAIRequester::EndUpdate(window);
}

void WindowPosition(int32_t* x, int32_t* y) {
    gWindow->GetNormalPosition(x, y);
}

// The window takes the size its current content needs (the user's size where the content leaves it free), which
// rebuilds it.
void SizeToContent() {
    if (gWindow == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    WindowPosition(&x, &y);
    int32_t width = std::max(gRequestedWidth, UiScale(kColorPanelMinWidth));
    // The 0 is never used as a height: when the height is not free, ContentRuleSize overwrites it
    // from the scribble content or from the sub-panel's fixed height.
    int32_t height = !gScribbleColors && HeightIsFree() ? std::max(gRequestedHeight, UiScale(kColorPanelMinHeight)) : 0;
    ContentRuleSize(&width, &height, false);
    SetBoundsInUpdate(gWindow, x, y, width, height);
}

void RefreshSwatches() {
    if (gWindow == nullptr)
        return;
    gWindow->SetGadgetColor(kColorPanelASwatch, ToArgb(*PenColor(0)), kSwatchColorFlags);
    gWindow->SetGadgetColor(kColorPanelBSwatch, ToArgb(*PenColor(1)), kSwatchColorFlags);
}

// The mixers keep their own colours and the empty sub-panel shows none: neither follows the pen.
void SyncShownSubPanel() {
    // The suspension holds back the sub-panel alone. OnPenColorChanged updates the swatches and
    // the info text separately, so those keep following the pen during a screen pick.
    if (IsColorViewRefreshSuspended())
        return;
    if (!gScribbleColors && (gMode == kColorModeMixer || gMode == kColorModeEmpty))
        return;
    if (cColorSubPanel* subPanel = ShownSubPanel())
        subPanel->SyncToCurrentColor();
}

// The swatch row's columns for an inner width: the A cell, the B cell and the column between them.
struct cSwatchRow {
    cIntRect a;
    cIntRect b;
    int32_t middleX;
};
cSwatchRow SwatchRow(const cIntRect& inner) {
    // For an inner width of 191 starting at x 0, the 172 units left are halved and h is 86. A then
    // spans 16 to 86, the middle column 89 to 102 and B 105 to 175, while the right pick button
    // starts at 178, so every gap in the row is 3 units.
    const int32_t h = SpreadRemainder(inner.width - 19, 2, 0);
    cSwatchRow row;
    row.a = cIntRect{false, inner.x + 16, inner.y, h - 16, kPanelRowHeight};
    row.b = cIntRect{false, inner.x + h + 19, inner.y, inner.width - 16 - h - 19, kPanelRowHeight};
    row.middleX = inner.x + h + 3;
    return row;
}

cIntRect Inset(const cIntRect& rect, int32_t by) {
    return cIntRect{false, rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

void AddImageButton(cAIRequester* window, int32_t id, const cIntRect& rect, const char16_t* image) {
    // If the icon cannot be loaded, the button stays without an image but keeps its id, so its
    // events are still handled.
    window->AddActionButton(id, rect, cWString());
    if (cRGBABlock* icon = LoadIconCopy(cWString(image)))
        cAIRequester::SetGadgetImage(window, id, icon, 0);
}

// Frames the edited pen's swatch cell.
void AddEditedFrame(cAIRequester* window) {
    // The frame takes the full cell and the swatch is inset by 1, which leaves a border of one
    // unit around the colour. The edited pen is read here, so SetEditedPen has to be called before
    // a frame is replaced.
    const cSwatchRow row = SwatchRow(window->GetRect(0));
    window->AddGadgetKind13(kColorPanelEditedFrame, GetEditedPen() == 1 ? row.b : row.a, cWString(), 1);
}

// The content area's own events until a sub-panel takes it (and for mode 6, which has none): it agrees to everything,
// its deletion included.
int64_t ContentAreaEvent(cAIRequester*, uint32_t, void*) {
    return 1;
}

void BuildWindow(cAIRequester* window) {
    cAIRequester::BeginUpdate(window);
    // Every slot is cleared, not just the shown one: after a mode switch gMode already names the
    // new sub-panel, while the gadgets about to go belong to the previous one. Clearing comes
    // before the gadgets are removed, so that no sub-panel holds on to an area that is gone.
    for (int32_t slot = 0; slot < kColorSlotCount; ++slot)
        if (cColorSubPanel* subPanel = GetColorSubPanel(slot))
            subPanel->Clear();
    cAIRequester::RemoveAllGadgets(window);
    // Null until the new area exists, so a pen change arriving during the rebuild stops in
    // OnPenColorChanged after telling the listeners.
    gArea = nullptr;

    const cIntRect inner = window->GetRect(0);
    AddImageButton(window, kColorPanelPickAButton, cIntRect{false, inner.x, inner.y, kPickWidth, kPanelRowHeight},
                   u"Color-Pick.dip");
    AddImageButton(window, kColorPanelPickBButton,
                   cIntRect{false, inner.x + inner.width - kPickWidth, inner.y, kPickWidth, kPanelRowHeight},
                   u"Color-Pick.dip");

    const cSwatchRow row = SwatchRow(inner);
    AddEditedFrame(window);
    window->AddStatButton(kColorPanelASwatch, Inset(row.a, 1), cWString());
    window->SetGadgetColor(kColorPanelASwatch, ToArgb(*PenColor(0)), kSwatchColorFlags);
    window->SetGadgetHelp(kColorPanelASwatch, GetLocalizedText(kTextAHelp), cWString(u"PicColor"));
    window->AddStatButton(kColorPanelBSwatch, Inset(row.b, 1), cWString());
    window->SetGadgetColor(kColorPanelBSwatch, ToArgb(*PenColor(1)), kSwatchColorFlags);
    window->SetGadgetHelp(kColorPanelBSwatch, GetLocalizedText(kTextBHelp), cWString(u"PicBColor"));

    window->AddValueField(kColorPanelHistoryField, cIntRect{false, row.middleX, inner.y, 13, 13}, cWString());
    AddImageButton(window, kColorPanelSwapButton, cIntRect{false, row.middleX, inner.y + 13, 13, 12},
                   u"Color-Swap.dip");

    // Counted from inner.y, the separator lies at 27 and the next row at 31. With the mode field,
    // 17 high plus a gap of 2, the content starts at 50; without it, for the scribble colours, at
    // 31.
    int32_t y = inner.y + kPanelRowHeight + 2;
    window->AddSeparator(kColorPanelSeparator, 0, cIntRect{false, inner.x, y, inner.width, 2}, cWString());
    y += 2 + 2;
    if (!gScribbleColors) {
        window->AddValueField(kColorPanelModeField, cIntRect{false, inner.x, y, inner.width, kModeFieldHeight},
                              GetColorModeName(gMode));
        window->SetGadgetHelp(kColorPanelModeField, GetLocalizedText(kTextModeHelp), cWString());
        y += kModeFieldHeight + 2;
    }

    // At least 1, so a window shorter than its fixed rows does not ask for an area of zero or
    // negative height.
    const int32_t height = std::max(inner.y + inner.height - y, 1);
    gArea = window->AddAreaWithCallbacks(kColorPanelContent, cIntRect{false, inner.x, y, inner.width, height},
                                         ContentAreaEvent, nullptr);
    if (gArea != nullptr)
        if (cColorSubPanel* subPanel = ShownSubPanel())
            subPanel->Build(gArea);
    // Comes after Build, because the sub-panel was cleared above and needs its gadgets again
    // before it is handed the text.
    UpdateColorInfoText();
    cAIRequester::EndUpdate(window);
}

// A swatch released: pick into its pen when it is already the edited one, else make it the edited one.
void SwatchReleased(cAIRequester* window, int32_t pen) {
    nCurrentColor::cPenColorHooks& pens = nCurrentColor::Hooks();
    if (GetEditedPen() == pen) {
        pens.ClearBrushFeedbackRect();
        // PickScreenColor gets a copy of the other pen's colour as its second argument, so
        // whatever it writes there cannot reach that pen.
        cRGBAPixel scratch = *PenColor(1 - pen);
        SuspendColorViewRefresh();
        PickScreenColor(PenColor(pen), &scratch);
        ResumeColorViewRefresh();
    } else {
        // The A swatch clears the feedback rectangle whatever it then does.
        if (pen == 0)
            pens.ClearBrushFeedbackRect();
        // The order matters: the old frame goes while its id is still unique, then the pen
        // changes, then AddEditedFrame reads the new pen. BuildWindow adds the frame before the
        // swatches, but here it comes after them, so both swatches are redrawn.
        window->RemoveGadget(kColorPanelEditedFrame);
        SetEditedPen(pen);
        AddEditedFrame(window);
        window->RedrawGadget(kColorPanelASwatch);
        window->RedrawGadget(kColorPanelBSwatch);
    }
    UpdatePenColorHSL(nullptr);
    pens.SetAPenColor(*PenColor(0));
}

// Works on either pen without calling SetEditedPen, so the frame stays where it is, unlike a click
// on the swatch of the pen that is not edited.
void PickButtonReleased(int32_t pen) {
    cRGBAPixel scratch = *PenColor(1 - pen);
    SuspendColorViewRefresh();
    PickScreenColor(PenColor(pen), &scratch);
    ResumeColorViewRefresh();
    UpdatePenColorHSL(nullptr);
    // The pick wrote straight into the pen's own colour. Setting the pen to the value it already
    // holds is what passes the final colour on to the hooks.
    if (pen == 0)
        nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
    else
        nCurrentColor::Hooks().SetBPenColor(*PenColor(1));
}

void GadgetReleased(cAIRequester* window, const cAIPointerEvent& pointer) {
    switch (pointer.gadget) {
    case kColorPanelASwatch:
        SwatchReleased(window, 0);
        break;
    case kColorPanelBSwatch:
        SwatchReleased(window, 1);
        break;
    case kColorPanelSwapButton:
        // With this bit set, B takes A's colour and A keeps its own; otherwise the two pens trade
        // colours.
        if ((pointer.buttons & 2) != 0)
            nCurrentColor::Hooks().SetBPenColor(*PenColor(0));
        else
            nCurrentColor::Hooks().SwapABPen();
        break;
    case kColorPanelPickAButton:
        PickButtonReleased(0);
        break;
    case kColorPanelPickBButton:
        PickButtonReleased(1);
        break;
    default:
        break;
    }
}

void GadgetPressed(cAIRequester* window, int32_t gadget) {
    if (gadget == kColorPanelModeField) {
        const int32_t count = int32_t(std::size(kColorModeMenuOrder));
        // Choosing the current mode again is not filtered out: it runs through
        // SelectColorPickerTab like any other choice. The mode field may be rebuilt by that call,
        // so nothing after it should rely on the old gadget.
        const int32_t chosen = nColorPanel::Hooks().PopupModeMenu(window, kColorModeMenuOrder, count, gMode);
        if (chosen >= 0)
            SelectColorPickerTab(chosen);
    } else if (gadget == kColorPanelHistoryField) {
        nCurrentColor::Hooks().ShowColorHistoryPopup();
    }
}

void ResizedEvent(cAIRequester* window) {
    int32_t width = 0;
    int32_t height = 0;
    // A collapsed window keeps its expanded size here.
    window->GetNormalSize(&width, &height);
    // The size is remembered only in the directions the user controls. A height of 300 pixels set
    // in a free mode therefore survives a visit to a mode with a fixed height and is restored by
    // SizeToContent on the way back.
    if (!gScribbleColors && HeightIsFree())
        gRequestedHeight = height;
    if (WidthIsFree())
        gRequestedWidth = width;
    BuildWindow(window);
}

void BoundsRequest(cAIRequester* window, const cAILayoutRect& rect) {
    if (!gScribbleColors && HeightIsFree())
        gRequestedHeight = std::max(rect.height, UiScale(kColorPanelMinHeight));
    if (gScribbleColors || HeightIsFree())
        gRequestedWidth = std::max(rect.width, UiScale(kColorPanelMinWidth));
    SetBoundsInUpdate(window, rect.x, rect.y, std::max(rect.width, UiScale(kColorPanelMinWidth)),
                      std::max(rect.height, UiScale(kColorPanelMinHeight)));
}

void SizeQuery(cAILayoutRect& rect) {
    int32_t width = rect.width;
    int32_t height = rect.height;
    // The minimum is applied after the content rule, so a small fixed content or a snap step
    // cannot take the window below it. The answer is written back into the caller's rectangle.
    ContentRuleSize(&width, &height, true);
    rect.SetHeight(std::max(height, UiScale(kColorPanelMinHeight)));
    rect.SetWidth(std::max(width, UiScale(kColorPanelMinWidth)));
}

int32_t ReadSetting(const cWString& key, int32_t fallback) {
    // The fallback travels as text, so a missing key is parsed back to the same number.
    const cWString text = GetConfigString(kPickerSection, key, cWString::Format(u"%d", fallback));
    return text.ToInt();
}

void WriteSetting(const cWString& key, int32_t value) {
    SetConfigString(kPickerSection, key, cWString::Format(u"%d", value));
}

} // namespace

const cWString& GetColorModeName(int32_t mode) {
    static const cWString empty;
    // The range is tested before the table is read, and a 0 entry means no name. The shared empty
    // string is static because the function returns a reference.
    if (mode < 0 || mode >= kColorModeCount || kModeNames[mode] == 0)
        return empty;
    return GetLocalizedText(kModeNames[mode]);
}

int64_t ColorPickerPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        // Sets gWindow from the event itself, so code that runs before CreateChildRequester has
        // returned already finds the window.
        if (window != nullptr)
            gWindow = window;
        UpdatePenColorHSL(nullptr);
        break;
    case kEventDeleted:
        // The pointers are dropped only when they belong to the window that is going away; the
        // button is switched off in either case.
        if (window == gWindow) {
            gWindow = nullptr;
            gArea = nullptr;
        }
        nColorPanel::Hooks().SetColorPanelButton(false);
        break;
    case kEventCloseRequest:
        // The one event answered with 0. The window is closed here and not deleted, so gWindow
        // stays valid for the next opening.
        window->Close();
        return 0;
    case kEventBoundsRequest:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            BoundsRequest(window, *rect);
        break;
    case kEventSizeQuery:
        if (auto* rect = static_cast<cAILayoutRect*>(data))
            SizeQuery(*rect);
        break;
    case kEventResized:
        ResizedEvent(window);
        break;
    case kEventOpened:
        nColorPanel::Hooks().SetColorPanelButton(true);
        break;
    case kEventClosed:
        nColorPanel::Hooks().SetColorPanelButton(false);
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, kLayoutPrefix);
        break;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            window->LoadLayout(*layout->file, layout->section, kLayoutPrefix, false, 0);
            // The window is tested again after the layout load, before its size is read. The
            // pixels read replace the requested size.
            if (IsRequesterValid(window))
                window->GetInnerSize(&gRequestedWidth, &gRequestedHeight);
            // Sizes the window for the current mode once more, since the loaded layout may carry
            // bounds that do not fit its content. While the scribble colours are shown this does
            // nothing.
            if (window == gWindow)
                SelectColorPickerTab(gMode);
        }
        break;
    case kEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            GadgetPressed(window, pointer->gadget);
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            GadgetReleased(window, *pointer);
        break;
    default:
        break;
    }
    return 1;
}

void CreateColorPickerPanel() {
    if (gWindow != nullptr)
        return;
    cAIRequester* window = CreateChildRequester(cIntRect{false, kWindowX, kWindowY, kWindowSize, kWindowSize},
                                                kWindowFlags, GetLocalizedText(kTextTitle), ColorPickerPanelEvent);
    if (window == nullptr)
        return;
    gWindow = window;
    window->mBinOrder = kWindowBinOrder;
    // An unset seam counts as having no bin.
    cAIReqBin* bin = ToolkitSeams().findBinById != nullptr ? ToolkitSeams().findBinById(kWindowBin) : nullptr;
    // Docked, the panel opens inside its bin; without the bin it stays closed until it is asked for (or until the
    // layout load reopens it), rather than floating over the canvas at every start.
    if (bin != nullptr) {
        window->DockInto(bin);
        window->Open();
    }
    // A content of fixed size gets it from the start, docked or not (the bin gives a docked window only its width).
    if (gWindow != nullptr && (gScribbleColors || !HeightIsFree() || !WidthIsFree()))
        SizeToContent();
    else if (gWindow != nullptr)
        BuildWindow(gWindow);
}

void DeleteColorPickerPanel() {
    DeletePanelWindow(gWindow);
    // Cleared here as well, because the deletion event does so only when its window is still
    // gWindow.
    gArea = nullptr;
}

void OpenColorPickerPanel(int32_t mode) {
    if (gWindow == nullptr) {
        CreateColorPickerPanel();
        if (gWindow == nullptr)
            return;
        // A new window always goes through the mode selection, even for -1, so that it has its
        // size and gadgets before it is shown.
        SelectColorPickerTab(mode == -1 ? gMode : mode);
        gWindow->OpenOrShowBin();
        return;
    }
    if (gWindow->mOpen)
        cAIRequester::Raise(gWindow, false);
    else
        gWindow->OpenOrShowBin();
    // An existing window is not rebuilt for the mode it already has.
    if (mode != -1 && mode != gMode)
        SelectColorPickerTab(mode);
}

void CloseColorPickerPanel() {
    if (gWindow != nullptr)
        gWindow->Close();
}

bool IsColorPickerPanelOpen() {
    return gWindow != nullptr && gWindow->mOpen;
}

void BuildColorPickerPanel() {
    if (gWindow != nullptr)
        BuildWindow(gWindow);
}

void SelectColorPickerTab(int32_t mode) {
    // Out-of-range modes leave the current one untouched. There is no test for the window: without
    // one the mode is still stored, SizeToContent does nothing, and the next window starts in that
    // mode.
    if (gScribbleColors || mode < 0 || mode >= kColorModeCount || mode == kColorModeNone)
        return;
    gMode = mode;
    UpdatePenColorHSL(nullptr);
    SizeToContent();
}

void SetScribbleColorsMode(bool on) {
    // The flag has to be cleared before SelectColorPickerTab, which refuses to act while it is
    // set.
    gScribbleColors = on;
    if (!on) {
        SelectColorPickerTab(gMode);
        return;
    }
    UpdatePenColorHSL(nullptr);
    SizeToContent();
}

bool IsScribbleColorsMode() {
    return gScribbleColors;
}

void FitColorPickerPanel(int32_t contentWidth, int32_t contentHeight) {
    if (gWindow == nullptr)
        return;
    // The scribble colours have their own frame height because BuildWindow leaves out the mode
    // field's row for them.
    const int32_t frameHeight = gScribbleColors ? kColorPanelScribbleFrameHeight : kColorPanelFrameHeight;
    int32_t x = 0;
    int32_t y = 0;
    WindowPosition(&x, &y);
    // The minimum is compared in interface units and the result scaled once. The requested size is
    // not set here; the resize event records it where the user controls it.
    SetBoundsInUpdate(gWindow, x, y, UiScale(std::max(contentWidth + kColorPanelFrameWidth, kColorPanelMinWidth)),
                      UiScale(std::max(contentHeight + frameHeight, kColorPanelMinHeight)));
}

int32_t GetColorPickerPanelMode() {
    return gMode;
}

cAIRequester* GetColorPickerPanel() {
    return gWindow;
}

cAIRequester* GetColorPickerContentArea() {
    return gArea;
}

int32_t GetColorPickerRequestedWidth() {
    return gRequestedWidth;
}

int32_t GetColorPickerRequestedHeight() {
    return gRequestedHeight;
}

void OnPenColorChanged() {
    // Comes before the window test, so listeners hear of a colour change even when there is no
    // panel.
    NotifyPenColorListeners();
    if (gWindow == nullptr || gArea == nullptr)
        return;
    UpdatePenColorHSL(nullptr);
    RefreshSwatches();
    UpdateColorInfoText();
    SyncShownSubPanel();
}

void UpdateColorInfoText() {
    cColorSubPanel* subPanel = nullptr;
    // The scribble test comes first because gMode keeps the mode to return to while the scribble
    // colours are shown. Modes outside the tested range get no text.
    if (gScribbleColors)
        subPanel = GetColorSubPanel(kColorSlotScribbleColors);
    else if (gMode >= kColorModePickerModes && gMode <= kColorModeVariation)
        subPanel = GetColorSubPanel(gMode);
    if (subPanel != nullptr)
        subPanel->ShowInfo(FormatColorInfoText());
}

// kSettingsOrder does not list the empty sub-panel, so its LoadSettings and SaveSettings are not
// called from here.
void LoadColorPickerSettings() {
    for (int32_t slot : kSettingsOrder)
        if (cColorSubPanel* subPanel = GetColorSubPanel(slot))
            subPanel->LoadSettings();
    gMode = ReadSetting(kKeyMode, kColorModeChromaticWheel);
    SetEditedPen(0);
    SetColorInfoMode(ReadSetting(kKeyInfoMode, 0));
    gRequestedWidth = ReadSetting(kKeyWidth, gRequestedWidth);
    // Without a stored height the window starts just tall enough for the sliders; a negative
    // content height counts as 0.
    const int32_t slidersHeight = std::max(SubPanelContentHeight(kColorModeSliders), 0);
    gRequestedHeight = ReadSetting(kKeyHeight, slidersHeight + kColorPanelFrameHeight);
    // Has to be last, because the window is built from the mode, edited pen and requested size set
    // above.
    CreateColorPickerPanel();
}

void SaveColorPickerSettings() {
    // The window goes first, so the mode and size written below are final even if its deletion
    // still sends events that change them.
    DeleteColorPickerPanel();
    for (int32_t slot : kSettingsOrder)
        if (cColorSubPanel* subPanel = GetColorSubPanel(slot))
            subPanel->SaveSettings();
    WriteSetting(kKeyMode, gMode);
    WriteSetting(kKeyInfoMode, GetColorInfoMode());
    WriteSetting(kKeyWidth, gRequestedWidth);
    WriteSetting(kKeyHeight, gRequestedHeight);
}

// Resets this panel's own variables; a test that installed hooks or changed a sub-panel has to
// restore those itself.
void ResetColorPickerPanel() {
    DeleteColorPickerPanel();
    gMode = kColorModeChromaticWheel;
    gScribbleColors = false;
    gRequestedWidth = kColorPanelMinWidth;
    gRequestedHeight = kColorPanelMinHeight;
}
