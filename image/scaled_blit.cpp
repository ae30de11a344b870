#include "image/scaled_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/internal/row_plan.h"
#include "image/internal/scaled_rows.h"
#include "image/row_resample.h"

namespace {

using nScaledRows::kPad;
using nScaledRows::RowSelected;
using nScaledRows::ThreadScratchRow;
using nScaledRows::Usable;

// Scratch rows of a thread, by slot.
enum eScratch : int32_t {
    kScratchRowA,
    kScratchRowB,
    kScratchTemp,
    kScratchAccumulator,
    kScratchCacheA,
    kScratchCacheB,
    kScratchZero,
    kScratchSlots
};

// Whether a source row belongs to the field that the field mode reads (the same parity rule as the row selection).
bool InField(int32_t row, int32_t fieldMode) {
    return RowSelected(row, fieldMode);
}

struct cBlitScratch;

// A scratch row of the calling thread (see nScaledRows::ThreadScratchRow).
cRGBAPixel* ScratchRow(int32_t slot, int64_t count) {
    return ThreadScratchRow<cBlitScratch, kScratchSlots>(slot, count);
}

// A zero row of count pixels for rows that lie outside the source.
const cRGBAPixel* TransparentRow(int64_t count) {
    cRGBAPixel* row = ScratchRow(kScratchZero, count);
    std::memset(row, 0, size_t(count) * sizeof(cRGBAPixel));
    return row;
}

// Row r of the source for readers that may fetch a pixel past its end. Before any other row that pixel is the next
// row's first one, inside the buffer and read with a weight of (nearly) zero; after the last row a wrapped buffer has
// nothing, so that row is copied into the spare row with its last pixel repeated.
const cRGBAPixel* ReadableRow(const cRGBABlock* source, int32_t row, cRGBAPixel* spare) {
    if (row < source->mHeight - 1) {
        return source->Row(row);
    }
    const int32_t width = source->mWidth;
    std::memcpy(spare, source->Row(row), size_t(width) * sizeof(cRGBAPixel));
    std::fill(spare + width, spare + width + kPad, spare[width - 1]);
    return spare;
}

// Repeats the last of count pixels into the spare pixels after them.
void ExtendRow(cRGBAPixel* row, int32_t count) {
    std::fill(row + count, row + count + kPad, row[count - 1]);
}

// Where a sample position lies on the row: before the first pixel, between two pixels, within the last pixel's
// span (between the last two, or on the last), beyond the last pixel. Ordered along increasing positions.
enum eSampleZone : int32_t { kZoneBefore, kZoneInside, kZoneLastSpan, kZoneBeyond };

// Splits count positions x, x + step, ... of a row of the width into runs the sampler can take: run(first, n, start,
// runStep, lastSpan) samples n outputs from output first on at start, start + runStep, ... Positions before the
// first or beyond the last pixel (a source rectangle reaching past the image) take the edge pixel. The sampler adds
// up its positions step by step, so near the end of a long row it may come out a little past the last pixel: the
// positions within the last span form runs with lastSpan set, whose start is counted from pixel LastSpanBase and
// which are sampled from the last two pixels with the last one repeated, so that no read leaves the row.
int32_t LastSpanBase(int32_t width) {
    return std::max(width - 2, 0);
}

template <class tRun> void SplitSampledRow(float x, float step, int32_t count, int32_t width, tRun run) {
    if (count <= 0) {
        return;
    }
    const int32_t lastPixel = width - 1;
    const float last = float(lastPixel);
    const float end = x + float(count - 1) * step;
    if (x >= 0.0f && x <= last - 1.0f && end >= 0.0f && end <= last - 1.0f) {
        run(0, count, x, step, false);
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(step)) {
        run(0, count, 0.0f, 0.0f, false);
        return;
    }
    auto zone = [&](int32_t i) {
        const float position = x + float(i) * step;
        if (position < 0.0f) {
            return kZoneBefore;
        }
        if (position <= last - 1.0f) {
            return kZoneInside;
        }
        return position <= last ? kZoneLastSpan : kZoneBeyond;
    };
    // The zones follow the positions, so along the output they rise (or fall, stepping backwards): each boundary is
    // found by bisection.
    const bool backwards = step < 0.0f;
    auto rank = [&](int32_t i) { return backwards ? kZoneBeyond - zone(i) : int32_t(zone(i)); };
    int32_t boundaries[5] = {0, 0, 0, 0, count};
    for (int32_t r = 1; r < 4; ++r) {
        int32_t low = boundaries[r - 1];
        int32_t high = count;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (rank(middle) >= r) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        boundaries[r] = low;
    }
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t first = boundaries[r];
        const int32_t n = boundaries[r + 1] - first;
        if (n <= 0) {
            continue;
        }
        const eSampleZone kind = eSampleZone(backwards ? kZoneBeyond - r : r);
        const float start = x + float(first) * step;
        if (kind == kZoneBefore) {
            run(first, n, 0.0f, 0.0f, false);
        } else if (kind == kZoneBeyond) {
            run(first, n, last, 0.0f, false);
        } else if (kind == kZoneInside) {
            run(first, n, start, step, false);
        } else {
            run(first, n, start - float(LastSpanBase(width)), step, true);
        }
    }
}

// Samples count pixels of the row pair at x, x + step, ... (see SplitSampledRow).
void SampleClamped(const cRGBAPixel* rowA, const cRGBAPixel* rowB, cRGBAPixel* output, float x, float fy, float step,
                   int32_t count, int32_t width) {
    SplitSampledRow(x, step, count, width, [&](int32_t first, int32_t n, float start, float runStep, bool lastSpan) {
        if (!lastSpan) {
            SampleRowPairBilinear(rowA, rowB, output + first, start, fy, runStep, n);
            return;
        }
        const int32_t lastPixel = width - 1;
        const int32_t base = LastSpanBase(width);
        cRGBAPixel tailA[kPad];
        cRGBAPixel tailB[kPad];
        for (int32_t k = 0; k < kPad; ++k) {
            tailA[k] = rowA[std::min(base + k, lastPixel)];
            tailB[k] = rowB[std::min(base + k, lastPixel)];
        }
        SampleRowPairBilinear(tailA, tailB, output + first, start, fy, runStep, n);
    });
}

