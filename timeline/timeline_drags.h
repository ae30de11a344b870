#pragma once
#include <cstdint>

#include "timeline/timeline_drag.h"

class cLayer;

// The drags of layers and images over the timeline's rows. A press makes one with what it knows (the layer under
// it, the press position in pixels of the layer-rows window, the modifiers); the drag reads the rest (frame width,
// scroll, clip) from the timeline's layer rows at the press. Moves show the result without committing it; End
// commits it as one undo step; Cancel undoes the preview and answers true. Positions outside the area are clamped
// to the clip's layers and frames before use.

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
    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mPosition;
    int32_t mModifiers;
    int32_t mSavedCursor = -1;
    int32_t mMoveCount = 0;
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
    cLayer* mSource;
    int32_t mFirstFrame;
    int32_t mCount;
    int32_t mGrabOffset;
    int32_t mRowTop;
    int32_t mAreaHeight;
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
    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mEdge;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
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
    cLayer* mLayer;
    int32_t mPressX;
    int32_t mPressY;
    int32_t mModifiers;
    int32_t mAnchorFrame;
};
