#include "image/tool_span.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "foundation/system_info.h"
#include "image/filter_modes.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/kernel_rect.h"
#include "image/internal/paint_kernels_sse.h"
#include "image/internal/tool_span_rows.h"
#include "image/mask_block.h"

namespace {

using nBlendArithmetic::Blend255;
using nBlendArithmetic::Div255;
using nBlendArithmetic::IsZero;

// Each offset is one word (x in the low half, y in the high half), so a reader on another thread never pairs the x
// of one offset with the y of another.
std::atomic<uint64_t> gHealingOffset{0};
std::atomic<uint64_t> gPantographOffset{0};

uint64_t PackOffset(int32_t x, int32_t y) {
    return uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32);
}

void UnpackOffset(uint64_t packed, int32_t* x, int32_t* y) {
    *x = int32_t(uint32_t(packed));
    *y = int32_t(uint32_t(packed >> 32));
}

inline int32_t RandomLevel() {
    return DrawPaintRandom() & 0xFF;
}

// The coverage's weight through the opacity table: its high byte, or the table's entry for it.
inline int32_t TableWeight(const uint8_t* table, uint32_t c) {
    return table ? table[c >> 8] : int32_t(c >> 8);
}

// Weight with the stencil applied after the table.
inline int32_t WeightStencilAfter(const uint8_t* table, uint32_t c, const uint8_t* stencil, int32_t j) {
    const int32_t w = TableWeight(table, c);
    return stencil ? Div255(stencil[j] * w) : w;
}

// Coverage scaled by the stencil before the table (a 16-bit value).
inline uint32_t CoverageStencilBefore(uint32_t c, const uint8_t* stencil, int32_t j) {
    if (!stencil)
        return c;
    const uint32_t x = stencil[j] * c + 128;
    return (x + (x >> 8)) >> 8;
}

inline cRGBAPixel Pixel(int32_t b, int32_t g, int32_t r, int32_t a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// blend255 on all four bytes.
inline cRGBAPixel BlendPixel(cRGBAPixel from, cRGBAPixel to, int32_t w) {
    return Pixel(Blend255(from.b, to.b, w), Blend255(from.g, to.g, w), Blend255(from.r, to.r, w),
                 Blend255(from.a, to.a, w));
}

inline cRGBAPixel ReadColour(const cRGBAPixel* colour) {
    return colour ? *colour : cRGBAPixel{0, 0, 0, 0};
}

using nToolSpanRows::CoversCanvas;
using nToolSpanRows::cSpan;
using nToolSpanRows::cSpanRow;
using nToolSpanRows::ForEachRow;
using nToolSpanRows::PrepareSpan;

// The largest of a coverage (centre) and the raw coverage of its left, right, upper and lower neighbours in the
// mask; a missing column is left out, and a missing row is stood in for by the pixel's own row.
uint32_t NeighbourhoodCoverage(const cMask16Block& mask, int32_t maskX, int32_t maskY, uint32_t centre) {
    const uint16_t* row = mask.Row(maskY);
    const uint16_t* above = maskY > 0 ? mask.Row(maskY - 1) : row;
    const uint16_t* below = maskY < mask.mHeight - 1 ? mask.Row(maskY + 1) : row;
    uint32_t m = std::max<uint32_t>({centre, above[maskX], below[maskX]});
    if (maskX > 0)
        m = std::max<uint32_t>(m, row[maskX - 1]);
    if (maskX < mask.mWidth - 1)
        m = std::max<uint32_t>(m, row[maskX + 1]);
    return m;
}

// The paper's relief at a canvas position raises the colour toward white (a hollow) or toward black (a ridge);
// both directions raise its alpha.
cRGBAPixel PaperRelief(cRGBAPixel colour, const cMask8Block* paper, int32_t x, int32_t y) {
    if (!paper || !paper->HasSamples() || paper->mWidth < 2 || paper->mHeight < 2)
        return colour;
    const int32_t px = std::min(x, paper->mWidth - 2);
    const int32_t py = std::min(y, paper->mHeight - 2);
    const uint8_t* row = paper->Row(py);
    const int32_t t = 2 * row[px] - paper->Row(py + 1)[px] - row[px + 1];
    if (t == 0)
        return colour;
    if (t < 0) {
        const int32_t v = std::min(-4 * t, 255);
        auto up = [v](int32_t c) { return c + (((255 - c) * v) >> 8); };
        return Pixel(up(colour.b), up(colour.g), up(colour.r), up(colour.a));
    }
    const int32_t v = std::min(4 * t, 255);
    auto down = [v](int32_t c) { return c + ((-(c * v)) >> 8); };
    return Pixel(down(colour.b), down(colour.g), down(colour.r), colour.a + (((255 - colour.a) * v) >> 8));
}

// The common case of modes 0 and 45 (one colour, no relief): the loop is made once for each combination of
// stencil and table so that its body has no tests but the weight's.
template <bool kStencil, bool kTable>
void FlatColourRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint16_t* coverage, const uint8_t* stencil,
                   const uint8_t* table, int32_t width, cRGBAPixel k) {
    for (int32_t j = 0; j < width; ++j) {
        const uint32_t c = coverage[j];
        int32_t w = kTable ? table[c >> 8] : int32_t(c >> 8);
        if (kStencil)
            w = Div255(stencil[j] * w);
        if (c == 0 || w == 0)
            destination[j] = source[j];
        else if (w == 255)
            destination[j] = k;
        else
            destination[j] = BlendPixel(source[j], k, w);
    }
}

