#include "tools/framework/dirty_regions.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/clip_views.h"
#include "document/frame_composition.h"
#include "document/image_change.h"
#include "document/layer_blending.h"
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

// The changed spans of the main context since its last flush, marked on blocks of 16 x 8 pixels (what the flush
// composites: a few pixels each side of a brush's crescent instead of the whole band) and on the clip's
// composition tiles (what it recomposes and shows). Only the marked area is cleared after a flush.
class cChangedSpans {
public:
    static constexpr int32_t kBlockShift = 4;
    static constexpr int32_t kBlockRowShift = 3;
    static constexpr int32_t kTileShift = 6;
    static_assert((1 << kTileShift) == kCompositionTile);

    void Add(int32_t width, int32_t height, int32_t row, int32_t x0, int32_t x1) {
        if (width != mWidth || height != mHeight) {
            Resize(width, height);
        }
        x0 = std::max(x0, 0);
        x1 = std::min(x1, mWidth - 1);
        if (row < 0 || row >= mHeight || x0 > x1) {
            return;
        }
        uint8_t* blocks = mBlocks.data() + size_t(row >> kBlockRowShift) * size_t(mBlocksAcross);
        for (int32_t b = x0 >> kBlockShift; b <= x1 >> kBlockShift; ++b) {
            blocks[b] = 1;
        }
        uint8_t* tiles = mTiles.data() + size_t(row >> kTileShift) * size_t(mTilesAcross);
        for (int32_t t = x0 >> kTileShift; t <= x1 >> kTileShift; ++t) {
            tiles[t] = 1;
        }
        if (mSpans.size() < kMostSpans) {
            mSpans.push_back(cRowSpan{row, x0, x1});
        } else {
            mSpansDropped = true;
        }
        mTop = std::min(mTop, row);
        mBottom = std::max(mBottom, row);
        mLeft = std::min(mLeft, x0);
        mRight = std::max(mRight, x1);
    }

    // True when the marks are of a canvas of this size and none were dropped since the last flush.
    bool Fits(int32_t width, int32_t height) const { return width == mWidth && height == mHeight && !mDropped; }

    // Calls area(x, y, width, height) for each run of marked blocks of each row of blocks.
    template <class tArea> void ForEachBlockRun(tArea area) const {
        Runs(mBlocks, mBlocksAcross, kBlockShift, kBlockRowShift, area);
    }

    // Calls area(x, y, width, height) for each run of marked tiles of each row of tiles; a run over the same columns
    // as a run of the row above joins it in one area.
    template <class tArea> void ForEachTileArea(tArea area) const {
        JoinedRuns(mTiles, mTilesAcross, kTileShift, kTileShift, area);
    }

    // The same for the marked blocks.
    template <class tArea> void ForEachBlockArea(tArea area) const {
        JoinedRuns(mBlocks, mBlocksAcross, kBlockShift, kBlockRowShift, area);
    }

    // The marked spans as windows for the recomposition: each row's spans widened to whole groups of 8 pixels
    // (the kernels' step) and joined where they overlap or touch, then a row's span joined to a window ending on the
    // row above where that costs fewer widened pixels than a window of its own would cost calls (kJoinPixels). False
    // when more spans were marked than are kept.
    bool SpanWindows(std::vector<cPixelWindow>& windows) {
        windows.clear();
        if (mSpansDropped) {
            return false;
        }
        const auto before = [](const cRowSpan& a, const cRowSpan& b) {
            return a.row != b.row ? a.row < b.row : a.x0 < b.x0;
        };
        if (!std::is_sorted(mSpans.begin(), mSpans.end(), before)) {
            std::sort(mSpans.begin(), mSpans.end(), before);
        }
        constexpr int64_t kJoinPixels = 160;
        constexpr size_t kLookBack = 8;
        size_t i = 0;
        while (i < mSpans.size()) {
            const int32_t row = mSpans[i].row;
            int32_t left = mSpans[i].x0 & ~7;
            int32_t right = std::min(mSpans[i].x1 | 7, mWidth - 1) + 1;
            for (++i; i < mSpans.size() && mSpans[i].row == row && (mSpans[i].x0 & ~7) <= right; ++i) {
                right = std::max(right, std::min(mSpans[i].x1 | 7, mWidth - 1) + 1);
            }
            bool joined = false;
            for (size_t k = windows.size(); k > 0 && k + kLookBack > windows.size(); --k) {
                cPixelWindow& w = windows[k - 1];
                if (w.bottom != row || right <= w.left || left >= w.right) {
                    continue;
                }
                const int64_t u = std::max(right, w.right) - std::min(left, w.left);
                const int64_t extra = int64_t(w.bottom - w.top) * (u - (w.right - w.left)) + (u - (right - left));
                if (extra <= kJoinPixels) {
                    w.left = std::min(left, w.left);
                    w.right = std::max(right, w.right);
                    w.bottom = row + 1;
                    joined = true;
                }
                break;
            }
            if (!joined) {
                windows.push_back(cPixelWindow{left, row, right, row + 1});
            }
        }
        return true;
    }

