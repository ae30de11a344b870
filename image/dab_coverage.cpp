/*
 * Builds up, adds, subtracts or raises 16-bit coverage under a painted dab or under the alpha of
 * an image. For a dab, the caller picks a kernel with GetDabCoverageKernel and hands it to
 * RunDabCoverageKernel, which trims the rectangle to the coverage and calls it. The scalar kernels
 * here then settle the final rectangle with PrepareDabRect and pass a per-pixel rule to a shared
 * loop. Image kernels come from GetImageCoverageKernel and do their own bounds work in
 * PrepareImageRect. Two pieces of state outlive a call: the response table, which callers fill
 * through DabResponseTable, and the paint random sequence, whose draws depend on the order in
 * which pixels are visited.
 */
#include "image/dab_coverage.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/system_info.h"
#include "image/internal/kernel_rect.h"
#include "image/internal/paint_kernels_sse.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nKernelRect::cDabRect;
using nKernelRect::FixedOpacity;
using nKernelRect::PrepareDabRect;

// Indexed by the high byte of a dab value; each entry is the share of the remaining coverage to
// add. It starts as zeros, so TableKernel adds nothing until the table is filled.
float gResponseTable[256] = {};

// Takes one draw per call and keeps its low byte, 0 to 255. An extra or missing call shifts the
// draws that later pixels get.
inline uint32_t RandomByte() {
    return uint32_t(DrawPaintRandom()) & 0xFF;
}

// v / 255 to the nearest integer without a division: v = 1000 gives x = 1128, then (1128 + 4) >> 8
// = 4, where 1000 / 255 is 3.92.
inline uint32_t Div255Unsigned(uint32_t v) {
    uint32_t x = v + 128;
    return (x + (x >> 8)) >> 8;
}

// The argument is signed and wide so that a difference below zero arrives as a negative and is
// pinned to 0; narrowed directly, -1 would wrap to 65535.
inline uint16_t ClampCoverage(int64_t c) {
    return uint16_t(std::clamp<int64_t>(c, 0, 65535));
}

// Coverage plus a truncated increment, kept to 0-65535; an increment that is not a number changes nothing (an
// out-of-range opacity or table entry must not turn into an undefined integer conversion).
inline uint16_t AddTruncated(uint32_t c, double add) {
    // NaN is the one value that differs from itself. It has to be caught before the clamp, which
    // would let it through to the integer conversion.
    if (!(add == add))
        return uint16_t(c);
    // The clamp bounds do not alter the result: from any c, adding 65536 already passes 65535 and
    // subtracting it already passes 0. Truncation is towards zero, so an increment of 0.9 or -0.9
    // leaves the coverage as it was.
    return ClampCoverage(int64_t(c) + int64_t(std::clamp(std::trunc(add), -65536.0, 65536.0)));
}

// Interpolates along both rows by u and then between them by v, in 256ths. With a = 100, b = 200
// and u = 128, n is 100 + (12800 >> 8) = 150. It reads column j + 1 and the row below even when u
// and v are 0, so the mask needs one more column and row than the rectangle covers.
inline int32_t Bilinear(const uint16_t* row, const uint16_t* below, int32_t j, int32_t u, int32_t v) {
    const int32_t a = row[j], b = row[j + 1], c = below[j], d = below[j + 1];
    const int32_t n = a + ((u * (b - a)) >> 8);
    const int32_t m = c + ((u * (d - c)) >> 8);
    return n + ((v * (m - n)) >> 8);
}

// Runs rule(m, coverage, paper) over the rectangle; m is the dab value, paper is 255 without a paper mask.
template <bool kSubPixel, class tRule>
void ForEachCoveragePixel(const cMask16Block& mask, const cDabTarget& target, const cDabRect& rect, tRule rule) {
    const int32_t u = rect.mU, v = rect.mV;
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        // Without sub-pixel sampling the row below is not requested, as it may lie past the end of
        // the mask.
        const uint16_t* below = kSubPixel ? mask.Row(rect.mMaskY + i + 1) + rect.mMaskX : row;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        const uint8_t* paper = rect.mPaper ? target.mPaper->Row(rect.mY + i) + rect.mX : nullptr;
        for (int32_t j = 0; j < rect.mWidth; ++j) {
            const int32_t m = kSubPixel ? Bilinear(row, below, j, u, v) : row[j];
            // Pixels with a dab value of 0 never reach the rule. The random rules therefore make
            // no draw for them, and the sequence advances only under the dab itself.
            if (m != 0)
                cov[j] = rule(uint32_t(m), uint32_t(cov[j]), paper ? uint32_t(paper[j]) : 255u);
        }
    }
}

