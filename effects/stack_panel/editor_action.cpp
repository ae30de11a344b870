/*
 * Turns presses on gadgets into stored choices of a cParameterAction. Each CreateGadgets takes
 * gadget ids from the shared context; the button and icon editors keep theirs in entry order, so a
 * released gadget's id leads back to an entry index, and that index to a value in the parameter's
 * parallel value list. Those two kinds merely claim the press and store the choice on release,
 * while the menu editor opens its popup on the press and stores what comes back. RemoveGadgets has
 * to run before gadgets are created again, because the button lists are appended to.
 */
#include "effects/stack_panel/editor_action.h"

#include "effects/stack_panel/internal/editor_gadgets.h"
#include "gui/hierarchical_gui.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nEditorGadgets::Box;
using nEditorGadgets::Span;

namespace {

// The icon and menu editors compare whole entries with these marks, so "/" alone is layout while
// "On/Off" stays an ordinary entry. The plain button editors do not test for them.
const char16_t kActionRowBreak[] = u"/";
const char16_t kActionGap[] = u"-";

bool IsActionRowBreak(const cWString& entry) {
    return entry == cWString(kActionRowBreak);
}
bool IsActionGap(const cWString& entry) {
    return entry == cWString(kActionGap);
}

// Maps an entry index to the number stored in the parameter. Entries and values are separate lists
// matched by index, so an entry past the end of the values gives -1 instead of reading out of
// range. With values {4, 7}, entry 1 gives 7 and entry 2 gives -1.
int32_t ActionEntryValue(const cParameterAction* action, int32_t entry) {
    const cValueArray<int32_t>& values = action->EntryValues();
    return entry >= 0 && entry < values.Count() ? values[entry] : -1;
}

// Index of the id in the list, counting at most `limit` of its items; -1 when absent.
int32_t ActionEntryOfId(const cValueArray<int32_t>& ids, int32_t id, int32_t limit) {
    // -1 stands for "no gadget" both in events and in the id lists, where the icon editor stores
    // it for breaks and gaps. Without this test such an event would match the first of those
    // slots.
    if (id < 0)
        return -1;
    for (int32_t i = 0; i < ids.Count() && i < limit; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

} // namespace

// --- buttons ---

cParameterActionButtonsGUI::cParameterActionButtonsGUI(cGroupGUI* group, cParameterAction* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mAction(parameter) {}

cParameterActionButtonsGUI::~cParameterActionButtonsGUI() = default;

// The bounds check also covers the time before CreateGadgets and after RemoveGadgets, when the
// list is empty and each entry gives -1.
int32_t cParameterActionButtonsGUI::ButtonId(int32_t entry) const {
    return entry >= 0 && entry < mButtonIds.Count() ? mButtonIds[entry] : -1;
}

int32_t cParameterActionButtonsGUI::EntryOfButton(int32_t id) const {
    return ActionEntryOfId(mButtonIds, id, mButtonIds.Count());
}

void cParameterActionButtonsGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    // Comes first because Window() is read on the next line and again by later updates.
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y0 = context.Y();
    mSeparatorId = AddKeySeparator(context, 19);

    const cIntRect area = Span(context.Column(3), context.Column(5) - 4, y0 + 2, 17);
    const cWStringList& entries = mAction->Entries();
    const int32_t count = entries.Count();
    int32_t x = area.x;
    for (int32_t i = 0; i < count; ++i) {
        // The widths are asked for one by one and summed in x, so each button starts exactly where
        // the one before it ends.
        const int32_t width = SpreadRemainder(area.width, count, i);
        const int32_t id = context.GadgetId();
        // Appended once per entry, so that the position in mButtonIds equals the entry index.
        // EntryOfButton and RelabelButtons depend on this.
        mButtonIds.Append(id);
        // Moves the context on to the next id; otherwise the next gadget would be created with the
        // one just used.
        context.AddGadgetIds(1);
        window->AddStatButton(id, Box(x, area.y, width, area.height), cWString());
        window->SetGadgetHelp(id, HelpText(), cWString());
        window->SetGadgetLabelAlign(id, 0, entries[i]);
        x += width;
    }

    mLabelId = AddNameLabel(context, context.Column(0), y0 + 2, context.Column(3) - 4);
    context.AddY(19);
}

void cParameterActionButtonsGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    for (int32_t i = 0; i < mButtonIds.Count(); ++i)
        RemoveGadgetId(context, mButtonIds[i]);
    // Emptied so that a later CreateGadgets appends from position 0 again. Ids left over would
    // shift new buttons away from their entries.
    mButtonIds = cValueArray<int32_t>();
    RemoveGadgetId(context, mSeparatorId);
    // Adds the same 19 as CreateGadgets does.
    context.AddY(19);
}

// Writes the parameter's current entries onto the existing buttons. The loop stops at the shorter
// list, since the entries may have changed in number since the buttons were made; surplus buttons
// keep their old text and surplus entries get no button.
void cParameterActionButtonsGUI::RelabelButtons() {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    const cWStringList& entries = mAction->Entries();
    for (int32_t i = 0; i < mButtonIds.Count() && i < entries.Count(); ++i)
        if (mButtonIds[i] != -1)
            window->SetGadgetLabelAlign(mButtonIds[i], 0, entries[i]);
}

int32_t cParameterActionButtonsGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The buttons hold the press: taking it lets the toolkit follow it to its release.
    if (code == kEventGadgetDown && EntryOfButton(EventGadget(data)) >= 0)
        return 1;
    // Events other than a release, and releases on foreign gadgets, end up as -1 and go to the
    // base editor.
    const int32_t entry = code == kEventGadgetUp ? EntryOfButton(EventGadget(data)) : -1;
    if (entry < 0)
        return cSimpleParameterGUI<int>::HandleEvent(requester, code, data);
    // The value is stored before the update, so the labels are read from the parameter after it
    // has reacted to the choice.
    mAction->SetValueNoKey(ActionEntryValue(mAction, entry));
    Update(0);
    return 1;
}

