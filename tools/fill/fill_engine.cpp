/*
 * Turns a click, a hovering pen, a path or an ellipse into 16-bit coverage and composes the tool's
 * paint through it. A flood takes its source into the work image, builds similarity and boundary
 * masks, closes gaps, seed-fills and grows the region, then smooths it, applies the paper and
 * composes it. Paths are rasterized and can be cut down to what the drawn lines enclose. The entry
 * points share the context's coverage and the tool's pending box: Prepare must empty the last
 * use's coverage before new coverage is written, and the clean copy must return to the work image
 * before composing.
 */
#include "tools/fill/fill_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "document/frame_composition.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/edge_smoothing.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/mask_distance.h"
#include "image/mask_fill.h"
#include "image/mask_morphology.h"
#include "image/rgba_block.h"
#include "tools/fill/fill_compositing.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_point_list.h"

namespace {

// Full coverage, and also the "similar" value of the similarity mask. The masks built here hold
// just 0 and this value until edge smoothing or blurring brings in steps between them.
constexpr uint16_t kIn = 0xFFFF;
constexpr int32_t kOutOfMemory = FourCC("mem ");

// Inclusive corners; empty when x1 < x0.
struct cBox {
    // The defaults describe an empty box: x1 = -1 lies before x0 = 0, and Width() gives 0.
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0 || y1 < y0; }
    int32_t Width() const { return x1 - x0 + 1; }
    int32_t Height() const { return y1 - y0 + 1; }
    // Clamps to the clip, so a box 2..5 grown by 3 in a clip 10 wide becomes 0..8. An empty box
    // must not be passed: the default box grown by 1 would turn into the single sample at 0, 0,
    // which is why FloodRegion tests Empty() first.
    void Grow(int32_t by, int32_t width, int32_t height) {
        x0 = std::max(x0 - by, 0);
        y0 = std::max(y0 - by, 0);
        x1 = std::min(x1 + by, width - 1);
        y1 = std::min(y1 + by, height - 1);
    }
};

// The similarity and boundary masks of one use (fills or previews): made at the clip's size on first use, resized at
// every later one, never freed.
struct cWorkMasks {
    // Holds 0xFFFF where a pixel is similar to the seed and 0 elsewhere. On clips small enough for
    // the kept work it stays unclosed during a contiguous flood, because ClosedSeedFill compares
    // it with `closedFrom`.
    cMask16Block* similarity = nullptr;
    cMask16Block* boundary = nullptr;
    // A window of the similarity mask with its gaps closed, and the coverage flooded in it (ClosedSeedFill).
    cMask16Block* window = nullptr;
    // The flood of each window pass lands here first, so the context's coverage is written only
    // once the region is known to be complete.
    cMask16Block* windowCoverage = nullptr;
    // Once a window grew to the whole clip, `window` holds the whole closed mask: kept with the similarity mask it
    // was closed from and the gap, it serves every later fill whose similarity mask and gap are the same (the hover
    // preview moving over one area, or back and forth over a line).
    cMask16Block* closedFrom = nullptr;
    int32_t closedGap = 0;
    bool closedValid = false;
    // The coverage before and after the last growth over `grownBox` by `grownBy`: the same region grown again (the
    // preview hovering over one area) takes the result instead of spreading the disc once more.
    cMask16Block* grownFrom = nullptr;
    cMask16Block* grown = nullptr;
    int32_t grownBy = 0;
    // Inclusive corners in the order x0, y0, x1, y1, taken after the box was widened by the
    // growth.
    int32_t grownBox[4] = {};
    bool grownValid = false;
};

// Clips up to this many samples keep the windows and the kept results above; larger ones close the gaps of the whole
// similarity mask in place and keep nothing, so that the work memory of a very large clip stays two masks.
constexpr int64_t kKeptWorkSamples = int64_t(3840) * 2160;
// Fills and previews keep separate sets because their growths differ: a fill grows by Expand plus
// the gap, a preview by the gap alone. With one set, each would push out the other's kept results.
cWorkMasks gFillMasks;
cWorkMasks gPreviewMasks;

// The mask is taken by reference, so a new block stays in its owner for later uses. A block that
// came out without samples is kept too, and the next call tries to resize it instead of making
// another. Callers must not touch the samples after false.
bool PrepareMask(cMask16Block*& mask, int32_t width, int32_t height) {
    if (mask == nullptr) {
        mask = new (std::nothrow) cMask16Block(width, height, 0);
        return mask != nullptr && mask->HasSamples();
    }
    return mask->Resize(width, height) && mask->HasSamples();
}

// Called at the start of each Prepare while it is set.
void (*gGradientPreviewHook)(cPaintContext*) = nullptr;

// Gives the straight value of a premultiplied channel: 64 at alpha 128 becomes 64 * 255 / 128 =
// 127, rounded down. Alpha 0 has no colour and gives 0, and a channel larger than its alpha is
// capped at 255.
uint8_t Unpremultiply(uint8_t c, uint8_t a) {
    return a == 0 ? 0 : a == 255 ? c : uint8_t(std::min(int32_t(c) * 255 / a, 255));
}

bool Within(int32_t a, int32_t b, int32_t range) {
    return std::abs(a - b) <= range;
}

// The work image takes the source the tool reads: the layers above, below or all of them at the current frame.
// True when the work image was replaced (the clean copy must go back over it once the masks are built).
bool PutSourceIntoWorkImage(cPaintContext* ctx, int32_t floodSrc) {
    // Any other source value leaves the work image alone, and the flood then reads it as it
    // stands. The false result tells the caller that nothing has to be copied back.
    cMultiProject* clip = ctx->clip;
    if (clip == nullptr || ctx->currentImage == nullptr || floodSrc < 1 || floodSrc > 3) {
        return false;
    }
    cRGBABlock& image = *ctx->currentImage;
    switch (floodSrc) {
    case 1:
        ComposeLayersAbove(image, clip, clip->mCurrentFrame, clip->mCurrentLayer, 0);
        break;
    case 2:
        ComposeLayersBelow(image, clip, clip->mCurrentFrame, clip->mCurrentLayer, 0);
        break;
    default:
        ComposeProjectFrame(image, clip, clip->mCurrentFrame, 0);
        break;
    }
    return true;
}

// Copies from the clean copy to the work image, the opposite direction to RestoreFeedbackArea.
// Mixing the two up would either lose the last result or keep the composed source as if it were
// painted.
void CopyCleanOverWork(cPaintContext* ctx) {
    if (ctx->backupImage == nullptr || ctx->currentImage == nullptr) {
        return;
    }
    const int32_t width = std::min({ctx->width, ctx->backupImage->mWidth, ctx->currentImage->mWidth});
    const int32_t height = std::min({ctx->height, ctx->backupImage->mHeight, ctx->currentImage->mHeight});
    for (int32_t y = 0; y < height; ++y) {
        CopyPixels32(ctx->currentImage->Row(y), ctx->backupImage->Row(y), width);
    }
}

// The pending changed area of the work image goes into the clean copy.
void RestoreFeedbackArea(cPaintContext* ctx) {
    if (!ctx->feedbackShown || ctx->backupImage == nullptr || ctx->currentImage == nullptr) {
        return;
    }
    // The feedback rectangle may reach past the clip, so it is cut to the context and to both
    // images before any row is addressed.
    const int32_t x0 = std::max(ctx->feedbackX, 0);
    const int32_t y0 = std::max(ctx->feedbackY, 0);
    const int32_t x1 = std::min(
        {ctx->feedbackX + ctx->feedbackWidth, ctx->width, ctx->backupImage->mWidth, ctx->currentImage->mWidth});
    const int32_t y1 = std::min(
        {ctx->feedbackY + ctx->feedbackHeight, ctx->height, ctx->backupImage->mHeight, ctx->currentImage->mHeight});
    for (int32_t y = y0; y < y1; ++y) {
        CopyPixels32(ctx->backupImage->Row(y) + x0, ctx->currentImage->Row(y) + x0, x1 - x0);
    }
}

