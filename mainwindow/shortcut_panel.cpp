/*
 * Runs a modal window for editing key shortcuts, with the keys in one list and the actions,
 * grouped and filterable, in another. OpenShortcutPanel copies the key table, the edits are made
 * on that copy, and unless the user cancels, each row is written back through SetKeyBinding. The
 * functions share gShortcutPanel, whose non-null keys pointer marks the panel as running. Event
 * handlers change the selection, offsets or filter there and then call DrawKeyList or
 * DrawActionList, which rebuild the visible rows as gadgets. Gadget ids carry the row or group
 * number, so drawing and event handling must number alike.
 */
#include "mainwindow/shortcut_panel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"
#include "mainwindow/keyboard_files.h"
#include "shell/desktop_services.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr int32_t kShortcutWidth = 955;
constexpr int32_t kHeight = 638;
constexpr uint32_t kShortcutFlags = 0x3000010;
constexpr int32_t kShortcutRowHeight = 17;
// The row height of 17 plus a gap of 2: row 3 starts at 57 and ends at 74, and row 4 starts at 76.
constexpr int32_t kRowPitch = 19;
constexpr int32_t kScrollerWidth = 17;
// Interface units for each unit of the wheel event's value, so a value of 2 moves a list by 24.
constexpr int32_t kWheelStep = 12;
// Measured against the list a key already has, before another action is appended; the name being
// added is not counted.
constexpr int32_t kMaxAppendLength = 4000;
constexpr uint32_t kMatchColor = 0xFF0080FFu;
constexpr uint32_t kBoundColor = 0xFF329632u;
constexpr int32_t kSchemeTextColor = 17;
constexpr int32_t kSchemeSelected = 34;
constexpr int32_t kSchemeListBackground = 20;

constexpr uint32_t kEventMayDelete = 99;
constexpr uint32_t kEventMade = 100;
constexpr uint32_t kEventTextChanged = 106;
constexpr uint32_t kEventScrolled = 213;
constexpr uint32_t kEventScrolledTo = 214;
constexpr uint32_t kEventWheel = 260;
constexpr int64_t kWheelTaken = 42;

constexpr int32_t kResetItem = 1;

// A list area is deleted with the window's area gadget and must agree to it (events 99 and 101): a list that refused
// would stay behind as a window of its own, detached from the panel, drawn over the screen's top-left corner.
bool IsListDeletion(uint32_t code) {
    return code == kEventMayDelete || code == kEventDestroyed;
}

// OpenShortcutPanel sets the selections, the key count and the cancelled flag anew. It leaves the
// filter text and both scroll offsets alone, so they carry over to the next opening.
cShortcutPanelState gShortcutPanel;

const cWString& PanelText(uint32_t id) {
    return nUI::LocalizedText(id);
}

cWString LowerText(const cWString& text) {
    cWString lower;
    text.ToLower(lower);
    return lower;
}

// A row without a label is shown under its table name, so the result does not depend on each row
// having a label.
cWString RowLabel(const cActionEntry& row) {
    return row.label != nullptr ? *row.label : MultiByteToWString(row.name, 0);
}

// The pointers in gShortcutPanel are cleared by the destroyed event in OnShortcutPanelEvent, not
// here. The validity test lets OpenShortcutPanel call this again after a button or key has already
// closed the window.
void CloseWindow() {
    if (gShortcutPanel.window != nullptr && IsRequesterValid(gShortcutPanel.window))
        cAIRequester::Delete(gShortcutPanel.window);
}

// The visible height of a list area, in interface units.
int32_t AreaHeight(const cAIRequester* area) {
    int32_t width = 0;
    int32_t height = 0;
    if (gShortcutPanel.window == nullptr)
        return 0;
    // Any area other than the key area, null included, is measured as the action area.
    cAIRequester::GetGadgetSizeUnits(gShortcutPanel.window,
                                     area == gShortcutPanel.keyArea ? kShortcutKeyArea : kShortcutActionArea, &width,
                                     &height);
    return height;
}

// Needs an open window. The draw functions call it only after finding their area non-null, and the
// destroyed event clears the areas together with the window.
int32_t AreaWidth(int32_t gadget) {
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSizeUnits(gShortcutPanel.window, gadget, &width, &height);
    return width;
}

// The upper limit is applied first and zero last, so a list shorter than its area ends at 0. With
// 300 visible, an offset of 500 in a total of 400 becomes 100; in a total of 200 it becomes -100
// and then 0.
int32_t ClampOffset(int32_t offset, int32_t total, int32_t visible) {
    if (offset > total - visible)
        offset = total - visible;
    return offset < 0 ? 0 : offset;
}

// The key row's text for the information field: the key, then " - " and its actions when it has a list.
void ShowKeyInfo(int32_t index) {
    // Callers may pass -1 for no selection; the field then keeps its text.
    if (gShortcutPanel.window == nullptr || index < 0 || index >= gShortcutPanel.keyCount)
        return;
    const cKeyBinding& row = gShortcutPanel.keys[index];
    cWString info = FormatShortcutText(KeyNameText(row.keyName));
    if (row.actionList != nullptr && row.actionList[0] != '\0')
        info += u" - " + FormatActionListText(row.actionList);
    cAIRequester::SetStringGadgetText(gShortcutPanel.window, kShortcutInfo, info);
}

