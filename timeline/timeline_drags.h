#pragma once
#include <cstdint>

#include "timeline/timeline_drag.h"

class cLayer;

// The drags of layers and images over the timeline's rows. A press makes one with what it knows (the layer under
// it, the press position in pixels of the layer-rows window, the modifiers); the drag reads the rest (frame width,
// scroll, clip) from the timeline's layer rows at the press. Moves show the result without committing it; End
// commits it as one undo step; Cancel undoes the preview and answers true. Layers and frames taken from the pointer
// are kept inside the clip's layers and frames; a release outside the area commits what the last move showed (the
// layer-order drag: nothing), never a half-made edit. A drag whose layer is not in the current clip does nothing.

// Reorders layers by dragging a header vertically. areaWidth and areaHeight are the header area's size in pixels.
class cTimelineDragLayerOrder : public cTimelineDrag {
public:
    cTimelineDragLayerOrder(cLayer* layer, int32_t x, int32_t y, int32_t areaWidth, int32_t areaHeight,
                            int32_t modifiers);
    ~cTimelineDragLayerOrder() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    struct cTarget {
        cLayer* mLayer = nullptr;
        int32_t mOffset = 0;
        int32_t mHeight = 0;
    };
    bool ScrollRows(int32_t& y);
    cTarget FindTarget(int32_t y) const;
    void ClearFeedback();
    void SetCursor(int32_t shape);
    void RestoreCursor();

    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mPosition;
    int32_t mModifiers;
    int32_t mSavedCursor = -1;
    int32_t mMoveCount = 0;
    // The layers whose drop feedback is shown.
    int32_t mFeedbackIds[2] = {};
};

// Moves, copies or inserts the selected images of the source layer: frames [firstFrame, firstFrame + count) grabbed
// grabOffset pixels right of their start; rowTop is the source row's top, areaHeight the rows' visible height.
class cTimelineDragSelectedImages : public cTimelineDrag {
public:
    cTimelineDragSelectedImages(cLayer* source, int32_t firstFrame, int32_t count, int32_t grabOffset, int32_t rowTop,
                                int32_t areaHeight, int32_t modifiers);
    ~cTimelineDragSelectedImages() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    void ShowPreview(cLayer* layer, int32_t mode, int32_t frame);
    void ClearPreview();
    void Place(cLayer* target, int32_t frame, int32_t action);

    cLayer* mSource;
    int32_t mFirstFrame;
    int32_t mCount;
    int32_t mGrabOffset;
    int32_t mRowTop;
    int32_t mAreaHeight;
    // The preview of the last move: target layer, frame and mode (0 copy, 1 insert, 2 move).
    cLayer* mTarget = nullptr;
    int32_t mFrame = 0;
    int32_t mMode = 0;
};

// Lengthens or shortens the exposure that ends at endFrame of the layer by its handle. In the second mode the frames
// after the exposure keep their place.
class cTimelineDragExposureLength : public cTimelineDrag {
public:
    cTimelineDragExposureLength(cLayer* layer, int32_t endFrame, int32_t x, bool secondMode);
    ~cTimelineDragExposureLength() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    void ClearHover();

    cLayer* mLayer;
    int32_t mEndFrame;
    int32_t mPressX;
    bool mSecondMode;
    int32_t mMoveCount = 0;
    double mFrameWidth = 1.0;
    int32_t mBarStart = 0;
    int32_t mApplied = 0;
    int32_t mExposureFirst = 0;
};

// Slides the layer (or the selected layers) in time.
class cTimelineDragSlideLayer : public cTimelineDrag {
public:
    cTimelineDragSlideLayer(cLayer* layer, int32_t x, int32_t y, int32_t modifiers);
    ~cTimelineDragSlideLayer() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mPressModifiers;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mPressScroll = 0;
    int32_t mMoveCount = 0;
    int32_t mLastDelta = 0;
    int32_t mLastModifiers = 0;
    bool mSelectionMode = false;
};

// Moves a layer's first frame (edge 1) or last frame (edge 2).
class cTimelineDragTrimLayer : public cTimelineDrag {
public:
    cTimelineDragTrimLayer(cLayer* layer, int32_t x, int32_t y, int32_t edge);
    ~cTimelineDragTrimLayer() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    int32_t CountAt(int32_t x) const;

    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mEdge;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mLastCount = 0;
};

// Selects a range of the layer's images along its bar line from the anchor frame to the frame under the pointer.
class cTimelineDragSelectImages : public cTimelineDrag {
public:
    cTimelineDragSelectImages(cLayer* layer, int32_t x, int32_t y, int32_t modifiers, int32_t anchorFrame);
    ~cTimelineDragSelectImages() override;
    void Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    void End(int32_t x, int32_t y, int32_t button, int32_t modifiers) override;
    bool Cancel() override;

private:
    // Applies the selection from the anchor to the frame under x; answers its end.
    int32_t Select(int32_t x);

    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mModifiers;
    int32_t mAnchorFrame;
};

// The menu a drop of images asks with while the "TimelineDnDImagePopup" setting is on: the item chosen (on the
// source layer 12 move, 10 copy, 11 insert; on another layer 20 copy, 21 insert), -1 when the menu was left. The
// default pops the menu up at the pointer; null restores it.
using tTimelineImageDropMenu = int32_t (*)(bool sourceLayer);
void SetTimelineImageDropMenu(tTimelineImageDropMenu menu);

// `AskTrimOptions`: the question how a trim treats the frames of Sequence and Scribbles layers (shrink: they lose
// frames); the stretch mode of cLayer::Stretch those layers are trimmed with, or -1 when cancelled. The main window's
// layer stretch dialog answers it once installed; until then the trim goes ahead, frames keeping their place and
// frames new to a layer being empty.
using tAskTrimOptions = int32_t (*)(bool shrink);
void SetAskTrimOptionsHook(tAskTrimOptions hook);
