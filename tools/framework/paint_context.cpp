/*
 * Keeps the main paint context in step with the current clip and answers what painting code asks
 * of it. BindPaintContext pulls the clip's images, masks, colours and stroke options into a
 * context; ToolContextChanged flushes pending paint, binds again, refreshes the user interface and
 * finally tells the tool. GetHealingSourceImage hands out a sampling image built on demand and
 * kept in a file-level pointer, which every ToolContextChanged call deletes, so callers must ask
 * again after a change. GetPicturePixel and SkipsRow only read context state.
 */
#include "tools/framework/paint_context.h"

#include <algorithm>
#include <new>

#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/view_overlay.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"

namespace {

// Zeroed, so spanKernel starts null and the first binding puts the default kernel there.
cPaintContext gMainContext{};
// The source image of the sampling tools, made on demand and dropped by every context change.
cRGBABlock* gHealingSource = nullptr;
// Set while the spare fallback changes a tool's drawing mode, so that the mode change's own notice does not enter it
// again.
bool gSpareFallbackRunning = false;

// Needs context->tool to be set already. For a tool without the gradient the fields are cleared,
// so no table pointer from an earlier gradient tool stays behind.
void FillGradientFields(cPaintContext* context) {
    if (context->tool != nullptr && context->tool->usesGradient != 0) {
        nToolNeighbours::cNeighbourHooks& neighbours = nToolNeighbours::Hooks();
        context->gradientColours = neighbours.GetGradientColourTable();
        context->gradientValues = neighbours.GetGradientValueTable();
        context->gradientType = neighbours.GetGradientType();
        context->gradientOption = neighbours.GetGradientOption();
    } else {
        context->gradientColours = nullptr;
        context->gradientValues = nullptr;
        context->gradientType = 0;
        context->gradientOption = 0;
    }
}

// The display-mode flags with the preserve-transparency bit of the clip's current layer.
uint32_t ReadStrokeOptions(const cMultiProject* clip) {
    // The bit is masked out of the display flags first, so it can come from the layer alone: flags
    // 0x5 give 0x4 on an ordinary layer and 0x5 on one that preserves transparency.
    uint32_t options = nMainWindow::Hooks().GetDisplayFlags() & ~kStrokeOptionPreserveTransparency;
    if (clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->IsPreserveTransparency()) {
        options |= kStrokeOptionPreserveTransparency;
    }
    return options;
}

// Frees the image GetHealingSourceImage may have handed out, so pointers kept from that call end
// here. The null makes the next request build a new image.
void DeleteHealingSource() {
    delete gHealingSource;
    gHealingSource = nullptr;
}

// A new image of the backup image's size, or null when it cannot be made.
cRGBABlock* NewSourceImage(const cPaintContext* context) {
    if (context->backupImage == nullptr) {
        return nullptr;
    }
    // Two things can fail: the object itself (nothrow gives null) and its pixels. Both end as
    // null, so callers need one test. The caller owns the result.
    auto* image = new (std::nothrow) cRGBABlock(context->backupImage->Width(), context->backupImage->Height());
    if (image != nullptr && !image->HasPixels()) {
        delete image;
        image = nullptr;
    }
    return image;
}

// The current layer's image at the frame next to the current one (step -1 or +1), kept inside the layer's frames.
cRGBABlock* MakeNeighbourFrameImage(const cPaintContext* context, int32_t step) {
    const cMultiProject* clip = context->clip;
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return nullptr;
    }
    const cLayer* layer = clip->mCurrentLayer;
    // A step past either end stays on the end frame: at frame 0 of a layer spanning 0 to 9, step
    // -1 gives clamp(-1, 0, 9) = 0. The clamp needs mFirstFrame not above mLastFrame.
    const int32_t frame = std::clamp(clip->mCurrentFrame + step, layer->mFirstFrame, layer->mLastFrame);
    cRGBABlock* image = NewSourceImage(context);
    if (image != nullptr) {
        layer->GetEditImage(*image, frame);
    }
    return image;
}