// The first row of group number n, or -1.
int32_t FirstRowOfGroup(int32_t n) {
    const cActionEntry* table = GetActionTable();
    // A group is a run of neighbouring rows with the same group name, counted from 1 just as
    // DrawActionList counts it. For the labels "File: Open", "File: Save" and "Edit: Undo", group
    // 2 starts at row 2. A name that returns after another group counts as a new group.
    int32_t group = 0;
    cWString previous;
    for (int32_t i = 0; table[i].name != nullptr; ++i) {
        cWString name;
        cWString item;
        SplitActionLabel(RowLabel(table[i]), name, item);
        if (i == 0 || name != previous) {
            if (++group == n)
                return i;
        }
        previous = name;
    }
    return -1;
}

// Puts the middle of the row at half the height of the area. Leaving scale rounding aside, row 20
// has its middle at 19 * 20 + 8 = 388, so an area 300 high gets the offset 238. Just the lower
// limit is applied here; DrawKeyList applies the upper one.
void CentreKey(int32_t index) {
    const int32_t offset = UiScale(kRowPitch * index + 8) / GetUiScale() - AreaHeight(gShortcutPanel.keyArea) / 2;
    gShortcutPanel.keyOffset = offset < 0 ? 0 : offset;
}

// The text gadget has to be added first, because the colour calls find it by its id.
void SetListText(cAIRequester* area, int32_t id, const cIntRect& rect, const cWString& text, uint32_t alignment,
                 uint32_t color, bool selected) {
    area->AddTextAligned(id, rect, text, alignment);
    area->SetGadgetTextColor(id, color, true);
    if (selected)
        area->SetGadgetColor(id, GetSchemeColor(kSchemeSelected), 0);
}

void ExportList() {
    cWString path;
    if (!AskKeyboardFile(true, PanelText(10019919), u"*.txt\0*.txt\0", path) || path.IsEmpty())
        return;
    cFilePath target(path);
    // The chosen path may have been typed by hand, so the export is dropped without a message when
    // its folder does not exist.
    if (!target.GetParent().IsDirectory())
        return;
    // Set after the dialog, so that the target is a txt file whatever extension the user entered.
    target.SetExtensionName(u"txt");
    ExportShortcutList(target);
}

} // namespace

const cShortcutPanelState& GetShortcutPanelState() {
    return gShortcutPanel;
}

// Assigning needs a valid key row and a valid action row; removing needs a key row whose list is
// not empty. The flags are kept in the state even without a window, and the release handler checks
// them before it acts. Both draw functions end here, so a change of selection or list reaches the
// buttons through a redraw.
void UpdateShortcutButtons() {
    const bool key = gShortcutPanel.selectedKey >= 0 && gShortcutPanel.selectedKey < gShortcutPanel.keyCount;
    gShortcutPanel.assignDisabled =
        !(key && gShortcutPanel.selectedAction >= 0 && gShortcutPanel.selectedAction < GetActionCount());
    const char* list = key ? gShortcutPanel.keys[gShortcutPanel.selectedKey].actionList : nullptr;
    gShortcutPanel.removeDisabled = !(list != nullptr && list[0] != '\0');
    if (gShortcutPanel.window != nullptr) {
        gShortcutPanel.window->EnableGadget(kShortcutAssign, gShortcutPanel.assignDisabled ? 0 : 1);
        gShortcutPanel.window->EnableGadget(kShortcutRemove, gShortcutPanel.removeDisabled ? 0 : 1);
    }
}

