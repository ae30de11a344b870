#pragma once
// The event handler of the position tool's options panel. The panel's user data is the paint context whose current
// tool (the position tool) owns the panel. Each event writes the settings with the panel's limits, rewrites the fields
// and refreshes the canvas: with the tool's preview after a release, without it after a step. The handler answers 1
// to every event. User-interface thread only.
#include <cstdint>

class cAIMenu;
class cAIRequester;
struct cPositionTool;

int64_t PositionToolPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// The popup of gadget 71 (Flip), 76 (AAType) or 101 (ApplyTo): one item per value, the value as its id, in the panel's
// order, the current value's item marked. The index of the marked item, or -1 for any other gadget (menu left empty).
int32_t BuildPositionChoiceMenu(const cPositionTool* tool, int32_t gadget, cAIMenu* menu);

// An angle brought into 0 (included) to 360 (excluded) by whole turns: 360 gives 0, -1 gives 359. A value that is not
// finite gives 0.
double WrapPositionAngle(double degrees);

class cPaintContext;
// The tool's BuildPanel: the panel of the context's position tool opened in the tools panel's area with the context as
// its user data, laid out and filled; an open one is only raised.
void BuildPositionPanel(cPaintContext* ctx);