// A composition result of 0 counts as failure; the new image is deleted here because nothing else
// holds it yet.
cRGBABlock* MakeCompositionImage(const cPaintContext* context) {
    if (context->clip == nullptr) {
        return nullptr;
    }
    cRGBABlock* image = NewSourceImage(context);
    if (image != nullptr &&
        ComposeProjectFrame(*image, context->clip, context->clip->mCurrentFrame, kComposeWithBackground) == 0) {
        delete image;
        image = nullptr;
    }
    return image;
}

// Opaque grey of the paper's value at each pixel.
cRGBABlock* MakePaperImage(const cPaintContext* context) {
    const cMask8Block* paper = context->paperMask;
    if (paper == nullptr) {
        return nullptr;
    }
    cRGBABlock* image = NewSourceImage(context);
    if (image == nullptr) {
        return nullptr;
    }
    // The paper may differ in size from the image; taking the smaller extent on each axis keeps
    // both row pointers inside their blocks.
    const int32_t width = std::min(image->Width(), paper->mWidth);
    const int32_t height = std::min(image->Height(), paper->mHeight);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* values = paper->Row(y);
        cRGBAPixel* pixels = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            pixels[x] = cRGBAPixel{values[x], values[x], values[x], 255};
        }
    }
    return image;
}

} // namespace

cPaintContext& GetMainPaintContext() {
    return gMainContext;
}

bool GetPicturePixel(int32_t x, int32_t y, cRGBAPixel& pixel) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight)
        return false;
    const cPaintContext& context = gMainContext;
    // The right and bottom edges are exclusive: with feedbackX 10 and feedbackWidth 30, x = 39 is
    // under the feedback and x = 40 is not.
    const bool underFeedback = context.feedbackShown != 0 && x >= context.feedbackX && y >= context.feedbackY &&
                               x - context.feedbackX < context.feedbackWidth &&
                               y - context.feedbackY < context.feedbackHeight;
    if (underFeedback)
        return ComposePicturePixel(x, y, pixel);
    pixel = GetDisplayPixel(x, y);
    return true;
}

// The tool field is read but not set here. It decides the gradient fields, so a new tool must be
// stored in the context before the call.
void BindPaintContext(cPaintContext* context) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    nToolNeighbours::cNeighbourHooks& neighbours = nToolNeighbours::Hooks();
    context->clip = clip;
    context->width = clip->mWidth;
    context->height = clip->mHeight;

    context->backupImage = GetSavedCurrentImage();
    context->currentImage = GetCurrentImage();
    context->spareImage = GetSpareImage();
    context->coverage = GetCoverageBuffer();
    context->paperMask = neighbours.GetPaperMask();
    context->aPenColour = neighbours.GetAPenColour();
    context->bPenColour = neighbours.GetBPenColour();
    context->pixelAspect = clip->mPixelAspect;
    context->clipAlias = clip;

    FillGradientFields(context);

    // No coverage blend kernel exists yet; a context keeps the one a tool set.
    cMask8Block* stencil = GetStencilMask();
    // A stencil that is switched off binds as null, just like a missing one.
    context->stencilMask = neighbours.IsStencilOn() && stencil != nullptr ? stencil : nullptr;
    if (context->spanKernel == nullptr) {
        context->spanKernel = GetToolSpanKernel(0);
    }

    context->strokeOptions = ReadStrokeOptions(clip);
    context->hasStrokeOptions = context->strokeOptions != 0 ? 1 : 0;
    // The flags name the rows to paint, skipField the rows to leave out: odd rows only (0x10)
    // becomes skipField 2. The odd bit is tested first, so it wins when both are set (0x30).
    if ((context->strokeOptions & kStrokeOptionOddRows) != 0) {
        context->skipField = 2;
        context->otherField = 1;
    } else if ((context->strokeOptions & kStrokeOptionEvenRows) != 0) {
        context->skipField = 1;
        context->otherField = 2;
    } else {
        context->skipField = 0;
        context->otherField = 0;
    }
}

