/*
 * Construction or FillPolygonMask leads to Start, which settles the working rectangle, and Run
 * then spreads its rows over parallel jobs. Jobs read the same polygon, colour and rectangle, so
 * these must be fixed before Run. ProcessRange sends a job to the mask or the image loop, and both
 * loops turn one row of float coverage at a time into pixel or sample changes.
 */
#include "image/polygon_engine.h"

#include <algorithm>
#include <vector>

#include "foundation/polygon_scan_converter.h"
#include "image/mask_block.h"

namespace nRender8 {

namespace {

// Field selection of the engines: 0 every row, 1 the rows of odd index, 2 those of even index.
inline bool PolygonRowInField(int32_t row, int32_t field) {
    // A field value outside 0 to 2 selects no row.
    return field == 0 || (field == 1 ? (row & 1) == 1 : field == 2 && (row & 1) == 0);
}

// x * a / 255, rounded.
inline uint32_t ScaleBy255(uint32_t x, uint32_t a) {
    // Integer form of a rounded division: 64 x 127 gives v = 8256, then (8256 + 32) >> 8 = 32,
    // where the exact quotient is 31.87.
    const uint32_t v = x * a + 128;
    return (v + (v >> 8)) >> 8;
}

// S + D (255 - Sa) / 255 per byte, the sums wrapping modulo 256.
inline cRGBAPixel ComposeOver(cRGBAPixel s, cRGBAPixel d) {
    // With a premultiplied source no sum exceeds s.a + k = 255, so wrapping arises only when a
    // colour byte is larger than its alpha.
    const uint32_t k = 255u - s.a;
    return {uint8_t(s.b + ScaleBy255(d.b, k)), uint8_t(s.g + ScaleBy255(d.g, k)), uint8_t(s.r + ScaleBy255(d.r, k)),
            uint8_t(s.a + ScaleBy255(d.a, k))};
}

// The weight (int)(c x 256) of a coverage, kept to 0 .. 256 against rounding just outside 0 .. 1.
inline uint32_t WeightOf(float c) {
    return uint32_t(std::clamp(int32_t(c * 256.0f), 0, 256));
}

// The colour with every byte scaled by w / 256, truncated.
inline cRGBAPixel Weighted(cRGBAPixel c, uint32_t w) {
    // Weight 256 returns the colour unchanged, which a top weight of 255 would not; 255 at weight
    // 128 becomes 127.
    return {uint8_t((c.b * w) >> 8), uint8_t((c.g * w) >> 8), uint8_t((c.r * w) >> 8), uint8_t((c.a * w) >> 8)};
}

inline uint32_t PixelWord(cRGBAPixel p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

} // namespace

cPolygon::cPolygon(cRGBABlock* target, cPolygonScanConverter* polygon, const cRGBAPixel* colour, int32_t field,
                   bool invert)
    : mImage(target), mPolygon(polygon), mColour(colour != nullptr ? *colour : cRGBAPixel{}), mField(field),
      mInvert(invert) {
    if (target != nullptr) {
        mWidth = target->Width();
        mHeight = target->Height();
    }
    // The colour is copied above, but target and polygon are borrowed and must outlive the run.
    // Run is virtual, yet called from here it resolves to this class's version.
    if (colour != nullptr && target != nullptr && target->HasPixels())
        Start();
}

// Unlike the colour form this only stores its arguments; the caller must invoke Start.
cPolygon::cPolygon(cMask16Block* target, cPolygonScanConverter* polygon, int32_t field)
    : mMask(target), mPolygon(polygon), mField(field) {
    if (target != nullptr) {
        mWidth = target->mWidth;
        mHeight = target->mHeight;
    }
}

void FillPolygonMask(cMask16Block* target, cPolygonScanConverter* polygon, int32_t field) {
    if (target == nullptr || !target->HasSamples())
        return;
    cPolygon engine(target, polygon, field);
    engine.Start();
}

void cPolygon::Start() {
    if (mPolygon == nullptr)
        return;
    // Inversion also changes rows and columns the polygon never reaches, so the extent is not
    // consulted and an empty polygon still fills the target.
    if (mInvert) {
        mX0 = 0;
        mY0 = 0;
        mX1 = mWidth - 1;
        mY1 = mHeight - 1;
    } else if (!mPolygon->GetExtent(mX0, mY0, mX1, mY1)) {
        return;
    }
    // Rejecting comes before clamping: an extent of -9 to -3 would otherwise clamp to 0 to -3 and
    // give a negative pixel count.
    if (mX1 < 0 || mY1 < 0 || mX0 >= mWidth || mY0 >= mHeight)
        return;
    mX0 = std::max(mX0, 0);
    mY0 = std::max(mY0, 0);
    mX1 = std::min(mX1, mWidth - 1);
    mY1 = std::min(mY1, mHeight - 1);
    Run();
}

void cPolygon::Run() {
    RunParallel(mY0, mY1);
    mDone = true;
}

bool cPolygon::GetDirtyRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    // The outputs are written even when the result is false, and then hold -1 or an unclamped
    // extent.
    x0 = mX0;
    y0 = mY0;
    x1 = mX1;
    y1 = mY1;
    return mDone;
}

void cPolygon::ProcessRange(int32_t first, int32_t last) {
    if (mMask != nullptr)
        FillMaskRows(first, last);
    else
        FillImageRows();
}

void cPolygon::FillMaskRows(int32_t first, int32_t last) {
    const int32_t count = mX1 - mX0 + 1;
    // Buffers are local to the call, so concurrent jobs do not share them.
    std::vector<float> coverage(static_cast<size_t>(count));
    std::vector<cPolygonScanConverter::cWeighted> scratch;
    for (int32_t y = first; y <= last; ++y) {
        if (!PolygonRowInField(y, mField) || !mPolygon->RowCoverage(y, mX0, count, coverage.data(), true, scratch))
            continue;
        uint16_t* row = mMask->Row(y) + mX0;
        for (int32_t i = 0; i < count; ++i) {
            const float c = coverage[size_t(i)];
            // Taking the maximum makes a repeated fill harmless: coverage 0.5 gives 32767 both
            // times.
            if (c != 0.0f)
                row[i] = uint16_t(std::max<int32_t>(row[i], std::min(int32_t(c * 65535.0f), 65535)));
        }
    }
}

void cPolygon::FillImageRows() {
    const int32_t count = mX1 - mX0 + 1;
    std::vector<float> coverage(static_cast<size_t>(count));
    std::vector<cPolygonScanConverter::cWeighted> scratch;
    const cRGBAPixel colour = mColour;
    // Rows come from the run's shared counter, whichever band this job was given, until it passes the last row.
    for (int32_t y = NextItem(); y >= First() && y <= Last(); y = NextItem()) {
        if (!PolygonRowInField(y, mField))
            continue;
        cRGBAPixel* row = mImage->Pixels() + int64_t(y) * mWidth + mX0;
        const bool covered = mPolygon->RowCoverage(y, mX0, count, coverage.data(), true, scratch);
        if (!mInvert) {
            if (!covered)
                continue;
            for (int32_t i = 0; i < count; ++i) {
                const float c = coverage[size_t(i)];
                if (c != 0.0f)
                    row[i] = ComposeOver(Weighted(colour, WeightOf(c)), row[i]);
            }
        } else if (covered) {
            for (int32_t i = 0; i < count; ++i) {
                const float c = coverage[size_t(i)];
                // Fully covered pixels stay untouched; coverage 0.25 applies the colour at weight
                // 192.
                if (c != 1.0f)
                    row[i] = ComposeOver(Weighted(colour, WeightOf(1.0f - c)), row[i]);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                // Composing over an all-zero pixel, or with an opaque colour, yields the colour
                // itself, so it is stored directly. An all-zero colour would change nothing and is
                // skipped.
                if (PixelWord(row[i]) == 0 || colour.a == 255)
                    row[i] = colour;
                else if (PixelWord(colour) != 0)
                    row[i] = ComposeOver(colour, row[i]);
            }
        }
    }
}

} // namespace nRender8
