/*
 * Shows a custom panel as gadgets in a requester window and turns window events into button runs,
 * group folding, menus and edits of the element list. Layout flows the elements into rows and
 * leaves a rectangle in each one it passes, and hit testing, insertion and selection read those
 * rectangles, so they hold only until the list changes and Layout runs again. HandleWindowEvent
 * finds the panel and passes to HandleEvent; presses go on to StartGesture and the menus. Edits
 * end in Rebuild. Dialogs opened from a menu may outlive the panel, so several paths look it up by
 * id before touching members again.
 */
#include <algorithm>

#include "config/localisation.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_text.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "tools/framework/tool_registry.h"
#include "gui/requester_geometry.h"
#include "panels/custom/custom_panel.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

constexpr uint32_t kPanelEventGone = 101;
constexpr uint32_t kPanelEventCloseAsked = 104;
constexpr uint32_t kPanelEventBounds = 105;
constexpr uint32_t kPanelEventLayoutQuery = 107;
constexpr uint32_t kPanelEventNewSize = 111;
// Inner events carry pointer positions relative to the window, while the gadget press below
// carries positions relative to the gadget; StartGesture brings both to window positions.
constexpr uint32_t kPanelEventInnerPress = 116;
constexpr uint32_t kPanelEventInnerHeld = 117;
constexpr uint32_t kPanelEventInnerReleased = 118;
constexpr uint32_t kPanelEventOpened = 128;
constexpr uint32_t kPanelEventClosed = 129;
constexpr uint32_t kPanelEventPress = 200;
constexpr uint32_t kPanelEventRelease = 201;

// The panel menu's share items: search for peers, then one item per peer from this number on.
constexpr int32_t kPanelMenuFindPeers = 11000;
constexpr int32_t kPanelMenuFirstPeer = 11001;

// Sizes are in unscaled units, like the element rectangles; Scaled converts them before they are
// compared with pointer positions.
constexpr int32_t kButtonSize = 25;
constexpr int32_t kGroupIcon = 17;
constexpr int32_t kSpacing = 3;
constexpr int32_t kRowGap = 2;
constexpr int32_t kLabelExtra = 8;
// The offsets let one element own several gadgets. The element at index 2 has gadget 3, label
// 1000003 and rule 100003. Plain numbers must stay below 100000, or they would be read as rules.
constexpr int32_t kLabelGadget = 1000000;
constexpr int32_t kRuleGadget = 100000;

bool IsEdge(char16_t c) {
    return c == u'/';
}

// Undoes the numbering of Layout: 1000003, 100003 and 3 all give index 2. Gadget 0 gives -1, and
// other foreign numbers may give an index past the end, so callers check the range before using
// it.
int32_t ElementOfGadget(int32_t gadget) {
    if (gadget - kLabelGadget >= 0 && gadget - kLabelGadget <= 8000000)
        gadget -= kLabelGadget;
    if (gadget - kRuleGadget >= 0 && gadget - kRuleGadget <= 800000)
        gadget -= kRuleGadget;
    return gadget - 1;
}

// Pointer positions are in scaled pixels, so a rectangle kept by Layout must pass through here
// before a hit test or drawing on the window.
cIntRect Scaled(const cIntRect& r) {
    return cIntRect{false, UiScale(r.x), UiScale(r.y), UiScale(r.width), UiScale(r.height)};
}

// The path flags are worked out for the menu as it stands at this call, so an item must be added
// after the PushPath or PopPath that places it.
void AddMenuItem(cAIMenu& menu, uint32_t textId, int32_t result, uint32_t flags = 0) {
    menu.AddItem(GetLocalizedText(textId), result, flags | CustomPanelMenuFlags(menu), nullptr, nullptr);
}

bool AskLine(uint32_t titleId, cWString& value) {
    return nBase::nUserInteraction::AskText(GetLocalizedText(titleId), value);
}

} // namespace

// Picks one of two treatments for a slash in an item's text, by whether the menu has a path prefix
// at the moment. Ask again for each item rather than keep the value.
uint32_t CustomPanelMenuFlags(const cAIMenu& menu) {
    return menu.mPathPrefix.IsEmpty() ? kMenuItemNoSplit : kMenuItemEscapeSlash;
}

// Stores the full name but shows only the part after the last slash as title: for "Tools/Brushes"
// last is 5 and the title is "Brushes". Without a window just the name is stored; Layout calls
// this again, which brings the title up to date.
void cCustomPanel::SetName(const cWString& newName) {
    name = newName;
    if (window == nullptr)
        return;
    int32_t last = -1;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (IsEdge(name[i]))
            last = i;
    cAIRequester::SetTitle(window, last < 0 ? name : cWString(name.Text() + last + 1));
}

