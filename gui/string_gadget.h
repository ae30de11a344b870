#pragma once
// Editing of one-line text fields: the active field's keys, activation, ending an entry with a reason, pointer
// selection, the clipboard and undo, numeric stepping and shortening a text to a width.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIButton;
class cAIRequester;
struct cInputEvent;

// Reasons an entry ends with; they reach the requester's input handler and the end reason of event 201.
inline constexpr int32_t kEntryEndLeft = 0;
inline constexpr int32_t kEntryEndEnter = 4;
inline constexpr int32_t kEntryEndTab = 5;
inline constexpr int32_t kEntryEndBackTab = 8;
inline constexpr int32_t kEntryEndEscape = 11;

// Answers of EditStringGadget.
inline constexpr int32_t kEditKeep = 0;
inline constexpr int32_t kEditEnter = 1;
inline constexpr int32_t kEditTab = 2;
inline constexpr int32_t kEditEscape = -1;

// The x that activates a field with the caret at its end.
inline constexpr int32_t kCaretAtEnd = 1000000;

// Event 106: the text of a field being edited changed; the owner may rewrite text and caret.
struct cStringChangeRecord {
    int32_t gadget = 0;
    cWString text;
    int32_t position = 0;
    bool finish = false;
};

// Ends the entry of the field with a reason; the answer is that of whoever was told (0 without gadget or requester).
int64_t EndStringGadgetEdit(cAIButton* gadget, cAIRequester* requester, int32_t reason);
// Ends the entry of whatever field is active with reason 0.
void EndActiveStringGadgetEdit();
// Forgets the active field when it belongs to this requester, telling nobody (the requester is going away).
void DropStringGadgetEdit(cAIRequester* requester);

// Runs after every change of a field's text: the change callback, caret repair, listeners, redraw.
void StringGadgetChanged(cAIRequester* requester, cAIButton* gadget);

// A left press on a text field: activates it, or places the caret and drags a selection in the active one.
void ClickInActiveStringGadget(cAIButton* gadget, cAIRequester* requester);
// Feeds one key event of the queue to the active field and ends or moves the entry as the key asks; answers 0.
int32_t RouteKeyToStringGadget(cAIRequester* requester, cAIButton* gadget, const cInputEvent& event);
// Redraws the active field (the caret blinks).
void RedrawActiveStringGadget();

// Adds or subtracts one unit of the last decimal place (ten with big) to a numeric text; true when it changed.
bool StepNumericText(cAIRequester* requester, cAIButton* gadget, bool big, bool down);
bool StepNumericTextUp(cAIRequester* requester, cAIButton* gadget, bool big);
bool StepNumericTextDown(cAIRequester* requester, cAIButton* gadget, bool big);

// Shortens the text ("abcdef" -> "abcd." -> "abc." ...) until it fits the width in the interface font; false when
// even the shortest form is too wide.
bool TrimTextToWidth(cWString& text, int32_t width);

// Edits the field with typed text and a key: 0 keep editing, 1 Enter, 2 Tab, -1 Escape.
int32_t EditStringGadget(const cWString& text, cAIButton* gadget, cAIRequester* requester, int32_t keyCode,
                         int32_t modifiers);
// Makes the field active with the caret under x (pixels from the gadget's left edge; kCaretAtEnd for the end).
void ActivateStringGadgetAt(cAIButton* gadget, cAIRequester* requester, int32_t x);
// The field's context menu (undo, cut, copy, paste, delete, select all): the answer of the chosen edit, 0 when
// cancelled.
int32_t StringGadgetContextMenu(cAIRequester* requester, cAIButton* gadget);

// The one undo copy shared by all fields.
const cWString& GetStringGadgetUndoText();
void SetStringGadgetUndoText(const cWString& text);

// The context menu is popped up through a hook (menus come later; without one the context menu answers 0): it shows
// the items at the pointer and answers the chosen identifier, 0 when cancelled. A disabled item has identifier 255.
inline constexpr int32_t kDisabledMenuItem = 255;
struct cStringMenuItem {
    int32_t id = 0;
    cWString label;
    bool disabled = false;
};
using tStringMenuHook = int32_t (*)(cAIRequester* requester, const cStringMenuItem* items, int32_t count);
void SetStringGadgetMenuHook(tStringMenuHook hook);
