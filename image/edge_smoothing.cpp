/*
 * Turns the staircase edges of hard 16-bit masks into ramps of partial coverage and blends colours
 * through such masks. WalkLinePair finds straight boundary segments between two neighbouring rows
 * or columns, ChooseRamp picks the side and shape, and RaiseAlong writes the ramp into the
 * coverage mask. SmoothFlatColors repeats this for each colour of an image, on scratch masks that
 * the whole process shares under a lock.
 */
#include "image/edge_smoothing.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/result_code.h"
#include "image/compositing.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

enum eRampShape : int32_t { kFalling = 1, kRising = 2, kPeak = 3, kValley = 4 };

// Which side of a segment gets the ramp and its shape, from the run starts and the values along the segment and past
// it. Returns true for the lower (or right) side.
bool ChooseRamp(int32_t startUpper, int32_t startLower, uint16_t upper, uint16_t upperAfter, uint16_t lower,
                uint16_t lowerAfter, int32_t& shape) {
    // The caller guarantees upper != lower, and the later run start is where the segment begins.
    // Here the upper line changed there: if it is now filled, the ramp lies on the lower line and
    // starts low; if it is now empty, the ramp lies on the upper line and starts high. With the
    // upper line filled in 0..3 and the lower in 0..7, positions 4..7 of the upper line get a
    // falling ramp.
    if (startUpper > startLower) {
        if (upper != 0) {
            shape = lowerAfter != 0 ? kRising : kPeak;
            return true;
        }
        shape = upperAfter != 0 ? kValley : kFalling;
        return false;
    }
    // Equal starts come from the beginning of the line or from both lines changing at once; the
    // ramp then always starts high.
    if (startUpper == startLower) {
        if (upper != 0) {
            shape = lowerAfter != 0 ? kValley : kFalling;
            return true;
        }
        shape = upperAfter != 0 ? kValley : kFalling;
        return false;
    }
    if (lower != 0) {
        shape = upperAfter != 0 ? kRising : kPeak;
        return false;
    }
    shape = lowerAfter != 0 ? kValley : kFalling;
    return true;
}

// The ramp value at position k of a segment of n positions.
double RampValue(int32_t shape, int32_t k, int32_t n) {
    // h is the last position of the first half. For n = 4 a peak gives 21845, 43690, 43690, 21845,
    // and for n = 1 it gives 32767. With k in 0 .. n - 1 the value stays strictly between 0 and
    // 65535.
    const int32_t h = (n - 1) / 2;
    switch (shape) {
    case kFalling:
        // The rounding of the reciprocal shows once the result is truncated: 3 x (1.0 / 5) is
        // slightly above 0.6, so k = 2 of n = 4 ends as 26213, not 26214.
        return 65535 - (k + 1) * (1.0 / (n + 1)) * 65535;
    case kRising:
        return (k + 1) * (1.0 / (n + 1)) * 65535;
    case kPeak:
        return k <= h ? (k + 1) * (1.0 / (h + 2)) * 65535 : 65535 - (k - h) * (1.0 / (n - h)) * 65535;
    default:
        return k <= h ? 65535 - (k + 1) * (1.0 / (h + 2)) * 65535 : (k - h) * (1.0 / (n - h)) * 65535;
    }
}

// Raises count samples, `step` apart, to the ramp where it is higher.
void RaiseAlong(uint16_t* samples, int64_t step, int32_t count, int32_t shape) {
    for (int32_t k = 0; k < count; ++k) {
        uint16_t& sample = samples[k * step];
        sample = uint16_t(std::max(double(sample), RampValue(shape, k, count)));
    }
}

// The shared walk of both passes over one pair of lines: `at(line, position)` reads the upper (line 0) or lower
// (line 1) line; ramp(startUpper, startLower, end, U, U', L, L') is called where a boundary segment ends.
template <typename tAt, typename tRamp> void WalkLinePair(int32_t length, tAt at, tRamp ramp) {
    uint16_t upper = at(0, 0);
    uint16_t lower = at(1, 0);
    int32_t startUpper = 0;
    int32_t startLower = 0;
    for (int32_t p = 1; p < length; ++p) {
        const uint16_t upperAfter = at(0, p);
        const uint16_t lowerAfter = at(1, p);
        // A segment ends when either line changes. One still open at the last position is not
        // reported, so a boundary running to the end of the line gets no ramp. The starts are
        // updated only afterwards, because the ramp needs those of the ending segment.
        if (upper != lower && !(upperAfter == upper && lowerAfter == lower)) {
            ramp(startUpper, startLower, p, upper, upperAfter, lower, lowerAfter);
        }
        if (upperAfter != upper) {
            startUpper = p;
        }
        if (lowerAfter != lower) {
            startLower = p;
        }
        upper = upperAfter;
        lower = lowerAfter;
    }
}

} // namespace

