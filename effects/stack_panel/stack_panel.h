#pragma once
// The effect-stack panel's window: a child window of the main window around the edited stack of cStackGUI. A tool
// strip (add filter, stack menu, stack presets, the stack's own undo and redo), the scrolling list of filter rows
// (last filter on top; a row dragged by its name moves its filter), the preview line (preview switch, manipulators
// switch, split mode) and the apply line (target, frames, instance mode) above the apply button. While the preview is
// on, every full update of the current clip shows the current image through the stack, split as the panel says, and
// the image keeps its own pixels. One window exists at most; the program installs it as the model's view
// (InstallStackPanelView), the end of the run takes it away; a room keeps its layout. User-interface thread only.
#include <cstdint>

#include <vector>

#include "effects/stack_panel/filter_rows.h"
#include "gui/hierarchical_gui.h"

class cAIRequester;
class cRGBABlock;

namespace nFilterStack {

class cFilter;
class cStackGUI;

// Gadget ids of the window.
namespace nStackPanelIds {
inline constexpr int32_t kApply = 10;
inline constexpr int32_t kAddFilter = 11;
inline constexpr int32_t kStackMenu = 12;
inline constexpr int32_t kStackBin = 13;
inline constexpr int32_t kPreview = 14;
inline constexpr int32_t kPreviewLabel = 15;
inline constexpr int32_t kManipulators = 16;
inline constexpr int32_t kManipulatorsLabel = 17;
inline constexpr int32_t kScroller = 18;
inline constexpr int32_t kScrollUp = 19;
inline constexpr int32_t kScrollDown = 20;
inline constexpr int32_t kListFrame = 21;
inline constexpr int32_t kListArea = 22;
inline constexpr int32_t kListEnd = 23;
inline constexpr int32_t kApplySeparator = 24;
inline constexpr int32_t kPreviewSeparator = 25;
inline constexpr int32_t kSplitMode = 26;
inline constexpr int32_t kApplyLabel = 27;
inline constexpr int32_t kSplitLabel = 28;
inline constexpr int32_t kInstanceMode = 29;
inline constexpr int32_t kApplyTarget = 30;
inline constexpr int32_t kApplyFrames = 31;
inline constexpr int32_t kUndo = 32;
inline constexpr int32_t kRedo = 33;
// In the list window: the insertion mark of a row drag (its band and its line).
inline constexpr int32_t kDragBand = 34;
inline constexpr int32_t kDragLine = 35;
inline constexpr int32_t kFirstRowGadget = 1000;
// Items of the stack menu.
inline constexpr int32_t kMenuResetAll = 0;
inline constexpr int32_t kMenuClearAll = 1;
} // namespace nStackPanelIds

// The prefix of the window's layout keys in a room.
inline constexpr const char16_t* kStackPanelLayoutPrefix = u"FilterStackGUI-";

// The panel's tree: one row per filter of the stack, child index = filter index.
class cStackPanel : public nHierarchicalGUI::cGUITopReverse, public cFilterRowPanel {
public:
    explicit cStackPanel(cStackGUI& model);
    ~cStackPanel() override;

    // The window made (when there is none) and opened, or raised.
    void Show();
    // The window made, closed, when there is none; false when it cannot be made.
    bool MakeWindow();
    void Close();
    cAIRequester* Window() const { return mWindow; }

    void CreateAllGadgets() override;
    void RemoveAllGadgets() override;
    void Relayout() override;
    // The window's events: the panel's own gadgets first, then the rows.
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;

    // A value below changed: the model records it.
    void Modified() override;

    // What the rows ask of the panel.
    void RefreshPreview() override;
    // A render of the preview just ended: what asked for one during it is answered.
    void PreviewRendered() { mPreviewDirty = 0; }
    bool IsPreviewOn() const override;
    void SelectRow(cFilterGUI* row) override;
    cFilterGUI* SelectedRow() const override { return mSelected; }
    // The filters have no on-canvas handles yet: a context handed in is not kept.
    void SetHudContext(cMetaHudContext* context) override;
    // Moving a row by dragging its name: the insertion mark follows the pointer (the list scrolls at its edges), the
    // drop moves the row and its filter (one change of the stack). Positions in pixels of the list.
    void StartRowDrag(cFilterGUI* row, int32_t x, int32_t y) override;
    void TrackRowDrag(int32_t y) override;
    void DropRow(cFilterGUI* row, int32_t x, int32_t y) override;
    // Adds the filter at the index (-1 appends) and selects its row at once.
    void AddFilter(cFilter* filter, int32_t index) override;
    // The row and its filter go at the next idle turn (the row's own event is still running).
    void RemoveRow(cFilterGUI* row) override;
    tAIEventCallback RowEventCallback() const override { return &EventCallback; }

