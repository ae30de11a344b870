#include "tools/framework/dirty_regions.h"

#include <algorithm>

#include "document/image_change.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"

namespace {

// Inclusive corners; count 0 means empty, else the number of additions since the last commit.
struct cMainDirtyRegion {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t count = 0;
};
cMainDirtyRegion gMainRegion;

// Inclusive corners and the set flag.
struct cGlobalDirtyRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool set = false;
};
cGlobalDirtyRect gGlobalRect;

struct cPantoMarker {
    double x = 0.0, y = 0.0;
    bool shown = false;
};
cPantoMarker gMarker;

// Recomposes the area and shows it in every view of the context's clip, then draws the marker again over it.
void Recompose(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (ctx->clip != nullptr) {
        ctx->clip->UpdateRegion(x, y, width, height, flags);
    }
    RedrawPantoMarker();
}

// Recomposes the parts of the shown feedback rectangle that the new rectangle does not cover, as up to four bands
// (end bounds exclusive), so that a preview moving a little repaints only the strip it left.
void RedrawFeedbackOutside(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t fx = ctx->feedbackX;
    const int32_t fy = ctx->feedbackY;
    const int32_t fRight = fx + ctx->feedbackWidth;
    const int32_t fBottom = fy + ctx->feedbackHeight;
    const int32_t right = x + width;
    const int32_t bottom = y + height;
    auto band = [ctx](int32_t left, int32_t top, int32_t end, int32_t last) {
        Recompose(ctx, left, top, end - left, last - top, 0);
    };
    if (fx < x) {
        band(fx, fy, std::min(fRight, x), fBottom);
    }
    if (fy < y) {
        band(std::max(x, fx), fy, fRight, std::min(y, fBottom));
    }
    if (bottom < fBottom) {
        band(std::max(x, fx), std::max(bottom, fy), fRight, fBottom);
    }
    if (fy < bottom && y < fBottom && right < fRight) {
        band(std::max(right, fx), std::max(y, fy), fRight, std::min(bottom, fBottom));
    }
}

} // namespace

cToolSpanContext cPaintContext::GetSpanContext() const {
    cToolSpanContext span;
    span.mDab.mCoverage = coverage;
    span.mDab.mPaper = paperMask;
    span.mWidth = width;
    span.mHeight = height;
    span.mSource = backupImage;
    span.mDestination = currentImage;
    span.mSpare = spareImage;
    span.mStencil = stencilMask;
    span.mColour = aPenColour;
    span.mSecondColour = bPenColour;
    // The gradient's premultiplied table is the ramp the kernels paint with, bound only while the tool uses it.
    span.mRamp = reinterpret_cast<const cRGBAPixel*>(gradientValues);
    span.mFieldSkip = int32_t(skipField);
    // The clone modes copy from the image of the healing source mode.
    if (tool != nullptr && (tool->drawingMode == kDrawingModeHealing || tool->drawingMode == kDrawingModePantograph)) {
        span.mCloneSource = GetHealingSourceImage(const_cast<cPaintContext*>(this));
    }
    return span;
}

void MainDirtyRegionAdd(cPaintContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 < 0 || y1 < 0 || x0 >= ctx->width || y0 >= ctx->height) {
        return;
    }
    x1 = std::min(x1, ctx->width - 1);
    y1 = std::min(y1, ctx->height - 1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    if (gMainRegion.count == 0) {
        gMainRegion = {x0, y0, x1, y1, 1};
    } else {
        gMainRegion.x0 = std::min(gMainRegion.x0, x0);
        gMainRegion.y0 = std::min(gMainRegion.y0, y0);
        gMainRegion.x1 = std::max(gMainRegion.x1, x1);
        gMainRegion.y1 = std::max(gMainRegion.y1, y1);
        gMainRegion.count++;
    }
    MarkDirtyTiles(x0, y0, x1, y1);
}

void CommitMainDirtyRegion(cPaintContext* ctx) {
    if (gMainRegion.count == 0) {
        return;
    }
    if (ctx->currentImage != nullptr && ctx->backupImage != nullptr) {
        ctx->currentImage->CopyRectTo(gMainRegion.x0, gMainRegion.y0, ctx->backupImage, gMainRegion.x0, gMainRegion.y0,
                                      gMainRegion.x1 - gMainRegion.x0 + 1, gMainRegion.y1 - gMainRegion.y0 + 1);
    }
    gMainRegion = {};
}

bool GetMainDirtyRegion(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t& count) {
    x0 = gMainRegion.x0;
    y0 = gMainRegion.y0;
    x1 = gMainRegion.x1;
    y1 = gMainRegion.y1;
    count = gMainRegion.count;
    return count != 0;
}