// The dock choice counts only when the window is made here; a window that exists is reopened, or
// expanded and raised, as it is. If CreateWindow leaves no window, nothing is opened.
void cCustomPanel::Open(bool dock) {
    if (window == nullptr) {
        CreateWindow(dock ? 2 : 0);
        if (window == nullptr)
            return;
        OpenWindow();
        return;
    }
    if (window->mOpen) {
        if (window->mCollapsed)
            window->Expand();
        cAIRequester::Raise(window, false);
        return;
    }
    OpenWindow();
    cAIRequester::Raise(window, false);
}

// A window that sits in a bin is shown through the bin. The rebuild comes after opening because,
// unforced, it does nothing for a closed or collapsed window.
void cCustomPanel::OpenWindow() {
    if (window->mBin != nullptr)
        window->OpenOrShowBin();
    else
        window->Open();
    Rebuild(false);
}

// Fits the window height to the content. Force skips the open and collapsed test, but a missing
// window still ends the call.
void cCustomPanel::Rebuild(bool force) {
    if (window == nullptr)
        return;
    if (!force && (!window->mOpen || window->mCollapsed))
        return;
    cAIRequester::DeleteGadgets(window);
    const int32_t height = Layout();
    StoreGeometry();
    // Layout returns the height the content needs. With a stored height of 100 and a result of 120
    // the height becomes 124 and the gadgets are placed anew for the new rectangle; a result of 98
    // gives 102, within the tolerance of 3, and the window is left alone, which avoids resizing
    // for tiny differences.
    if (std::abs(height + 4 - geometry.height) > 3) {
        geometry.height = height + 4;
        window->SetRect(geometry);
        cAIRequester::DeleteGadgets(window);
        Layout();
    }
    window->Redraw();
}

