/*
 * Runs a temporary shape that makes the layer under the pointer current while a button is held.
 * StartLayerPick fills a heap record with callbacks and the starting layer and frame, then
 * activates it; PickPenEvent drives it from there. Releasing all buttons keeps the layer reached,
 * while the second button before a press aborts and restores the start. PickDeactivate frees the
 * record, so callbacks must not touch it after ending the paint target.
 */
#include "tools/shapes/layer_pick_shape.h"

#include <cmath>
#include <new>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "shell/input_queue.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeParts::kFirstButton;
using nShapeParts::kSecondButton;

constexpr uint32_t kTextLayerPick = 60210;
constexpr int32_t kPickCursor = 4;

// The steps of one pick: a first-button press leads from kWaiting to kPicking, and the release of
// all buttons to kFinished.
constexpr int32_t kWaiting = 0;
constexpr int32_t kPicking = 1;
constexpr int32_t kFinished = 2;

// The cast holds because these callbacks are installed only by StartLayerPick, on a record it
// allocated as cLayerPickShape.
cLayerPickShape* Pick(cShape* shape) {
    return static_cast<cLayerPickShape*>(shape);
}

void PickNothing(cShape* shape) {
    (void)shape;
}

void PickNoArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

uint8_t PickApply(cShape* shape) {
    (void)shape;
    return 0;
}

void PickDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    // Deleted through the derived type, the one it was allocated as.
    delete Pick(shape);
}

void MakeCurrent(cLayer* layer, int32_t frame) {
    GoToFrame(layer, frame, kSelectPlain, false);
}

void PickAbort(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cLayerPickShape* pick = Pick(shape);
    MakeCurrent(pick->startingLayer, pick->startingFrame);
    // Ending the target frees the record: nothing of it is read afterwards.
    ActivatePaintTarget(nullptr);
}

// The layer under the pointer becomes current; off the clip the starting layer comes back. A spot where no layer
// shows keeps the layer that is current.
void PickAt(cLayerPickShape* pick, const cPenEvent& event) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // The bounds are tested as doubles, before the cast to int32_t. In a clip 1920 wide, 1919.9
    // becomes 1919 and is inside, while 1920 is outside; -0.5 becomes zero and still counts as the
    // first column.
    const double fx = std::trunc(event.x);
    const double fy = std::trunc(event.y);
    cLayer* candidate = nullptr;
    if (fx < 0.0 || fy < 0.0 || fx >= double(clip->mWidth) || fy >= double(clip->mHeight)) {
        candidate = pick->startingLayer;
    } else {
        candidate = PickLayerAtPoint(int32_t(fx), int32_t(fy));
    }
    // A drag sends many events over one layer; only a change of layer calls GoToFrame.
    if (candidate != nullptr && candidate != clip->mCurrentLayer) {
        MakeCurrent(candidate, pick->startingFrame);
    }
}

void PickPenEvent(cShape* shape, cPenEvent& event) {
    cLayerPickShape* pick = Pick(shape);
    switch (pick->state) {
    case kWaiting:
        // Checked first, so a press with both buttons aborts rather than picks.
        if ((event.buttons & kSecondButton) != 0) {
            shape->Abort(shape, nullptr);
        } else if ((event.buttons & kFirstButton) != 0) {
            pick->state = kPicking;
            PickAt(pick, event);
        }
        break;
    case kPicking:
        // Any held button keeps the pick going. The second button no longer aborts here: buttons
        // 1, 3, 2 go on picking and only 0 ends it.
        if (event.buttons == 0) {
            // Written before the target ends, because the record may be freed by that call.
            pick->state = kFinished;
            ActivatePaintTarget(nullptr);
        } else {
            PickAt(pick, event);
        }
        break;
    default:
        pick->state = kWaiting;
        break;
    }
}

} // namespace

void StartLayerPick() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    auto* pick = new (std::nothrow) cLayerPickShape();
    if (pick == nullptr) {
        return;
    }
    // Resets the base part only, so it has to precede the assignments below; the derived fields
    // are set one by one further down.
    static_cast<cShape&>(*pick) = cShape{};
    pick->displayName = &GetLocalizedText(kTextLayerPick);
    pick->key = nullptr;
    pick->cursor = kPickCursor;
    pick->paints = 0;
    pick->PenEvent = PickPenEvent;
    pick->Idle = PickNothing;
    pick->HideFeedback = ShapeNoOp;
    pick->RefreshArea = PickNoArea;
    pick->DrawFeedback = nullptr;
    pick->Deactivate = PickDeactivate;
    pick->Activate = PickNothing;
    pick->Suspend = PickNothing;
    pick->EraseLast = nullptr;
    pick->Abort = PickAbort;
    pick->Apply = PickApply;
    pick->Undo = nullptr;
    pick->Redo = nullptr;
    // Taken before activation, as the state that an abort, or a drag off the clip, goes back to.
    pick->startingLayer = clip->mCurrentLayer;
    pick->startingFrame = clip->mCurrentFrame;
    pick->state = kWaiting;
    // Read before the pick is activated, while the previous shape is still the current one.
    // Without a shape the saved cursor is 0.
    cShape* current = GetCurrentShape();
    pick->savedCursor = current != nullptr ? current->cursor : 0;
    // From here the record's life is in the hands of its Deactivate callback, so this function
    // keeps no use of it.
    ActivatePaintTarget(pick);
}
