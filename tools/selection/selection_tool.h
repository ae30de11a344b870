#pragma once
// The selection tool (kind 1005), as far as the area shapes need it: a polygon handed to FillPolygon is added to the
// current clip's selection, anti-aliased on its edges, as one undo step. The tool's variants, its settings and its
// panel come with the selection tools. User-interface thread only.
class cTool;

// A new selection tool with its slots; null when memory runs out. The caller owns it and sets its kind.
cTool* CreateSelectionTool();
// Registers the factory for kind 1005.
void RegisterSelectionTool();