// Places the elements from left to right with a cursor, px and py, and keeps in nextRowY the top
// of the row below. Returns the height used plus a margin of 4, or 0 without a window. Callers
// delete the old gadgets first, since the same numbers are handed out again.
int32_t cCustomPanel::Layout() {
    if (window == nullptr)
        return 0;
    cAIRequester::BeginUpdate(window);
    cIntRect area = window->GetRect(3);
    // The last column inside the area, so the comparisons below are made with inclusive right
    // edges.
    const int32_t right = area.x + area.width - 1;
    int32_t px = area.x, py = area.y, nextRowY = area.y;
    // Relies on nextRowY, so each case must raise it after placing its element, or the next row
    // would overlap this one.
    auto wrap = [&] {
        px = area.x;
        py = nextRowY;
    };
    for (size_t j = 0; j < elements.size(); ++j) {
        cCustomPanelElement& element = elements[j];
        // One-based, which is why ElementOfGadget subtracts 1.
        const int32_t g = int32_t(j) + 1;
        switch (element.kind) {
        case kCustomPanelButton: {
            cIntRect label{false, px, py, kButtonSize, kButtonSize};
            const bool withLabel = !hideText && !element.text.IsEmpty();
            if (withLabel) {
                label.x = px + kButtonSize + kSpacing;
                // The measured text width is brought back to unscaled units and rounded up, so
                // that rounding does not cut the label.
                label.width = UiUnscaleCeil(MeasureText(element.text.Text(), element.text.Length())) + kLabelExtra;
            }
            // Button and label move to the next row together. With the area at 0, right at 99 and
            // px at 56, a text of 30 has its label at 84 with width 38, ending at 121, so it wraps
            // and the label starts at 28. At the left edge there is no wrap, as a label too wide
            // for the panel would gain nothing but an empty row.
            if (withLabel && label.x + label.width - 1 > right && px > area.x) {
                wrap();
                label.y = py;
                label.x = area.x + kButtonSize + kSpacing;
            }
            const cIntRect button{false, px, py, kButtonSize, kButtonSize};
            window->AddStatButton(g, button, cWString());
            if (cRGBABlock* icon = GetCustomPanelIcon(element.iconName))
                cAIRequester::SetGadgetImage(window, g, icon, 0);
            window->SetGadgetRightButton(g, true);
            // Gadgets are made anew at each layout, so the pressed look of the button behind the
            // current tool has to be restored here, matched by element id.
            if (CurrentToolButton().toolEntryId != 0 && CurrentToolButton().elementId == element.id)
                cAIRequester::SelectGadget(window, g, true);
            // The rectangle covers the button and not its label; the label has a gadget number of
            // its own that leads back to the same element.
            element.rect = button;
            window->SetGadgetHelp(g, element.GetTooltip(), cWString());
            if (withLabel) {
                window->AddTextAligned(g + kLabelGadget, label, element.text, 1);
                px = label.x + label.width + kSpacing;
            } else {
                px += kButtonSize + kSpacing;
            }
            nextRowY = std::max(nextRowY, py + kButtonSize + kRowGap);
            break;
        }
        // A header starts at the left edge of a new row. Without a text the rule runs beside the
        // icon; with one it runs under the text, and the row is 2 units higher. Widths are kept at
        // 1 or more for very narrow panels.
        case kCustomPanelGroup: {
            px = area.x;
            py = nextRowY;
            window->AddText(g, cIntRect{false, px, py, kGroupIcon, kGroupIcon},
                            cWString(element.collapsed ? u"+" : u"-"));
            const int32_t ruleLeft = px + kGroupIcon + kSpacing;
            if (element.text.IsEmpty()) {
                window->AddSeparator(g + kRuleGadget, 0,
                                     cIntRect{false, ruleLeft, py + 7, std::max(right - ruleLeft + 1, 1), 2},
                                     cWString());
                element.rect = cIntRect{false, px, py, right - px + 1, kGroupIcon};
                nextRowY = py + kGroupIcon + kRowGap;
            } else {
                window->AddTextAligned(g + kLabelGadget,
                                       cIntRect{false, ruleLeft, py, std::max(right - ruleLeft + 1, 1), kGroupIcon},
                                       element.text, 1);
                window->AddSeparator(g + kRuleGadget, 0,
                                     cIntRect{false, ruleLeft, py + kGroupIcon, std::max(right - ruleLeft + 1, 1), 2},
                                     cWString());
                element.rect = cIntRect{false, px, py, right - px + 1, kGroupIcon + 2};
                nextRowY = py + kGroupIcon + kRowGap + 2;
            }
            px = element.rect.x + element.rect.width + kSpacing;
            // The members of a collapsed group run up to the next group or the end of the list.
            // They get no gadgets, and a marker rectangle that ElementAt cannot hit and IsSelected
            // refuses.
            if (element.collapsed) {
                size_t k = j + 1;
                for (; k < elements.size() && elements[k].kind != kCustomPanelGroup; ++k)
                    elements[k].rect = cIntRect{false, -1, -1, 0, 0};
                // The loop's own increment then lands on the next header: with a collapsed group
                // at 2 and the next at 5, k is 5, j becomes 4 and the loop goes on at 5.
                j = k - 1;
            }
            break;
        }
        case kCustomPanelGap:
            if (px > right)
                wrap();
            element.rect = cIntRect{false, px, py, 1, kButtonSize};
            px += 1 + kSpacing;
            nextRowY = std::max(nextRowY, py + kButtonSize + kRowGap);
            break;
        case kCustomPanelSpace:
            if (px + kButtonSize - 1 > right)
                wrap();
            element.rect = cIntRect{false, px, py, kButtonSize, kButtonSize};
            px += kButtonSize + kSpacing;
            nextRowY = std::max(nextRowY, py + kButtonSize + kRowGap);
            break;
        // Reserves a full row below the break, so two breaks in a row leave an empty one: with
        // nextRowY at 27 the first gives py 27 and nextRowY 54, the second py 54 and nextRowY 81.
        case kCustomPanelLineBreak:
            element.rect = cIntRect{false, px, py, 2, kButtonSize};
            px = area.x;
            py = nextRowY;
            nextRowY += kButtonSize + kRowGap;
            break;
        default:
            break;
        }
    }
    SetName(name);
    cAIRequester::EndUpdate(window);
    return nextRowY + 4;
}

// Takes window pixels and returns the first element that contains them, edges included, or -1.
// Hidden elements have width 0 and so contain no point.
int32_t cCustomPanel::ElementAt(int32_t x, int32_t y) const {
    for (size_t i = 0; i < elements.size(); ++i) {
        const cIntRect r = Scaled(elements[i].rect);
        if (x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1)
            return int32_t(i);
    }
    return -1;
}

// Returns a position from 0 to the element count, valid for insertion as long as the list is
// unchanged. With two buttons at columns 0 to 24 and 28 to 52 of one row, a point at column 26
// gives 1 and one at column 60 gives 2, the end.
int32_t cCustomPanel::InsertionIndexAt(int32_t x, int32_t y) const {
    if (elements.empty())
        return 0;
    const cIntRect first = Scaled(elements[0].rect);
    if (y < first.y)
        return 0;
    if (y <= first.y + first.height - 1 && x < first.x)
        return 0;
    for (size_t i = 1; i < elements.size(); ++i) {
        const cIntRect r = Scaled(elements[i].rect);
        const cIntRect previous = Scaled(elements[i - 1].rect);
        // The first element that starts at or below the point ends the search, so a point to the
        // right of the last element of a row inserts before the next row.
        if (r.y >= y)
            return int32_t(i);
        if (y >= r.y && y <= r.y + r.height - 1 && previous.x + previous.width - 1 < x && r.x >= x)
            return int32_t(i);
    }
    return int32_t(elements.size());
}

