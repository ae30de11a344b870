#include "script/image_filter_commands.h"

#include "document/image_change.h"
#include "document/multi_project.h"
#include "effects/engines/blender.h"
#include "image/compositing.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"

namespace {

// The frame every image operation shares: nothing on a locked layer; the paint context re-bound around the work;
// stencil-protected pixels and the stroke options restored from the undo image; the whole image recorded for undo
// and the clip redrawn.
template <class tOperation> void ApplyToCurrentImage(tOperation operation) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels() || !clip->IsCurrentLayerUnlocked())
        return;
    ToolContextChanged(0);
    operation(image);
    RestoreStencilProtectedPixels();
    const cPaintContext& paint = GetMainPaintContext();
    if (paint.hasStrokeOptions != 0)
        ApplyStrokeOptions(paint.GetSpanContext(), 0, 0, image->Width(), image->Height(), paint.strokeOptions);
    AddMainDirtyRect(0, 0, image->Width() - 1, image->Height() - 1);
    MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    SaveCurrentImageForUndo();
    ToolContextChanged(0);
    clip->UpdateAll();
}

} // namespace

void CvBlend(cCommandContext& /*context*/, const cWString& /*arguments*/) {
    ApplyToCurrentImage([](cRGBABlock* image) { nRender8::RenderBlender(image); });
}
