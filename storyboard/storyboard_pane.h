#pragma once
#include <cstdint>

#include "document/document.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;
class cPanelStoryboardView;
class cRGBABlock;
struct cAIPointerEvent;

// A clip pane: one clip of the storyboard inside a storyboard view. It shows a header (the clip's position in its
// shot, its title and its duration), the clip's thumbnail (which plays the clip while the pointer rests on it), the
// clip's three descriptive texts, the marks of a shot's first and last clip, and the clip's colour label as its
// background. It is also where the user acts on the clip: selection clicks, renaming, hiding, dragging it to
// another place (the view turns the drop into a move) and the context menu.
//
// The pane lives in its own borderless child window, which the view attaches to its pane area and places; the pane
// deletes itself when that window goes away. All lengths given to the Build operations are interface units.
class cPanelStoryboardDrawing {
public:
    // Gadget ids of a pane window.
    static constexpr int32_t kTitleGadget = 1;
    static constexpr int32_t kPositionGadget = 2;
    static constexpr int32_t kDurationGadget = 3;
    static constexpr int32_t kPictureGadget = 4;
    static constexpr int32_t kDialogLabel = 5;
    static constexpr int32_t kDialogField = 6;
    static constexpr int32_t kActionLabel = 7;
    static constexpr int32_t kActionField = 8;
    static constexpr int32_t kNoteLabel = 9;
    static constexpr int32_t kNoteField = 10;
    static constexpr int32_t kStartCornerA = 11;
    static constexpr int32_t kStartCornerB = 12;
    static constexpr int32_t kStartStripe = 13;
    static constexpr int32_t kEndCornerA = 14;
    static constexpr int32_t kEndCornerB = 15;
    static constexpr int32_t kEndStripe = 16;

    // Computes the thumbnail size from the zoom of the current view kind and the clip's document. The kinds create
    // the window; a derived kind that does not calls CreateWindow itself.
    cPanelStoryboardDrawing(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing);
    virtual ~cPanelStoryboardDrawing();
    cPanelStoryboardDrawing(const cPanelStoryboardDrawing&) = delete;
    cPanelStoryboardDrawing& operator=(const cPanelStoryboardDrawing&) = delete;

    // Background = the label colour (raised for the current clip), or scheme colour 34 when on; redraws only when
    // the colour changed.
    virtual void SetHighlight(bool on);
    // Creates the pane's window (interface units) with the pane as its user data and sends it the refresh event.
    virtual void CreateWindow(const cIntRect& rect);
    // Redraws the picture gadget from the clip's thumbnail (when the window is open); clears thumbnail pending.
    virtual void RefreshThumbnail();
    // The pane's event handling (toolkit event codes).
    virtual int64_t HandleEvent(cAIRequester* window, uint32_t code, void* event);
    // Builds every gadget of the pane.
    virtual void Layout() = 0;
    // The header strip (position, title, duration) and the picture below it.
    virtual void BuildHeader(const cIntRect& rect);
    // The three text boxes (Action, Dialog, Note), side by side when horizontal, else stacked.
    virtual void BuildTexts(const cIntRect& rect, bool horizontal);
    virtual void BuildDialogBox(const cIntRect& rect);
    virtual void BuildActionBox(const cIntRect& rect);
    virtual void BuildNoteBox(const cIntRect& rect);
    // The marks of the first (last) clip of a shot: two cut corners and a stripe of the view's background.
    virtual void BuildShotStartMarks(bool horizontal);
    virtual void BuildShotEndMarks(bool horizontal);

    // Short: "shot-clip/clips", counted from 1. Long: the tooltip with the duration, title and texts.
    cWString GetPositionText(bool longForm) const;
    // The clip's frame count, as a number or as a shortened time code.
    cWString GetDurationText() const;

    // The window's event callback: Alt-drags and the wheel go to the view, the rest to HandleEvent.
    static int64_t PaneEventCallback(cAIRequester* window, uint32_t code, void* event);

