#include "tools/custom_brush/brush_grab.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/frame_composition.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "image/edge_smoothing.h"
#include "image/mask_block.h"
#include "image/mask_fill.h"
#include "image/mask_morphology.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/brush_grab_tool.h"
#include "tools/custom_brush/custom_brush_actions.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/freehand_area.h"
#include "tools/shapes/line_polygon.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr uint32_t kTextAskAnimated = 23743;
constexpr uint32_t kTextGrabProgress = 23744;
constexpr int32_t kGrabWaitCursor = 2;
constexpr uint16_t kGrabFull = 65535;
// The main panel's entry shown after a grab from a shape: the freehand line, which paints with the new brush.
constexpr int32_t kGrabFreehandLineEntry = 2;

// The rectangle grown by k on every side and clipped to width x height.
cIntRect GrownBox(const cIntRect& r, int32_t k, int32_t width, int32_t height) {
    const int32_t left = std::max(0, r.x - k);
    const int32_t top = std::max(0, r.y - k);
    const int32_t right = int32_t(std::min<int64_t>(width, int64_t(r.x) + r.width + k));
    const int32_t bottom = int32_t(std::min<int64_t>(height, int64_t(r.y) + r.height + k));
    return cIntRect{false, left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool UsableGrabContext(const cPaintContext* ctx) {
    return ctx != nullptr && ctx->width > 0 && ctx->height > 0 && ctx->currentImage != nullptr &&
           ctx->currentImage->HasPixels() && ctx->currentImage->Width() >= ctx->width &&
           ctx->currentImage->Height() >= ctx->height && ctx->coverage != nullptr && ctx->coverage->HasSamples() &&
           ctx->coverage->mWidth >= ctx->width && ctx->coverage->mHeight >= ctx->height;
}

// The grab tool's options; the defaults of a fresh tool when the context's tool is another.
struct cGrabSettings {
    int32_t smooth = 0;
    bool antiAliasing = true;
    bool contiguous = true;
    int32_t separation = 0;
    int32_t expand = 0;
    int32_t tolerance = 25;
    int32_t matchMode = 0;
    int32_t keep = 0;
};

cGrabSettings SettingsOf(const cPaintContext* ctx) {
    cGrabSettings s;
    if (const cBrushGrabTool* tool = AsBrushGrabTool(ctx->tool); tool != nullptr) {
        s.smooth = std::clamp(tool->smooth, 0, 100);
        s.antiAliasing = tool->antiAliasing != 0;
        s.contiguous = tool->contiguous != 0;
        s.separation = tool->separation;
        s.expand = tool->expand;
        s.tolerance = tool->tolerance;
        s.matchMode = tool->matchMode;
        s.keep = tool->keep;
    }
    return s;
}

void TellToolContextChanged(cPaintContext* ctx) {
    if (ctx->tool != nullptr && ctx->tool->ContextChanged != nullptr) {
        ctx->tool->ContextChanged(ctx, kContextGeneral);
    }
}

// The frames of the operation and whether the grab may animate: the range of the current frame's scope when there is
// a selection of frames, else the current frame alone.
struct cGrabFrames {
    int32_t first = 0;
    int32_t last = 0;
    bool mayAnimate = false;
};

// The field the context edits: 1 the odd rows, 2 the even rows, 0 whole frames.
int32_t EditedField(const cPaintContext* ctx) {
    return ctx != nullptr && (ctx->otherField == 1 || ctx->otherField == 2) ? int32_t(ctx->otherField) : 0;
}

cGrabFrames FramesOfGrab() {
    cGrabFrames frames;
    const int32_t current = GetCurrentFrame(GetCurrentProject());
    frames.first = current;
    frames.last = current;
    int32_t first = 0;
    int32_t last = 0;
    if (GetFrameRangeForScope(kScopeCurrentFrame, first, last)) {
        frames.first = first;
        frames.last = last;
        frames.mayAnimate = last > first;
    }
    return frames;
}

// The frames of a shape's or a flood's grab: an edited field lets even one frame animate (into its two fields).
cGrabFrames FramesOfGrab(const cPaintContext* ctx) {
    cGrabFrames frames = FramesOfGrab();
    frames.mayAnimate = frames.mayAnimate || EditedField(ctx) != 0;
    return frames;
}

bool DecideAnimation(const cGrabFrames& frames, int32_t choice) {
    if (!frames.mayAnimate || choice == 0) {
        return false;
    }
    if (choice == -1) {
        return nBase::nUserInteraction::AskYesNoDefault(GetLocalizedText(kTextAskAnimated));
    }
    return true;
}

int32_t SourceOf(int32_t source) {
    if (source == -1) {
        return GetGrabDisplay() != 0 ? 1 : 0;
    }
    return source == 0 ? 0 : 1;
}

// One pass over the box (x, y, width, height) of the canvas into the brush's current image: the coverage at the box,
// the pixels from the picture at (px, py).
void TakeCoveredPixels(const cPaintContext* ctx, const cRGBABlock& picture, cRGBABlock& out, int32_t x, int32_t y,
                       int32_t width, int32_t height, int32_t px, int32_t py) {
    for (int32_t row = 0; row < height; ++row) {
        const uint16_t* c = ctx->coverage->Row(y + row) + x;
        const cRGBAPixel* p = picture.Row(py + row) + px;
        cRGBAPixel* q = out.Row(row);
        for (int32_t column = 0; column < width; ++column) {
            q[column] = CoveredBrushPixel(p[column], c[column]);
        }
    }
}

// The area of the shape as coverage: its floor bounding box clipped to the canvas, rasterised, and softened by the
// smooth radius (blurred and hardened, so that the box keeps its size). False when the shape lies outside.
bool ShapeCoverage(cPaintContext* ctx, const cShapePointList* shape, const cGrabSettings& s, cIntRect& box) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    if (shape == nullptr || GetPointListBounds(shape, &minX, &minY, &maxX, &maxY) == 0) {
        return false;
    }
    const double left = std::floor(minX);
    const double top = std::floor(minY);
    const double right = std::floor(maxX);
    const double bottom = std::floor(maxY);
    if (right < 0.0 || bottom < 0.0 || left >= ctx->width || top >= ctx->height) {
        return false;
    }
    const int32_t x0 = int32_t(std::max(0.0, left));
    const int32_t y0 = int32_t(std::max(0.0, top));
    const int32_t x1 = int32_t(std::min(double(ctx->width - 1), right));
    const int32_t y1 = int32_t(std::min(double(ctx->height - 1), bottom));
    box = cIntRect{false, x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    TellToolContextChanged(ctx);
    ctx->coverage->ClearRect(box.x, box.y, box.width, box.height);
    RasterizePointList(ctx, shape, s.antiAliasing ? 1 : 0);
    if (s.smooth > 0) {
        int32_t cursor = 0;
        PushCursor(cursor, kGrabWaitCursor);
        ctx->coverage->GaussianBlur(s.smooth, s.smooth, box.x, box.y, box.width, box.height, 0);
        ctx->coverage->Harden(box.x, box.y, box.width, box.height);
        PopCursor(cursor);
    }
    return true;
}

// The flood area under (x, y) as coverage with its box, before anti-aliasing and smoothing; the match mask is the
// caller's, canvas-sized. False when nothing matches.
bool FloodArea(cPaintContext* ctx, const cGrabSettings& s, int32_t x, int32_t y, cMask16Block& match, cIntRect& box) {
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    const cRGBAPixel seed = ctx->currentImage->Row(y)[x];
    BuildSimilarityMask(ctx, &match, seed, s.tolerance, s.matchMode);
    if (s.separation > 0) {
        MaskGrowShrink(&match, 1.0, s.separation, s.separation, 0, 0, width, height, 0);
    }
    cMask16Block& coverage = *ctx->coverage;
    if (s.contiguous) {
        box = MaskSeedFillBounds4(&match, &coverage, x, y);
    } else {
        cMask16Block::CopyRectTo(&match, 0, 0, &coverage, 0, 0, width, height);
        box = cIntRect{false, 0, 0, width, height};
    }
    if (box.width <= 0 || box.height <= 0) {
        return false;
    }
    const int32_t k = s.expand + s.separation;
    if (k < 0) {
        MaskShrink(&coverage, 1.0, -k, -k, box.x, box.y, box.width, box.height);
    } else if (k > 0) {
        box = GrownBox(box, k, width, height);
        MaskGrowShrink(&coverage, 1.0, k, k, box.x, box.y, box.width, box.height, kGrabFull);
    }
    return true;
}

bool InsideCanvas(const cPaintContext* ctx, const cPenEvent& sample, int32_t& x, int32_t& y) {
    x = int32_t(sample.x);
    y = int32_t(sample.y);
    return sample.x > -1.0 && sample.y > -1.0 && x >= 0 && y >= 0 && x < ctx->width && y < ctx->height;
}

// The shared end of every grab once the area is in the coverage buffer: the brush made and filled, the coverage
// cleared and the brush handed to the custom brush tool. The flood's cut takes the area out of the picture before the
// coverage goes (removeFirst), the shape's once the brush is placed (removeLast); the views show the removal at once.
template <class tRemoveFirst, class tRemoveLast>
int32_t GrabArea(cPaintContext* ctx, const cIntRect& box, bool animated, int32_t source, int32_t keep,
                 const tRemoveFirst& removeFirst, const tRemoveLast& removeLast) {
    const cMultiProject* clip = GetCurrentProject();
    cCustomBrushImage* brush = cCustomBrushImage::Create(
        box.width, box.height, clip != nullptr ? clip->mPixelAspect : ctx->pixelAspect, animated);
    if (brush == nullptr || !FillBrushFromImage(ctx, brush, box.x, box.y, box.width, box.height, animated, source)) {
        cCustomBrushImage::Release(brush);
        nBase::nUserInteraction::WarningDefault();
        ctx->coverage->ClearRect(box.x, box.y, box.width, box.height);
        return 0;
    }
    const bool removedFirst = removeFirst();
    ctx->coverage->ClearRect(box.x, box.y, box.width, box.height);
    const bool placed = PlaceGrabbedBrush(keep, brush, box.x, box.y);
    const bool removedLast = placed && removeLast();
    if (removedFirst || removedLast) {
        RefreshCurrentImage(true);
    }
    return placed ? 1 : 0;
}

int32_t ShapeGrab(cPaintContext* ctx, const cShapePointList* shape, int32_t animation, int32_t source, bool cut) {
    if (!UsableGrabContext(ctx)) {
        return 0;
    }
    const cGrabSettings s = SettingsOf(ctx);
    const cGrabFrames frames = FramesOfGrab(ctx);
    const bool animated = DecideAnimation(frames, animation);
    if (cut && !animated) {
        nToolkit::Hooks().BeginInputMode(0);
    }
    cIntRect box;
    if (!ShapeCoverage(ctx, shape, s, box)) {
        return 0;
    }
    return GrabArea(
        ctx, box, animated, source, s.keep, [] { return false; },
        [&] {
            if (cut) {
                // The outline's interior scaled out of the current image, with undo.
                CutPointListFromImage(cRGBAPixel{0, 0, 0, 0}, shape, ctx, s.smooth);
            }
            return cut;
        });
}

int32_t FloodGrab(cPaintContext* ctx, const cPenEvent& sample, int32_t source, bool cut) {
    if (!UsableGrabContext(ctx)) {
        return 0;
    }
    const cGrabSettings s = SettingsOf(ctx);
    int32_t cursor = 0;
    PushCursor(cursor, kGrabWaitCursor);
    TellToolContextChanged(ctx);
    int32_t x = 0;
    int32_t y = 0;
    cIntRect box;
    bool found = false;
    if (InsideCanvas(ctx, sample, x, y)) {
        cMask16Block match(ctx->width, ctx->height, 0);
        if (match.HasSamples() && FloodArea(ctx, s, x, y, match, box)) {
            found = true;
            cMask16Block& coverage = *ctx->coverage;
            if (s.antiAliasing) {
                cMask16Block::CopyRectTo(&coverage, 0, 0, &match, 0, 0, ctx->width, ctx->height);
                SmoothMaskEdges(match, coverage);
                box = GrownBox(box, 1, ctx->width, ctx->height);
            }
            if (s.smooth > 0) {
                box = GrownBox(box, s.smooth, ctx->width, ctx->height);
                coverage.GaussianBlur(s.smooth, s.smooth, box.x, box.y, box.width, box.height, 1);
            }
        }
    }
    PopCursor(cursor);
    if (!found) {
        return 0;
    }
    const cGrabFrames frames = FramesOfGrab(ctx);
    const bool animated = DecideAnimation(frames, -1);
    if (cut && !animated) {
        nToolkit::Hooks().BeginInputMode(0);
    }
    return GrabArea(
        ctx, box, animated, source, s.keep,
        [&] {
            if (cut) {
                EraseWorkImageByCoverage(ctx);
            }
            return cut;
        },
        [] { return false; });
}

// The selection's grab: its mask inside its bounding box as coverage (each byte x 257), the brush taken over the
// selected frames when the user wants an animation; the cut clears the selected pixels of the images of the
// operation (the selection is the stencil, so that partly selected pixels keep their unselected share).
int32_t SelectionGrab(cPaintContext* ctx, cSelectionMask* selection, int32_t source, bool cut) {
    if (!UsableGrabContext(ctx) || selection == nullptr || selection->mask == nullptr) {
        return 0;
    }
    const cGrabSettings s = SettingsOf(ctx);
    TellToolContextChanged(ctx);
    cIntRect box{false, 0, 0, 0, 0};
    const int32_t bounded = selection->GetBounds(&box.x, &box.y, &box.width, &box.height, 0);
    if (bounded == 0) {
        return bounded;
    }
    const cMask8Block& mask = *selection->mask;
    const int32_t left = std::max(0, box.x);
    const int32_t top = std::max(0, box.y);
    const int32_t right = std::min({box.x + box.width, ctx->width, mask.mWidth});
    const int32_t bottom = std::min({box.y + box.height, ctx->height, mask.mHeight});
    if (right <= left || bottom <= top) {
        return 0;
    }
    box = cIntRect{false, left, top, right - left, bottom - top};
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
        const uint8_t* selected = mask.Row(y);
        uint16_t* coverage = ctx->coverage->Row(y);
        for (int32_t x = box.x; x < box.x + box.width; ++x) {
            coverage[x] = uint16_t(selected[x] * 257);
        }
    }
    const bool animated = DecideAnimation(FramesOfGrab(), -1);
    return GrabArea(
        ctx, box, animated, source, s.keep, [] { return false; },
        [&] {
            if (cut) {
                ClearCurrentImage(cRGBAPixel{0, 0, 0, 0});
            }
            return false;
        });
}

// The shapes' hooks: the grab, then the freehand line with the new brush.
void AfterShapeGrab(int32_t made) {
    if (made != 0) {
        nToolKindHooks::Hooks().SelectMainPanelEntry(kGrabFreehandLineEntry);
    }
}

void ShapeCutHook(cPaintContext* context, cShapePointList* list, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    AfterShapeGrab(GrabBrushByShape(context, list, -1, -1));
}

void ShapeCutEraseHook(cPaintContext* context, cShapePointList* list, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    AfterShapeGrab(CutBrushByShape(context, list, -1, -1));
}

void PolygonCutHook(cPaintContext* context, cShapePointList* outline, bool cut) {
    AfterShapeGrab(cut ? CutBrushByShape(context, outline, -1, -1) : GrabBrushByShape(context, outline, -1, -1));
}

} // namespace

