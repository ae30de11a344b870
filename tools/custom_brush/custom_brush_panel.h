#pragma once
// The custom brush tool's options panel and its brush files.
#include <cstdint>

struct cCustomBrushTool;

// Puts the panel's and the brush files' bodies into the tool's slots (BuildPanel, LoadFile, SaveFile); the tool's
// constructors call it.
void FillCustomBrushPanelSlots(cCustomBrushTool* tool);
// Opens the panel, or raises it when it is open; with rebuild an open panel is made again.
void OpenCustomBrushPanel(cCustomBrushTool* tool, bool rebuild);
// Shows every setting in the open panel; nothing without a panel.
void RefreshCustomBrushPanel(cCustomBrushTool* tool);
// The panel's handle choice shows the tool's Handle mode; nothing without a panel.
void ShowCustomBrushHandleChoice(cCustomBrushTool* tool);
// Deletes the open panel (the tool is being freed).
void ReleaseCustomBrushPanel(cCustomBrushTool* tool);