// Rebuilds the key list from the copied table. Only rows that touch the visible part get gadgets,
// so the work of adding them depends on the height of the area and not on the number of keys.
void DrawKeyList() {
    cAIRequester* area = gShortcutPanel.keyArea;
    if (area == nullptr || gShortcutPanel.keys == nullptr) {
        UpdateShortcutButtons();
        return;
    }
    const int32_t visible = AreaHeight(area);
    const int32_t width = AreaWidth(kShortcutKeyArea);
    // The sample text stands for a long key name and sets the width of the key column. It is
    // measured in scaled pixels and divided by the scale, since gadget rectangles are given in
    // interface units.
    const cWString widest = FormatShortcutText(cWString(u"Ctrl Shift Wheel Down+++"));
    const int32_t column = MeasureText(widest.Text(), widest.Length()) / GetUiScale();
    const int32_t total = kRowPitch * gShortcutPanel.keyCount;
    // Each key takes one row, so the total is known beforehand and the offset can be limited
    // before anything is drawn. Handlers may therefore store an offset that is too large.
    gShortcutPanel.keyOffset = ClampOffset(gShortcutPanel.keyOffset, total, visible);
    cAIRequester::BeginUpdate(area);
    cAIRequester::RemoveAllGadgets(area);
    const uint32_t text = GetSchemeColor(kSchemeTextColor);
    for (int32_t i = 0; i < gShortcutPanel.keyCount; ++i) {
        const int32_t y = kRowPitch * i - gShortcutPanel.keyOffset;
        // Partly visible rows are kept. With an offset of 40, row 1 lies at 19 - 40 = -21 and ends
        // above the area, while row 2 lies at 38 - 40 = -2 and is drawn.
        if (y + kShortcutRowHeight <= 0 || y >= visible)
            continue;
        const cKeyBinding& row = gShortcutPanel.keys[i];
        const bool selected = i == gShortcutPanel.selectedKey;
        // Each key row has two gadgets, the name with id i + 1 and the action text with
        // kShortcutItemBase + i. OnKeyListEvent turns either id back into i, so a press on either
        // column selects the row.
        SetListText(area, i + 1, cIntRect{false, 0, y, column, kShortcutRowHeight}, KeyNameText(row.keyName), 0x2, text,
                    selected);
        const cWString list = row.actionList != nullptr ? FormatActionListText(row.actionList) : cWString();
        SetListText(area, kShortcutItemBase + i, cIntRect{false, column + 3, y, width - column - 4, kShortcutRowHeight},
                    list, 0x1, text, selected);
    }
    cAIRequester::EndUpdate(area);
    area->Redraw();
    // The scroller works in scaled values, while the stored offset is in interface units, so all
    // three numbers are converted.
    if (gShortcutPanel.window != nullptr)
        gShortcutPanel.window->SetScrollerValues(kShortcutKeyScroller, UiScale(total), UiScale(visible),
                                                 UiScale(gShortcutPanel.keyOffset));
    UpdateShortcutButtons();
}

// Walks the whole action table, adding up y for the rows that filter and collapsing leave over,
// and makes gadgets just for those in view. The total height is therefore known only at the end,
// unlike in DrawKeyList.
void DrawActionList() {
    cAIRequester* area = gShortcutPanel.actionArea;
    if (area == nullptr || gShortcutPanel.keys == nullptr) {
        UpdateShortcutButtons();
        return;
    }
    const int32_t visible = AreaHeight(area);
    const int32_t width = AreaWidth(kShortcutActionArea);
    // Filter and names are both turned to lower case, so the search ignores case. An empty filter
    // matches nothing and hides nothing.
    const cWString filter = LowerText(gShortcutPanel.filter);
    const uint32_t text = GetSchemeColor(kSchemeTextColor);
    cAIRequester::BeginUpdate(area);
    cAIRequester::RemoveAllGadgets(area);
    const cActionEntry* table = GetActionTable();
    int32_t y = 0;
    int32_t group = 0;
    bool expanded = false;
    bool headerDrawn = false;
    cWString previous;
    for (int32_t i = 0; table[i].name != nullptr; ++i) {
        cWString groupName;
        cWString item;
        const cWString label = RowLabel(table[i]);
        if (label.FindChar(u':') >= 0)
            SplitActionLabel(label, groupName, item);
        const bool itemMatches = !filter.IsEmpty() && LowerText(item).Find(filter) >= 0;
        const bool groupMatches = !filter.IsEmpty() && LowerText(groupName).Find(filter) >= 0;
        bool bound = false;
        // The key's whole list is compared with the one name, so "ToolLeft" marks the action
        // ToolLeft as bound, while "ToolLeft, ResetTool" marks neither of its two actions.
        for (int32_t k = 0; k < gShortcutPanel.keyCount && !bound; ++k)
            bound = gShortcutPanel.keys[k].actionList != nullptr &&
                    EqualsAsciiNoCase(gShortcutPanel.keys[k].actionList, table[i].name);
        // Groups are counted before the filter is applied, so a group keeps its number while
        // others are hidden; FirstRowOfGroup depends on that. The first row of a group holds the
        // expanded state for the whole group.
        if (i == 0 || groupName != previous) {
            ++group;
            expanded = table[i].expanded != 0;
            headerDrawn = false;
        }
        previous = groupName;
        // A match on the group name keeps all rows of the group, while a match on an item keeps
        // just that row.
        const bool hidden = !filter.IsEmpty() && !itemMatches && !groupMatches;
        if (hidden)
            continue;
        // The header waits for the first row that passes the filter, so a group without any match
        // shows no header. It counts as drawn and takes up height even when it is scrolled out of
        // view.
        if (!headerDrawn) {
            headerDrawn = true;
            if (y - gShortcutPanel.actionOffset + kShortcutRowHeight > 0 && y - gShortcutPanel.actionOffset < visible) {
                const int32_t top = y - gShortcutPanel.actionOffset;
                // The button's id is the bare group number and the name's id is
                // kShortcutGroupNameBase plus that number; OnActionListEvent accepts both. The
                // text "+" or "-" is what the button has when no icon can be loaded.
                area->AddButton(group, cIntRect{false, 0, top, kShortcutRowHeight, kShortcutRowHeight},
                                cWString(expanded ? u"-" : u"+"), 0);
                // The gadget receives a clone, so the icon returned by the theme is not handed
                // over to it.
                if (cRGBABlock* icon = LoadThemeIcon(expanded ? u"Uncollapsed02.dip" : u"Collapsed02.dip"))
                    cAIRequester::SetGadgetImage(area, group, cRGBABlock::Clone(icon), 0);
                // With a filter set, the row that brings up the header matched by its group or its
                // item, so the header takes the match colour. Without a filter both flags are
                // false and it takes the plain one.
                SetListText(
                    area, kShortcutGroupNameBase + group,
                    cIntRect{false, kShortcutRowHeight + 2, top, width - kShortcutRowHeight - 3, kShortcutRowHeight},
                    groupName, 0x1, groupMatches || itemMatches ? kMatchColor : text, false);
            }
            y += kRowPitch;
        }
        if (!expanded)
            continue;
        const int32_t top = y - gShortcutPanel.actionOffset;
        if (top + kShortcutRowHeight > 0 && top < visible) {
            // A filter match outranks the bound colour, so a bound action that matches is shown as
            // a match.
            const uint32_t color = itemMatches ? kMatchColor : bound ? kBoundColor : text;
            SetListText(
                area, kShortcutItemBase + i,
                cIntRect{false, kShortcutRowHeight + 2, top, width - kShortcutRowHeight - 3, kShortcutRowHeight}, item,
                0x1, color, i == gShortcutPanel.selectedAction);
        }
        y += kRowPitch;
    }
    cAIRequester::EndUpdate(area);
    // If the list became shorter, by a filter or a collapsed group, the offset may now lie past
    // its end. The list is then drawn again with the limited offset. The total y does not depend
    // on the offset, so the second pass finds nothing left to correct.
    const int32_t clamped = ClampOffset(gShortcutPanel.actionOffset, y, visible);
    if (clamped != gShortcutPanel.actionOffset) {
        gShortcutPanel.actionOffset = clamped;
        DrawActionList();
        return;
    }
    area->Redraw();
    if (gShortcutPanel.window != nullptr)
        gShortcutPanel.window->SetScrollerValues(kShortcutActionScroller, UiScale(y), UiScale(visible),
                                                 UiScale(gShortcutPanel.actionOffset));
    UpdateShortcutButtons();
}

