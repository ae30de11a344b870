/*
 * Checks the sizes, samples and failure results of the elliptic, rotated and grainy dab masks,
 * mostly against geometry worked out in the tests or against a second mask that must match. Each
 * mask goes into a holder that deletes it, and helpers flatten its rows or read one sample for the
 * comparisons. Two pieces of state outlive a test: the program's random generator, which the grain
 * tests reseed where its sequence matters, and the shortcut switch, which the last two tests turn
 * off and leave on again.
 */
#include "tools/framework/dab_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/random.h"
#include "image/mask_block.h"

namespace {

// The rotated dab compares its angle with a full turn exactly, so this needs enough digits to
// round to the double nearest pi; a shorter value would miss the unrotated path when 2.0 * kPi is
// passed.
constexpr double kPi = 3.14159265358979323846;

using tDabMaskHolder = std::unique_ptr<cMask16Block>;

// The rising ramp: full at the centre, falling straight to 0 at the radius.
const cProfile& Ramp() {
    // Built on first use and shared by the tests that follow, hence const: a test that edits its
    // curve makes its own profile.
    static const cProfile ramp(0);
    return ramp;
}

// Copies row by row through Row, so nothing is assumed about how one row follows another in
// memory. Sample (x, y) lands at index y * mWidth + x.
std::vector<uint16_t> Samples(const cMask16Block& mask) {
    std::vector<uint16_t> samples;
    for (int32_t y = 0; y < mask.mHeight; ++y) {
        samples.insert(samples.end(), mask.Row(y), mask.Row(y) + mask.mWidth);
    }
    return samples;
}

// The sizes are compared as well as the samples, because a 6 x 4 and a 4 x 6 mask flatten to lists
// of equal length. A failed ASSERT leaves only this helper, and the calling test runs on.
void ExpectSameMask(const cMask16Block* a, const cMask16Block* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mWidth, b->mWidth);
    EXPECT_EQ(a->mHeight, b->mHeight);
    EXPECT_EQ(Samples(*a), Samples(*b));
}

// Does no range check; x and y must lie inside the mask.
uint16_t MaskAt(const cMask16Block& mask, int32_t x, int32_t y) {
    return mask.Row(y)[x];
}

TEST(DabMask, EllipticCoverage) {
    struct cCase {
        double radius, aspect;
        int32_t width, height;
    };
    // The sizes are 2 * ceil(radius) + 1 by 2 * ceil(radius * aspect) + 1. For radius 10.5 and
    // aspect 0.25 that is 2 * 11 + 1 = 23 across and, from 2.625 rounded up to 3, 7 down.
    const std::vector<cCase> cases = {
        {3, 1, 7, 7}, {8, 0.5, 17, 9}, {10.5, 0.25, 23, 7}, {10, 0.01, 21, 3}, {5, 2, 11, 21}, {20, 0.7, 41, 29},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " aspect " + std::to_string(c.aspect));
        tDabMaskHolder mask(MakeEllipticDabMask(Ramp(), 1.0, c.radius, c.aspect));
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->mWidth, c.width);
        ASSERT_EQ(mask->mHeight, c.height);
        // Both sizes are odd, so the halves give the middle pixel: 7 / 2 = 3. At radius 3 the ramp
        // spans 24 table entries, about 2731 apart, and the mean of the first eight lies 3.5 steps
        // below full; the bound below allows four steps and 2 for rounding.
        const int32_t cx = c.width / 2;
        const int32_t cy = c.height / 2;
        // Full strength at the centre: the mean of the first eight ramp entries.
        EXPECT_GT(MaskAt(*mask, cx, cy), 65535 - 65535 * 4 / (8 * c.radius) - 2);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const double dx = x - cx;
                // Dividing by the aspect turns the ellipse back into a circle, so one distance
                // serves both axes: with radius 8 and aspect 0.5, a pixel 4 rows from the centre
                // counts as 8 away, just on the edge.
                const double dy = (y - cy) / c.aspect;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const uint16_t value = MaskAt(*mask, x, y);
                // Nothing outside the ellipse; inside, the value falls with the distance and is symmetric.
                if (distance > c.radius + 1e-6) {
                    EXPECT_EQ(value, 0) << x << "," << y;
                } else if (distance < c.radius - 1.0) {
                    // The last pixel before the edge is left unchecked, since the ramp is close to
                    // 0 there.
                    EXPECT_GT(value, 0) << x << "," << y;
                }
                EXPECT_EQ(value, MaskAt(*mask, c.width - 1 - x, y));
                EXPECT_EQ(value, MaskAt(*mask, x, c.height - 1 - y));
                // Only right of the centre is x - 1 the nearer pixel; the mirror check above
                // carries the result over to the left half. Equal neighbours are allowed, as among
                // the zeros outside the ellipse.
                if (x > cx) {
                    EXPECT_LE(value, MaskAt(*mask, x - 1, y));
                }
            }
        }
    }
}

