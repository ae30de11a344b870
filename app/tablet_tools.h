#pragma once
#include <cstdint>

struct cPenEvent;
class cToolSnapshot;

// The tool each tablet pen (each end of it) was last used with, one memory for scribbles layers and one for the
// others, kept in the configuration set from one run to the next.

// Reads sections "TabletTools" and "ScribblesTabletTools" with their numbered entries.
void LoadTabletTools();
// Writes both memories and empties them.
void SaveTabletTools();
// For a canvas sample: when the pen in use changed, remembers the current tool for the previous pen and brings back
// the tool of the new one (or a default tool for a pen seen the first time).
void ApplyTabletTool(const cPenEvent& event);

// Forgets the pen in use and the memory used last (the state at start).
void ResetTabletPen();

// Read access to the memories: the number of entries, and the identifier and snapshot of one entry.
int32_t GetTabletToolCount(bool scribbles);
int32_t GetTabletToolId(bool scribbles, int32_t index);
cToolSnapshot* GetTabletToolSnapshot(bool scribbles, int32_t index);
