#pragma once
// The clip panel: it arranges the timeline window of the current clip into three panes stacked from the top (the
// notes strip, the sound strip and the layer rows) with two splitters between them, hands each pane's area to its
// strip object, folds and unfolds the notes and sound panes, draws the two red lines at the edges of the current
// frame's column over the whole window, and keeps the clip's timeline view (zoom and scroll, cTimelineViewState).
// User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"

class cAIRequester;
class cMultiProject;
struct cTimelineViewState;

namespace nClipPanel {

// Gadget ids of the timeline window.
inline constexpr int32_t kNotesAreaId = 65;
inline constexpr int32_t kNotesSplitterId = 66;
inline constexpr int32_t kAudioAreaId = 67;
inline constexpr int32_t kAudioSplitterId = 68;
inline constexpr int32_t kLayersAreaId = 200;
// The two current-frame lines live above the rebuilt range 0 ... 999, so that a rebuild keeps them.
inline constexpr int32_t kFirstLineId = 1000;

// Sizes in interface units.
inline constexpr int32_t kMinimumWidth = 370;
inline constexpr int32_t kMinimumHeight = 95;
inline constexpr int32_t kMaximumNotesHeight = 200;
inline constexpr int32_t kSplitterHeight = 5;
// Room kept for the layer rows below the two upper panes.
inline constexpr int32_t kRowsReserve = 90;
inline constexpr int32_t kNamesColumnWidth = 301;
inline constexpr int32_t kLineBottomGap = 17;
// The lines' colour: alpha 192, red 192.
inline constexpr uint32_t kLineColour = 0xc0c00000u;

// The panes of a window with the given inner rectangle (units) and the heights asked for. The rooms left for the
// notes and sound panes come from the window's real height, so a window too low for the rows leaves both at 0; the
// panes themselves are laid into at least 370 x 95 units.
struct cPaneLayout {
    cIntRect notes;
    cIntRect notesSplitter;
    cIntRect audio;
    cIntRect audioSplitter;
    cIntRect rows;
    int32_t notesHeight = 0;
    int32_t audioHeight = 0;
    // Where the frames begin: the rows' left edge + the names column.
    int32_t framesLeft = 0;
};
cPaneLayout ComputeLayout(const cIntRect& inner, int32_t notesHeight, int32_t audioHeight, int32_t audioMinimum,
                          int32_t audioMaximum);

// The heights after a splitter drag of d units from the press (windowHeight in units).
struct cHeights {
    int32_t notes = 0;
    int32_t audio = 0;
};
cHeights DragNotesSplitter(int32_t oldNotes, int32_t oldAudio, int32_t d, int32_t windowHeight, int32_t audioMinimum,
                           int32_t audioMaximum);
cHeights DragAudioSplitter(int32_t oldNotes, int32_t oldAudio, int32_t d, int32_t windowHeight, int32_t audioMinimum,
                           int32_t audioMaximum);

// Zooms the view by 1.005^(amount / 2) around the frame, keeping that frame under the same pixel; the zoom stays
// within 0.05 ... 1.
void ZoomView(cTimelineViewState& view, double frame, double amount);

// The left and right edges (pixels of the frames' column) of the frame's column.
struct cLineEdges {
    int32_t left = 0;
    int32_t right = 0;
};
cLineEdges CurrentFrameEdges(int32_t frame, double pixelsPerFrame, int32_t horizontalScroll);

// What the clip panel asks of the layer panel that holds it; each may stay null.
struct cHostHooks {
    // The layer panel's window is folded to its strip.
    bool (*isFolded)() = nullptr;
    // Redraws the layer panels (the layer rows, the strips and the lines).
    void (*redrawLayerPanels)(bool full) = nullptr;
    // A double click on a splitter toggles the pane above it.
    void (*toggleNotes)() = nullptr;
    void (*toggleAudio)() = nullptr;
};
void SetHostHooks(const cHostHooks& hooks);

} // namespace nClipPanel

class cPanelClip {
public:
    cPanelClip() = default;
    virtual ~cPanelClip() = default;
    cPanelClip(const cPanelClip&) = delete;
    cPanelClip& operator=(const cPanelClip&) = delete;

    // Remembers the window, answers its events and lays it out.
    void AttachWindow(cAIRequester* window);
    void Layout(bool scrollToCurrent);
    void SetNotesHeight(int32_t height);
    void SetAudioHeight(int32_t height);
    int32_t GetNotesHeight() const { return mNotesHeight; }
    int32_t GetAudioHeight() const { return mAudioHeight; }
    bool IsNotesOpen() const;
    bool IsAudioOpen() const;
    void OpenNotes();
    void CloseNotes();
    void OpenAudio();
    void CloseAudio();
    bool IsShown() const;
    void SyncToCurrentFrame();
    // Puts the current frame's two lines in front again where they are (a pane drew over them).
    void RaiseLines();
    void ShowFrame(int32_t frame);
    void Scroll(double dx, double dy);
    void Zoom(double frame, double amount);
    void Refresh();
    void RefreshIfDirty();
    int32_t ClipChanged(cMultiProject* clip);
    void RefreshNotes();
    void RefreshAudio();
    void MarkDirty() { mDirty = true; }
    bool IsDirty() const { return mDirty; }

    cAIRequester* GetWindow() const { return mWindow; }
    const nClipPanel::cPaneLayout& GetPanes() const { return mPanes; }
    // The line window's x in pixels of the timeline window, or -1 while it is hidden.
    int32_t GetLineX(int32_t index) const { return mLineX[index]; }
    int32_t GetFramesLeft() const { return mFramesLeft; }

    // The window's event handler.
    static int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);

private:
    int64_t OnEvent(cAIRequester* window, uint32_t code, void* data);
    void Rebuild();
    void RemoveLines();
    void PlaceLine(int32_t index, int32_t x);
    void Forget();
    int32_t WindowHeightUnits() const;
    template <class tStep> void Animate(tStep step);

    cAIRequester* mWindow = nullptr;
    cAIRequester* mLayersArea = nullptr;
    cAIRequester* mNotesArea = nullptr;
    cAIRequester* mAudioArea = nullptr;
    int32_t mNotesHeight = 0;
    int32_t mAudioHeight = 0;
    bool mShowingFrame = false;
    int32_t mShownFrame = 0;
    nClipPanel::cPaneLayout mPanes;
    bool mDirty = false;
    double mPressY = 0.0;
    int32_t mFramesLeft = 0;
    int32_t mLineX[2] = {-1, -1};
};

cPanelClip& GetClipPanel();