// The drag may run in either direction, so its corners are sorted first. Touching the frame is
// enough; the element need not lie inside it.
bool cCustomPanel::IsSelected(const cCustomPanelElement& element) const {
    const int32_t xMin = std::min(selectionX0, selectionX1), xMax = std::max(selectionX0, selectionX1);
    const int32_t yMin = std::min(selectionY0, selectionY1), yMax = std::max(selectionY0, selectionY1);
    const cIntRect r = Scaled(element.rect);
    // Elements of a collapsed group carry this marker; without the test, a frame reaching into
    // negative positions could select them unseen.
    if (element.rect.width == 0 && element.rect.height == 0 && element.rect.x == -1)
        return false;
    return r.x <= xMax && r.y <= yMax && r.x + r.width - 1 >= xMin && r.y + r.height - 1 >= yMin;
}

// Works only while a selection is in progress. It marks the clipboard as a copy, so a caller that
// cuts must set the cut flag afterwards.
void cCustomPanel::CopySelection() {
    if (!selecting)
        return;
    auto& clipboard = CustomPanelElementClipboard();
    clipboard.clear();
    for (const cCustomPanelElement& element : elements)
        if (IsSelected(element))
            clipboard.push_back(element);
    CustomPanelClipboardIsCut = false;
}

void cCustomPanel::DeleteSelection() {
    if (!selecting)
        return;
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [&](const cCustomPanelElement& element) { return IsSelected(element); }),
                   elements.end());
}

void cCustomPanel::DrawSelection() {
    if (!selecting || window == nullptr)
        return;
    // Halves each byte of the colour at once; the mask clears the bit that slips in from the
    // neighbouring byte. 0xFF804020 shifts to 0x7FC02010 and is masked to 0x7F402010.
    const uint32_t colour = (GetSchemeColor(34) >> 1) & 0x7F7F7F7Fu;
    const int32_t xMin = std::min(selectionX0, selectionX1), xMax = std::max(selectionX0, selectionX1);
    const int32_t yMin = std::min(selectionY0, selectionY1), yMax = std::max(selectionY0, selectionY1);
    for (const cCustomPanelElement& element : elements)
        if (IsSelected(element)) {
            const cIntRect r = Scaled(element.rect);
            window->FillInnerRect(std::max(1, r.x), std::max(1, r.y), r.x + r.width - 1, r.y + r.height - 1, colour);
        }
    window->FillInnerRect(xMin, yMin, xMax, yMin, colour);
    window->FillInnerRect(xMin, yMin, xMin, yMax, colour);
    window->FillInnerRect(xMax, yMin, xMax, yMax, colour);
    window->FillInnerRect(xMin, yMax, xMax, yMax, colour);
}

// During a selection the pasted elements replace the selected ones. Copies get new ids before they
// go in, so they differ from their originals and from an earlier paste.
void cCustomPanel::PasteElements(int32_t index) {
    if (selecting)
        DeleteSelection();
    auto& clipboard = CustomPanelElementClipboard();
    if (!CustomPanelClipboardIsCut)
        for (cCustomPanelElement& element : clipboard)
            element.RenewId();
    // The index was found before the selection was deleted and may now lie past the end: index 10
    // of 10 elements becomes 6 once 4 are gone.
    index = std::clamp(index, 0, int32_t(elements.size()));
    elements.insert(elements.begin() + index, clipboard.begin(), clipboard.end());
    // The hook may be unset. It is told because the set of buttons and their ids has changed.
    if (CustomPanelSeams().actionsChanged != nullptr)
        CustomPanelSeams().actionsChanged();
}

// The window carries its panel as user data; a window without one gets the default answer 1.
int64_t cCustomPanel::HandleWindowEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cCustomPanel*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(window, code, data) : 1;
}