    // One row per filter of the stack again (rows that asked to go first leave with their filters), then the
    // window rebuilt.
    void SyncRows();
    // The stack's filters are about to be deleted: the rows go at once; they come back at the next idle turn.
    void DropRows();
    // The rows are made again at the next idle turn.
    void SetRowsDirty() { mRowsDirty = 1; }
    bool AreRowsDirty() const { return mRowsDirty != 0; }
    // The preview is shown again at the next idle turn.
    void SetPreviewDirty() { mPreviewDirty = 1; }
    // The idle turn: dirty rows rebuilt, a dirty preview rendered.
    void Idle();
    // The preview switch shows the model's state.
    void ShowPreviewState();
    // The filter of each row, bottom (filter 0) first.
    cFilter* RowFilter(int32_t index) const;

    // The scrolling list: its window (rows inside, moved up by the scroll position), the scroll position and the
    // heights of the built rows and of the visible part, in pixels.
    cAIRequester* ListWindow() const { return mListWindow; }
    int32_t Scroll() const { return mScroll; }
    int32_t ContentHeight() const { return mContentHeight; }
    int32_t VisibleHeight() const { return mVisibleHeight; }
    // Scrolls the list to the position, kept within 0 .. content - visible; the scroller follows.
    void ScrollTo(int32_t scroll);
    // The row being dragged, or null.
    cFilterGUI* DragRow() const { return mDragRow; }
    // The index a row dropped at the list position y moves to.
    int32_t DropIndex(const cFilterGUI* row, int32_t y) const;

    static int64_t EventCallback(cAIRequester* window, uint32_t code, void* data);

private:
    // The row whose zone holds the list position y (-1 below the middle of the bottom row and the list's end).
    int32_t RowZoneAt(int32_t y) const;
    void ShowDragMark(int32_t y);
    void RemoveDragMark();
    void PlaceListWindow();
    void ShowSplitMode();
    void ShowApplyFields();
    void PopupOptionMenu(int32_t gadget);
    void Press(int32_t gadget);
    void Release(int32_t gadget);

    cStackGUI& mModel;
    cAIRequester* mWindow = nullptr;
    cAIRequester* mListWindow = nullptr;
    int32_t mScroll = 0;
    int32_t mContentHeight = 0;
    int32_t mVisibleHeight = 0;
    cFilterGUI* mDragRow = nullptr;
    int32_t mDragX = -1;
    int32_t mDragY = -1;
    int32_t mBuildLock = 1;
    uint8_t mRowsDirty = 0;
    uint8_t mPreviewDirty = 0;
    uint8_t mClosing = 0;
    cFilterGUI* mSelected = nullptr;
    std::vector<cFilterGUI*> mLeaving;
};

// The panel, or null while the view is not installed.
cStackPanel* CurrentStackPanel();

// The preview's render of one full update of the current clip: the current image through the stack into the view,
// the image's own pixels kept. Without a clip, an image or filters the clip is shown as it is.
void RenderStackPreview(int32_t x, int32_t y, int32_t width, int32_t height);

// The settings pass: the panel's settings read, and its window made (closed) so that a room's layout reaches it;
// at the end of the run the settings written. Nothing without the model.
void LoadStackPanelSettings();
void SaveStackPanelSettings();

// The preview's split: the original's pixels copied over the part of the result the split mode gives them (modes
// 1 to 4 of cStackGUI, the line at trunc(split x width) or trunc(split y height)); other modes change nothing.
void CopySplitOriginal(const cRGBABlock& original, cRGBABlock& result, int32_t mode, double splitX, double splitY);

// The window opened (true) or closed (false): the program's effect-panel state and its tool-bar button follow. The
// program installs it with the view; null removes it.
void SetStackPanelOpenedHook(void (*opened)(bool open));

// Makes the panel for the model's stack and installs it as the model's view; the reverse deletes its window and
// the panel and removes the view. The model must exist while the view is installed.
void InstallStackPanelView();
void UninstallStackPanelView();

} // namespace nFilterStack
