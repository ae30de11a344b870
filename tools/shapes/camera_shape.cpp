#include "tools/shapes/camera_shape.h"

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "shell/input_queue.h"
#include "tools/camera/camera_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape.h"

namespace {

constexpr uint32_t kTextCameraShape = 23362;

cShape gCameraShape;

void CameraShapeRefresh(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    EnsureCameraKey();
}

void CameraShapePenEvent(cShape* shape, cPenEvent& event) {
    (void)event;
    if (shape == nullptr) {
        return;
    }
    if (EnsureCameraKey()) {
        RefreshCameraToolPanel(nShapeParts::ShapeContext(shape));
    }
}

// One key's frame as the path would place the camera at that key.
void DrawKeyFrame(cMultiProject* clip, cHudContext& overlay, const cPlacement& key, uint32_t colour) {
    cCameraPath single;
    single.mPoints = {key};
    DrawCameraFrameAt(clip, overlay, colour, single, 0.0);
}

void CameraShapeDrawFeedback(cShape* shape) {
    if (shape == nullptr) {
        return;
    }
    cHudContext* overlay = nShapeParts::ShapeContext(shape)->clipAlias;
    cMultiProject* clip = GetCurrentProject();
    if (overlay == nullptr || clip == nullptr) {
        return;
    }
    const cCameraPath& path = clip->mCameraPath;
    const int32_t count = int32_t(path.mPoints.size());
    if (count == 0) {
        return;
    }
    DrawKeyFrame(clip, *overlay, path.mPoints.front(), count == 1 ? kCameraCurrentKeyColour : kCameraFirstKeyColour);
    if (count > 1) {
        DrawKeyFrame(clip, *overlay, path.mPoints.back(), kCameraLastKeyColour);
    }
    if (path.mEditedPoint >= 0 && path.mEditedPoint < count && count > 1) {
        DrawKeyFrame(clip, *overlay, path.mPoints[size_t(path.mEditedPoint)], kCameraCurrentKeyColour);
    }
}

void CameraShapeActivate(cShape* shape) {
    (void)shape;
    ActivateCameraTool();
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->SetRedrawPending();
    }
    nShapeParts::RequestClipRedraw();
}

} // namespace

cShape* SelectCameraShape() {
    cShape& shape = gCameraShape;
    shape = cShape{};
    shape.displayName = &GetLocalizedText(kTextCameraShape);
    shape.key = "camera";
    shape.cursor = 0;
    shape.paints = 0;
    shape.deferredEvents = 0;
    shape.PenEvent = CameraShapePenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.RefreshArea = CameraShapeRefresh;
    shape.DrawFeedback = CameraShapeDrawFeedback;
    shape.Activate = CameraShapeActivate;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    return &shape;
}

bool EnsureCameraKey() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !clip->mCameraPath.mPoints.empty()) {
        return false;
    }
    cPlacement key;
    if (const cStoryboard* document = GetCurrentStoryboard()) {
        const double aspect = document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
        key.x = double(document->GetWidth() / 2);
        key.y = document->GetHeight() / aspect * 0.5;
    }
    clip->mCameraPath.mPoints.push_back(key);
    clip->mCameraPath.mEditedPoint = 0;
    clip->SetRedrawPending();
    nShapeParts::RequestClipRedraw();
    return true;
}