// Bilinear samples of one destination row: source row position y (fractional), count pixels from x by step.
void SampleSourceRow(const cRGBABlock* source, int32_t fieldMode, float y, float x, float step, cRGBAPixel* output,
                     int32_t count) {
    int32_t row0 = 0;
    int32_t row1 = 0;
    float weight = 0.0f;
    GetFieldRowPair(source->mHeight, fieldMode, y, &row0, &row1, &weight);
    const int32_t width = source->mWidth;
    const cRGBAPixel* rowA = ReadableRow(source, row0, ScratchRow(kScratchRowA, width));
    // With no weight on the second row it is not read at all.
    const cRGBAPixel* rowB =
        (weight == 0.0f || row1 == row0) ? rowA : ReadableRow(source, row1, ScratchRow(kScratchRowB, width));
    SampleClamped(rowA, rowB, output, x, weight, step, count, width);
}

// Bilinear destination rows of one job that share their columns (x, step and count): with the vector twin the columns
// are planned once and every source row is converted to float lanes once while consecutive destination rows use it;
// the plain twin samples each row with SampleSourceRow.
class cBilinearRows {
public:
    cBilinearRows(const cRGBABlock* source, int32_t fieldMode, float x, float step, int32_t count)
        : mSource(source), mFieldMode(fieldMode), mX(x), mStep(step), mCount(count), mPlanned(nOS::UseSSE()) {
        if (!mPlanned) {
            return;
        }
        const int32_t width = source->mWidth;
        mColumns.Clear(width);
        SplitSampledRow(x, step, count, width, [&](int32_t, int32_t n, float start, float runStep, bool lastSpan) {
            mColumns.Add(start, runStep, n, lastSpan ? LastSpanBase(width) : 0, lastSpan);
        });
        mColumns.Finish();
        mRowLength = size_t(width + nRowPlan::kFloatRowSpare) * 4;
        mRows.resize(mRowLength * kSlots);
    }

    // The row at source row position y (fractional).
    void Sample(float y, cRGBAPixel* output) {
        if (!mPlanned) {
            SampleSourceRow(mSource, mFieldMode, y, mX, mStep, output, mCount);
            return;
        }
        int32_t row0 = 0;
        int32_t row1 = 0;
        float weight = 0.0f;
        GetFieldRowPair(mSource->mHeight, mFieldMode, y, &row0, &row1, &weight);
        const float* rowA = FloatRow(row0);
        // With no weight on the second row it is not read at all.
        const float* rowB = (weight == 0.0f || row1 == row0) ? rowA : FloatRow(row1);
        nRowPlan::SampleRowPair(rowA, rowB, mColumns, weight, output);
    }

    // Sample for the rows at y0 and y1 at once when they read the same pair of source rows (neighbours of an
    // enlargement): the pixels are gathered once for both. False, with nothing written, when they do not.
    bool SampleTwo(float y0, float y1, cRGBAPixel* output0, cRGBAPixel* output1) {
        if (!mPlanned) {
            return false;
        }
        int32_t first0 = 0, second0 = 0, first1 = 0, second1 = 0;
        float weight0 = 0.0f, weight1 = 0.0f;
        GetFieldRowPair(mSource->mHeight, mFieldMode, y0, &first0, &second0, &weight0);
        GetFieldRowPair(mSource->mHeight, mFieldMode, y1, &first1, &second1, &weight1);
        if (first0 != first1 || second0 != second1 || first0 == second0 || weight0 == 0.0f || weight1 == 0.0f) {
            return false;
        }
        const float* rowA = FloatRow(first0);
        const float* rowB = FloatRow(second0);
        nRowPlan::SampleRowPairs(rowA, rowB, mColumns, weight0, weight1, output0, output1);
        return true;
    }

private:
    static constexpr int32_t kSlots = 3;

    // Source row r as float lanes; the least recently used of the slots takes a new row.
    const float* FloatRow(int32_t row) {
        ++mClock;
        int32_t oldest = 0;
        for (int32_t i = 0; i < kSlots; ++i) {
            if (mHeld[i] == row) {
                mUsed[i] = mClock;
                return mRows.data() + mRowLength * i;
            }
            if (mUsed[i] < mUsed[oldest]) {
                oldest = i;
            }
        }
        const int32_t width = mSource->mWidth;
        const cRGBAPixel* line = mSource->Row(row);
        // The pixel a reader fetches past the row: the next row's first one, or the last pixel after the last row.
        const cRGBAPixel* beyond = row < mSource->mHeight - 1 ? line + width : line + width - 1;
        float* slot = mRows.data() + mRowLength * oldest;
        nRowPlan::ConvertRowToFloat(line, beyond, width, slot);
        mHeld[oldest] = row;
        mUsed[oldest] = mClock;
        return slot;
    }

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    float mX;
    float mStep;
    int32_t mCount;
    bool mPlanned;
    nRowPlan::cBilinearColumns mColumns;
    std::vector<float> mRows;
    size_t mRowLength = 0;
    int32_t mHeld[kSlots] = {-1, -1, -1};
    int64_t mUsed[kSlots] = {0, 0, 0};
    int64_t mClock = 0;
};

// Bilinear step between the ends of a span: 0 for a single pixel.
float EndToEndStep(float sourceSize, int32_t size) {
    return size == 1 ? 0.0f : (sourceSize - 1.0f) / float(size - 1);
}

// Clips a bilinear span on one axis of the destination (limit pixels): the removed left pixels are returned in
// clipped. False when nothing is left.
bool ClipBlitAxis(int32_t& position, int32_t& size, int32_t limit, int32_t& clipped) {
    clipped = 0;
    if (position < 0) {
        if (int64_t(position) + size <= 0) {
            return false;
        }
        clipped = -position;
        size = position + size;
        position = 0;
    }
    if (int64_t(position) + size > limit) {
        if (position >= limit) {
            return false;
        }
        size = limit - position;
    }
    return true;
}