    // The context menu of the picture: its items for the pane's clip, and the effect of a chosen id.
    void BuildContextMenu(cAIMenu& menu);
    void RunContextMenuItem(int32_t id);
    // Pops the context menu up at the pointer and carries out the choice.
    void ShowContextMenu();

    cAIRequester* GetWindow() const { return mWindow; }
    cStoryboard::cDrawing* GetDrawing() const { return mDrawing; }
    cPanelStoryboardView* GetView() const { return mView; }
    // Pixels.
    int32_t GetThumbnailWidth() const { return mThumbnailWidth; }
    int32_t GetThumbnailHeight() const { return mThumbnailHeight; }
    bool IsThumbnailPending() const { return mThumbnailPending != 0; }
    bool IsHovering() const { return mHovering != 0; }

    // The background of a pane for the clip: the label colour, each of red, green and blue raised by 32 for the
    // current clip, opaque.
    static uint32_t PaneColor(const cStoryboard::cDrawing* drawing);
    // The view's background: scheme colour 0 darkened by 32.
    static uint32_t ViewBackgroundColor();
    // A 10-unit corner image of the kind (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) for a pane of the
    // colour; the caller owns it.
    static cRGBABlock* MakeCornerImage(uint32_t paneColor, int32_t kind);
    // Darkens the image to a quarter and crosses it out.
    static void DimHiddenThumbnail(cRGBABlock& image);

protected:
    // The shared layouts of the kinds: the header at (10, 10) and the texts below or beside it.
    void LayoutStacked(bool withTexts);
    void LayoutSideBySide();
    // Thumbnail size in interface units.
    int32_t ThumbnailWidthUnits() const;
    int32_t ThumbnailHeightUnits() const;

    // One tick of the hover preview: the clip at the time reached, into the picture gadget.
    void PlayPreviewFrame();
    // The thumbnail at the pane's size with the camera overlay and the hidden look; null without a picture.
    cRGBABlock* MakeThumbnailImage();
    // The colour picked from the context menu's colour submenu (id 1000 + group).
    void ChooseColor(int32_t id);
    // A press and a release on the title: the rename and drag of the clip.
    void PressTitle();
    void ReleaseTitle(int32_t modifiers);
    void ReleasePicture(int32_t modifiers);
    void PressPicture(const cAIPointerEvent& event);
    void PressEmpty(const cAIPointerEvent& event);
    void ToggleHidden();
    // Re-computes the background and redraws the window when it changed.
    void UpdateBackground(uint32_t color);

    cPanelStoryboardView* mView;
    cAIRequester* mWindow = nullptr;
    cStoryboard::cDrawing* mDrawing;
    int32_t mThumbnailPending = 0;
    int32_t mThumbnailWidth = 1;
    int32_t mThumbnailHeight = 1;
    uint8_t mHovering = 0;
    double mPreviewStart = 0;
    double mHoverGraceEnd = 0;
    // The Alt-drag that pans or zooms the view, started on this pane.
    bool mPanDragging = false;
    // The title drag: the window's position at its start and the moves counted past 10 pixels.
    int32_t mDragStartX = 0;
    int32_t mDragStartY = 0;
    int32_t mMoveCount = 0;
};

// The column view's pane: the picture above the texts, stacked.
class cPanelStoryboardDrawingColumn : public cPanelStoryboardDrawing {
public:
    cPanelStoryboardDrawingColumn(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing);
    ~cPanelStoryboardDrawingColumn() override;
    void Layout() override;
};

// The row view's pane: the picture left of the texts, side by side.
class cPanelStoryboardDrawingRow : public cPanelStoryboardDrawing {
public:
    cPanelStoryboardDrawingRow(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing);
    ~cPanelStoryboardDrawingRow() override;
    void Layout() override;
};

// The thumbnails view's pane: header and picture only.
class cPanelStoryboardDrawingThumbnail : public cPanelStoryboardDrawing {
public:
    cPanelStoryboardDrawingThumbnail(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing);
    ~cPanelStoryboardDrawingThumbnail() override;
    void Layout() override;
};