// True when the weight table maps every coverage byte to itself (a stroke at full opacity): the rows then take the
// coverage's high byte as it is and skip the look-ups, which gives the same weights.
bool IsIdentityTable(const uint8_t* table) {
    static const auto identity = [] {
        std::array<uint8_t, 256> bytes{};
        for (int32_t i = 0; i < 256; ++i)
            bytes[size_t(i)] = uint8_t(i);
        return bytes;
    }();
    return std::memcmp(table, identity.data(), identity.size()) == 0;
}

// Modes 0 and 45: the colour (or the ramp colour of the neighbourhood) mixed over the source by the weight.
template <bool kRelief>
void ColourKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                  int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    const cRGBAPixel k = ReadColour(context.mColour);
    const cMask8Block* paper = kRelief ? context.mDab.mPaper : nullptr;
    if (!span.mRamp && !(kRelief && paper)) {
        const bool stencil = span.mStencil != nullptr;
        const uint8_t* rowTable = table != nullptr && IsIdentityTable(table) ? nullptr : table;
        const nPaintVector::tFlatColourRow run =
            nOS::UseSSE() ? nPaintVector::GetFlatColourRow(stencil, rowTable != nullptr)
            : stencil     ? (rowTable ? &FlatColourRow<true, true> : &FlatColourRow<true, false>)
                          : (rowTable ? &FlatColourRow<false, true> : &FlatColourRow<false, false>);
        ForEachRow(span, [&](const cSpanRow& row) {
            run(row.mSource, row.mDestination, row.mCoverage, row.mStencil, rowTable, span.mWidth, k);
        });
        return;
    }
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? WeightStencilAfter(table, c, row.mStencil, j) : 0;
            if (w == 0) {
                row.mDestination[j] = row.mSource[j];
                continue;
            }
            cRGBAPixel colour =
                span.mRamp ? span.mRamp[NeighbourhoodCoverage(mask, span.mMaskX + j, row.mMaskRow, c) >> 8] : k;
            if (kRelief)
                colour = PaperRelief(colour, paper, span.mX + j, row.mCanvasRow);
            row.mDestination[j] = w == 255 ? colour : BlendPixel(row.mSource[j], colour, w);
        }
    });
}

// Mode -1: the colour mixed straight into the destination; uncovered pixels are not written.
void DirectColourKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                        int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    const cRGBAPixel k = ReadColour(context.mColour);
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            if (c == 0)
                continue;
            const int32_t w = TableWeight(table, c);
            cRGBAPixel& d = row.mDestination[j];
            if (w == 255) {
                d = k;
                continue;
            }
            d = Pixel(Blend255(d.b, k.b, w), Blend255(d.g, k.g, w), Blend255(d.r, k.r, w),
                      d.a + Div255((255 - d.a) * w));
        }
    });
}

// Mode 1: the spare image mixed over the source; without a spare image the whole call paints as mode 0.
void MergeKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                 int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    if (!CoversCanvas(context.mSpare, context)) {
        GetToolSpanKernel(0)(mask, maskX, maskY, x, y, width, height, context, table);
        return;
    }
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        const cRGBAPixel* spare = context.mSpare->Row(row.mCanvasRow) + span.mX;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? WeightStencilAfter(table, c, row.mStencil, j) : 0;
            row.mDestination[j] = BlendPixel(row.mSource[j], spare[j], w);
        }
    });
}

