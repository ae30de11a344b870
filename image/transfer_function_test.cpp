/*
 * The tests pin down the curves' values, the type numbers each factory accepts, the deep copying
 * of holders and the exact pixels of a plotted curve. Value and Points build curves through the
 * public factories, so most cases pass through the factory, the holder and Evaluate together. The
 * drawing tests plot into a small block and compare the set of inked pixels with a list worked out
 * by hand. A change to rounding, to an edge comparison or to the way steep parts are split
 * therefore shows up as a different pixel set.
 */
#include "image/transfer_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nImage8 {
namespace {

cTransferFunctionHolder Value(int32_t type, double v) {
    cTransferFunctionHolder h;
    CreateTransferFunctionValue(h, type, v);
    return h;
}

// The count comes from x alone, so y must be at least as long. The vectors may die on return
// because the curve copies them.
cTransferFunctionHolder Points(int32_t type, std::vector<double> x, std::vector<double> y) {
    cTransferFunctionHolder h;
    CreateTransferFunction(h, type, int32_t(x.size()), x.data(), y.data());
    return h;
}

TEST(TransferFunction, EvaluateTable) {
    cTransferFunctionHolder mid;
    CreateTransferFunctionMidTone(mid, 9, 0.1, 0.3, 0.6, 0.9);
    cTransferFunctionHolder shadow, highlight;
    CreateTransferFunctionRange(shadow, 8, 0.2, 0.6);
    CreateTransferFunctionRange(highlight, 10, 0.2, 0.6);
    cTransferFunctionHolder composeA, composeB;
    // The operands are temporaries that die at the end of the statement, so this works because the
    // new curve holds clones. The next line swaps them to show that order matters.
    CreateTransferFunctionCompose(composeA, Value(3, 2.0), Value(1, 0.75));
    CreateTransferFunctionCompose(composeB, Value(1, 0.75), Value(3, 2.0));
    cTransferFunctionHolder sum, sub, mul;
    CreateTransferFunctionSum(sum, Value(3, 2.0), Value(1, 0.25));
    CreateTransferFunctionSub(sub, Value(3, 2.0), Value(1, 0.25));
    CreateTransferFunctionMul(mul, Value(3, 2.0), Value(1, 0.25));
    // With one point, both outer lines are exercised: (0, 0) to (0.5, 0.25) and on to (1, 1).
    const cTransferFunctionHolder single = Points(6, {0.5}, {0.25});
    // Uses type 7, so the same checks also cover the spline's inherited evaluation.
    const cTransferFunctionHolder startAtZero = Points(7, {0.0, 0.5}, {0.2, 0.4});
    const cTransferFunctionHolder three = Points(6, {0.2, 0.4, 1.0}, {0.1, 0.9, 0.5});
    const cTransferFunctionHolder contrast0 = Value(3, 0.0), contrast1 = Value(3, 1.0), contrast2 = Value(3, 2.0);
    const cTransferFunctionHolder bias = Value(4, 0.5), gain = Value(5, 0.5), bias25 = Value(4, 0.25);
    const cTransferFunctionHolder gain75 = Value(5, 0.75);

    // Points at the holders declared above, which outlive the table, so no curve is cloned per
    // case.
    struct tCase {
        const char* what;
        const cTransferFunctionHolder* f;
        double x, want;
    };
    // Expected values are worked by hand. Inside the 0.2 to 0.6 ranges, x = 0.3 lies at 0.25 and
    // smooths to 0.15625. On the mid tone curve, 0.2 is halfway up the rise and 0.75 halfway down
    // the fall, so both give 0.5. At 0.75, contrast 2 gives 1.0, which the sum, difference and
    // product combine with 0.25.
    const std::vector<tCase> cases = {
        {"constant", &composeB, 0.3, 0.75},
        {"contrast 0", &contrast0, 0.9, 0.5},
        {"contrast 1", &contrast1, 0.3, 0.3},
        {"contrast 2 unclamped", &contrast2, 1.0, 1.5},
        {"bias 0.5", &bias, 0.37, 0.37},
        {"bias 0.25", &bias25, 0.5, 0.25},
        {"bias below 0", &bias25, -0.5, 0.0},
        {"gain 0.5", &gain, 0.37, 0.37},
        {"gain 0.5 upper", &gain, 0.8, 0.8},
        {"gain 0.75 low", &gain75, 0.25, 0.125},
        {"gain 0.75 high", &gain75, 0.75, 0.875},
        {"gain above 1", &gain, 1.5, 1.0},
        {"gain below 0", &gain, -0.1, 0.0},
        {"one point, below", &single, 0.25, 0.125},
        {"one point, above", &single, 0.75, 0.625},
        {"one point, x > 1", &single, 1.2, 1.0},
        {"one point, x < 0", &single, -0.2, 0.0},
        {"one point, NaN", &single, std::nan(""), 0.0},
        {"first point at 0", &startAtZero, 0.0, 0.2},
        {"between points", &startAtZero, 0.25, 0.3},
        {"interior segment", &three, 0.3, 0.5},
        {"last segment", &three, 0.7, 0.7},
        {"last point at 1", &three, 1.0, 0.5},
        {"mid tone below", &mid, 0.05, 0.0},
        {"mid tone rise", &mid, 0.2, 0.5},
        {"mid tone plateau", &mid, 0.45, 1.0},
        {"mid tone fall", &mid, 0.75, 0.5},
        {"mid tone above", &mid, 0.95, 0.0},
        {"shadow below", &shadow, 0.1, 1.0},
        {"shadow inside", &shadow, 0.3, 1.0 - 0.15625},
        {"shadow above", &shadow, 0.7, 0.0},
        {"highlight inside", &highlight, 0.3, 0.15625},
        {"highlight above", &highlight, 0.7, 1.0},
        {"compose contrast(constant)", &composeA, 0.1, 1.0},
        {"compose constant(contrast)", &composeB, 0.9, 0.75},
        {"sum", &sum, 0.75, 1.25},
        {"sub", &sub, 0.75, 0.75},
        {"mul", &mul, 0.75, 0.25},
    };
    for (const tCase& c : cases) {
        // An assertion rather than an expectation, since the next line would call through a null
        // pointer if a factory had made nothing.
        ASSERT_TRUE(*c.f) << c.what;
        // A tolerance is needed because decimals such as 0.3 have no exact binary form.
        EXPECT_NEAR((*c.f)->Evaluate(c.x), c.want, 1e-12) << c.what;
    }
}

TEST(TransferFunction, FactoriesRefuseOtherTypes) {
    // Starts with a curve in the holder, so the first refusal also shows that the old curve is
    // dropped.
    cTransferFunctionHolder h = Value(1, 0.5);
    CreateTransferFunctionValue(h, 2, 0.5);
    EXPECT_FALSE(h);
    // 6 and 8 are valid numbers, but they belong to other factories.
    for (int32_t type : {0, 2, 6, 8}) {
        CreateTransferFunctionValue(h, type, 0.5);
        EXPECT_FALSE(h) << type;
    }
    const double x = 0.5, y = 0.5;
    CreateTransferFunction(h, 5, 1, &x, &y);
    EXPECT_FALSE(h);
    CreateTransferFunctionRange(h, 9, 0.1, 0.2);
    EXPECT_FALSE(h);
    CreateTransferFunctionMidTone(h, 8, 0.1, 0.2, 0.3, 0.4);
    EXPECT_FALSE(h);
}

TEST(TransferFunction, SettersReachOnlyTheirKinds) {
    cTransferFunctionHolder bias = Value(4, 0.5);
    bias->SetValue(0.25);
    EXPECT_DOUBLE_EQ(bias->Evaluate(0.5), 0.25); // exponent recomputed
    // A bias curve inherits empty versions of these two setters, so its value must not move.
    bias->SetRange2(0.1, 0.2);
    bias->SetParameters(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(bias->Evaluate(0.5), 0.25);

    cTransferFunctionHolder range;
    CreateTransferFunctionRange(range, 10, 0.0, 1.0);
    // Ignored by a range curve. The limits set next put 0.5 halfway, which smooths to 0.5, and
    // leave 0.3 below the range.
    range->SetValue(0.9);
    range->SetRange2(0.4, 0.6);
    EXPECT_DOUBLE_EQ(range->Evaluate(0.5), 0.5);
    EXPECT_DOUBLE_EQ(range->Evaluate(0.3), 0.0);

    cTransferFunctionHolder line = Points(6, {0.5}, {0.25});
    const double xs[] = {0.5}, ys[] = {0.75};
    // Replaces the earlier point instead of adding to it: 0.25 / 0.5 * 0.75 is 0.375.
    line->SetPoints(1, xs, ys);
    EXPECT_DOUBLE_EQ(line->Evaluate(0.25), 0.375);
    // Clearing the points brings back the identity line, so 0.25 maps to itself.
    line->SetPoints(0, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(line->Evaluate(0.25), 0.25);
}

TEST(TransferFunction, HolderCopiesAreDeep) {
    cTransferFunctionHolder a = Value(1, 0.3);
    cTransferFunctionHolder b(a);
    // Changes the copy alone; a shared curve would show 0.6 through both holders.
    b->SetValue(0.6);
    EXPECT_DOUBLE_EQ(a->Evaluate(0), 0.3);
    EXPECT_DOUBLE_EQ(b->Evaluate(0), 0.6);
    a = b;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_DOUBLE_EQ(a->Evaluate(0), 0.6);
    // Self-assignment must keep the curve rather than delete it before copying.
    a = a;
    EXPECT_DOUBLE_EQ(a->Evaluate(0), 0.6);

    // A combined curve keeps its own operands; copying it clones them again.
    cTransferFunctionHolder sum;
    CreateTransferFunctionSum(sum, a, b);
    // The sum was made from clones at 0.6 each, so this change must not reach it. Resetting the
    // original sum further down shows that the copy has its own operands as well, and still gives
    // 0.6 + 0.6 = 1.2.
    b->SetValue(0.0);
    cTransferFunctionHolder copy(sum);
    sum.Reset();
    EXPECT_FALSE(sum);
    EXPECT_DOUBLE_EQ(copy->Evaluate(0), 1.2);
    // The result may replace one of its operands.
    CreateTransferFunctionMul(copy, copy, a);
    EXPECT_DOUBLE_EQ(copy->Evaluate(0), 1.2 * 0.6);
}

using tPixels = std::set<std::pair<int, int>>;

// Counts a pixel as drawn when its alpha is not 0, so the tests must use ink with some alpha. As a
// set, the result ignores drawing order and pixels written twice.
tPixels Drawn(const cRGBABlock& image) {
    tPixels set;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y).a != 0)
                set.insert({x, y});
    return set;
}

TEST(TransferFunction, DrawTransferCurve) {
    const cRGBAPixel ink{1, 2, 3, 255};
    struct tCase {
        const char* what;
        cTransferFunctionHolder f;
        int n, height, xOffset, yOffset;
        double from, to;
        tPixels want;
    };
    std::vector<tCase> cases;
    // Five samples at height 4 give rows 3, 2, 1, 0 and -1, the last being limited to 0. That is
    // why the final two columns share the top row.
    cases.push_back({"identity", Value(3, 1.0), 5, 4, 0, 0, 0.0, 1.0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 0}}});
    // The samples fall on rows 0, 1 and 3. The last step is split, with row 1 in column 1 and rows
    // 2 and 3 in column 2.
    cases.push_back({"steps down", Value(3, -1.0), 3, 4, 0, 0, 0.0, 1.0, {{0, 0}, {1, 0}, {1, 1}, {2, 2}, {2, 3}}});
    cases.push_back({"steep rise split between columns",
                     Value(3, 1.0),
                     2,
                     8,
                     0,
                     0,
                     0.0,
                     1.0,
                     {{0, 7}, {0, 6}, {0, 5}, {0, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}});
    // The samples left out keep their columns free: the line starts at column 2, not 0.
    cases.push_back({"from 0.5", Value(3, 1.0), 5, 4, 0, 0, 0.5, 1.0, {{2, 1}, {3, 0}, {4, 0}}});
    // The constant lies on row 4 - 2 - 1 = 1, which the vertical offset moves to 2, and the
    // columns start at 2.
    cases.push_back({"offset", Value(1, 0.5), 3, 4, 2, 1, 0.0, 1.0, {{2, 2}, {3, 2}, {4, 2}}});
    // One sample: drawn at x = 0, without a division by zero.
    cases.push_back({"one sample", Value(3, 0.25 / 0.5), 1, 4, 1, 0, 0.0, 1.0, {{1, 2}}});
    // Partly outside the image: only the pixels inside are written.
    cases.push_back({"clipped", Value(3, 1.0), 5, 4, 6, -2, 0.0, 1.0, {{6, 1}, {7, 0}}});
    for (tCase& c : cases) {
        // A fresh block for each case keeps the pixels of one plot out of the next comparison.
        cRGBABlock image(8, 8);
        DrawTransferCurve(c.f, image, ink, c.n, c.height, c.xOffset, c.yOffset, c.from, c.to);
        EXPECT_EQ(Drawn(image), c.want) << c.what;
    }
}

