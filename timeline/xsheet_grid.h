#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/geometry.h"

class cAIButton;
class cAIRequester;
class cLayer;
class cMultiProject;
class cRGBABlock;
class cXSheetColumns3;
struct cXSheetViewState;

// The exposure-sheet grid of the x-sheet panel: one column per layer of the clip's layer array, one row per frame,
// the frame ruler and the sound column on the left, a header above every column. Columns, ruler and sound column
// are images of the gadget's own that the toolkit blits; the headers are ordinary gadgets. Scroll position and the
// cell being edited live in the clip's cXSheetViewState, so every view of the clip shares them. The gestures on the
// columns are in timeline/xsheet_gestures.h. User-interface thread only.
class cXSheetGadget3 {
public:
    // Gadgets inside the area window.
    static constexpr int32_t kFrameBoxId = 16;
    static constexpr int32_t kCornerBoxId = 100;
    static constexpr int32_t kRulerId = 101;
    static constexpr int32_t kSoundColumnId = 102;
    static constexpr int32_t kVerticalScrollerId = 10;
    static constexpr int32_t kScrollDownId = 11;
    static constexpr int32_t kScrollUpId = 12;
    static constexpr int32_t kHorizontalScrollerId = 13;
    static constexpr int32_t kScrollLeftId = 14;
    static constexpr int32_t kScrollRightId = 15;
    static constexpr int32_t kHeaderWindowId = 17;
    static constexpr int32_t kGridWindowId = 18;
    // Inside the grid window: column c is kColumnBaseId + c; the cell editor while it is open.
    static constexpr int32_t kColumnBaseId = 10000;
    static constexpr int32_t kCellEditorId = 103;
    // Inside the header window: kColumnBaseId + 10 c + k.
    static constexpr int32_t kHeaderCollapse = 0;
    static constexpr int32_t kHeaderName = 1;
    static constexpr int32_t kHeaderKind = 2;
    static constexpr int32_t kHeaderDisplay = 3;
    static constexpr int32_t kHeaderLock = 4;
    static constexpr int32_t kHeaderLightTable = 5;
    static constexpr int32_t kHeaderBackground = 8;
    static constexpr int32_t kHeaderFrame = 9;

    // Hit kinds and wanted parts of HitTestColumn.
    static constexpr uint32_t kHitBehaviourZone = 2;
    static constexpr uint32_t kHitFrameBoundary = 4;
    static constexpr uint32_t kHitCell = 16;

    static constexpr double kNoAnnotation = 2147483647.0;

    // Lengths in interface units.
    static constexpr int32_t kHeaderHeight = 40;
    static constexpr int32_t kLeftStripWidth = 100;
    static constexpr int32_t kRulerWidth = 40;
    static constexpr int32_t kSoundColumnWidth = 60;
    static constexpr int32_t kScrollerSize = 17;

    // Builds the gadget in the parent window on the rectangle (units, relative to the parent's inner area; height at
    // least 100, width at least 1). Without column access nothing is built.
    cXSheetGadget3(cXSheetColumns3* columns, cAIRequester* parent, int32_t gadgetId, const cIntRect& rect,
                   uint8_t thumbnails);
    ~cXSheetGadget3();
    cXSheetGadget3(const cXSheetGadget3&) = delete;
    cXSheetGadget3& operator=(const cXSheetGadget3&) = delete;

    // Keeps the current frame visible and redraws scrollers, ruler, sound column, headers and columns; with rebuild
    // every column and header gadget is made again. An open cell editor is activated again.
    void Refresh(bool rebuild);
    void SetShowThumbnails(bool on);
    bool GetShowThumbnails() const { return mThumbnails != 0; }
    void SetShowXSheetOnly(bool on);
    bool GetShowXSheetOnly() const;
    // The clip's thumbnail size in units (60 by default).
    int32_t GetThumbnailSize() const;

    // Geometry in pixels.
    int32_t GetRowHeight() const;
    int32_t FrameToY(int32_t frame) const;
    int32_t YToFrame(int32_t y) const;
    int32_t GetColumnWidth(int32_t column) const;
    // The left edge of the column in the grid window (scroll applied) and the total width of all columns.
    int32_t GetColumnLeft(int32_t column) const;
    int32_t GetContentWidth() const;
    int32_t GetContentHeight() const;
    // The grid's size in pixels.
    int32_t GetGridWidth() const;
    int32_t GetGridHeight() const;
    // The earliest first frame of all layers, never above 0, and the latest last frame, never below 0.
    int32_t GetEarliestFrame() const;
    int32_t GetLatestFrame() const;

    // Hit test on the column's image at (x, y) pixels for the wanted parts: the hit kind (0 none) and its frame
    // (for a behaviour zone 0 above the bar, 1 below it).
    uint32_t HitTestColumn(int32_t column, const cLayer* layer, int32_t x, int32_t y, uint32_t wanted,
                           int32_t* frame) const;
    // The parts a press asks for on a layer of that type.
    static uint32_t WantedParts(const cLayer* layer);
    // Redraws one column's image; offset shifts the layer's frames (the time-slide preview).
    void DrawColumn(int32_t column, const cLayer* layer, int32_t offset);
    // The same drawing into any image of the column's size.
    void DrawColumnInto(cRGBABlock& image, int32_t column, const cLayer* layer, int32_t offset) const;
    void OpenCellEditor(int32_t column, int32_t frame);
    bool IsCellEditorOpen() const { return mEditorOpen != 0; }
    // Ends the cell editor as its end code says (4 Return, 5 Tab, 8 Shift+Tab, anything else closes it).
    void EndCellEditor(int32_t endCode);
    // Removes the editor gadget and clears the editor-open flag.
    void CloseCellEditor();