TEST(DabMask, EllipticAndRotatedScaleByAnyPower) {
    tDabMaskHolder full(MakeEllipticDabMask(Ramp(), 1.0, 12, 0.8));
    const int32_t cx = full->mWidth / 2;
    const int32_t cy = full->mHeight / 2;
    struct cCase {
        double power;
        int32_t centre;
    };
    // At radius 12 the centre is about 63,000, so power 2 would pass the 16-bit range and must
    // stop at 65535, while a negative power must stop at 0 and not wrap round.
    const std::vector<cCase> cases = {{0.5, MaskAt(*full, cx, cy) / 2}, {0.0, 0}, {2.0, 65535}, {-1.0, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.power);
        tDabMaskHolder elliptic(MakeEllipticDabMask(Ramp(), c.power, 12, 0.8));
        EXPECT_NEAR(MaskAt(*elliptic, cx, cy), c.centre, 1);
        // Aspect 0.8 with angle 0.5 avoids the cases handed to the elliptic dab, so the scaling of
        // the turned path itself is tested. The centre is at distance 0 in both, which is why they
        // share one expected value.
        tDabMaskHolder rotated(MakeRotatedDabMask(Ramp(), c.power, 12, 0.8, 0.5, 1.0));
        EXPECT_NEAR(MaskAt(*rotated, rotated->mWidth / 2, rotated->mHeight / 2), c.centre, 1);
    }
    // Half power halves every sample.
    tDabMaskHolder half(MakeEllipticDabMask(Ramp(), 0.5, 12, 0.8));
    const std::vector<uint16_t> fullSamples = Samples(*full);
    const std::vector<uint16_t> halfSamples = Samples(*half);
    for (size_t i = 0; i < fullSamples.size(); ++i) {
        EXPECT_NEAR(halfSamples[i], fullSamples[i] / 2, 1) << i;
    }
}

TEST(DabMask, RotatedTakesTheUnrotatedPathForNoTurn) {
    struct cCase {
        const char* name;
        double aspect, angle, pixelAspect;
    };
    const std::vector<cCase> cases = {
        {"aspect 1", 1.0, 0.7, 1.0},
        {"angle 0", 0.5, 0.0, 1.0},
        {"angle 2 pi", 0.5, 2.0 * kPi, 1.0},
        {"aspect 1 with a pixel aspect", 1.0, 0.3, 2.0},
        {"angle 0 with a pixel aspect", 0.6, 0.0, 0.5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tDabMaskHolder rotated(MakeRotatedDabMask(Ramp(), 0.9, 9, c.aspect, c.angle, c.pixelAspect));
        // The expected aspect is the quotient: 1.0 / 2.0 = 0.5 for the fourth case and 0.6 / 0.5 =
        // 1.2 for the fifth. With aspect 1 the angle must have no effect.
        tDabMaskHolder elliptic(MakeEllipticDabMask(Ramp(), 0.9, 9, c.aspect / c.pixelAspect));
        ExpectSameMask(rotated.get(), elliptic.get());
    }
}

TEST(DabMask, RotatedFollowsTheAngle) {
    // Along the major axis (cos, sin) (rows counted upwards) the dab reaches near the radius; along the minor axis
    // it ends at radius x aspect.
    const double radius = 20;
    const double aspect = 0.3;
    const std::vector<double> angles = {0.25, kPi / 4, kPi / 2, 2.0, -1.0, 3 * kPi / 2 + 0.1};
    for (const double angle : angles) {
        SCOPED_TRACE(angle);
        tDabMaskHolder mask(MakeRotatedDabMask(Ramp(), 1.0, radius, aspect, angle, 1.0));
        ASSERT_NE(mask, nullptr);
        const int32_t cx = mask->mWidth / 2;
        const int32_t cy = mask->mHeight / 2;
        // Takes a point in the ellipse's own axes, turns it by the angle and reads the nearest
        // pixel. Rows count downwards in the mask, so the upward part is subtracted: at angle pi /
        // 2, 16 along the major axis is row cy - 16.
        const auto sample = [&](double along, double across) {
            const double dx = along * std::cos(angle) - across * std::sin(angle);
            const double up = along * std::sin(angle) + across * std::cos(angle);
            const int32_t x = cx + int32_t(std::lround(dx));
            const int32_t y = cy - int32_t(std::lround(up));
            // The mask reaches only about as far as the turned ellipse, so a probe beyond the
            // minor axis can fall outside it; such a point counts as 0.
            const bool inside = x >= 0 && x < mask->mWidth && y >= 0 && y < mask->mHeight;
            return inside ? MaskAt(*mask, x, y) : uint16_t(0);
        };
        EXPECT_GT(sample(0.8 * radius, 0), 0);
        EXPECT_GT(sample(-0.8 * radius, 0), 0);
        // This is 12 pixels from the centre, twice the minor half axis of 20 * 0.3 = 6.
        EXPECT_EQ(sample(0, 2 * radius * aspect), 0);
        EXPECT_EQ(sample(0, -2 * radius * aspect), 0);
        EXPECT_GT(sample(0, 0), 60000);
        // The turned ellipse is symmetric about its centre, within one table entry (65535 / 160).
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            for (int32_t x = 0; x < mask->mWidth; ++x) {
                // The partner is mirrored in x and y together, because a turned ellipse keeps its
                // half-turn symmetry but generally not its left-right one.
                EXPECT_NEAR(MaskAt(*mask, x, y), MaskAt(*mask, mask->mWidth - 1 - x, mask->mHeight - 1 - y), 410)
                    << x << "," << y;
            }
        }
    }
}

