#pragma once
// The key-list editor window: a small window on an animation key list showing its tracks, one row each, with the
// track's name, its number of keys and the times of its first keys. The window's events go to the owner's event
// function; the owner keeps the list alive while the window is open and deletes the window before the list.
// User-interface thread only.
#include <cstdint>

class cAIRequester;
class cKeyList;

// Rows shown at most; further tracks are left out.
inline constexpr int32_t kKeyListEditorRows = 16;
// The first row's gadget identifier; row i is kKeyListEditorFirstRow + i.
inline constexpr int32_t kKeyListEditorFirstRow = 10;

using tKeyListEditorEvents = int64_t (*)(cAIRequester* window, uint32_t code, void* data);

// Makes the window at (x, top) in interface units on the list (null: no rows), not yet open. The display flags are
// kept with the window; its layout is the same for every flag. The rows follow the list's changes while the window
// is open (through the list's change hook, when the list has none of its own). Null when the window cannot be made.
cAIRequester* OpenKeyListEditor(int32_t x, int32_t top, cKeyList* list, int32_t flags, tKeyListEditorEvents events);
// Writes the rows afresh from the list.
void RefreshKeyListEditor(cAIRequester* window, cKeyList* list);
