#include "timeline/timeline_drags.h"

cTimelineDragLayerOrder::cTimelineDragLayerOrder(cLayer* layer, int32_t x, int32_t y, int32_t areaWidth,
                                                 int32_t areaHeight, int32_t modifiers)
    : mLayer(layer), mPressX(x), mPressY(y), mWidth(areaWidth), mHeight(areaHeight), mPosition(0),
      mModifiers(modifiers) {}
cTimelineDragLayerOrder::~cTimelineDragLayerOrder() = default;
void cTimelineDragLayerOrder::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragLayerOrder::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragLayerOrder::Cancel() {
    return true;
}

cTimelineDragSelectedImages::cTimelineDragSelectedImages(cLayer* source, int32_t firstFrame, int32_t count,
                                                         int32_t grabOffset, int32_t rowTop, int32_t areaHeight,
                                                         int32_t)
    : mSource(source), mFirstFrame(firstFrame), mCount(count), mGrabOffset(grabOffset), mRowTop(rowTop),
      mAreaHeight(areaHeight) {}
cTimelineDragSelectedImages::~cTimelineDragSelectedImages() = default;
void cTimelineDragSelectedImages::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragSelectedImages::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragSelectedImages::Cancel() {
    return true;
}

cTimelineDragExposureLength::cTimelineDragExposureLength(cLayer* layer, int32_t endFrame, int32_t x, bool secondMode)
    : mLayer(layer), mEndFrame(endFrame), mPressX(x), mSecondMode(secondMode) {}
cTimelineDragExposureLength::~cTimelineDragExposureLength() = default;
void cTimelineDragExposureLength::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragExposureLength::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragExposureLength::Cancel() {
    return true;
}

cTimelineDragSlideLayer::cTimelineDragSlideLayer(cLayer* layer, int32_t x, int32_t y, int32_t modifiers)
    : mLayer(layer), mPressX(x), mPressY(y), mPressModifiers(modifiers) {}
cTimelineDragSlideLayer::~cTimelineDragSlideLayer() = default;
void cTimelineDragSlideLayer::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragSlideLayer::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragSlideLayer::Cancel() {
    return true;
}

cTimelineDragTrimLayer::cTimelineDragTrimLayer(cLayer* layer, int32_t x, int32_t y, int32_t edge)
    : mLayer(layer), mPressX(x), mPressY(y), mEdge(edge) {}
cTimelineDragTrimLayer::~cTimelineDragTrimLayer() = default;
void cTimelineDragTrimLayer::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragTrimLayer::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragTrimLayer::Cancel() {
    return true;
}

cTimelineDragSelectImages::cTimelineDragSelectImages(cLayer* layer, int32_t x, int32_t y, int32_t modifiers,
                                                     int32_t anchorFrame)
    : mLayer(layer), mPressX(x), mPressY(y), mModifiers(modifiers), mAnchorFrame(anchorFrame) {}
cTimelineDragSelectImages::~cTimelineDragSelectImages() = default;
void cTimelineDragSelectImages::Move(int32_t, int32_t, int32_t, int32_t) {}
void cTimelineDragSelectImages::End(int32_t, int32_t, int32_t, int32_t) {}
bool cTimelineDragSelectImages::Cancel() {
    return true;
}
