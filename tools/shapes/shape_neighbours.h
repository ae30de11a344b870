#pragma once
// What the shapes need from the parts of the program beside them or above them: the Shift constraint of freehand
// pointers, the input poll's stroke-in-progress flag, the Escape test, the current clip (redraw, undo, fields, frames)
// and the layer paint operation that re-runs a gesture on the selected images. The defaults act on the current clip
// where the document offers the operation and otherwise do nothing; the application installs its own at start-up and
// tests install recorders. Installing null restores the defaults.
#include <cstdint>
#include <functional>

#include "foundation/wide_string.h"

struct cPenEvent;

namespace nShapeNeighbours {

class cShapeHooks {
public:
    virtual ~cShapeHooks() = default;

    // The freehand Shift constraint: with constrain the event is put on the constrained line, otherwise the
    // constraint's anchor moves to the event.
    virtual void ConstrainFreehandPointer(cPenEvent& event, bool constrain);
    // While set, the input poll hands every pointer move to the canvas separately.
    virtual void SetStrokeInProgress(bool on);
    // True while Escape is held.
    virtual bool IsUserBreak();

    // The current clip: marked for redraw; whether the current image changed since it was last saved for undo; the
    // change saved for undo as one step, and the last step undone.
    virtual void RequestClipRedraw();
    virtual bool HasPendingImageChange();
    virtual void SaveImageForUndo();
    virtual void UndoLast();
    // Field display: 0 none, 1 first field, 2 second field; switching it; the whole clip redrawn.
    virtual int32_t GetFieldDisplayMode();
    virtual void SetFieldDisplay(int32_t mode);
    virtual void UpdateAll();
    // The current frame, the current layer's first and last frames, and going to a frame of the current layer.
    virtual int32_t GetCurrentFrame();
    virtual void GetLayerFrames(int32_t& first, int32_t& last);
    virtual void GoToFrame(int32_t frame);

    // Runs the paint operation on every image it applies to (the current image, or each image of the frames selected
    // for the current layer), as one undo step under the name, with a gauge titled by the title for a range.
    virtual void RunLayerPaintOperation(const cWString& name, const cWString& title,
                                        const std::function<void()>& paintImage);
};

cShapeHooks& Hooks();
void InstallHooks(cShapeHooks* hooks);

} // namespace nShapeNeighbours