// First sampled position of a clipped bilinear span of the whole source. Upright, the span starts where the clipped
// left pixels end. Turned by a half-turn, output pixel i of the unclipped span shows source position
// (width - 1) - i x step and the sampled run is reversed, so it starts at the position of the last written pixel.
float SpanStart(int32_t sourceWidth, float step, int32_t clipped, int32_t written, int32_t unclipped, bool turned) {
    if (!turned) {
        return float(clipped) * step;
    }
    const float start = float(sourceWidth - 1) - float(int64_t(clipped) + written - 1) * step;
    // Unclipped, the start is 0 but for rounding (or the last column when one pixel is written).
    if (clipped == 0 && written == unclipped && written > 1) {
        return 0.0f;
    }
    return std::max(0.0f, start);
}

// Clips an area blit on one axis: whole source pixels skipped (offset) and used. False when nothing is left.
bool ClipScaledAxis(int32_t& position, int32_t& size, int32_t limit, float scale, int32_t sourceSize, int32_t& offset,
                    int32_t& used) {
    if (position < 0) {
        if (int64_t(position) + size <= 0) {
            return false;
        }
        offset = int32_t(std::floor(float(-int64_t(position)) * scale));
        used -= offset;
        size = position + size;
        position = 0;
    }
    if (int64_t(position) + size > limit) {
        if (position >= limit) {
            return false;
        }
        used = int32_t(std::floor(float(limit - position) * (float(used) / (float(size) - 0.001f))));
        size = limit - position;
    }
    // A narrow source enlarged into a clipped span may round to no pixel at all; at least one is always used, and
    // never more than the source holds after the offset.
    offset = std::clamp(offset, 0, sourceSize - 1);
    used = std::clamp(used, 1, sourceSize - offset);
    return true;
}

// The covered source rows of an area row: top t, bottom b, first row m and last row e, moved onto the field's rows.
struct cFootprint {
    float top;
    float bottom;
    int32_t first;
    int32_t last;
};

cFootprint AreaFootprint(int32_t item, float scale, float offset, int32_t fieldMode) {
    cFootprint f;
    f.top = float(item) * scale + offset;
    f.bottom = float(item + 1) * scale + offset;
    f.first = int32_t(f.top);
    f.last = int32_t(f.bottom);
    if (fieldMode == 1 || fieldMode == 2) {
        // The parity that is not part of the field.
        const int32_t other = fieldMode == 1 ? 0 : 1;
        if ((f.first & 1) == other) {
            f.top = float(f.first - 1) + 0.5f + (f.top - std::trunc(f.top)) / 2.0f;
            f.first -= 1;
        }
        if ((f.last & 1) == other) {
            f.bottom = float(f.last + 1) + (f.bottom - float(f.last)) / 2.0f;
            f.last += 1;
        }
    }
    return f;
}

bool InsideSource(const cRGBABlock* source, int32_t row) {
    return row >= 0 && row < source->mHeight;
}

// The weight of the last covered row against the coverage c gathered so far.
int32_t LastRowWeight(const cFootprint& f, float coverage) {
    const float tail = f.bottom - float(f.last);
    return int32_t(tail / (tail + coverage) * 256.0f);
}

// One destination row of the area blits: the covered source rows averaged into the accumulator (width used pixels
// from the x offset), then resampled to the destination row.
template <bool tFast>
void BlitAreaRow(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                 int32_t xOffset, int32_t yOffset, int32_t widthUsed, int32_t x, int32_t y, int32_t width, float scale,
                 int32_t item, const nRowPlan::cAreaColumns* columns) {
    const int64_t row = int64_t(y) + item;
    if (row < 0 || row >= destination->mHeight || !RowSelected(row, rowSelection)) {
        return;
    }
    const cFootprint f = AreaFootprint(item, scale, float(yOffset), fieldMode);
    cRGBAPixel* accumulator = ScratchRow(kScratchAccumulator, widthUsed);
    if (nOS::UseSSE()) {
        // The same rows and opacities gathered first, then laid over each other in one pass.
        thread_local std::vector<const cRGBAPixel*> rows;
        thread_local std::vector<int32_t> opacities;
        rows.assign(1, InsideSource(source, f.first) ? source->Row(f.first) + xOffset : TransparentRow(widthUsed));
        opacities.assign(1, 256);
        float coverage = float(f.first + 1) - f.top;
        for (int32_t r = f.first + 1; r < f.last; ++r) {
            if (!InField(r, fieldMode)) {
                continue;
            }
            coverage += 1.0f;
            if (InsideSource(source, r)) {
                rows.push_back(source->Row(r) + xOffset);
                opacities.push_back(int32_t(256.0f / coverage));
            }
        }
        // A row of no weight changes nothing and is left out.
        const int32_t lastWeight = LastRowWeight(f, coverage);
        if (InsideSource(source, f.last) && !(tFast && f.last == f.first) && lastWeight > 0) {
            rows.push_back(source->Row(f.last) + xOffset);
            opacities.push_back(lastWeight);
        }
        // Halving both ways (two rows, the second at half weight, columns of two whole pixels): both steps at once.
        if (!tFast && columns != nullptr && columns->mWholeGroup == 2 && columns->mOutputCount == width &&
            rows.size() == 2 && opacities[1] == 128 &&
            nRowPlan::HalveRowPair(rows[0], rows[1], width, destination->Row(int32_t(row)) + x)) {
            return;
        }
        nRowPlan::MixRows(rows.data(), opacities.data(), int32_t(rows.size()), widthUsed, accumulator);
    } else {
        if (InsideSource(source, f.first)) {
            std::memcpy(accumulator, source->Row(f.first) + xOffset, size_t(widthUsed) * sizeof(cRGBAPixel));
        } else {
            std::memset(accumulator, 0, size_t(widthUsed) * sizeof(cRGBAPixel));
        }
        float coverage = float(f.first + 1) - f.top;
        for (int32_t r = f.first + 1; r < f.last; ++r) {
            if (!InField(r, fieldMode)) {
                continue;
            }
            coverage += 1.0f;
            if (InsideSource(source, r)) {
                BlendSpanCopy(source->Row(r) + xOffset, accumulator, widthUsed, int32_t(256.0f / coverage));
            }
        }
        if (InsideSource(source, f.last) && !(tFast && f.last == f.first)) {
            BlendSpanCopy(source->Row(f.last) + xOffset, accumulator, widthUsed, LastRowWeight(f, coverage));
        }
    }
    ExtendRow(accumulator, widthUsed);
    cRGBAPixel* output = destination->Row(int32_t(row)) + x;
    if (tFast) {
        ResampleRowBox(accumulator, output, widthUsed, width);
    } else if (columns != nullptr) {
        nRowPlan::ResampleArea(accumulator, *columns, output);
    } else {
        ResampleRowArea(accumulator, output, widthUsed, width);
    }
}

