#pragma once
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIRequester;
class cMultiProject;
class cRGBABlock;
class cXSheetSources3;
struct cXSheetSource;

// The source grid of the exposure-sheet panel: one column per source of the clip, headed by its name, one row per
// source frame labelled with its frame label, optionally with thumbnails. A press on a frame selects the source and
// the frame, a drag with Shift extends the frame range, and a plain drag carries the range's cells to another window
// (the cell grid takes them, through the drop events of timeline/xsheet_gestures.h). User-interface thread only.

// Gadget ids inside the grid's area window.
namespace nXSheetSourceIds {
inline constexpr int32_t kVerticalScroller = 10;
inline constexpr int32_t kScrollDown = 11;
inline constexpr int32_t kScrollUp = 12;
inline constexpr int32_t kHorizontalScroller = 13;
inline constexpr int32_t kScrollLeft = 14;
inline constexpr int32_t kScrollRight = 15;
inline constexpr int32_t kFrameBox = 16;
inline constexpr int32_t kColumns = 17;
inline constexpr int32_t kCorner = 100;
inline constexpr int32_t kFrameNumbers = 101;
inline constexpr int32_t kHeader = 102;
inline constexpr int32_t kFirstColumn = 10000;
} // namespace nXSheetSourceIds

struct cPenEvent;

class cXSheetSourcesGadget3 {
public:
    // Height raised to 100 when smaller; the area is built when there are sources.
    cXSheetSourcesGadget3(cXSheetSources3* sources, cAIRequester* parent, int32_t id, const cIntRect& rect,
                          uint8_t thumbnails);
    virtual ~cXSheetSourcesGadget3();
    cXSheetSourcesGadget3(const cXSheetSourcesGadget3&) = delete;
    cXSheetSourcesGadget3& operator=(const cXSheetSourcesGadget3&) = delete;

    void Redraw(bool rebuild);
    void SetThumbnails(uint8_t on);
    void DrawColumns(bool rebuild);
    void DrawColumn(int32_t source, const cXSheetSource* record);
    void DrawHeader(bool rebuild);
    void DrawFrameColumn(bool rebuild);
    void UpdateScrollers();

    // Geometry in pixels.
    int32_t ColumnWidth() const;
    int32_t RowHeight() const;
    int32_t RowY(int32_t frame) const;
    int32_t ColumnX(int32_t source) const;
    int32_t RowAt(int32_t y) const;
    int32_t ColumnAt(int32_t x) const;
    int32_t TotalHeight() const;
    int32_t TotalWidth() const;
    // The thumbnail box (pixels), fitted to the current image's aspect when there is one.
    void ThumbnailBox(int32_t& width, int32_t& height) const;
    // The frame row under a point of a column image, or -1.
    int32_t HitFrame(const cRGBABlock* columnImage, int32_t source, int32_t x, int32_t y) const;

    cAIRequester* GetArea() const { return mArea; }
    cAIRequester* GetColumnsWindow() const { return mColumnsWindow; }
    cMultiProject* GetClip() const;
    uint8_t GetThumbnails() const { return mThumbnails; }

    // The area window's and the columns window's events.
    int64_t HandleAreaEvent(uint32_t code, void* data);
    int64_t HandleColumnsEvent(uint32_t code, void* data);

private:
    void BuildArea();
    void ScrollBy(int32_t dx, int32_t dy);
    int32_t VisibleWidth() const;
    int32_t VisibleHeight() const;

    cXSheetSources3* mSources = nullptr;
    cAIRequester* mParent = nullptr;
    int32_t mId = 0;
    cAIRequester* mArea = nullptr;
    cAIRequester* mColumnsWindow = nullptr;
    cIntRect mRect;
    cIntRect mHeaderRect;
    cIntRect mFrameRect;
    cIntRect mColumnRect;
    uint8_t mThumbnails = 0;
};

// The drag modes of the source grid: a press fills the program-wide object of its kind and makes it the current
// drag mode; the release hands itself to it and clears it.
class cX3DragSourceFunction {
public:
    virtual ~cX3DragSourceFunction() = default;
    virtual void Move(int32_t x, int32_t y, int32_t button, uint32_t modifiers) {
        (void)x, (void)y, (void)button, (void)modifiers;
    }
    virtual void Release(int32_t x, int32_t y, int32_t button, uint32_t modifiers, const cPenEvent* event) {
        (void)x, (void)y, (void)button, (void)modifiers, (void)event;
    }
};

// Shift-drag over a source's frames: extends the frame range from the anchor row.
class cXSelectImageSource : public cX3DragSourceFunction {
public:
    void Move(int32_t x, int32_t y, int32_t button, uint32_t modifiers) override;
    void Release(int32_t x, int32_t y, int32_t button, uint32_t modifiers, const cPenEvent* event) override;

    cXSheetSourcesGadget3* grid = nullptr;
    int32_t source = -1;
    int32_t pressX = 0;
    int32_t pressY = 0;
    uint32_t modifiers = 0;
    int32_t anchor = 0;
    int32_t moved = 0;
};

// A plain drag of source frames out of the grid: dropped on a window that takes it, the range's cells go there.
class cXSourceDragnDrop : public cX3DragSourceFunction {
public:
    void Move(int32_t x, int32_t y, int32_t button, uint32_t modifiers) override;
    void Release(int32_t x, int32_t y, int32_t button, uint32_t modifiers, const cPenEvent* event) override;

    cAIRequester* columns = nullptr;
    cXSheetSourcesGadget3* grid = nullptr;
    int32_t source = -1;
    int32_t pressX = 0;
    int32_t pressY = 0;
    uint32_t modifiers = 0;
    int32_t row = 0;
    int32_t moved = 0;
    int32_t savedCursor = 0;
};

// The cell texts a drop of the clip's frame range carries: one per frame of the range (either order), empty where a
// cell name cannot be built.
cWStringList XSheetSourceRangeCells(cMultiProject& clip);
// The current drag mode of the source grid, or null.
cX3DragSourceFunction* CurrentXSheetSourceDrag();
