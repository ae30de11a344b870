#pragma once
// The path tool: a point parameter's motion path edited on the canvas, started from the "Edit Path" item of the
// parameter's path menu. While it runs the canvas overlay shows the path from its first key to its last and a handle
// at each key, the picked one emphasised. A press within 8 screen pixels of a key's handle picks that key (the
// nearest when several are that close), and dragging moves the key's point, so that the path runs through the new
// place; the key keeps its time. A drag that moved a key calls `moved` when its button is let go, once, so that the
// owner of the key list records the drag as one change. A press away from every key picks none. The second button ends the tool, as does
// any other canvas tool taking over. The information bar shows the title while it runs. User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

class cKeyList;

// Starts the tool on the point track of the key list, ending a run before it; false (and a run goes on) when the
// list has no point track of that id, false too when the tool could not start.
bool StartPathTool(cKeyList* keys, int32_t track, const std::string& title, std::function<void()> moved = {});
// True while the tool runs.
bool IsPathToolActive();
// While it runs: the key list and track it edits (null and 0 otherwise), and the key picked (-1 none).
cKeyList* GetPathToolKeyList();
int32_t GetPathToolTrack();
int32_t GetPathToolPickedKey();
// A point parameter goes away: the tool ends when it runs on the parameter's track.
void ForgetPathToolTrack(cKeyList* keys, int32_t track);
