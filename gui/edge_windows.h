#pragma once
// Windows attached to an edge of the main window's drawing area instead of floating: the docking bins at the left
// and right, docked panels, and the window that fills what is left in maximise mode. They are kept in one list
// sorted by order; each takes its rectangle from the room the earlier ones leave free, and hears of a new one
// through event 111 (a cAILayoutRect of its new inner rectangle, the free area as its bounds).
#include <cstdint>

class cAIRequester;

// Edges.
inline constexpr int32_t kEdgeTop = 1;
inline constexpr int32_t kEdgeBottom = 2;
inline constexpr int32_t kEdgeLeft = 4;
inline constexpr int32_t kEdgeRight = 8;
inline constexpr int32_t kEdgeFill = 16;

// One entry of the list; the list owns its entries, not the windows.
struct cAIEdgeWindow {
    cAIEdgeWindow* next = nullptr;
    cAIEdgeWindow* prev = nullptr;
    cAIRequester* window = nullptr;
    int32_t order = 0;
    int32_t edge = 0;
};

using tAIEdgeCallback = int64_t (*)(cAIRequester* requester, uint32_t code, void* data);

// Size in units; 0 takes the free extent less 2 units.
cAIRequester* CreateEdgeWindow(int32_t edge, int32_t key, int32_t width, int32_t height, tAIEdgeCallback callback);
// `extra` is added to the creation flags and passed as the creation options (bit 0x1: no open event at creation).
cAIRequester* CreateEdgeWindowEx(int32_t edge, int32_t key, int32_t width, int32_t height, tAIEdgeCallback callback,
                                 uint32_t extra);
// Unlinks and frees the window's entry, lays the others out again, and lets the maximise mode fill the free area.
void RemoveEdgeWindow(cAIRequester* window);
// The window's new key (no edge group is added), re-sorted, laid out again.
void SetEdgeWindowOrder(cAIRequester* window, int32_t key);
void RelayoutEdgeWindows();
// Free area left by the open entries before `entry` (all of them for null); false once quitting was requested.
// An open window takes its room from the free area while it stands at the docked level (0x10000) or behind it; one
// brought above that level (an unpinned panel unfolded over the canvas) is still placed along its edge but leaves the
// free area to the windows after it.
inline constexpr int32_t kDockedLevel = 0x10000;
bool GetEdgeFreeArea(const cAIEdgeWindow* entry, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// Free area left by every open entry (of a run of entries with one edge and one group, only the last counts).
bool GetFreeMainArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// Docked windows as the program's panels ask for them: a window along the edge (1 top, 2 bottom, 4 left, 8 right)
// with its thickness in units (width at the left and right, height at the top and bottom; 0 = the free extent),
// placed in the list by order (lower orders are laid out first and span the edge's whole length), the list laid out
// again. `flags` as for CreateEdgeWindowEx.
cAIRequester* CreateDockedRequester(int32_t edge, int32_t order, int32_t width, int32_t height,
                                    tAIEdgeCallback callback, uint32_t flags);
// Re-inserts a docked window with a new order (its edge's group kept as at creation) and lays the list out again.
void SetDockedRequesterOrder(cAIRequester* window, int32_t order);
// The entry's free area: what the windows laid out before it leave; false without an entry.
bool GetDockedRequesterFreeArea(const cAIRequester* window, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void SuspendEdgeLayout();
// Does not lay out by itself.
void ResumeEdgeLayout();
bool IsEdgeLayoutSuspended();
// The window's entry, or null.
cAIEdgeWindow* FindEdgeWindow(const cAIRequester* window);
// The list's first entry (lowest order), or null.
cAIEdgeWindow* GetFirstEdgeWindow();

// The main area the edges are laid out in; by default the screen surface (at least 320 x 240). The program gives
// the area between its menus along the top and its info bar.
using tEdgeMainArea = void (*)(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void SetEdgeMainAreaHook(tEdgeMainArea hook);

// Gives the toolkit's core the relayout and the removal (called once at start; tests call it too).
void InstallEdgeWindowSeams();
// Frees every entry, the suspend count back to 0 (tests).
void ResetEdgeWindows();
