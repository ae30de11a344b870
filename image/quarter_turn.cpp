#include "image/quarter_turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/parallel.h"
#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/internal/scaled_rows.h"
#include "image/row_resample.h"

namespace {

using nScaledRows::kPad;
using nScaledRows::RowSelected;
using nScaledRows::ThreadScratchRow;
using nScaledRows::Usable;

enum eTurnScratch : int32_t { kScratchColumnA, kScratchColumnB, kScratchRow, kTurnScratchSlots };

struct cTurnScratch;

// A scratch row of the calling thread (see nScaledRows::ThreadScratchRow).
cRGBAPixel* Scratch(int32_t slot, int64_t count) {
    return ThreadScratchRow<cTurnScratch, kTurnScratchSlots>(slot, count);
}

// (a + b) >> 1 in each byte of two packed pixels.
inline cRGBAPixel AveragePixel(cRGBAPixel a, cRGBAPixel b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    uint32_t mean = (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1);
    cRGBAPixel result;
    std::memcpy(&result, &mean, 4);
    return result;
}

// ---- quarter turn --------------------------------------------------------------------------------------------------

struct cTurnJob {
    const cRGBABlock* source;
    cRGBABlock* destination;
    int32_t fieldMode;
    int32_t rowSelection;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t angle;
    float columnStep;
    float rowStep;
    bool reverse;
    // Columns of the rectangle that lie inside the destination: [visibleFirst, visibleFirst + visibleCount).
    int32_t visibleFirst;
    int32_t visibleCount;
    tBlendSpanKernel kernel; // null for the blit
    int32_t opacity;
};

// Source column `column` as one entry per source row, read as the field mode says: a field keeps its own rows and
// rebuilds the other field's from its neighbours; the last entry is always the last row. The spare entries repeat
// the last one.
void GatherColumn(const cRGBABlock* source, int32_t column, int32_t fieldMode, cRGBAPixel* entries) {
    const int32_t height = source->mHeight;
    auto pixel = [&](int32_t row) { return source->At(column, row); };
    if (fieldMode == 1) {
        for (int32_t k = 0; k < height - 1; k += 2) {
            entries[k] = k == 0 ? pixel(1) : AveragePixel(pixel(k - 1), pixel(k + 1));
            entries[k + 1] = pixel(k + 1);
        }
    } else if (fieldMode == 2) {
        // The row after the last pair is held to the last row (its average is replaced by the last row anyway).
        for (int32_t k = 0; k < height - 1; k += 2) {
            entries[k] = pixel(k);
            entries[k + 1] = AveragePixel(pixel(k), pixel(std::min(k + 2, height - 1)));
        }
    } else {
        for (int32_t k = 0; k < height; ++k) {
            entries[k] = pixel(k);
        }
    }
    entries[height - 1] = pixel(height - 1);
    std::fill(entries + height, entries + height + kPad, entries[height - 1]);
}

// Rows first .. last of the rectangle (item j is destination row y + j). The two gathered columns are kept while
// the next row needs them again, which is the rule when the picture is enlarged.
void TurnRows(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cTurnJob& job = *static_cast<const cTurnJob*>(user);
    const cRGBABlock* source = job.source;
    const int32_t sourceWidth = source->mWidth;
    const int32_t sourceHeight = source->mHeight;
    cRGBAPixel* columns[2] = {Scratch(kScratchColumnA, sourceHeight), Scratch(kScratchColumnB, sourceHeight)};
    int32_t held[2] = {-1, -1};
    cRGBAPixel* row = Scratch(kScratchRow, job.width);
    // The buffer holding the column, gathering it into the buffer other than `keep` when neither holds it.
    auto columnBuffer = [&](int32_t column, int32_t keep) {
        for (int32_t b = 0; b < 2; ++b) {
            if (held[b] == column) {
                return b;
            }
        }
        int32_t b = keep == 0 ? 1 : 0;
        GatherColumn(source, column, job.fieldMode, columns[b]);
        held[b] = column;
        return b;
    };
    for (int32_t j = first; j <= last; ++j) {
        const int32_t d = job.y + j;
        if (!RowSelected(d, job.rowSelection)) {
            continue;
        }
        float c = job.angle <= 0 ? float(j) * job.columnStep
                                 : float(double(sourceWidth - 1) - double(j) * double(job.columnStep));
        // Rounding may carry the position a hair outside the image: the columns stay inside it.
        int32_t c0 = std::clamp(int32_t(std::floor(c)), 0, sourceWidth - 1);
        float f = std::clamp(c - float(c0), 0.0f, 1.0f);
        const int32_t c1 = std::min(c0 + 1, sourceWidth - 1);
        if (job.fieldMode == 1 || job.fieldMode == 2) {
            f *= 0.5f;
        }
        const bool both = c1 != c0 && f != 0.0f;
        const int32_t keep = !both ? -1 : held[0] == c1 ? 0 : held[1] == c1 ? 1 : -1;
        const int32_t a = columnBuffer(c0, keep);
        const int32_t b = both ? columnBuffer(c1, a) : a;
        SampleRowPairBilinear(columns[a], columns[b], row, 0.0f, f, job.rowStep, job.width);
        if (job.reverse) {
            std::reverse(row, row + job.width);
        }
        cRGBAPixel* target = job.destination->Row(d) + std::max(job.x, 0);
        const cRGBAPixel* visible = row + job.visibleFirst;
        if (job.kernel) {
            job.kernel(visible, target, job.visibleCount, job.opacity);
        } else {
            std::memcpy(target, visible, size_t(job.visibleCount) * sizeof(cRGBAPixel));
        }
    }
}

void RunTurn(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x,
             int32_t y, int32_t width, int32_t height, int32_t angle, bool reverse, tBlendSpanKernel kernel,
             int32_t opacity) {
    if (!Usable(source) || !Usable(destination) || width < 1 || height < 1) {
        return;
    }
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, destination->mWidth);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, destination->mHeight);
    if (left >= right || top >= bottom) {
        return;
    }
    cTurnJob job;
    job.source = source;
    job.destination = destination;
    job.fieldMode = fieldMode;
    job.rowSelection = rowSelection;
    job.x = x;
    job.y = y;
    job.width = width;
    job.angle = angle;
    // A rectangle one pixel high or wide has no span to divide: its step is 0.
    job.columnStep = height > 1 ? float(source->mWidth - 1) / float(height - 1) : 0.0f;
    job.rowStep = width > 1 ? float(source->mHeight - 1) / float(width - 1) : 0.0f;
    job.reverse = reverse;
    job.visibleFirst = int32_t(left - x);
    job.visibleCount = int32_t(right - left);
    job.kernel = kernel;
    job.opacity = opacity;
    nOS::RunParallelCallback(&TurnRows, int32_t(top - y), int32_t(bottom - y) - 1, &job);
}