// Horizontally resampled source rows of one job, the last two kept: consecutive destination rows share rows. With
// the vector twin the area columns are planned once for the job.
class cResampledRows {
public:
    cResampledRows(const cRGBABlock* source, int32_t offset, int32_t used, int32_t width, bool box, cRGBAPixel* slotA,
                   cRGBAPixel* slotB)
        : mSource(source), mOffset(offset), mUsed(used), mWidth(width), mBox(box), mSlots{slotA, slotB},
          mPlanned(!box && nOS::UseSSE()) {
        if (mPlanned) {
            mColumns.Plan(used, width);
        }
    }

    const cRGBAPixel* Get(int32_t row) {
        if (!InsideSource(mSource, row)) {
            return TransparentRow(mWidth);
        }
        for (int32_t i = 0; i < 2; ++i) {
            if (mRows[i] == row) {
                mRecent = i;
                return mSlots[i];
            }
        }
        const int32_t slot = 1 - mRecent;
        const cRGBAPixel* line = ReadableRow(mSource, row, ScratchRow(kScratchRowA, mSource->mWidth)) + mOffset;
        if (mBox) {
            ResampleRowBox(line, mSlots[slot], mUsed, mWidth);
        } else if (mPlanned) {
            nRowPlan::ResampleArea(line, mColumns, mSlots[slot]);
        } else {
            ResampleRowArea(line, mSlots[slot], mUsed, mWidth);
        }
        mRows[slot] = row;
        mRecent = slot;
        return mSlots[slot];
    }

private:
    const cRGBABlock* mSource;
    int32_t mOffset;
    int32_t mUsed;
    int32_t mWidth;
    bool mBox;
    cRGBAPixel* mSlots[2];
    int32_t mRows[2] = {-1, -1};
    int32_t mRecent = 1;
    bool mPlanned;
    nRowPlan::cAreaColumns mColumns;
};

// Construction of the area blends: scales, the grows-taller choice and horizontal clipping. False when nothing is
// written.
template <class tWorker> bool SetUpBlendArea(tWorker* worker, bool zeroScaleForOne) {
    const cRGBABlock* source = worker->mSource;
    const cRGBABlock* destination = worker->mDestination;
    if (!Usable(source) || !Usable(destination) || worker->mWidth < 1 || worker->mHeight < 1) {
        return false;
    }
    const int32_t sourceWidth = source->mWidth;
    const int32_t sourceHeight = source->mHeight;
    worker->mScaleX = float(sourceWidth) / (float(worker->mWidth) - 0.001f);
    worker->mScaleY = float(sourceHeight) / (float(worker->mHeight) - 0.001f);
    if (zeroScaleForOne && worker->mWidth == 1) {
        worker->mScaleX = 0.0f;
    }
    if (zeroScaleForOne && worker->mHeight == 1) {
        worker->mScaleY = 0.0f;
    }
    if (sourceWidth >= worker->mWidth && sourceHeight < worker->mHeight) {
        worker->mGrowsTaller = 1;
        worker->mScaleY = float(sourceHeight - 1) / (float(worker->mHeight) - 1.00001f);
    }
    worker->mWidthUsed = sourceWidth;
    if (worker->mX < 0) {
        if (int64_t(worker->mX) + worker->mWidth <= 0) {
            return false;
        }
        worker->mSourceXOffset = float(-int64_t(worker->mX)) * worker->mScaleX;
        worker->mWidthUsed = sourceWidth - int32_t(worker->mSourceXOffset);
        worker->mWidth = worker->mX + worker->mWidth;
        worker->mX = 0;
    }
    if (int64_t(worker->mX) + worker->mWidth > destination->mWidth) {
        if (worker->mX >= destination->mWidth) {
            return false;
        }
        worker->mWidth = destination->mWidth - worker->mX;
        worker->mWidthUsed = int32_t(float(worker->mWidth) * worker->mScaleX);
    }
    const int32_t offset = std::clamp(int32_t(worker->mSourceXOffset), 0, sourceWidth - 1);
    worker->mWidthUsed = std::clamp(worker->mWidthUsed, 1, sourceWidth - offset);
    return true;
}

// Rows first .. last of an area blend.
template <class tWorker> void BlendAreaRange(tWorker* worker, bool box, int32_t first, int32_t last) {
    const cRGBABlock* source = worker->mSource;
    cRGBABlock* destination = worker->mDestination;
    const int32_t width = worker->mWidth;
    const int32_t offset = std::clamp(int32_t(worker->mSourceXOffset), 0, source->mWidth - 1);
    cResampledRows rows(source, offset, worker->mWidthUsed, width, box, ScratchRow(kScratchCacheA, width),
                        ScratchRow(kScratchCacheB, width));
    cRGBAPixel* accumulator = ScratchRow(kScratchAccumulator, width);
    for (int32_t item = first; item <= last; ++item) {
        const int64_t row = int64_t(worker->mY) + item;
        if (row >= destination->mHeight) {
            break;
        }
        if (row < 0 || !RowSelected(row, worker->mRowSelection)) {
            continue;
        }
        if (worker->mGrowsTaller) {
            int32_t row0 = 0;
            int32_t row1 = 0;
            float weight = 0.0f;
            GetFieldRowPair(source->mHeight, worker->mFieldMode, (float(item) + 0.5f) * worker->mScaleY, &row0, &row1,
                            &weight);
            const cRGBAPixel* upper = rows.Get(row0);
            const cRGBAPixel* lower = rows.Get(row1);
            MixSpans(lower, upper, accumulator, width, int32_t(weight * 256.0f));
        } else {
            const cFootprint f = AreaFootprint(item, worker->mScaleY, 0.0f, worker->mFieldMode);
            std::memcpy(accumulator, rows.Get(f.first), size_t(width) * sizeof(cRGBAPixel));
            float coverage = float(f.first + 1) - f.top;
            for (int32_t r = f.first + 1; r < f.last; ++r) {
                if (!InField(r, worker->mFieldMode)) {
                    continue;
                }
                coverage += 1.0f;
                if (InsideSource(source, r)) {
                    BlendSpanCopy(rows.Get(r), accumulator, width, int32_t(256.0f / coverage));
                }
            }
            MixSpans(rows.Get(f.last), accumulator, accumulator, width, LastRowWeight(f, coverage));
        }
        worker->mKernel(accumulator, destination->Row(int32_t(row)) + worker->mX, width, worker->mOpacity);
    }
}

