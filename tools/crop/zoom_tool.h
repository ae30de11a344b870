#pragma once
// The zoom tool (kind 1008): the current tool while a navigation shape ("zoomhand", "zoomin", "zoomout",
// "zoomrect") is in use. It paints nothing; its panel shows one line of help. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;

struct cZoomTool : cTool {
    cAIRequester* panel; // the open panel, or null
};

// A new zoom tool; null when memory runs out.
cTool* NewZoomTool();
// The tool when it is a zoom tool, else null.
cZoomTool* AsZoomTool(cTool* tool);
// Registers the factory of kind 1008.
void RegisterZoomTool();

// The zoom tool's panel: one line of help; an open panel is only raised.
void BuildZoomPanel(cZoomTool* tool);

// The gadget of the help line.
inline constexpr int32_t kZoomPanelHelp = 10;
