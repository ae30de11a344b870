#include "tools/shapes/stack_preview_shape.h"

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "image/stroke_options.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr uint32_t kPreviewToolNameText = 25780;

cStackPreviewShape gPreviewShape{};

using nFilterStack::PreviewTool;

// The record follows the preview's current context: its number of on-canvas objects and its cursor (0: the drawing
// cursor).
void FollowObjectCount() {
    gPreviewShape.objectCount = PreviewTool().ObjectCount();
    const nFilterStack::cMetaContext* context = PreviewTool().Context();
    gPreviewShape.cursor = context != nullptr ? context->CursorShape() : 0;
}

void PreviewPenEvent(cShape* shape, cPenEvent& event) {
    (void)shape;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    PreviewTool().PointerEvent(event, *clip, clip->mWidth, clip->mHeight);
    FollowObjectCount();
}

void PreviewIdle(cShape* shape) {
    (void)shape;
    PreviewTool().Idle();
    FollowObjectCount();
}

void PreviewHideFeedback(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
    PreviewTool().HideFeedback();
}

void PreviewRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    PreviewTool().RefreshArea(x, y, width, height);
}

void PreviewDrawFeedback(cShape* shape) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || shape->paintContext == nullptr || shape->paintContext->clipAlias == nullptr)
        return;
    PreviewTool().DrawFeedback(*shape->paintContext->clipAlias, clip->mWidth, clip->mHeight);
    FollowObjectCount();
}

void PreviewDeactivate(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
    PreviewTool().LeaveTool();
    gPreviewShape.objectCount = 0;
}

void PreviewActivate(cShape* shape) {
    (void)shape;
    PreviewTool().Activate();
    FollowObjectCount();
}

void PreviewSuspend(cShape* shape) {
    (void)shape;
    PreviewTool().Suspend();
}

void PreviewAbort(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
    PreviewTool().Abort();
}

uint8_t PreviewApply(cShape* shape) {
    (void)shape;
    return PreviewTool().Apply() ? 1 : 0;
}

uint8_t PreviewUndo(cShape* shape, int32_t argument) {
    (void)shape;
    (void)argument;
    return PreviewTool().Undo() ? 1 : 0;
}

uint8_t PreviewRedo(cShape* shape, int32_t argument) {
    (void)shape;
    (void)argument;
    return PreviewTool().Redo() ? 1 : 0;
}

bool ActivatePreviewShape() {
    // Cleared and filled again each time; the tool framework sets its paint context.
    gPreviewShape = cStackPreviewShape{};
    gPreviewShape.displayName = &GetLocalizedText(kPreviewToolNameText);
    gPreviewShape.key = "fxstack";
    gPreviewShape.owner = nFilterStack::cStackGUI::Current();
    gPreviewShape.PenEvent = PreviewPenEvent;
    gPreviewShape.Idle = PreviewIdle;
    gPreviewShape.HideFeedback = PreviewHideFeedback;
    gPreviewShape.RefreshArea = PreviewRefreshArea;
    gPreviewShape.DrawFeedback = PreviewDrawFeedback;
    gPreviewShape.Deactivate = PreviewDeactivate;
    gPreviewShape.Activate = PreviewActivate;
    gPreviewShape.Suspend = PreviewSuspend;
    gPreviewShape.EraseLast = nullptr;
    gPreviewShape.Abort = PreviewAbort;
    gPreviewShape.Apply = PreviewApply;
    gPreviewShape.Undo = PreviewUndo;
    gPreviewShape.Redo = PreviewRedo;
    // The tool draws on the current clip through the main paint context: bound to it before the tool comes (a run
    // without a window may not have bound it since the last clip went).
    BindPaintContext(&GetMainPaintContext());
    ActivatePaintTarget(&gPreviewShape);
    FollowObjectCount();
    return IsStackPreviewShapeCurrent();
}

void RemovePreviewShape() {
    if (IsStackPreviewShapeCurrent() && IsPaintTargetActive())
        ActivatePaintTarget(nullptr);
}

// The preview's render ends as a paint stroke does: the layer's stroke options (preserve transparency, the
// selected channels, the shown field's rows) hold against the unfiltered source, and what the stencil protects comes
// back.
void FinishPreview(const cRGBABlock& source, cRGBABlock& result) {
    const cPaintContext& context = GetMainPaintContext();
    if (context.hasStrokeOptions != 0 && source.Width() == result.Width() && source.Height() == result.Height()) {
        cToolSpanContext span = context.GetSpanContext();
        span.mWidth = result.Width();
        span.mHeight = result.Height();
        span.mSource = &source;
        span.mDestination = &result;
        ApplyStrokeOptions(span, 0, 0, result.Width(), result.Height(), context.strokeOptions);
    }
    RestoreStencilProtectedPixelsFrom(source, result);
}

} // namespace

cStackPreviewShape& StackPreviewShape() {
    return gPreviewShape;
}

bool IsStackPreviewShapeCurrent() {
    return GetCurrentShape() == &gPreviewShape;
}

void InstallStackPreviewShape() {
    nFilterStack::SetPreviewToolTarget({ActivatePreviewShape, RemovePreviewShape});
    nFilterStack::SetPreviewRenderHooks({LockTools, UnlockTools, FinishPreview});
}

void UninstallStackPreviewShape() {
    nFilterStack::SetPreviewToolTarget({});
    nFilterStack::SetPreviewRenderHooks({});
}
