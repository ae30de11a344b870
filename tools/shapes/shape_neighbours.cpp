#include "tools/shapes/shape_neighbours.h"

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/shapes/pointer_constraints.h"

namespace nShapeNeighbours {

namespace {

cShapeHooks gDefaultHooks;
cShapeHooks* gShapeHooks = &gDefaultHooks;

} // namespace

cShapeHooks& Hooks() {
    return *gShapeHooks;
}

void InstallHooks(cShapeHooks* hooks) {
    gShapeHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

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
    (void)name;
    (void)title;
    paintImage();
    SaveImageForUndo();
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
    first = layer != nullptr ? layer->mFirstFrame : 0;
    last = layer != nullptr ? layer->mLastFrame : 0;
}

void cShapeHooks::GoToFrame(int32_t frame) {
    ::GoToFrame(nullptr, frame, kSelectPlain, false);
}

} // namespace nShapeNeighbours