// Replaces the key's list with the selected action, or appends to it when Ctrl is held. With
// "ToolLeft" on the key and ResetTool selected, a plain click leaves "ResetTool" and a Ctrl click
// leaves "ToolLeft, ResetTool". An empty list is replaced in both cases, so no leading comma
// arises.
void AssignShortcut() {
    if (gShortcutPanel.selectedAction < 0 || gShortcutPanel.selectedAction >= GetActionCount() ||
        gShortcutPanel.selectedKey < 0 || gShortcutPanel.selectedKey >= gShortcutPanel.keyCount)
        return;
    cKeyBinding& row = gShortcutPanel.keys[gShortcutPanel.selectedKey];
    const char* name = GetActionTable()[gShortcutPanel.selectedAction].name;
    // The new list is put together in a local string, so the row's old text is not read any more
    // once SetKeyRowList replaces it.
    std::string list = name;
    if ((GetInputState().lastModifiers & kKeyModifierCtrl) != 0 && row.actionList != nullptr &&
        row.actionList[0] != '\0') {
        if (std::strlen(row.actionList) > size_t(kMaxAppendLength))
            return;
        list = std::string(row.actionList) + ", " + name;
    }
    SetKeyRowList(row, list.c_str());
    // Both lists are redrawn, because the change alters the key's text and may alter which actions
    // count as bound.
    DrawKeyList();
    DrawActionList();
    ShowKeyInfo(gShortcutPanel.selectedKey);
}

// Works on the panel's copy, so the cleared rows take effect only when the panel ends without
// being cancelled.
void ClearAllShortcuts() {
    if (gShortcutPanel.keys != nullptr)
        ClearKeyTable(gShortcutPanel.keys);
    DrawKeyList();
    DrawActionList();
}

void ResetShortcutToDefault(int32_t row) {
    if (gShortcutPanel.keys == nullptr || row < 0 || row >= gShortcutPanel.keyCount)
        return;
    // The default is looked up by the key's name and not by its row number, so it does not depend
    // on the order of the default table.
    SetKeyRowList(gShortcutPanel.keys[row], FindDefaultKeyBinding(gShortcutPanel.keys[row].keyName));
    DrawKeyList();
    DrawActionList();
}

