#pragma once
// The tool bin: the second face of the tools panel, a scrolling grid of the presets of the current tool's kind. Each
// cell shows a preset's icon (or its dab mask); the cell after the last preset is the empty "add" cell. A left click on
// a preset makes it the current tool (on release, over the preset under the pointer then); a left click on the empty
// cell stores a copy of the current tool; the right button opens the context menu of the preset or of the empty cell.
// User-interface thread only.
#include <cstdint>

class cAIMenu;
class cAIRequester;
class cRGBABlock;
class cTool;

inline constexpr int32_t kToolBinGrid = 2000;
inline constexpr int32_t kToolBinScroller = 2001;
// Cells are square, in interface units; the bin's area height when it opens.
inline constexpr int32_t kToolBinCellSize = 34;
inline constexpr int32_t kToolBinHeight = 170;

// The context menu's entries.
inline constexpr int32_t kToolBinAddCurrent = 0;
inline constexpr int32_t kToolBinUsePreset = 1;
inline constexpr int32_t kToolBinSwapPreset = 2;
inline constexpr int32_t kToolBinRemovePreset = 4;
inline constexpr int32_t kToolBinLoadFile = 5;
inline constexpr int32_t kToolBinExportPreset = 7;
inline constexpr int32_t kToolBinReloadDefaults = 8;

// Opens the tools panel on the bin of the current kind.
void OpenToolBin();
// A picture of the tool, owned by the caller: the tool's own icon, else a black image of its dab mask's shape; null
// when it has neither.
cRGBABlock* GetToolIconImage(cTool* tool);
// Builds the grid and its scroller in the bin's window.
void BuildToolBin(cAIRequester* window);
// Redraws the grid while the bin is shown.
void RefreshToolBin();
void UpdateToolBinScroller(cAIRequester* window);
// Draws the visible cells from the preset (the first shown) into the image; highlight is a preset index, -1 none.
void DrawToolBinGrid(cTool* first, cRGBABlock* image, int32_t highlight);
void DrawToolBinCell(cTool* tool, cRGBABlock* image, int32_t cell, bool highlighted);
int64_t ToolBinEvent(cAIRequester* window, uint32_t code, void* data);

// The menu of the right button over preset n (a preset of the current kind) or, with null, over the empty cell.
void BuildToolBinMenu(cAIMenu& menu, cTool* preset);
// Runs a menu choice for preset index n (any index for the empty cell's entries).
void RunToolBinChoice(int32_t choice, int32_t n);

// The bin's window while it is shown, else null; the presets counted when the grid was last built; the columns; the
// index of the first preset shown; the grid image.
cAIRequester* GetToolBinWindow();
int32_t GetToolBinCount();
int32_t GetToolBinColumns();
int32_t GetToolBinFirst();
const cRGBABlock* GetToolBinImage();
// The preset index under a point of the grid gadget (pixels from its top-left corner).
int32_t ToolBinIndexAt(int32_t x, int32_t y);
// The folder of the chooser that loads tools from files: read from section "ToolsBin" at start-up, written at the end.
void CreateToolsBinBrowser();
void SaveToolsBinBrowser();
// Frees the grid image (the end of the run, and between tests).
void FreeToolBin();