    // Goes to the frame under y (doubled when the clip shows fields) through the timeline's transport.
    void ScrubToY(int32_t y);
    // A scrub's press on the ruler or the sound column: playback stops, then the frame under y is shown.
    void StartScrub(int32_t y);

    // Scrolling (pixels); each clamps, redraws and updates the scrollers.
    void ScrollVerticalTo(int32_t scroll);
    void ScrollHorizontalTo(int32_t scroll);
    void ScrollBy(int32_t dx, int32_t dy);
    // Redraws the scrollers, ruler, sound column and columns after a vertical change.
    void RedrawVertical(bool updateScrollers);
    // Redraws the scrollers, headers and columns (made again) after a horizontal change.
    void RedrawHorizontal(bool updateScrollers);
    void RedrawColumns(bool rebuild);
    void RebuildHeaders();
    void DrawRuler();
    void DrawRulerInto(cRGBABlock& image) const;
    void DrawSoundColumn();

    // The selected sound annotation, seconds (kNoAnnotation when none).
    double GetSelectedAnnotation() const { return mSelectedAnnotation; }
    void SetSelectedAnnotation(double seconds) { mSelectedAnnotation = seconds; }

    cXSheetColumns3* GetColumns() const { return mColumns; }
    cMultiProject* GetClip() const;
    cXSheetViewState* GetView() const;
    cLayer* GetLayer(int32_t column) const;
    int32_t GetLayerCount() const;
    // The column whose gadget holds the grid-window x (pixels), -1 outside every column.
    int32_t ColumnAtX(int32_t x) const;

    cAIRequester* GetParent() const { return mParent; }
    cAIRequester* GetAreaWindow() const { return mArea; }
    cAIRequester* GetHeaderWindow() const { return mHeaderWindow; }
    cAIRequester* GetGridWindow() const { return mGridWindow; }
    int32_t GetGadgetId() const { return mGadgetId; }
    const cIntRect& GetOuterRect() const { return mOuterRect; }
    const cIntRect& GetHeaderRect() const { return mHeaderRect; }
    const cIntRect& GetLeftStripRect() const { return mLeftStripRect; }
    const cIntRect& GetGridRect() const { return mGridRect; }

    // The column gadget whose pointer shape was changed for a drag-out (0 when none).
    int32_t mDragOutGadget = 0;
    // Set from a press on a column to its release: a refresh then keeps the column gadgets (the toolkit would lose
    // the release of a removed one).
    uint8_t mPressActive = 0;
    // Set while the cell editor's end of editing is being handled (a second end event is ignored).
    uint8_t mEndingEditor = 0;

    // The three windows' events.
    int64_t HandleAreaEvent(uint32_t code, void* event);
    int64_t HandleHeaderEvent(uint32_t code, void* event);
    int64_t HandleGridEvent(uint32_t code, void* event);
    // A press on the sound column: annotation hit, scrub or annotation request.
    int64_t SoundColumnPress(int32_t x, int32_t y, int32_t buttons, bool doubleClick);

private:
    void Build();
    void UpdateScrollers();
    void KeepCurrentFrameVisible();
    void BuildHeader(int32_t column, int32_t x, int32_t width);
    void DrawColumns(bool rebuild, bool scrolled);
    // Moves the image's rows by the scroll change and draws the uncovered rows through draw (into a band image, the
    // view scrolled to its first row meanwhile).
    void ScrollImage(cRGBABlock& image, int32_t shift, const std::function<void(cRGBABlock&)>& draw);
    void DrawCells(cRGBABlock& image, const cLayer* layer, int32_t offset) const;
    void DrawThumbnails(cRGBABlock& image, const cLayer* layer, int32_t offset) const;
    void ThumbnailBox(int32_t& boxWidth, int32_t& boxHeight) const;

public:
    cRGBABlock* ColumnImage(int32_t column) const;

private:

    cXSheetColumns3* mColumns = nullptr;
    cAIRequester* mParent = nullptr;
    int32_t mGadgetId = 0;
    cAIRequester* mArea = nullptr;
    cAIRequester* mHeaderWindow = nullptr;
    cAIRequester* mGridWindow = nullptr;
    cIntRect mOuterRect;
    cIntRect mHeaderRect;
    cIntRect mLeftStripRect;
    cIntRect mGridRect;
    uint8_t mThumbnails = 0;
    uint8_t mEditorOpen = 0;
    double mSelectedAnnotation = kNoAnnotation;
    // The vertical scroll the column and ruler images were last drawn at.
    static constexpr int32_t kNotDrawn = INT32_MIN;
    int32_t mDrawnScrollY = kNotDrawn;
    // The sound column's notes strip, kept between draws (a scroll step draws the column again).
    std::unique_ptr<cRGBABlock> mNotesStrip;
    // The vertical scroll each column's image was last drawn at (kNotDrawn: unknown). A scroll moves the grid
    // window's picture and leaves the images where they stood; an image is brought up to date when it is read
    // (SyncColumnImage, installed on every column gadget).
    std::vector<int32_t> mColumnDrawnAt;
    static void SyncColumnImage(const cAIButton* gadget, void* context);
    void SyncColumn(int32_t column, cRGBABlock* image);
    void MarkColumnDrawn(int32_t column);
};

// The colour of the current scheme under its key (for example "mGadgetStatSelected"); opaque black when unknown.
uint32_t XSheetSchemeColor(const char16_t* key);

// The shaded bar the grid and the source grid draw: the colour lightened over the whole rectangle, then 1 unit inside
// vertical lines shading from colour - 24 at the left to colour + 24 at the right. Corners inclusive, pixels.
void DrawXSheetShadedBar(cRGBABlock& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
