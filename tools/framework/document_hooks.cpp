#include "tools/framework/document_hooks.h"

#include <algorithm>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/out_of_pegs.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/shape.h"

namespace {

class cFrameworkToolHooks : public nTools::cToolHooks {
public:
    void ToolContextChanged(uint32_t reason) override { ::ToolContextChanged(reason); }
    void RebindPaintContext() override { BindPaintContext(&GetMainPaintContext()); }
    // A clip that becomes current while a paper is active gets the paper mask of its own size.
    void RebuildPaperMask(int32_t width, int32_t height) override {
        (void)width;
        (void)height;
        if (IsPaperActive())
            BuildPaperMask();
    }
    void ClearChangedArea() override { ClearGlobalDirtyRect(); }
    void AddChangedArea(int32_t x, int32_t y, int32_t width, int32_t height) override {
        GrowGlobalDirtyRect(x, y, width, height);
    }
    // A change of the image is named after the shape that drew it.
    cWString GetCurrentShapeName() override { return GetShapeDisplayName(GetCurrentShape()); }
    bool IsStencilDisplayOn() override { return IsPaintStencilOn(); }
    // A change of the current layer's type (-1: a clip became current, nothing is set aside) exchanges the tool states
    // of scribbles layers and other layers.
    void AdaptToolToLayerType(int32_t previousType) override { SwitchToolsForLayerType(previousType); }
    // The current clip's overlay redraw shows the current shape's feedback, drawn through the clip onto its views.
    void RedrawClipOverlays(cMultiProject* clip) override {
        if (clip != nullptr && clip == GetCurrentProject()) {
            DrawShapeFeedback(GetCurrentShape(), clip);
        }
    }
    // The clip's selection is its painted stencil while it restricts something.
    const cMask8Block* GetActivePaintedStencil(const cMultiProject* clip) override {
        const cSelectionMask* selection = FindSelectionMask(clip);
        return selection != nullptr && selection->trivial == 0 ? selection->mask : nullptr;
    }
    void DrawStencilOverlayRow(cMultiProject* clip, int32_t row, int32_t phase) override {
        DrawSelectionOutline(clip, FindSelectionMask(clip), row, row + 1, phase);
    }
    // A layer's image drawn through an out-of-peg placement (offset x, offset y, angle, scale), its pixels sampled
    // with area filtering, composed with the layer's mode at its density.
    bool DrawThroughViewTransform(cRGBABlock& destination, const cRGBABlock& layerImage, const cMultiProject* clip,
                                  const double transform[4], int32_t mode, int32_t density) override {
        if (clip == nullptr || !layerImage.HasPixels() || !destination.HasPixels()) {
            return false;
        }
        cOutOfPegPlacement placement;
        placement.SetPosition(transform[0], transform[1]);
        placement.SetAngle(transform[2]);
        placement.SetZoom(transform[3]);
        const int32_t opacity = (std::clamp(density, 0, 255) * 256 + 127) / 255;
        placement.ComposeMapped(layerImage, destination, clip->mPixelAspect, 1, mode, opacity);
        return true;
    }
};

cFrameworkToolHooks gFrameworkHooks;

} // namespace

void InstallDocumentToolHooks() {
    nTools::InstallHooks(&gFrameworkHooks);
}

void RemoveDocumentToolHooks() {
    nTools::InstallHooks(nullptr);
}