// Both passes find boundaries in the source and only raise the coverage, so their order does not
// change the result. The two masks must be distinct, or ramps of the first pass would become
// boundaries for the second.
void cMaskEdgeSmoother::Run() {
    ScanRowPairs();
    ScanColumnPairs();
}

void cMaskEdgeSmoother::ScanRowPairs() {
    for (int32_t y = 1; y < mSource.mHeight; ++y) {
        const uint16_t* rows[2] = {mSource.Row(y - 1), mSource.Row(y)};
        WalkLinePair(
            mSource.mWidth, [&](int32_t line, int32_t x) { return rows[line][x]; },
            [&](int32_t su, int32_t sl, int32_t end, uint16_t u, uint16_t ua, uint16_t l, uint16_t la) {
                RampAlongRow(y, su, sl, end, u, ua, l, la);
            });
    }
}

void cMaskEdgeSmoother::ScanColumnPairs() {
    for (int32_t x = 1; x < mSource.mWidth; ++x) {
        WalkLinePair(
            mSource.mHeight, [&](int32_t line, int32_t y) { return mSource.Row(y)[x - 1 + line]; },
            [&](int32_t su, int32_t sl, int32_t end, uint16_t u, uint16_t ua, uint16_t l, uint16_t la) {
                RampAlongColumn(x, su, sl, end, u, ua, l, la);
            });
    }
}

void cMaskEdgeSmoother::RampAlongRow(int32_t y, int32_t startUpper, int32_t startLower, int32_t end, uint16_t upper,
                                     uint16_t upperAfter, uint16_t lower, uint16_t lowerAfter) {
    int32_t shape = kPeak;
    const bool below = ChooseRamp(startUpper, startLower, upper, upperAfter, lower, lowerAfter, shape);
    const int32_t start = std::max(startUpper, startLower);
    RaiseAlong(mCoverage.Row(below ? y : y - 1) + start, 1, end - start, shape);
}

void cMaskEdgeSmoother::RampAlongColumn(int32_t x, int32_t startUpper, int32_t startLower, int32_t end, uint16_t upper,
                                        uint16_t upperAfter, uint16_t lower, uint16_t lowerAfter) {
    int32_t shape = kPeak;
    const bool right = ChooseRamp(startUpper, startLower, upper, upperAfter, lower, lowerAfter, shape);
    const int32_t start = std::max(startUpper, startLower);
    // Moving down one row is a step of mWidth samples, which relies on the rows following each
    // other without gaps.
    RaiseAlong(mCoverage.Row(start) + (right ? x : x - 1), mCoverage.mWidth, end - start, shape);
}

void SmoothMaskEdges(const cMask16Block& source, cMask16Block& coverage) {
    if (!source.HasSamples() || !coverage.HasSamples() || source.mWidth != coverage.mWidth ||
        source.mHeight != coverage.mHeight) {
        return;
    }
    cMaskEdgeSmoother(source, coverage).Run();
}

void cRGBABlock::BlendColorThroughMask16(const cMask16Block& mask, cRGBAPixel colour) {
    if (!mPixels || !mask.HasSamples() || mask.mWidth != mWidth || mask.mHeight != mHeight) {
        return;
    }
    auto mul255 = [](int32_t x, int32_t y) {
        const int32_t t = x * y + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    };
    cRGBAPixel plain = colour;
    if (colour.a == 0) {
        plain = {0, 0, 0, 0};
    } else if (colour.a != 255) {
        // The colour is premultiplied; taking alpha out here lets each pixel multiply by its own
        // reduced alpha below. Red 100 at alpha 200 becomes 127. No channel may exceed alpha, or
        // the quotient would not fit a byte.
        plain = {uint8_t(colour.b * 255 / colour.a), uint8_t(colour.g * 255 / colour.a),
                 uint8_t(colour.r * 255 / colour.a), colour.a};
    }
    std::vector<cRGBAPixel> added(static_cast<size_t>(mWidth));
    for (int32_t y = 0; y < mHeight; ++y) {
        const uint16_t* samples = mask.Row(y);
        bool any = false;
        for (int32_t x = 0; x < mWidth; ++x) {
            cRGBAPixel& p = added[size_t(x)];
            p = {0, 0, 0, 0};
            if (samples[x] == 0) {
                continue;
            }
            any = true;
            // Only the high byte of a sample counts: 43690 gives 170 with an opaque colour, and
            // samples below 256 add nothing.
            const int32_t a = (samples[x] >> 8) * colour.a / 255;
            if (a == 255) {
                p = plain;
            } else if (a != 0) {
                p = {mul255(plain.b, a), mul255(plain.g, a), mul255(plain.r, a), uint8_t(a)};
            }
        }
        if (any) {
            ComposeSpansOver(Row(y), added.data(), Row(y), mWidth);
        }
    }
}