void cPaintContext::AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (feedbackShown != 0) {
        RedrawFeedbackOutside(this, x, y, width, height);
        feedbackShown = 0;
    }
    MainDirtyRegionAdd(this, x, y, x + width - 1, y + height - 1);
    if (dirtyPending != 0) {
        const int32_t left = std::min(x, dirtyX);
        const int32_t top = std::min(y, dirtyY);
        dirtyWidth = std::max(x + width, dirtyX + dirtyWidth) - left;
        dirtyHeight = std::max(y + height, dirtyY + dirtyHeight) - top;
        dirtyX = left;
        dirtyY = top;
    } else {
        dirtyX = x;
        dirtyY = y;
        dirtyWidth = width;
        dirtyHeight = height;
        dirtyPending = 1;
    }
}

void cPaintContext::AddDirtyArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    MainDirtyRegionAdd(this, x, y, x + width - 1, y + height - 1);
}

void cPaintContext::FlushDirtyRect() {
    if (dirtyPending == 0) {
        return;
    }
    if (tool != nullptr) {
        tool->CompositeRegion(this, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
    }
    if (hasStrokeOptions != 0) {
        ApplyStrokeOptions(GetSpanContext(), dirtyX, dirtyY, dirtyWidth, dirtyHeight, strokeOptions);
    }
    if (clip != nullptr) {
        clip->UpdateRegion(dirtyX, dirtyY, dirtyWidth, dirtyHeight, 0);
    }
    RedrawPantoMarker();
    if (clip != nullptr) {
        nToolNeighbours::Hooks().NotifyDrawingRecorder(clip, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
    }
    dirtyPending = 0;
}

void cPaintContext::SetFeedbackRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (feedbackShown != 0) {
        RedrawFeedbackOutside(this, x, y, width, height);
    }
    if (clip != nullptr) {
        clip->UpdateRegion(x, y, width, height, kUpdateFeedback);
    }
    RedrawPantoMarker();
    feedbackX = x;
    feedbackY = y;
    feedbackWidth = width;
    feedbackHeight = height;
    feedbackShown = 1;
}

void cPaintContext::ClearFeedbackRect() {
    if (feedbackShown == 0) {
        return;
    }
    Recompose(this, feedbackX, feedbackY, feedbackWidth, feedbackHeight, 0);
    feedbackShown = 0;
}

void cPaintContext::RequestRedraw() {
    if (clip != nullptr) {
        clip->SetRedrawPending();
    }
}

void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t x1 = x + width - 1;
    const int32_t y1 = y + height - 1;
    if (gGlobalRect.set) {
        gGlobalRect.x0 = std::min(gGlobalRect.x0, x);
        gGlobalRect.y0 = std::min(gGlobalRect.y0, y);
        gGlobalRect.x1 = std::max(gGlobalRect.x1, x1);
        gGlobalRect.y1 = std::max(gGlobalRect.y1, y1);
    } else {
        gGlobalRect = {x, y, x1, y1, true};
    }
}

void SetGlobalDirtyRectToClip() {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t width = clip != nullptr ? clip->mWidth : 0;
    const int32_t height = clip != nullptr ? clip->mHeight : 0;
    gGlobalRect = {0, 0, width - 1, height - 1, true};
}

void ClearGlobalDirtyRect() {
    gGlobalRect.set = false;
}

void FlushGlobalDirtyRect() {
    if (!gGlobalRect.set) {
        return;
    }
    gGlobalRect.set = false;
    nToolNeighbours::Hooks().RefreshCurrentShapeArea(
        gGlobalRect.x0, gGlobalRect.y0, gGlobalRect.x1 - gGlobalRect.x0 + 1, gGlobalRect.y1 - gGlobalRect.y0 + 1);
}

void UpdatePantoMarker(cPaintContext* ctx, const cPenEvent& sample) {
    nToolNeighbours::cNeighbourHooks& neighbours = nToolNeighbours::Hooks();
    if (gMarker.shown) {
        neighbours.ShowViewMarker(gMarker.x, gMarker.y, kMarkerRadius, kMarkerErase);
    }
    if (ctx->tool != nullptr && ctx->tool->drawingMode == kDrawingModePantograph) {
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        GetPantographOffset(&offsetX, &offsetY);
        gMarker.x = sample.x - offsetX;
        gMarker.y = sample.y - offsetY;
        neighbours.ShowViewMarker(gMarker.x, gMarker.y, kMarkerRadius, kMarkerDraw);
        gMarker.shown = true;
    } else {
        gMarker.shown = false;
    }
}

void RedrawPantoMarker() {
    if (gMarker.shown) {
        nToolNeighbours::Hooks().ShowViewMarker(gMarker.x, gMarker.y, kMarkerRadius, kMarkerDraw);
    }
}