bool PlaceGrabbedBrush(int32_t keep, cCustomBrushImage* brush, int32_t x, int32_t y) {
    // Without a custom brush tool (parts of the program tested without the tools) the program's store keeps the
    // brush.
    if (GetCustomBrushTool() == nullptr) {
        return SetCustomBrush(brush, x, y);
    }
    cCustomBrushTool* tool = SelectToolKind(kToolKindCustomBrush) ? GetCustomBrushTool() : nullptr;
    if (tool == nullptr) {
        cCustomBrushImage::Release(brush);
        return false;
    }
    if (ReplaceSourceBrush(tool, brush, keep, x, y) == 0) {
        return false;
    }
    if (GetGrabKeep() == 0) {
        SetCustomBrushSubPixel(GetGrabSubPixel());
    }
    if (GetGrabOptimize() != 0) {
        // The action "OptimizeSourceBrush": the new brush cropped to its content.
        OptimizeCustomBrushSourceAction();
    }
    return true;
}

cRGBAPixel CoveredBrushPixel(const cRGBAPixel& pixel, uint16_t coverage) {
    if (coverage == 0 || pixel == cRGBAPixel{0, 0, 0, 0}) {
        return cRGBAPixel{0, 0, 0, 0};
    }
    if (coverage == kGrabFull) {
        return pixel;
    }
    const uint32_t c = coverage >> 8;
    auto scale = [c](uint8_t v) {
        const uint32_t t = v * c + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    };
    return cRGBAPixel{scale(pixel.b), scale(pixel.g), scale(pixel.r), scale(pixel.a)};
}