// What a covered-pixel rule reads besides its pixel: the span, the opacity table and the two pen colours.
struct cRuleInputs {
    const cSpan& mSpan;
    const uint8_t* mTable;
    cRGBAPixel mColour;
    cRGBAPixel mSecondColour;
};

// The kernel of a mode whose uncovered pixels show the source: tRule::Apply(in, source, destination, coverage, j,
// row) writes every covered pixel (a static member, so the row loop inlines it).
template <class tRule>
void CoveredKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                   int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    const cRuleInputs in{span, table, ReadColour(context.mColour), ReadColour(context.mSecondColour)};
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            if (c == 0)
                row.mDestination[j] = row.mSource[j];
            else
                tRule::Apply(in, row.mSource[j], row.mDestination[j], c, j, row);
        }
    });
}

// Mode 2: paints only into the transparent part of the source.
struct cBehindRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        if (s.a == 255) {
            d = s;
            return;
        }
        int32_t u = 255 - s.a;
        if (row.mStencil)
            u = Div255(row.mStencil[j] * u);
        const int32_t v = Div255(TableWeight(in.mTable, c) * u);
        const cRGBAPixel colour = in.mSpan.mRamp ? in.mSpan.mRamp[c >> 8] : in.mColour;
        d = Pixel(s.b + Div255(v * colour.b), s.g + Div255(v * colour.g), s.r + Div255(v * colour.r), s.a + v);
    }
};

// Mode 3: adds light in proportion to the source alpha, capped at it. The alpha byte is not written.
struct cLightRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = TableWeight(in.mTable, CoverageStencilBefore(c, row.mStencil, j));
        if (w == 0) {
            d = s;
            return;
        }
        const int32_t t = (s.a * w) >> 8;
        d.b = uint8_t(std::min(s.b + t, int32_t(s.a)));
        d.g = uint8_t(std::min(s.g + t, int32_t(s.a)));
        d.r = uint8_t(std::min(s.r + t, int32_t(s.a)));
    }
};

// Mode 4: takes light away in proportion to the destination alpha. The alpha byte is not written.
struct cShadeRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = TableWeight(in.mTable, CoverageStencilBefore(c, row.mStencil, j));
        if (d.a == 0 || w == 0) {
            d = s;
            return;
        }
        const int32_t u = (d.a * w) >> 8;
        d.b = uint8_t(std::max(s.b - u, 0));
        d.g = uint8_t(std::max(s.g - u, 0));
        d.r = uint8_t(std::max(s.r - u, 0));
    }
};

// Mode 5: full-strength colour scattered with a probability set by the weight; one draw per covered pixel.
struct cNoiseRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t r = RandomLevel();
        if (TableWeight(in.mTable, c) < r) {
            d = s;
            return;
        }
        const cRGBAPixel colour = in.mSpan.mRamp ? in.mSpan.mRamp[c >> 8] : in.mColour;
        const int32_t stencil = row.mStencil ? row.mStencil[j] : 255;
        d = stencil == 255 ? colour : stencil == 0 ? s : BlendPixel(s, colour, stencil);
    }
};

// Mode 6: scales the source toward transparent.
struct cEraseRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        constexpr double kInverse65025 = 1.5378700499807768e-05;
        if (s.a == 0) {
            d = s;
            return;
        }
        const int32_t w = TableWeight(in.mTable, c);
        int32_t h;
        if (!row.mStencil) {
            h = 255 - w;
        } else {
            const double keep = 1.0 - double(w * row.mStencil[j]) * kInverse65025;
            h = keep == 1.0 ? 255 : int32_t(std::max(keep, 0.0) * 255.0);
        }
        if (h == 255) {
            d = s;
        } else if (h == 0) {
            d = cRGBAPixel{0, 0, 0, 0};
        } else {
            d = Pixel(Div255(s.b * h), Div255(s.g * h), Div255(s.r * h), Div255(s.a * h));
        }
    }
};