TEST(DabMask, RotatedQuarterTurnIsTheTransposedEllipse) {
    // A quarter turn is not among the angles handed to the elliptic dab, so the general path is
    // compared with the elliptic one here.
    tDabMaskHolder turned(MakeRotatedDabMask(Ramp(), 1.0, 15, 0.5, kPi / 2, 1.0));
    tDabMaskHolder upright(MakeEllipticDabMask(Ramp(), 1.0, 15, 0.5));
    ASSERT_EQ(turned->mWidth, upright->mHeight);
    ASSERT_EQ(turned->mHeight, upright->mWidth);
    int32_t differing = 0;
    for (int32_t y = 0; y < turned->mHeight; ++y) {
        for (int32_t x = 0; x < turned->mWidth; ++x) {
            const int32_t a = MaskAt(*turned, x, y);
            const int32_t b = MaskAt(*upright, y, x);
            // Within one table entry (65535 / 120): the two paths measure the distance in single and double precision.
            EXPECT_NEAR(a, b, 547) << x << "," << y;
            differing += a != b;
        }
    }
    // Single samples may be one entry apart, but only where rounding picks the neighbouring entry;
    // a shift of the whole mask would make far more of them differ.
    EXPECT_LT(differing, turned->mWidth * turned->mHeight / 4);
}

TEST(DabMask, PixelAspectStretchesTheRows) {
    tDabMaskHolder square(MakeRotatedDabMask(Ramp(), 1.0, 16, 0.5, 0.6, 1.0));
    tDabMaskHolder tall(MakeRotatedDabMask(Ramp(), 1.0, 16, 0.5, 0.6, 0.5));
    ASSERT_NE(square, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->mWidth, square->mWidth);
    // Taking off the centre row leaves twice the half height. A half height rounded up to e rows
    // becomes 2e or 2e - 1 when doubled before rounding, so the full heights may be 2 apart.
    EXPECT_NEAR(tall->mHeight - 1, 2 * (square->mHeight - 1), 2);
    // Without a current clip the wrappers use a pixel aspect of 1.
    tDabMaskHolder forClip(MakeRotatedDabMaskForClip(Ramp(), 1.0, 16, 0.5, 0.6));
    ExpectSameMask(forClip.get(), square.get());
}

