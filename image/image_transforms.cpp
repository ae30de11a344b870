// Whole-image transforms: mirrors, field operations, smoothing, bounds, gradients, scaling and rotations.
#include "image/image_transforms.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/color_space.h"
#include "foundation/parallel.h"
#include "image/blend_span.h"
#include "image/compositing.h"
#include "image/internal/blend_arithmetic.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

// Rearranges, combines, smooths, measures, fills and resamples whole blocks of 32-bit pixels.
// Mirrors, field copies and smoothing work on rows directly, while the scalers and rotations walk
// the destination and compute for each pixel where in the source to read. The scalers clip the
// destination through ClipSpan and read the source through BlockPixel; the two blends collect a
// row in a temporary span before composing it. Smoothing and bilinear rotation hand a small job
// struct to the worker pool, split so that no two workers write the same pixel. The two atomic
// hooks are the state shared between calls.
void cRGBABlock::MirrorHorizontal() {
    if (mPixels == nullptr)
        return;
    for (int32_t y = 0; y < mHeight; ++y) {
        cRGBAPixel* row = Row(y);
        std::reverse(row, row + mWidth);
    }
}

// Swaps each row of the top half with its counterpart below. Stopping at half the height matters,
// since going on would swap the rows back; with 5 rows, 0 and 4 trade places, then 1 and 3, and
// row 2 stays.
void cRGBABlock::MirrorVertical() {
    if (mPixels == nullptr)
        return;
    for (int32_t y = 0; y < mHeight / 2; ++y)
        std::swap_ranges(Row(y), Row(y) + mWidth, Row(mHeight - 1 - y));
}

namespace {

using nBlendArithmetic::IsZero;

// Both hooks are written by SetFieldDoublingHooks and read by DoubleFieldsInCurrent; null means
// the default behaviour applies.
std::atomic<void (*)()> gUpdateCurrentClip{nullptr};
std::atomic<cRGBABlock* (*)()> gCurrentImage{nullptr};

// The pixel at a linear index of the block, transparent beyond it. Edge readers take the pixel right of the last
// column from the next row and the row below the last from the spare rows; a wrapped buffer has no spare rows, so
// those reads give 0 there instead of leaving the buffer.
cRGBAPixel BlockPixel(const cRGBABlock& image, int64_t index) {
    // The product is taken in 64 bits, and an owning block counts two spare rows below its height.
    // The test is on the linear index alone: in an 8-pixel-wide block, column -1 of row 1 is index
    // 7, the last pixel of row 0, so keeping the column in range is up to the caller.
    const int64_t count = int64_t(image.mWidth) * (image.mHeight + (image.OwnsPixels() ? 2 : 0));
    if (index < 0 || index >= count)
        return cRGBAPixel{};
    return image.mPixels[index];
}

// The farthest row or column, in pixels, that a scaled blend reads from; anything beyond lies outside every image.
constexpr double kFarPosition = 2e9;
// 16.16 fixed-point positions are kept below this, so that a step added to one cannot overflow.
constexpr double kFixedLimit = 4611686018427387904.0; // 2^62

// Huge values such as 1e300 count as whole, so they reach the nearest path and its range checks;
// infinities and NaN do not.
bool IsWhole(double v) {
    return std::isfinite(v) && v == std::trunc(v);
}

// The destination row span [dx, dx + count) clipped to the image: the first destination column and the offset into the
// collected span; false when nothing of the row is inside. Callers are expected to stay inside; the clip keeps a stray
// call from writing outside the image.
bool ClipSpan(const cRGBABlock& destination, int32_t row, int32_t dx, int32_t count, int32_t* first, int32_t* skip,
              int32_t* length) {
    if (row < 0 || row >= destination.mHeight)
        return false;
    // The end is computed in 64 bits so that dx + count cannot overflow. For dx = -2, count = 5
    // and a width of 10, the span becomes columns 0 to 2: first 0, skip 2, length 3. The outputs
    // are written only when the result is true.
    const int64_t x0 = std::max<int64_t>(dx, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(dx) + count, destination.mWidth);
    if (x1 <= x0)
        return false;
    *first = int32_t(x0);
    *skip = int32_t(x0 - dx);
    *length = int32_t(x1 - x0);
    return true;
}

// Carries the image through the untyped user pointer of the pool callback; it does not own it.
struct cSmoothJob {
    cRGBABlock* image;
};

// Smooths the columns first..last: walks down the band keeping the previous row's values from before the change.
void SmoothColumnsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    cRGBABlock& image = *static_cast<cSmoothJob*>(user)->image;
    const int32_t count = last - first + 1;
    const int32_t h = image.mHeight;
    if (count <= 0 || h < 2)
        return;
    // Starting with a copy of row 0 makes the first row act as its own upper neighbour. The buffer
    // belongs to this band of columns, so bands running at the same time share no state.
    std::vector<cRGBAPixel> previous(image.Row(0) + first, image.Row(0) + first + count);
    for (int32_t y = 0; y < h; ++y) {
        cRGBAPixel* row = image.Row(y) + first;
        for (int32_t i = 0; i < count; ++i) {
            // The original value is saved before the row is overwritten, because the row below
            // needs it as its upper neighbour. A column of 0, 100, 200 becomes 25, 100, 175;
            // reading the already smoothed 25 instead of 0 would turn the middle value into 106.
            const cRGBAPixel o = row[i];
            const uint8_t* up = &previous[i].b;
            const uint8_t* mid = &o.b;
            uint8_t* out = &row[i].b;
            if (y < h - 1) {
                const uint8_t* down = &image.Row(y + 1)[first + i].b;
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t((up[c] + 2 * mid[c] + down[c]) >> 2);
            } else {
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t((3 * mid[c] + up[c]) >> 2);
            }
            previous[i] = o;
        }
    }
}

