#pragma once
// The fast erosion engine: every pixel's alpha becomes the minimum of its neighbours' alpha seen through a soft
// elliptical brush, and its premultiplied colour is rescaled to the new alpha, so shapes lose an anti-aliased rim of
// the brush's radii. The Erode filter uses it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "effects/engines/engine.h"
#include "image/rgba_block.h"

namespace nRender8 {

// The brush pixels of one weight: mWeightCells[first .. first + count - 1] of the engine below.
struct cErodeWeightGroup {
    int32_t weight;
    int32_t first;
    int32_t count;
};

// A row-parallel engine that does its work in its constructor, a whole destination row at a time: the source rows
// under the brush are first turned into their transparency (255 - alpha, padded with zeros where the brush reaches
// past the sides, with a note of which blocks of columns have any within reach), each source row once, by whichever
// destination row needs it first; then for every brush pixel of weight above 1 the rows' weighted transparencies,
// shifted by its column, raise a running maximum, skipping blocks without transparency within reach. Escape held (the
// effect stack's user-break test) stops the rows: rows not yet reached keep what the destination held.
class cMorphoFastErode final : public cRowEngine {
public:
    // Radii in pixels. Source and destination are different images of the same size.
    cMorphoFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry);

    void ProcessItem(int32_t row) override;

    // 255 minus the largest weight x (255 - alpha) / 255 over the source pixels under the brush centred on (x, y)
    // (weights above 1, alphas below 255); pixels outside the source never erode. Valid while the engine runs its
    // rows (while it holds its brush).
    int32_t ErodedAlpha(int32_t x, int32_t y) const;

    // The brush weights for radii (rx, ry): (2 ceil|rx| + 1) x (2 ceil|ry| + 1) values, each 255 x the pixel's
    // coverage by the 72-gon of the ellipse centred on the brush, truncated. False when it cannot be built.
    static bool BuildBrush(double rx, double ry, int32_t& width, int32_t& height, std::vector<uint8_t>& weights);

    bool Aborted() const { return mAbort.load(std::memory_order_relaxed); }

private:
    // Makes source row's transparency and reach unless made, or waits while another thread makes them.
    void NeedRow(int32_t row);
    void MakeRow(int32_t row);

    const cRGBABlock* mSource;
    std::vector<uint8_t> mBrush;
    int32_t mBrushWidth = 0;
    int32_t mBrushHeight = 0;
    // Per source row, its transparencies from column -mPad on (mStride bytes, zero outside the image), and whether it
    // has any.
    std::unique_ptr<uint8_t[]> mTransparency;
    std::vector<uint8_t> mRowHasTransparency;
    // Per source row, mReachWords words of bits, bit k for block k of eight destination columns: whether any
    // transparency lies within the brush's reach of the block (else the row adds nothing there).
    std::vector<uint64_t> mReachBits;
    int32_t mReachWords = 0;
    int32_t mBlocks = 0;
    // Per brush row, the columns and weights of its pixels of weight above 1 and below 255, and the columns of its
    // pixels of full weight (their largest product is 255 x their largest transparency).
    std::vector<std::vector<std::pair<int32_t, int32_t>>> mCells;
    std::vector<std::vector<int32_t>> mFullColumns;
    // The brush pixels of weight above 1 by weight: the largest product of one weight is that weight times the
    // largest transparency under its pixels, so each weight multiplies once. mWeightCells holds (brush row, column)
    // of each group's pixels in turn.
    std::vector<cErodeWeightGroup> mWeightGroups;
    std::vector<std::pair<int32_t, int32_t>> mWeightCells;
    // A transparency row of zeros, read for the brush rows above and below the image.
    std::vector<uint8_t> mZeroRow;
    int32_t mPad = 0;
    int32_t mStride = 0;
    // Per source row, whether its transparency is made (a row is made once, by the first row that needs it; a row
    // that needs one another thread is making waits for it).
    static constexpr uint8_t kRowMissing = 0;
    static constexpr uint8_t kRowBeingMade = 1;
    static constexpr uint8_t kRowReady = 2;
    std::unique_ptr<std::atomic<uint8_t>[]> mRowState;
    std::atomic<bool> mAbort{false};
};

// Null images or images of different sizes (or the same image twice) are left alone.
void RenderFastErode(cRGBABlock* destination, const cRGBABlock* source, double rx, double ry);

} // namespace nRender8