// Moves the coverage towards 65535 by a share of what is left, so repeated dabs approach full
// coverage without passing it. At opacity 0.5 a full dab value takes 0 to about 32767, and a
// second one to about 49151.
void BuildUpKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
                   int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    // Written as a negated comparison so that a NaN opacity is turned away along with zero and
    // negative ones.
    if (!(opacity > 0.0) || !PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    if (rect.mPaper) {
        // The constant is 1 / (65535 x 255), which brings the product of dab value and paper byte
        // back to the range 0 to 1.
        const float k = float(opacity * 5.98393e-8f);
        ForEachCoveragePixel<true>(mask, target, rect, [k](uint32_t m, uint32_t c, uint32_t p) {
            // m * p is at most 65535 x 255 = 16711425, below 2^24, so the float holds it exactly.
            const float s = float(m * p) * k;
            return AddTruncated(c, double(s) * double(65535 - c));
        });
    } else {
        const float k = float(opacity * 1.5259022e-5f);
        ForEachCoveragePixel<true>(mask, target, rect, [k](uint32_t m, uint32_t c, uint32_t) {
            return AddTruncated(c, float(m) * k * float(65535 - c));
        });
    }
}

// Adds the dab value times the opacity, whatever coverage is already there, and saturates at
// 65535. The rule ignores the paper mask.
void AddKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
               int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        return;
    // d counts in 1/32768ths: d = 16384 and m = 40000 add 20000. Being 64-bit, it keeps the
    // product and the sum from wrapping before the minimum is taken.
    const uint64_t d = FixedOpacity(opacity, 32768.0);
    ForEachCoveragePixel<false>(mask, target, rect, [d](uint32_t m, uint32_t c, uint32_t) {
        return uint16_t(std::min<uint64_t>(d * m / 32768 + c, 65535));
    });
}

void SubtractKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                    double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        return;
    // Here the scale is 4096, matched by the shift of 12 in the rule; the two must change
    // together. With d = 2048 and m = 40000 the rule takes off 20000, and a coverage of 15000
    // stops at 0.
    const uint64_t d = FixedOpacity(opacity, 4096.0);
    ForEachCoveragePixel<false>(mask, target, rect, [d](uint32_t m, uint32_t c, uint32_t) {
        return ClampCoverage(int64_t(c) - int64_t((d * m) >> 12));
    });
}

// Keeps the larger of the coverage and the scaled dab value, so it never lowers a pixel, and
// laying the same dab twice changes nothing more.
void MaximumKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
                   int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        return;
    const uint64_t d = FixedOpacity(opacity, 32768.0);
    ForEachCoveragePixel<false>(mask, target, rect, [d](uint32_t m, uint32_t c, uint32_t) {
        return uint16_t(std::min<uint64_t>(std::max<uint64_t>(c, (d * m) >> 15), 65535));
    });
}

void RandomAddKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                     double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        return;
    const uint64_t d = FixedOpacity(opacity, 32768.0);
    const bool paper = rect.mPaper;
    // The paper-scaled value may be 0 where the mask is not; then no draw is made. A row is worked in pieces: the
    // piece's values first, then its draws at once in the same order, then the coverage.
    constexpr int32_t kPiece = 256;
    uint32_t values[kPiece];
    // One more than a piece can use: the pass below reads the next draw before it knows the pixel needs one.
    int32_t draws[kPiece + 1];
    for (int32_t i = 0; i < rect.mHeight; ++i) {
        const uint16_t* row = mask.Row(rect.mMaskY + i) + rect.mMaskX;
        uint16_t* cov = target.mCoverage->Row(rect.mY + i) + rect.mX;
        const uint8_t* paperRow = paper ? target.mPaper->Row(rect.mY + i) + rect.mX : nullptr;
        for (int32_t start = 0; start < rect.mWidth; start += kPiece) {
            const int32_t count = std::min(kPiece, rect.mWidth - start);
            int32_t needed = 0;
            for (int32_t j = 0; j < count; ++j) {
                const int32_t at = start + j;
                values[j] = paper ? Div255Unsigned(uint32_t(row[at]) * paperRow[at]) : row[at];
                needed += values[j] != 0 ? 1 : 0;
            }
            DrawPaintRandoms(draws, needed);
            // Pixels of value 0 after the last one that needs a draw still read draws[next], with
            // next equal to needed. This gives them a defined value to read.
            draws[needed] = 0;
            // Whether a pixel takes its share is a coin toss: chosen by a mask, as a branch would be mispredicted
            // half the time. A pixel that does not take it adds 0, as does one of value 0 (which draws nothing).
            for (int32_t j = 0, next = 0; j < count; ++j) {
                const uint32_t g = values[j];
                const uint32_t draw = uint32_t(draws[next]) & 0xFF;
                // Only a pixel with a value uses up its draw; one of value 0 leaves the same draw
                // for the next pixel.
                next += int32_t(g != 0);
                // All ones when the high byte of the value reaches the draw, otherwise 0. A value
                // of 32768 has high byte 128 and passes for draws 0 to 128, while 65535 passes for
                // every draw.
                const uint64_t take = uint64_t(0) - uint64_t((g >> 8) >= draw);
                const uint64_t share = ((d * g) >> 15) & take;
                cov[start + j] = uint16_t(std::min<uint64_t>(cov[start + j] + share, 65535));
            }
        }
    }
}