// The rotation mapping shared by both rotations, in single precision.
struct cRotation {
    float s;
    float k;
    float b;
    float c;
    float halfDestinationWidth;
    float halfDestinationHeight;
    float halfSourceWidth;
    float halfSourceHeight;

    cRotation(const cRGBABlock& source, const cRGBABlock& destination, double angle, double vb, double vc) {
        // The angle is converted in double and then rounded to float, and the sine and cosine are
        // taken in single precision. The bilinear test repeats these exact steps and compares
        // pixels for equality, so a change of precision here can change the output.
        const float radians = float(angle * 3.14159265358979323846 / 180.0);
        s = std::sin(radians);
        k = std::cos(radians);
        b = float(vb);
        c = float(vc);
        halfDestinationWidth = float(destination.mWidth) / 2;
        halfDestinationHeight = float(destination.mHeight) / 2;
        halfSourceWidth = float(source.mWidth) / 2;
        halfSourceHeight = float(source.mHeight) / 2;
    }

    // Takes the offset of the pixel centre from the destination centre, scales its vertical part
    // by c, rotates it, divides the vertical result by b and adds the source centre. Between two
    // 3x3 images at 90 degrees, destination (0, 0) has u = w = -1 and maps to about (2.5, 0.5),
    // inside source pixel (2, 0). A zero b gives an infinite or NaN y, which the callers must test
    // before using it.
    void Map(int32_t j, int32_t i, float* x, float* y) const {
        const float u = (float(j) + 0.5f) - halfDestinationWidth;
        const float w = c * ((float(i) + 0.5f) - halfDestinationHeight);
        *x = k * u - s * w + halfSourceWidth;
        *y = (s * u + k * w) / b + halfSourceHeight;
    }
};

// Borrowed pointers for the row workers; all three objects must outlive the parallel run.
struct cRotateJob {
    const cRGBABlock* source;
    cRGBABlock* destination;
    const cRotation* rotation;
};

// Handles rows first to last, both included. Workers write separate rows but read anywhere in the
// source, so the destination must not share its pixels with the source.
void RotateBilinearRowsJob(nOS::cParallelProcess*, int32_t first, int32_t last, void* user) {
    const cRotateJob& job = *static_cast<cRotateJob*>(user);
    for (int32_t i = first; i <= last; ++i) {
        cRGBAPixel* row = job.destination->Row(i);
        for (int32_t j = 0; j < job.destination->mWidth; ++j) {
            float x;
            float y;
            job.rotation->Map(j, i, &x, &y);
            row[j] = std::isfinite(x) && std::isfinite(y) ? SampleBilinearFloat(job.source, x, y) : cRGBAPixel{};
        }
    }
}

} // namespace