// Settles the previous use before a new one. The feedback area is committed to the clean copy, and
// then the coverage still pending is zeroed, so that a seed fill or a rasterized path starts from
// empty coverage and does not add to the last one.
void Prepare(cPaintContext* ctx) {
    if (gGradientPreviewHook != nullptr) {
        gGradientPreviewHook(ctx);
    }
    RestoreFeedbackArea(ctx);
    ClearPendingCoverage(ctx);
}

// Whether the engine can work on the context: images and a coverage buffer of at least the clip's size.
bool ContextUsable(const cPaintContext* ctx) {
    // The images may be larger than the clip, but the coverage must match it exactly: the work
    // masks are made at the context's size and copied to and from the coverage as whole blocks.
    return ctx != nullptr && ctx->width > 0 && ctx->height > 0 && ctx->currentImage != nullptr &&
           ctx->backupImage != nullptr && ctx->coverage != nullptr && ctx->coverage->HasSamples() &&
           ctx->currentImage->mWidth >= ctx->width && ctx->currentImage->mHeight >= ctx->height &&
           ctx->backupImage->mWidth >= ctx->width && ctx->backupImage->mHeight >= ctx->height &&
           ctx->coverage->mWidth == ctx->width && ctx->coverage->mHeight == ctx->height;
}

// Seed fill of the 4-connected region of equal source values into the target; the region's box, empty when nothing
// could be filled.
cBox SeedFill(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y) {
    cMaskSeedFillState state;
    // Pages of 4096 spans keep the stack's page table short on very large images.
    state.stack.mPageSize = 4096;
    // The region consists of samples equal to the seed's own value, whichever that is.
    // FillInsideLines relies on this to flood the samples that are 0.
    const int32_t result = MaskSeedFill(source, target, x, y, false, &state);
    if (result == FourCC("null") || result == FourCC("rnge")) {
        return {};
    }
    return {state.minX, state.minY, state.maxX, state.maxY};
}

bool SameSamples(const cMask16Block* a, const cMask16Block* b) {
    // Compares both masks as one run of memory, which needs the rows to lie back to back without
    // padding. The size test has to come first, or the comparison could read past the smaller
    // mask.
    return a != nullptr && b != nullptr && a->mWidth == b->mWidth && a->mHeight == b->mHeight &&
           std::memcmp(a->Row(0), b->Row(0), size_t(a->mWidth) * size_t(a->mHeight) * sizeof(uint16_t)) == 0;
}

// The coverage grown by a disc of `by` over the box (MaskDiscSpread of full coverage), or the kept result when the
// coverage and the box are those of the last growth. Non-zero when the spread failed.
int32_t GrowCoverage(cWorkMasks& masks, cMask16Block* coverage, const cBox& box, int32_t by) {
    const int32_t width = coverage->mWidth;
    const int32_t height = coverage->mHeight;
    if (int64_t(width) * height > kKeptWorkSamples) {
        return MaskDiscSpread(coverage, kIn, kIn, by, box.x0, box.y0, box.Width(), box.Height());
    }
    // The box arrives already widened by `by`, so the key describes the area the disc writes to,
    // not the region before the growth.
    const int32_t key[4] = {box.x0, box.y0, box.x1, box.y1};
    if (masks.grownValid && masks.grownBy == by && std::equal(key, key + 4, masks.grownBox) &&
        SameSamples(masks.grownFrom, coverage) && masks.grown != nullptr && masks.grown->mWidth == width &&
        masks.grown->mHeight == height) {
        // Only the box is copied, because `grown` was filled only there. Outside it the coverage
        // is already right: it equals `grownFrom`, and the spread is limited to the box.
        cMask16Block::CopyRectTo(masks.grown, box.x0, box.y0, coverage, box.x0, box.y0, box.Width(), box.Height());
        return 0;
    }
    // The kept pair is about to be overwritten, so it stops counting here. If a mask cannot be
    // made or the spread fails, the flag stays false and a half-written pair is never reused.
    masks.grownValid = false;
    const bool keep = PrepareMask(masks.grownFrom, width, height) && PrepareMask(masks.grown, width, height);
    if (keep) {
        // The spread works in place, so the coverage has to be saved before it. Afterwards the
        // input that identifies this growth would be gone.
        cMask16Block::CopyRectTo(coverage, 0, 0, masks.grownFrom, 0, 0, width, height);
    }
    const int32_t result = MaskDiscSpread(coverage, kIn, kIn, by, box.x0, box.y0, box.Width(), box.Height());
    if (keep && result == 0) {
        cMask16Block::CopyRectTo(coverage, box.x0, box.y0, masks.grown, box.x0, box.y0, box.Width(), box.Height());
        masks.grownBy = by;
        std::copy(key, key + 4, masks.grownBox);
        masks.grownValid = true;
    }
    return result;
}

// A value no similarity sample takes: the window's border, which the flood inside the window cannot enter.
constexpr uint16_t kWindowBorder = 1;
// The first window reaches this far from the seed on every side.
constexpr int32_t kFirstWindowReach = 64;

// The seed fill of the similarity mask with its gaps of up to `gap` closed, as SeedFill gives it on the whole mask
// closed with MaskDiscSpread, but closing gaps only in a window around the seed: a region seldom covers the clip, and
// closing the whole clip's gaps took most of a hover preview's time. The window grows on every side the region
// touches until the region ends inside it or the window meets the clip's edge there. Inside the window the closed
// values are exact (the spread reads every open sample within the gap, all of them inside the window grown by the
// gap); a region that touches no side of the window has no neighbour outside it, so it is the whole region. The
// similarity mask itself stays as it was built. False when a work mask cannot be made.
bool ClosedSeedFill(cWorkMasks& masks, const cMask16Block* s, cMask16Block* coverage, int32_t sx, int32_t sy,
                    int32_t gap, cBox& region) {
    const int32_t width = s->mWidth;
    const int32_t height = s->mHeight;
    // Clip-sized, like the other work masks, so that they are made once; only the window's rectangle is used. What
    // lies beyond the window grown by the gap is left from earlier fills: it is farther than the gap from every
    // sample of the window, so the closing never reads it, and the flood stops at the window's border.
    if (masks.window == nullptr || masks.window->mWidth != width || masks.window->mHeight != height) {
        // A new size makes the masks afresh, and the closed mask with them.
        masks.closedValid = false;
    }
    if (!PrepareMask(masks.window, width, height) || !PrepareMask(masks.windowCoverage, width, height)) {
        masks.closedValid = false;
        // Nothing has been written into the coverage at this point, so the caller can give up
        // without clearing anything.
        return false;
    }
    cMask16Block* t = masks.window;
    cMask16Block* c = masks.windowCoverage;
    // Comparing the whole similarity mask costs one pass over memory, far less than closing it
    // again. The gap is part of the test because the same mask closed with another gap gives other
    // walls.
    if (masks.closedValid && masks.closedGap == gap && SameSamples(masks.closedFrom, s)) {
        region = SeedFill(t, coverage, sx, sy);
        return true;
    }
    // The loop below overwrites the window mask, so the closed mask kept in it ends here, even
    // when the new window turns out small.
    masks.closedValid = false;
    // The four reaches grow independently, so a region that runs only to the left does not make
    // the window larger on the other sides.
    int32_t left = kFirstWindowReach, right = kFirstWindowReach, up = kFirstWindowReach, down = kFirstWindowReach;
    while (true) {
        // With the seed at x = 500 in a wide clip, the first window spans 436..564. If the region
        // touches 436, the left reach becomes 128 and the next window spans 372..564. Near the
        // clip's edge a side is simply cut off.
        const cBox inner{std::max(sx - left, 0), std::max(sy - up, 0), std::min(sx + right, width - 1),
                         std::min(sy + down, height - 1)};
        cBox outer = inner;
        outer.Grow(gap, width, height);
        // The samples are taken afresh from the similarity mask in every pass, since the previous
        // pass closed them and wrote its border over them. The copy reaches one gap past the
        // window so that walls just outside it still close gaps inside it.
        cMask16Block::CopyRectTo(s, outer.x0, outer.y0, t, outer.x0, outer.y0, outer.Width(), outer.Height());
        if (MaskDiscSpread(t, 0, 0, gap, inner.x0, inner.y0, inner.Width(), inner.Height()) != 0) {
            return false;
        }
        // The ring between the window and its grown copy only served the closing.
        for (int32_t y = outer.y0; y <= outer.y1; ++y) {
            uint16_t* row = t->Row(y);
            if (y < inner.y0 || y > inner.y1) {
                // The border value must differ from both 0 and 0xFFFF. The flood joins samples
                // equal to the seed's, and the seed itself may sit on a sample that the closing
                // set to 0; a border of 0 would then let the flood run out of the window.
                std::fill(row + outer.x0, row + outer.x1 + 1, kWindowBorder);
            } else {
                std::fill(row + outer.x0, row + inner.x0, kWindowBorder);
                std::fill(row + inner.x1 + 1, row + outer.x1 + 1, kWindowBorder);
            }
        }
        // Each pass starts from the coverage as the caller left it, so nothing of a smaller
        // window's partial flood is carried over.
        cMask16Block::CopyRectTo(coverage, inner.x0, inner.y0, c, inner.x0, inner.y0, inner.Width(), inner.Height());
        const cBox box = SeedFill(t, c, sx, sy);
        // A side the region reaches, unless the clip ends there, may hide more of it: that side reaches twice as far.
        const bool growLeft = !box.Empty() && box.x0 == inner.x0 && inner.x0 > 0;
        const bool growRight = !box.Empty() && box.x1 == inner.x1 && inner.x1 < width - 1;
        const bool growUp = !box.Empty() && box.y0 == inner.y0 && inner.y0 > 0;
        const bool growDown = !box.Empty() && box.y1 == inner.y1 && inner.y1 < height - 1;
        if (!growLeft && !growRight && !growUp && !growDown) {
            cMask16Block::CopyRectTo(c, inner.x0, inner.y0, coverage, inner.x0, inner.y0, inner.Width(),
                                     inner.Height());
            region = box;
            // When the window is the whole clip there is no ring around it, so the window mask
            // carries no border values and can serve a seed anywhere. A smaller window holds
            // values that are right only around this seed and is not kept.
            const bool wholeClip = inner.x0 == 0 && inner.y0 == 0 && inner.x1 == width - 1 && inner.y1 == height - 1;
            if (wholeClip && PrepareMask(masks.closedFrom, width, height)) {
                cMask16Block::CopyRectTo(s, 0, 0, masks.closedFrom, 0, 0, width, height);
                masks.closedGap = gap;
                masks.closedValid = true;
            }
            return true;
        }
        left = growLeft ? left * 2 : left;
        right = growRight ? right * 2 : right;
        up = growUp ? up * 2 : up;
        down = growDown ? down * 2 : down;
    }
}