// Mode 21: adds the colour, saturating.
struct cAddRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const uint32_t scaled = CoverageStencilBefore(c, row.mStencil, j);
        const int32_t w = TableWeight(in.mTable, scaled);
        if (w == 0) {
            d = s;
            return;
        }
        const cRGBAPixel colour =
            in.mSpan.mRamp
                ? in.mSpan.mRamp[NeighbourhoodCoverage(*in.mSpan.mMask, in.mSpan.mMaskX + j, row.mMaskRow, scaled) >> 8]
                : in.mColour;
        auto add = [w](int32_t a, int32_t b) { return std::min(a + Div255(b * w), 255); };
        d = Pixel(add(s.b, colour.b), add(s.g, colour.g), add(s.r, colour.r), add(s.a, colour.a));
    }
};

// Mode 22: subtracts the colour's complement in proportion to the source alpha. The alpha byte is not written.
struct cSubRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = TableWeight(in.mTable, CoverageStencilBefore(c, row.mStencil, j));
        if (w == 0) {
            d = s;
            return;
        }
        const int32_t o = Div255(s.a * w);
        auto sub = [o](int32_t a, int32_t colour) { return std::max(a - Div255((255 - colour) * o), 0); };
        d.b = uint8_t(sub(s.b, in.mColour.b));
        d.g = uint8_t(sub(s.g, in.mColour.g));
        d.r = uint8_t(sub(s.r, in.mColour.r));
    }
};

// Mode 23: pulls the destination back toward the source; uncovered pixels are not written.
void RestoreSpanKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                       int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            const int32_t w = c ? WeightStencilAfter(table, c, row.mStencil, j) : 0;
            if (w != 0)
                row.mDestination[j] = w == 255 ? row.mSource[j] : BlendPixel(row.mDestination[j], row.mSource[j], w);
        }
    });
}

constexpr float kFloatInverse65025 = 1.0f / 65025.0f;

// Modes 24 and 25: the colour (or the ramp colour at the weight) applied to the colour bytes inside the source alpha;
// tOp::Full(c, alpha, colour) gives a byte at weight 255, tOp::Part(c, alpha, colour, f) one at weight f * 65025.
template <class tOp> struct cAlphaBoundRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = WeightStencilAfter(in.mTable, c, row.mStencil, j);
        if (s.a == 0 || w == 0) {
            d = s;
            return;
        }
        const cRGBAPixel colour = in.mSpan.mRamp ? in.mSpan.mRamp[w] : in.mColour;
        if (w == 255) {
            d = Pixel(tOp::Full(s.b, s.a, colour.b), tOp::Full(s.g, s.a, colour.g), tOp::Full(s.r, s.a, colour.r), s.a);
            return;
        }
        const float f = float(w) * kFloatInverse65025;
        d = Pixel(tOp::Part(s.b, s.a, colour.b, f), tOp::Part(s.g, s.a, colour.g, f), tOp::Part(s.r, s.a, colour.r, f),
                  s.a);
    }
};

// Mode 24: multiplies by the colour.
struct cMultiplyOp {
    static int32_t Full(int32_t c, int32_t, int32_t colour) { return Div255(c * colour); }
    static int32_t Part(int32_t c, int32_t, int32_t colour, float f) {
        return c + int32_t(float((colour - 255) * c) * f);
    }
};

// Mode 25: screens with the colour.
struct cScreenOp {
    static int32_t Full(int32_t c, int32_t alpha, int32_t colour) { return Blend255(c, alpha, colour); }
    static int32_t Part(int32_t c, int32_t alpha, int32_t colour, float f) {
        return c + int32_t(float((alpha - c) * colour) * f);
    }
};

// Mode 38: the weighted colour laid over the source, the larger alpha kept.
struct cDiffRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = TableWeight(in.mTable, CoverageStencilBefore(c, row.mStencil, j));
        const cRGBAPixel colour = in.mSpan.mRamp ? in.mSpan.mRamp[w] : in.mColour;
        const cRGBAPixel p =
            Pixel(Div255(colour.b * w), Div255(colour.g * w), Div255(colour.r * w), Div255(colour.a * w));
        if (p.a >= s.a) {
            d = p;
            return;
        }
        const int32_t f = ((s.a - p.a) << 8) / s.a;
        auto over = [f](int32_t top, int32_t under) { return std::min(top + ((under * f) >> 8), 255); };
        d = Pixel(over(p.b, s.b), over(p.g, s.g), over(p.r, s.r), over(p.a, s.a));
    }
};