// ---- deinterlacing -------------------------------------------------------------------------------------------------

// The two rows whose average rebuilds source row `row` in the mode, or false when the row is kept as it is (mode 0,
// or a row of the kept field). Rows are held inside the image, which matters for an image of one row.
bool RebuiltRows(int32_t mode, int32_t row, int32_t height, int32_t* row0, int32_t* row1) {
    if (mode == 1 && (row & 1) == 0) {
        const int32_t lastOdd = (height & 1) == 0 ? height - 1 : height - 2;
        *row0 = std::max(1, row - 1);
        *row1 = std::min(row + 1, lastOdd);
    } else if (mode == 2 && (row & 1) != 0) {
        const int32_t lastEven = (height & 1) == 0 ? height - 2 : height - 1;
        *row0 = std::max(0, row - 1);
        *row1 = std::min(row + 1, lastEven);
    } else {
        return false;
    }
    *row0 = std::clamp(*row0, 0, height - 1);
    *row1 = std::clamp(*row1, 0, height - 1);
    return true;
}

struct cDeinterlaceJob {
    const cRGBABlock* source;
    cRGBABlock* destination;
    int32_t mode;
    int32_t rowSelection;
    int32_t sourceX;
    int32_t sourceY;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t weight; // below 0 for a copy, else the mix weight of the source
};

