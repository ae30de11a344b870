/*
 * Sets up, starts and ends timeline drags through callbacks kept in a heap record. BeginLayerDrag
 * installs EndLayerDrag as the end callback, so EndDragRecord later reaches the code that deletes
 * the record.
 */
#include "document/timeline_drag.h"

#include "document/layer_list.h"
#include "document/neighbours.h"

void InitDragRecord(cTimelineDrag* record, void (*onMove)(cTimelineDrag*, int32_t, int32_t, int32_t),
                    void (*onRelease)(cTimelineDrag*, int32_t, int32_t, int32_t), void (*onEnd)(cTimelineDrag*)) {
    if (record == nullptr)
        return;
    record->OnMove = onMove;
    record->OnRelease = onRelease;
    record->OnEnd = onEnd;
    record->mWord = 0;
}

bool EndDragRecord(cTimelineDrag* record) {
    if (record == nullptr || record->OnEnd == nullptr)
        return false;
    // The callback may delete the record, so nothing reads it afterwards.
    record->OnEnd(record);
    return true;
}

void BeginLayerDrag(cLayerDrag* record, cLayer* layer, int32_t firstFrame, int32_t frameCount, int32_t offsetX,
                    int32_t offsetY, int32_t row, int32_t modifier) {
    if (record == nullptr)
        return;
    record->OnEnd = EndLayerDrag;
    record->mLayer = layer;
    record->mFirstFrame = firstFrame;
    record->mFrameCount = frameCount;
    record->mOffsetX = offsetX;
    record->mOffsetY = offsetY;
    record->mRow = row;
    // Compares the whole value: modifier 3 does not set the flag, although its lowest bit is set.
    nTimeline::Hooks().SetDraggedRange(layer, firstFrame, frameCount, modifier == 1);
    nTimeline::Hooks().RedrawLayerRow(layer);
    nToolkit::Hooks().SetCursorShape(0);
}

void EndLayerDrag(cTimelineDrag* record) {
    nTimeline::Hooks().ClearDraggedRange();
    // The cast is required because the base has no virtual destructor; only a cLayerDrag made with
    // new may arrive here.
    delete static_cast<cLayerDrag*>(record);
    RefreshLayerPanel(true);
    RefreshCurrentImage(true);
    nToolkit::Hooks().SetCursorShape(0);
}