TEST(DabMask, TinyAndHugeRadii) {
    struct cCase {
        const char* name;
        double radius;
        double aspect;
        bool exists;
        double sameAs; // the radius that gives the same mask, or 0
    };
    // Radius 1,000,000 would need 2,000,001 squared samples, about 8 TB at two bytes each, and
    // even aspect 0.01 leaves about 80 GB. The not-a-number case depends on how the minimum is
    // applied: std::max(1.2, radius) yields 1.2, while std::max(radius, 1.2) would keep the NaN.
    const std::vector<cCase> cases = {
        {"0.5 is raised to 1.2", 0.5, 1, true, 1.2},
        {"0 is raised to 1.2", 0, 0.5, true, 1.2},
        {"negative", -40, 0.5, true, 1.2},
        {"not a number", std::nan(""), 0.5, true, 1.2},
        {"aspect below 0.01 is raised", 6, 0.0001, true, 0},
        {"10^6 is too large for a mask", 1e6, 1, false, 0},
        {"10^6 thin is too large for a mask", 1e6, 0.01, false, 0},
        {"beyond the largest radius", 1e300, 1, false, 0},
        {"infinite", INFINITY, 0.5, false, 0},
        {"huge aspect", 10, 1e300, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tDabMaskHolder elliptic(MakeEllipticDabMask(Ramp(), 1.0, c.radius, c.aspect));
        tDabMaskHolder rotated(MakeRotatedDabMask(Ramp(), 1.0, c.radius, c.aspect, 0.4, 1.0));
        tDabMaskHolder grain(MakeGrainDabMask(Ramp(), 1.0, c.radius, c.aspect, 0.4, 1.5, 7, 1.0));
        EXPECT_EQ(elliptic != nullptr, c.exists);
        EXPECT_EQ(rotated != nullptr, c.exists);
        EXPECT_EQ(grain != nullptr, c.exists);
        if (c.sameAs > 0) {
            tDabMaskHolder reference(MakeEllipticDabMask(Ramp(), 1.0, c.sameAs, c.aspect));
            ExpectSameMask(elliptic.get(), reference.get());
            tDabMaskHolder rotatedReference(MakeRotatedDabMask(Ramp(), 1.0, c.sameAs, c.aspect, 0.4, 1.0));
            ExpectSameMask(rotated.get(), rotatedReference.get());
        }
    }
    // The raised aspect is checked apart from the loop, whose reference masks vary only the
    // radius.
    tDabMaskHolder thin(MakeEllipticDabMask(Ramp(), 1.0, 6, 0.0001));
    tDabMaskHolder thinReference(MakeEllipticDabMask(Ramp(), 1.0, 6, 0.01));
    ExpectSameMask(thin.get(), thinReference.get());
}

TEST(DabMask, GrainIsTheSameForTheSameSeed) {
    tDabMaskHolder first(MakeGrainDabMask(Ramp(), 1.0, 24, 0.8, 0.3, 2.5, 1234, 1.0));
    // Moves the generator on between the two masks, so they match only if the grains depend on the
    // seed and not on the state the call finds.
    RuntimeRand();
    tDabMaskHolder second(MakeGrainDabMask(Ramp(), 1.0, 24, 0.8, 0.3, 2.5, 1234, 1.0));
    ExpectSameMask(first.get(), second.get());
    tDabMaskHolder other(MakeGrainDabMask(Ramp(), 1.0, 24, 0.8, 0.3, 2.5, 1235, 1.0));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(Samples(*first), Samples(*other));
}

// Pins how the generator is handed back: the sequence after a grain dab must be the one got by
// drawing two numbers beforehand and reseeding with their combination. Another number of draws or
// another formula changes what callers see next.
TEST(DabMask, GrainLeavesTheGeneratorRunningOn) {
    RuntimeSrand(77);
    const int32_t a = RuntimeRand();
    const int32_t b = RuntimeRand();
    RuntimeSrand((uint32_t(a) * 65536u) ^ uint32_t(b));
    // Braced initialisers are evaluated left to right, so the three draws are stored in sequence.
    const int32_t expected[3] = {RuntimeRand(), RuntimeRand(), RuntimeRand()};

    RuntimeSrand(77);
    tDabMaskHolder mask(MakeGrainDabMask(Ramp(), 1.0, 10, 1.0, 0.0, 2.0, 99, 1.0));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(RuntimeRand(), expected[0]);
    EXPECT_EQ(RuntimeRand(), expected[1]);
    EXPECT_EQ(RuntimeRand(), expected[2]);

    // Also when the dab cannot be made.
    RuntimeSrand(77);
    // The generator must be reseeded on the null path too, so an early return may not skip it.
    EXPECT_EQ(MakeGrainDabMask(Ramp(), 1.0, 1e6, 1.0, 0.0, 2.0, 99, 1.0), nullptr);
    EXPECT_EQ(RuntimeRand(), expected[0]);
}

TEST(DabMask, GrainCones) {
    struct cCase {
        const char* name;
        double power, radius, aspect, angle, grain, pixelAspect;
        int32_t width, height;
    };
    const std::vector<cCase> cases = {
        // (2A + 2W + 2) x (max(G, 2A) + 2H + 2)
        {"round", 1.0, 16, 1.0, 0.0, 2.0, 1.0, 2 * 2 + 2 * 16 + 2, 4 + 2 * 16 + 2},
        {"fractional grain", 1.0, 16, 1.0, 0.0, 1.5, 1.0, 2 * 2 + 2 * 16 + 2, 4 + 2 * 16 + 2},
        {"turned and thin", 1.0, 30, 0.25, 1.0, 3.0, 1.0, 0, 0},
        {"tall pixels", 1.0, 20, 0.6, 0.4, 2.0, 0.5, 0, 0},
        {"smaller than its grains", 1.0, 2, 1.0, 0.0, 4.0, 1.0, 2 * 4 + 2 * 2 + 2, 8 + 2 * 2 + 2},
        {"weak", 0.25, 16, 1.0, 0.0, 2.0, 1.0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tDabMaskHolder mask(MakeGrainDabMask(Ramp(), c.power, c.radius, c.aspect, c.angle, c.grain, 5, c.pixelAspect));
        ASSERT_NE(mask, nullptr);
        // A width of 0 marks a case whose size is not checked. In the others A is the grain radius
        // rounded up: 1.5 becomes 2, giving 4 + 32 + 2 = 38 both ways, the same as for grain 2.
        if (c.width > 0) {
            EXPECT_EQ(mask->mWidth, c.width);
            EXPECT_EQ(mask->mHeight, c.height);
        }
        uint16_t peak = 0;
        int32_t painted = 0;
        for (const uint16_t v : Samples(*mask)) {
            peak = std::max(peak, v);
            painted += v != 0;
        }
        EXPECT_GT(painted, 0);
        // Overlapping grains must not add up past the strength of one. For power 0.25 the limit is
        // 16383 + 1 = 16384; the sum is made in int, so at full power it is 65536 and does not
        // wrap.
        EXPECT_LE(peak, uint16_t(65535 * std::min(c.power, 1.0)) + 1);
        // The border rows and columns stay clear: the grains stay inside the dab.
        for (int32_t x = 0; x < mask->mWidth; ++x) {
            EXPECT_EQ(MaskAt(*mask, x, 0), 0);
        }
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            EXPECT_EQ(MaskAt(*mask, 0, y), 0);
        }
    }
}

TEST(DabMask, GrainIgnoresPowersOfOneAndAbove) {
    // All three masks use one seed, so their grains fall in the same places and can be compared
    // sample by sample.
    tDabMaskHolder one(MakeGrainDabMask(Ramp(), 1.0, 14, 0.9, 0.2, 2.0, 42, 1.0));
    tDabMaskHolder strong(MakeGrainDabMask(Ramp(), 3.0, 14, 0.9, 0.2, 2.0, 42, 1.0));
    ExpectSameMask(one.get(), strong.get());
    tDabMaskHolder weak(MakeGrainDabMask(Ramp(), 0.5, 14, 0.9, 0.2, 2.0, 42, 1.0));
    const std::vector<uint16_t> full = Samples(*one);
    const std::vector<uint16_t> half = Samples(*weak);
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_LE(half[i], full[i] / 2 + 1) << i;
    }
}