// A pixel loses its scaled dab value only when the value's high byte is at least the random byte,
// so strong parts of the dab are hit more often as well as harder. Each pixel with a non-zero dab
// value uses one draw, whether or not it changes.
void RandomSubtractKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                          double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, false, rect))
        return;
    const uint64_t d = FixedOpacity(opacity, 32768.0);
    ForEachCoveragePixel<false>(mask, target, rect, [d](uint32_t m, uint32_t c, uint32_t) {
        if ((m >> 8) < RandomByte())
            return uint16_t(c);
        return ClampCoverage(int64_t(c) - int64_t((d * m) >> 15));
    });
}

// Whether every entry of the response table is a number from 0 to 1.
bool IsResponseTableInUnitRange() {
    // The negated test also fails for a NaN entry, which sends TableKernel to its general rule,
    // where AddTruncated leaves the coverage unchanged for such an entry.
    for (const float entry : gResponseTable)
        if (!(entry >= 0.0f && entry <= 1.0f))
            return false;
    return true;
}

// The last parameter is unnamed because the opacity plays no part: the strength comes wholly from
// the response table. The parameter stays so that the signature fits tDabCoverageKernel.
void TableKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x, double y,
                 int32_t width, int32_t height, double) {
    cDabRect rect;
    if (!PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    const bool paper = rect.mPaper;
    if (!paper && IsResponseTableInUnitRange()) {
        // With entries from 0 to 1 the increment is at most 65535 - c, so the sum stays in 16 bits without the guards
        // of the general rule, and the float product truncates as the general rule truncates it.
        ForEachCoveragePixel<true>(mask, target, rect, [](uint32_t m, uint32_t c, uint32_t) {
            return uint16_t(c + uint32_t(float(65535 - c) * gResponseTable[m >> 8]));
        });
        return;
    }
    ForEachCoveragePixel<true>(mask, target, rect, [paper](uint32_t m, uint32_t c, uint32_t p) {
        // The paper scales the table index, not the increment, so its effect follows the curve of
        // the table. Both factors are bytes, which keeps the index within 0 to 255.
        const uint32_t index = paper ? Div255Unsigned(p * (m >> 8)) : (m >> 8);
        return AddTruncated(c, float(65535 - c) * gResponseTable[index]);
    });
}

// Build-up with each pixel's increment also scaled by a random byte over 255, so a draw of 0 adds
// nothing and one of 255 adds the whole share.
void RandomBuildUpKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                         double y, int32_t width, int32_t height, double opacity) {
    cDabRect rect;
    if (!(opacity > 0.0) || !PrepareDabRect(mask, maskX, maskY, target, x, y, width, height, true, rect))
        return;
    if (rect.mPaper) {
        // One more factor of 1 / 255 than in the branch without paper, for the paper byte in the
        // product.
        const float k = float(opacity * 2.3466393e-10f);
        ForEachCoveragePixel<true>(mask, target, rect, [k](uint32_t m, uint32_t c, uint32_t p) {
            const double r = RandomByte();
            return AddTruncated(c, double(m) * double(p) * r * double(k) * double(65535 - c));
        });
    } else {
        const float k = float(opacity * 5.98393e-8f);
        ForEachCoveragePixel<true>(mask, target, rect, [k](uint32_t m, uint32_t c, uint32_t) {
            const float r = float(RandomByte());
            return AddTruncated(c, float(65535 - c) * (float(m) * r * k));
        });
    }
}

