#pragma once
#include <cstdint>

#include "foundation/wide_string.h"
#include "foundation/geometry.h"

class cAIRequester;
class cMultiProject;
class cRGBABlock;
class cXSheetGadget3;
class cXSheetSourcesGadget3;
struct cXSheetSelection;
struct cXSheetSource;

// The exposure-sheet panel of the current clip: the grid of cells (cXSheetGadget3) at the left and the grid of sources
// (cXSheetSourcesGadget3) at the right, a splitter between them, each with a tool bar above and a detail area below.
// The layer panel shows it in its x-sheet tab: it attaches the single panel to its content window and lets go of it
// when the tab or the window goes. User-interface thread only.

// Gadget ids of the panel window.
namespace nXSheetPanelIds {
inline constexpr int32_t kSplitter = 998;
inline constexpr int32_t kSheetGrid = 1000;
inline constexpr int32_t kNewLayer = 1001;
inline constexpr int32_t kDeleteLayer = 1002;
inline constexpr int32_t kSheetSeparator = 1003;
inline constexpr int32_t kAddTween = 1004;
inline constexpr int32_t kAddTweens = 1005;
inline constexpr int32_t kRemoveTweens = 1006;
inline constexpr int32_t kRemoveTween = 1007;
inline constexpr int32_t kReverse = 1008;
inline constexpr int32_t kShuffle = 1009;
inline constexpr int32_t kCut = 1010;
inline constexpr int32_t kCopy = 1011;
inline constexpr int32_t kPaste = 1012;
inline constexpr int32_t kSheetRightSeparator = 1013;
inline constexpr int32_t kShowXSheetOnly = 1014;
inline constexpr int32_t kSheetThumbnails = 1015;
inline constexpr int32_t kDefaultSourceLabel = 1016;
inline constexpr int32_t kDefaultSource = 1017;
inline constexpr int32_t kSourceGrid = 2000;
inline constexpr int32_t kAddSource = 2001;
inline constexpr int32_t kRemoveSource = 2002;
inline constexpr int32_t kCopySourceFrames = 2003;
inline constexpr int32_t kSourceSeparator = 2004;
inline constexpr int32_t kSourceThumbnails = 2005;
inline constexpr int32_t kSourceNameLabel = 2006;
inline constexpr int32_t kSourceName = 2007;
inline constexpr int32_t kSourceNameEntry = 2008;
inline constexpr int32_t kSourceTypeLabel = 2009;
inline constexpr int32_t kSourceType = 2010;
inline constexpr int32_t kSourceLayerLabel = 2011;
inline constexpr int32_t kSourceLayer = 2012;
inline constexpr int32_t kSourceClipLabel = 2013;
inline constexpr int32_t kSourceClip = 2014;
inline constexpr int32_t kSourceMovieLabel = 2015;
inline constexpr int32_t kSourceMovie = 2016;
} // namespace nXSheetPanelIds