// A list without entries counts as switched off, which skips the extra mask pass and the second
// seed fill in FloodRegion.
bool BoundaryInUse(const cFillTool* tool) {
    return tool->FloodBoundary != 0 && tool->boundaryColors.count > 0 && tool->boundaryColors.items != nullptr;
}

void MarkAllBoundaryColors(const cFillTool* tool, const cRGBABlock& source, cMask16Block* mask) {
    // MarkBoundaryColors only adds marks, so the mask is emptied once here and then gathers the
    // samples of every active colour.
    mask->Fill(0);
    for (int32_t i = 0; i < tool->boundaryColors.count; ++i) {
        const cBoundaryColor& colour = tool->boundaryColors.items[i];
        if (colour.active) {
            MarkBoundaryColors(source, mask, colour.color, tool->BoundaryRange);
        }
    }
}

// Steps shared by the flood and its preview: source, masks, similarity, boundary colours, gap closing, the region,
// growth and the boundary pass. The region's box, empty when nothing is covered; `failed` when a mask is missing.
cBox FloodRegion(cPaintContext* ctx, cFillTool* tool, cWorkMasks& masks, int32_t sx, int32_t sy, bool preview,
                 bool& failed) {
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    // From here until the clean copy goes back, the work image may hold the composed source.
    // Everything that reads source colours has to happen in between: the seed pixel, the
    // similarity mask and the boundary colours.
    const bool replaced = PutSourceIntoWorkImage(ctx, tool->FloodSrc);
    if (!PrepareMask(masks.similarity, width, height) || !PrepareMask(masks.boundary, width, height)) {
        failed = true;
        // A preview skips the copy here because FillPreviewAt copies the clean image back itself
        // at its end.
        if (replaced && !preview) {
            CopyCleanOverWork(ctx);
        }
        return {};
    }
    cMask16Block* s = masks.similarity;
    cMask16Block* b = masks.boundary;
    const cRGBAPixel seed = ctx->currentImage->Row(sy)[sx];
    BuildSimilarityMask(ctx, s, seed, tool->Range, tool->FloodMode);
    const bool boundary = BoundaryInUse(tool);
    if (boundary) {
        MarkAllBoundaryColors(tool, *ctx->currentImage, b);
    }
    // The fill is composed onto the work image later, so the composed source has to leave it as
    // soon as both masks are built.
    if (replaced && !preview) {
        CopyCleanOverWork(ctx);
    }
    cMask16Block* coverage = ctx->coverage;
    const int32_t gap = std::max(tool->Gap, 0);
    const cBox whole{0, 0, width - 1, height - 1};
    cBox box;
    // The windowed path only makes sense for a contiguous region on a clip within the size limit.
    // A fill of all similar pixels needs the whole mask closed anyway.
    if (tool->Contiguous && gap > 0 && int64_t(width) * height <= kKeptWorkSamples) {
        if (!ClosedSeedFill(masks, s, coverage, sx, sy, gap, box)) {
            failed = true;
            return {};
        }
    } else {
        // Spreading 0 by the gap thickens the walls, so openings in them shut before the seed fill
        // runs. This changes the similarity mask in place, which is fine on this path because
        // nothing is kept from it.
        if (gap > 0 && MaskDiscSpread(s, 0, 0, gap, 0, 0, width, height) != 0) {
            failed = true;
            return {};
        }
        if (tool->Contiguous) {
            box = SeedFill(s, coverage, sx, sy);
        } else {
            // Without contiguity every similar sample of the clip is covered and the seed only
            // supplies the colour, so the box is the whole clip even when few samples are set.
            cMask16Block::CopyRectTo(s, 0, 0, coverage, 0, 0, width, height);
            box = whole;
        }
    }
    // Closing moved the walls inwards by the gap, so the region is grown back by the same amount,
    // and Expand is added in the same step. Gap 3 with Expand -1 grows by 2, and gap 3 with Expand
    // -5 shrinks by 2. A preview ignores Expand.
    const int32_t grow = (preview ? 0 : tool->Expand) + gap;
    if (!box.Empty() && grow < 0) {
        // Shrinking spreads 0 into the coverage and leaves the box as it was, so the box may now
        // be wider than the region. That is harmless to the later steps, which treat it as an
        // outer bound.
        MaskDiscSpread(coverage, 0, 0, -grow, box.x0, box.y0, box.Width(), box.Height());
    } else if (!box.Empty() && grow > 0) {
        // The box is widened first because the growth writes only inside the box it is given.
        box.Grow(grow, width, height);
        GrowCoverage(masks, coverage, box, grow);
    }
    if (boundary) {
        // Moves the marked colours alone: a positive value widens the boundary strips, a negative
        // one thins them. It is applied before they are joined with the region, whose own edge
        // stays where Expand and the gap put it.
        const int32_t expand = preview ? 0 : tool->BoundaryExpand;
        if (expand > 0) {
            MaskDiscSpread(b, kIn, kIn, expand, 0, 0, width, height);
        } else if (expand < 0) {
            MaskDiscSpread(b, 0, 0, -expand, 0, 0, width, height);
        }
        for (int32_t y = 0; y < height; ++y) {
            const uint16_t* c = coverage->Row(y);
            uint16_t* m = b->Row(y);
            for (int32_t x = 0; x < width; ++x) {
                // Joins region and boundary in the boundary mask: covered samples keep their
                // coverage, the others keep their boundary mark.
                m[x] = c[x] != 0 ? c[x] : m[x];
            }
        }
        if (tool->Contiguous) {
            // The region now lives in the boundary mask, so the coverage is emptied and flooded
            // again from the same seed. This takes in boundary strips that touch the region and
            // leaves out strips of the same colour elsewhere in the clip.
            if (!box.Empty()) {
                coverage->FillRect(box.x0, box.y0, box.x1, box.y1, 0);
            }
            box = SeedFill(b, coverage, sx, sy);
        } else {
            cMask16Block::CopyRectTo(b, 0, 0, coverage, 0, 0, width, height);
            box = whole;
        }
    }
    return box;
}

