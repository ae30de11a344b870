#pragma once
// Docking bins: columns at the left or right edge of the main window into which the user drops dockable panels.
// Docked windows are stacked from top to bottom, share the bin's width and scroll together. A pinned bin stays
// expanded and takes room from the free area; an unpinned one is a thin strip that expands while the pointer rests
// on it and collapses again once the pointer has left. Section "ReqBin" keeps the bins, their sides and pin states;
// each docked window keeps its bin and order with its own layout.
#include <cstdint>

#include "foundation/pointer_array.h"

class cAIRequester;
class cRGBABlock;

class cAIReqBin {
public:
    // Sizes in units.
    static constexpr int32_t kExpandedWidth = 208;
    static constexpr int32_t kCollapsedWidth = 17;
    static constexpr int32_t kDockedWidth = 191;
    static constexpr int32_t kSideColumn = 17;
    // Gadget ids of the bin window.
    static constexpr int32_t kScrollerId = 1;
    static constexpr int32_t kPinId = 2;
    static constexpr int32_t kStripId = 3;
    static constexpr int32_t kAreaId = 4;
    // Hover timing (seconds) and travel (pixels); pixels per wheel notch.
    static constexpr double kHoverDelay = 0.42;
    static constexpr double kLeaveDelay = 0.2;
    static constexpr double kHoverTravel = 50.0;
    static constexpr int32_t kWheelStep = 20;

    cAIReqBin(int32_t id, int32_t side, bool pinned);
    virtual ~cAIReqBin();
    cAIReqBin(const cAIReqBin&) = delete;
    cAIReqBin& operator=(const cAIReqBin&) = delete;

    void Dock(cAIRequester* window);
    void Undock(cAIRequester* window);
    void Pin();
    void Unpin();
    void Expand(bool immediate);
    void Collapse(bool immediate);
    void OpenWindow();
    void CloseWindow();
    void Rebuild();
    void Relayout();
    void Lock();
    void Unlock();
    void LoadPosition();
    void SavePosition() const;
    // The pointer at a screen position; `immediate` for a press on the strip.
    void Hover(double x, double y, bool immediate);
    void AnimationStep();
    // Sum of the outer heights of the open docked windows, plus the drop gap.
    int32_t StackHeight() const;
    static int64_t EventCallback(cAIRequester* window, uint32_t code, void* data);

    int32_t id = 0;
    cAIRequester* window = nullptr;
    cPointerArray docked; // of cAIRequester*, top first, not owned
    int32_t scroll = 0;
    bool collapsed = false;
    bool dirty = false;
    int32_t lockCount = 0;
    int32_t dropIndex = 0;
    int32_t dropGap = 0;
    bool pinned = true;
    int32_t side = 0; // 0 left, 1 right
    bool animating = false;
    double lastTick = 0;
    double hoverStart = 0;
    double hoverX = 0;
    double hoverY = 0;
    double leaveStart = 0;

private:
    void ClearTimers();
    void PlaceStrip();
    void ExpandNow();
};

// Every bin, in creation order.
const cPointerArray& GetBins();
cAIReqBin* FindBinById(int32_t id);
// Reads [ReqBin]; without a saved count (or with a damaged one) the two default bins: 1 left pinned, 2 right
// unpinned.
void LoadBins();
void SaveBins();
void SetBinExists(int32_t id, bool exists);
void LockAllBins();
void UnlockAllBins();
void OpenAllBinWindows();
void RenumberBinOrder();
void SortBinContents();
void ClampAllBinScroll();
// True when the point lies over an open bin window; opens a gap there.
bool DragOverBins(cAIRequester* window, int32_t x, int32_t y);
void DropIntoBin(cAIRequester* window, int32_t x, int32_t y);
// Deletes every bin (its docked windows float where they were shown).
void DeleteAllBins();

// Event 145 to every window: true when an unfolded auto-hide window (an unpinned expanded bin, a docked unpinned panel
// that is open) answers by writing itself into the record (a cAIRequester* the event's data points to).
bool IsAutoHideWindowOpen();

// The clock the hover timers and the animation read (seconds); by default the wall clock.
void SetBinClock(double (*clock)());
// Whether the main window has the input focus (hover acts only then); by default always.
void SetBinFocusTest(bool (*test)());

// The picture of a folded strip: a horizontal run from the colour (0xRRGGBB) darkened by the scheme's light amount to
// the same colour lightened by it, one solid line per column; null when no pixels can be had.
cRGBABlock* MakeStripGradient(uint32_t base, int32_t width, int32_t height);

// Gives the toolkit's core the bins (called once at start; tests call it too).
void InstallBinSeams();