TEST(TransferFunction, DrawTransferCurveDegenerateArguments) {
    cRGBABlock image(4, 4);
    // This call and the next two each break one precondition: no samples, no height, no curve. The
    // block must stay empty after all three.
    DrawTransferCurve(Value(1, 0.5), image, cRGBAPixel{0, 0, 0, 255}, 0, 4, 0, 0, 0.0, 1.0);
    DrawTransferCurve(Value(1, 0.5), image, cRGBAPixel{0, 0, 0, 255}, 4, 0, 0, 0, 0.0, 1.0);
    DrawTransferCurve(cTransferFunctionHolder(), image, cRGBAPixel{0, 0, 0, 255}, 4, 4, 0, 0, 0.0, 1.0);
    EXPECT_TRUE(image.IsEmpty());
    // Non-finite curve values are clamped into the plot: +inf and NaN to the top row, -inf to the bottom.
    DrawTransferCurve(Value(3, INFINITY), image, cRGBAPixel{0, 0, 0, 255}, 2, 4, 0, 0, 0.0, 1.0);
    EXPECT_EQ(Drawn(image), (tPixels{{0, 3}, {0, 2}, {1, 1}, {1, 0}}));
    // Without clearing, the ink of the infinite curve would mix with that of the NaN curve.
    image.Clear();
    DrawTransferCurve(Value(1, NAN), image, cRGBAPixel{0, 0, 0, 255}, 2, 4, 0, 0, 0.0, 1.0);
    EXPECT_EQ(Drawn(image), (tPixels{{0, 0}, {1, 0}}));
}

} // namespace
} // namespace nImage8