int64_t cCustomPanel::HandleEvent(cAIRequester* from, uint32_t code, void* data) {
    switch (code) {
    // The geometry is stored while the window pointer is still set. Clearing it then makes
    // Rebuild, Layout and DrawSelection return early, and lets Open create a new window.
    case kPanelEventGone:
        StoreGeometry();
        window = nullptr;
        return 1;
    case kPanelEventCloseAsked:
        from->Close();
        return 0;
    case kPanelEventBounds:
    case kPanelEventNewSize:
        // The new bounds come in pixels and are stored unscaled, at least 37 by 34. The height
        // Layout returns is ignored here, so the given height stands until the next Rebuild.
        if (const auto* rect = static_cast<const cAILayoutRect*>(data); rect != nullptr) {
            cAIRequester::DeleteGadgets(from);
            geometry = cIntRect{false, UiUnscaleFloor(rect->x), UiUnscaleFloor(rect->y),
                                std::max(UiUnscaleFloor(rect->width), 37), std::max(UiUnscaleFloor(rect->height), 34)};
            from->SetRect(geometry);
            Layout();
        }
        return 1;
    case kPanelEventLayoutQuery:
        if (auto* rect = static_cast<cAILayoutRect*>(data))
            rect->SetHeight(UiScale(geometry.height));
        return 1;
    case kPanelEventOpened:
        Rebuild(true);
        return 1;
    case kPanelEventClosed:
        return 1;
    case kLayoutLoadEvent:
        // The panel id in the key prefix keeps the entries of several panels apart within one
        // section.
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            from->LoadLayout(*layout->file, layout->section, id.ToString() + u"-", false, 2);
        return 1;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            from->SaveLayout(*layout->file, layout->section, id.ToString() + u"-");
        return 1;
    case kPanelEventInnerPress:
    case kPanelEventPress:
        return StartGesture(code, data);
    case kPanelEventInnerHeld:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr && selecting) {
            selectionX1 = int32_t(pointer->x);
            selectionY1 = int32_t(pointer->y);
            // The redraw wipes the previous frame, so the selection has to be drawn after it.
            from->Redraw();
            DrawSelection();
        }
        return 1;
    case kPanelEventInnerReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (!selecting || pointer == nullptr)
            return 1;
        selectionX1 = int32_t(pointer->x);
        selectionY1 = int32_t(pointer->y);
        // Tells a drag from a click with a little movement: 4 by 5 pixels opens no menu, 6 in one
        // direction does.
        const bool big = std::abs(selectionX1 - selectionX0) > 5 || std::abs(selectionY1 - selectionY0) > 5;
        const bool any = std::any_of(elements.begin(), elements.end(),
                                     [&](const cCustomPanelElement& element) { return IsSelected(element); });
        if (big && any) {
            cAIMenu menu;
            AddMenuItem(menu, 7411, 1);
            AddMenuItem(menu, 7412, 2);
            if (!CustomPanelElementClipboard().empty())
                AddMenuItem(menu, 7413, 3);
            const int32_t chosen = menu.Popup(0);
            if (chosen == 1) {
                CopySelection();
                DeleteSelection();
                // Set last, because CopySelection has just cleared it.
                CustomPanelClipboardIsCut = true;
            } else if (chosen == 2) {
                CopySelection();
            } else if (chosen == 3) {
                PasteElements(InsertionIndexAt(selectionX1, selectionY1));
            }
        }
        // Cleared only after the menu has been handled, since copying, deleting and replacing the
        // selection all test this flag.
        selecting = false;
        Rebuild(true);
        return 1;
    }
    case kPanelEventRelease: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        // The right button was already answered with a menu at the press.
        if (pointer == nullptr || (pointer->buttons & 2) != 0)
            return 1;
        const int32_t index = ElementOfGadget(pointer->gadget);
        if (index < 0 || index >= int32_t(elements.size()))
            return 1;
        if (elements[size_t(index)].kind == kCustomPanelButton) {
            cAIRequester::SelectGadget(from, pointer->gadget, false);
            RunElement(index);
        } else if (elements[size_t(index)].kind == kCustomPanelGroup) {
            elements[size_t(index)].collapsed = !elements[size_t(index)].collapsed;
            Rebuild(true);
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Works out the element under the press, then opens a menu, folds a group or starts a selection
// frame. The selection corners need window positions, also when the press came from a gadget.
int64_t cCustomPanel::StartGesture(uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || window == nullptr)
        return 1;
    int32_t x = int32_t(pointer->x), y = int32_t(pointer->y);
    int32_t index = -1;
    if (code == kPanelEventInnerPress) {
        index = ElementAt(x, y);
    } else {
        index = ElementOfGadget(pointer->gadget);
        if (index >= 0 && index < int32_t(elements.size())) {
            const cIntRect r = Scaled(elements[size_t(index)].rect);
            // Adds the element's place to a position relative to its gadget: 5 pixels into a
            // button at column 28 becomes column 33.
            x += r.x;
            y += r.y;
        }
    }
    if ((pointer->buttons & 2) != 0) {
        // Outside edit mode, or away from any element, the right button leads to the panel's menu
        // instead of the element's.
        if (index < 0 || index >= int32_t(elements.size()) || !editMode)
            return ShowPanelMenu(x, y);
        ShowElementMenu(index);
        return 0;
    }
    // Gadget presses stop here and act on release, so a group clicked through its gadget is not
    // folded twice.
    if (code != kPanelEventInnerPress)
        return 1;
    if (index >= 0 && elements[size_t(index)].kind == kCustomPanelGroup) {
        elements[size_t(index)].collapsed = !elements[size_t(index)].collapsed;
        Rebuild(true);
        return 1;
    }
    selectionX0 = selectionX1 = x;
    selectionY0 = selectionY1 = y;
    // Outside edit mode no selection starts, and the held and released events that follow then do
    // nothing.
    selecting = editMode;
    return 1;
}