// A reason with kContextBefore added, such as 65536 + 11, matches no case in either switch, yet it
// still flushes, binds and reaches the tool.
int32_t ToolContextChanged(uint32_t reason) {
    nToolNeighbours::cNeighbourHooks& neighbours = nToolNeighbours::Hooks();
    cPaintContext* context = neighbours.GetCurrentShapeContext();

    if (context != nullptr && context->tool != nullptr) {
        // The flush has to precede the binding: the pending rectangle was painted with the old
        // images and options, and the binding replaces them.
        context->FlushDirtyRect();
        BindPaintContext(context);
    }

    // Done even without a shape context, since the cached image may come from a frame, paper or
    // composition that has just changed.
    DeleteHealingSource();

    switch (reason) {
    case kContextAPenColour:
    case kContextBPenColour:
        neighbours.RefreshColourPicker();
        neighbours.NotifyColourListeners();
        neighbours.RefreshPenColourGradients();
        neighbours.RefreshGradientEditors();
        break;
    case kContextPaper:
        neighbours.RefreshPaperButton();
        break;
    case kContextDrawingMode:
        neighbours.RefreshToolsPanelModeLabel();
        break;
    case kContextStencil:
        neighbours.RefreshStencilButton();
        break;
    default:
        break;
    }

    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        neighbours.RefreshStencilDisplay(clip);
    }

    if (context == nullptr) {
        return 0;
    }
    // A context without a tool was not bound above, so these cases bring it the one part that
    // changed.
    switch (reason) {
    case kContextGradient:
        FillGradientFields(context);
        break;
    case kContextSpareImage:
        context->spareImage = GetSpareImage();
        break;
    case kContextPaper:
        context->paperMask = neighbours.GetPaperMask();
        break;
    case kContextStencil:
        context->stencilMask = GetStencilMask();
        break;
    case kContextDisplayMode:
        context->strokeOptions = ReadStrokeOptions(context->clip);
        context->hasStrokeOptions = context->strokeOptions != 0 ? 1 : 0;
        break;
    default:
        break;
    }

    // These two modes read the spare image. When there is none, the tool is moved to the default
    // mode before it hears of the change below.
    if (context->spareImage == nullptr && !gSpareFallbackRunning && context->tool != nullptr &&
        (context->tool->drawingMode == kDrawingModeMerge || context->tool->drawingMode == kDrawingModeSpareMerge)) {
        gSpareFallbackRunning = true;
        SelectDefaultDrawingMode();
        gSpareFallbackRunning = false;
    }

    // Comes last, so the tool sees the fields already updated.
    if (context->tool != nullptr) {
        context->tool->ContextChanged(context, reason);
    }
    return 0;
}

cRGBABlock* GetHealingSourceImage(cPaintContext* context) {
    // The cached image wins over the mode: a newly chosen mode takes effect only after
    // ToolContextChanged has dropped the cache.
    if (gHealingSource != nullptr) {
        return gHealingSource;
    }
    const int32_t mode = nToolNeighbours::Hooks().GetHealingSource();
    // Modes 0 and 5 return borrowed images and leave gHealingSource alone; storing one there would
    // make DeleteHealingSource free an image the context does not own.
    if (mode == 0) {
        return context->backupImage;
    }
    if (mode == 5) {
        return context->spareImage != nullptr ? context->spareImage : context->backupImage;
    }
    switch (mode) {
    case 1:
        gHealingSource = MakeNeighbourFrameImage(context, -1);
        break;
    case 2:
        gHealingSource = MakeNeighbourFrameImage(context, 1);
        break;
    case 3:
        gHealingSource = MakeCompositionImage(context);
        break;
    case 4:
        gHealingSource = MakePaperImage(context);
        break;
    default:
        return nullptr;
    }
    // The fallback is not cached, so a source that could not be made is tried again at the next
    // call.
    return gHealingSource != nullptr ? gHealingSource : context->backupImage;
}

// Both branches test the lowest bit: with skipField 1, row 3 gives 1; with skipField 2, row 4
// gives ~4 & 1 = 1.
int32_t SkipsRow(const cPaintContext* context, int32_t row) {
    if (context->skipField == 1) {
        return row & 1;
    }
    if (context->skipField == 2) {
        return ~row & 1;
    }
    return 0;
}
