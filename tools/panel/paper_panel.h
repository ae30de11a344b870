#pragma once
// The paper panel: the library of papers as a grid of grey thumbnails with their names, the collection chooser, and
// the paper settings Hardness, Size, Angle, Invert, FlipX and FlipY. Every change applies the paper at once. A press
// on a paper makes it current (applied on release); a press beyond the last paper offers "new paper from the current
// image"; the second button adds "delete" for the user's own papers. One panel in the program, its layout kept under
// the prefix "Paper-". User-interface thread only.
#include <cstdint>

class cAIRequester;
class cRGBABlock;
class cWStringList;

// Gadgets.
constexpr int32_t kPaperGridId = 5;
constexpr int32_t kPaperHardnessField = 10;
constexpr int32_t kPaperHardnessSteps = 12;
constexpr int32_t kPaperInvertToggle = 20;
constexpr int32_t kPaperScroller = 50;
constexpr int32_t kPaperScrollUp = 51;
constexpr int32_t kPaperScrollDown = 52;
constexpr int32_t kPaperSizeField = 60;
constexpr int32_t kPaperSizeSteps = 62;
constexpr int32_t kPaperFlipXToggle = 63;
constexpr int32_t kPaperAngleField = 65;
constexpr int32_t kPaperAngleDial = 67;
constexpr int32_t kPaperFlipYToggle = 68;
constexpr int32_t kPaperCollectionField = 70;

// Cell size of the grid, interface units.
constexpr int32_t kPaperCellWidth = 79;
constexpr int32_t kPaperCellHeight = 94;

// Creates the hidden panel when there is none (start-up and first show).
void CreatePaperPanel();
// The action OpenPaper: raises an open panel, opens a hidden one (or its bin), creates and opens a missing one.
void ShowPaperPanel();
// The action ClosePaper: hides the panel; false when there is none.
bool ClosePaperPanel();
// The end of the run: deletes the window.
void DeletePaperPanel();
cAIRequester* GetPaperPanel();
bool IsPaperPanelOpen();

// The gadgets, the grid image, its columns and rows.
void BuildPaperPanel(cAIRequester* panel);
// Redraws the grid from the scroll position into the image.
void DrawPaperGrid(int32_t scroll, cRGBABlock* image);
// The grid at the current scroll position with its scroller.
void RedrawPaperPanelGrid();
// The fields and toggles show the current settings.
void ShowPaperSettingsInPanel();
void ScrollPapersDown();
void ScrollPapersUp();
int32_t GetPaperPanelScroll();
int32_t GetPaperPanelColumns();
int32_t GetPaperPanelRows();
cRGBABlock* GetPaperGridImage();
// "All papers" first, then every collection of the list in order.
cWStringList ListPaperCollections();

// The panel reports its opening (128) and closing (129) to the listener (the Window menu's tick).
using tPaperPanelStateListener = void (*)(uint32_t event);
void SetPaperPanelStateListener(tPaperPanelStateListener listener);

// The window's event callback.
int64_t PaperPanelCallback(cAIRequester* panel, uint32_t code, void* data);