// Mode 46: replaces pixels of the second colour (alpha not compared) by the first colour, keeping the alpha.
struct cReplaceColourRule {
    static void Apply(const cRuleInputs& in, cRGBAPixel s, cRGBAPixel& d, uint32_t c, int32_t j, const cSpanRow& row) {
        const int32_t w = WeightStencilAfter(in.mTable, c, row.mStencil, j);
        if (w == 0 || s.b != in.mSecondColour.b || s.g != in.mSecondColour.g || s.r != in.mSecondColour.r) {
            d = s;
            return;
        }
        d = w == 255 ? Pixel(in.mColour.b, in.mColour.g, in.mColour.r, s.a)
                     : Pixel(Blend255(s.b, in.mColour.b, w), Blend255(s.g, in.mColour.g, w),
                             Blend255(s.r, in.mColour.r, w), s.a);
    }
};

// Modes 18 and 36: copies the clone image shifted by the offset.
template <bool kHealing>
void CloneKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                 int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    const cRGBABlock* clone = context.GetCloneSource();
    cSpan span;
    if (!clone || !clone->HasPixels() || !PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    int32_t ox, oy;
    if (kHealing)
        GetHealingOffset(&ox, &oy);
    else
        GetPantographOffset(&ox, &oy);
    // The clone rectangle starts at (sx, sy); it is cut to the canvas and to the clone image, moving the
    // destination and the mask with it.
    auto clip = [](int32_t& maskPos, int32_t& pos, int32_t& length, int32_t offset, int32_t limit, int32_t& from) {
        int64_t start = int64_t(pos) - offset;
        if (start < 0) {
            length = int32_t(std::max<int64_t>(length + start, 0));
            maskPos = int32_t(maskPos - start);
            pos = int32_t(pos - start);
            start = 0;
        }
        if (length <= 0 || start >= limit)
            return false;
        length = int32_t(std::min<int64_t>(length, limit - start));
        from = int32_t(start);
        return true;
    };
    int32_t sx = 0, sy = 0;
    if (!clip(span.mMaskX, span.mX, span.mWidth, ox, std::min(context.mWidth, clone->mWidth), sx) ||
        !clip(span.mMaskY, span.mY, span.mHeight, oy, std::min(context.mHeight, clone->mHeight), sy))
        return;
    ForEachRow(span, [&](const cSpanRow& row) {
        const cRGBAPixel* from = clone->Row(sy + (row.mCanvasRow - span.mY)) + sx;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const uint32_t c = row.mCoverage[j];
            if (c == 0)
                continue;
            const int32_t w = WeightStencilAfter(table, c, row.mStencil, j);
            if (w == 0 && row.mStencil)
                continue;
            if (w == 255) {
                row.mDestination[j] = from[j];
                continue;
            }
            const cRGBAPixel s = row.mSource[j];
            auto toward = [w](int32_t a, int32_t b) {
                const int32_t t = w * (a - b) + 128;
                return a - ((t + (t >> 8)) >> 8);
            };
            row.mDestination[j] =
                Pixel(toward(s.b, from[j].b), toward(s.g, from[j].g), toward(s.r, from[j].r), toward(s.a, from[j].a));
        }
    });
}

using tRowOperation = void (*)(const cRGBAPixel*, cRGBAPixel*, const uint8_t*, int32_t, cRGBAPixel);

// Modes 41-44: one weight per pixel of a row (also where the coverage is 0), then the row operation.
template <tRowOperation kOperation>
void RowKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
               int32_t height, const cToolSpanContext& context, const uint8_t* table) {
    cSpan span;
    if (!PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    const cRGBAPixel k = ReadColour(context.mColour);
    constexpr int32_t kChunk = 256;
    uint8_t weights[kChunk];
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t start = 0; start < span.mWidth; start += kChunk) {
            const int32_t count = std::min(kChunk, span.mWidth - start);
            for (int32_t j = 0; j < count; ++j)
                weights[j] = uint8_t(WeightStencilAfter(table, row.mCoverage[start + j], row.mStencil, start + j));
            kOperation(row.mSource + start, row.mDestination + start, weights, count, k);
        }
    });
}