bool FillBrushFromImage(cPaintContext* ctx, cCustomBrushImage* brush, int32_t x, int32_t y, int32_t width,
                        int32_t height, bool animated, int32_t source) {
    if (ctx == nullptr || brush == nullptr || !UsableGrabContext(ctx)) {
        return false;
    }
    int32_t cursor = 0;
    PushCursor(cursor, kGrabWaitCursor);
    cGrabFrames frames;
    frames.first = frames.last = GetCurrentFrame(GetCurrentProject());
    if (animated) {
        frames = FramesOfGrab();
    }
    cRGBABlock* out = GetCustomBrushFrame(brush, -1);
    if (out == nullptr) {
        PopCursor(cursor);
        return false;
    }
    const bool displayed = SourceOf(source) != 0 && ctx->clip != nullptr;
    const bool manyFrames = frames.last > frames.first;
    cRGBABlock& live = *ctx->currentImage;
    const cLayer* layer = GetCurrentLayer(GetCurrentProject());
    // Field editing: the pixels come from a copy of the box that keeps one field and rebuilds the other; an
    // animation takes both fields of every frame, the clip's first field first.
    const int32_t field = EditedField(ctx);
    cRGBABlock fieldCopy(field != 0 ? width : 0, field != 0 ? height : 0);
    int32_t passes[2] = {field, 0};
    int32_t passCount = 1;
    if (field != 0 && animated) {
        const cMultiProject* clip = GetCurrentProject();
        const int32_t order =
            clip != nullptr && (clip->mFieldOrder == 1 || clip->mFieldOrder == 2) ? clip->mFieldOrder : 0;
        passes[0] = order;
        passes[1] = order == 1 ? 2 : (order == 2 ? 1 : 0);
        passCount = 2;
    }
    // Many frames show their progress (text 23744); Escape ends the loop with the frames taken so far.
    nBase::nUserInteraction::cProgressBarInterface* progress = nullptr;
    if (manyFrames && nBase::nUserInteraction::CreateProgressBar(progress) != nullptr) {
        progress->SetTitle(GetLocalizedText(kTextGrabProgress));
        progress->SetTotal(frames.last - frames.first + 1);
        progress->Show();
    }
    for (int32_t f = frames.first; f <= frames.last; ++f) {
        if (displayed) {
            ComposeProjectFrame(live, ctx->clip, f, 0);
        } else if (manyFrames && layer != nullptr) {
            SaveCurrentImageForUndo();
            layer->GetImage(live, f);
        }
        for (int32_t pass = 0; pass < passCount; ++pass) {
            if (field != 0 && fieldCopy.HasPixels()) {
                live.DeinterlaceRectTo(passes[pass], x, y, &fieldCopy, 0, 0, 0, width, height);
                TakeCoveredPixels(ctx, fieldCopy, *out, x, y, width, height, 0, 0);
            } else {
                TakeCoveredPixels(ctx, live, *out, x, y, width, height, x, y);
            }
            if (animated) {
                cCustomBrushImage::AppendFrame(brush);
            }
        }
        if (progress != nullptr && progress->SetPosition(f - frames.first)) {
            break;
        }
    }
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
    if ((displayed || manyFrames) && ctx->backupImage != nullptr) {
        ctx->backupImage->CopyRectTo(0, 0, &live, 0, 0, ctx->width, ctx->height);
    }
    if (animated && cCustomBrushImage::GetFrameCount(brush) > 0) {
        GetCustomBrushFrame(brush, 0);
    }
    PopCursor(cursor);
    return true;
}