// Needs a valid index, which StartGesture has checked. Choices that change the list fall through
// to the notification and rebuild at the end; copying and a dismissed menu return early.
void cCustomPanel::ShowElementMenu(int32_t index) {
    const int32_t kind = elements[size_t(index)].kind;
    cAIMenu menu;
    auto deleteItem = [&](uint32_t word) {
        menu.AddItem(GetLocalizedText(51004) + u" " + GetLocalizedText(word), 3, CustomPanelMenuFlags(menu), nullptr,
                     nullptr);
    };
    switch (kind) {
    case kCustomPanelButton:
        AddMenuItem(menu, 51001, 1);
        AddMenuItem(menu, 51003, 2);
        deleteItem(51070);
        AddMenuItem(menu, 7411, 11);
        AddMenuItem(menu, 7412, 12);
        break;
    case kCustomPanelGroup:
        AddMenuItem(menu, 51005, 4);
        deleteItem(51071);
        break;
    case kCustomPanelGap:
        deleteItem(51071);
        break;
    case kCustomPanelLineBreak:
    case kCustomPanelSpace:
        deleteItem(51072);
        break;
    default:
        AddMenuItem(menu, 51004, 3);
        break;
    }
    const int32_t chosen = menu.Popup(0);
    const cGUID panelId = id;
    auto& clipboard = CustomPanelElementClipboard();
    switch (chosen) {
    case 1:
        elements[size_t(index)].Edit();
        break;
    case 2:
        // The copy goes in before the original, and the slot after it gets the new id. Both are
        // equal at that point, so it does not matter which of them is renewed.
        elements.insert(elements.begin() + index, elements[size_t(index)]);
        elements[size_t(index) + 1].RenewId();
        break;
    case 3:
        elements.erase(elements.begin() + index);
        break;
    case 4: {
        cWString value = elements[size_t(index)].text;
        if (AskLine(51006, value))
            elements[size_t(index)].text = value;
        break;
    }
    case 11:
        clipboard.assign(1, elements[size_t(index)]);
        CustomPanelClipboardIsCut = false;
        elements.erase(elements.begin() + index);
        break;
    case 12:
        clipboard.assign(1, elements[size_t(index)]);
        CustomPanelClipboardIsCut = false;
        return;
    default:
        return;
    }
    // The editor may have been open for long, and the panel can be gone by now. The lookup uses
    // the saved id and compares pointers, so no member is read before the panel is known to exist.
    if (FindCustomPanel(panelId) != this)
        return;
    if (CustomPanelSeams().actionsChanged != nullptr)
        CustomPanelSeams().actionsChanged();
    Rebuild(true);
}

