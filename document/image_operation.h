#pragma once
// The image operation runner: applies one operation to the current image of the current layer, or to the images of
// a range of its frames, as one undo step with a cancellable progress gauge for ranges. User-interface thread only;
// one run at a time (the gauge's cancel is the only interruption).
#include <cstdint>

#include "foundation/wide_string.h"

class cPaintContext;

// One operation. The caller fills the first group; the runner fills the second while it runs.
struct cImageOperation {
    // Name of the undo step and title of the progress gauge (UTF-8; empty when null).
    const char* name = nullptr;
    const char* gaugeTitle = nullptr;
    // Called once before any image is changed; false cancels without change.
    bool (*prepare)(cImageOperation* op) = nullptr;
    // Changes the current image; index counts from 0 in the range, lastIndex is count - 1. False stops the run: the
    // images changed so far stay changed and are part of the one undo step. The callback marks what it changed
    // (MarkDirtyTiles or the paint context's dirty rectangle).
    bool (*process)(cImageOperation* op, int32_t index, int32_t lastIndex) = nullptr;
    // Called once after the run.
    void (*finish)(cImageOperation* op) = nullptr;
    // Set: the clip is not redrawn after each image of a range.
    bool noDisplayUpdate = false;
    // Set: the run-time random sequence is seeded with the same seed before every image.
    bool reseed = false;
    // The caller's own data for its callbacks.
    void* userData = nullptr;

    // The main paint context, bound for the run (null when the tool framework gives none).
    cPaintContext* paintContext = nullptr;
    // The range actually processed.
    int32_t first = 0;
    int32_t last = 0;
    int32_t count = 0;
    int32_t currentFrame = 0;
    // Cleared before each image, for the process callback's own use.
    int32_t progress = 0;
    // Set by the runner when a process answer or the gauge stopped the run before its end.
    bool stopped = false;

    // The name as a wide text (empty when there is none).
    cWString UndoName() const;
};

// What the runner needs of the layers above the document: the wait cursor, the main paint context, the display
// modes, the program-wide changed area and the layer panel. The defaults do nothing (no paint context).
// The display-mode bits of a canvas that shows one field only (its odd rows 0x10, its even rows 0x20): a run clears
// them while it works, so that the whole image is worked on, and sets them again afterwards.
inline constexpr uint32_t kFieldDisplayBits = 0x10 | 0x20;

class cImageOperationRunHooks {
public:
    virtual ~cImageOperationRunHooks() = default;
    // The wait cursor for the whole run; the slot is handed back to PopWaitCursor.
    virtual int32_t PushWaitCursor() { return 0; }
    virtual void PopWaitCursor(int32_t slot) { (void)slot; }
    // Binds the main paint context to the current clip and raises its run depth; null when there is none.
    virtual cPaintContext* BeginPaintRun() { return nullptr; }
    virtual void EndPaintRun(cPaintContext* context) { (void)context; }
    // The paint context's copy of the current image follows the image just made current.
    virtual void RefreshPaintCopy(cPaintContext* context) { (void)context; }
    // After an image is processed: the context's stroke options over its whole area (when it has any), and the
    // pending paint flushed.
    virtual void FinishImage(cPaintContext* context) { (void)context; }
    // The context-change notice (reason 0 flushes pending painting).
    virtual void ToolContextChanged(uint32_t reason) { (void)reason; }
    // The display-mode flags: the current ones, and a change to the mask (answers the flags afterwards).
    virtual uint32_t GetDisplayModeFlags() { return 0; }
    virtual uint32_t SetDisplayModeFlags(uint32_t mask) { return mask; }
    // The program-wide changed area grows by the rectangle.
    virtual void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    virtual void RefreshLayerPanel() {}
};
// Null puts the defaults back.
void InstallImageOperationRunHooks(cImageOperationRunHooks* hooks);
// The installed hooks (the defaults when none are): others that render into the current image as a run does use
// them too.
cImageOperationRunHooks& ImageOperationRunHooks();

// Runs the operation over the current layer: an Image layer (and type 3) works on the current frame only; a Sequence
// layer (and a Scribbles layer when allowScribbles is set) on its whole range with wholeLayer, else on its image
// selection, else on the current frame. With exposureMode each exposure is worked on once from its first frame;
// without it held frames of the range are made images of their own first. Answers the count of the range once it is
// known (also when the single image is not editable or prepare refuses), 0 when the layer (locked, of another type,
// none) or the range (outside the layer) ruled the run out. The current frame is the same afterwards.
int32_t RunImageOperation(cImageOperation& op, bool exposureMode, bool wholeLayer, bool allowScribbles);
// The effect-stack panel's apply.
int32_t RunImageOperationOnLayer(cImageOperation& op, bool exposureMode, bool wholeLayer);
// Tools: exposure mode unless the current layer's first mode byte is set.
int32_t RunToolImageOperation(cImageOperation& op, bool wholeLayer);
// The operation being run, or null.
const cImageOperation* GetRunningImageOperation();

// Changes the current image (the frame's image, made current by the runner) in place; index counts from 0 in the
// range, count is the range's length. False stops the run; the images changed so far stay changed.
using tImageOperationCallback = bool (*)(int32_t index, int32_t count, void* userData);

// Runs an operation whose process calls the callback and then marks the whole image as changed, with wholeLayer and
// allowScribbles off.
int32_t RunSimpleImageOperation(const cWString& name, const cWString& gaugeTitle, tImageOperationCallback callback,
                                void* userData, bool exposureMode = true);

// False while a run that has noDisplayUpdate set is under way, else true: script commands that change the current
// image redraw the clip only then.
bool ShouldRefreshAfterImageEdit();