int32_t GrabBrushByShape(cPaintContext* context, const cShapePointList* shape, int32_t animation, int32_t source) {
    return ShapeGrab(context, shape, animation, source, false);
}

int32_t CutBrushByShape(cPaintContext* context, const cShapePointList* shape, int32_t animation, int32_t source) {
    return ShapeGrab(context, shape, animation, source, true);
}

int32_t GrabBrushFromSelection(cPaintContext* context, cSelectionMask* selection, int32_t source) {
    return SelectionGrab(context, selection, source, false);
}

int32_t CutBrushFromSelection(cPaintContext* context, cSelectionMask* selection, int32_t source) {
    return SelectionGrab(context, selection, source, true);
}

int32_t GrabBrushByFlood(cPaintContext* context, const cPenEvent& sample, int32_t source) {
    return FloodGrab(context, sample, source, false);
}

int32_t CutBrushByFlood(cPaintContext* context, const cPenEvent& sample, int32_t source) {
    return FloodGrab(context, sample, source, true);
}

void PreviewFloodGrab(cPaintContext* ctx, const cPenEvent& sample) {
    int32_t x = 0;
    int32_t y = 0;
    if (!UsableGrabContext(ctx) || !InsideCanvas(ctx, sample, x, y)) {
        return;
    }
    cMask16Block match(ctx->width, ctx->height, 0);
    if (!match.HasSamples()) {
        return;
    }
    LockTools();
    cIntRect box;
    if (FloodArea(ctx, SettingsOf(ctx), x, y, match, box)) {
        cMask16Block& coverage = *ctx->coverage;
        cRGBABlock& live = *ctx->currentImage;
        for (int32_t r = 0; r < box.height; ++r) {
            const uint16_t* c = coverage.Row(box.y + r) + box.x;
            cRGBAPixel* pixels = live.Row(box.y + r) + box.x;
            const int32_t phase = x + ((y + r) & ~3);
            for (int32_t column = 0; column < box.width; ++column) {
                if (c[column] == 0) {
                    continue;
                }
                cRGBAPixel& q = pixels[column];
                if (((phase + column) & 4) != 0) {
                    q = cRGBAPixel{uint8_t(128 + q.b / 2), uint8_t(128 + q.g / 2), uint8_t(128 + q.r / 2),
                                   uint8_t(128 + q.a / 2)};
                } else {
                    q = cRGBAPixel{uint8_t(q.b / 2), uint8_t(q.g / 2), uint8_t(q.r / 2), uint8_t(128 + q.a / 2)};
                }
            }
        }
        coverage.ClearRect(box.x, box.y, box.width, box.height);
        ctx->SetFeedbackRect(box.x, box.y, box.width, box.height);
        if (ctx->backupImage != nullptr) {
            ctx->backupImage->CopyRectTo(box.x, box.y, &live, box.x, box.y, box.width, box.height);
        }
    }
    UnlockTools();
}

void InstallBrushGrabShapeHooks() {
    cFreehandAreaHooks area;
    area.cutCustomBrush = ShapeCutHook;
    area.cutCustomBrushAndErase = ShapeCutEraseHook;
    SetFreehandAreaHooks(area);
    cPolygonShapeHooks polygon;
    polygon.makeBrushFromOutline = PolygonCutHook;
    SetPolygonShapeHooks(polygon);
}

void RemoveBrushGrabShapeHooks() {
    SetFreehandAreaHooks({});
    SetPolygonShapeHooks({});
}