// Returns 0 to stay open, 1 to confirm and -1 to cancel. The first press of Escape or Enter just
// selects its row, so these keys can be given actions like any other; a second press while the row
// is still selected closes the panel.
int32_t SelectKeyFromEvent(const cWString& keyText, int32_t code, uint32_t modifiers) {
    const cWString name = MakeKeyName(code, keyText, modifiers);
    // Names that begin with "keyup" are dropped, so the release of a key does not count as a
    // second press of it.
    if (name.IsEmpty() || name.EqualsNoCase(cWString(u"keyup"), 5) || gShortcutPanel.keys == nullptr)
        return 0;
    int32_t found = -1;
    for (int32_t i = 0; i < gShortcutPanel.keyCount && found < 0; ++i)
        if (KeyNameText(gShortcutPanel.keys[i].keyName).EqualsNoCase(name))
            found = i;
    // Turning the wheel scrolls the lists, so it does not select the two wheel rows here; they can
    // still be picked with the pointer.
    if (found < 0 || name.EqualsNoCase(u"Wheel Up") || name.EqualsNoCase(u"Wheel Down"))
        return 0;
    // Has to be compared before selectedKey is overwritten, otherwise each press would look like a
    // repeated one.
    const bool again = found == gShortcutPanel.selectedKey;
    gShortcutPanel.selectedKey = found;
    CentreKey(found);
    if (again) {
        const cWString rowName = KeyNameText(gShortcutPanel.keys[found].keyName);
        if (rowName.EqualsNoCase(u"Escape"))
            return -1;
        if (rowName.EqualsNoCase(u"Enter"))
            return 1;
    }
    DrawKeyList();
    ShowKeyInfo(found);
    return 0;
}

// Looks for a key whose whole list is this one action, first below the selected row, then above
// it, and last at the selected row itself. The selection stays as it is when no key matches.
void SelectNextKeyOfAction(const char* name) {
    if (gShortcutPanel.keys == nullptr || name == nullptr)
        return;
    const auto matches = [name](int32_t i) {
        return gShortcutPanel.keys[i].actionList != nullptr &&
               EqualsAsciiNoCase(gShortcutPanel.keys[i].actionList, name);
    };
    int32_t found = -1;
    // With no selection, selectedKey is -1: this loop then starts at row 0 and covers the table,
    // and the loop after it starts at -2 and does not run.
    for (int32_t i = gShortcutPanel.selectedKey + 1; i < gShortcutPanel.keyCount && found < 0; ++i)
        if (matches(i))
            found = i;
    for (int32_t i = gShortcutPanel.selectedKey - 1; i >= 0 && found < 0; --i)
        if (matches(i))
            found = i;
    if (found < 0 && gShortcutPanel.selectedKey >= 0 && matches(gShortcutPanel.selectedKey))
        found = gShortcutPanel.selectedKey;
    if (found < 0)
        return;
    std::printf("Key Found = %s\n", gShortcutPanel.keys[found].keyName);
    gShortcutPanel.selectedKey = found;
    CentreKey(found);
    DrawKeyList();
}

// A menu closed without a choice falls into the default case and changes nothing.
void RunShortcutMenuItem(int32_t item) {
    if (gShortcutPanel.keys == nullptr)
        return;
    switch (item) {
    case kShortcutMenuLoad:
        // The file is read into the panel's copy, and the lists are redrawn only if that
        // succeeded.
        if (LoadKeyboardFile(gShortcutPanel.keys)) {
            DrawKeyList();
            DrawActionList();
        }
        break;
    case kShortcutMenuSave:
        SaveKeyboardFile(gShortcutPanel.keys);
        break;
    case kShortcutMenuExport:
        ExportList();
        break;
    case kShortcutMenuDefaults:
        ClearAllShortcuts();
        ResetKeyTableToDefaults(gShortcutPanel.keys);
        DrawKeyList();
        DrawActionList();
        break;
    case kShortcutMenuClear:
        ClearAllShortcuts();
        break;
    default:
        break;
    }
}

// Ids tell what was hit: group buttons and group names fold or unfold a group, item texts select
// an action. These act on release, while the key list acts on press.
int64_t OnActionListEvent(cAIRequester*, uint32_t code, void* data) {
    if (IsListDeletion(code))
        return 1;
    if (code == kEventWheel && data != nullptr) {
        // A positive value moves the list towards its start. Only the lower limit is applied here,
        // since DrawActionList corrects an offset past the end.
        gShortcutPanel.actionOffset -= kWheelStep * static_cast<cAIPointerEvent*>(data)->value;
        if (gShortcutPanel.actionOffset < 0)
            gShortcutPanel.actionOffset = 0;
        DrawActionList();
        return kWheelTaken;
    }
    if (code != kEventReleased || data == nullptr)
        return 0;
    const auto* event = static_cast<cAIPointerEvent*>(data);
    const int32_t id = event->gadget;
    if ((id >= 1 && id <= 99999) || (id >= kShortcutGroupNameBase + 1 && id <= 299999)) {
        // Button 3 and the group name with kShortcutGroupNameBase + 3 both lead to group 3, and
        // from there to its first row.
        const int32_t row = FirstRowOfGroup(id < kShortcutGroupNameBase ? id : id - kShortcutGroupNameBase);
        // The flag of the group's first row is the one DrawActionList reads, so flipping it there
        // folds or unfolds the whole group.
        if (row >= 0)
            GetActionTable()[row].expanded ^= 1;
        DrawKeyList();
        DrawActionList();
    } else if (id >= kShortcutItemBase && id <= 199999 && id - kShortcutItemBase < GetActionCount()) {
        gShortcutPanel.selectedAction = id - kShortcutItemBase;
        DrawActionList();
        const cActionEntry& action = GetActionTable()[gShortcutPanel.selectedAction];
        // A double click also moves the key selection to a key that has this action; a single
        // click leaves the key selection alone.
        if (event->doubleClick)
            SelectNextKeyOfAction(action.name);
        cWString info;
        // The field names the first key whose whole list is this action, followed by " - " and the
        // label. Without such a key it shows the label alone.
        for (int32_t k = 0; k < gShortcutPanel.keyCount; ++k) {
            if (gShortcutPanel.keys[k].actionList != nullptr &&
                EqualsAsciiNoCase(gShortcutPanel.keys[k].actionList, action.name)) {
                info = KeyNameText(gShortcutPanel.keys[k].keyName);
                break;
            }
        }
        if (!info.IsEmpty() && action.label != nullptr)
            info += u" - ";
        if (action.label != nullptr)
            info += *action.label;
        if (gShortcutPanel.window != nullptr)
            cAIRequester::SetStringGadgetText(gShortcutPanel.window, kShortcutInfo, info);
    }
    return 0;
}