void cParameterActionButtonsGUI::Update(int32_t reason) {
    (void)reason;
    RelabelButtons();
}

// --- exclusive toggle buttons ---

cParameterActionButtonsToggleExclusiveGUI::~cParameterActionButtonsToggleExclusiveGUI() = default;

// Works like the plain buttons up to the release, then compares the button's value with the
// current one before storing.
int32_t cParameterActionButtonsToggleExclusiveGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The buttons hold the press: taking it lets the toolkit follow it to its release.
    if (code == kEventGadgetDown && EntryOfButton(EventGadget(data)) >= 0)
        return 1;
    const int32_t entry = code == kEventGadgetUp ? EntryOfButton(EventGadget(data)) : -1;
    if (entry < 0)
        return cSimpleParameterGUI<int>::HandleEvent(requester, code, data);
    const int32_t value = ActionEntryValue(mAction, entry);
    // With 3 stored, releasing the button of value 3 stores -1, while releasing the one of value 5
    // stores 5.
    mAction->SetValueNoKey(mAction->Value() == value ? -1 : value);
    Update(0);
    return 1;
}

// Unlike the plain buttons, this also runs the base update, then refreshes labels and selection
// together.
void cParameterActionButtonsToggleExclusiveGUI::Update(int32_t reason) {
    cSimpleParameterGUI<int>::Update(reason);
    RelabelButtons();
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    const int32_t current = mAction->Value();
    // Each button is set either way, so the previously selected one is released in the same pass.
    // The match is by value, not by position.
    for (int32_t i = 0; i < mButtonIds.Count(); ++i)
        if (mButtonIds[i] != -1)
            cAIRequester::SelectGadget(window, mButtonIds[i], current == ActionEntryValue(mAction, i));
}

// --- icons ---

cParameterActionIconsGUI::cParameterActionIconsGUI(cGroupGUI* group, cParameterAction* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mAction(parameter) {}

cParameterActionIconsGUI::~cParameterActionIconsGUI() = default;

int32_t cParameterActionIconsGUI::ButtonId(int32_t entry) const {
    return entry >= 0 && entry < mButtonIds.Count() ? mButtonIds[entry] : -1;
}

// Works in two passes: the first measures the rows, because centring a row and sizing the
// separator need widths and a row count before any icon is placed.
void cParameterActionIconsGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y0 = context.Y();
    const cWStringList& entries = mAction->Entries();
    const int32_t count = entries.Count();

    // The width of each row: a gap counts 6, an icon 25.
    cValueArray<int32_t> rowWidths;
    // There is one row from the start, so an empty entry list still takes one row height. Entries
    // a, b, "/", c give widths {50, 25}, two rows and a height of 54.
    rowWidths.Append(0);
    for (int32_t i = 0; i < count; ++i) {
        if (IsActionRowBreak(entries[i]))
            rowWidths.Append(0);
        else
            rowWidths[rowWidths.Count() - 1] += IsActionGap(entries[i]) ? kGapWidth : kIconSize;
    }
    const int32_t rows = rowWidths.Count();

    mSeparatorId = AddKeySeparator(context, rows * kRowHeight);

    const int32_t left = context.Column(3);
    const int32_t areaWidth = context.Column(5) - 4 - left;
    mLabelId = AddNameLabel(context, context.Column(0), y0 + 2, left - 4);

    const cPointerArray& icons = mAction->EntryIcons();
    int32_t row = 0;
    // Half the unused width goes to the left. In an area 100 wide, a row of 50 starts 25 in and a
    // row of 25 starts 37 in, the half pixel being dropped.
    int32_t x = left + (areaWidth - rowWidths[0]) / 2;
    int32_t y = y0 + 2;
    for (int32_t i = 0; i < count; ++i) {
        // Each entry gets a slot, breaks and gaps included, and only icons overwrite the -1. This
        // keeps slot numbers equal to entry numbers.
        mButtonIds.Append(-1);
        if (IsActionRowBreak(entries[i])) {
            ++row;
            x = left + (areaWidth - rowWidths[row]) / 2;
            y += kRowHeight;
        } else if (IsActionGap(entries[i])) {
            x += kIconSize + kGapWidth;
        } else {
            const int32_t id = context.GadgetId();
            mButtonIds[i] = id;
            window->AddActionButton(id, Box(x, y, kIconSize, kIconSize), cWString());
            context.AddGadgetIds(1);
            // Icons are optional: the list may be empty, shorter than the entries or hold null,
            // and the button is then left without a picture. The gadget gets a clone, so the
            // parameter's own image stays available for the next time the row is built. The cast
            // requires the list to hold cRGBABlock pointers.
            if (icons.Count() > 0 && i < icons.Count() && icons[i] != nullptr)
                cAIRequester::SetGadgetImage(window, id, cRGBABlock::Clone(static_cast<const cRGBABlock*>(icons[i])),
                                             0);
            // The button has no caption, so the entry's text is given as its help instead.
            window->SetGadgetHelp(id, entries[i], cWString());
            x += kIconSize;
        }
    }
    context.AddY(rows * kRowHeight);
}

void cParameterActionIconsGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    for (int32_t i = 0; i < mButtonIds.Count(); ++i)
        RemoveGadgetId(context, mButtonIds[i]);
    mButtonIds = cValueArray<int32_t>();
    RemoveGadgetId(context, mSeparatorId);
}

// The search is limited to the number of values, so an icon whose entry has no value is not
// claimed and its events pass to the base editor.
int32_t cParameterActionIconsGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The icons hold the press: taking it lets the toolkit follow it to its release.
    if (code == kEventGadgetDown && ActionEntryOfId(mButtonIds, EventGadget(data), mAction->EntryValues().Count()) >= 0)
        return 1;
    const int32_t entry =
        code == kEventGadgetUp ? ActionEntryOfId(mButtonIds, EventGadget(data), mAction->EntryValues().Count()) : -1;
    if (entry < 0)
        return cSimpleParameterGUI<int>::HandleEvent(requester, code, data);
    // The parameter's change callback refreshes the editor.
    mAction->SetValueNoKey(ActionEntryValue(mAction, entry));
    return 1;
}

// --- menu ---

cParameterActionMenuGUI::cParameterActionMenuGUI(cGroupGUI* group, cParameterAction* parameter)
    : cSimpleParameterGUI<int>(group, parameter), mAction(parameter) {}

cParameterActionMenuGUI::~cParameterActionMenuGUI() = default;

// Needs no separate name label, as the field itself carries the parameter's name.
void cParameterActionMenuGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y0 = context.Y();
    mSeparatorId = AddKeySeparator(context, 19);
    mMenuFieldId = context.GadgetId();
    window->AddValueField(mMenuFieldId, Span(context.Column(3), context.Column(5) - 4, y0 + 2, 17), cWString());
    window->SetGadgetLabelAlign(mMenuFieldId, 1, Parameter()->Name());
    window->SetGadgetHelp(mMenuFieldId, HelpText(), cWString());
    context.AddGadgetIds(1);
    context.AddY(19);
}

void cParameterActionMenuGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mMenuFieldId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(19);
}

// Acts on the press, unlike the buttons. The test for a negative field id keeps events without a
// gadget from matching before the field exists.
int32_t cParameterActionMenuGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kEventGadgetDown || mMenuFieldId < 0 || EventGadget(data) != mMenuFieldId)
        return cSimpleParameterGUI<int>::HandleEvent(requester, code, data);
    // Labels are taken whole: a "/" inside a name or an entry divides nothing.
    cAIMenu menu;
    menu.AddItem(Parameter()->Name(), kTitleItem, kMenuItemDisabled | kMenuItemNoSplit, nullptr, nullptr);
    menu.AddSeparator();
    const cWStringList& entries = mAction->Entries();
    for (int32_t i = 0; i < entries.Count(); ++i) {
        // Both marks become separators but still use up their index. An item's id is therefore
        // always its entry index plus 10, and the value list needs a slot for the marks too.
        if (IsActionRowBreak(entries[i]) || IsActionGap(entries[i]))
            menu.AddSeparator();
        else
            menu.AddItem(entries[i], i + kFirstEntryItem, kMenuItemNoSplit, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(0);
    // Ids below 10 are the title or no choice, and store nothing. Id 12 stands for entry 2.
    if (chosen >= kFirstEntryItem) {
        mAction->SetValueNoKey(ActionEntryValue(mAction, chosen - kFirstEntryItem));
        Update(0);
    }
    // The press counts as handled even when the menu closes without a choice.
    return 1;
}

} // namespace nFilterStack