// Straight colour of a channel and its premultiplied form again. A channel above its alpha (not a valid
// premultiplied pixel) straightens to 255 rather than past a byte.
inline int32_t Straight(int32_t c, int32_t a) {
    return a == 0 ? 0 : a == 255 ? c : std::min(c * 255 / a, 255);
}
inline int32_t Premultiply(int32_t c, int32_t a) {
    return a == 0 ? 0 : a == 255 ? c : Div255(c * a);
}

// Darken (min) or lighten (max) of the straight colour with the colour, mixed over the source by the weight.
template <bool kLighten>
void ExtremeRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
                cRGBAPixel colour) {
    for (int32_t j = 0; j < count; ++j) {
        const cRGBAPixel s = source[j];
        const int32_t w = weights[j];
        if (w == 0 || IsZero(s)) {
            destination[j] = s;
            continue;
        }
        auto pick = [&s](int32_t c, int32_t k) {
            const int32_t e = Straight(c, s.a);
            return Premultiply(kLighten ? std::max(e, k) : std::min(e, k), s.a);
        };
        const cRGBAPixel f = Pixel(pick(s.b, colour.b), pick(s.g, colour.g), pick(s.r, colour.r), s.a);
        destination[j] = BlendPixel(s, f, w);
    }
}

} // namespace

void DodgeRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count, cRGBAPixel) {
    for (int32_t j = 0; j < count; ++j) {
        const cRGBAPixel s = source[j];
        const int32_t w = weights[j];
        if (w == 0 || IsZero(s)) {
            destination[j] = s;
        } else if (w == 255) {
            destination[j] = Pixel(s.a, s.a, s.a, s.a);
        } else {
            auto dodge = [&s, w](int32_t c) {
                return Premultiply(std::min(Straight(c, s.a) * 255 / (255 - w), 255), s.a);
            };
            destination[j] = Pixel(dodge(s.b), dodge(s.g), dodge(s.r), s.a);
        }
    }
}

// A pixel of weight 0 is copied: the straight colour would be unchanged, and the round trip through it could move
// the bytes.
void BurnRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count, cRGBAPixel) {
    for (int32_t j = 0; j < count; ++j) {
        const cRGBAPixel s = source[j];
        const int32_t w = weights[j];
        if (w == 0 || IsZero(s)) {
            destination[j] = s;
        } else if (w == 255) {
            destination[j] = Pixel(0, 0, 0, s.a);
        } else {
            auto burn = [&s, w](int32_t c) {
                const int32_t t = ((Straight(c, s.a) - 255) * 256) / (255 - w);
                return Premultiply(t < -255 ? 0 : t + 255, s.a);
            };
            destination[j] = Pixel(burn(s.b), burn(s.g), burn(s.r), s.a);
        }
    }
}

void LightenRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
                cRGBAPixel colour) {
    ExtremeRow<true>(source, destination, weights, count, colour);
}

void DarkenRow(const cRGBAPixel* source, cRGBAPixel* destination, const uint8_t* weights, int32_t count,
               cRGBAPixel colour) {
    ExtremeRow<false>(source, destination, weights, count, colour);
}

namespace {

// The oil brush's slope of the coverage along the main diagonal: upper-left minus lower-right neighbour, the pixel
// itself standing in for a neighbour outside the mask.
inline int32_t DiagonalSlope(const cMask16Block& mask, int32_t maskX, int32_t maskY) {
    const int32_t own = mask.Row(maskY)[maskX];
    const int32_t ul = maskX > 0 && maskY > 0 ? mask.Row(maskY - 1)[maskX - 1] : own;
    const int32_t dr = maskX < mask.mWidth - 1 && maskY < mask.mHeight - 1 ? mask.Row(maskY + 1)[maskX + 1] : own;
    return ul - dr;
}

// Oil mode 0: the shading colour of the slope mixed over the source by the table's opacity.
void OilColourKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                     int32_t height, const cToolSpanContext& context, const uint8_t* table, const cRGBAPixel* shading) {
    cSpan span;
    if (!table || !shading || !PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    const int32_t lastColumn = mask.mWidth - 1;
    ForEachRow(span, [&](const cSpanRow& row) {
        // The rows above and below, or the row itself where it has none (the slope's edge rule).
        const int32_t y = row.mMaskRow;
        const uint16_t* own = mask.Row(y);
        const uint16_t* up = y > 0 ? mask.Row(y - 1) : nullptr;
        const uint16_t* down = y < mask.mHeight - 1 ? mask.Row(y + 1) : nullptr;
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            int32_t o = table[row.mCoverage[j] >> 8];
            if (o != 0 && row.mStencil)
                o = Div255(row.mStencil[j] * o);
            if (o == 0) {
                row.mDestination[j] = s;
                continue;
            }
            const int32_t x = span.mMaskX + j;
            const int32_t h = own[x];
            const int32_t ul = up && x > 0 ? up[x - 1] : h;
            const int32_t dr = down && x < lastColumn ? down[x + 1] : h;
            const int32_t g = (ul - dr) >> 7;
            const cRGBAPixel colour = shading[std::clamp(g + 256, 0, 511)];
            row.mDestination[j] = o > 254 ? colour
                                          : Pixel(Blend255(s.b, colour.b, o), Blend255(s.g, colour.g, o),
                                                  Blend255(s.r, colour.r, o), s.a + Div255((255 - s.a) * o));
        }
    });
}