// Edge pass over the box: the staircase of a copy of the coverage is smoothed back into the coverage. The box grows
// by 1 (the ramps reach one sample out).
bool AntiAliasBox(cMask16Block* coverage, cBox& box, int32_t width, int32_t height) {
    // The caller's box changes even when the function then returns false. FloodFillAt therefore
    // keeps the box from before the call.
    box.Grow(1, width, height);
    const int32_t w = box.Width();
    const int32_t h = box.Height();
    // Smoothing reads one copy and writes the other, so a sample already smoothed does not affect
    // its neighbours. The target also starts as a copy, so samples the smoothing leaves alone keep
    // their coverage.
    std::unique_ptr<cMask16Block> source(new (std::nothrow) cMask16Block(w, h, 0));
    std::unique_ptr<cMask16Block> target(new (std::nothrow) cMask16Block(w, h, 0));
    if (!source || !target || !source->HasSamples() || !target->HasSamples()) {
        return false;
    }
    cMask16Block::CopyRectTo(coverage, box.x0, box.y0, source.get(), 0, 0, w, h);
    cMask16Block::CopyRectTo(coverage, box.x0, box.y0, target.get(), 0, 0, w, h);
    SmoothMaskEdges(*source, *target);
    cMask16Block::CopyRectTo(target.get(), 0, 0, coverage, box.x0, box.y0, w, h);
    return true;
}

// Blurs in place and only within the box, so the caller must have widened the box by the radius
// beforehand, or the soft edge would be cut off at its sides.
void SoftenBox(cMask16Block* coverage, const cBox& box, double radius) {
    nImage8::cFastGaussMask blur(coverage, radius, radius, box.x0, box.y0, box.Width(), box.Height(),
                                 nImage8::cFastGauss2::kBorderExtend);
    blur.Run();
}

void ApplyPaper(const cPaintContext* ctx, const cBox& box) {
    // A paper smaller than the clip is ignored as a whole, since its rows could not be read across
    // the full box.
    const cMask8Block* paper = ctx->paperMask;
    if (paper == nullptr || !paper->HasSamples() || paper->mWidth < ctx->width || paper->mHeight < ctx->height) {
        return;
    }
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        uint16_t* c = ctx->coverage->Row(y);
        const uint8_t* p = paper->Row(y);
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            if (c[x] != 0) {
                // Integer form of c * p / 255 without a division: coverage 65535 on paper 128
                // gives 32896. The product of 65535 and 255 fits easily into 32 bits.
                const uint32_t t = uint32_t(c[x]) * p[x] + 128;
                c[x] = uint16_t(((t >> 8) + t) >> 8);
            }
        }
    }
}

// Composes through the coverage over the box; with drawing mode 36 the pending area is healed and shown.
void ComposeBox(cPaintContext* ctx, cFillTool* tool, const cBox& box) {
    // The pending box must take in this area before anything else, because it is what
    // ClearPendingCoverage later uses to find and zero the coverage left here.
    GrowPendingBox(tool, box.x0, box.y0, box.Width(), box.Height());
    ctx->AddDirtyRect(box.x0, box.y0, box.Width(), box.Height());
    ctx->FlushDirtyRect();
    // Healing works on the whole pending box, which may be larger than this call's box when
    // earlier areas are still pending.
    if (tool->drawingMode == kDrawingModeHealing && tool->pendingBoxValid) {
        const int32_t w = tool->pendingX1 - tool->pendingX0 + 1;
        const int32_t h = tool->pendingY1 - tool->pendingY0 + 1;
        HealArea(ctx, tool->pendingX0, tool->pendingY0, w, h);
        ctx->SetFeedbackRect(tool->pendingX0, tool->pendingY0, w, h);
    }
}

double ScreenToImageLength(cPaintContext* ctx, double length) {
    if (ctx->clip == nullptr) {
        return length;
    }
    // Measures the length of the mapped vector instead of its x part, so a rotated view gives the
    // same result: 16 mapped to (4.8, 6.4) gives 8. Without a clip, or when the mapping is not
    // finite, the length is returned unchanged.
    const cPoint2D v = ctx->clip->ScreenToCanvasVector({length, 0.0});
    const double result = std::hypot(v.x, v.y);
    return std::isfinite(result) ? result : length;
}

bool IsCovered(const cMask16Block& mask, int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The box is tested before the row is read, so neighbours beyond it simply count as uncovered.
    // The box itself must lie within the mask, which TraceMaskContour ensures by clamping it
    // first.
    return x >= x0 && y >= y0 && x <= x1 && y <= y1 && mask.Row(y)[x] != 0;
}

} // namespace

// Only the pointer is stored, so the function must stay callable until another one, or null to
// switch it off, is set.
void SetFillGradientPreviewHook(void (*hook)(cPaintContext* ctx)) {
    gGradientPreviewHook = hook;
}

cFillMapState& GetFillMapState() {
    // One state for the whole process, made on the first call. Floods and ellipses take their
    // vector from it, while FillPathFill uses the end points passed to it.
    static cFillMapState state{};
    return state;
}

bool AppendBoundaryColors(cBoundaryColorList* list, const cBoundaryColor* items, int32_t n) {
    if (list == nullptr || n < 0 || (n > 0 && items == nullptr)) {
        return false;
    }
    // The sum is formed in 64 bits so that it cannot overflow. Growth adds 16 spare entries: 3
    // held and 2 new give a capacity of 21, so adding colours one at a time seldom allocates.
    if (int64_t(list->count) + n > list->capacity) {
        const int64_t capacity = int64_t(list->count) + n + 16;
        if (capacity > INT32_MAX / int64_t(sizeof(cBoundaryColor))) {
            return false;
        }
        // The new array is complete before the old one is freed, so a failed allocation returns
        // false with the list unchanged. `items` must not point into the list itself, because the
        // old array is gone by the time they are copied.
        auto* grown = static_cast<cBoundaryColor*>(std::malloc(size_t(capacity) * sizeof(cBoundaryColor)));
        if (grown == nullptr) {
            return false;
        }
        if (list->count > 0) {
            std::memcpy(grown, list->items, size_t(list->count) * sizeof(cBoundaryColor));
        }
        std::free(list->items);
        list->items = grown;
        list->capacity = int32_t(capacity);
    }
    if (n > 0) {
        std::memcpy(list->items + list->count, items, size_t(n) * sizeof(cBoundaryColor));
    }
    list->count += n;
    return true;
}

// The list record stays with the caller and can be appended to again. The array must come from
// malloc, as it does in AppendBoundaryColors.
void ClearBoundaryColors(cBoundaryColorList* list) {
    if (list == nullptr) {
        return;
    }
    std::free(list->items);
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
}

// Meant for a record that owns nothing yet: the panel, the opacity map and the boundary list are
// overwritten without being freed. A tool that already holds colours needs ClearBoundaryColors
// first.
void SetFillToolDefaults(cFillTool* tool) {
    tool->panel = nullptr;
    tool->pendingBoxValid = 0;
    tool->pendingX0 = tool->pendingY0 = tool->pendingX1 = tool->pendingY1 = 0;
    tool->fillX0 = tool->fillY0 = tool->fillX1 = tool->fillY1 = 0;
    tool->Opacity = 100;
    tool->Smooth = 0;
    tool->Aliasing = 1;
    tool->vectorStartX = tool->vectorStartY = tool->vectorEndX = tool->vectorEndY = 0;
    tool->erase = 0;
    tool->opacityMapOn = 0;
    tool->opacityMap = nullptr;
    tool->Flood = 0;
    tool->FillInside = 0;
    tool->FloodSrc = 0;
    tool->Gap = 0;
    tool->Expand = 0;
    tool->Range = 25;
    tool->IncludeLines = 0;
    tool->Contiguous = 1;
    tool->FloodMode = 0;
    tool->AutoPickColor = 0;
    tool->FloodBoundary = 0;
    tool->BoundaryExpand = 0;
    tool->BoundaryRange = 25;
    tool->boundaryColors = {0, 0, nullptr};
    // Comes last so that the table is built with the opacity and opacity map fields already set.
    RebuildOpacityTable(tool);
}

