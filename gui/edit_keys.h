#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The edit keys of the canvas and of lists, where no text field takes the keys: Ctrl+C copies, Ctrl+X cuts,
// Ctrl+A selects all and Delete deletes the selection of the current input mode; Ctrl+V pastes the program's
// clipboard. A key is named as the keyboard table names it ("ctrl c", "ctrl x", "ctrl v", "ctrl a", "del"); other
// modifiers make another key. User-interface thread only.

enum class eEditKey { kNone, kCopy, kCut, kPaste, kSelectAll, kDelete };

// The edit command of a key event (code, key text and modifiers as the toolkit's key routing passes them: Shift 2,
// Control 4, Alt 8, Cmd 16); kNone for releases and every other key.
eEditKey EditKeyOf(int32_t keyCode, const cWString& text, uint32_t modifiers);
// Runs the edit command of the key; false when it is no edit key or a pointer button is held (a drag in progress
// runs no command).
bool RunEditKey(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld);
// Pastes the program's clipboard by its kind; the document's clipboard installs it (default: nothing is pasted).
void SetEditPasteHook(void (*paste)());
