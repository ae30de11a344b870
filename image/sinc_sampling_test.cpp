/*
 * Checks the table-driven sinc reads against the same kernels worked out directly from their
 * formulas in double precision. ReferenceAxis turns a position into source indices and normalised
 * weights for one axis, ReferenceSum combines two axes into a pixel sum, and ReferenceBlackman and
 * ReferenceLanczos build a whole read from them. The two kind tables pair each read with its edge
 * rules, so that a test can loop over the variants. The weight rows are tested on their own first;
 * the reads are then tested for values, edges, alpha and rounding, and finally the faster sums are
 * held to the bytes or bits of the simpler ones.
 */
#include "image/sinc_sampling.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/sinc_kernels.h"
#include "image/point_sampling.h"

namespace {

using tLanczos = cRGBAPixel (*)(const cRGBABlock*, double, double, double);

// The edge rule of one axis as the direct evaluation sees it; EdgeIndex applies it to each tap.
enum eRule { kRuleClear, kRuleClamp, kRuleTile };

// One Lanczos read with what a test needs to predict it. The rule is held per axis because the
// TileX and TileY reads wrap in one direction and are transparent in the other.
struct cLanczosKind {
    const char* name;
    tLanczos sample;
    // The bilinear read with the same edge rule: it supplies the alpha the Lanczos read must
    // return, and the whole pixel where that alpha is below 2.
    cRGBAPixel (*bilinear)(const cRGBABlock*, double, double);
    eRule x;
    eRule y;
};

// The order matters: RowReadsMatchOneReadPerPosition pairs entry k here with entry k of its own
// list of row reads.
const cLanczosKind kLanczosKinds[] = {
    {"Lanczos", SampleLanczos, SampleBilinear, kRuleClear, kRuleClear},
    {"LanczosClamp", SampleLanczosClamp, SampleBilinearClamp, kRuleClamp, kRuleClamp},
    {"LanczosTile", SampleLanczosTile, SampleBilinearTile, kRuleTile, kRuleTile},
    {"LanczosTileX", SampleLanczosTileX, SampleBilinearTileX, kRuleTile, kRuleClear},
    {"LanczosTileY", SampleLanczosTileY, SampleBilinearTileY, kRuleClear, kRuleTile},
};

// A Blackman read has one rule for both axes, so a single field is enough.
struct cBlackmanKind {
    const char* name;
    cRGBAPixel (*sample)(const cRGBABlock*, double, double);
    eRule rule;
};

const cBlackmanKind kBlackmanKinds[] = {
    {"Blackman", SampleBlackman, kRuleClear},
    {"BlackmanClamp", SampleBlackmanClamp, kRuleClamp},
    {"BlackmanTile", SampleBlackmanTile, kRuleTile},
};

// The weight functions written out directly, in double precision.
double BlackmanFunction(double t) {
    // sin(b) / b would be 0 / 0 here. The limit is 1, and the window factor is 0.42 + 0.5 + 0.08 =
    // 1 as well.
    if (t == 0.0)
        return 1.0;
    // Pi rounded to single precision, so the sine is not quite 0 at whole distances: about -9e-8
    // at t = 1. The rows are compared to within 1e-12, close enough to tell this constant from pi
    // in double precision. Nothing is cut off at the radius either: tap 0 lies at -6 - a and takes
    // what the formula gives.
    const double b = t * 3.1415927410125732;
    return (0.42 + 0.5 * std::cos(b / 6.0) + 0.08 * std::cos(b / 3.0)) * std::sin(b) / b;
}

// The sinc times a sinc four times as wide. The function is even, so the sign of t is dropped; a
// widened kernel is had by passing t / stretch.
double LanczosFunction(double t) {
    const double u = std::fabs(t);
    // Without this cut the product would go on with small ripples beyond the radius, where the
    // table rows must hold exactly 0.
    if (u >= 4.0)
        return 0.0;
    if (u == 0.0)
        return 1.0;
    const double b = M_PI * u;
    return std::sin(b) / b * std::sin(b / 4.0) / (b / 4.0);
}

int32_t LanczosWidthOf(double blend) {
    blend = std::isnan(blend) ? 0.0 : std::min(std::max(blend, 0.0), 1.0);
    return int32_t(blend * 31.0 + 0.5);
}

// One axis of a direct evaluation: the source index of each tap (-1: skipped) and its normalised weight.
struct cReferenceAxis {
    // Skipped taps stay in the list as -1, so index and weight always have the same length and
    // match by position.
    std::vector<int32_t> index;
    std::vector<double> weight;
};

// The column or row that tap position i reads under the rule, or -1 for none. With size 40,
// position -3 gives -1 when clear, 0 when clamped and 37 when tiled.
int32_t EdgeIndex(int64_t i, int32_t size, eRule rule) {
    if (i >= 0 && i < size)
        return int32_t(i);
    if (rule == kRuleClear)
        return -1;
    if (rule == kRuleClamp)
        return i < 0 ? 0 : size - 1;
    // The remainder of a negative number is negative or 0 in C++, so the size is added and the
    // remainder taken again: -3 % 40 = -3, then 37. For -40 the sum is 40, which the second
    // remainder brings back to 0.
    return int32_t(((i % size) + size) % size);
}

// Taps first .. last around p (x - 6.5 or x - 8.5): tap k at floor(p) + k weighs f(k - centre - frac(p)).
cReferenceAxis ReferenceAxis(double p, int32_t size, eRule rule, int32_t first, int32_t last, double centre,
                             const std::function<double(double)>& f) {
    // floor, not a cast, keeps the fraction in [0, 1) left of the image too: p = -0.25 gives base
    // -1 and fraction 0.75, where truncation would give 0 and -0.25.
    const double base = std::floor(p);
    const double fraction = p - base;
    cReferenceAxis axis;
    double sum = 0.0;
    for (int32_t k = first; k <= last; ++k) {
        axis.index.push_back(EdgeIndex(int64_t(base) + k, size, rule));
        axis.weight.push_back(f(double(k) - centre - fraction));
        // Skipped taps count in the sum as well. Near a transparent edge the remaining weights
        // therefore add up to less than 1 and the result fades out, instead of being scaled back
        // to full strength.
        sum += axis.weight.back();
    }
    for (double& w : axis.weight)
        w /= sum;
    return axis;
}

// The window sum, alpha limited to [0, 255] and the colours to [0, alpha]: B, G, R, A.
std::array<double, 4> ReferenceSum(const cRGBABlock* image, const cReferenceAxis& columns, const cReferenceAxis& rows) {
    std::array<double, 4> sum = {0, 0, 0, 0};
    for (size_t c = 0; c < columns.index.size(); ++c)
        for (size_t r = 0; r < rows.index.size(); ++r) {
            // A tap missing on either axis adds nothing, which is the same as reading a
            // transparent pixel there.
            if (columns.index[c] < 0 || rows.index[r] < 0)
                continue;
            const cRGBAPixel& p = image->At(columns.index[c], rows.index[r]);
            // The kernel is separable: the weight of a pixel is the product of its column and row
            // weights.
            const double w = columns.weight[c] * rows.weight[r];
            sum[0] += w * p.b;
            sum[1] += w * p.g;
            sum[2] += w * p.r;
            sum[3] += w * p.a;
        }
    // Negative lobes can take a sum below 0 or above 255. Alpha is limited first because it is
    // then the upper bound for the colours, which keeps the pixel validly premultiplied.
    sum[3] = std::min(std::max(sum[3], 0.0), 255.0);
    for (int32_t c = 0; c < 3; ++c)
        sum[c] = std::min(std::max(sum[c], 0.0), sum[3]);
    return sum;
}

// Rounds to nearest. The values must already lie in [0, 255], as ReferenceSum and ReferenceLanczos
// leave them, or the byte casts would wrap.
cRGBAPixel Rounded(const std::array<double, 4>& v) {
    return cRGBAPixel{uint8_t(std::lround(v[0])), uint8_t(std::lround(v[1])), uint8_t(std::lround(v[2])),
                      uint8_t(std::lround(v[3]))};
}

// The offset 6.5 is the half-pixel centre plus the centre tap 6. For x = 20.5 + 37 / 256, p is 14
// + 37 / 256, so the taps read columns 14 .. 25 and tap 6 falls on column 20 at distance -37 /
// 256.
std::array<double, 4> ReferenceBlackman(const cRGBABlock* image, double x, double y, eRule rule) {
    const auto f = [](double t) { return BlackmanFunction(t); };
    return ReferenceSum(image, ReferenceAxis(x - 6.5, image->mWidth, rule, 0, 11, 6.0, f),
                        ReferenceAxis(y - 6.5, image->mHeight, rule, 0, 11, 6.0, f));
}

// For an opaque image where the bilinear alpha is 255: the colour of the sum made straight.
std::array<double, 4> ReferenceLanczos(const cRGBABlock* image, double x, double y, double blend, eRule rx, eRule ry) {
    // The blend goes through the same 32 steps as the table; evaluating the unrounded stretch
    // would compare two different kernels.
    const int32_t s = LanczosWidthOf(blend);
    const double e = 1.0 + s / 32.0;
    // For blend 0.3 the index is 9, the stretch 1.28125 and 4 x stretch = 5.125, so hw is 6 and
    // taps 2 .. 13 are summed.
    const int32_t hw = int32_t(std::ceil(4.0 * e));
    const auto f = [e](double t) { return LanczosFunction(t / e); };
    std::array<double, 4> sum = ReferenceSum(image, ReferenceAxis(x - 8.5, image->mWidth, rx, 8 - hw, 7 + hw, 8.0, f),
                                             ReferenceAxis(y - 8.5, image->mHeight, ry, 8 - hw, 7 + hw, 8.0, f));
    // The summed alpha must be above 0 here, so callers keep to windows that have not lost their
    // weight to transparent taps. As each colour was limited to that alpha, the quotient stays
    // within 255.
    for (int32_t c = 0; c < 3; ++c)
        sum[c] = sum[c] * 255.0 / sum[3];
    sum[3] = 255.0;
    return sum;
}

// The ranges change just after 4 x stretch reaches a whole number: index 8 gives 4 x 1.25 = 5
// exactly and keeps 5, index 9 gives 5.125 and needs 6.
TEST(SincTables, LanczosHalfWidths) {
    struct cRange {
        int32_t first;
        int32_t last;
        int32_t halfWidth;
    };
    for (const cRange& range :
         {cRange{0, 0, 4}, cRange{1, 8, 5}, cRange{9, 16, 6}, cRange{17, 24, 7}, cRange{25, 31, 8}})
        for (int32_t s = range.first; s <= range.last; ++s)
            EXPECT_EQ(LanczosHalfWidth(s), range.halfWidth) << "width index " << s;
}

TEST(SincTables, LanczosRows) {
    for (int32_t s = 0; s < 32; ++s) {
        const double e = 1.0 + s / 32.0;
        const int32_t hw = LanczosHalfWidth(s);
        for (int32_t p = 0; p < 128; ++p) {
            const float* row = LanczosWeightRow(s, p);
            const double o = p / 128.0;
            double sum = 0.0;
            double reference = 0.0;
            // The normalising sum covers only the taps a read uses, 8 - hw .. 7 + hw. The
            // comparison below covers all 16 entries of the row but divides by this same sum.
            for (int32_t k = 8 - hw; k <= 7 + hw; ++k) {
                sum += row[k];
                reference += LanczosFunction((k - 8 - o) / e);
            }
            // The weights are single-precision values, so their sum carries the rounding of up to
            // 16 entries; the Blackman rows are doubles and are held to 1e-12.
            ASSERT_NEAR(sum, 1.0, 1e-5) << s << " " << p;
            for (int32_t k = 0; k < 16; ++k) {
                const double t = (k - 8 - o) / e;
                // The small margin leaves out taps right at the radius, where rounding in the
                // division may put t on either side of 4.
                if (std::fabs(t) >= 4.0 + 1e-6) {
                    ASSERT_EQ(row[k], 0.0f) << "outside the radius: " << s << " " << p << " " << k;
                }
                ASSERT_NEAR(row[k], LanczosFunction(t) / reference, 2e-6) << s << " " << p << " " << k;
            }
        }
        // Phase 0 is centred on tap 8, phase 64 halfway between taps 8 and 9.
        const float* centred = LanczosWeightRow(s, 0);
        // Mirrored taps must be equal to the last bit, not merely close. j stops at hw - 1 because
        // tap 8 + hw is not used, and for hw = 8 it would lie past the end of the row.
        for (int32_t j = 1; j < hw; ++j)
            EXPECT_EQ(centred[8 - j], centred[8 + j]) << s << " " << j;
        const float* half = LanczosWeightRow(s, 64);
        // Tap k mirrors to 17 - k around 8.5. For hw = 8, 9 - hw is 1, whose mirror 16 is outside
        // the row, hence the lower limit of 2.
        for (int32_t k = std::max(9 - hw, 2); k <= 8; ++k)
            EXPECT_EQ(half[k], half[17 - k]) << s << " " << k;
    }
    // The narrowest kernel interpolates: at phase 0 only the centre tap weighs.
    const float* narrowest = LanczosWeightRow(0, 0);
    // Here the taps lie at whole distances, where sin(pi t) is 0 except at the centre; only
    // rounding residue is left in the others.
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(narrowest[k], k == 8 ? 1.0 : 0.0, 1e-6) << k;
}

TEST(SincTables, BlackmanRows) {
    for (int32_t p = 0; p < 256; ++p) {
        const double* row = BlackmanWeightRow(p);
        double sum = 0.0;
        double reference = 0.0;
        for (int32_t k = 0; k < 12; ++k) {
            sum += row[k];
            reference += BlackmanFunction(k - 6 - p / 256.0);
        }
        ASSERT_NEAR(sum, 1.0, 1e-12) << p;
        for (int32_t k = 0; k < 12; ++k)
            ASSERT_NEAR(row[k], BlackmanFunction(k - 6 - p / 256.0) / reference, 1e-12) << p << " " << k;
    }
    const double* centred = BlackmanWeightRow(0);
    EXPECT_NEAR(centred[6], 1.0, 1e-6);
    // Tap 0 is left out because its mirror around tap 6 would be tap 12, one past the end of the
    // row.
    for (int32_t j = 1; j <= 5; ++j) {
        EXPECT_EQ(centred[6 - j], centred[6 + j]) << j;
        // Near rather than equal to 0: the single-precision pi in the kernel leaves residues of a
        // few 1e-8 at whole distances.
        EXPECT_NEAR(centred[6 + j], 0.0, 1e-6) << j;
    }
    const double* half = BlackmanWeightRow(128);
    // At half a pixel the centre is 6.5, so k mirrors to 13 - k; the pairs run from 2 and 11 to 6
    // and 7. Tap 1 would need tap 12, which does not exist.
    for (int32_t k = 2; k <= 6; ++k)
        EXPECT_EQ(half[k], half[13 - k]) << k;
}

// At a pixel centre the Blackman kernel and the narrowest Lanczos kernel weigh only that pixel.
TEST(SincSampling, PixelCentresGiveThePixel) {
    const auto translucent = RandomImageOf(20, 14, 11, false);
    // The Lanczos reads divide the colour by the summed alpha. With alpha near 255 that division
    // hardly enlarges a rounding unit, so a limit of one unit can hold.
    const auto opaque = RandomImageOf(20, 14, 12, true);
    ForPlainAndVector([&](bool vector) {
        for (int32_t j = 0; j < 14; ++j)
            for (int32_t i = 0; i < 20; ++i) {
                for (const cBlackmanKind& kind : kBlackmanKinds)
                    ASSERT_LE(ByteDistance(kind.sample(translucent.get(), i + 0.5, j + 0.5), translucent->At(i, j)), 1)
                        << kind.name << " " << i << ", " << j << " vector " << vector;
                for (const cLanczosKind& kind : kLanczosKinds)
                    ASSERT_LE(ByteDistance(kind.sample(opaque.get(), i + 0.5, j + 0.5, 0.0), opaque->At(i, j)), 1)
                        << kind.name << " " << i << ", " << j << " vector " << vector;
            }
    });
}

// Positions on whole phases (1/256 and 1/128 of a pixel), against the formula evaluated in double precision.
TEST(SincSampling, MatchesDirectEvaluation) {
    const auto translucent = RandomImageOf(40, 36, 21, false);
    const auto opaque = RandomImageOf(40, 36, 22, true);
    struct cPosition {
        double x;
        double y;
    };
    // All but the last cross an edge on one axis at least, and so does the last on both: x = 41.5
    // reads columns 35 .. 46 of 40 and y = -1.5 reads rows -8 .. 3. The first stays inside in x
    // and y. Whole phases matter because a position between two phases would use a weight row for
    // a slightly different place than the formula.
    const cPosition blackmanPositions[] = {{20.5 + 37 / 256.0, 17.5 + 200 / 256.0},
                                           {0.5 + 3 / 256.0, 30.5 + 128 / 256.0},
                                           {39.5 + 99 / 256.0, 0.5 + 255 / 256.0},
                                           {-2.5 + 17 / 256.0, 35.5 + 64 / 256.0},
                                           {41.5, -1.5}};
    // Away from the edges of a transparent-outside axis, where an opaque image keeps a summed alpha of 255.
    const cPosition interior[] = {{20.5 + 5 / 128.0, 18.5 + 77 / 128.0}, {12.5 + 127 / 128.0, 24.5 + 1 / 128.0}};
    // The first two are near an edge on both axes, the third only in x, the fourth only in y. The
    // filter below thus gives the third to TileX and the fourth to TileY, while Clamp and Tile get
    // them all.
    const cPosition nearEdges[] = {{0.5 + 33 / 128.0, 1.5 + 90 / 128.0},
                                   {39.5 + 64 / 128.0, 34.5 + 10 / 128.0},
                                   {-0.5 + 100 / 128.0, 18.5},
                                   {20.5, 35.5 + 120 / 128.0}};
    ForPlainAndVector([&](bool vector) {
        for (const cBlackmanKind& kind : kBlackmanKinds)
            for (const cPosition& p : blackmanPositions) {
                const cRGBAPixel expected = Rounded(ReferenceBlackman(translucent.get(), p.x, p.y, kind.rule));
                EXPECT_LE(ByteDistance(kind.sample(translucent.get(), p.x, p.y), expected), 1)
                    << kind.name << " at " << p.x << ", " << p.y << " vector " << vector;
            }
        // The blends select width indices 0, 9, 16 and 31; 1.7 is limited to 1 and must behave as
        // index 31 too.
        for (const cLanczosKind& kind : kLanczosKinds)
            for (double blend : {0.0, 0.3, 0.5, 1.0, 1.7}) {
                std::vector<cPosition> positions(std::begin(interior), std::end(interior));
                for (const cPosition& p : nearEdges) {
                    // Limits wide enough for the widest kernel: at x = 9 it reads columns 0 .. 15,
                    // at x = 31 columns 22 .. 37 of 40. The limits in y do the same for the 36
                    // rows.
                    const bool xEdge = p.x < 9.0 || p.x > 31.0;
                    const bool yEdge = p.y < 9.0 || p.y > 27.0;
                    // An edge is allowed only where its axis clamps or wraps. Next to a
                    // transparent edge the alpha drops below 255, which ReferenceLanczos does not
                    // model.
                    if ((!xEdge || kind.x != kRuleClear) && (!yEdge || kind.y != kRuleClear))
                        positions.push_back(p);
                }
                for (const cPosition& p : positions) {
                    const cRGBAPixel expected =
                        Rounded(ReferenceLanczos(opaque.get(), p.x, p.y, blend, kind.x, kind.y));
                    const cRGBAPixel result = kind.sample(opaque.get(), p.x, p.y, blend);
                    EXPECT_LE(ByteDistance(result, expected), 1)
                        << kind.name << " blend " << blend << " at " << p.x << ", " << p.y << " vector " << vector
                        << " " << PixelText(result) << " " << PixelText(expected);
                }
            }
    });
}

TEST(SincSampling, AlphaFromTheBilinearRead) {
    // A hard alpha edge: opaque red on the left, transparent on the right.
    const auto edge = MakeImageFrom(40, 30, [](int32_t i, int32_t) {
        return i < 20 ? cRGBAPixel{0, 0, 255, 255} : kClearPixel;
    });
    const auto faint = MakeImageFrom(30, 30, [](int32_t, int32_t) { return cRGBAPixel{1, 0, 1, 1}; });
    // Columns 18 and 21 opaque around a faint column 19: the bilinear alpha between 19 and 20 is 2, while the
    // negative lobes of the sinc take the summed alpha below 0.
    const auto lobes = MakeImageFrom(40, 40, [](int32_t i, int32_t) {
        return i == 18 || i == 21 ? Grey(255) : i == 19 ? Grey(4, 4) : kClearPixel;
    });
    ForPlainAndVector([&](bool vector) {
        for (const cLanczosKind& kind : kLanczosKinds)
            for (double x = 18.0; x <= 22.0; x += 0.125) {
                // Red equals alpha in every source pixel, so both sums are equal and their
                // quotient is full red at any position. The window stays inside the image here, so
                // every edge rule must give the same result.
                const cRGBAPixel result = kind.sample(edge.get(), x, 15.5, 1.0);
                const cRGBAPixel bilinear = kind.bilinear(edge.get(), x, 15.5);
                // From x = 20.5 on, the bilinear read sees only transparent columns, so the loop
                // covers both outcomes.
                if (bilinear.a < 2) {
                    EXPECT_EQ(result, bilinear) << kind.name << " " << x;
                    continue;
                }
                // The straight colour is pure red, premultiplied by the bilinear alpha: no ringing in alpha or colour.
                EXPECT_EQ(PixelText(result), PixelText(cRGBAPixel{0, 0, bilinear.a, bilinear.a}))
                    << kind.name << " " << x << " vector " << vector;
            }
        for (const cLanczosKind& kind : kLanczosKinds) {
            EXPECT_EQ(PixelText(kind.sample(faint.get(), 10.3, 12.6, 0.5)), PixelText(kind.bilinear(faint.get(), 10.3, 12.6)))
                << kind.name << ": bilinear alpha below 2 returns the bilinear read";
            // Makes sure the next check reaches the sinc sum: alpha 2 is the lowest that does.
            // Column 19 gives half of 4 and column 20 gives nothing.
            EXPECT_EQ(kind.bilinear(lobes.get(), 20.0, 20.5).a, 2) << kind.name;
            // Columns 18 and 21 lie 1.5 away and weigh about -0.17 each, some -85 together,
            // against about +2.5 from column 19. The sum is limited to 0, and there is no alpha to
            // divide by.
            EXPECT_EQ(PixelText(kind.sample(lobes.get(), 20.0, 20.5, 0.0)), PixelText(kClearPixel))
                << kind.name << ": a summed alpha of 0 gives transparent";
        }
    });
}

TEST(SincSampling, EdgeRules) {
    // Top-left 20 x 20 grey 100, the rest grey 200.
    const auto corner = MakeImageFrom(40, 40, [](int32_t i, int32_t j) { return Grey(i < 20 && j < 20 ? 100 : 200); });
    const auto random = RandomImageOf(24, 18, 31, false);
    ForPlainAndVector([&](bool vector) {
        // Clamped taps stay in the corner; wrapped taps reach the opposite edges.
        EXPECT_LE(ByteDistance(SampleLanczosClamp(corner.get(), 3.0, 3.0, 1.0), Grey(100)), 1);
        EXPECT_LE(ByteDistance(SampleBlackmanClamp(corner.get(), 3.0, 3.0), Grey(100)), 1);
        EXPECT_LE(ByteDistance(SampleLanczosClamp(corner.get(), 0.5, 0.5, 1.0), Grey(100)), 1);
        // Taps -9 .. 6 wrap, so about half the weight on each axis falls at the far end. Only a
        // quarter of the window is then grey 100, and the result is near 175.
        EXPECT_GT(ByteDistance(SampleLanczosTile(corner.get(), 0.0, 0.0, 1.0), Grey(100)), 20);
        EXPECT_GT(ByteDistance(SampleBlackmanTile(corner.get(), 0.0, 0.0), Grey(100)), 20);
        // A window wholly left of the image (first tap at -13) is transparent, clamped or not.
        EXPECT_EQ(SampleBlackman(corner.get(), -6.0, 10.5), kClearPixel);
        EXPECT_EQ(SampleBlackmanClamp(corner.get(), -6.0, 10.5), kClearPixel);
        // p is exactly 40, so the rows are 40 .. 51 and none of them is in the 40-row image.
        EXPECT_EQ(SampleBlackmanClamp(corner.get(), 10.5, 46.5), kClearPixel);
        // Half a pixel higher the first tap is row 39. A single tap inside is enough for clamping
        // to apply, and the others repeat that row at full weight.
        EXPECT_LE(ByteDistance(SampleBlackmanClamp(corner.get(), 10.5, 46.0), Grey(200)), 1);
        // The same limit on the left: the taps are columns -11 .. 0, and only the last one is
        // inside.
        EXPECT_LE(ByteDistance(SampleBlackmanClamp(corner.get(), -4.5, 10.5), Grey(100)), 1);
        // This window does reach into the image, but at x = -0.5 the bilinear read falls wholly on
        // column -1. Its alpha of 0 decides, and the bilinear pixel is returned.
        EXPECT_EQ(SampleLanczos(corner.get(), -0.5, 10.5, 1.0), kClearPixel);

        for (double y : {0.3, 7.5, 17.9}) {
            EXPECT_EQ(SampleLanczosTile(random.get(), -0.5, y, 1.0), SampleLanczosTile(random.get(), 23.5, y, 1.0));
            EXPECT_EQ(SampleLanczosTileX(random.get(), -0.5, y, 0.4), SampleLanczosTileX(random.get(), 23.5, y, 0.4));
            EXPECT_EQ(SampleBlackmanTile(random.get(), -0.5, y), SampleBlackmanTile(random.get(), 23.5, y));
            // The values of the loop serve as x here, because this read wraps only in y, where the
            // period is the height 18.
            EXPECT_EQ(SampleLanczosTileY(random.get(), y, -0.5, 1.0), SampleLanczosTileY(random.get(), y, 17.5, 1.0));
        }
        // Two widths to the right (48) and one height down (18). The coordinates are exact in
        // binary, so the phases are identical and equality can be exact.
        EXPECT_EQ(SampleLanczosTile(random.get(), 7.5, -4.25, 0.7), SampleLanczosTile(random.get(), 55.5, 13.75, 0.7));
        // The blend is limited to [0, 1].
        for (const cLanczosKind& kind : kLanczosKinds) {
            EXPECT_EQ(kind.sample(random.get(), 9.3, 7.7, 3.0), kind.sample(random.get(), 9.3, 7.7, 1.0)) << kind.name;
            EXPECT_EQ(kind.sample(random.get(), 9.3, 7.7, -2.0), kind.sample(random.get(), 9.3, 7.7, 0.0)) << kind.name;
            EXPECT_EQ(kind.sample(random.get(), 9.3, 7.7, NAN), kind.sample(random.get(), 9.3, 7.7, 0.0)) << kind.name;
            EXPECT_EQ(kind.sample(nullptr, 1.0, 1.0, 0.5), kClearPixel) << kind.name;
        }
        for (const cBlackmanKind& kind : kBlackmanKinds)
            EXPECT_EQ(kind.sample(nullptr, 1.0, 1.0), kClearPixel) << kind.name;
        (void)vector;
    });
}

// The straight colour is divided without a divide instruction; every colour up to its alpha gives c x 255 / a.
TEST(SincSampling, StraightColourDivision) {
    // Alpha starts at 1 because a quotient by 0 has no value; colours stop at a because
    // premultiplied sums are limited to their alpha.
    for (int32_t a = 1; a <= 255; ++a)
        for (int32_t c = 0; c <= a; ++c) {
            const cRGBAPixel summed = {uint8_t(c), uint8_t(c / 2), 0, uint8_t(a)};
            // The quotient is truncated, not rounded: 100 of 201 gives 126.9 and so 126, and green
            // with 50 of 201 gives 63. The second argument 255 leaves the straight colour
            // unscaled, so an error in the division shows directly.
            const cRGBAPixel expected = {uint8_t(c * 255 / a), uint8_t(c / 2 * 255 / a), 0, 255};
            ASSERT_EQ(PixelText(nSinc::FinishLanczos(summed, 255)), PixelText(expected)) << c << " / " << a;
        }
}

// A uniform opaque area gives its colour when rounding; the truncating path may give one unit less.
TEST(SincSampling, UniformArea) {
    const cRGBAPixel colour = {17, 130, 250, 255};
    const auto uniform = MakeImageFrom(40, 40, [&](int32_t, int32_t) { return colour; });
    ForPlainAndVector([&](bool vector) {
        for (double blend : {0.0, 0.5, 1.0})
            for (const cLanczosKind& kind : kLanczosKinds) {
                const cRGBAPixel result = kind.sample(uniform.get(), 19.3, 21.7, blend);
                // Weights in single precision may add up to slightly less than 1. A sum of
                // 129.99999 for green rounds to 130 but truncates to 129.
                if (vector) {
                    EXPECT_EQ(PixelText(result), PixelText(colour)) << kind.name << " blend " << blend;
                } else {
                    EXPECT_LE(ByteDistance(result, colour), 1) << kind.name << " blend " << blend;
                }
            }
        for (const cBlackmanKind& kind : kBlackmanKinds) {
            const cRGBAPixel result = kind.sample(uniform.get(), 19.3, 21.7);
            if (vector) {
                EXPECT_EQ(PixelText(result), PixelText(colour)) << kind.name;
            } else {
                EXPECT_LE(ByteDistance(result, colour), 1) << kind.name;
            }
        }
    });
}

// The four-column window sum gives the single-precision sums of the one-column form bit for bit: windows of every
// width the tables have, inside the image and across its edges under each edge rule (taps skipped, repeated or
// wrapped, so that neighbouring taps are not always neighbouring columns and counts are not multiples of four).
TEST(SincSampling, FourColumnWindowSumsMatchOneColumnSums) {
    // SumWindowAvx2 is called directly below, so a processor without these instructions would stop
    // the whole test program.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    const auto image = RandomImageOf(37, 29, 47, false);
    // A fixed seed, so a failing window comes up again on the next run.
    std::mt19937 random(48);
    // Wide enough for windows wholly outside on either side: base -20 ends at column -5 at the
    // latest, and base 40 starts past the last column 36.
    std::uniform_int_distribution<int32_t> base(-20, 40);
    std::uniform_int_distribution<int32_t> width(0, nSinc::kLanczosWidths - 1);
    std::uniform_int_distribution<int32_t> phase(0, nSinc::kLanczosPhases - 1);
    using namespace nSinc;
    for (int32_t n = 0; n < 2000; ++n) {
        const eEdge edge = eEdge(n % 3);
        const int32_t s = width(random);
        const int32_t hw = LanczosHalfWidth(s);
        cAxisTaps columns;
        cAxisTaps rows;
        ResolveTaps(base(random), LanczosWeightRow(s, phase(random)), 8 - hw, 7 + hw, image->mWidth, edge, &columns);
        ResolveTaps(base(random), LanczosWeightRow(s, phase(random)), 8 - hw, 7 + hw, image->mHeight, edge, &rows);
        // _mm_store_ps needs a 16-byte aligned address and may fault without it.
        alignas(16) float one[4];
        alignas(16) float four[4];
        _mm_store_ps(one, SumWindowVector(image.get(), columns, rows));
        _mm_store_ps(four, SumWindowAvx2(image.get(), columns, rows));
        // Comparing bits is stricter than comparing values: it also tells 0 from -0. Float
        // addition depends on its order, so the four-column form must add in an order that yields
        // the same roundings.
        for (int32_t c = 0; c < 4; ++c)
            ASSERT_EQ(std::bit_cast<uint32_t>(four[c]), std::bit_cast<uint32_t>(one[c]))
                << "window " << n << " channel " << c << ": " << four[c] << " against " << one[c] << " ("
                << columns.count << " x " << rows.count << " taps)";
    }
}

// A row read gives each position's own read, byte for byte, with either processor path: positions in order and out
// of order, repeated, stepping by whole and fractional pixels both ways, inside the image, across its edges and wholly
// outside (taps skipped, repeated or wrapped by the edge rule), on rows inside and outside, for narrow and widened
// kernels, on opaque and translucent images.
TEST(SincSampling, RowReadsMatchOneReadPerPosition) {
    using tRow = void (*)(const cRGBABlock*, const double*, double, double, cRGBAPixel*, int32_t);
    const tRow rowReads[] = {SampleLanczosRow, SampleLanczosClampRow, SampleLanczosTileRow, SampleLanczosTileXRow,
                             SampleLanczosTileYRow};
    // Checks only that the lists are equally long; their order has to be kept the same by hand.
    static_assert(std::size(rowReads) == std::size(kLanczosKinds));
    std::mt19937 random(52);
    std::uniform_real_distribution<double> anywhere(-30.0, 70.0);
    std::vector<std::vector<double>> lines;
    for (const double step : {1.0, 0.37, -1.0, 2.75}) {
        std::vector<double> xs;
        // Sixty positions per line. Step 2.75 runs from -12.3 to about 150, far past the 37
        // columns, while step 0.37 ends near 9.5 and has many positions sharing columns.
        for (double x = step > 0 ? -12.3 : 51.6; xs.size() < 60; x += step)
            xs.push_back(x);
        lines.push_back(xs);
    }
    std::vector<double> scattered(80);
    for (double& x : scattered)
        x = anywhere(random);
    // A repeated position that is not next to its twin, so the row read meets it again after
    // moving elsewhere.
    scattered[7] = scattered[3];
    lines.push_back(scattered);
    for (const auto& image : {RandomImageOf(37, 23, 53, false), RandomImageOf(37, 23, 54, true)})
        ForPlainAndVector([&](bool vector) {
            for (size_t k = 0; k < std::size(kLanczosKinds); ++k)
                for (const double y : {11.4, 0.2, -3.7, 25.0, -40.0, 61.9})
                    for (const double blend : {0.0, 0.4, 1.0})
                        for (const auto& xs : lines) {
                            // Both reads run under the same processor path, so no rounding
                            // difference is allowed for and the bytes must be equal.
                            std::vector<cRGBAPixel> row(xs.size());
                            rowReads[k](image.get(), xs.data(), y, blend, row.data(), int32_t(xs.size()));
                            for (size_t i = 0; i < xs.size(); ++i)
                                ASSERT_EQ(PixelText(row[i]),
                                          PixelText(kLanczosKinds[k].sample(image.get(), xs[i], y, blend)))
                                    << kLanczosKinds[k].name << (vector ? " vector" : " plain") << " at " << xs[i]
                                    << ", " << y << " blend " << blend;
                        }
        });
}

// The twins form the same sums: the vector path rounds where the plain path truncates.
TEST(SincSampling, VectorTwin) {
    const auto translucent = RandomImageOf(30, 26, 41, false);
    const auto opaque = RandomImageOf(30, 26, 42, true);
    std::mt19937 random(43);
    std::uniform_real_distribution<double> position(-8.0, 36.0);
    cSwitchGuard guard;
    for (int32_t n = 0; n < 300; ++n) {
        const double x = position(random);
        const double y = position(random);
        for (const cBlackmanKind& kind : kBlackmanKinds) {
            nOS::SetUseSSE(false);
            const cRGBAPixel plain = kind.sample(translucent.get(), x, y);
            nOS::SetUseSSE(true);
            const cRGBAPixel vector = kind.sample(translucent.get(), x, y);
            // Walks the channels from b on and so relies on the four bytes of a pixel lying next
            // to each other.
            const uint8_t* p = &plain.b;
            const uint8_t* v = &vector.b;
            for (int32_t c = 0; c < 4; ++c) {
                // The difference can go one way only: a sum of 99.7 truncates to 99 and rounds to
                // 100, while 99.2 gives 99 in both.
                ASSERT_GE(v[c], p[c]) << kind.name << " " << x << ", " << y;
                ASSERT_LE(v[c], p[c] + 1) << kind.name << " " << x << ", " << y;
            }
        }
        // Inside, where an opaque image keeps a summed alpha of 255 (near a transparent edge the straight colour
        // divides by a smaller alpha and the unit of rounding grows).
        const double xi = 9.0 + std::fmod(std::fabs(x), 12.0);
        // yi lies in [9, 17) and xi in [9, 21). Blend 0.8 selects index 25 with hw = 8, so the
        // rows read run from 0 to 23 at most and the columns to 27, inside the 30 x 26 image.
        const double yi = 9.0 + std::fmod(std::fabs(y), 8.0);
        for (const cLanczosKind& kind : kLanczosKinds) {
            nOS::SetUseSSE(false);
            const cRGBAPixel plain = kind.sample(opaque.get(), xi, yi, 0.8);
            nOS::SetUseSSE(true);
            const cRGBAPixel vector = kind.sample(opaque.get(), xi, yi, 0.8);
            ASSERT_LE(ByteDistance(plain, vector), 1) << kind.name << " " << xi << ", " << yi;
        }
    }
}

} // namespace