// Fills the menu with the numbers that RunPanelMenuChoice handles, so the two must change
// together. Returns the peers' identities in the order of the users snapshot.
std::vector<cGUID> cCustomPanel::BuildPanelMenu(cAIMenu& menu) const {
    std::vector<cGUID> peers;
    if (editMode && !CustomPanelElementClipboard().empty()) {
        AddMenuItem(menu, 7413, 3);
        menu.AddSeparator();
    }
    menu.PushPath(GetLocalizedText(51081));
    const uint32_t editOnly = editMode ? 0 : kMenuItemDisabled;
    AddMenuItem(menu, 51005, 10, editOnly);
    AddMenuItem(menu, 51007, 11, editOnly | (hideText ? kMenuItemMarked : 0));
    menu.AddSeparator();
    AddMenuItem(menu, 51008, 25);
    AddMenuItem(menu, 51010, 31);
    AddMenuItem(menu, 51017, 39);
    // The share peers that are online and take files, by their place in the share users' list; the identities are
    // kept so that the choice reaches the same peer even when the list changed while the menu was open.
    menu.PushPath(GetLocalizedText(74025));
    AddMenuItem(menu, 74017, kPanelMenuFindPeers);
    bool separated = false;
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    for (int32_t i = 0; i < users->Count(); ++i) {
        const auto* user = static_cast<const cShareUser*>(users->Get(i));
        // Added before the state test, so that skipped users also take a place: item 11001 + i
        // then finds its peer at index i.
        peers.push_back(user->mAUID);
        // Both bits have to be set: a state of 7 is listed, a state of 2 is not.
        if ((user->GetState() & 6u) != 6u)
            continue;
        if (!separated)
            menu.AddSeparator();
        separated = true;
        menu.AddItem(user->mName, kPanelMenuFirstPeer + i, CustomPanelMenuFlags(menu), nullptr, nullptr);
    }
    nBase::cRefCountObject::Release(users);
    menu.PopPath();
    AddMenuItem(menu, 51014, 34);
    cStoryboard* current = CustomPanelSeams().currentDocument != nullptr ? CustomPanelSeams().currentDocument()
                                                                         : nullptr;
    AddMenuItem(menu, 51018, 32, owner != nullptr && owner == current ? kMenuItemMarked : 0);
    menu.PopPath();
    menu.AddSeparator();
    AddMenuItem(menu, 51083, 1, editMode ? kMenuItemMarked : 0);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(51082));
    AddMenuItem(menu, 10551009, 30);
    AddMenuItem(menu, 10551010, 36);
    AddMenuItem(menu, 10551016, 35);
    menu.AddSeparator();
    const std::vector<cCustomPanel*>& list = CustomPanelList();
    // Panels without an owner come first, then those that belong to a document, each part sorted
    // by name. The item number holds the place in the unsorted list, so sorting does not change
    // which panel a choice opens.
    for (const bool ofDocument : {false, true}) {
        std::vector<int32_t> order;
        for (size_t i = 0; i < list.size(); ++i)
            if ((list[i]->owner != nullptr) == ofDocument)
                order.push_back(int32_t(i));
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return list[size_t(a)]->name < list[size_t(b)]->name; });
        for (const int32_t i : order)
            menu.AddItem(list[size_t(i)]->name, 1000 + i,
                         CustomPanelMenuFlags(menu) | (list[size_t(i)]->IsOpen() ? kMenuItemMarked : 0), nullptr,
                         nullptr);
        if (!ofDocument)
            menu.AddSeparator();
    }
    menu.PopPath();
    if (editMode) {
        menu.AddSeparator();
        const uint32_t grabbable = GetToolKindNumber(GetCurrentTool()) <= 1001 ? 0 : kMenuItemDisabled;
        AddMenuItem(menu, 51085, 90, grabbable);
        AddMenuItem(menu, 51086, 91, grabbable);
        AddMenuItem(menu, 9551088, 94);
        menu.AddSeparator();
        AddMenuItem(menu, 51020, 100);
        AddMenuItem(menu, 51022, 300);
        AddMenuItem(menu, 51023, 400);
        AddMenuItem(menu, 51024, 500);
    }
    return peers;
}

int32_t cCustomPanel::ShowPanelMenu(int32_t x, int32_t y) {
    cAIMenu menu;
    const std::vector<cGUID> peers = BuildPanelMenu(menu);
    // The menu opens with Edit Mode under the pointer, so that no submenu opens by itself.
    const bool pasteShown = editMode && !CustomPanelElementClipboard().empty();
    // The condition must match the one at the start of BuildPanelMenu: the paste item and its
    // separator push Edit Mode down by two places.
    const int32_t chosen = menu.Popup(pasteShown ? 4 : 2);
    if (chosen < 0)
        return 1;
    return RunPanelMenuChoice(chosen, x, y, peers);
}

