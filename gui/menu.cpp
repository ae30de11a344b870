/*
 * Builds popup menus from a flat list of items whose labels spell their place as a path
 * ("File/Open"), and runs them in a modal loop. The list is turned into a tree on demand and
 * cached; adding or sorting items drops that cache. `PopupMenuTree` measures, draws and tracks one
 * level and calls itself for submenus, handing back a pointer into the caller's tree. An Escape
 * left in the typed text is the signal by which an inner level tells the outer ones, and the menu
 * bar, to stop. The menu bar gadget tracks the pointer over its titles and calls back for each
 * one, and the callback's receiver can open the title's menu through `PopupGadgetList`.
 */
#include "gui/menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/gadget_ops.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

// Added to an item's id to name the check box or radio gadget drawn in its row, so item 7 has
// gadget 10007. `DrawMenu` creates the gadget and `ApplyToggle` updates it, so both have to use
// the same offset.
constexpr int32_t kToggleIdOffset = 10000;
constexpr uint32_t kRedLabel = 0xFFFF0000;

// The copy belongs to the caller and is released with `delete[]`. A null name stays null, which
// marks an item without an action.
char* CopyName(const char* name) {
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// Folds A to Z only; other letters, accented ones included, compare by their code unit.
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Ordinal comparison ignoring ASCII case.
int32_t CompareNoCase(const cWString& a, const cWString& b) {
    const int32_t n = std::min(a.Length(), b.Length());
    for (int32_t i = 0; i < n; ++i) {
        const char16_t x = Lower(a[i]);
        const char16_t y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the common part is equal the shorter text sorts first, so "Open" comes before "Open
    // As".
    return a.Length() == b.Length() ? 0 : (a.Length() < b.Length() ? -1 : 1);
}

// `prefix` must hold at least `prefixLength` characters. A length of 0 matches every text, which
// is how the top level of `BuildLevel` takes in the whole list.
bool StartsWithNoCase(const cWString& text, const cWString& prefix, int32_t prefixLength) {
    if (text.Length() < prefixLength)
        return false;
    for (int32_t i = 0; i < prefixLength; ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

// Escaped slashes are stored as a different character, so they are not found here and do not split
// a label.
int32_t FindSlash(const cWString& text, int32_t from) {
    for (int32_t i = from; i < text.Length(); ++i) {
        if (text[i] == u'/')
            return i;
    }
    return -1;
}

// The submenu prefix of an item at a level (label up to and including its first '/' after the prefix), or -1 for a
// leaf.
int32_t SubmenuEnd(const cAIMenuItem& item, int32_t prefixLength) {
    if ((item.flags & kMenuItemNoSplit) != 0)
        return -1;
    // With "File/Open" and no prefix the slash is at 4 and the result is 5, the length of "File/".
    // With that prefix of 5 no further slash follows, so the item is a leaf.
    const int32_t slash = FindSlash(*item.label, prefixLength);
    return slash < 0 ? -1 : slash + 1;
}

// Makes one level in two passes that must group items alike: the first counts the entries, the
// second fills them. Only neighbouring items share a submenu: "File/Open", "File/Save", "Quit"
// give two entries, but with "Quit" in the middle there would be three, two of them named "File".
// The result owns its labels and action names, and is released with `FreeMenuTree`.
cAIMenuItem* BuildLevel(const cAIMenuItem* items, int32_t count, const cWString& prefix) {
    const int32_t prefixLength = prefix.Length();
    int32_t entries = 0;
    int32_t i = 0;
    while (i < count && StartsWithNoCase(*items[i].label, prefix, prefixLength)) {
        const int32_t end = SubmenuEnd(items[i], prefixLength);
        ++entries;
        if (end < 0) {
            ++i;
            continue;
        }
        const cWString sub(items[i].label->Text(), end);
        ++i;
        // A run is matched on the prefix alone, so an item with `kMenuItemNoSplit` that follows a
        // group and starts with its prefix joins that group.
        while (i < count && StartsWithNoCase(*items[i].label, sub, end))
            ++i;
    }
    // The extra, value-initialised element has a null label, which ends every walk over a level.
    auto* tree = new cAIMenuItem[entries + 1]();
    int32_t n = 0;
    i = 0;
    while (n < entries) {
        const cAIMenuItem& item = items[i];
        cAIMenuItem& entry = tree[n++];
        const int32_t end = SubmenuEnd(item, prefixLength);
        if (end < 0) {
            entry.label = new cWString(item.label->Text() + prefixLength, item.label->Length() - prefixLength);
            entry.actionName = CopyName(item.actionName);
            entry.id = item.id;
            entry.flags = item.flags;
            // The icon pointer is shared with the source item. Neither `FreeMenuTree` nor
            // `Destroy` deletes it, so it has to outlive the menu.
            entry.icon = item.icon;
            entry.checkColor = item.checkColor;
            ++i;
            continue;
        }
        const cWString sub(item.label->Text(), end);
        // Leaves out the slash: for "File/Open" with no prefix, `end` is 5 and the length is 5 - 1
        // - 0 = 4, "File".
        entry.label = new cWString(item.label->Text() + prefixLength, end - 1 - prefixLength);
        entry.id = kMenuSubmenuId;
        const int32_t first = i;
        ++i;
        while (i < count && StartsWithNoCase(*items[i].label, sub, end))
            ++i;
        // The recursion gets the same items, the first of the run included, with the longer
        // prefix. It ends because each level's prefix reaches past one more slash.
        entry.children = BuildLevel(items + first, i - first, sub);
    }
    return tree;
}

int32_t TreeCount(const cAIMenuItem* tree) {
    int32_t n = 0;
    while (tree[n].label != nullptr)
        ++n;
    return n;
}

// Walks depth first and appends to both arrays together, so entry i of `states` belongs to entry i
// of `ids`. A state is the mark bit as masked, narrowed to a byte, rather than a normalised 0 or
// 1.
void CollectTree(const cAIMenuItem* tree, cValueArray<int32_t>* ids, cValueArray<uint8_t>* states) {
    for (const cAIMenuItem* item = tree; item->label != nullptr; ++item) {
        if ((item->flags & (kMenuItemCheckBox | kMenuItemRadio)) != 0) {
            ids->Append(item->id);
            states->Append(uint8_t(item->flags & kMenuItemMarked));
        }
        if (item->children != nullptr)
            CollectTree(item->children, ids, states);
    }
}

// The label as shown: escaped slashes become '/' again.
cWString ShownLabel(const cWString& label) {
    cWString shown = label;
    char16_t* text = shown.ResizeBuffer(label.Length());
    for (int32_t i = 0; i < label.Length(); ++i)
        text[i] = label[i] == kMenuEscapedSlash ? u'/' : label[i];
    text[label.Length()] = 0;
    return shown;
}

// Only looks and does not take the text, so the same Escape can still be seen by each enclosing
// level.
bool TypedHoldsEscape() {
    const cWString& typed = GetInputState().typedText;
    for (int32_t i = 0; i < typed.Length(); ++i) {
        if (typed[i] == kEscape)
            return true;
    }
    return false;
}

// The measured layout of one popup.
struct cMenuLayout {
    // Lengths in this structure are pixels with the interface scale already applied. Rows fill a
    // column from top to bottom before the next one starts.
    int32_t count = 0;
    int32_t rowHeight = 0;
    // 0 when no item of this level has an icon; otherwise room is kept in every row, so that the
    // labels line up.
    int32_t iconColumn = 0;
    int32_t columnWidth = 0;
    int32_t inset = 0;
    int32_t rowsPerColumn = 0;
    int32_t columns = 1;
    int32_t width = 0;
    int32_t height = 0;
    // Both lists run parallel to the rows of the tree, one entry per item, with an empty shortcut
    // where there is none.
    std::vector<cWString> labels;
    std::vector<cWString> shortcuts;
};

// `rectY` counts from the top of the screen area, not in absolute coordinates. An example at scale
// 1 with 17-pixel rows, a 600-pixel screen and a menu at the pointer: 592 pixels are available, so
// 34 rows fit. 40 items then take (40 + 33) / 34 = 2 columns, and the height is 8 + 34 * 17 = 586.
void Measure(cAIMenuItem* tree, int32_t placement, int32_t rectY, int32_t rectHeight, int32_t screenHeight,
             cMenuLayout* layout) {
    const int32_t u = UiScale(1);
    const int32_t n = TreeCount(tree);
    layout->count = n;
    int32_t textWidth = 0;
    int32_t rowHeight = 17 * u;
    int32_t iconWidth = 0;
    bool anyIcon = false;
    for (int32_t i = 0; i < n; ++i) {
        cAIMenuItem& item = tree[i];
        layout->labels.push_back(ShownLabel(*item.label));
        cWString keys;
        // Action names are read as UTF-8 (code page 65001). Without the hook the menu simply shows
        // no shortcuts.
        if (item.actionName != nullptr && ToolkitSeams().getActionShortcuts != nullptr)
            keys = ToolkitSeams().getActionShortcuts(MultiByteToWString(item.actionName, 65001));
        layout->shortcuts.push_back(keys);
        const cWString& label = layout->labels.back();
        int32_t width = MeasureText(label.Text(), label.Length()) + 12 * u;
        // A shortcut takes precedence over the submenu arrow. `DrawMenu` decides in the same
        // order, so the room kept here fits what is drawn.
        if (!keys.IsEmpty())
            width += MeasureText(keys.Text(), keys.Length()) + 8 * u;
        else if (item.children != nullptr)
            width += 20 * u;
        textWidth = std::max(textWidth, width);
        if (item.icon != nullptr) {
            anyIcon = true;
            rowHeight = std::max(rowHeight, item.icon->Height() + 2 * u);
            iconWidth = std::max(iconWidth, item.icon->Width());
        }
    }
    layout->rowHeight = rowHeight;
    layout->iconColumn = anyIcon ? iconWidth + 2 * u + 3 * u : 0;
    layout->columnWidth = textWidth + 17 * u + 3 * u + layout->iconColumn;
    layout->inset = 4 * u;
    const int32_t inset = layout->inset;
    int32_t available = screenHeight - 2 * inset;
    const int32_t kind = placement & 0xFFFF;
    // A menu below or above a rectangle has only the space on that side: on a 600-pixel screen at
    // scale 1, a rectangle ending at 500 leaves 592 - 500 = 92 pixels, or 5 rows of 17. The other
    // placements use the full height.
    if (kind == kMenuBelow)
        available -= rectY + rectHeight;
    else if (kind == kMenuAbove)
        available = rectY - 2 * inset;
    // The space can be zero or negative for a rectangle at the screen's edge. At least one row per
    // column keeps the divisions here, in `RowOrigin` and in `RowAt` valid.
    layout->rowsPerColumn = std::max(1, available / rowHeight);
    layout->columns = std::max(1, (n + layout->rowsPerColumn - 1) / layout->rowsPerColumn);
    if (layout->columns == 1) {
        // Shrunk to the real number of rows, so that `RowAt` rejects points below the last item.
        layout->rowsPerColumn = std::max(1, n);
        layout->height = 2 * inset + n * rowHeight;
        layout->width = 2 * inset + layout->columnWidth;
    } else {
        layout->height = 2 * inset + layout->rowsPerColumn * rowHeight;
        layout->width = 2 * inset + layout->columns * layout->columnWidth + (layout->columns - 1) * 6 * u;
    }
}

// The distance from one column's left edge to the next, including the 6-unit gap that `Measure`
// adds between columns. Drawing and hit testing share it, so a change to the gap has to be made in
// both functions.
int32_t ColumnPitch(const cMenuLayout& layout) {
    return layout.columnWidth + 6 * UiScale(1);
}

// With 34 rows per column, index 36 falls in column 1, row 2; at scale 1 with 17-pixel rows its y
// is 4 + 2 * 17 = 38.
void RowOrigin(const cMenuLayout& layout, int32_t index, int32_t* x, int32_t* y) {
    const int32_t column = index / layout.rowsPerColumn;
    const int32_t row = index % layout.rowsPerColumn;
    *x = layout.inset + column * ColumnPitch(layout);
    *y = layout.inset + row * layout.rowHeight;
}

// The row at a window point, or -1. The border between the 1-unit edge and the inset counts to the first row and
// column, as integer division puts it there.
int32_t RowAt(const cMenuLayout& layout, int32_t x, int32_t y) {
    const int32_t u = UiScale(1);
    if (x < u || y < u || x >= layout.width - u || y >= layout.height - u)
        return -1;
    // The pitch includes the gap, so a point between two columns belongs to the column on its
    // left.
    const int32_t column = (x - layout.inset) / ColumnPitch(layout);
    const int32_t row = (y - layout.inset) / layout.rowHeight;
    if (column >= layout.columns || row >= layout.rowsPerColumn)
        return -1;
    const int32_t index = column * layout.rowsPerColumn + row;
    // The last column may be only partly filled, and the cells below its last item give -1.
    return index < layout.count ? index : -1;
}

bool Highlightable(const cAIMenuItem& item) {
    return item.id >= 0 && (item.flags & kMenuItemDisabled) == 0;
}

// Inverting twice restores the pixels, so the same call both sets and clears the highlight.
// Callers have to keep the calls paired; an odd one leaves the row inverted.
void InvertRow(cAIRequester* window, const cMenuLayout& layout, int32_t index) {
    const int32_t u = UiScale(1);
    int32_t x = 0;
    int32_t y = 0;
    RowOrigin(layout, index, &x, &y);
    const int32_t column = index / layout.rowsPerColumn;
    // Starts 4 units before the label, which leaves the toggle and most of the icon area as they
    // are. In the last column the highlight runs to just inside the window edge, in the others to
    // the end of the gap.
    const int32_t left = x + 28 * u + layout.iconColumn - 4 * u;
    const int32_t right = column == layout.columns - 1 ? layout.width - 2 * u - 1 : x + ColumnPitch(layout) - 1;
    window->mBackBuffer->InvertRect(left, y, right, y + layout.rowHeight - 1);
    window->FlushRect(left, y, right - left + 1, layout.rowHeight);
}

void DrawIcon(cRGBABlock* target, cRGBABlock* icon, int32_t x, int32_t y) {
    if (icon == nullptr)
        return;
    icon->BlendOnto(0, 0, target, x, y, icon->Width(), icon->Height(), 255);
}

void DrawMenu(cAIRequester* window, cAIMenuItem* tree, const cMenuLayout& layout) {
    const int32_t u = UiScale(1);
    cRGBABlock* image = window->mBackBuffer;
    const uint32_t background = window->mBackgroundColor != 0 ? window->mBackgroundColor : GetSchemeColor(0);
    window->FillInnerRect(0, 0, layout.width - 1, layout.height - 1, background);
    const int32_t ascent = GetTextRendererAscent();
    const int32_t descent = GetTextRendererDescent();
    for (int32_t c = 1; c < layout.columns; ++c) {
        // The gap is 6 units wide and starts at `c * pitch - 6u`. Two units are left free, then a
        // dark and a light line of one unit each follow, which leaves two free units on the right.
        const int32_t x = layout.inset + c * ColumnPitch(layout) - 6 * u + 2 * u;
        window->FillInnerRect(x, u, x + u - 1, layout.height - u - 1, 0xFF444444);
        window->FillInnerRect(x + u, u, x + 2 * u - 1, layout.height - u - 1, 0xFFCCCCCC);
    }
    for (int32_t i = 0; i < layout.count; ++i) {
        const cAIMenuItem& item = tree[i];
        int32_t x = 0;
        int32_t y = 0;
        RowOrigin(layout, i, &x, &y);
        const int32_t right = x + layout.columnWidth - 1;
        // A separator takes a full row, so the index arithmetic stays uniform, but it gets neither
        // text nor a toggle.
        if (item.id == kMenuSeparatorId) {
            const int32_t middle = y + layout.rowHeight / 2;
            window->FillInnerRect(x, middle - u, right, middle - 1, GetSchemeColor(kGadgetSeparatorDark));
            window->FillInnerRect(x, middle, right, middle + u - 1, GetSchemeColor(kGadgetSeparatorLight));
            continue;
        }
        // Centres the text by its ascent and descent: with a row of 17, ascent 10 and descent 3
        // the baseline is 12 pixels down, leaving 2 pixels above and 2 below.
        const int32_t baseline = y + (layout.rowHeight + ascent - descent) / 2;
        const int32_t textX = x + 28 * u + layout.iconColumn;
        const char16_t* label = layout.labels[size_t(i)].Text();
        const int32_t clipBottom = y + layout.rowHeight - 1;
        if ((item.flags & kMenuItemDisabled) != 0) {
            // The copy offset by one pixel has to come first, as the second text is drawn over it
            // to give the engraved look. A disabled item does not show the red label colour.
            DrawTextLine(label, image, ShiftColor(background, 84), textX + 1, baseline + 1, x, y, right, clipBottom);
            DrawTextLine(label, image, ShiftColor(background, -84), textX, baseline, x, y, right, clipBottom);
        } else {
            const uint32_t color = (item.flags & kMenuItemRed) != 0 ? kRedLabel : GetSchemeColor(kGadgetTextOutside);
            DrawTextLine(label, image, color, textX, baseline, x, y, right, clipBottom);
        }
        const cWString& keys = layout.shortcuts[size_t(i)];
        if (!keys.IsEmpty()) {
            const int32_t keysX = right - 4 * u - MeasureText(keys.Text(), keys.Length());
            DrawTextLine(keys.Text(), image, GetSchemeColor(kMenuShortcut), keysX, baseline, x, y, right, clipBottom);
        } else if (item.children != nullptr) {
            if (cRGBABlock* arrow = LoadThemeIcon(u"SystemPopupRight.dip"); arrow != nullptr)
                DrawIcon(image, arrow, right - arrow->Width(), y + (layout.rowHeight - arrow->Height()) / 2);
        }
        // The gadget has an empty label because the menu has drawn the text itself. If an item
        // carries both toggle flags it is a check box here and in `ApplyToggle`.
        if ((item.flags & (kMenuItemCheckBox | kMenuItemRadio)) != 0) {
            const int32_t id = item.id + kToggleIdOffset;
            const bool selected = (item.flags & kMenuItemMarked) != 0;
            if ((item.flags & kMenuItemCheckBox) != 0)
                window->AddToggleGadgetPx(id, x + 4 * u, y, 17 * u, layout.rowHeight - 1, cWString(), selected);
            else
                window->AddRadioButtonPx(id, x + 4 * u, y, 17 * u, layout.rowHeight - 1, cWString(), selected);
            if (item.checkColor != 0)
                window->SetGadgetColor(id, uint32_t(item.checkColor), 0);
        } else if ((item.flags & kMenuItemMarked) != 0) {
            // A mark on an item that is not a toggle is a plain picture, with no gadget behind it.
            if (cRGBABlock* check = LoadThemeIcon(u"SystemCheck.dip"); check != nullptr)
                DrawIcon(image, check, x + 4 * u, y + (layout.rowHeight - check->Height()) / 2);
        }
        if (item.icon != nullptr)
            DrawIcon(image, item.icon, x + 24 * u, y + (layout.rowHeight - item.icon->Height()) / 2);
    }
    window->FlushRect(0, 0, layout.width, layout.height);
}

// Applies a choice of a toggle entry: flips a check box, or selects a radio item in its run of consecutive radio
// items; the toggle gadgets follow.
void ApplyToggle(cAIRequester* window, cAIMenuItem* tree, int32_t count, int32_t index) {
    cAIMenuItem& item = tree[index];
    if ((item.flags & kMenuItemCheckBox) != 0) {
        // The change is made in the tree, not in the flat list of the menu, so `CollectItems`
        // finds it there after the popup has closed.
        item.flags ^= kMenuItemMarked;
        cAIRequester::SelectGadget(window, item.id + kToggleIdOffset, (item.flags & kMenuItemMarked) != 0);
        return;
    }
    // Any item that is not a radio item, such as a separator, ends the run. With two radio items,
    // a separator and two more, choosing index 3 changes only 3 and 4.
    int32_t first = index;
    while (first > 0 && (tree[first - 1].flags & kMenuItemRadio) != 0)
        --first;
    for (int32_t i = first; i < count && (tree[i].flags & kMenuItemRadio) != 0; ++i) {
        if (i == index)
            tree[i].flags |= kMenuItemMarked;
        else
            tree[i].flags &= ~kMenuItemMarked;
        cAIRequester::SelectGadget(window, tree[i].id + kToggleIdOffset, i == index);
    }
}

void CloseWindow(cAIRequester* window) {
    if (!IsRequesterValid(window))
        return;
    // `Delete` may already have destroyed the window. The second validity check keeps the object
    // from being deleted twice.
    if (cAIRequester::Delete(window) == 0 && IsRequesterValid(window))
        delete window;
}

} // namespace

// --- the menu ---

void cAIMenu::Init() {
    // Only resets the fields and releases nothing, so it suits a menu that owns nothing yet;
    // `Destroy` is the one for a filled menu.
    mItems = nullptr;
    mCount = 0;
    mLast = -1;
    mPathPrefix = cWString();
    mTree = nullptr;
}

// The tree has its own copies of labels and action names, so it and the flat list are released
// separately. Afterwards the menu is empty and can be filled again.
void cAIMenu::Destroy() {
    FreeMenuTree(mTree);
    mTree = nullptr;
    for (int32_t i = 0; i < mCount; ++i) {
        delete mItems[i].label;
        delete[] mItems[i].actionName;
    }
    delete[] mItems;
    mItems = nullptr;
    mCount = 0;
    mLast = -1;
    mPathPrefix = cWString();
}

int32_t cAIMenu::AddItem(const cWString& label, int32_t id, uint32_t flags, const char* actionName, cRGBABlock* icon) {
    return AddItemEx(label, id, flags, actionName, icon, 0);
}

int32_t cAIMenu::AddItemEx(const cWString& label, int32_t id, uint32_t flags, const char* actionName, cRGBABlock* icon,
                           int32_t checkColor) {
    cWString text = label;
    // Only the item's own label is escaped, not the path prefix: under "File/" the label "a/b"
    // becomes a single entry "a/b" inside "File".
    if ((flags & kMenuItemEscapeSlash) != 0) {
        char16_t* chars = text.ResizeBuffer(label.Length());
        for (int32_t i = 0; i < label.Length(); ++i)
            chars[i] = label[i] == u'/' ? kMenuEscapedSlash : label[i];
        chars[label.Length()] = 0;
    }
    // The array always ends in at least one all-zero item.
    auto* items = new cAIMenuItem[mCount + 2]();
    // The items are copied with their pointers, so ownership of labels and names moves to the new
    // array. That is why the old one is deleted without releasing what its items point to.
    for (int32_t i = 0; i < mCount; ++i)
        items[i] = mItems[i];
    delete[] mItems;
    mItems = items;
    cAIMenuItem& item = mItems[mCount];
    item.label = new cWString(mPathPrefix + text);
    item.labelColor = (flags & kMenuItemRed) != 0 ? kRedLabel : 0;
    item.id = id;
    item.actionName = CopyName(actionName);
    item.flags = flags;
    item.icon = icon;
    item.checkColor = checkColor;
    mLast = mCount++;
    // The cached tree no longer matches the list. Pointers that an earlier popup or `BuildTree`
    // returned become invalid here, and marks the user changed in the tree are lost with it.
    FreeMenuTree(mTree);
    mTree = nullptr;
    return 1;
}

// The empty label still receives the path prefix. Inside "File/" the separator is stored as
// "File/", which keeps it in that submenu's run instead of splitting the submenu in two.
void cAIMenu::AddSeparator() {
    AddItemEx(cWString(), kMenuSeparatorId, 0, nullptr, nullptr, 0);
}

// A name that itself contains a slash opens several levels, while `PopPath` closes one at a time.
void cAIMenu::PushPath(const cWString& name) {
    mPathPrefix = mPathPrefix + name + u"/";
}

// Drops the trailing slash, then everything back to the slash before it: "File/Recent/" becomes
// "File/", and "File/" becomes empty. An empty prefix stays empty.
void cAIMenu::PopPath() {
    int32_t length = mPathPrefix.Length();
    if (length > 0 && mPathPrefix[length - 1] == u'/')
        --length;
    while (length > 0 && mPathPrefix[length - 1] != u'/')
        --length;
    mPathPrefix = cWString(mPathPrefix.Text(), length);
}

void cAIMenu::AddItemsWhole(const cAIMenu& items) {
    for (int32_t i = 0; i < items.mCount; ++i) {
        const cAIMenuItem& item = items.mItems[i];
        if (item.id == kMenuSeparatorId) {
            AddSeparator();
            continue;
        }
        // Slashes in the copied labels must not open submenus. At the top level the no-split flag
        // does this; under a prefix it would also stop the prefix from splitting, so there the
        // label's own slashes are escaped instead.
        const uint32_t flags = (item.flags & ~(kMenuItemNoSplit | kMenuItemEscapeSlash)) |
                               (mPathPrefix.IsEmpty() ? kMenuItemNoSplit : kMenuItemEscapeSlash);
        AddItem(*item.label, item.id, flags, item.actionName, item.icon);
    }
}

// Flattens a tree back into path labels below the current prefix: an entry "File" with a child
// "Open" of id 3 and an offset of 100 becomes "File/Open" with id 103. Submenu entries are not
// added themselves, as `BuildLevel` makes them again from the paths.
void cAIMenu::AddTree(const cAIMenuItem* tree, int32_t idOffset) {
    if (tree == nullptr)
        return;
    for (const cAIMenuItem* item = tree; item->label != nullptr; ++item) {
        if (item->children != nullptr) {
            PushPath(*item->label);
            AddTree(item->children, idOffset);
            PopPath();
        } else {
            AddItemEx(*item->label, item->id + idOffset, item->flags, item->actionName, item->icon, item->checkColor);
        }
    }
}

void cAIMenu::Sort() {
    // Sorting by the full path brings items with the same submenu prefix together, so groups that
    // were scattered become one submenu. The sort is stable, so items with equal labels keep the
    // order in which they were added.
    std::stable_sort(mItems, mItems + mCount,
                     [](const cAIMenuItem& a, const cAIMenuItem& b) { return CompareNoCase(*a.label, *b.label) < 0; });
    FreeMenuTree(mTree);
    mTree = nullptr;
}

// The menu keeps ownership of the tree, and the pointer is good until the next added item, `Sort`
// or `Destroy`. An empty menu gives a tree holding just the terminator, which `PopupMenuTree`
// answers with null.
cAIMenuItem* cAIMenu::BuildTree() {
    if (mTree == nullptr)
        mTree = BuildLevel(mItems, mCount, cWString());
    return mTree;
}

void cAIMenu::CollectItems(cValueArray<int32_t>* ids, cValueArray<uint8_t>* states) {
    ids->Clear();
    states->Clear();
    // Reads the tree rather than the list, as that is where the user's toggles are kept.
    CollectTree(BuildTree(), ids, states);
}

int32_t cAIMenu::Popup(int32_t currentIndex) {
    const cAIMenuItem* chosen = PopupMenuTree(BuildTree(), currentIndex, kMenuAtPointer, 0, 0, 0, 0);
    // The popup can return a disabled item when the button is let go over it, so that case is
    // turned into "nothing chosen" here.
    if (chosen == nullptr || (chosen->flags & kMenuItemDisabled) != 0)
        return -1;
    return chosen->id;
}

int32_t cAIMenu::PopupAtRect(int32_t currentIndex, int32_t placement, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    const cAIMenuItem* chosen = PopupMenuTree(BuildTree(), currentIndex, placement, x, y, width, height);
    if (chosen == nullptr || (chosen->flags & kMenuItemDisabled) != 0)
        return -1;
    return chosen->id;
}

int32_t cAIMenu::PopupAtGadget(cAIMenu* menu, int32_t currentIndex, int32_t placement, cAIRequester* requester,
                               int32_t id) {
    if (menu == nullptr || requester == nullptr)
        return -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (requester->GetGadgetGeometry(id, &x, &y, &width, &height, true) == 0)
        return -1;
    // The gadget's rectangle is in its requester's frame: the menu is placed on the screen.
    requester->LocalToScreen(x, y, &x, &y);
    // One pixel more to the left and upward; right and bottom edges unchanged.
    return menu->PopupAtRect(currentIndex, placement, x - 1, y - 1, width + 1, height + 1);
}

// Expects the terminator with the null label, and releases submenus before the array that points
// to them.
void FreeMenuTree(cAIMenuItem* tree) {
    if (tree == nullptr)
        return;
    for (cAIMenuItem* item = tree; item->label != nullptr; ++item) {
        delete item->label;
        delete[] item->actionName;
        FreeMenuTree(item->children);
    }
    delete[] tree;
}

cAIMenuItem* PopupMenuTreeAtPointer(cAIMenuItem* tree, int32_t currentIndex) {
    cAIMenuItem* chosen = PopupMenuTree(tree, currentIndex, kMenuAtPointer, 0, 0, 0, 0);
    // A submenu entry itself can be the result after a right-button release, and it counts as no
    // choice here. A disabled entry is passed on as it is.
    if (chosen != nullptr && chosen->id == kMenuSubmenuId)
        return nullptr;
    return chosen;
}

// --- the popup engine ---

cAIMenuItem* PopupMenuTree(cAIMenuItem* tree, int32_t currentIndex, int32_t placement, int32_t rectX, int32_t rectY,
                           int32_t rectWidth, int32_t rectHeight) {
    // Answered before any window is made, so an empty menu leaves no trace on the screen.
    if (tree == nullptr || tree[0].label == nullptr)
        return nullptr;
    int32_t kind = placement & 0xFFFF;
    const bool closeOnClick = (placement & kMenuCloseOnClick) != 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    cMenuLayout layout;
    Measure(tree, placement, rectY - screenY, rectHeight, screenHeight, &layout);
    const int32_t n = layout.count;

    const int32_t level = GetFrontRequester() != nullptr ? GetFrontRequester()->mLevel - 1 : -2;
    cAIRequester* window = NewTopLevelRequester(layout.width, layout.height, cAIRequester::kNoTitleBar | 0x2, level);
    if (window == nullptr || window->mBackBuffer == nullptr) {
        CloseWindow(window);
        nBase::nUserInteraction::Error(nBase::nUserInteraction::LocalizedText(1000));
        return nullptr;
    }
    // The whole window is the menu's own drawing area.
    window->mInnerLeft = 0;
    window->mInnerTop = 0;
    window->mInnerWidth = layout.width;
    window->mInnerHeight = layout.height;

    int32_t pointerX = 0;
    int32_t pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    const int32_t right = screenX + screenWidth;
    const int32_t bottom = screenY + screenHeight;
    int32_t x = 0;
    if (kind == kMenuAtPointer || kind == kMenuAtPointerRelease) {
        // The menu starts one pixel left of the pointer. In the right half of the screen it flips
        // to the other side when it would not fit: on a 1920-pixel screen, a pointer at 1800 and a
        // width of 200 give x = 1600.
        x = pointerX - 1;
        if (x + layout.width > right && pointerX > screenX + screenWidth / 2)
            x = std::max(0, pointerX - layout.width);
    } else if (kind == kMenuRight) {
        x = rectX + rectWidth;
        // Flips to the left side when the right one lacks room and the left one has it. With a
        // rectangle at 1700, 150 wide, and a 200-pixel menu on a 1920-pixel screen, 2044 exceeds
        // 1920 and x becomes 1500. Changing `kind` as well makes deeper submenus open to the left
        // and moves the test for leaving the menu to the other edge.
        if (rectX + rectWidth - 6 + layout.width > right && layout.width < rectX) {
            x = rectX - layout.width;
            kind = kMenuLeft;
        }
    } else if (kind == kMenuLeft) {
        x = rectX - layout.width;
    } else {
        x = rectX;
    }
    // Clamping needs a lower bound that does not exceed the upper one. A menu wider than the
    // screen is left where it is and scrolled in the loop.
    if (layout.width < screenWidth)
        x = std::clamp(x, screenX, right - layout.width);
    int32_t y = 0;
    // Puts the middle of the current row under the pointer. With pointer 300, rows of 17, inset 4
    // and index 2, y is 300 - 8 - 34 - 4 = 254, and row 2 covers 292 to 308. Index -1 gives 305,
    // so the menu opens just below the pointer with nothing hovered.
    if (kind == kMenuAtPointer || kind == kMenuAtPointerRelease)
        y = pointerY - layout.rowHeight / 2 - std::min(n, currentIndex) * layout.rowHeight - layout.inset;
    else if (kind == kMenuBelow)
        y = rectY + rectHeight;
    else if (kind == kMenuAbove)
        y = rectY - layout.height;
    else
        y = rectY;
    y = layout.height > screenHeight ? screenY : std::clamp(y, screenY, bottom - layout.height);
    window->mX = x;
    window->mY = y;
    window->mShown = true;
    window->mOpen = true;
    DrawMenu(window, tree, layout);

    // Drops what was typed before the menu opened, so that an old Escape is not taken as a cancel
    // of this one.
    if (kind != kMenuAtPointer && kind != kMenuLeft && kind != kMenuRight)
        TakeTypedText();
    // The opening button: the left one unless only the right one is down.
    const int32_t openButton = GetHeldButtons() == 2 ? 2 : 1;
    // Relies on the numeric order of the placement constants: the kinds from `kMenuBelow` to
    // `kMenuLeft` are the ones with a parent rectangle.
    const bool rectPlacement = kind >= kMenuBelow && kind <= kMenuLeft;
    const int32_t startX = pointerX;
    const int32_t startY = pointerY;
    auto inRect = [&](int32_t px, int32_t py) {
        return px >= rectX && px < rectX + rectWidth && py >= rectY && py < rectY + rectHeight;
    };

    int32_t cursorSlot = 0;
    PushCursor(cursorSlot, 0);
    cAIMenuItem* result = nullptr;
    int32_t hovered = -1;
    double hoverSince = ToolkitNow();
    bool moved = false;
    double lastScroll = 0;
    // The loop is left by `break` only, so that closing the window and restoring the cursor below
    // happen on every way out.
    for (int32_t pass = 1;; ++pass) {
        int32_t code = kPollNothing;
        // While a submenu entry is hovered the wait is one tick at a time, so that its group opens once the pointer
        // has rested there, without another event.
        const bool submenuHovered = hovered >= 0 && tree[hovered].children != nullptr;
        // The first pass does not wait, so the row under the pointer is highlighted as soon as the
        // menu appears.
        if (pass > 1)
            code = PollInput(submenuHovered ? 11 : 1);
        if (!IsRequesterValid(window)) {
            // The window went away: the hovered row is the answer.
            window = nullptr;
            if (hovered >= 0)
                result = &tree[hovered];
            break;
        }
        if (code == kPollKey) {
            if (TypedHoldsEscape()) {
                TakeTypedText();
                // Puts the Escape back for the caller, so a submenu's parent closes as well. A
                // menu at the pointer is the outermost level and keeps it to itself.
                if (kind != kMenuAtPointer)
                    SetTypedChar(kEscape);
                break;
            }
            const cWString& typed = GetInputState().typedText;
            if (typed.Length() == 1 && typed[0] == u'g')
                window->Grab(0);
        }
        GetPointerPosition(pointerX, pointerY);
        // Stays set once the pointer has been 10 pixels away on either axis. It tells a click that
        // opened the menu from a drag to an item.
        if (std::abs(pointerX - startX) >= 10 || std::abs(pointerY - startY) >= 10)
            moved = true;
        const int32_t localX = pointerX - window->mX;
        const int32_t localY = pointerY - window->mY;
        const bool inside = localX >= 0 && localY >= 0 && localX < layout.width && localY < layout.height;

        // Hover.
        int32_t row = RowAt(layout, localX, localY);
        // Separators and disabled leaves do not count as hovered, but an entry with a submenu does
        // even when it cannot be highlighted, so that its group can open.
        if (row >= 0 && !Highlightable(tree[row]) && tree[row].children == nullptr)
            row = -1;
        if (row != hovered) {
            // The old row is inverted back under the same condition that inverted it, which keeps
            // the calls to `InvertRow` paired.
            if (hovered >= 0 && Highlightable(tree[hovered]))
                InvertRow(window, layout, hovered);
            hovered = row;
            hoverSince = ToolkitNow();
            if (hovered >= 0 && Highlightable(tree[hovered]))
                InvertRow(window, layout, hovered);
        }

        // Auto-scroll of a window that sticks out of the screen.
        if ((window->mX < screenX - 2 || window->mX + layout.width > right + 2) && ToolkitNow() - lastScroll >= 0.02) {
            lastScroll = ToolkitNow();
            // `k` is the column under the pointer. If that column reaches past the right edge the
            // window moves 10 pixels left, and if it starts before the left edge 10 pixels right,
            // at most once every 0.02 seconds.
            const int32_t k = (pointerX - window->mX - 2) / layout.columnWidth;
            // Moved through the requester, so the window is shown at its new place and what it uncovers repainted.
            if (window->mX + (k + 1) * layout.columnWidth > right - 5)
                window->MoveToUnclamped(window->mX - 10, window->mY, true);
            else if (window->mX + k * layout.columnWidth < screenX + 5)
                window->MoveToUnclamped(window->mX + 10, window->mY, true);
        }

        // Submenus.
        if (hovered >= 0 && tree[hovered].children != nullptr &&
            (ToolkitNow() - hoverSince >= 0.1 || (GetHeldButtons() & 1) != 0)) {
            int32_t rowX = 0;
            int32_t rowY = 0;
            RowOrigin(layout, hovered, &rowX, &rowY);
            // The parent rectangle passed on is the row grown by the inset on each side. The
            // submenu's own inset then cancels out, and its first row lines up with this one
            // unless the screen edge moves it.
            const int32_t subPlacement = kind == kMenuLeft ? kMenuLeft : kMenuRight;
            cAIMenuItem* chosen =
                PopupMenuTree(tree[hovered].children, -1, subPlacement, window->mX + rowX - layout.inset,
                              window->mY + rowY - layout.inset, layout.columnWidth + 2 * layout.inset,
                              layout.rowHeight + 2 * layout.inset);
            // A choice made in a submenu ends this level too and travels up unchanged.
            if (chosen != nullptr) {
                result = chosen;
                break;
            }
            // Without a choice, an Escape closes this level as well. If there is none, the pointer
            // has gone back towards this menu and tracking goes on, provided the window still
            // exists.
            if (TypedHoldsEscape())
                break;
            if (!IsRequesterValid(window)) {
                window = nullptr;
                break;
            }
            // Starts the delay again, so the submenu just left does not reopen at once while its
            // entry is still under the pointer, unless the left button is held.
            hoverSince = ToolkitNow();
            continue;
        }

        // Leaving towards the parent.
        if (rectPlacement && !inRect(pointerX, pointerY)) {
            // Closes the level only when the pointer leaves across the edge that faces the parent.
            // A menu on the right closes when the pointer is left of it and outside the parent's
            // row; leaving on the other sides keeps it open.
            bool beyond = false;
            if (kind == kMenuBelow)
                beyond = localY < 0;
            else if (kind == kMenuRight)
                beyond = localX < 0;
            else if (kind == kMenuLeft)
                beyond = localX >= layout.width;
            else if (kind == kMenuAbove)
                beyond = localY >= layout.height;
            if (beyond) {
                // No Escape is left here, so the parent keeps running. For the bar, this lets the
                // pointer slide to the next title.
                if (!closeOnClick)
                    break;
                if (hovered >= 0 && Highlightable(tree[hovered]))
                    InvertRow(window, layout, hovered);
                hovered = -1;
            }
        }

        if (kind == kMenuBelow && !inside && code == (openButton == 1 ? kPollLeftPressed : kPollRightPressed)) {
            // Waits for the buttons to come up, so that the rest of this click is not handled as a
            // new one by the caller.
            WaitButtonsReleased();
            SetTypedChar(kEscape);
            break;
        }

        const bool release = code == kPollLeftReleased || code == kPollRightReleased;
        // A menu at the pointer can also be answered by a fresh left click, not only by letting go
        // of the button that opened it.
        const bool press = kind == kMenuAtPointer && code == kPollLeftPressed;
        if (!release && !press)
            continue;
        const bool overRect = rectPlacement && inRect(pointerX, pointerY);
        // Events of the first three passes, or before the pointer has moved, do not choose
        // anything, so a quick opening click leaves the menu up.
        if (moved && inside && pass >= 4) {
            const int32_t index = RowAt(layout, localX, localY);
            if (index < 0) {
                SetTypedChar(kEscape);
                break;
            }
            cAIMenuItem& item = tree[index];
            const bool toggle = (item.flags & (kMenuItemCheckBox | kMenuItemRadio)) != 0;
            // An enabled toggle is the only kind of item that leaves the menu open after a choice;
            // the others end it below. A disabled item or separator is returned too, and callers
            // check for it.
            if (item.id < 0 || (item.flags & kMenuItemDisabled) != 0 || !toggle) {
                if (item.children != nullptr && item.id == kMenuSubmenuId && release && code == kPollRightReleased) {
                    // A quick release with the right button over a submenu entry.
                    result = &item;
                    SetTypedChar(kEscape);
                    break;
                }
                // Other clicks on a submenu entry are ignored, as its group opens by hovering.
                if (item.children != nullptr)
                    continue;
                SetTypedChar(kEscape);
                result = &item;
                break;
            }
            // A left click can arrive here as a press and then as a release. Acting on the release
            // alone keeps a check box from flipping twice.
            if (release)
                ApplyToggle(window, tree, n, index);
            continue;
        }
        // Letting go outside cancels the menu, but not over the parent rectangle, where the
        // opening click itself ends.
        if (moved && !inside && !overRect && pass >= 4) {
            if (kind != kMenuAtPointer)
                SetTypedChar(kEscape);
            break;
        }
        // With this flag a click without movement closes the menu and takes the row under the
        // pointer, if there is one.
        if (closeOnClick && (!moved || overRect)) {
            const int32_t index = RowAt(layout, localX, localY);
            if (index >= 0)
                result = &tree[index];
            break;
        }
    }
    CloseWindow(window);
    PopCursor(cursorSlot);
    // The outermost level clears the Escape it or a submenu left. The other placements leave it
    // for their caller, such as `TrackMenuBar`.
    if (kind == kMenuAtPointer)
        TakeTypedText();
    return result;
}

// --- the menu bar ---

namespace {

constexpr uint32_t kMenuBarLine = 0xFF505050;

void FreeMenuBar(cAIMenuBar* menuBar) {
    delete menuBar;
}

// The press handler: the left button tracks the bar; a right press goes on to the standard handling.
int32_t PressMenuBar(cAIRequester* requester, cAIButton* gadget, int32_t argument, cAIRequester*) {
    if (argument != 1)
        return 0;
    TrackMenuBar(requester, gadget);
    return 1;
}

// The text start of each title and its text width, in gadget-relative pixels.
void TitlePositions(const cAIMenuBar& bar, std::vector<int32_t>* starts, std::vector<int32_t>* widths) {
    // At scale 1, titles 30 and 40 pixels wide start at 6 and 6 + 30 + 16 = 52. The 16 pixels are
    // split as 8 on each side of the boundary; unlike the first margin they do not follow the
    // interface scale.
    int32_t x = UiScale(6);
    for (int32_t i = 0; i < bar.mTitles.Count(); ++i) {
        const cWString& label = bar.mTitles[i].label;
        const int32_t width = MeasureText(label.Text(), label.Length());
        starts->push_back(x);
        widths->push_back(width);
        x += width + 16;
    }
}

} // namespace

cAIButton* NewMenuBarGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                            const cWStringList& titles, int32_t (*callback)(cAIRequester*, cAIButton*),
                            bool underline) {
    // A duplicate id is refused, so an existing gadget keeps its place.
    if (requester == nullptr || requester->HasGadget(id))
        return nullptr;
    // Gives the button code the function that deletes a menu bar; it is set before any bar is
    // attached to a gadget.
    cAIButton::sFreeMenuBar = FreeMenuBar;
    cAIButton* gadget = requester->AddButtonPx(id, x, y, width, height, cWString(), 0x108);
    if (gadget == nullptr)
        return nullptr;
    gadget->mKind = cAIButton::kKindMenuBar;
    auto* bar = new cAIMenuBar();
    bar->mUnderline = underline;
    for (int32_t i = 0; i < titles.Count(); ++i) {
        cAIMenuBarTitle title;
        title.label = titles[i];
        title.value = i;
        bar->mTitles.Append(title);
    }
    gadget->mMenuBar = bar;
    gadget->mMenuBarCallback = callback;
    // The press goes to `PressMenuBar`, which starts the tracking. The function in `callback` is
    // called from there, once a title is under the pointer.
    gadget->mUserCallback = PressMenuBar;
    DrawMenuBar(requester, gadget);
    return gadget;
}

// Does nothing while the requester is not open or has no image.
void DrawMenuBar(cAIRequester* requester, cAIButton* gadget) {
    if (requester == nullptr || gadget == nullptr || gadget->mMenuBar == nullptr || !requester->mOpen ||
        requester->mBackBuffer == nullptr)
        return;
    const cAIMenuBar& bar = *gadget->mMenuBar;
    const int32_t u = UiScale(1);
    cRGBABlock* image = requester->mBackBuffer;
    const uint32_t background = requester->GetGadgetBackground(gadget);
    const cRGBAPixel fill = ArgbPixel(background);
    image->FillRect(gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2, &fill);
    if (bar.mUnderline) {
        const cRGBAPixel line = ArgbPixel(kMenuBarLine);
        image->FillRect(gadget->mX1, gadget->mY2 - u + 1, gadget->mX2, gadget->mY2, &line);
    }
    std::vector<int32_t> starts;
    std::vector<int32_t> widths;
    TitlePositions(bar, &starts, &widths);
    const int32_t height = gadget->mY2 - gadget->mY1 + 1;
    const int32_t baseline = gadget->mY1 + (height + GetTextRendererAscent() - GetTextRendererDescent()) / 2;
    for (int32_t i = 0; i < bar.mTitles.Count(); ++i) {
        DrawTextLine(bar.mTitles[i].label.Text(), image, GetSchemeColor(kGadgetTextOutside),
                     gadget->mX1 + starts[size_t(i)], baseline, gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2);
    }
    // -1 stands for no current title. The highlight is not undone by a second inversion, as the
    // background is filled anew on each call.
    if (bar.mCurrent >= 0 && bar.mCurrent < bar.mTitles.Count()) {
        const int32_t i = bar.mCurrent;
        const int32_t before = i == 0 ? UiScale(6) : 8;
        // Limited to the gadget, as the titles can be wider than the bar; a title entirely outside
        // gets no highlight. With a start of 52 and a width of 40 it covers 44 to 100 relative to
        // the gadget.
        const int32_t left = std::max(gadget->mX1, gadget->mX1 + starts[size_t(i)] - before);
        const int32_t right = std::min(gadget->mX2, gadget->mX1 + starts[size_t(i)] + widths[size_t(i)] + 8);
        if (left <= right)
            image->InvertRect(left, gadget->mY1, right, gadget->mY2);
    }
    requester->FlushGadget(gadget);
}

int32_t TrackMenuBar(cAIRequester* requester, cAIButton* gadget) {
    if (requester == nullptr || gadget == nullptr || gadget->mMenuBar == nullptr)
        return 0;
    if ((GetHeldButtons() & 1) == 0)
        return 0;
    // Kept so that the gadget can be recognised after the callback, which may close the requester
    // or replace the gadget.
    const int32_t serial = gadget->mSerial;
    const int32_t id = gadget->mId;
    int32_t result = 0;
    for (;;) {
        int32_t pointerX = 0;
        int32_t pointerY = 0;
        GetPointerPosition(pointerX, pointerY);
        int32_t localX = 0;
        int32_t localY = 0;
        cAIRequester::ScreenToLocalInt(requester, pointerX, pointerY, &localX, &localY);
        if (localY < gadget->mY1 || localY > gadget->mY2)
            break;
        cAIMenuBar& bar = *gadget->mMenuBar;
        std::vector<int32_t> starts;
        std::vector<int32_t> widths;
        TitlePositions(bar, &starts, &widths);
        int32_t title = -1;
        for (int32_t i = 0; i < bar.mTitles.Count(); ++i) {
            // The areas of neighbouring titles touch: with starts of 6 and 52 and a first width of
            // 30, the first ends at 6 + 30 + 8 = 44 and the second begins at 52 - 8 = 44. The
            // first one also takes the margin at the left edge.
            const int32_t left = gadget->mX1 + (i == 0 ? 0 : starts[size_t(i)] - 8);
            const int32_t end = gadget->mX1 + starts[size_t(i)] + widths[size_t(i)] + 8;
            if (localX >= left && localX < end)
                title = i;
        }
        if (title >= 0) {
            // The current title and its screen rectangle have to be in place before the callback,
            // because `SendMenuBarEvent` reports the title and `PopupGadgetList` places the menu
            // by the rectangle.
            bar.mCurrent = title;
            DrawMenuBar(requester, gadget);
            const int32_t before = title == 0 ? UiScale(6) : 8;
            // `pointerX - localX` is the screen position of the requester's local origin, which
            // turns the gadget's coordinates into screen ones.
            bar.mX = pointerX - localX + gadget->mX1 + starts[size_t(title)] - before;
            bar.mY = pointerY - localY + gadget->mY1;
            bar.mWidth = widths[size_t(title)] + before + 8;
            bar.mHeight = gadget->mY2 - gadget->mY1 + 1;
            if (gadget->mMenuBarCallback != nullptr)
                result = gadget->mMenuBarCallback(requester, gadget);
            // After this check fails neither the requester nor the gadget may be touched, so the
            // function returns without clearing the highlight.
            if (!IsRequesterValid(requester) || cAIRequester::FindGadgetBySerial(requester, serial) != gadget ||
                cAIRequester::FindGadget(requester, id) != gadget)
                return result;
            if (result != 0)
                break;
            // An Escape from the popup, or a space, ends the tracking. Without one the loop goes
            // on and opens the menu of the title now under the pointer.
            const cWString typed = GetInputState().typedText;
            bool stop = false;
            for (int32_t i = 0; i < typed.Length(); ++i)
                stop = stop || typed[i] == kEscape || typed[i] == u' ';
            if (stop)
                break;
        }
        const int32_t code = PollInput(1);
        if (code == kPollLeftReleased && title < 0)
            break;
        if (code == kPollLeftReleased && (GetHeldButtons() & 1) == 0 && title >= 0 && result == 0) {
            // The button was let go over a title without a choice: the bar stays with no current title.
            break;
        }
    }
    gadget->mMenuBar->mCurrent = -1;
    DrawMenuBar(requester, gadget);
    return result;
}

namespace {

// The event handler's answer becomes the tracking result, and any value other than 0 ends the
// tracking.
int32_t SendMenuBarEvent(cAIRequester* requester, cAIButton* gadget) {
    cAIMenuBarEvent event;
    event.gadget = gadget->mId;
    event.title = gadget->mMenuBar != nullptr ? gadget->mMenuBar->mCurrent : -1;
    return int32_t(requester->SendEvent(kMenuBarEvent, &event));
}

} // namespace

// Returns 1 on success and 0 on failure. In an inner area 400 pixels wide, a bar at x 10 with a
// width of 500 is cut to 390.
int32_t cAIRequester::AddMenuBarPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   const cWStringList& titles, bool underline) {
    // The bar ends inside the inner area.
    if (x + width - 1 > mInnerWidth - 1)
        width = mInnerWidth - x;
    return NewMenuBarGadget(this, id, x, y, width, height, titles, SendMenuBarEvent, underline) != nullptr ? 1 : 0;
}

int32_t cAIRequester::AddMenuBarRect(int32_t id, const cIntRect& rect, const cWStringList& titles, bool underline) {
    const int32_t made = AddMenuBarPx(id, UiScale(rect.x), UiScale(rect.y), UiScale(rect.width), UiScale(rect.height),
                                      titles, underline);
    // The result is the other way round from `AddMenuBarPx`: 0 means success here.
    return made != 0 ? 0 : kGadgetOpNull;
}

// Uses the rectangle that `TrackMenuBar` stored for the current title, so it belongs in the
// handling of the menu bar event. The tree stays the caller's.
int32_t cAIRequester::PopupGadgetList(int32_t id, cAIMenuItem* tree) {
    cAIButton* gadget = FindGadget(this, id);
    if (gadget == nullptr || gadget->mMenuBar == nullptr || tree == nullptr)
        return -1;
    const cAIMenuBar& bar = *gadget->mMenuBar;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, nullptr, &screenHeight);
    // Opens towards the larger part of the screen: at y 700 with height 20 on a 1080-pixel screen,
    // 710 exceeds 540 and the menu goes above.
    const int32_t placement = bar.mY + bar.mHeight / 2 > screenHeight / 2 ? kMenuAbove : kMenuBelow;
    const cAIMenuItem* chosen = PopupMenuTree(tree, -1, placement, bar.mX, bar.mY, bar.mWidth, bar.mHeight);
    if (chosen == nullptr || (chosen->flags & kMenuItemDisabled) != 0)
        return -1;
    return chosen->id;
}

// --- popups for other parts ---

int32_t PopupStringGadgetMenu(cAIRequester* requester, const cStringMenuItem* items, int32_t count) {
    cAIMenu menu;
    for (int32_t i = 0; i < count; ++i)
        menu.AddItem(items[i].label, items[i].id, items[i].disabled ? kMenuItemDisabled : 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    // 0 means nothing was chosen, so an item with id 0 cannot be told apart from a cancel.
    return chosen < 0 ? 0 : chosen;
}

int32_t PopupNameList(const cWStringList& names, const cPointerArray& icons, int32_t checked) {
    cAIMenu menu;
    for (int32_t i = 0; i < names.Count(); ++i) {
        // Names may contain slashes and are shown whole. The ids are the list positions, so the
        // result is an index into `names`, or -1.
        const uint32_t flags = kMenuItemNoSplit | (i == checked ? kMenuItemMarked : 0);
        // The icon list may be shorter than the list of names; the remaining entries have none.
        auto* icon = i < icons.Count() ? static_cast<cRGBABlock*>(icons[i]) : nullptr;
        menu.AddItem(names[i], i, flags, nullptr, icon);
    }
    return menu.Popup(checked);
}