// Oil mode 2: the shading colour painted into the transparent part of the source.
void OilBehindKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                     int32_t height, const cToolSpanContext& context, const uint8_t* table, const cRGBAPixel* shading) {
    cSpan span;
    if (!table || !shading || !PrepareSpan(mask, maskX, maskY, x, y, width, height, context, span))
        return;
    constexpr float kQ = 256.0f / 65025.0f;
    ForEachRow(span, [&](const cSpanRow& row) {
        for (int32_t j = 0; j < span.mWidth; ++j) {
            const cRGBAPixel s = row.mSource[j];
            int32_t t = table[row.mCoverage[j] >> 8];
            if (t != 0 && row.mStencil)
                t = Div255(row.mStencil[j] * t);
            if (s.a == 255 || t == 0) {
                row.mDestination[j] = s;
                continue;
            }
            const int32_t u = DiagonalSlope(mask, span.mMaskX + j, row.mMaskRow);
            const cRGBAPixel colour = shading[u < -32768 ? 0 : u >= 32768 ? 511 : (u >> 7) + 256];
            const int32_t v = int32_t(float(t * (255 - s.a)) * kQ);
            auto add = [v](int32_t a, int32_t b) { return std::min(a + ((v * b) >> 8), 255); };
            row.mDestination[j] = Pixel(add(s.b, colour.b), add(s.g, colour.g), add(s.r, colour.r), add(s.a, 255));
        }
    });
}

template <tToolSpanKernel kKernel>
void AsOilKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                 int32_t height, const cToolSpanContext& context, const uint8_t* table, const cRGBAPixel*) {
    kKernel(mask, maskX, maskY, x, y, width, height, context, table);
}

// The mode table once, giving either the kernel itself or its oil-shaped adapter.
struct cPlainPick {
    using tResult = tToolSpanKernel;
    template <tToolSpanKernel kKernel> static tResult Of() { return kKernel; }
};
struct cOilPick {
    using tResult = tOilSpanKernel;
    template <tToolSpanKernel kKernel> static tResult Of() { return &AsOilKernel<kKernel>; }
};