// The image rectangle, cut so that every read stays inside the image and every write inside the coverage.
bool PrepareImageRect(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target, int32_t x,
                      int32_t y, double opacity, int32_t& width, int32_t& height, bool& paper) {
    // A negative start is refused, not shifted as RunDabCoverageKernel does for dabs, so callers
    // must pass starts that are already inside.
    const cMask16Block* coverage = target.mCoverage;
    if (!coverage || !coverage->HasSamples() || !image.HasPixels() || imageX < 0 || imageY < 0 || x < 0 || y < 0 ||
        !std::isfinite(opacity))
        return false;
    // The differences are taken in 64 bits. A start past the right edge gives a width of 0 or
    // less, which the return value reports as nothing to do.
    width = int32_t(std::min<int64_t>({width, int64_t(image.Width()) - imageX, int64_t(coverage->mWidth) - x}));
    height = int32_t(std::min<int64_t>({height, int64_t(image.Height()) - imageY, int64_t(coverage->mHeight) - y}));
    // A paper mask that does not fit the coverage is treated as absent: its width must match
    // exactly, while its height may be larger.
    paper = target.mPaper && target.mPaper->HasSamples() && target.mPaper->mWidth == coverage->mWidth &&
            target.mPaper->mHeight >= coverage->mHeight;
    return width > 0 && height > 0;
}

// Runs rule(a, coverage, paper) over the rectangle for every pixel; paper is 255 without a paper mask.
template <class tRule>
void ForEachImagePixel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target, int32_t x,
                       int32_t y, int32_t width, int32_t height, bool paper, tRule rule) {
    for (int32_t i = 0; i < height; ++i) {
        const cRGBAPixel* src = image.Row(imageY + i) + imageX;
        uint16_t* cov = target.mCoverage->Row(y + i) + x;
        const uint8_t* paperRow = paper ? target.mPaper->Row(y + i) + x : nullptr;
        for (int32_t j = 0; j < width; ++j)
            cov[j] = rule(uint32_t(src[j].a), uint32_t(cov[j]), paperRow ? uint32_t(paperRow[j]) : 255u);
    }
}

// Takes off the alpha times the opacity. The factor 257 widens a byte to 16 bits, 255 to 65535; at
// opacity 0.5 an alpha of 128 takes off 16448. The paper flag is computed but not used, as the
// loop is told false.
void ImageSubtractKernel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target, int32_t x,
                         int32_t y, int32_t width, int32_t height, double opacity) {
    bool paper = false;
    if (!PrepareImageRect(image, imageX, imageY, target, x, y, opacity, width, height, paper))
        return;
    ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, false,
                      [opacity](uint32_t a, uint32_t c, uint32_t) {
                          if (a == 0)
                              return uint16_t(c);
                          return AddTruncated(c, -(opacity * 257.0 * a));
                      });
}

void ImageMaximumKernel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target, int32_t x,
                        int32_t y, int32_t width, int32_t height, double opacity) {
    bool paper = false;
    if (!PrepareImageRect(image, imageX, imageY, target, x, y, opacity, width, height, paper))
        return;
    // The opacity in 1/256ths, applied to the alpha byte before widening: h = 128 and a = 255 give
    // 32640 >> 8 = 127, and 127 x 257 = 32639.
    const uint64_t h = FixedOpacity(opacity, 256.0);
    if (paper) {
        ForEachImagePixel(
            image, imageX, imageY, target, x, y, width, height, true, [h](uint32_t a, uint32_t c, uint32_t p) {
                if (a == 0)
                    return uint16_t(c);
                const uint64_t v = ((h * a) >> 8) * 257;
                const uint64_t x255 = v * p + 128;
                return uint16_t(std::min<uint64_t>(std::max<uint64_t>(c, (x255 + (x255 >> 8)) >> 8), 65535));
            });
    } else if (opacity >= 1.0) {
        ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, false,
                          [](uint32_t a, uint32_t c, uint32_t) { return uint16_t(std::max(c, a * 257)); });
    } else {
        ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, false,
                          [h](uint32_t a, uint32_t c, uint32_t) {
                              return a == 0 ? uint16_t(c) : uint16_t(std::max<uint64_t>(c, ((h * a) >> 8) * 257));
                          });
    }
}

