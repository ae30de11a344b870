// The auto-paint pass as the user steps through it: the start, the apply and skip steps (each one undo step, with a
// record that puts the pass back where the step found it), the end of the pass, and the preview of the carried
// scribbles and line art over the canvas.
#include <algorithm>
#include <cstdint>
#include <new>

#include "config/localisation.h"
#include "document/frame_commands.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_retime.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/deform/deformation_tool.h"
#include "tools/deform/pass_layer_range.h"
#include "tools/deform/pass_steps.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextAutoPaintStep = 11085110;
constexpr uint32_t kTextAutoPaintSkipStep = 11085111;
constexpr int32_t kAutoPaintEntry = 42;
constexpr int32_t kAutoPaintNearest = 0;

cAutoPaintUndo* gAutoPaintLast = nullptr;
// While a record puts a pass back, or a pass is being started, the tool's becoming current starts no other pass.
bool gAutoPaintRestoring = false;
bool gAutoPaintStarting = false;

cAutoPaintUndo::cPassState PassStateOf(const cAutoPaintTool* tool) {
    return {tool->currentFrame, tool->startFrame, tool->referenceFrame, tool->phase};
}

void TakePassState(cAutoPaintTool* tool, cLayer* layer, uint32_t colour, const cAutoPaintUndo::cPassState& state) {
    tool->layer = layer;
    tool->colour = colour;
    tool->currentFrame = state.currentFrame;
    tool->startFrame = state.startFrame;
    tool->referenceFrame = state.referenceFrame;
    tool->phase = state.phase;
}

// Goes on to the next frame that needs painting; false when the pass has run out.
bool AdvanceAutoPaintPass(cAutoPaintTool* tool) {
    const cMultiProject* clip = tool->layer != nullptr ? tool->layer->mClip : nullptr;
    while (clip != nullptr && AutoPaintNextFrame(tool, clip)) {
        if (AutoPaintPrepare(tool)) {
            return true;
        }
    }
    return false;
}

// The pass's layer and frame become current, and the canvas, the layer panel and the panel show them.
void ShowAutoPaintFrame(cAutoPaintTool* tool) {
    if (tool->layer != nullptr && tool->layer->mClip == GetCurrentProject()) {
        SetCurrentLayerAndFrame(tool->layer, tool->currentFrame);
        ReloadCurrentImageBuffer();
        RefreshLayerPanel(false);
        // The frame's picture is composed afresh: a pass started from the main panel's popup, on a canvas already
        // shown, would otherwise go on showing the frame it started from.
        RefreshCurrentImage(true);
        GetMainPaintContext().RequestRedraw();
    }
    // The panel is the current tool's.
    if (GetCurrentTool() == tool) {
        BuildAutoPaintPanel(tool, true);
    }
}

// The main panel's auto-paint entry, which makes the registration shape and the tool current. The pass's layer is made
// current first: a change of the layer's type afterwards would bring back the tool last used on that type.
cAutoPaintTool* SelectAutoPaintEntry(cLayer* layer, int32_t frame) {
    if (layer != nullptr && layer->mClip == GetCurrentProject() && layer->IsInClip()) {
        SetCurrentLayerAndFrame(layer, frame);
    }
    gAutoPaintRestoring = true;
    nToolKindHooks::Hooks().SelectMainPanelEntry(kAutoPaintEntry);
    gAutoPaintRestoring = false;
    return AsAutoPaintTool(GetToolOfKind(kToolKindAutoPaint));
}

// The pass is over: the shape chosen in the main panel comes back, which ends the tool's use.
void CloseAutoPaintPass(cAutoPaintTool* tool) {
    nToolKindHooks::Hooks().RestoreMainPanelEntry();
    if (tool != nullptr && tool->grid != nullptr) {
        EndAutoPaintPass(tool);
    }
}

// After the pass moved on: an ended pass holds the layer's last drawing to the end of its source layers; going
// forward, the drawing just painted is held up to the frame before the one the pass waits on.
void ExtendAutoPaintLayer(const cAutoPaintTool* tool, cLayer* layer, bool going) {
    if (!going) {
        int32_t first = 0, last = 0;
        AutoPaintFrameRange(layer->mClip, layer, &first, &last);
        ExtendPassLayer(layer, kStretchHold, layer->mFirstFrame, last);
    } else if (tool->phase == 1) {
        ExtendPassLayer(layer, kStretchHold, layer->mFirstFrame, std::max(tool->currentFrame - 1, layer->mLastFrame));
    }
}

void CutAutoPaintChain() {
    if (gAutoPaintLast != nullptr) {
        gAutoPaintLast->lastStep = true;
    }
    gAutoPaintLast = nullptr;
}

