#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The texts the program shows for keys and their bindings: the display text of a key name, the labels of an action
// list, the key bound to an action, and what a key event would run. User-interface thread only.

// A key name of the key table as text.
cWString KeyNameText(const char* keyName);
// The display text of a key name: each modifier and named key ("ctrl", "shift", "Page Up", ...) is replaced by its
// localised text, found ignoring case at each position; every other character is kept as it is.
cWString FormatShortcutText(const cWString& keyName);
// The labels of the actions of a comma-separated list, joined by " + ". The items are found as RunActionList finds
// them (blanks after a comma skipped); an empty item or one that names no action is left out, so a list never shows
// an empty label. Empty for a null list or one that does not fit the dispatcher's buffer.
cWString FormatActionListText(const char* list);
// The key name of the first row of the key table whose whole list equals the text (case ignored), or an empty text.
// A key bound to several actions is not found for one of them.
cWString GetActionShortcuts(const cWString& text);
// The same search on 8-bit text (ASCII case ignored): the row's constant key name, or null.
const char* FindKeyOfActionList(const char* text);
// What a key event would run: empty for a release, a key without row or an unbound key; else the label of the action
// named by the whole bound list, or the list itself when no single action has that name.
cWString DescribeKeyEvent(const cWString& keyText, int32_t code, uint32_t modifiers);