void ImageBuildUpKernel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cDabTarget& target, int32_t x,
                        int32_t y, int32_t width, int32_t height, double opacity) {
    bool paper = false;
    if (!PrepareImageRect(image, imageX, imageY, target, x, y, opacity, width, height, paper))
        return;
    if (paper) {
        // 65025 is 255 x 255, the largest product of an alpha and a paper byte.
        const double k = 1.0 / 65025.0;
        ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, true,
                          [opacity, k](uint32_t a, uint32_t c, uint32_t p) {
                              if (a == 0)
                                  return uint16_t(c);
                              return AddTruncated(c, opacity * k * double(a * p) * double(65535 - c));
                          });
    } else if (opacity >= 1.0) {
        ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, false,
                          [](uint32_t a, uint32_t c, uint32_t) {
                              // An opaque pixel gives 65535 by the formula below as well; this
                              // saves the multiplication and division.
                              if (a == 255)
                                  return uint16_t(65535);
                              // Multiplies before dividing, so the fraction is lost only at the
                              // end: c = 25535 and a = 51 give 40000 x 51 / 255 = 8000, hence
                              // 33535. The product stays far within 32 bits.
                              return uint16_t(c + (65535 - c) * a / 255);
                          });
    } else {
        ForEachImagePixel(image, imageX, imageY, target, x, y, width, height, false,
                          [opacity](uint32_t a, uint32_t c, uint32_t) {
                              if (a == 0)
                                  return uint16_t(c);
                              return AddTruncated(c, opacity / 255.0 * a * double(65535 - c));
                          });
    }
}

} // namespace

// Subtracting (2) and random subtracting (5) always run the scalar code. Mode 4 follows the relief
// switch: off, it is the random add; on, it is the same kernel as mode 7. Any unlisted mode builds
// up.
tDabCoverageKernel GetDabCoverageKernel(int32_t dabMode) {
    const bool vector = nOS::UseSSE() && nPaintVector::HasDabCoverageTwins();
    switch (dabMode) {
    case 1:
        return vector ? &nPaintVector::AddDabKernel : &AddKernel;
    case 2:
        return &SubtractKernel;
    case 3:
        return vector ? &nPaintVector::MaximumDabKernel : &MaximumKernel;
    case 4:
        if (!IsReliefSwitchOn())
            return &RandomAddKernel;
        return vector ? &nPaintVector::RandomBuildUpDabKernel : &RandomBuildUpKernel;
    case 5:
        return &RandomSubtractKernel;
    case 6:
        return vector ? &nPaintVector::TableDabKernel : &TableKernel;
    case 7:
        return vector ? &nPaintVector::RandomBuildUpDabKernel : &RandomBuildUpKernel;
    default:
        return vector ? &nPaintVector::BuildUpDabKernel : &BuildUpKernel;
    }
}

void RunDabCoverageKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                          double y, int32_t width, int32_t height, double opacity, tDabCoverageKernel kernel) {
    // Positions that are not finite or lie beyond 1e9 are dropped here, before the conversions to
    // integer below, which would be undefined for NaN or huge values.
    const cMask16Block* coverage = target.mCoverage;
    if (!kernel || !coverage || !coverage->HasSamples() || !std::isfinite(x) || !std::isfinite(y) ||
        std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
        return;
    const int64_t ix = int64_t(x);
    const int64_t iy = int64_t(y);
    int64_t w = width;
    int64_t h = height;
    // The right and bottom cuts must come before the left and top ones, as they measure from the
    // untrimmed ix. With a coverage 100 wide, x = -3 and w = 200, w becomes 103 here and 100
    // below; in the reverse order it would end at 103.
    if (ix + w > coverage->mWidth) {
        if (ix >= coverage->mWidth)
            return;
        w = coverage->mWidth - ix;
    }
    if (iy + h > coverage->mHeight) {
        if (iy >= coverage->mHeight)
            return;
        h = coverage->mHeight - iy;
    }
    int64_t mx = maskX;
    int64_t my = maskY;
    if (x < 0.0) {
        // ix is negative or 0 here, so this moves the mask start right by the columns that fall
        // off the left and shortens the run by as many: x = -3 and w = 10 leave w = 7.
        mx -= ix;
        w += ix;
        x = 0.0;
    }
    if (y < 0.0) {
        my -= iy;
        h += iy;
        y = 0.0;
    }
    // mx and my only grow above, by up to 1e9, so the upper limit is the one to test before
    // narrowing. A rectangle trimmed to nothing ends here without a call.
    if (w > 0 && h > 0 && mx <= INT32_MAX && my <= INT32_MAX)
        kernel(mask, int32_t(mx), int32_t(my), target, x, y, int32_t(w), int32_t(h), opacity);
}

// Any kind other than 2 and 3 gets the build-up. The kernels check their own bounds, so they are
// called directly.
tImageCoverageKernel GetImageCoverageKernel(int32_t kind) {
    switch (kind) {
    case 2:
        return &ImageSubtractKernel;
    case 3:
        return &ImageMaximumKernel;
    default:
        return &ImageBuildUpKernel;
    }
}

// Hands out the live table of 256 entries, not a copy. TableKernel tests the entries' range again
// on each run without paper, so a changed table needs no further step.
float* DabResponseTable() {
    return gResponseTable;
}