// Selects the pressed row. Wheel events are not handled here; OnShortcutPanelEvent scrolls the key
// list for them.
int64_t OnKeyListEvent(cAIRequester* area, uint32_t code, void* data) {
    if (IsListDeletion(code))
        return 1;
    if (code != kEventPressed || data == nullptr)
        return 0;
    const auto* event = static_cast<cAIPointerEvent*>(data);
    // Row ids start at 1 for the names, so id 5 is row 4. An id outside both ranges leaves -1 and
    // is ignored.
    int32_t row = -1;
    if (event->gadget >= 1 && event->gadget <= 99999)
        row = event->gadget - 1;
    else if (event->gadget >= kShortcutItemBase && event->gadget <= 199999)
        row = event->gadget - kShortcutItemBase;
    if (row < 0 || row >= gShortcutPanel.keyCount)
        return 0;
    gShortcutPanel.selectedKey = row;
    // The row is selected before the menu opens, so the reset applies to the row that will be
    // shown as selected afterwards.
    if ((event->buttons & 2) != 0) {
        cAIMenu menu;
        menu.AddItem(PanelText(11019921), kResetItem, kMenuItemNoSplit, nullptr, nullptr);
        if (cAIMenu::PopupAtGadget(&menu, -1, kMenuAtPointer, area, event->gadget) == kResetItem)
            ResetShortcutToDefault(row);
    }
    DrawKeyList();
    ShowKeyInfo(row);
    return 0;
}