// Both hooks are replaced on every call, so a null member drops a hook set earlier instead of
// leaving it in place.
void SetFieldDoublingHooks(const cFieldDoublingHooks& hooks) {
    gUpdateCurrentClip.store(hooks.updateCurrentClip);
    gCurrentImage.store(hooks.currentImage);
}

void cRGBABlock::DuplicateField(int32_t which) {
    if (mPixels == nullptr)
        return;
    // The bound of height - 1 guarantees that row i + 1 exists. With 5 rows the pairs are (0, 1)
    // and (2, 3), and row 4 is left as it was.
    for (int32_t i = 0; i < mHeight - 1; i += 2) {
        if (which == 0)
            CopyPixels32(Row(i + 1), Row(i), mWidth);
        else
            CopyPixels32(Row(i), Row(i + 1), mWidth);
    }
}

void cRGBABlock::InterleaveFields(const cRGBABlock* oddRowSource, cRGBABlock* destination) const {
    if (mPixels == nullptr || oddRowSource == nullptr || oddRowSource->mPixels == nullptr || destination == nullptr ||
        destination->mPixels == nullptr)
        return;
    // Rows and columns the images do not all have are left out rather than read or written past an image.
    const int32_t rows = std::min(mHeight, destination->mHeight);
    for (int32_t i = 0; i < rows; ++i) {
        const bool odd = (i & 1) != 0;
        // This skips one row instead of ending the loop, because later even rows still come from
        // this image.
        if (odd && i >= oddRowSource->mHeight)
            continue;
        const cRGBAPixel* from = odd ? oddRowSource->Row(i) : Row(i);
        cRGBAPixel* to = destination->Row(i);
        if (from == to)
            continue;
        const int32_t count = std::min({mWidth, destination->mWidth, odd ? oddRowSource->mWidth : mWidth});
        // The count is raised to at least 0 before the cast, as a negative value would become an
        // enormous size. memmove also allows for rows that partly overlap in memory.
        std::memmove(to, from, size_t(std::max(count, 0)) * sizeof(cRGBAPixel));
    }
}

void cRGBABlock::DoubleFieldsInCurrent(const cRGBABlock* oddRowSource, cRGBABlock* destination) const {
    InterleaveFields(oddRowSource, destination);
    // Loading the hook into a local makes the null test and the call use the same pointer, even if
    // the hooks are replaced in between. The update runs before the current image is asked for, so
    // the dirty rectangle takes its size from the image as it is after the update. Both steps
    // happen even when InterleaveFields returned early.
    if (void (*update)() = gUpdateCurrentClip.load())
        update();
    cRGBABlock* (*currentImage)() = gCurrentImage.load();
    const cRGBABlock* current = currentImage != nullptr ? currentImage() : destination;
    if (current != nullptr)
        AddMainDirtyRect(0, 0, current->mWidth, current->mHeight);
}

void cRGBABlock::SmoothVertically() {
    if (mPixels == nullptr || mWidth <= 0 || mHeight < 2)
        return;
    cSmoothJob job{this};
    // The work is split by columns because each row needs the unsmoothed row above it; a split by
    // rows would have neighbouring workers overwrite values the others still need. The job lives
    // on the stack, so this relies on the call returning only after the workers are done.
    nOS::RunParallelCallback(&SmoothColumnsJob, 0, mWidth - 1, &job);
}

// Scans each row from both ends and widens the limits, which start out inverted so that the first
// visible row sets them. Pixels at (5, 2), (1, 6) and (8, 4) give x 1, y 2, width 8 and height 5.
// All four outputs are written in either case and must not be null.
bool cRGBABlock::GetBoundingBox(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    int32_t minX = mWidth;
    int32_t minY = mHeight;
    int32_t maxX = -1;
    int32_t maxY = -1;
    if (mPixels != nullptr) {
        for (int32_t row = 0; row < mHeight; ++row) {
            const cRGBAPixel* p = Row(row);
            int32_t first = 0;
            while (first < mWidth && IsZero(p[first]))
                ++first;
            if (first == mWidth)
                continue;
            int32_t last = mWidth - 1;
            // This needs no lower bound: the scan from the left has already found a non-zero
            // pixel, where it must stop.
            while (IsZero(p[last]))
                --last;
            minX = std::min(minX, first);
            maxX = std::max(maxX, last);
            minY = std::min(minY, row);
            maxY = row;
        }
    }
    const bool found = maxY >= 0;
    *x = found ? minX : 0;
    *y = found ? minY : 0;
    *width = found ? maxX - minX + 1 : 0;
    *height = found ? maxY - minY + 1 : 0;
    return found;
}