template <class tPick> typename tPick::tResult KernelOfMode(int32_t mode) {
    switch (mode) {
    case -1:
        return tPick::template Of<&DirectColourKernel>();
    case 0:
        if (IsReliefSwitchOn())
            return tPick::template Of<&ColourKernel<true>>();
        return tPick::template Of<&ColourKernel<false>>();
    case 1:
        return tPick::template Of<&MergeKernel>();
    case 2:
        return tPick::template Of<&CoveredKernel<cBehindRule>>();
    case 3:
        return tPick::template Of<&CoveredKernel<cLightRule>>();
    case 4:
        return tPick::template Of<&CoveredKernel<cShadeRule>>();
    case 5:
        return tPick::template Of<&CoveredKernel<cNoiseRule>>();
    case 6:
        return tPick::template Of<&CoveredKernel<cEraseRule>>();
    case 7:
        return tPick::template Of<&TintKernel>();
    case 8:
        return tPick::template Of<&ColorizeKernel>();
    case 9:
        return tPick::template Of<&BlurKernel>();
    case 11:
        return tPick::template Of<&NegativeKernel>();
    case 12:
        return tPick::template Of<&SharpKernel>();
    case 13:
        return tPick::template Of<&GrainKernel>();
    case 14:
        return tPick::template Of<&EmbossKernel>();
    case 17:
        return tPick::template Of<&SolarizeKernel>();
    case 19:
        return tPick::template Of<&SaturateKernel>();
    case 20:
        return tPick::template Of<&UnsaturateKernel>();
    case 40:
        return tPick::template Of<&CustomMatrixKernel>();
    case 18:
        return tPick::template Of<&CloneKernel<false>>();
    case 21:
        return tPick::template Of<&CoveredKernel<cAddRule>>();
    case 22:
        return tPick::template Of<&CoveredKernel<cSubRule>>();
    case 23:
        return tPick::template Of<&RestoreSpanKernel>();
    case 24:
        return tPick::template Of<&CoveredKernel<cAlphaBoundRule<cMultiplyOp>>>();
    case 25:
        return tPick::template Of<&CoveredKernel<cAlphaBoundRule<cScreenOp>>>();
    case 36:
        return tPick::template Of<&CloneKernel<true>>();
    case 38:
        return tPick::template Of<&CoveredKernel<cDiffRule>>();
    case 41:
        return tPick::template Of<&RowKernel<&DodgeRow>>();
    case 42:
        return tPick::template Of<&RowKernel<&BurnRow>>();
    case 43:
        return tPick::template Of<&RowKernel<&LightenRow>>();
    case 44:
        return tPick::template Of<&RowKernel<&DarkenRow>>();
    case 45:
        return tPick::template Of<&ColourKernel<true>>();
    case 46:
        return tPick::template Of<&CoveredKernel<cReplaceColourRule>>();
    default:
        return tPick::template Of<&ColourKernel<false>>();
    }
}

// The runners' clipping against the canvas; false when nothing is left.
bool ClipToCanvas(int32_t& maskX, int32_t& maskY, int32_t& x, int32_t& y, int32_t& width, int32_t& height,
                  const cToolSpanContext& context) {
    if (int64_t(x) + width > context.mWidth)
        width = int32_t(std::max<int64_t>(int64_t(context.mWidth) - x, INT32_MIN));
    if (int64_t(y) + height > context.mHeight)
        height = int32_t(std::max<int64_t>(int64_t(context.mHeight) - y, INT32_MIN));
    if (x < 0) {
        maskX = int32_t(int64_t(maskX) - x);
        width = int32_t(std::max<int64_t>(int64_t(width) + x, INT32_MIN));
        x = 0;
    }
    if (y < 0) {
        maskY = int32_t(int64_t(maskY) - y);
        height = int32_t(std::max<int64_t>(int64_t(height) + y, INT32_MIN));
        y = 0;
    }
    return width > 0 && height > 0;
}

} // namespace

tToolSpanKernel GetToolSpanKernel(int32_t mode) {
    return KernelOfMode<cPlainPick>(mode);
}

void RunToolSpanKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                       int32_t height, const cToolSpanContext& context, const uint8_t* table, tToolSpanKernel kernel) {
    if (kernel && ClipToCanvas(maskX, maskY, x, y, width, height, context))
        kernel(mask, maskX, maskY, x, y, width, height, context, table);
}

tOilSpanKernel GetOilSpanKernel(int32_t mode) {
    if (mode == 0)
        return &OilColourKernel;
    if (mode == 2)
        return &OilBehindKernel;
    return KernelOfMode<cOilPick>(mode);
}

void RunOilSpanKernel(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                      int32_t height, const cToolSpanContext& context, const uint8_t* table, const cRGBAPixel* shading,
                      tOilSpanKernel kernel) {
    if (kernel && ClipToCanvas(maskX, maskY, x, y, width, height, context))
        kernel(mask, maskX, maskY, x, y, width, height, context, table, shading);
}

void SetHealingOffset(int32_t x, int32_t y) {
    gHealingOffset.store(PackOffset(x, y), std::memory_order_relaxed);
}

void GetHealingOffset(int32_t* x, int32_t* y) {
    UnpackOffset(gHealingOffset.load(std::memory_order_relaxed), x, y);
}

void SetPantographOffset(int32_t x, int32_t y) {
    gPantographOffset.store(PackOffset(x, y), std::memory_order_relaxed);
}

void GetPantographOffset(int32_t* x, int32_t* y) {
    UnpackOffset(gPantographOffset.load(std::memory_order_relaxed), x, y);
}