// Source row position of item j in the half-turn: the rows run from the last up.
float TurnedRowPosition(int32_t sourceHeight, int32_t item, float step) {
    return float(double(sourceHeight - 1) - double(item) * double(step));
}

} // namespace

// ---- field rows ------------------------------------------------------------------------------------------------

void GetFieldRowPair(int32_t height, int32_t fieldMode, float y, int32_t* row0, int32_t* row1, float* weight) {
    // Far outside the image every row clamps to an edge anyway; the bound keeps the conversion to int defined.
    constexpr float kBound = 16777216.0f;
    if (!(y > -kBound)) {
        y = std::isnan(y) ? 0.0f : -kBound;
    } else if (y > kBound) {
        y = kBound;
    }
    const float whole = std::floor(y);
    const int32_t y0 = int32_t(whole);
    const float f = y - whole;
    int32_t r0 = y0;
    int32_t r1 = y0 + 1;
    float w = f;
    if (fieldMode == 1) {
        if ((y0 & 1) != 0) {
            r1 = y0 + 2;
            w = f / 2.0f;
        } else {
            r0 = std::max(1, y0 - 1);
            w = (f + 1.0f) / 2.0f;
        }
        r1 = std::min(r1, (height & 1) == 0 ? height - 1 : height - 2);
    } else if (fieldMode == 2) {
        if ((y0 & 1) == 0) {
            r1 = y0 + 2;
            w = f / 2.0f;
        } else {
            r0 = y0 - 1;
            w = (f + 1.0f) / 2.0f;
        }
        r1 = std::min(r1, (height & 1) == 0 ? height - 2 : height - 1);
    } else {
        r1 = std::min(r1, height - 1);
    }
    const int32_t top = std::max(height - 1, 0);
    *row0 = std::clamp(r0, 0, top);
    *row1 = std::clamp(r1, 0, top);
    *weight = w;
}

namespace nField {

// ---- cBlitBilinear ---------------------------------------------------------------------------------------------

cBlitBilinear::cBlitBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                             float sourceX, float sourceY, float sourceWidth, float sourceHeight, int32_t x, int32_t y,
                             int32_t width, int32_t height)
    : mSource(source), mFieldMode(fieldMode), mDestination(destination), mRowSelection(rowSelection), mSourceX(sourceX),
      mSourceY(sourceY), mSourceWidth(sourceWidth), mSourceHeight(sourceHeight), mX(x), mY(y), mWidth(width),
      mHeight(height), mStepX(0.0f), mStepY(0.0f) {
    if (!Usable(source) || !Usable(destination) || width < 1 || height < 1) {
        mWidth = 0;
        return;
    }
    mStepX = EndToEndStep(sourceWidth, width);
    mStepY = EndToEndStep(sourceHeight, height);
    int32_t clipped = 0;
    if (!ClipBlitAxis(mX, mWidth, destination->mWidth, clipped)) {
        mWidth = 0;
        return;
    }
    const float advance = float(clipped) * mStepX;
    mSourceX += advance;
    mSourceWidth -= advance;
    Run();
}

cBlitBilinear::~cBlitBilinear() = default;

void cBlitBilinear::Run() {
    if (mWidth <= 0 || mHeight <= 0) {
        return;
    }
    const int32_t first = std::max(mY, 0);
    const int32_t last = int32_t(std::min<int64_t>(int64_t(mY) + mHeight, mDestination->mHeight) - 1);
    // Each job samples a contiguous part of the rows with its own planned columns and converted source rows.
    auto job = [](nOS::cParallelProcess*, int32_t from, int32_t to, void* user) {
        cBlitBilinear* blit = static_cast<cBlitBilinear*>(user);
        cBilinearRows rows(blit->mSource, blit->mFieldMode, blit->mSourceX, blit->mStepX, blit->mWidth);
        auto position = [blit](int32_t row) { return float(int64_t(row) - blit->mY) * blit->mStepY + blit->mSourceY; };
        for (int32_t row = from; row <= to; ++row) {
            if (!RowSelected(row, blit->mRowSelection)) {
                continue;
            }
            if (row < to && RowSelected(row + 1, blit->mRowSelection) &&
                rows.SampleTwo(position(row), position(row + 1), blit->mDestination->Row(row) + blit->mX,
                               blit->mDestination->Row(row + 1) + blit->mX)) {
                ++row;
                continue;
            }
            rows.Sample(position(row), blit->mDestination->Row(row) + blit->mX);
        }
    };
    nOS::RunParallelCallback(job, first, last, this);
}

void cBlitBilinear::ProcessItem(int32_t row) {
    if (!RowSelected(row, mRowSelection)) {
        return;
    }
    const float y = float(int64_t(row) - mY) * mStepY + mSourceY;
    SampleSourceRow(mSource, mFieldMode, y, mSourceX, mStepX, mDestination->Row(row) + mX, mWidth);
}

// ---- cBlitTrilinear --------------------------------------------------------------------------------------------

cBlitTrilinear::cBlitTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination,
                               int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height)
    : mSource(source), mFieldMode(fieldMode), mXOffset(0), mYOffset(0), mWidthUsed(0), mHeightUsed(0),
      mDestination(destination), mRowSelection(rowSelection), mX(x), mY(y), mWidth(width), mHeight(height),
      mScaleX(0.0f), mScaleY(0.0f) {
    if (!Usable(source) || !Usable(destination) || width < 1 || height < 1) {
        mWidth = 0;
        return;
    }
    mWidthUsed = source->mWidth;
    mHeightUsed = source->mHeight;
    mScaleX = float(source->mWidth) / (float(width) - 0.001f);
    mScaleY = float(source->mHeight) / (float(height) - 0.001f);
    if (!ClipScaledAxis(mX, mWidth, destination->mWidth, mScaleX, source->mWidth, mXOffset, mWidthUsed) ||
        !ClipScaledAxis(mY, mHeight, destination->mHeight, mScaleY, source->mHeight, mYOffset, mHeightUsed)) {
        mWidth = 0;
        return;
    }
    Run();
}

