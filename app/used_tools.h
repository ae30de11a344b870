#pragma once
// The used-tools history: the tool states the user painted with (tool, pen colours, paper, custom blend matrix), most
// recent first, at most kUsedToolsLimit of them, so that "PreviousUsedTool" can go back to the state before. A state
// already in the history moves to the front instead of being recorded twice. Only tools that can be compared and
// copied are recorded. User-interface thread only.
#include <cstdint>

class cRGBABlock;
class cToolSnapshot;

constexpr int32_t kUsedToolsLimit = 64;

// Records the current state, with a copy of the icon when one is given.
void PushUsedToolState(const cRGBABlock* icon);
// The main panel's history button: records the current state, then the icon of the most recent state (owned by the
// history); null when the history is empty.
cRGBABlock* GetUsedToolIcon();
// The action "PreviousUsedTool": records the current state, then makes the one used before it current.
void SelectPreviousUsedTool();
// The main panel's history button: records the current state, then shows the recorded states' icons followed by the
// icon that empties the history (after a question) at the pointer; the chosen state becomes current. Nothing on a
// Scribbles layer.
void PopupUsedTools();
// The number of states recorded, and the state at a position (0 the most recent); null outside the history.
int32_t GetUsedToolCount();
cToolSnapshot* GetUsedToolAt(int32_t index);
// The identifier of the most recent state, 0 when the history is empty.
int32_t GetFirstUsedToolId();
// Frees every state (the end of the run).
void FreeUsedToolsHistory();