cFillTool* AsFillTool(cTool* tool) {
    // Only records that carry the engine's slots were made as fill tools.
    if (tool == nullptr || GetToolKindNumber(tool) != kToolKindFloodFill || tool->Dab != FloodFillAt) {
        return nullptr;
    }
    return static_cast<cFillTool*>(tool);
}

void InstallFillEngineSlots(cTool* tool) {
    // This slot doubles as the mark by which AsFillTool recognises the engine's tools. Putting
    // another function here would make the floods, paths, ellipses and previews return without
    // doing anything.
    tool->Dab = FloodFillAt;
    // The wrapper drops the integer that FillPathFill returns, which is 0 on all of its paths.
    tool->FillPolygon = [](cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                           int32_t flags) { FillPathFill(ctx, points, x0, y0, x1, y1, flags); };
    tool->EllipseOutline = FillEllipse;
    tool->Hover = FillPreview;
    tool->CompositeRegion = CompositeFill;
}

// Writes 0xFFFF for similar pixels and 0 for the rest over the area common to clip, mask and
// image. Samples of a larger mask beyond that area are not touched.
void BuildSimilarityMask(cPaintContext* ctx, cMask16Block* mask, const cRGBAPixel& seed, int32_t range, int32_t mode) {
    if (ctx == nullptr || mask == nullptr || !mask->HasSamples() || ctx->currentImage == nullptr) {
        return;
    }
    const int32_t width = std::min({ctx->width, mask->mWidth, ctx->currentImage->mWidth});
    const int32_t height = std::min({ctx->height, mask->mHeight, ctx->currentImage->mHeight});
    // Only the default mode uses this colour. Without one, fully transparent black takes its
    // place, and the mode then covers everything that is not nearly transparent black.
    const cRGBAPixel bPen = ctx->bPenColour != nullptr ? *ctx->bPenColour : cRGBAPixel{0, 0, 0, 0};
    const int32_t sr = Unpremultiply(seed.r, seed.a);
    const int32_t sg = Unpremultiply(seed.g, seed.a);
    const int32_t sb = Unpremultiply(seed.b, seed.a);
    // The weights add up to 6, which is why mode 4 compares against 6 * range. With range 25 the
    // limit is 150: a shift of 25 in all three channels just passes, and so does a shift of 50 in
    // green alone.
    const int32_t seedLuma = seed.b + 2 * seed.r + 3 * seed.g;
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* p = ctx->currentImage->Row(y);
        uint16_t* m = mask->Row(y);
        switch (mode) {
        case 0:
            // Compares the premultiplied values together with alpha, so the same colour at a
            // different opacity can fall outside the range.
            for (int32_t x = 0; x < width; ++x) {
                const bool in = Within(p[x].b, seed.b, range) && Within(p[x].g, seed.g, range) &&
                                Within(p[x].r, seed.r, range) && Within(p[x].a, seed.a, range);
                m[x] = in ? kIn : 0;
            }
            break;
        case 1:
            // Compares straight colour and ignores alpha, so a faint and a solid stroke of one
            // colour count as alike. Fully transparent pixels compare as black.
            for (int32_t x = 0; x < width; ++x) {
                const cRGBAPixel q = p[x];
                const bool in = Within(Unpremultiply(q.r, q.a), sr, range) &&
                                Within(Unpremultiply(q.g, q.a), sg, range) &&
                                Within(Unpremultiply(q.b, q.a), sb, range);
                m[x] = in ? kIn : 0;
            }
            break;
        case 2:
            for (int32_t x = 0; x < width; ++x) {
                m[x] = Within(p[x].a, seed.a, range) ? kIn : 0;
            }
            break;
        case 4:
            for (int32_t x = 0; x < width; ++x) {
                m[x] = Within(p[x].b + 2 * p[x].r + 3 * p[x].g, seedLuma, 6 * range) ? kIn : 0;
            }
            break;
        default:
            // Turned round compared with the other modes: pixels near the bPen colour become walls
            // and everything else is open, whatever the seed's colour is.
            for (int32_t x = 0; x < width; ++x) {
                const bool pen = Within(p[x].b, bPen.b, range) && Within(p[x].g, bPen.g, range) &&
                                 Within(p[x].r, bPen.r, range) && Within(p[x].a, bPen.a, range);
                m[x] = pen ? 0 : kIn;
            }
            break;
        }
    }
}

// Adds marks and clears none, so it can be called once for each colour on the same mask.
void MarkBoundaryColors(const cRGBABlock& source, cMask16Block* mask, uint32_t color, int32_t range) {
    if (mask == nullptr || !mask->HasSamples() || !source.HasPixels()) {
        return;
    }
    // The colour is packed with alpha in the top byte, then red, green and blue, and is
    // premultiplied like the pixels, so both sides are brought to straight values before they are
    // compared.
    const uint8_t a = uint8_t(color >> 24);
    const int32_t r = Unpremultiply(uint8_t(color >> 16), a);
    const int32_t g = Unpremultiply(uint8_t(color >> 8), a);
    const int32_t b = Unpremultiply(uint8_t(color), a);
    const int32_t width = std::min(source.mWidth, mask->mWidth);
    const int32_t height = std::min(source.mHeight, mask->mHeight);
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* p = source.Row(y);
        uint16_t* m = mask->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel q = p[x];
            // Fully transparent pixels are left out because they unpremultiply to 0, 0, 0 and
            // would otherwise match a black boundary colour.
            if (q.a != 0 && Within(Unpremultiply(q.r, q.a), r, range) && Within(Unpremultiply(q.g, q.a), g, range) &&
                Within(Unpremultiply(q.b, q.a), b, range)) {
                m[x] = kIn;
            }
        }
    }
}

void ClearPendingCoverage(cPaintContext* ctx) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr || !tool->pendingBoxValid) {
        return;
    }
    // Zeroes only the pending box, which is enough as long as whoever leaves coverage behind has
    // recorded its area with GrowPendingBox.
    if (ctx->coverage != nullptr && ctx->coverage->HasSamples()) {
        const int32_t x0 = std::max(tool->pendingX0, 0);
        const int32_t y0 = std::max(tool->pendingY0, 0);
        const int32_t x1 = std::min({tool->pendingX1, ctx->width - 1, ctx->coverage->mWidth - 1});
        const int32_t y1 = std::min({tool->pendingY1, ctx->height - 1, ctx->coverage->mHeight - 1});
        for (int32_t y = y0; y <= y1 && x0 <= x1; ++y) {
            std::fill_n(ctx->coverage->Row(y) + x0, x1 - x0 + 1, uint16_t(0));
        }
    }
    // The box is dropped even when there is no coverage to zero, so the next GrowPendingBox starts
    // a new one instead of joining this area.
    tool->pendingBoxValid = 0;
}