cBlitTrilinear::~cBlitTrilinear() = default;

void cBlitTrilinear::Run() {
    if (mWidth > 0 && mHeight > 0) {
        RunParallel(0, mHeight - 1);
    }
}

void cBlitTrilinear::ProcessItem(int32_t) {}

void cBlitTrilinear::ProcessRange(int32_t first, int32_t last) {
    nRowPlan::cAreaColumns columns;
    const bool planned = nOS::UseSSE();
    if (planned) {
        columns.Plan(mWidthUsed, mWidth);
    }
    // Runs of neighbouring rows that shrink as the rows run out, rather than single rows: each participant reads
    // the source downwards in long runs, the shared counter is touched a few times per participant instead of once
    // per row, and the last rows still go to whichever participant is free.
    int32_t begin = 0;
    int32_t end = 0;
    while (TakeChunk(first, last, begin, end)) {
        for (int32_t item = begin; item <= end; ++item) {
            BlitAreaRow<false>(mSource, mFieldMode, mDestination, mRowSelection, mXOffset, mYOffset, mWidthUsed, mX,
                               mY, mWidth, mScaleY, item, planned ? &columns : nullptr);
        }
    }
}

// ---- cBlitFastTrilinear ----------------------------------------------------------------------------------------

cBlitFastTrilinear::cBlitFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination,
                                       int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height)
    : mSource(source), mFieldMode(fieldMode), mXOffset(0), mYOffset(0), mWidthUsed(0), mHeightUsed(0),
      mDestination(destination), mRowSelection(rowSelection), mX(x), mY(y), mWidth(width), mHeight(height) {
    if (!Usable(source) || !Usable(destination) || width < 1 || height < 1) {
        mWidth = 0;
        return;
    }
    mWidthUsed = source->mWidth;
    mHeightUsed = source->mHeight;
    const float scaleX = float(source->mWidth) / (float(width) - 0.001f);
    const float scaleY = float(source->mHeight) / (float(height) - 0.001f);
    if (!ClipScaledAxis(mX, mWidth, destination->mWidth, scaleX, source->mWidth, mXOffset, mWidthUsed) ||
        !ClipScaledAxis(mY, mHeight, destination->mHeight, scaleY, source->mHeight, mYOffset, mHeightUsed)) {
        mWidth = 0;
        return;
    }
    Run();
}

cBlitFastTrilinear::~cBlitFastTrilinear() = default;

void cBlitFastTrilinear::Run() {
    if (mWidth > 0 && mHeight > 0) {
        RunParallel(0, mHeight - 1);
    }
}

void cBlitFastTrilinear::ProcessItem(int32_t) {}

void cBlitFastTrilinear::ProcessRange(int32_t first, int32_t last) {
    const float scale = float(mHeightUsed) / (float(mHeight) - 0.001f);
    for (int32_t item = first; item <= last; ++item) {
        BlitAreaRow<true>(mSource, mFieldMode, mDestination, mRowSelection, mXOffset, mYOffset, mWidthUsed, mX, mY,
                          mWidth, scale, item, nullptr);
    }
}

// ---- cBlendBilinear --------------------------------------------------------------------------------------------

cBlendBilinear::cBlendBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination,
                               int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t opacity, int32_t angle, int32_t paintMode)
    : mSource(source), mFieldMode(fieldMode), mDestination(destination), mRowSelection(rowSelection), mX(x), mY(y),
      mWidth(width), mHeight(height), mOpacity(opacity), mAngle(angle), mStepX(0.0f), mStepY(0.0f), mSourceXStart(0.0f),
      mKernel(GetBlendingModeSpanKernel(paintMode)) {
    if (!Usable(source) || !Usable(destination) || width < 1 || height < 1 || mKernel == nullptr) {
        mWidth = 0;
        return;
    }
    mStepX = EndToEndStep(float(source->mWidth), width);
    mStepY = EndToEndStep(float(source->mHeight), height);
    int32_t clipped = 0;
    if (!ClipBlitAxis(mX, mWidth, destination->mWidth, clipped)) {
        mWidth = 0;
        return;
    }
    // Turned, the start is that of the sampled run before it is reversed.
    mSourceXStart = SpanStart(source->mWidth, mStepX, clipped, mWidth, width, angle != 0);
    Run();
}

cBlendBilinear::~cBlendBilinear() = default;

void cBlendBilinear::Run() {
    if (mWidth > 0 && mHeight > 0) {
        RunParallel(0, mHeight - 1);
    }
}

void cBlendBilinear::ProcessItem(int32_t) {}

void cBlendBilinear::ProcessRange(int32_t first, int32_t last) {
    cRGBAPixel* temporary = ScratchRow(kScratchTemp, mWidth);
    cBilinearRows rows(mSource, mFieldMode, mSourceXStart, mStepX, mWidth);
    for (int32_t item = first; item <= last; ++item) {
        const int64_t row = int64_t(mY) + item;
        if (row >= mDestination->mHeight) {
            break;
        }
        if (row < 0 || !RowSelected(row, mRowSelection)) {
            continue;
        }
        const float y = mAngle != 0 ? float(mSource->mHeight - 1) - float(item) * mStepY : float(item) * mStepY;
        rows.Sample(y, temporary);
        if (mAngle != 0) {
            std::reverse(temporary, temporary + mWidth);
        }
        mKernel(temporary, mDestination->Row(int32_t(row)) + mX, mWidth, mOpacity);
    }
}

// ---- cBlendTrilinear and cBlendFastTrilinear -------------------------------------------------------------------

cBlendTrilinear::cBlendTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination,
                                 int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t opacity, int32_t paintMode)
    : mSource(source), mFieldMode(fieldMode), mDestination(destination), mRowSelection(rowSelection), mX(x), mY(y),
      mWidth(width), mHeight(height), mOpacity(opacity), mScaleX(0.0f), mScaleY(0.0f), mWidthUsed(0),
      mSourceXOffset(0.0f), mGrowsTaller(0), mKernel(GetBlendingModeSpanKernel(paintMode)) {
    if (mKernel == nullptr || !SetUpBlendArea(this, true)) {
        mWidth = 0;
        return;
    }
    Run();
}