// Rows first .. last of the job: row j reads source row sourceY + j and writes destination row y + j.
void DeinterlaceRows(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cDeinterlaceJob& job = *static_cast<const cDeinterlaceJob*>(user);
    const cRGBABlock* source = job.source;
    cRGBAPixel* scratch = job.weight >= 0 ? Scratch(kScratchRow, job.width) : nullptr;
    for (int32_t j = first; j <= last; ++j) {
        const int32_t s = job.sourceY + j;
        const int32_t d = job.y + j;
        if (!RowSelected(d, job.rowSelection)) {
            continue;
        }
        cRGBAPixel* target = job.destination->Row(d) + job.x;
        int32_t row0 = 0, row1 = 0;
        const bool rebuilt = RebuiltRows(job.mode, s, source->mHeight, &row0, &row1);
        if (job.weight < 0) {
            if (rebuilt) {
                MixSpans(source->Row(row0) + job.sourceX, source->Row(row1) + job.sourceX, target, job.width, 128);
            } else if (source->Row(s) + job.sourceX != target) {
                std::memmove(target, source->Row(s) + job.sourceX, size_t(job.width) * sizeof(cRGBAPixel));
            }
            continue;
        }
        const cRGBAPixel* value = source->Row(s) + job.sourceX;
        if (rebuilt) {
            MixSpans(source->Row(row0) + job.sourceX, source->Row(row1) + job.sourceX, scratch, job.width, 128);
            value = scratch;
        }
        MixSpans(value, target, target, job.width, job.weight);
    }
}

void RunDeinterlace(const cDeinterlaceJob& job, int32_t rows) {
    nOS::RunParallelCallback(&DeinterlaceRows, 0, rows - 1, const_cast<cDeinterlaceJob*>(&job));
}

} // namespace

void cRGBABlock::RotateScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                                int32_t width, int32_t height, int32_t angle) const {
    RunTurn(this, fieldMode, destination, rowSelection, x, y, width, height, angle, angle < 0 || angle == 270, nullptr,
            0);
}

void cRGBABlock::BlendRotatedScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x,
                                      int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t angle,
                                      int32_t paintMode) const {
    tBlendSpanKernel kernel = GetBlendingModeSpanKernel(paintMode);
    if (kernel) {
        RunTurn(this, fieldMode, destination, rowSelection, x, y, width, height, angle, angle < 0, kernel, opacity);
    }
}

void cRGBABlock::DeinterlaceTo(int32_t mode, cRGBABlock* destination, int32_t rowSelection) const {
    if (!Usable(this) || !Usable(destination) || mode < 0 || mode > 2) {
        return;
    }
    // Only the area both images have is written: a smaller destination is never written past its end.
    const int32_t width = std::min(mWidth, destination->mWidth);
    const int32_t height = std::min(mHeight, destination->mHeight);
    if (mode == 0 && rowSelection == 0 && mWidth == destination->mWidth) {
        if (destination != this) {
            CopyPixels32(destination->mPixels, mPixels, int64_t(width) * height);
        }
        return;
    }
    RunDeinterlace({this, destination, mode, rowSelection, 0, 0, 0, 0, width, -1}, height);
}

void cRGBABlock::DeinterlaceRectTo(int32_t mode, int32_t sourceX, int32_t sourceY, cRGBABlock* destination,
                                   int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height) const {
    if (!Usable(this) || !Usable(destination) || mode < 0 || mode > 2) {
        return;
    }
    // Clipped against the source, then against the destination; each cut moves the other side's position with it.
    int64_t sx = sourceX, sy = sourceY, dx = x, dy = y, w = width, h = height;
    auto clip = [&w, &h](int64_t& nearX, int64_t& otherX, int64_t& nearY, int64_t& otherY, int64_t limitX,
                         int64_t limitY) {
        if (nearX < 0) {
            otherX -= nearX;
            w += nearX;
            nearX = 0;
        }
        if (nearY < 0) {
            otherY -= nearY;
            h += nearY;
            nearY = 0;
        }
        w = std::min(w, limitX - nearX);
        h = std::min(h, limitY - nearY);
    };
    clip(sx, dx, sy, dy, mWidth, mHeight);
    clip(dx, sx, dy, sy, destination->mWidth, destination->mHeight);
    if (w <= 0 || h <= 0) {
        return;
    }
    RunDeinterlace(
        {this, destination, mode, rowSelection, int32_t(sx), int32_t(sy), int32_t(dx), int32_t(dy), int32_t(w), -1},
        int32_t(h));
}

void cRGBABlock::DeinterlaceBlendTo(int32_t mode, cRGBABlock* destination, int32_t rowSelection, int32_t weight) const {
    if (!Usable(this) || !Usable(destination) || mode < 0 || mode > 2) {
        return;
    }
    const int32_t width = std::min(mWidth, destination->mWidth);
    const int32_t height = std::min(mHeight, destination->mHeight);
    RunDeinterlace({this, destination, mode, rowSelection, 0, 0, 0, 0, width, std::clamp(weight, 0, 256)}, height);
}