// A grain with no area must still let the call finish: radius 0 gives a blank mask, and for a
// negative radius only a mask is required, whatever its samples.
TEST(DabMask, GrainRadiusZeroEnds) {
    tDabMaskHolder mask(MakeGrainDabMask(Ramp(), 1.0, 12, 1.0, 0.0, 0.0, 3, 1.0));
    ASSERT_NE(mask, nullptr);
    for (const uint16_t v : Samples(*mask)) {
        EXPECT_EQ(v, 0);
    }
    tDabMaskHolder negative(MakeGrainDabMask(Ramp(), 1.0, 12, 1.0, 0.0, -5.0, 3, 1.0));
    EXPECT_NE(negative, nullptr);
}

// The elliptic and rotated masks of random radii, aspects, angles, powers, pixel aspects and built-in curves, made with
// the shortcuts (tables kept between masks, the elliptic quarter mirrored) and without: the same samples. Each radius
// is followed by nearby radii, so that masks whose tables are kept are among them.
TEST(DabMask, ShortcutsGiveTheSameMasksAsComputingEverySample) {
    // The fixed seed repeats the same cases on each run with a given standard library; the
    // generator's sequence is standardised, the distribution's results are not.
    std::mt19937 random(4117);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t round = 0; round < 200; ++round) {
        const cProfile curve(int32_t(random() % 13));
        // Exact values such as power 1, aspect 1 or angle 0 would hardly ever be drawn, yet they
        // select special paths, so they are forced at different intervals; all four coincide every
        // 60 rounds.
        const double power = round % 5 == 0 ? 1.0 : 0.05 + 1.2 * unit(random);
        const double aspect = round % 3 == 0 ? 1.0 : 0.05 + 2.0 * unit(random);
        const double angle = round % 4 == 0 ? 0.0 : 6.3 * unit(random);
        const double pixelAspect = round % 2 == 0 ? 1.0 : 0.5 + unit(random);
        // The product of two draws favours small radii while still reaching towards 40.5. Values
        // under 1.2 exercise the raised minimum.
        const double radius = 0.5 + 40.0 * unit(random) * unit(random);
        // With 8 table entries per pixel, 0.01 is a small part of an entry and 0.13 just over one
        // (1.04). The closing 0.0 comes back to the first radius after the others have had their
        // turn.
        for (const double near : {0.0, 0.01, 0.06, 0.13, 0.0}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " radius " << radius + near);
            SetDabMaskShortcuts(true);
            tDabMaskHolder elliptic(MakeEllipticDabMask(curve, power, radius + near, aspect));
            tDabMaskHolder rotated(MakeRotatedDabMask(curve, power, radius + near, aspect, angle, pixelAspect));
            SetDabMaskShortcuts(false);
            tDabMaskHolder ellipticPlain(MakeEllipticDabMask(curve, power, radius + near, aspect));
            tDabMaskHolder rotatedPlain(MakeRotatedDabMask(curve, power, radius + near, aspect, angle, pixelAspect));
            ExpectSameMask(elliptic.get(), ellipticPlain.get());
            ExpectSameMask(rotated.get(), rotatedPlain.get());
        }
    }
    // The switch outlives the test, so it is put back for whatever runs next.
    SetDabMaskShortcuts(true);
}