// Carries out one choice. Cases that break go on to the notification and rebuild at the end, so a
// case in which the panel may have gone has to return before that.
int32_t cCustomPanel::RunPanelMenuChoice(int32_t chosen, int32_t x, int32_t y, const std::vector<cGUID>& peers) {
    // A copy, because some choices below create or delete panels and so alter the shared list.
    const std::vector<cCustomPanel*> list = CustomPanelList();
    cStoryboard* current = CustomPanelSeams().currentDocument != nullptr ? CustomPanelSeams().currentDocument()
                                                                         : nullptr;
    // Found before any change to the elements; the insert cases use it for the new element, which
    // then sits at exactly this index.
    const int32_t at = InsertionIndexAt(x, y);
    auto insert = [&](int32_t kind) {
        cCustomPanelElement element;
        element.kind = kind;
        elements.insert(elements.begin() + at, element);
    };
    switch (chosen) {
    case 1:
        editMode = !editMode;
        break;
    case 3:
        PasteElements(at);
        break;
    case 10: {
        cWString value = name;
        if (AskLine(51006, value))
            SetName(value);
        break;
    }
    case 11:
        hideText = !hideText;
        break;
    case 25:
        if (nBase::nUserInteraction::AskConfirm(GetLocalizedText(10551008))) {
            // No member may be touched after this, hence the immediate return past the common
            // ending.
            delete this;
            return 1;
        }
        break;
    case 31: {
        StoreGeometry();
        cCustomPanel* copy = Clone();
        if (copy != nullptr) {
            copy->geometry.x += 5;
            copy->geometry.y += 5;
            // With "Tools(3)" as the one panel of that name, the copy becomes "Tools(1)", the
            // smallest free counter.
            copy->name = DuplicateCustomPanelName(name);
            copy->owner = nullptr;
            copy->Open(true);
        }
        break;
    }
    case 32:
        // Releases a panel that has an owner, whichever document that is; otherwise ties it to the
        // current one, or leaves it free when there is none.
        owner = owner != nullptr ? nullptr : current;
        SetName(name);
        break;
    case 30: {
        StoreGeometry();
        auto* made = new (std::nothrow) cCustomPanel();
        if (made != nullptr) {
            made->geometry.x = geometry.x + 5;
            made->geometry.y = geometry.y + 5;
            made->Open(false);
        }
        break;
    }
    case 36:
        NewDocumentCustomPanel(current);
        break;
    case 100: {
        insert(kCustomPanelButton);
        const cGUID panelId = id;
        const cGUID elementId = elements[size_t(at)].id;
        const bool kept = elements[size_t(at)].Edit();
        if (FindCustomPanel(panelId) != this)
            return 1;
        // A cancelled edit takes the new button out again, but only if the same element still sits
        // at this index, as the list may have changed while the editor was open.
        if (!kept && size_t(at) < elements.size() && elements[size_t(at)].id == elementId)
            elements.erase(elements.begin() + at);
        break;
    }
    case 39:
        ExportCustomPanelWithDialog(this);
        break;
    case kPanelMenuFindPeers: {
        cShareClientEnumServers search;
        if (search.EnumServers(false) != 0)
            return 1;
        break;
    }
    case 34: {
        const cGUID panelId = id;
        cFilePath path;
        // The lookup comes second, after the file dialog has closed, and guards the use of this
        // below.
        if (!ChooseCustomPanelFile(u"*.bin", path) || FindCustomPanel(panelId) != this)
            return 1;
        (void)LoadCustomPanelFile(this, path, true);
        break;
    }
    case 35: {
        cFilePath path;
        if (!ChooseCustomPanelFile(u"*.bin", path))
            return 1;
        auto* made = new (std::nothrow) cCustomPanel();
        if (made == nullptr)
            break;
        if (!LoadCustomPanelFile(made, path, true))
            delete made;
        else
            made->Open(false);
        break;
    }
    case 90:
    case 91:
        insert(kCustomPanelButton);
        // The button is inserted first and filled in place; if there is no tool to take over, it
        // is removed again.
        if (!elements[size_t(at)].GrabCurrentTool(chosen == 91, chosen == 91, true, true))
            elements.erase(elements.begin() + at);
        break;
    case 94:
        insert(kCustomPanelButton);
        elements[size_t(at)].MakeColorButton(true, true);
        break;
    case 300:
        insert(kCustomPanelLineBreak);
        break;
    case 400:
        insert(kCustomPanelGap);
        break;
    case 500:
        insert(kCustomPanelGroup);
        break;
    default:
        // Peer numbers also lie above 1000, so they are tested before the panel list. The bounds
        // test drops numbers without a peer.
        if (chosen >= kPanelMenuFirstPeer && size_t(chosen - kPanelMenuFirstPeer) < peers.size()) {
            const cGUID panelId = id;
            (void)SendCustomPanelToPeer(this, peers[size_t(chosen - kPanelMenuFirstPeer)]);
            if (FindCustomPanel(panelId) != this)
                return 1;
        } else if (chosen >= 1000 && chosen - 1000 < int32_t(list.size())) {
            if (cCustomPanel* target = list[size_t(chosen - 1000)]; FindCustomPanel(target->id) == target)
                target->Open(true);
        }
        break;
    }
    if (CustomPanelSeams().actionsChanged != nullptr)
        CustomPanelSeams().actionsChanged();
    // Unforced, so a closed or collapsed window is left alone; opening it later lays it out.
    Rebuild(false);
    return 1;
}
