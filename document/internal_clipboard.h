#pragma once
#include <cstdint>

class cStoryboard;

// The program's own clipboard: one process-wide slot, apart from the system clipboard, holding whatever was copied
// last, tagged by a kind and owned through the free function given with it. A copy replaces (and frees) the previous
// content; a paste reads the content and leaves it in place. User-interface thread only.

// Kinds of content. 0: the slot is empty; 3 is never written.
constexpr int32_t kClipboardKindEmpty = 0;
// A cLayer holding a range copy of a layer's frames (layer_clipboard.h).
constexpr int32_t kClipboardKindImages = 1;
// A list of cLayer copies (layer_clipboard.h).
constexpr int32_t kClipboardKindLayers = 2;
// What the input mode of kind 4 copied: a key list of the active animation panel.
constexpr int32_t kClipboardKindInputMode = 4;
// Null data: exposure-sheet cells were copied; the exposure-sheet code holds the cells.
constexpr int32_t kClipboardKindSheetCells = 5;
// A cPointerArray of cStoryboard::cDrawing* that belong to no shot (their content names their document).
constexpr int32_t kClipboardKindStoryboardClips = 6;

// Releases the data and everything it owns; called with the data as stored (which may be null).
typedef void (*tClipboardFreeFunction)(void* data);

// Frees the previous content, then stores the new one. When the slot's record cannot be made the new data is freed
// with its own free function at once, the slot stays empty and the answer is false. A null free function is allowed
// for data that owns nothing.
bool SetClipboardData(int32_t kind, tClipboardFreeFunction freeFunction, void* data);
// Frees the content; the slot is empty afterwards.
void ClearClipboard();
// The data, or null when the slot is empty.
void* GetClipboardData();
// The kind, or kClipboardKindEmpty.
int32_t GetClipboardKind();

// A document is going away: storyboard clips of it on the clipboard are freed with it.
void ForgetStoryboardClips(cStoryboard* document);

// Test support: the next `count` record allocations fail.
void FailClipboardRecordsForTesting(int32_t count);