// A kept table belongs to the curve and power it was made from: a point of the same profile moved, its mode changed
// or another power gives the mask of the changed curve, not the one made before.
TEST(DabMask, KeptTablesFollowTheCurveAndThePower) {
    cProfile curve(9);
    // Captures the curve by reference, so each call sees the edits made since the last. Radius
    // 20.3 never changes, which leaves the curve and the power as the only things that can tell a
    // kept table from the one needed.
    auto expectFresh = [&curve](double power) {
        SetDabMaskShortcuts(true);
        tDabMaskHolder kept(MakeEllipticDabMask(curve, power, 20.3, 1.0));
        tDabMaskHolder keptRotated(MakeRotatedDabMask(curve, power, 20.3, 0.7, 0.5, 1.0));
        SetDabMaskShortcuts(false);
        tDabMaskHolder fresh(MakeEllipticDabMask(curve, power, 20.3, 1.0));
        tDabMaskHolder freshRotated(MakeRotatedDabMask(curve, power, 20.3, 0.7, 0.5, 1.0));
        SetDabMaskShortcuts(true);
        ExpectSameMask(kept.get(), fresh.get());
        ExpectSameMask(keptRotated.get(), freshRotated.get());
        return Samples(*kept);
    };
    const std::vector<uint16_t> first = expectFresh(1.0);
    curve.SetPoint(1, {0.25, 0.6});
    const std::vector<uint16_t> moved = expectFresh(1.0);
    // Without a visible change, a stale table would give the right samples too and the comparison
    // inside the helper would prove nothing.
    EXPECT_NE(moved, first);
    curve.SetMode(cProfile::kModeLinear);
    const std::vector<uint16_t> linear = expectFresh(1.0);
    EXPECT_NE(linear, moved);
    const std::vector<uint16_t> weaker = expectFresh(0.5);
    EXPECT_NE(weaker, linear);
}

} // namespace