int64_t OnShortcutPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    // The type behind data depends on the event code, so the gadget id is read through the
    // matching record for each code. It stays 0 when data is null, and the branches that cast data
    // test the gadget first.
    int32_t gadget = 0;
    if (data != nullptr && (code == kEventPressed || code == kEventReleased))
        gadget = static_cast<cAIPointerEvent*>(data)->gadget;
    else if (data != nullptr && code == kEventTextChanged)
        gadget = static_cast<cStringChangeRecord*>(data)->gadget;
    else if (data != nullptr && (code == kEventScrolled || code == kEventScrolledTo))
        gadget = static_cast<cAIScrollEvent*>(data)->gadget;
    switch (code) {
    case kEventMade:
        // Stored as soon as the window reports itself made, so handlers that run before
        // CreateRequester returns already find it.
        gShortcutPanel.window = window;
        return 0;
    case kEventMayDelete:
        return 1;
    case kEventDestroyed:
        // Clearing all three together makes the draw functions, CloseWindow and ShowKeyInfo do
        // nothing once the window is gone.
        gShortcutPanel.window = nullptr;
        gShortcutPanel.keyArea = nullptr;
        gShortcutPanel.actionArea = nullptr;
        return 1;
    case kEventTextChanged:
        if (gadget == kShortcutFilter) {
            gShortcutPanel.filter = static_cast<cStringChangeRecord*>(data)->text;
            DrawActionList();
        }
        return 0;
    case kEventPressed:
        if (gadget == kShortcutFileMenu) {
            cAIMenu menu;
            menu.AddItem(PanelText(19905), kShortcutMenuLoad, kMenuItemNoSplit, nullptr, nullptr);
            menu.AddItem(PanelText(19906), kShortcutMenuSave, kMenuItemNoSplit, nullptr, nullptr);
            menu.AddSeparator();
            menu.AddItem(PanelText(19919), kShortcutMenuExport, kMenuItemNoSplit, nullptr, nullptr);
            menu.AddSeparator();
            menu.AddItem(PanelText(19904), kShortcutMenuDefaults, kMenuItemNoSplit, nullptr, nullptr);
            menu.AddSeparator();
            menu.AddItem(PanelText(19903), kShortcutMenuClear, kMenuItemNoSplit, nullptr, nullptr);
            RunShortcutMenuItem(cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, window, kShortcutFileMenu));
        }
        // The buttons report their release only when the press is taken.
        return 1;
    case kEventReleased:
        switch (gadget) {
        case kShortcutConfirm:
            CloseWindow();
            break;
        case kShortcutCancel:
            // Has to be set before the window closes, because OpenShortcutPanel reads it after the
            // modal loop ends. Confirm leaves it false.
            gShortcutPanel.cancelled = true;
            CloseWindow();
            break;
        case kShortcutAssign:
            if (!gShortcutPanel.assignDisabled)
                AssignShortcut();
            break;
        case kShortcutRemove:
            if (!gShortcutPanel.removeDisabled) {
                // A null list empties the row. removeDisabled is false only while the selected row
                // is valid and has a list, so the index needs no further test here.
                SetKeyRowList(gShortcutPanel.keys[gShortcutPanel.selectedKey], nullptr);
                DrawKeyList();
                DrawActionList();
            }
            break;
        case kShortcutFilter:
            gShortcutPanel.filter = cAIRequester::GetGadgetText(window, kShortcutFilter);
            DrawActionList();
            break;
        default:
            break;
        }
        return 0;
    case kEventScrolled:
    case kEventScrolledTo:
        if (gadget == kShortcutKeyScroller) {
            // The position comes back in interface units, the unit of the stored offsets, so
            // nothing is converted here.
            gShortcutPanel.keyOffset = static_cast<cAIScrollEvent*>(data)->unitsY;
            DrawKeyList();
        } else if (gadget == kShortcutActionScroller) {
            gShortcutPanel.actionOffset = static_cast<cAIScrollEvent*>(data)->unitsY;
            DrawActionList();
        }
        return 0;
    case kEventKey: {
        if (data == nullptr)
            return 0;
        const auto* typed = static_cast<cAITypedText*>(data);
        const int32_t result = SelectKeyFromEvent(typed->text, typed->keyCode, uint32_t(typed->modifiers));
        // Both results close the window, but only -1 marks the panel as cancelled.
        if (result == -1)
            gShortcutPanel.cancelled = true;
        if (result != 0)
            CloseWindow();
        return 1;
    }
    case kEventWheel:
        if (data == nullptr)
            return 0;
        gShortcutPanel.keyOffset -= kWheelStep * static_cast<cAIPointerEvent*>(data)->value;
        if (gShortcutPanel.keyOffset < 0)
            gShortcutPanel.keyOffset = 0;
        DrawKeyList();
        return kWheelTaken;
    default:
        return 0;
    }
}