void FillHorizontalGradient(cRGBABlock* image, cRGBAPixel endColour, cRGBAPixel startColour) {
    if (image == nullptr || image->mPixels == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    const int32_t width = image->mWidth;
    cRGBAPixel* row0 = image->Row(0);
    const uint8_t* start = &startColour.b;
    const uint8_t* end = &endColour.b;
    for (int32_t x = 0; x < width; ++x) {
        // The weight runs from 0 to at most 255, so the result stays between the two colours. At
        // width 3 it is 0, 85, 170; a channel rising from 100 to 200 gives 133 at x = 1, and one
        // falling from 200 to 100 gives 166, because the shift rounds negative steps down.
        const int32_t d = int32_t(int64_t(x) * 256 / width);
        uint8_t* out = &row0[x].b;
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t(start[c] + ((d * (end[c] - start[c])) >> 8));
    }
    for (int32_t y = 1; y < image->mHeight; ++y)
        CopyPixels32(image->Row(y), row0, width);
}

void FillHueRamp(cRGBABlock* image, double firstHue, double lastHue) {
    if (image == nullptr || image->mPixels == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    const int32_t width = image->mWidth;
    cRGBAPixel* row0 = image->Row(0);
    // A one-pixel ramp has no step: its only pixel takes the first hue.
    const double k = width > 1 ? 1.0 / (width - 1) : 0.0;
    auto toByte = [](double v) { return uint8_t(std::clamp(std::trunc(v * 255), 0.0, 255.0)); };
    for (int32_t x = 0; x < width; ++x) {
        const double hue = (1 - k * x) * firstHue + x * lastHue * k;
        double r = 0;
        double g = 0;
        double b = 0;
        HSLToRGB(hue, 1, 0.5, &r, &g, &b);
        // The pixel is stored blue first, so the three results go in reverse order.
        row0[x] = cRGBAPixel{toByte(b), toByte(g), toByte(r), 255};
    }
    for (int32_t y = 1; y < image->mHeight; ++y)
        CopyPixels32(image->Row(y), row0, width);
}

void ScaleRectNearest(const cRGBABlock* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, cRGBABlock* destination,
                      int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    if (source == nullptr || destination == nullptr || source->mPixels == nullptr || destination->mPixels == nullptr ||
        sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // The asserts state the contract in debug builds. Where they are compiled out, ClipSpan still
    // limits the writes and BlockPixel the reads.
    assert(sx >= 0 && sy >= 0 && int64_t(sx) + sw <= source->mWidth && int64_t(sy) + sh <= source->mHeight);
    assert(dx >= 0 && dy >= 0 && int64_t(dx) + dw <= destination->mWidth && int64_t(dy) + dh <= destination->mHeight);
    // The 16.16 column step; a single column would divide by zero and needs no step, as it takes
    // lastColumn. Taking 0.0001 off the size keeps the far end inside the rectangle: scaling 4
    // rows to 2 puts the second at 3.9999, row 3, where the full size would give row 4.
    const int64_t g = dw == 1 ? 1 : int64_t((sw - 0.0001) / (dw - 1) * 65536);
    const int64_t lastColumn = int64_t(sx) + sw - 1;
    for (int32_t i = 0; i < dh; ++i) {
        const int64_t sourceRow = dh == 1 ? int64_t(sy) + i : int64_t(sy + i * (sh - 0.0001) / (dh - 1));
        int32_t first;
        int32_t skip;
        int32_t length;
        if (!ClipSpan(*destination, dy + i, dx, dw, &first, &skip, &length))
            continue;
        cRGBAPixel* out = destination->Row(dy + i) + first;
        const int64_t rowStart = sourceRow * source->mWidth;
        // Counting from skip keeps clipped columns aligned with the unclipped grid. From 4 columns
        // to 3 the step is 131068, so column 1 reads source 1, while the last is set to 3 directly
        // and does not depend on the fraction lost in the step.
        for (int32_t j = skip; j < skip + length; ++j) {
            const int64_t column = j == dw - 1 ? lastColumn : (int64_t(sx) * 65536 + j * g) >> 16;
            *out++ = BlockPixel(*source, rowStart + column);
        }
    }
}

void cRGBABlock::BlendScaledNearest(double sx, double sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t dw,
                                    int32_t dh, double xStep, double yStep, int32_t opacity) const {
    if (mPixels == nullptr || destination == nullptr || destination->mPixels == nullptr || dw <= 0 || dh <= 0)
        return;
    assert(dx >= 0 && dy >= 0 && int64_t(dx) + dw <= destination->mWidth && int64_t(dy) + dh <= destination->mHeight);
    std::vector<cRGBAPixel> span(static_cast<size_t>(dw));
    // The grid in 16.16 fixed point while it fits: an origin or a step of 2^46 pixels or more (or not a number) is far
    // beyond every image, and so is a row or column past kFarPosition; such places read transparent pixels.
    const double u0Real = std::trunc(sx * 65536 + 32768);
    const double duReal = std::trunc(xStep * 65536);
    // Testing the doubles first matters because converting an out-of-range value or NaN to an
    // integer is undefined. NaN fails the comparison as well.
    const bool originFits = std::fabs(u0Real) < kFixedLimit;
    const bool stepFits = std::fabs(duReal) < kFixedLimit;
    const int64_t u0 = originFits ? int64_t(u0Real) : 0;
    const int64_t du = stepFits ? int64_t(duReal) : 0;
    for (int32_t i = 0; i < dh; ++i) {
        int32_t first;
        int32_t skip;
        int32_t length;
        if (!ClipSpan(*destination, dy + i, dx, dw, &first, &skip, &length))
            continue;
        // Unlike the columns, rows are offset by half a step: yStep = 3 and sy = 2 give 3.5 and
        // 6.5, so rows 3 and 6.
        const double sourceRow = std::trunc((i + 0.5) * yStep + sy);
        std::fill(span.begin(), span.end(), cRGBAPixel{});
        if (originFits && std::fabs(sourceRow) <= kFarPosition) {
            // With the row limited to 2e9, its product with any 32-bit width still fits in 64
            // bits.
            const int64_t rowStart = int64_t(sourceRow) * mWidth;
            int64_t u = u0;
            // u moves one way from a start inside the limit: once past the limit it stays past it, and below the
            // limit one more step cannot overflow.
            for (int32_t j = 0; j < dw && std::llabs(u) < int64_t(kFixedLimit); ++j) {
                // The shift rounds down, so a position of -0.5 becomes column -1 and not 0.
                const int64_t column = u >> 16;
                if (std::llabs(column) <= int64_t(kFarPosition))
                    span[size_t(j)] = BlockPixel(*this, rowStart + column);
                // The first column does not depend on the step, so it is still read; the rest of
                // the span stays transparent.
                if (!stepFits)
                    break;
                u += du;
            }
        }
        BlendSpanColor(span.data() + skip, destination->Row(dy + i) + first, length, opacity);
    }
}

void cRGBABlock::BlendScaled(double sx, double sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t dw,
                             int32_t dh, double xStep, double yStep, int32_t opacity) const {
    // On a whole-number grid there is nothing to interpolate. The finite tests further down deal
    // with infinities and NaN, which come past this branch.
    if (IsWhole(sx) && IsWhole(sy) && IsWhole(xStep) && IsWhole(yStep)) {
        BlendScaledNearest(sx, sy, destination, dx, dy, dw, dh, xStep, yStep, opacity);
        return;
    }
    if (mPixels == nullptr || destination == nullptr || destination->mPixels == nullptr || dw <= 0 || dh <= 0)
        return;
    assert(dx >= 0 && dy >= 0 && int64_t(dx) + dw <= destination->mWidth && int64_t(dy) + dh <= destination->mHeight);
    std::vector<cRGBAPixel> span(static_cast<size_t>(dw));
    const float xStart = float(sx);
    const float xDelta = float(xStep);
    for (int32_t i = 0; i < dh; ++i) {
        int32_t first;
        int32_t skip;
        int32_t length;
        if (!ClipSpan(*destination, dy + i, dx, dw, &first, &skip, &length))
            continue;
        const float v = float(sy) + float(i) * float(yStep);
        const float r = std::floor(v);
        const float fy = v - r;
        // A row out of range is skipped before the integer conversion, and its destination pixels
        // are not touched.
        if (!std::isfinite(r) || std::fabs(r) > float(kFarPosition))
            continue;
        const int64_t row = int64_t(r) * mWidth;
        float x = xStart;
        for (int32_t j = 0; j < dw; ++j, x += xDelta) {
            cRGBAPixel& out = span[size_t(j)];
            // The span is reused from row to row, so each entry is cleared before any early exit;
            // otherwise the previous row's pixel would be composed again.
            out = cRGBAPixel{};
            const float kf = std::trunc(x);
            if (!std::isfinite(kf) || std::fabs(kf) > float(kFarPosition))
                continue;
            const int64_t k = int64_t(kf);
            const float fx = x - kf;
            const cRGBAPixel p00 = BlockPixel(*this, row + k);
            const cRGBAPixel p10 = BlockPixel(*this, row + k + 1);
            const uint8_t* a00 = &p00.b;
            const uint8_t* a10 = &p10.b;
            uint8_t* o = &out.b;
            // Below this fraction the lower row is not read and a cheaper blend of two pixels with
            // 8-bit weights is used.
            if (fy > 0.002f) {
                const cRGBAPixel p01 = BlockPixel(*this, row + mWidth + k);
                const cRGBAPixel p11 = BlockPixel(*this, row + mWidth + k + 1);
                const uint8_t* a01 = &p01.b;
                const uint8_t* a11 = &p11.b;
                auto mix = [&](int c) {
                    const float v00 = a00[c];
                    const float v10 = a10[c];
                    const float v01 = a01[c];
                    const float v11 = a11[c];
                    // Blends across and down in one expression. Upper pixels 0 and 200 with lower
                    // pixels 100 and 100, at fx = 0.25 and fy = 0.5, give 50 above, 100 below and
                    // 75 in the end.
                    return uint8_t(int32_t(((v11 + v00 - v10 - v01) * fx + (v01 - v00)) * fy + v00 + (v10 - v00) * fx));
                };
                // Alpha comes first: when it is 0 the colour bytes are left at 0, so the entry is
                // fully transparent.
                o[3] = mix(3);
                if (o[3] == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    o[c] = mix(c);
            } else {
                const int32_t f8 = int32_t(fx * 256);
                auto mix = [&](int c) { return uint8_t(a00[c] + (((a10[c] - a00[c]) * f8) >> 8)); };
                o[3] = mix(3);
                if (o[3] == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    o[c] = mix(c);
            }
        }
        BlendSpanColor(span.data() + skip, destination->Row(dy + i) + first, length, opacity);
    }
}

// Overwrites the whole destination without blending, clearing pixels that map outside the source.
// The destination needs its own pixels, since rows already written would otherwise be read as
// source.
void cRGBABlock::RotateNearestTo(cRGBABlock* destination, double angle, double b, double c) const {
    if (mPixels == nullptr || destination == nullptr || destination->mPixels == nullptr)
        return;
    const cRotation rotation(*this, *destination, angle, b, c);
    for (int32_t i = 0; i < destination->mHeight; ++i) {
        cRGBAPixel* row = destination->Row(i);
        for (int32_t j = 0; j < destination->mWidth; ++j) {
            float x;
            float y;
            rotation.Map(j, i, &x, &y);
            // trunc(x) lies in 0..width - 1 exactly when -1 < x < width; NaN fails both tests.
            const bool inside = x > -1.0f && x < float(mWidth) && y > -1.0f && y < float(mHeight);
            row[j] = inside ? At(int32_t(x), int32_t(y)) : cRGBAPixel{};
        }
    }
}

void cRGBABlock::RotateBilinearTo(cRGBABlock* destination, double angle, double b, double c) const {
    if (mPixels == nullptr || destination == nullptr || destination->mPixels == nullptr || destination->mHeight <= 0)
        return;
    const cRotation rotation(*this, *destination, angle, b, c);
    cRotateJob job{this, destination, &rotation};
    // The range includes its last row, hence the earlier return for a height of 0. The job and the
    // rotation are locals that the workers use through pointers, so they have to stay alive until
    // this call returns.
    nOS::RunParallelCallback(&RotateBilinearRowsJob, 0, destination->mHeight - 1, &job);
}