    // Clears the marks.
    void Clear() {
        mSpans.clear();
        mSpansDropped = false;
        if (mBottom >= mTop) {
            ClearMarks(mBlocks, mBlocksAcross, kBlockShift, kBlockRowShift);
            ClearMarks(mTiles, mTilesAcross, kTileShift, kTileShift);
        }
        mTop = INT32_MAX;
        mBottom = -1;
        mLeft = INT32_MAX;
        mRight = -1;
        mDropped = false;
    }

private:
    // The marks are made again for the new size; any made before are dropped, and the flush that would have used
    // them takes its whole rectangle.
    void Resize(int32_t width, int32_t height) {
        mDropped = mDropped || mBottom >= mTop;
        mWidth = std::max(width, 0);
        mHeight = std::max(height, 0);
        mBlocksAcross = (mWidth + (1 << kBlockShift) - 1) >> kBlockShift;
        mTilesAcross = (mWidth + (1 << kTileShift) - 1) >> kTileShift;
        const int32_t blockRows = (mHeight + (1 << kBlockRowShift) - 1) >> kBlockRowShift;
        const int32_t tileRows = (mHeight + (1 << kTileShift) - 1) >> kTileShift;
        mBlocks.assign(size_t(mBlocksAcross) * size_t(blockRows), 0);
        mTiles.assign(size_t(mTilesAcross) * size_t(tileRows), 0);
        mTop = INT32_MAX;
        mBottom = -1;
        mLeft = INT32_MAX;
        mRight = -1;
    }

    template <class tArea>
    void Runs(const std::vector<uint8_t>& marks, int32_t across, int32_t shift, int32_t rowShift, tArea area) const {
        if (mBottom < mTop) {
            return;
        }
        const int32_t c0 = mLeft >> shift;
        const int32_t c1 = mRight >> shift;
        for (int32_t r = mTop >> rowShift; r <= mBottom >> rowShift; ++r) {
            const uint8_t* row = marks.data() + size_t(r) * size_t(across);
            const int32_t y = r << rowShift;
            const int32_t height = std::min(mHeight - y, 1 << rowShift);
            for (int32_t c = c0; c <= c1;) {
                if (row[c] == 0) {
                    ++c;
                    continue;
                }
                const int32_t start = c;
                while (c <= c1 && row[c] != 0) {
                    ++c;
                }
                const int32_t x = start << shift;
                area(x, y, std::min(mWidth, c << shift) - x, height);
            }
        }
    }

    // The runs of Runs, each joined with a run over the same columns in the row above.
    template <class tArea>
    void JoinedRuns(const std::vector<uint8_t>& marks, int32_t across, int32_t shift, int32_t rowShift,
                    tArea area) const {
        mOpen.clear();
        int32_t lastY = -1;
        const auto closeAbove = [&](int32_t y) {
            // Areas that did not reach the row starting at y are done.
            mNext.clear();
            for (const cArea& o : mOpen) {
                if (o.y + o.height == y) {
                    mNext.push_back(o);
                } else {
                    area(o.x, o.y, o.width, o.height);
                }
            }
            mOpen.swap(mNext);
        };
        Runs(marks, across, shift, rowShift, [&](int32_t x, int32_t y, int32_t width, int32_t height) {
            if (y != lastY) {
                closeAbove(y);
                lastY = y;
            }
            for (cArea& o : mOpen) {
                if (o.x == x && o.width == width && o.y + o.height == y) {
                    o.height += height;
                    return;
                }
            }
            mOpen.push_back(cArea{x, y, width, height});
        });
        for (const cArea& o : mOpen) {
            area(o.x, o.y, o.width, o.height);
        }
        mOpen.clear();
    }

    void ClearMarks(std::vector<uint8_t>& marks, int32_t across, int32_t shift, int32_t rowShift) {
        const int32_t c0 = mLeft >> shift;
        const int32_t count = (mRight >> shift) - c0 + 1;
        for (int32_t r = mTop >> rowShift; r <= mBottom >> rowShift; ++r) {
            std::fill_n(marks.begin() + (size_t(r) * size_t(across) + size_t(c0)), count, uint8_t(0));
        }
    }

    int32_t mWidth = 0, mHeight = 0;
    int32_t mBlocksAcross = 0, mTilesAcross = 0;
    std::vector<uint8_t> mBlocks, mTiles;
    // Bounds of the marked pixels, inclusive; empty while mBottom < mTop.
    int32_t mTop = INT32_MAX, mBottom = -1, mLeft = INT32_MAX, mRight = -1;
    bool mDropped = false;
    // The marked spans in the order they came (sorted when read), up to kMostSpans of them.
    struct cRowSpan {
        int32_t row, x0, x1;
    };
    static constexpr size_t kMostSpans = 4096;
    std::vector<cRowSpan> mSpans;
    bool mSpansDropped = false;
    // Scratch of JoinedRuns: the areas still open, and the ones kept from the row above.
    struct cArea {
        int32_t x, y, width, height;
    };
    mutable std::vector<cArea> mOpen, mNext;
};