bool BuildShortcutPanel() {
    // Done first, since the action list and the row numbers stored in selectedAction refer to this
    // table.
    RebuildActionTable();
    cAIRequester* window = CreateRequester(cIntRect{false, 0, 0, kShortcutWidth, kHeight}, kShortcutFlags,
                                           PanelText(19900), OnShortcutPanelEvent);
    if (window == nullptr)
        return false;
    gShortcutPanel.window = window;
    const cIntRect inner = window->GetRect(3);
    const int32_t left = inner.x;
    const int32_t top = inner.y;
    const int32_t right = inner.x + inner.width;
    const int32_t bottom = inner.y + inner.height;
    // The 43 units are the two scrollers of 17 and the three gaps of 3. With an inner width of
    // 943, 900 remain for the two lists, 450 each; the second argument pair names the number of
    // shares and which share is wanted.
    const int32_t keyWidth = SpreadRemainder(inner.width - 43, 2, 0);
    const int32_t actionWidth = SpreadRemainder(inner.width - 43, 2, 1);
    const int32_t keyScrollerX = left + keyWidth + 3;
    const int32_t actionX = keyScrollerX + kScrollerWidth + 3;
    const int32_t actionScrollerX = actionX + actionWidth + 3;
    const int32_t buttonY = bottom - kShortcutRowHeight;
    // The lower rows are placed upwards from the bottom edge, and the lists take what is left.
    // With top 0 and bottom 600, the buttons start at 583, the separator at 577, the assign row at
    // 558, and the lists run from 19 for 536 units.
    const int32_t separatorY = buttonY - 4 - 2;
    const int32_t rowY = separatorY - 2 - kShortcutRowHeight;
    const int32_t listY = top + kShortcutRowHeight + 2;
    const int32_t listHeight = rowY - 3 - listY;
    // Lines the filter field up with the action list: 20 is that list's scroller plus its gap. For
    // an inner width of 943 and left 0, both start at 473.
    const int32_t filterX = right - 20 - actionWidth;

    window->AddValueField(kShortcutFileMenu, cIntRect{false, left, top, 102, kShortcutRowHeight}, PanelText(19907));
    window->SetGadgetHelp(kShortcutFileMenu, PanelText(19914), cWString());
    window->AddTextAligned(101, cIntRect{false, left + 106, top, filterX - left - 110, kShortcutRowHeight},
                           PanelText(19909), 0x2);
    window->AddStringGadget(kShortcutFilter, cIntRect{false, filterX, top, actionWidth, kShortcutRowHeight},
                            gShortcutPanel.filter);
    gShortcutPanel.keyArea = window->AddAreaWithCallbacks(
        kShortcutKeyArea, cIntRect{false, left, listY, keyWidth, listHeight}, OnKeyListEvent, nullptr);
    // The scroller values are placeholders; DrawKeyList and DrawActionList set the real ones at
    // the end of this function.
    window->AddScroller(kShortcutKeyScroller, cIntRect{false, keyScrollerX, listY, kScrollerWidth, listHeight}, true, 1,
                        1, 0);
    gShortcutPanel.actionArea = window->AddAreaWithCallbacks(
        kShortcutActionArea, cIntRect{false, actionX, listY, actionWidth, listHeight}, OnActionListEvent, nullptr);
    window->AddScroller(kShortcutActionScroller, cIntRect{false, actionScrollerX, listY, kScrollerWidth, listHeight},
                        true, 1, 1, 0);
    for (cAIRequester* area : {gShortcutPanel.keyArea, gShortcutPanel.actionArea}) {
        if (area != nullptr) {
            area->mBackgroundColor = GetSchemeColor(kSchemeListBackground);
            area->mOwnBackground = true;
        }
    }
    window->AddActionButton(kShortcutAssign, cIntRect{false, left, rowY, 102, kShortcutRowHeight}, PanelText(19901));
    window->SetGadgetHelp(kShortcutAssign, PanelText(19912), cWString());
    window->AddActionButton(kShortcutRemove, cIntRect{false, left + 105, rowY, 102, kShortcutRowHeight},
                            PanelText(19902));
    window->SetGadgetHelp(kShortcutRemove, PanelText(19913), cWString());
    window->AddStringGadget(kShortcutInfo, cIntRect{false, left + 210, rowY, right - left - 210, kShortcutRowHeight},
                            cWString());
    cAIRequester::SetStringGadgetReadOnly(window, kShortcutInfo, true);
    window->SetGadgetHelp(kShortcutInfo, PanelText(19916), cWString());
    window->AddSeparator(25, 0, cIntRect{false, left, separatorY, inner.width, 2}, cWString());
    window->AddActionButton(kShortcutConfirm, cIntRect{false, right - 75 - 78, buttonY, 75, kShortcutRowHeight},
                            PanelText(1005));
    window->SetGadgetHelp(kShortcutConfirm, PanelText(19911), cWString());
    window->AddActionButton(kShortcutCancel, cIntRect{false, right - 75, buttonY, 75, kShortcutRowHeight},
                            PanelText(1006));
    window->SetGadgetHelp(kShortcutCancel, PanelText(19910), cWString());
    // The lists can be drawn only now, as they need the areas, scrollers and buttons created
    // above.
    DrawKeyList();
    DrawActionList();
    return true;
}

// Runs the panel from start to end and returns when it is closed. The keys pointer is set before
// the window is built and cleared last, so a second call in between returns at once.
void OpenShortcutPanel() {
    if (gShortcutPanel.keys != nullptr)
        return; // the panel is running already
    gShortcutPanel.keys = CopyKeyTable();
    if (gShortcutPanel.keys == nullptr) {
        nUI::WarningDefault();
        return;
    }
    // Counted once for the whole run, so whatever edits the copy must keep its number of rows.
    gShortcutPanel.keyCount = CountKeyRows(gShortcutPanel.keys);
    gShortcutPanel.selectedKey = -1;
    gShortcutPanel.selectedAction = -1;
    const int32_t shape = SetCursorShape(0);
    // False is the starting value, so only the Cancel button or a repeated Escape discards the
    // edits; any other way of ending the panel writes them back.
    gShortcutPanel.cancelled = false;
    if (BuildShortcutPanel() && gShortcutPanel.window != nullptr)
        cAIRequester::RunModal(gShortcutPanel.window, 0);
    // Covers the case that the window still exists after the loop. The pointers are then cleared
    // here as well, whether or not the destroyed event has done so.
    CloseWindow();
    gShortcutPanel.window = nullptr;
    gShortcutPanel.keyArea = nullptr;
    gShortcutPanel.actionArea = nullptr;
    if (!gShortcutPanel.cancelled) {
        // Rows with an empty list are written too; otherwise a shortcut removed in the panel would
        // stay in force.
        for (int32_t i = 0; i < gShortcutPanel.keyCount; ++i)
            SetKeyBinding(gShortcutPanel.keys[i].keyName, gShortcutPanel.keys[i].actionList);
        RedrawActionGadgets();
    }
    // Freed only after the write-back, which still reads key names and lists from the copy.
    FreeKeyTableCopy(gShortcutPanel.keys);
    gShortcutPanel.keys = nullptr;
    gShortcutPanel.keyCount = 0;
    SetCursorShape(shape);
}