void GrowPendingBox(cFillTool* tool, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (tool == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const int32_t x1 = x + width - 1;
    const int32_t y1 = y + height - 1;
    if (!tool->pendingBoxValid) {
        tool->pendingX0 = x;
        tool->pendingY0 = y;
        tool->pendingX1 = x1;
        tool->pendingY1 = y1;
        tool->pendingBoxValid = 1;
        return;
    }
    // Takes the bounding box of both areas, including any space between them: 10..19 joined with a
    // width of 5 at 30 gives 10..34.
    tool->pendingX0 = std::min(tool->pendingX0, x);
    tool->pendingY0 = std::min(tool->pendingY0, y);
    tool->pendingX1 = std::max(tool->pendingX1, x1);
    tool->pendingY1 = std::max(tool->pendingY1, y1);
}

void FloodFillAt(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    // Only flag value 2 starts a flood. Calls with other flags leave the pending coverage and the
    // feedback area as they are.
    if (flags != 2 || tool == nullptr || !ContextUsable(ctx)) {
        return;
    }
    Prepare(ctx);
    // Tested after Prepare, so a click outside the clip still settles the previous fill. Positions
    // between -1 and 0 are let through because the conversion below truncates them to 0; from -1
    // down the seed would lie outside.
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || sample.x <= -1.0 || sample.y <= -1.0 ||
        sample.x >= ctx->width || sample.y >= ctx->height) {
        return;
    }
    const int32_t sx = int32_t(sample.x);
    const int32_t sy = int32_t(sample.y);
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    bool failed = false;
    cBox box = FloodRegion(ctx, tool, gFillMasks, sx, sy, false, failed);
    // A mask that cannot be made stops the fill before anything is written into the coverage.
    if (failed || box.Empty()) {
        return;
    }
    if (tool->Aliasing) {
        const cBox region = box;
        // ComposeBox has not yet recorded this area as pending, so a later Prepare would not zero
        // it. It has to be emptied here, and the box from before the call is enough because
        // nothing was written outside it.
        if (!AntiAliasBox(ctx->coverage, box, width, height)) {
            ctx->coverage->FillRect(region.x0, region.y0, region.x1, region.y1, 0);
            return;
        }
    }
    if (tool->Smooth > 0) {
        // Smooth 2.5 widens the box by 3, giving the blur room to fade out. The cap keeps the
        // conversion to an integer in range, and Grow cuts the result to the clip anyway.
        box.Grow(int32_t(std::ceil(std::min(tool->Smooth, 1.0e6))), width, height);
        SoftenBox(ctx->coverage, box, tool->Smooth);
    }
    ApplyPaper(ctx, box);
    const cFillMapState& state = GetFillMapState();
    // The vector and the final box go into the tool before ComposeBox, so they already belong to
    // this fill when the flush runs.
    tool->vectorStartX = state.vectorStart.x;
    tool->vectorStartY = state.vectorStart.y;
    tool->vectorEndX = state.vectorEnd.x;
    tool->vectorEndY = state.vectorEnd.y;
    tool->fillX0 = box.x0;
    tool->fillY0 = box.y0;
    tool->fillX1 = box.x1;
    tool->fillY1 = box.y1;
    ComposeBox(ctx, tool, box);
}

int32_t FillPathFill(cPaintContext* ctx, cShapePointList* path, double startX, double startY, double endX, double endY,
                     int32_t antialias) {
    (void)antialias;
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr || !ContextUsable(ctx)) {
        return 0;
    }
    // Stored before the bounds are checked, so the tool keeps the new vector even when the path
    // turns out to be empty or outside the clip.
    tool->vectorStartX = startX;
    tool->vectorStartY = startY;
    tool->vectorEndX = endX;
    tool->vectorEndY = endY;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (GetPointListBounds(path, &minX, &minY, &maxX, &maxY) == 0) {
        return 0;
    }
    // Widening the bounds by the smoothing radius now gives the later blur its room, so SoftenBox
    // needs no further growth of the box.
    const double smooth = std::clamp(tool->Smooth, 0.0, 1.0e6);
    minX -= smooth;
    minY -= smooth;
    maxX += smooth;
    maxY += smooth;
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
        return 0;
    }
    // Clamps before converting, because a double outside the range of int32_t has no defined
    // integer value.
    auto toInt = [](double v) { return int32_t(std::clamp(v, -2.0e9, 2.0e9)); };
    // The tool keeps the box before it is cut to the clip, so these corners can lie outside the
    // image.
    tool->fillX0 = toInt(minX);
    tool->fillY0 = toInt(minY);
    tool->fillX1 = toInt(maxX);
    tool->fillY1 = toInt(maxY);
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    // Rounds down instead of towards zero: a path that ends at -0.5 must count as -1, outside the
    // clip, while truncation would put it on column 0.
    minX = std::floor(minX);
    minY = std::floor(minY);
    maxX = std::floor(maxX);
    maxY = std::floor(maxY);
    // Returns before Prepare, so a path wholly outside the clip leaves the previous use's coverage
    // and feedback in place.
    if (maxX < 0 || maxY < 0 || minX >= width || minY >= height) {
        return 0;
    }
    cBox box{toInt(std::max(minX, 0.0)), toInt(std::max(minY, 0.0)), toInt(std::min(maxX, double(width - 1))),
             toInt(std::min(maxY, double(height - 1)))};
    // Must come before the path is rasterized, since it zeroes the pending area of the same
    // coverage buffer.
    Prepare(ctx);
    if (RasterizePointList(ctx, path, tool->Aliasing) == 0) {
        return 0;
    }
    if (tool->FillInside) {
        // The lines are looked for in the chosen source. The clean copy goes back right after the
        // search, on success and on failure, because the fill is composed onto the same image
        // below.
        const bool replaced = PutSourceIntoWorkImage(ctx, tool->FloodSrc);
        const int32_t result = FillInsideLines(ctx, ctx->coverage, *ctx->currentImage, box.x0, box.y0, box.Width(),
                                               box.Height(), std::max(tool->Gap, 0));
        if (replaced) {
            CopyCleanOverWork(ctx);
        }
        if (result != 0) {
            // No pending box has been recorded yet, so the rasterized path would stay in the
            // coverage unless it is emptied here.
            ctx->coverage->FillRect(box.x0, box.y0, box.x1, box.y1, 0);
            return 0;
        }
        const int32_t expand = tool->Expand;
        if (expand < 0) {
            MaskDiscSpread(ctx->coverage, 0, 0, -expand, box.x0, box.y0, box.Width(), box.Height());
        } else if (expand > 0) {
            box.Grow(expand, width, height);
            // The dilation reads this copy and writes the coverage, so samples it has already
            // widened are not widened again. When the copy cannot be made, the fill goes on with
            // the unexpanded area.
            std::unique_ptr<cMask16Block> copy(new (std::nothrow) cMask16Block(width, height, 0));
            if (copy && copy->HasSamples()) {
                cMask16Block::CopyRectTo(ctx->coverage, 0, 0, copy.get(), 0, 0, width, height);
                copy->DilateRect(ctx->coverage, expand, expand, box.x0, box.y0, box.Width(), box.Height(),
                                 kDilateWeighted);
            }
        }
        // FillInsideLines writes only empty or full samples, so the edges have to be smoothed
        // again here. Without it the smoothing setting has already been handed to
        // RasterizePointList.
        if (tool->Aliasing && !AntiAliasBox(ctx->coverage, box, width, height)) {
            ctx->coverage->FillRect(box.x0, box.y0, box.x1, box.y1, 0);
            return 0;
        }
    }
    if (smooth != 0) {
        const nBase::nUserInteraction::cWaitCursor wait;
        SoftenBox(ctx->coverage, box, smooth);
    }
    ApplyPaper(ctx, box);
    ComposeBox(ctx, tool, box);
    // In the healing mode a feedback area set by ComposeBox is taken into the clean copy now, not
    // at the next use.
    if (tool->drawingMode == kDrawingModeHealing && tool->pendingBoxValid) {
        Prepare(ctx);
    }
    // A path is complete in one call, so its coverage is emptied at once, whereas a flood leaves
    // its coverage pending until the next Prepare.
    ClearPendingCoverage(ctx);
    return 0;
}

void FillEllipse(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY, double angle,
                 const cPenEvent& sample) {
    (void)sample;
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr) {
        return;
    }
    // The point list lives only for this call: it is filled as a path and then deleted, whether or
    // not the fill covered anything.
    cShapePointList* path = CreatePointList(GetToolDisplayName(tool));
    if (path == nullptr) {
        return;
    }
    AddEllipseToPointList(path, centreX, centreY, radiusX, radiusY, angle);
    const cFillMapState& state = GetFillMapState();
    FillPathFill(ctx, path, state.vectorStart.x, state.vectorStart.y, state.vectorEnd.x, state.vectorEnd.y,
                 tool->Aliasing);
    DeletePointList(path);
}

void FillPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    // The work sits in a separate function so that each of its early returns still reaches
    // UnlockTools.
    LockTools();
    FillPreviewAt(ctx, sample);
    UnlockTools();
}