// A layout rectangle of the panel (units of the panel window).
struct cXSheetPanelRect {
    uint8_t flag = 1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class cPanelXSheet3 {
public:
    cPanelXSheet3();
    virtual ~cPanelXSheet3();
    cPanelXSheet3(const cPanelXSheet3&) = delete;
    cPanelXSheet3& operator=(const cPanelXSheet3&) = delete;

    // Makes the window the panel's window (its event callback and user data become the panel's), takes its
    // rectangle (at least 200 high), asks it to refresh and resets the panel. With `later` the reset waits for
    // ResetIfPending: a window that is still being placed (a docked layer panel made anew) gets its grids once it
    // stands where it shows, so that nothing is drawn at a place it leaves.
    void Attach(cAIRequester* window, bool later = false);
    // The reset that Attach left for later, if any (the layer panel's idle step).
    void ResetIfPending();
    // Lets go of the window (its gadgets and the grids go; the window stays).
    void Detach();
    // Takes the current clip, clears both selections and rebuilds every gadget with the splitter.
    void Reset();
    // Places the seven rectangles from the window's inner area and the clip's split, correcting the split so that
    // the cell grid is at least 410 units wide and the source grid at least 210.
    void Layout();
    void BuildGadgets(bool splitter);
    void RemoveGadgets(bool splitter);
    void BuildSourceDetails();
    void RemoveSourceDetails();
    void BuildDefaultSource();
    void RemoveDefaultSource();
    // The default source field shows the selected column's default source name (text 29702 when it has none).
    void ShowDefaultSourceName();
    int64_t HandleEvent(uint32_t code, void* data);
    // The tween count menu: N, or 0 when it was dismissed.
    int32_t AskTweenCount(bool adding);

    cAIRequester* GetWindow() const { return mWindow; }
    cMultiProject* GetClip() const { return mClip; }
    cXSheetGadget3* GetSheetGrid() const { return mSheetGrid; }
    cXSheetSourcesGadget3* GetSourceGrid() const { return mSourceGrid; }
    int32_t GetSelectedColumn() const { return mSelectedColumn; }
    int32_t GetSelectedSource() const { return mSelectedSource; }
    const cXSheetPanelRect& SheetToolBar() const { return mSheetToolBar; }
    const cXSheetPanelRect& SourceToolBar() const { return mSourceToolBar; }
    const cXSheetPanelRect& SheetArea() const { return mSheetArea; }
    const cXSheetPanelRect& SourceArea() const { return mSourceArea; }
    const cXSheetPanelRect& SheetDetail() const { return mSheetDetail; }
    const cXSheetPanelRect& SourceDetail() const { return mSourceDetail; }
    const cXSheetPanelRect& Splitter() const { return mSplitter; }

    // The selection listeners (committed selections only).
    static void ColumnSelectionChanged(void* context, uint8_t committed, const cXSheetSelection& selection);
    static void SourceSelectionChanged(void* context, uint8_t committed, const cXSheetSelection& selection);

private:
    void PlaceRects();
    void BuildToolBars();
    void PressGadget(int32_t id, int32_t button);
    void ReleaseGadget(int32_t id, int32_t button);
    void MoveSplitter(int32_t pointerX, bool release);
    void ThumbnailMenu(bool sourceGrid);
    void DefaultSourceMenu();
    void SourceNameMenu();
    void SourceTypeMenu();
    void SourceLayerMenu();
    void SourceClipMenu();
    void ImportFootage();
    void UpdateToggles();

    cMultiProject* mClip = nullptr;
    bool mResetPending = false;
    int32_t mSelectedColumn = -1;
    int32_t mSelectedSource = -1;
    cAIRequester* mWindow = nullptr;
    cXSheetGadget3* mSheetGrid = nullptr;
    cXSheetSourcesGadget3* mSourceGrid = nullptr;
    cXSheetPanelRect mSheetToolBar;
    cXSheetPanelRect mSourceToolBar;
    cXSheetPanelRect mSheetArea;
    cXSheetPanelRect mSourceArea;
    cXSheetPanelRect mSheetDetail;
    cXSheetPanelRect mSourceDetail;
    cXSheetPanelRect mSplitter;
    cIntRect mWindowRect{false, 200, 130, 1100, 600};
};

// The single panel, made on first call; FreePanelXSheet3 deletes it.
cPanelXSheet3* GetPanelXSheet3();
void FreePanelXSheet3();
// The panel while its window is open (between the window's refresh event and its going), else null.
cPanelXSheet3* GetOpenXSheetPanel();
// The window's event callback (the panel is the window's user data).
int64_t XSheetPanelCallback(cAIRequester* window, uint32_t code, void* data);

// Redraws both grids of an open panel (layer operations call it after changing layers).
void RefreshXSheetPanel();
// The clip's source selection is cleared and an open panel clears the source frame range and redraws the source
// columns; RedrawXSheetSources only redraws them.
void XSheetPanelSourcesChanged();
void RedrawXSheetSources();

// The panel's icons by number ("XSheet-AddLayer.dip" ...); null for a number without icon. The caller owns it.
cRGBABlock* LoadXSheetIcon(int32_t number);

// What the panel needs of the program above it; the layer panel installs it. Without it the panel cannot be shown
// (the calls below do nothing), its Cut, Copy and Paste buttons do nothing and the movie field beeps.
struct cXSheetPanelSeams {
    // The layer panel shows its x-sheet tab (opening the window) or its timeline tab again.
    void (*show)() = nullptr;
    void (*hide)() = nullptr;
    // Runs a program action by name ("Cut", "Copy", "Paste").
    void (*runAction)(const char* name) = nullptr;
    // The footage import dialog on a movie source; true when something was imported.
    bool (*importFootage)(cMultiProject* clip, cXSheetSource* source) = nullptr;
};
void SetXSheetPanelSeams(const cXSheetPanelSeams& seams);
const cXSheetPanelSeams& GetXSheetPanelSeams();
// The timeline's x-sheet strip button and the OpenXSheetPanel action: the panel is open while its window is.
bool IsXSheetPanelOpen();
void OpenXSheetPanel();
void CloseXSheetPanel();
void ToggleXSheetPanel();