namespace {

// The scratch masks of SmoothFlatColors: kept for the rest of the process, remade when the size changes. The lock
// keeps two callers from sharing them at once.
struct cFlatColorScratch {
    std::mutex lock;
    std::unique_ptr<cMask16Block> pending;
    std::unique_ptr<cMask16Block> region;
    std::unique_ptr<cMask16Block> coverage;
};

cFlatColorScratch& FlatColorScratch() {
    static cFlatColorScratch* scratch = new cFlatColorScratch;
    return *scratch;
}

bool EnsureScratch(std::unique_ptr<cMask16Block>& mask, int32_t width, int32_t height) {
    // A reused mask keeps the samples of the last call, so the caller has to write all of them
    // before reading any.
    if (mask && mask->HasSamples() && mask->mWidth == width && mask->mHeight == height) {
        return true;
    }
    mask.reset(new (std::nothrow) cMask16Block(width, height, 1));
    return mask && mask->HasSamples();
}

uint32_t PixelWord(cRGBAPixel p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

} // namespace

int32_t cRGBABlock::SmoothFlatColors(cRGBABlock* destination) const {
    if (!mPixels || !destination || !destination->mPixels) {
        return FourCC("null");
    }
    if (destination->mWidth != mWidth || destination->mHeight != mHeight) {
        return FourCC("size");
    }
    cFlatColorScratch& scratch = FlatColorScratch();
    std::lock_guard<std::mutex> guard(scratch.lock);
    if (!EnsureScratch(scratch.pending, mWidth, mHeight) || !EnsureScratch(scratch.region, mWidth, mHeight) ||
        !EnsureScratch(scratch.coverage, mWidth, mHeight)) {
        return FourCC("mem ");
    }
    cMask16Block& pending = *scratch.pending;
    cMask16Block& region = *scratch.region;
    cMask16Block& coverage = *scratch.coverage;
    for (int32_t y = 0; y < mHeight; ++y) {
        const cRGBAPixel* pixels = Row(y);
        uint16_t* samples = pending.Row(y);
        for (int32_t x = 0; x < mWidth; ++x) {
            samples[x] = pixels[x].a != 0 ? 65535 : 0;
        }
    }
    // The source pixels are read again below, so the destination has to be a different image.
    destination->Clear();
    // Each colour, in the order of its first pixel, is drawn through its own smoothed coverage.
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            if (pending.Row(y)[x] == 0) {
                continue;
            }
            const cRGBAPixel colour = Row(y)[x];
            const uint32_t word = PixelWord(colour);
            // The region takes in every pixel with the same four channels, connected or not. It is
            // rebuilt over the whole image, so the time grows with the number of colours times the
            // number of pixels.
            for (int32_t r = 0; r < mHeight; ++r) {
                const cRGBAPixel* pixels = Row(r);
                uint16_t* samples = region.Row(r);
                for (int32_t c = 0; c < mWidth; ++c) {
                    samples[c] = PixelWord(pixels[c]) == word ? 65535 : 0;
                }
            }
            // Starting from the region itself gives full coverage inside it and drops the ramps of
            // the previous colour.
            cMask16Block::CopyRectTo(&region, 0, 0, &coverage, 0, 0, mWidth, mHeight);
            cMaskEdgeSmoother(region, coverage).Run();
            destination->BlendColorThroughMask16(coverage, colour);
            // Clearing the whole region, the current pixel included, is what makes each colour be
            // drawn only once.
            for (int32_t r = 0; r < mHeight; ++r) {
                const uint16_t* samples = region.Row(r);
                uint16_t* open = pending.Row(r);
                for (int32_t c = 0; c < mWidth; ++c) {
                    if (samples[c] != 0) {
                        open[c] = 0;
                    }
                }
            }
        }
    }
    return 0;
}