cBlendTrilinear::~cBlendTrilinear() = default;

void cBlendTrilinear::Run() {
    if (mWidth > 0 && mHeight > 0) {
        RunParallel(0, mHeight - 1);
    }
}

void cBlendTrilinear::ProcessItem(int32_t) {}

void cBlendTrilinear::ProcessRange(int32_t first, int32_t last) {
    BlendAreaRange(this, false, first, last);
}

cBlendFastTrilinear::cBlendFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination,
                                         int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t opacity, int32_t paintMode)
    : mSource(source), mFieldMode(fieldMode), mDestination(destination), mRowSelection(rowSelection), mX(x), mY(y),
      mWidth(width), mHeight(height), mOpacity(opacity), mScaleX(0.0f), mScaleY(0.0f), mWidthUsed(0),
      mSourceXOffset(0.0f), mGrowsTaller(0), mKernel(GetBlendingModeSpanKernel(paintMode)) {
    if (mKernel == nullptr || !SetUpBlendArea(this, false)) {
        mWidth = 0;
        return;
    }
    Run();
}

cBlendFastTrilinear::~cBlendFastTrilinear() = default;

void cBlendFastTrilinear::Run() {
    if (mWidth > 0 && mHeight > 0) {
        RunParallel(0, mHeight - 1);
    }
}

void cBlendFastTrilinear::ProcessItem(int32_t) {}

void cBlendFastTrilinear::ProcessRange(int32_t first, int32_t last) {
    BlendAreaRange(this, true, first, last);
}

} // namespace nField

// ---- free functions --------------------------------------------------------------------------------------------

void BlitFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                       int32_t x, int32_t y, int32_t width, int32_t height) {
    nField::cBlitFastTrilinear worker(source, fieldMode, destination, rowSelection, x, y, width, height);
}

void BlendBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                   int32_t x, int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t angle,
                   int32_t paintMode) {
    nField::cBlendBilinear worker(source, fieldMode, destination, rowSelection, x, y, width, height, opacity, angle,
                                  paintMode);
}

void FitSizeKeepAspect(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight,
                       double boxPixelAspect, int32_t* outWidth, int32_t* outHeight) {
    // Without a positive size or aspect there is no shape to fit (and the divisions below would not be finite).
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0 || !(pixelAspect > 0.0) ||
        !(boxPixelAspect > 0.0)) {
        *outWidth = 0;
        *outHeight = 0;
        return;
    }
    auto truncated = [](double value) { return int32_t(std::clamp(value, 0.0, 2147483647.0)); };
    const double shape = double(width) / (double(height) * pixelAspect);
    const double boxShape = double(boxWidth) / (double(boxHeight) * boxPixelAspect);
    if (shape > boxShape) {
        *outWidth = boxWidth;
        *outHeight = truncated(double(boxWidth) / double(width) * (double(height) * pixelAspect) / boxPixelAspect);
    } else {
        *outWidth = truncated(double(width) * (double(boxHeight) * boxPixelAspect) / (double(height) * pixelAspect));
        *outHeight = truncated(double(boxHeight) * boxPixelAspect / boxPixelAspect);
    }
}

// ---- cRGBABlock entry points -----------------------------------------------------------------------------------

namespace {

bool SameSizePlainCopy(const cRGBABlock* source, int32_t fieldMode, const cRGBABlock* destination,
                       int32_t rowSelection) {
    return fieldMode == 0 && rowSelection == 0 && source->mWidth == destination->mWidth &&
           source->mHeight == destination->mHeight;
}

} // namespace

void cRGBABlock::CopyScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const {
    if (destination == nullptr) {
        return;
    }
    if (SameSizePlainCopy(this, fieldMode, destination, rowSelection)) {
        if (mPixels != nullptr && destination->mPixels != nullptr && mPixels != destination->mPixels) {
            CopyPixels32(destination->mPixels, mPixels, int64_t(mWidth) * mHeight);
        }
        return;
    }
    ScaleBilinearTo(fieldMode, destination, rowSelection, 0, 0, destination->mWidth, destination->mHeight, 0);
}

void cRGBABlock::ScaleBilinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                                 int32_t width, int32_t height, int32_t angle) const {
    if (angle == 0) {
        nField::cBlitBilinear worker(this, fieldMode, destination, rowSelection, 0.0f, 0.0f, float(mWidth),
                                     float(mHeight), x, y, width, height);
        return;
    }
    // The half-turn, serially on the calling thread.
    if (!Usable(this) || !Usable(destination) || width < 1 || height < 1) {
        return;
    }
    const float stepX = EndToEndStep(float(mWidth), width);
    const float stepY = EndToEndStep(float(mHeight), height);
    const int32_t unclipped = width;
    int32_t clipped = 0;
    if (!ClipBlitAxis(x, width, destination->mWidth, clipped)) {
        return;
    }
    const float start = SpanStart(mWidth, stepX, clipped, width, unclipped, true);
    std::vector<cRGBAPixel> temporary(size_t(width) + kPad);
    cBilinearRows rows(this, fieldMode, start, stepX, width);
    for (int32_t item = 0; item < height; ++item) {
        const int64_t row = int64_t(y) + item;
        if (row >= destination->mHeight) {
            break;
        }
        if (row < 0 || !RowSelected(row, rowSelection)) {
            continue;
        }
        rows.Sample(TurnedRowPosition(mHeight, item, stepY), temporary.data());
        std::reverse_copy(temporary.data(), temporary.data() + width, destination->Row(int32_t(row)) + x);
    }
}

void cRGBABlock::BlitRectTo(float sourceX, float sourceY, float sourceWidth, float sourceHeight, int32_t fieldMode,
                            cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y, int32_t width,
                            int32_t height) const {
    if (width <= 0 || height <= 0) {
        return;
    }
    const float wholeX = std::trunc(sourceX);
    const float wholeY = std::trunc(sourceY);
    if (fieldMode == 0 && rowSelection == 0 && sourceWidth == float(width) && sourceHeight == float(height) &&
        std::fabs(sourceX - wholeX) <= 0.00001f && std::fabs(sourceY - wholeY) <= 0.00001f &&
        std::fabs(wholeX) < 2147483647.0f && std::fabs(wholeY) < 2147483647.0f) {
        CopyRectTo(int32_t(wholeX), int32_t(wholeY), destination, x, y, width, height);
        return;
    }
    nField::cBlitBilinear worker(this, fieldMode, destination, rowSelection, sourceX, sourceY, sourceWidth,
                                 sourceHeight, x, y, width, height);
}