void FillPreviewAt(cPaintContext* ctx, const cPenEvent& sample) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr || !ContextUsable(ctx)) {
        return;
    }
    ClearPendingCoverage(ctx);
    Prepare(ctx);
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || sample.x <= -1.0 || sample.y <= -1.0 ||
        sample.x >= ctx->width || sample.y >= ctx->height) {
        return;
    }
    const int32_t sx = int32_t(sample.x);
    const int32_t sy = int32_t(sample.y);
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    bool failed = false;
    // Uses the preview's own masks, so hovering does not displace what the fills have kept.
    const cBox box = FloodRegion(ctx, tool, gPreviewMasks, sx, sy, true, failed);
    if (failed || box.Empty()) {
        ctx->ClearFeedbackRect();
    } else {
        // A cell covers about 16 screen pixels at any zoom, expressed in image pixels and at least
        // 1, since it is a divisor below.
        const int32_t cell = std::max(1, int32_t(std::ceil(std::min(ScreenToImageLength(ctx, 16.0), 1.0e9))));
        const cMask8Block* stencil = ctx->stencilMask;
        // A stencil smaller than the clip is ignored. A usable one keeps the pattern off the
        // pixels where it is 0.
        if (stencil != nullptr && (!stencil->HasSamples() || stencil->mWidth < width || stencil->mHeight < height)) {
            stencil = nullptr;
        }
        // Every pixel is written from the clean copy, not only the covered ones, which also
        // removes the composed source from the work image.
        for (int32_t y = 0; y < height; ++y) {
            const cRGBAPixel* clean = ctx->backupImage->Row(y);
            cRGBAPixel* out = ctx->currentImage->Row(y);
            const uint16_t* c = ctx->coverage->Row(y);
            const uint8_t* st = stencil != nullptr ? stencil->Row(y) : nullptr;
            // Adding height - 1 keeps the dividend from going below 0. Division rounds towards
            // zero, so without it the cells on both sides of the seed's row would merge into one
            // of double size. The cells are counted from the seed, so the checker moves with the
            // pen.
            const int32_t rowCell = (y - sy + height - 1) / cell;
            for (int32_t x = 0; x < width; ++x) {
                cRGBAPixel p = clean[x];
                if (c[x] != 0 && (st == nullptr || st[x] != 0)) {
                    if (((x - sx + width - 1) / cell + rowCell) & 1) {
                        // Light cells mix the pixel half and half with white and dark cells with
                        // black: 100 becomes 178 or 50. Alpha ends up at 128 or more in both, so
                        // the pattern also shows on transparent pixels.
                        p = {uint8_t(0x80 | p.b >> 1), uint8_t(0x80 | p.g >> 1), uint8_t(0x80 | p.r >> 1),
                             uint8_t(0x80 | p.a >> 1)};
                    } else {
                        p = {uint8_t(p.b >> 1), uint8_t(p.g >> 1), uint8_t(p.r >> 1), uint8_t(0x80 | p.a >> 1)};
                    }
                }
                out[x] = p;
            }
        }
        // Declaring the whole clip pending lets the next call zero all of the coverage, so a
        // preview leaves none behind for a following fill.
        GrowPendingBox(tool, 0, 0, width, height);
        ClearPendingCoverage(ctx);
        ctx->SetFeedbackRect(0, 0, width, height);
    }
    CopyCleanOverWork(ctx);
}

// Reduces the covered shape to what the lines in it enclose. The lines are marked, the open area
// is flooded from the shape's outline, and whatever the flood does not reach stays covered.
// Returns 0 when there is nothing to do as well as on success; on failure the coverage is
// unchanged, because it is written only after the last step that can fail.
int32_t FillInsideLines(cPaintContext* ctx, cMask16Block* coverage, const cRGBABlock& source, int32_t x, int32_t y,
                        int32_t width, int32_t height, int32_t gap) {
    cFillTool* tool = ctx != nullptr ? AsFillTool(ctx->tool) : nullptr;
    if (tool == nullptr || coverage == nullptr || !coverage->HasSamples()) {
        return 0;
    }
    const int32_t clipWidth = std::min({ctx->width, coverage->mWidth, source.mWidth});
    const int32_t clipHeight = std::min({ctx->height, coverage->mHeight, source.mHeight});
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    // The sum is formed in 64 bits so that a large x or width cannot overflow before it is cut to
    // the clip.
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + width, clipWidth)) - 1;
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + height, clipHeight)) - 1;
    if (x1 < x0 || y1 < y0) {
        return 0;
    }
    int32_t startX = -1;
    int32_t startY = -1;
    // The first covered sample in row order has nothing covered above it or to its left within the
    // box, so it is sure to lie on the outline.
    for (int32_t r = y0; r <= y1 && startX < 0; ++r) {
        const uint16_t* c = coverage->Row(r);
        for (int32_t col = x0; col <= x1; ++col) {
            if (c[col] != 0) {
                startX = col;
                startY = r;
                break;
            }
        }
    }
    if (startX < 0) {
        return 0;
    }
    std::vector<cContourPoint> outline;
    TraceMaskContour(*coverage, startX, startY, x0, y0, x1, y1, outline);
    const int32_t w = x1 - x0 + 1;
    const int32_t h = y1 - y0 + 1;
    std::unique_ptr<cMask16Block> lines(new (std::nothrow) cMask16Block(w, h, 1));
    std::unique_ptr<cMask16Block> covered(new (std::nothrow) cMask16Block(w, h, 0));
    std::unique_ptr<cMask16Block> outside(new (std::nothrow) cMask16Block(w, h, 1));
    if (!lines || !covered || !outside || !lines->HasSamples() || !covered->HasSamples() || !outside->HasSamples()) {
        return kOutOfMemory;
    }
    const int32_t range = tool->Range;
    // The original shape is kept here because the result is written over the coverage while the
    // shape is still being read.
    cMask16Block::CopyRectTo(coverage, x0, y0, covered.get(), 0, 0, w, h);
    for (int32_t r = 0; r < h; ++r) {
        const uint16_t* c = covered->Row(r);
        const cRGBAPixel* p = source.Row(y0 + r) + x0;
        uint16_t* l = lines->Row(r);
        for (int32_t col = 0; col < w; ++col) {
            // Range serves as an opacity limit here: with 25, a pixel of alpha 26 is a line and
            // one of alpha 25 is open. Uncovered samples are open too, so the flood can also run
            // around the shape within the box.
            l[col] = c[col] != 0 && p[col].a > range ? kIn : 0;
        }
    }
    // Thickens the lines so that small breaks in them do not let the outside flood in.
    if (gap > 0 && MaskDiscSpread(lines.get(), kIn, kIn, gap, 0, 0, w, h) != 0) {
        return kOutOfMemory;
    }
    for (const cContourPoint& point : outline) {
        // Outline points on the clip's outermost pixels start no flood, so an area that meets the
        // outline only there counts as enclosed.
        if (point.x <= 0 || point.y <= 0 || point.x >= ctx->width - 1 || point.y >= ctx->height - 1) {
            continue;
        }
        const int32_t lx = point.x - x0;
        const int32_t ly = point.y - y0;
        // Points on a line, or on an area already reached from an earlier point, are skipped. Many
        // outline points share one area, and flooding it once is enough.
        if (lx < 0 || ly < 0 || lx >= w || ly >= h || lines->Row(ly)[lx] != 0 || outside->Row(ly)[lx] != 0) {
            continue;
        }
        SeedFill(lines.get(), outside.get(), lx, ly);
    }
    // The thickened lines stopped the flood one gap too early, so it is grown back by the gap to
    // meet the real lines. Otherwise a strip of that width would stay filled along their outer
    // side.
    if (gap > 0 && MaskDiscSpread(outside.get(), kIn, kIn, gap, 0, 0, w, h) != 0) {
        return kOutOfMemory;
    }
    // Empties the whole coverage, not only the box, so nothing outside the box is left covered.
    coverage->Fill(0);
    const bool boundary = BoundaryInUse(tool);
    for (int32_t r = 0; r < h; ++r) {
        const uint16_t* c = covered->Row(r);
        const uint16_t* o = outside->Row(r);
        const cRGBAPixel* p = source.Row(y0 + r) + x0;
        uint16_t* out = coverage->Row(y0 + r) + x0;
        for (int32_t col = 0; col < w; ++col) {
            if (c[col] == 0) {
                continue;
            }
            uint16_t value = o[col] == 0 ? kIn : 0;
            if (p[col].a > range) {
                // A line pixel stays covered only when it has one of the boundary colours.
                bool keep = false;
                if (boundary) {
                    const int32_t pr = Unpremultiply(p[col].r, p[col].a);
                    const int32_t pg = Unpremultiply(p[col].g, p[col].a);
                    const int32_t pb = Unpremultiply(p[col].b, p[col].a);
                    for (int32_t i = 0; i < tool->boundaryColors.count && !keep; ++i) {
                        const cBoundaryColor& bc = tool->boundaryColors.items[i];
                        const uint8_t a = uint8_t(bc.color >> 24);
                        keep = bc.active && Within(pr, Unpremultiply(uint8_t(bc.color >> 16), a), range) &&
                               Within(pg, Unpremultiply(uint8_t(bc.color >> 8), a), range) &&
                               Within(pb, Unpremultiply(uint8_t(bc.color), a), range);
                    }
                }
                // A kept line pixel still takes the value from the flood test, so it stays
                // uncovered where the outside area has grown onto it.
                value = keep ? value : 0;
            }
            out[col] = value;
        }
    }
    return 0;
}

