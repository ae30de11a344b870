/*
 * Gives the shapes one replaceable object through which they reach the clip, the undo steps and
 * the input state. Callers go through Hooks(), which answers with the built-in object until
 * InstallHooks puts another in its place. The built-in object holds no state: methods that read or
 * change the clip look up the current project on every call, so a change of project needs no
 * notice here.
 */
#include "tools/shapes/shape_neighbours.h"

#include "document/frame_scope.h"
#include "document/image_operation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/shapes/pointer_constraints.h"

namespace nShapeNeighbours {

namespace {

cShapeHooks gDefaultHooks;
// Not owned, so an installed object must live until it is replaced. Never null, which lets Hooks()
// dereference it untested.
cShapeHooks* gShapeHooks = &gDefaultHooks;

} // namespace

cShapeHooks& Hooks() {
    return *gShapeHooks;
}

void InstallHooks(cShapeHooks* hooks) {
    gShapeHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

// The leading :: in the body picks the global function; without it the method would call itself
// without end.
void cShapeHooks::ConstrainFreehandPointer(cPenEvent& event, bool constrain) {
    ::ConstrainFreehandPointer(event, constrain);
}

void cShapeHooks::SetStrokeInProgress(bool on) {
    SetKeepButtonMoves(on);
}

bool cShapeHooks::IsUserBreak() {
    return ::IsUserBreak();
}

void cShapeHooks::RequestClipRedraw() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
}

bool cShapeHooks::HasPendingImageChange() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mDirtyTileCount != 0;
}

void cShapeHooks::SaveImageForUndo() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        cMultiProject::SaveImageForUndo(clip);
    }
}

void cShapeHooks::RunLayerPaintOperation(const cWString& name, const cWString& title,
                                         const std::function<void()>& paintImage) {
    // Through the image operation runner: the current image, or every image of the frames selected for the layer,
    // one undo step under the name, a gauge for a range, the same random sequence for every image.
    const cNarrowText narrowName(name, true);
    const cNarrowText narrowTitle(title, true);
    cImageOperation op;
    // The operation holds only pointers into the narrow texts, so those are named locals that last
    // until the run is over.
    op.name = narrowName.Data();
    op.gaugeTitle = narrowTitle.Data();
    op.noDisplayUpdate = true;
    op.reseed = true;
    // The callback captures nothing and receives the paint function here; the const dropped for
    // storing is put back before the call.
    op.userData = const_cast<std::function<void()>*>(&paintImage);
    op.process = [](cImageOperation* run, int32_t, int32_t) {
        (*static_cast<const std::function<void()>*>(run->userData))();
        return true;
    };
    RunToolImageOperation(op, false);
}

void cShapeHooks::UndoLast() {
    ::UndoLastChange();
}

int32_t cShapeHooks::GetFieldDisplayMode() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mFieldDisplayMode : 0;
}

void cShapeHooks::SetFieldDisplay(int32_t mode) {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetFieldDisplay(mode);
    }
}

void cShapeHooks::UpdateAll() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateAll();
    }
}

int32_t cShapeHooks::GetCurrentFrame() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentFrame : 0;
}

void cShapeHooks::GetLayerFrames(int32_t& first, int32_t& last) {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    // Without a layer the range reads 0 to 0, the same as for a layer whose only frame is 0.
    first = layer != nullptr ? layer->mFirstFrame : 0;
    last = layer != nullptr ? layer->mLastFrame : 0;
}

void cShapeHooks::GoToFrame(int32_t frame) {
    ::GoToFrame(nullptr, frame, kSelectPlain, false);
}

} // namespace nShapeNeighbours