void cRGBABlock::ScaleTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const {
    if (destination == nullptr) {
        return;
    }
    ScaleToRect(fieldMode, destination, rowSelection, 0, 0, destination->mWidth, destination->mHeight, 0);
}

void cRGBABlock::ScaleToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                             int32_t width, int32_t height, int32_t angle) const {
    if (angle != 0) {
        ScaleBilinearTo(fieldMode, destination, rowSelection, x, y, width, height, angle);
        return;
    }
    if (mWidth >= width && mHeight < height) {
        ScaleBoxLinearTo(fieldMode, destination, rowSelection, x, y, width, height);
    } else if (mWidth > width || mHeight > height) {
        nField::cBlitTrilinear worker(this, fieldMode, destination, rowSelection, x, y, width, height);
    } else {
        nField::cBlitBilinear worker(this, fieldMode, destination, rowSelection, 0.0f, 0.0f, float(mWidth),
                                     float(mHeight), x, y, width, height);
    }
}

void cRGBABlock::CopyScaledFastTrilinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const {
    if (destination == nullptr) {
        return;
    }
    if (SameSizePlainCopy(this, fieldMode, destination, rowSelection)) {
        if (mPixels != nullptr && destination->mPixels != nullptr && mPixels != destination->mPixels) {
            CopyPixels32(destination->mPixels, mPixels, int64_t(mWidth) * mHeight);
        }
        return;
    }
    BlitFastTrilinear(this, fieldMode, destination, rowSelection, 0, 0, destination->mWidth, destination->mHeight);
}

void cRGBABlock::ScaleBoxLinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x,
                                  int32_t y, int32_t width, int32_t height) const {
    if (!Usable(this) || !Usable(destination) || width < 1 || height < 1) {
        return;
    }
    const float scale = float(mWidth) / (float(width) - 0.0001f);
    const int32_t left = x;
    int32_t written = width;
    int32_t column = x;
    int32_t clipped = 0;
    if (!ClipBlitAxis(column, written, destination->mWidth, clipped)) {
        return;
    }
    int32_t offset = left < 0 ? int32_t(float(-int64_t(left)) * scale) : 0;
    int32_t used = mWidth;
    if (int64_t(left) + width > destination->mWidth) {
        used = int32_t(float(destination->mWidth - std::max(left, 0)) * scale);
    } else if (left < 0) {
        used = mWidth - offset;
    }
    offset = std::clamp(offset, 0, mWidth - 1);
    used = std::clamp(used, 1, mWidth - offset);

    std::vector<cRGBAPixel> spare(size_t(mWidth) + kPad);
    std::vector<cRGBAPixel> buffers[2] = {std::vector<cRGBAPixel>(size_t(written) + kPad),
                                          std::vector<cRGBAPixel>(size_t(written) + kPad)};
    int32_t held[2] = {-1, -1};
    nRowPlan::cAreaColumns columns;
    const bool planned = nOS::UseSSE();
    if (planned) {
        columns.Plan(used, written);
    }
    // The resampled row r in one of the two buffers, keeping the other (the row needed beside it) intact.
    auto resampled = [&](int32_t r, int32_t keep) -> const cRGBAPixel* {
        for (int32_t i = 0; i < 2; ++i) {
            if (held[i] == r) {
                return buffers[i].data();
            }
        }
        const int32_t slot = held[0] == keep ? 1 : 0;
        const cRGBAPixel* line = ReadableRow(this, r, spare.data()) + offset;
        if (planned) {
            nRowPlan::ResampleArea(line, columns, buffers[slot].data());
        } else {
            ResampleRowArea(line, buffers[slot].data(), used, written);
        }
        held[slot] = r;
        return buffers[slot].data();
    };
    const float step = float(mHeight - 1) / (float(height) - 1.00001f);
    for (int32_t item = 0; item < height; ++item) {
        const int64_t row = int64_t(y) + item;
        if (row >= destination->mHeight) {
            break;
        }
        if (row < 0 || !RowSelected(row, rowSelection)) {
            continue;
        }
        int32_t row0 = 0;
        int32_t row1 = 0;
        float weight = 0.0f;
        GetFieldRowPair(mHeight, fieldMode, step * (float(item) + 0.5f), &row0, &row1, &weight);
        const cRGBAPixel* upper = resampled(row0, row1);
        const cRGBAPixel* lower = resampled(row1, row0);
        MixSpans(lower, upper, destination->Row(int32_t(row)) + column, written, int32_t(weight * 256.0f));
    }
}

void cRGBABlock::BlendScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t opacity,
                               int32_t paintMode) const {
    if (destination == nullptr) {
        return;
    }
    BlendBilinear(this, fieldMode, destination, rowSelection, 0, 0, destination->mWidth, destination->mHeight, opacity,
                  0, paintMode);
}

void cRGBABlock::BlendScaledToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x,
                                   int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t angle,
                                   int32_t paintMode) const {
    if (angle != 0 || (width >= mWidth && height >= mHeight)) {
        BlendBilinear(this, fieldMode, destination, rowSelection, x, y, width, height, opacity, angle, paintMode);
        return;
    }
    nField::cBlendTrilinear worker(this, fieldMode, destination, rowSelection, x, y, width, height, opacity, paintMode);
}

void cRGBABlock::BlendScaledFastToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x,
                                       int32_t y, int32_t width, int32_t height, int32_t opacity,
                                       int32_t paintMode) const {
    if (width >= mWidth && height >= mHeight) {
        BlendBilinear(this, fieldMode, destination, rowSelection, x, y, width, height, opacity, 0, paintMode);
        return;
    }
    nField::cBlendFastTrilinear worker(this, fieldMode, destination, rowSelection, x, y, width, height, opacity,
                                       paintMode);
}
