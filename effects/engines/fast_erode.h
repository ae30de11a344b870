#pragma once
// The fast erosion engine: every pixel's alpha becomes the minimum of its neighbours' alpha seen through a soft
// elliptical brush, and its premultiplied colour is rescaled to the new alpha, so shapes lose an anti-aliased rim of
// the brush's radii. The Erode filter uses it.
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

namespace nRender8 {

// A row-parallel engine that does its work in its constructor, in two passes over the rows: the first turns each
// source row into its transparency (255 - alpha, padded with zeros where the brush reaches past the sides) and notes
// whether the row has any, the second erodes a whole row at a time: for every brush pixel of weight above 1 the row's
// weighted transparencies, shifted by its column, raise a running maximum; source rows without transparency are
// skipped. Escape held (the effect stack's user-break test) stops the second pass: rows not yet reached keep what the
// destination held.
class cMorphoFastErode final : public cRowEngine {
public:
    // Radii in pixels. Source and destination are different images of the same size.
    cMorphoFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry);

    void ProcessItem(int32_t row) override;

    // 255 minus the largest weight x (255 - alpha) / 255 over the source pixels under the brush centred on (x, y)
    // (weights above 1, alphas below 255); pixels outside the source never erode. Valid while the engine runs its
    // rows (it reads the transparency rows of the first pass).
    int32_t ErodedAlpha(int32_t x, int32_t y) const;

    // The brush weights for radii (rx, ry): (2 ceil|rx| + 1) x (2 ceil|ry| + 1) values, each 255 x the pixel's
    // coverage by the 72-gon of the ellipse centred on the brush, truncated. False when it cannot be built.
    static bool BuildBrush(double rx, double ry, int32_t& width, int32_t& height, std::vector<uint8_t>& weights);

    bool Aborted() const { return mAbort.load(std::memory_order_relaxed); }

private:
    const cRGBABlock* mSource;
    std::vector<uint8_t> mBrush;
    int32_t mBrushWidth = 0;
    int32_t mBrushHeight = 0;
    // Per source row, its transparencies from column -mPad on (mStride bytes, zero outside the image), and whether it
    // has any.
    std::vector<uint8_t> mTransparency;
    std::vector<uint8_t> mRowHasTransparency;
    // Per source row and block of eight destination columns: whether any transparency lies within the brush's reach
    // of the block (else the row adds nothing there).
    std::vector<uint8_t> mBlockReach;
    int32_t mBlocks = 0;
    // Per brush row, the columns and weights of its pixels of weight above 1.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> mCells;
    int32_t mPad = 0;
    int32_t mStride = 0;
    uint8_t mPass = 0;
    std::atomic<bool> mAbort{false};
};

// Null images or images of different sizes (or the same image twice) are left alone.
void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry);

} // namespace nRender8