cChangedSpans gChangedSpans;
// The changed spans of a flush as windows.
std::vector<cPixelWindow> gSpanWindows;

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

void cPaintContext::AddChangedSpan(int32_t row, int32_t x0, int32_t x1) {
    static const cPaintContext* const main = &GetMainPaintContext();
    if (this == main) {
        gChangedSpans.Add(width, height, row, x0, x1);
    }
}

void cPaintContext::AddDirtyRectOfSpans(int32_t x, int32_t y, int32_t width, int32_t height) {
    // A hover preview shown in the views is taken away by the flush of the whole rectangle.
    const bool spansOnly =
        this == &GetMainPaintContext() && feedbackShown == 0 && (dirtyPending == 0 || dirtySpansOnly != 0);
    AddDirtyRect(x, y, width, height);
    dirtySpansOnly = spansOnly ? 1 : 0;
}

void cPaintContext::AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    dirtySpansOnly = 0;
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
    const bool main = this == &GetMainPaintContext();
    if (dirtyPending == 0) {
        if (main) {
            gChangedSpans.Clear();
        }
        return;
    }
    // A flush whose every change came with its spans composites and shows those alone: the tool's composite leaves
    // every other pixel as it is, and so would the recomposition. The stroke options work on the whole rectangle,
    // and a clip that is not current is composed whole by each region update: those take the rectangle.
    const bool spans = main && dirtySpansOnly != 0 && hasStrokeOptions == 0 && gChangedSpans.Fits(width, height) &&
                       (clip == nullptr || (clip->mIsCurrent != 0 && GetCurrentProject() == clip));
    if (spans) {
        // The changed row spans, joined into windows a little wider than the spans: fewer pixels than the blocks
        // for about as many calls.
        const bool windows = gChangedSpans.SpanWindows(gSpanWindows);
        if (tool != nullptr) {
            // Each composite call costs about as much as a few hundred pixels: a small nib's crescent, spread over
            // many short runs, is composited with its rectangle in one call.
            constexpr int64_t kCallPixels = 256;
            int64_t pixels = 0;
            int64_t runs = 0;
            gChangedSpans.ForEachBlockRun([&](int32_t, int32_t, int32_t w, int32_t h) {
                pixels += int64_t(w) * h;
                ++runs;
            });
            int64_t windowsCost = 0;
            for (const cPixelWindow& w : gSpanWindows) {
                windowsCost += int64_t(w.right - w.left) * (w.bottom - w.top) + kCallPixels;
            }
            const int64_t runsCost = pixels + runs * kCallPixels;
            const int64_t rectCost = int64_t(dirtyWidth) * dirtyHeight + kCallPixels;
            if (windows && windowsCost < std::min(runsCost, rectCost)) {
                for (const cPixelWindow& w : gSpanWindows) {
                    tool->CompositeRegion(this, w.left, w.top, w.right - w.left, w.bottom - w.top);
                }
            } else if (runsCost < rectCost) {
                gChangedSpans.ForEachBlockRun(
                    [this](int32_t x, int32_t y, int32_t w, int32_t h) { tool->CompositeRegion(this, x, y, w, h); });
            } else if (runs > 0) {
                tool->CompositeRegion(this, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
            }
        }
        if (clip != nullptr) {
            // The display image is recomposed in the changed windows (or blocks) alone (the rest of their tiles would
            // come out as it is); the views are shown the whole tiles. Where the clip cannot compose windows, the
            // tiles are.
            bool composed = !AreViewUpdatesFrozen();
            if (composed && windows) {
                composed = clip->ComposeDisplayWindows(gSpanWindows.data(), int32_t(gSpanWindows.size()));
            } else if (composed) {
                gChangedSpans.ForEachBlockArea([this, &composed](int32_t x, int32_t y, int32_t w, int32_t h) {
                    composed = composed && clip->ComposeDisplayWindow(x, y, w, h);
                });
            }
            const uint32_t flags = composed ? 1 : 0;
            gChangedSpans.ForEachTileArea(
                [this, flags](int32_t x, int32_t y, int32_t w, int32_t h) { clip->UpdateRegion(x, y, w, h, flags); });
        }
    } else {
        if (tool != nullptr) {
            tool->CompositeRegion(this, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
        }
        if (hasStrokeOptions != 0) {
            ApplyStrokeOptions(GetSpanContext(), dirtyX, dirtyY, dirtyWidth, dirtyHeight, strokeOptions);
        }
        if (clip != nullptr) {
            clip->UpdateRegion(dirtyX, dirtyY, dirtyWidth, dirtyHeight, 0);
        }
    }
    if (main) {
        gChangedSpans.Clear();
    }
    RedrawPantoMarker();
    if (clip != nullptr) {
        nToolNeighbours::Hooks().NotifyDrawingRecorder(clip, dirtyX, dirtyY, dirtyWidth, dirtyHeight);
    }
    dirtyPending = 0;
    dirtySpansOnly = 0;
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