bool RunAutoPaintStep(cAutoPaintTool* tool, bool paint) {
    if (tool == nullptr || tool->grid == nullptr || tool->layer == nullptr || tool->referenceScribbles == nullptr) {
        return false;
    }
    cLayer* layer = tool->layer;
    const int32_t w = layer->mWidth, h = layer->mHeight;
    const bool grouped = BeginUndoGroup() != 0;
    // A frame beyond the layer's ends is brought into it first, so that it can be painted.
    ReachPassFrame(layer, tool->currentFrame);
    if (layer->mClip == GetCurrentProject()) {
        SetCurrentLayerAndFrame(layer, tool->currentFrame);
    }
    nInkweave::cARAPData2* snapshot = nInkweave::CreateARAPData(tool->grid, cWString(u"ScribblesAutoPaint"));
    cRGBABlock* result = nullptr;
    if (paint) {
        cRGBABlock current(w, h);
        layer->GetEditImage(current, tool->currentFrame);
        result = new (std::nothrow) cRGBABlock(w, h);
        if (result != nullptr) {
            PaintScribblesThroughGrid(tool->grid, tool->referenceScribbles, &current, tool->colour, result);
        }
    }
    const cAutoPaintUndo::cPassState before = PassStateOf(tool);
    const bool going = AdvanceAutoPaintPass(tool);
    auto* record = new (std::nothrow) cAutoPaintUndo(tool, before, snapshot, false);
    if (record != nullptr && !record->WasPushed()) {
        delete record;
    }
    nBase::cRefCountObject::Release(snapshot);
    if (result != nullptr) {
        if (layer->mClip == GetCurrentProject()) {
            MarkDirtyTiles(0, 0, w - 1, h - 1);
            cLayer::SaveImageForUndo(layer, before.currentFrame, *result);
        }
        delete result;
    }
    ExtendAutoPaintLayer(tool, layer, going);
    if (!going) {
        CutAutoPaintChain();
    }
    if (grouped) {
        EndUndoGroup(GetLocalizedText(paint ? kTextAutoPaintStep : kTextAutoPaintSkipStep));
    }
    if (going) {
        ShowAutoPaintFrame(tool);
    } else {
        if (layer->mClip == GetCurrentProject()) {
            ReloadCurrentImageBuffer();
            RefreshLayerPanel(false);
        }
        CloseAutoPaintPass(tool);
    }
    return true;
}

bool SameDrawingShown(const cAutoPaintTool* tool, int32_t frame) {
    const cMultiProject* clip = tool->layer->mClip;
    int32_t a = 0, b = 0;
    bool reversed = false;
    if (!cLayer::ResolveFrame(clip, tool->layer, frame, &a, &reversed) ||
        !cLayer::ResolveFrame(clip, tool->layer, tool->currentFrame, &b, &reversed)) {
        return false;
    }
    return tool->layer->GetSourceFrame(a) == tool->layer->GetSourceFrame(b);
}

} // namespace

// The image cut to the box of its non-zero pixels, drawn over the canvas where it lies.
void DrawOpaqueOverCanvas(cHudContext* overlay, const cRGBABlock& image, double opacity) {
    int32_t left = image.Width(), top = image.Height(), right = -1, bottom = -1;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (!(row[x] == cRGBAPixel{})) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left || bottom < top) {
        return;
    }
    const int32_t pw = right - left + 1, ph = bottom - top + 1;
    cRGBABlock cut(pw, ph);
    image.CopyRectTo(left, top, &cut, 0, 0, pw, ph);
    const double x0 = left, y0 = top, x1 = right + 1, y1 = bottom + 1;
    overlay->DrawWarpedImage(cut, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, opacity);
}

cAutoPaintUndo::cAutoPaintUndo(const cAutoPaintTool* tool, const cPassState& stateBefore,
                               nInkweave::cARAPData2* grid, bool opensPass)
    : cUndoInterface(GetLocalizedText(kTextAutoPaintStep)), layer(tool->layer), colour(tool->colour),
      gridBefore(grid), before(stateBefore), after(PassStateOf(tool)), firstStep(opensPass) {
    nPassSteps::Chain(this, gAutoPaintLast, WasPushed());
}

cAutoPaintUndo::~cAutoPaintUndo() {
    nPassSteps::Unchain(this, gAutoPaintLast);
}

int64_t cAutoPaintUndo::MemorySize() {
    return int64_t(sizeof(*this));
}

int32_t cAutoPaintUndo::Undo() {
    cAutoPaintTool* tool = SelectAutoPaintEntry(layer, before.currentFrame);
    if (firstStep) {
        gAutoPaintLast = nullptr;
        if (tool != nullptr) {
            TakePassState(tool, layer, colour, before);
            CloseAutoPaintPass(tool);
        }
        return 1;
    }
    gAutoPaintLast = previous;
    if (tool == nullptr) {
        return 1;
    }
    TakePassState(tool, layer, colour, before);
    AutoPaintPrepare(tool);
    if (gridBefore != nullptr && tool->grid != nullptr) {
        tool->grid->Restore(gridBefore);
    }
    ShowAutoPaintFrame(tool);
    return 1;
}

