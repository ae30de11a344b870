#pragma once
#include <cstdint>

class cLayer;

// The record through which the timeline drives a pointer drag: created when the drag starts and owned by the
// timeline until it ends. A kind adds its own fields after these.
struct cTimelineDrag {
    // Each pointer move, with the pointer position and the two low modifier bits.
    void (*OnMove)(cTimelineDrag* record, int32_t x, int32_t y, int32_t modifiers) = nullptr;
    // Once, when the button is released.
    void (*OnRelease)(cTimelineDrag* record, int32_t x, int32_t y, int32_t modifiers) = nullptr;
    // Frees the record and undoes what the drag marked; may be absent.
    void (*OnEnd)(cTimelineDrag* record) = nullptr;
    int32_t mWord = 0;
};

// Fills the three operations and clears the extra word.
void InitDragRecord(cTimelineDrag* record, void (*onMove)(cTimelineDrag*, int32_t, int32_t, int32_t),
                    void (*onRelease)(cTimelineDrag*, int32_t, int32_t, int32_t), void (*onEnd)(cTimelineDrag*));
// Calls the record's OnEnd when it has one (true), else false. The record must not be used after a true answer.
bool EndDragRecord(cTimelineDrag* record);

// The drag of a range of a layer's images in the timeline.
struct cLayerDrag : cTimelineDrag {
    cLayer* mLayer = nullptr;
    int32_t mFirstFrame = 0;
    int32_t mFrameCount = 0;
    // Two pointer offsets and a row value that the drag's callbacks read.
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    int32_t mRow = 0;
};

// Starts a layer drag on a record made with new (EndLayerDrag deletes it): the timeline highlights the range (with
// modifier 1 its further drag flag is set), the layer's row is redrawn and the cursor becomes the arrow. The record's
// OnEnd becomes EndLayerDrag; OnMove and OnRelease stay as the caller set them.
void BeginLayerDrag(cLayerDrag* record, cLayer* layer, int32_t firstFrame, int32_t frameCount, int32_t offsetX,
                    int32_t offsetY, int32_t row, int32_t modifier);
// The layer drag's OnEnd: the timeline's dragged range is cleared, the record deleted, the layer panel and the whole
// current image refreshed and the cursor reset.
void EndLayerDrag(cTimelineDrag* record);