// Follows the edge of the covered area through side neighbours, keeping the uncovered side on the
// right. From the top left sample of a 2 by 2 block it goes down, right, up and left back to the
// start. An uncovered start adds no points; otherwise the list ends with the start again.
void TraceMaskContour(const cMask16Block& mask, int32_t startX, int32_t startY, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, std::vector<cContourPoint>& points) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, mask.mWidth - 1);
    y1 = std::min(y1, mask.mHeight - 1);
    if (!mask.HasSamples() || !IsCovered(mask, startX, startY, x0, y0, x1, y1)) {
        return;
    }
    auto covered = [&](int32_t x, int32_t y) { return IsCovered(mask, x, y, x0, y0, x1, y1); };
    // The order is clockwise, and the turn computed below depends on it: one step back in this
    // order is a turn to the left.
    enum { kUp, kRight, kDown, kLeft };
    int32_t direction = covered(startX - 1, startY) ? kLeft : covered(startX, startY + 1) ? kDown : kRight;
    int32_t x = startX;
    int32_t y = startY;
    // An isolated pixel would only ever turn in place, and no walk needs more steps than four per box pixel: either
    // ends the walk, so that it always ends.
    const int64_t steps = 4 * int64_t(x1 - x0 + 1) * (y1 - y0 + 1) + 4;
    int32_t turns = 0;
    for (int64_t step = 0; step < steps && turns < 4; ++step) {
        // The position is added on every step, turns included, so a corner can appear several
        // times in a row.
        points.push_back({x, y});
        int32_t nx = x;
        int32_t ny = y;
        int32_t next = direction;
        switch (direction) {
        case kUp:
            // Each direction tries its right-hand neighbour first and then straight ahead, which
            // keeps the walk pressed against the uncovered side.
            next = covered(x + 1, y) ? kRight : covered(x, y - 1) ? kUp : kLeft;
            break;
        case kRight:
            next = covered(x, y + 1) ? kDown : covered(x + 1, y) ? kRight : kUp;
            break;
        case kDown:
            next = covered(x - 1, y) ? kLeft : covered(x, y + 1) ? kDown : kRight;
            break;
        default:
            next = covered(x, y - 1) ? kUp : covered(x - 1, y) ? kLeft : kDown;
            break;
        }
        // The first two answers move, the third turns in place.
        const int32_t turnInPlace = (direction + 3) % 4;
        // Only the direction changes here. Heading right (1) gives (1 + 3) % 4 = 0, up, and the
        // next step looks again from the same sample. Four such turns in a row mean that no
        // neighbour is covered.
        if (next == turnInPlace) {
            direction = next;
            ++turns;
            continue;
        }
        turns = 0;
        direction = next;
        nx += next == kRight ? 1 : next == kLeft ? -1 : 0;
        ny += next == kDown ? 1 : next == kUp ? -1 : 0;
        x = nx;
        y = ny;
        // The walk ends on its first return to the start, whatever its direction is then.
        if (x == startX && y == startY) {
            break;
        }
    }
    points.push_back({startX, startY});
}

// Lists the image's straight colours, most frequent first, with close shades left out. An image
// without pixels gives an empty list.
std::vector<cFillColorCount> CountImageColors(const cRGBABlock& image) {
    std::vector<cFillColorCount> result;
    if (!image.HasPixels()) {
        return result;
    }
    std::unordered_map<uint32_t, int32_t> counts;
    for (int32_t y = 0; y < image.mHeight; ++y) {
        const cRGBAPixel* p = image.Row(y);
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const cRGBAPixel q = p[x];
            // Faint pixels with alpha up to 24 are not counted. The rest are stored as opaque, so
            // one colour at several opacities forms a single entry.
            if (q.a > 24) {
                const uint32_t colour = 0xFF000000u | uint32_t(Unpremultiply(q.r, q.a)) << 16 |
                                        uint32_t(Unpremultiply(q.g, q.a)) << 8 | Unpremultiply(q.b, q.a);
                ++counts[colour];
            }
        }
    }
    std::vector<cFillColorCount> sorted;
    sorted.reserve(counts.size());
    for (const auto& [colour, count] : counts) {
        sorted.push_back({colour, count, 0});
    }
    // Most frequent first; equal counts by colour, so that the census is the same from run to run.
    std::sort(sorted.begin(), sorted.end(), [](const cFillColorCount& a, const cFillColorCount& b) {
        return a.count != b.count ? a.count > b.count : a.color < b.color;
    });
    result.reserve(16);
    for (const cFillColorCount& entry : sorted) {
        // A colour is dropped when every channel is within 5 of one already kept: red 20 is
        // dropped beside a kept 16, and red 22 stays. Going from frequent to rare means the
        // commoner shade is the one kept, and the dropped shade's count is not added to it.
        // Dropped shades are not compared with later ones.
        const bool near = std::any_of(result.begin(), result.end(), [&](const cFillColorCount& kept) {
            return Within(int32_t(entry.color >> 16 & 255), int32_t(kept.color >> 16 & 255), 5) &&
                   Within(int32_t(entry.color >> 8 & 255), int32_t(kept.color >> 8 & 255), 5) &&
                   Within(int32_t(entry.color & 255), int32_t(kept.color & 255), 5);
        });
        if (!near) {
            // The last field is 1 for colours found on more than 25 pixels: 25 gives 0 and 26
            // gives 1.
            result.push_back({entry.color, entry.count, uint8_t(entry.count > 25 ? 1 : 0)});
        }
    }
    return result;
}

std::vector<cFillColorCount> CollectSourceColors(cFillTool* tool) {
    // Takes the clip and its size from the main paint context and composes into an image of its
    // own, so the work image and the clean copy stay untouched.
    cPaintContext& ctx = GetMainPaintContext();
    cMultiProject* clip = ctx.clip;
    if (tool == nullptr || clip == nullptr || ctx.width <= 0 || ctx.height <= 0) {
        return {};
    }
    cRGBABlock image(ctx.width, ctx.height, 1);
    if (!image.HasPixels()) {
        return {};
    }
    int32_t composed = 0;
    switch (tool->FloodSrc) {
    case 1:
        composed = ComposeLayersAbove(image, clip, clip->mCurrentFrame, clip->mCurrentLayer, 0);
        break;
    case 2:
        composed = ComposeLayersBelow(image, clip, clip->mCurrentFrame, clip->mCurrentLayer, 0);
        break;
    case 3:
        composed = ComposeProjectFrame(image, clip, clip->mCurrentFrame, 0);
        break;
    default:
        // Any source other than 1 to 3 reads the current layer alone. Without a current layer the
        // result counts as not composed, and the list comes back empty.
        composed = clip->mCurrentLayer != nullptr
                       ? GetLayerImageAtFrame(clip, clip->mCurrentLayer, clip->mCurrentFrame, image)
                       : 0;
        break;
    }
    return composed != 0 ? CountImageColors(image) : std::vector<cFillColorCount>{};
}