int32_t cAutoPaintUndo::Redo() {
    cAutoPaintTool* tool =
        SelectAutoPaintEntry(layer, lastStep || firstStep ? before.currentFrame : after.currentFrame);
    if (lastStep) {
        gAutoPaintLast = nullptr;
        if (tool != nullptr) {
            TakePassState(tool, layer, colour, before);
            CloseAutoPaintPass(tool);
        }
        return 1;
    }
    gAutoPaintLast = firstStep ? nullptr : this;
    if (tool == nullptr) {
        return 1;
    }
    TakePassState(tool, layer, colour, firstStep ? before : after);
    AutoPaintPrepare(tool);
    if (gridAfter != nullptr && tool->grid != nullptr) {
        tool->grid->Restore(gridAfter);
    }
    ShowAutoPaintFrame(tool);
    return 1;
}

cAutoPaintUndo* GetAutoPaintLastRecord() {
    return gAutoPaintLast;
}

bool AutoPaintApplyStep(cAutoPaintTool* tool) {
    return RunAutoPaintStep(tool, true);
}

bool AutoPaintSkipStep(cAutoPaintTool* tool) {
    return RunAutoPaintStep(tool, false);
}

void EndAutoPaintPass(cAutoPaintTool* tool) {
    gAutoPaintLast = nullptr;
    delete tool->grid;
    tool->grid = nullptr;
    for (cRGBABlock** image : {&tool->referenceDrawing, &tool->deformedDrawing, &tool->targetDrawing,
                               &tool->referenceScribbles, &tool->preview}) {
        delete *image;
        *image = nullptr;
    }
    tool->params.display.model = nullptr;
    tool->params.display.reference = nullptr;
    SetGridEditDisplay(tool->params.display);
    tool->layer = nullptr;
    tool->currentFrame = tool->startFrame = tool->referenceFrame = 0;
    tool->phase = 1;
}

void RebuildAutoPaintGrid(cAutoPaintTool* tool) {
    if (tool == nullptr || tool->layer == nullptr) {
        return;
    }
    delete tool->grid;
    tool->grid = nullptr;
    for (cRGBABlock** image : {&tool->referenceDrawing, &tool->deformedDrawing, &tool->targetDrawing}) {
        delete *image;
        *image = nullptr;
    }
    tool->params.display.model = nullptr;
    tool->params.display.reference = nullptr;
    SetGridEditDisplay(tool->params.display);
    AutoPaintPrepare(tool);
}

bool StartAutoPaintPass(cAutoPaintTool* tool, const cMultiProject* clip, cLayer* layer, uint32_t colour,
                        int32_t frame) {
    if (gAutoPaintRestoring || gAutoPaintStarting || layer == nullptr || layer->mClip != clip) {
        return false;
    }
    gAutoPaintStarting = true;
    EndAutoPaintPass(tool);
    tool->layer = layer;
    tool->colour = colour;
    tool->currentFrame = tool->startFrame = tool->referenceFrame = frame;
    tool->phase = 1;
    const bool grouped = BeginUndoGroup() != 0;
    const bool going = AdvanceAutoPaintPass(tool);
    if (going) {
        ExtendAutoPaintLayer(tool, layer, going);
    }
    if (!going) {
        EndAutoPaintPass(tool);
        // Nothing to paint: the step holds at most the layer's growth to the end of its source layers.
        if (grouped) {
            EndUndoGroup(GetLocalizedText(kTextAutoPaintStep));
        }
        gAutoPaintStarting = false;
        return false;
    }
    auto* record = new (std::nothrow) cAutoPaintUndo(tool, PassStateOf(tool), nullptr, true);
    if (record != nullptr && !record->WasPushed()) {
        delete record;
    }
    if (grouped) {
        EndUndoGroup(GetLocalizedText(kTextAutoPaintStep));
    }
    ShowAutoPaintFrame(tool);
    gAutoPaintStarting = false;
    return true;
}

void AutoPaintPreview(cPaintContext* ctx, const cPenEvent&, int32_t flags) {
    cAutoPaintTool* tool = ctx != nullptr ? AsAutoPaintTool(ctx->tool) : nullptr;
    if (tool == nullptr || flags != 0 || tool->grid == nullptr || tool->layer == nullptr || ctx->clip == nullptr ||
        ctx->clipAlias == nullptr) {
        return;
    }
    if (ctx->clip->mCurrentFrame != tool->currentFrame && !SameDrawingShown(tool, ctx->clip->mCurrentFrame)) {
        return;
    }
    if (tool->scribblesOpacity != 0 && tool->preview != nullptr && tool->referenceScribbles != nullptr) {
        cMask8Block whole(tool->preview->Width(), tool->preview->Height(), 0);
        Mask8FillCallback(&whole, 255);
        tool->preview->Clear();
        tool->grid->WarpImage(tool->referenceScribbles, &whole, tool->preview, kAutoPaintNearest);
        DrawOpaqueOverCanvas(ctx->clipAlias, *tool->preview, tool->scribblesOpacity);
    }
    if (tool->contentOpacity != 0 && tool->deformedDrawing != nullptr) {
        DrawOpaqueOverCanvas(ctx->clipAlias, *tool->deformedDrawing, tool->contentOpacity);
    }
}
