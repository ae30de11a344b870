#include "effects/engines/anti_aliasing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"

namespace {

using namespace nRender8;

const cRGBAPixel kAaBlack{0, 0, 0, 255};
const cRGBAPixel kAaWhite{255, 255, 255, 255};
const cRGBAPixel kAaClear{0, 0, 0, 0};

cRGBAPixel AaGrey(uint8_t v) {
    return cRGBAPixel{v, v, v, 255};
}

// A 20 x 12 picture split into an upper and a lower colour with one step: the lower colour starts at row 5 left of
// column 10 and at row 6 from column 10 on.
std::unique_ptr<cRGBABlock> AaStep(cRGBAPixel upper, cRGBAPixel lower) {
    auto image = std::make_unique<cRGBABlock>(20, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x)
            image->At(x, y) = y >= (x < 10 ? 5 : 6) ? lower : upper;
    return image;
}

std::unique_ptr<cRGBABlock> AaRender(const cRGBABlock& source, double sensitivity = 0.9, int32_t steps = 50,
                                     int32_t diagonal = 50, double strength = 1.0, double rounding = 1.0) {
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    const uint32_t marker = 0x12345678u;
    destination->Fill(&marker);
    RenderAntiAliasing(&source, destination.get(), sensitivity, steps, diagonal, strength, rounding);
    return destination;
}

// An edge image of the given size with flags set by hand: each entry (x, y, left, top).
std::unique_ptr<cRGBABlock> AaEdges(int32_t width, int32_t height, const std::vector<std::array<int32_t, 4>>& flags) {
    auto edges = std::make_unique<cRGBABlock>(width, height);
    for (const auto& f : flags) {
        edges->At(f[0], f[1]).r = uint8_t(f[2]);
        edges->At(f[0], f[1]).g = uint8_t(f[3]);
    }
    return edges;
}

// Luma is taken from the straight colour; the difference of two pixels joins luma and alpha so that either alone
// makes an edge.
TEST(AntiAliasingPasses, LumaAndDifferenceOfPixels) {
    const struct {
        cRGBAPixel p;
        int32_t luma;
    } lumas[] = {
        {kAaClear, 0},           {kAaBlack, 0},          {kAaWhite, 255},          {{0, 0, 255, 255}, 85},
        {{0, 255, 0, 255}, 127}, {{255, 0, 0, 255}, 42}, {{64, 64, 64, 128}, 127}, {{90, 90, 90, 0}, 0},
    };
    for (const auto& c : lumas)
        EXPECT_EQ(AntiAliasLuma(c.p), c.luma) << nEngineTest::Describe(c.p);

    const struct {
        cRGBAPixel p;
        cRGBAPixel q;
        int32_t delta;
    } deltas[] = {
        {kAaBlack, kAaClear, 255},      // alpha alone
        {kAaBlack, kAaWhite, 255},      // luma alone
        {AaGrey(100), AaGrey(120), 20}, // a small luma step counts once
        {AaGrey(100), AaGrey(125), 25},
        {AaGrey(100), AaGrey(126), 26},
        {{64, 64, 64, 128}, AaGrey(127), 127}, // same colour, half the opacity
        {{50, 50, 50, 245}, AaGrey(72), 29},   // luma 52 against 72 and alpha 245 against 255 join
        {AaGrey(7), AaGrey(7), 0},
    };
    for (const auto& c : deltas) {
        EXPECT_EQ(AntiAliasDelta(c.p, c.q), c.delta) << nEngineTest::Describe(c.p) << " " << nEngineTest::Describe(c.q);
        EXPECT_EQ(AntiAliasDelta(c.q, c.p), c.delta);
    }
}

// Areas worked out by hand: trapezoids, crossings into two triangles, a pixel outside the segment, and an end value
// too small to count as a crossing.
TEST(AntiAliasingPasses, AreasUnderLinesAndOfLineShapes) {
    const struct {
        double x1, y1, x2, y2, l;
        cAreaPair area;
    } lines[] = {
        {0, -0.5, 2, 0, 0, {95, 0}},    // below the axis: all "first"
        {0, 0.5, 2, 0, 0, {0, 95}},     // above: all "second"
        {0, -0.5, 1, 0, 3, {0, 0}},     // l outside the segment
        {0, 0.5, 1, -0.5, 0, {31, 31}}, // crossing in the middle of the pixel
        {0, 0.5, 3, -0.5, 1, {10, 10}}, // the same over a longer segment
        {0, -0.6, 2, 1.0, 0, {57, 6}},  // crossing at 0.75: the larger triangle below
        {0, -0.5, 1, 0, 0, {63, 0}},    // the end at 0 is no crossing
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << c.l);
        const cAreaPair got = AreaUnderLine(c.x1, c.y1, c.x2, c.y2, c.l);
        EXPECT_EQ(got.first, c.area.first);
        EXPECT_EQ(got.second, c.area.second);
    }

    const struct {
        int32_t p, l, r;
        cAreaPair area;
    } ortho[] = {
        {0, 3, 3, {0, 0}},   {5, 3, 3, {0, 0}},   {15, 0, 9, {0, 0}},
        {1, 0, 1, {63, 0}},  {1, 2, 1, {0, 0}}, // pattern 1 only on the left half
        {2, 9, 0, {114, 0}}, {2, 4, 5, {0, 0}}, // pattern 2 only on the right half
        {2, 5, 4, {12, 0}},  {4, 0, 9, {0, 114}}, {4, 4, 5, {0, 12}},
        {6, 1, 1, {10, 10}}, {3, 0, 0, {62, 0}}, // both halves of a one-pixel line
    };
    for (const auto& c : ortho) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.p << " l " << c.l << " r " << c.r);
        EXPECT_EQ(AreaOrtho(c.p, c.l, c.r), c.area);
    }

    // Distances from the squares' corners: the diagonal through the upper square's corner line, a level line at
    // half height through the lower square only.
    const struct {
        double x1, y1, x2, y2, l, a, b;
    } diagonal[] = {
        {1, 1, 2, 2, 0, 0.0, 0.5},
        {0, 0.5, 5, 0.5, 0, 0.5 / std::sqrt(2.0), 0.0},
        {1, 0, 2, 1, 0, 0.5, 0.0},
        {1, 0, 3, 2, 1, 0.5, 0.0},
    };
    for (const auto& c : diagonal) {
        double a = -1.0, b = -1.0;
        AreaDiagLine(c.x1, c.y1, c.x2, c.y2, c.l, a, b);
        EXPECT_NEAR(a, c.a, 1e-12) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_NEAR(b, c.b, 1e-12) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // Pattern 3 with D = 1 is the single line (1, 0) - (2, 1); pattern 0 is the mean of it and the diagonal
    // (1, 1) - (2, 2).
    EXPECT_EQ(AreaDiag(3, 0, 0), (cAreaPair{127, 0}));
    EXPECT_EQ(AreaDiag(0, 0, 0), (cAreaPair{63, 63}));
    EXPECT_EQ(AreaDiag(16, 0, 0), (cAreaPair{0, 0}));
}

// Pass 1 on small pictures: which borders get flags.
TEST(AntiAliasingPasses, EdgeDetectionMarksBordersAboveTheThreshold) {
    const struct {
        const char* name;
        int32_t width, height;
        std::function<cRGBAPixel(int32_t x, int32_t y)> pixel;
        int32_t threshold;
        // Expected flags as (x, y, left, top); every other pixel none.
        std::vector<std::array<int32_t, 4>> flags;
    } cases[] = {
        {"a black line on transparency, from alpha alone",
         4,
         4,
         [](int32_t, int32_t y) { return y == 2 ? kAaBlack : kAaClear; },
         25,
         {{0, 2, 0, 1},
          {1, 2, 0, 1},
          {2, 2, 0, 1},
          {3, 2, 0, 1},
          {0, 3, 0, 1},
          {1, 3, 0, 1},
          {2, 3, 0, 1},
          {3, 3, 0, 1}}},
        {"a step of 25 stays below the default threshold",
         4,
         2,
         [](int32_t x, int32_t) { return x < 2 ? AaGrey(100) : AaGrey(125); },
         25,
         {}},
        {"a step of 26 is an edge",
         4,
         2,
         [](int32_t x, int32_t) { return x < 2 ? AaGrey(100) : AaGrey(126); },
         25,
         {{2, 0, 1, 0}, {2, 1, 1, 0}}},
        {"threshold 0: a step of 1",
         3,
         1,
         [](int32_t x, int32_t) { return x < 1 ? AaGrey(100) : AaGrey(101); },
         0,
         {{1, 0, 1, 0}}},
        {"threshold 255: nothing", 3, 3, [](int32_t x, int32_t) { return x == 1 ? kAaWhite : kAaClear; }, 255, {}},
        {"one column: no left flags",
         1,
         3,
         [](int32_t, int32_t y) { return y == 1 ? kAaWhite : kAaBlack; },
         25,
         {{0, 1, 0, 1}, {0, 2, 0, 1}}},
        {"one row: no top flags",
         3,
         1,
         [](int32_t x, int32_t) { return x == 1 ? kAaWhite : kAaBlack; },
         25,
         {{1, 0, 1, 0}, {2, 0, 1, 0}}},
        // A faint border beside a strong one is no edge: twice the faint difference does not pass the strongest.
        {"a faint border beside a strong one",
         3,
         1,
         [](int32_t x, int32_t) { return x == 0   ? AaGrey(60)
                                         : x == 1 ? AaGrey(100)
                                                  : AaGrey(255); },
         25,
         {{2, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                source.At(x, y) = c.pixel(x, y);
        cRGBABlock edges(c.width, c.height);
        cEdgeDetection(&source, &edges, c.threshold).Run();
        const auto expected = AaEdges(c.width, c.height, c.flags);
        EXPECT_TRUE(nEngineTest::ImagesWithin(edges, *expected, 0));
    }
}

// The line searches: with enough steps they find the ends of a long line; with no steps only the final step runs,
// one pixel to the left and two to the right; a crossing left flag ends the line.
TEST(AntiAliasingPasses, LineSearchesFindTheEndsWithinTheirSteps) {
    std::vector<std::array<int32_t, 4>> flags;
    for (int32_t x = 0; x < 20; ++x)
        flags.push_back({x, 3, 0, 1});
    for (int32_t y = 0; y < 12; ++y)
        flags.push_back({7, y, 1, 0});
    // Column 7's left flag replaces the top flag in row 3 (the line breaks there); a left flag crosses at column 13.
    flags[13] = {13, 3, 1, 1};
    const auto edgeImage = AaEdges(20, 12, flags);
    const cRGBABlock& edges = *edgeImage;
    cRGBABlock weights(20, 12);
    const struct {
        int32_t steps, x, left, right;
    } horizontal[] = {
        {50, 10, 8, 12},                               // from the break at 7 to the crossing at 13
        {0, 10, 9, 12},  {0, 3, 2, 5}, {50, 2, -1, 6}, // the left end lies past the image's edge (the caller clamps it)
        {2, 17, 14, 19},
    };
    for (const auto& c : horizontal) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " from " << c.x);
        cBlendingWeightCalculation pass(&edges, &weights, c.steps, 50, 1.0);
        EXPECT_EQ(pass.SearchXLeft(c.x, 3, std::max(c.x - c.steps, 0)), c.left);
        EXPECT_EQ(pass.SearchXRight(c.x + 1, 3, std::min(c.x + c.steps + 1, 19)), c.right);
    }
    // The vertical line at column 7 runs the whole height, crossed by the top flags of row 3.
    cBlendingWeightCalculation pass(&edges, &weights, 50, 50, 1.0);
    EXPECT_EQ(pass.SearchYUp(7, 9, 0), 3);
    EXPECT_EQ(pass.SearchYDown(7, 10, 11), 11);
    EXPECT_EQ(pass.SearchYUp(7, 2, 0), -1);
    EXPECT_EQ(pass.SearchYDown(7, 1, 11), 2);
}

// Corner rounding scales the weights at a line's end by the left flags around the end column: 100 % keeps them,
// 0 % clears them, in between scales them.
TEST(AntiAliasingPasses, CornerRoundingScalesTheWeightsAtCorners) {
    // A top-flag line in row 3 from column 0 to 4 that ends at a left flag in column 5 (pattern 2); the pixel at
    // column 4 takes 102 from above without a corner.
    const struct {
        double rounding;
        bool flagBelow;
        bool flagTwoAbove;
        int32_t red;
    } cases[] = {
        {1.0, true, false, 102}, {0.0, false, false, 102}, {0.0, true, false, 0},
        {0.5, true, false, 51},  {0.0, false, true, 102},  {0.25, true, true, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rounding << " " << c.flagBelow << c.flagTwoAbove);
        std::vector<std::array<int32_t, 4>> flags = {{5, 3, 1, 0}};
        for (int32_t x = 0; x < 5; ++x)
            flags.push_back({x, 3, 0, 1});
        if (c.flagBelow)
            flags.push_back({5, 4, 1, 0});
        if (c.flagTwoAbove)
            flags.push_back({5, 1, 1, 0});
        const auto edgeImage = AaEdges(12, 8, flags);
        const cRGBABlock& edges = *edgeImage;
        cRGBABlock weights(12, 8);
        cBlendingWeightCalculation pass(&edges, &weights, 50, 50, c.rounding);
        pass.Run();
        EXPECT_EQ(pass.Weight(4, 3).r, c.red);
        EXPECT_EQ(pass.Weight(4, 3).g, 0);
    }
    // The weight the pixel above takes (pattern 4, line start at a left flag in column 0 of row 2) is cleared by a
    // left flag two rows above the start.
    for (const double rounding : {1.0, 0.0}) {
        std::vector<std::array<int32_t, 4>> flags = {{0, 2, 1, 0}, {0, 1, 1, 0}};
        for (int32_t x = 0; x < 5; ++x)
            flags.push_back({x, 3, 0, 1});
        const auto edgeImage = AaEdges(12, 8, flags);
        const cRGBABlock& edges = *edgeImage;
        cRGBABlock weights(12, 8);
        cBlendingWeightCalculation pass(&edges, &weights, 50, 50, rounding);
        pass.Run();
        EXPECT_EQ(pass.Weight(0, 3).g, rounding == 1.0 ? 102 : 0) << rounding;
    }
}

// A pixel on a diagonal staircase carries both flags: it gets diagonal weights (red and green) and is not treated as
// the end of a vertical line (blue and alpha stay 0).
TEST(AntiAliasingPasses, AStaircasePixelTakesDiagonalWeightsOnly) {
    cRGBABlock source(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            source.At(x, y) = x + y >= 16 ? kAaBlack : kAaWhite;
    cRGBABlock edges(16, 16);
    cEdgeDetection(&source, &edges, 25).Run();
    ASSERT_EQ(edges.At(8, 8).r, 1);
    ASSERT_EQ(edges.At(8, 8).g, 1);
    cRGBABlock weights(16, 16);
    cBlendingWeightCalculation pass(&edges, &weights, 50, 50, 1.0);
    pass.Run();
    for (int32_t x = 4; x < 12; ++x) {
        const cRGBAPixel w = pass.Weight(x, 16 - x);
        EXPECT_GT(w.r + w.g, 0) << x;
        EXPECT_EQ(w.b, 0) << x;
        EXPECT_EQ(w.a, 0) << x;
    }
}

// Pass 3 with hand-made weights: the stronger direction wins, a tie keeps the vertical, and the pixel moves towards
// its neighbour by weight x strength / 255.
TEST(AntiAliasingPasses, NeighbourhoodBlendingMovesTowardsOneNeighbour) {
    const struct {
        const char* name;
        // Weights at (1, 1) and at its right and lower neighbours.
        cRGBAPixel here, right, below;
        double strength;
        cRGBAPixel result;
    } cases[] = {
        {"all from the left", {255, 0, 0, 0}, {}, {}, 1.0, AaGrey(10)},
        {"half from the left", {255, 0, 0, 0}, {}, {}, 0.5, AaGrey(85)},
        {"from the right", {0, 0, 0, 0}, {0, 0, 0, 255}, {}, 1.0, AaGrey(210)},
        {"from above", {0, 0, 100, 0}, {}, {}, 1.0, AaGrey(195)},
        {"from below", {0, 0, 0, 0}, {}, {0, 100, 0, 0}, 1.0, AaGrey(97)},
        {"a tie between left and above keeps above", {100, 0, 100, 0}, {}, {}, 1.0, AaGrey(195)},
        {"the stronger horizontal wins", {120, 0, 100, 0}, {}, {}, 1.0, AaGrey(89)},
        {"strength 0", {255, 0, 0, 0}, {}, {}, 0.0, AaGrey(160)},
    };
    // Column 0 is grey 10, column 2 grey 210, row 0 grey 250, row 2 grey 0; the centre grey 160.
    cRGBABlock source(3, 3);
    const uint8_t greys[3][3] = {{250, 250, 250}, {10, 160, 210}, {0, 0, 0}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            source.At(x, y) = AaGrey(greys[y][x]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock weights(3, 3);
        weights.At(1, 1) = c.here;
        weights.At(2, 1) = c.right;
        weights.At(1, 2) = c.below;
        cRGBABlock destination(3, 3);
        cNeighborhoodBlending(&source, &weights, &destination, c.strength).Run();
        EXPECT_EQ(destination.At(1, 1), c.result) << nEngineTest::Describe(destination.At(1, 1));
    }
}

// The whole engine on a black and white step, worked out by hand: left of the step the black pixels under the line
// take a rising share of white over half the line's length (12, 38, 63, 89, 114 of 255), right of it the white
// pixels take the mirrored share of black; everything else stays. Straight edges crossing stay sharp.
TEST(AntiAliasingPasses, SmoothsAStepAndLeavesStraightEdges) {
    const auto stepImage = AaStep(kAaWhite, kAaBlack);
    const cRGBABlock& step = *stepImage;
    const auto outImage = AaRender(step);
    const cRGBABlock& out = *outImage;
    const uint8_t row5[20] = {0, 0, 0, 0, 0, 12, 38, 63, 89, 114, 141, 166, 192, 217, 243, 255, 255, 255, 255, 255};
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const cRGBAPixel expected = y == 5 ? AaGrey(row5[x]) : step.At(x, y);
            ASSERT_EQ(out.At(x, y), expected) << x << ", " << y << ": " << nEngineTest::Describe(out.At(x, y));
        }

    // The same step drawn as opaque black over transparency moves the coverage the same way.
    const auto covered = AaRender(*AaStep(kAaClear, kAaBlack));
    EXPECT_EQ(covered->At(9, 5), (cRGBAPixel{0, 0, 0, 255 - 114}));
    EXPECT_EQ(covered->At(10, 5), (cRGBAPixel{0, 0, 0, 114}));

    cRGBABlock straight(20, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x)
            straight.At(x, y) = (y >= 6) != (x >= 13) ? kAaBlack : kAaWhite;
    EXPECT_TRUE(nEngineTest::ImagesWithin(*AaRender(straight), straight, 0));
}

// Settings and pictures that leave the frame as it is; every destination pixel is written.
TEST(AntiAliasingPasses, LeavesThePictureWhereNothingIsToBeSmoothed) {
    cRGBABlock mixed(41, 29);
    nEngineTest::FillRandom(mixed, 77);
    const auto step = AaStep(AaGrey(100), AaGrey(125));
    const auto steeper = AaStep(AaGrey(100), AaGrey(126));
    cRGBABlock single(1, 1);
    single.At(0, 0) = {1, 2, 3, 4};
    const struct {
        const char* name;
        const cRGBABlock* source;
        double sensitivity;
        double strength;
        bool same;
    } cases[] = {
        {"sensitivity 0", &mixed, 0.0, 1.0, true},
        {"strength 0", &mixed, 0.9, 0.0, true},
        {"a step of 25 at sensitivity 90 %", step.get(), 0.9, 1.0, true},
        {"a step of 26 at sensitivity 90 %", steeper.get(), 0.9, 1.0, false},
        {"a step of 25 at sensitivity 91 %", step.get(), 0.91, 1.0, false},
        {"one pixel", &single, 1.0, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = AaRender(*c.source, c.sensitivity, 50, 50, c.strength, 1.0);
        EXPECT_EQ(bool(nEngineTest::ImagesWithin(*out, *c.source, 0)), c.same);
    }
}

// The rows of each pass run in parallel: any number of workers gives the same picture, and unfit images are left
// alone.
TEST(AntiAliasingPasses, RowsInParallelGiveTheSamePicture) {
    cRGBABlock drawing(203, 157);
    for (int32_t y = 0; y < drawing.Height(); ++y)
        for (int32_t x = 0; x < drawing.Width(); ++x) {
            const double d = std::fabs(std::hypot(x - 100.0, y - 80.0) - 60.0);
            const bool stroke = d < 2.0 || std::abs(3 * x - 2 * y - 40) < 4 || std::abs(x + 4 * y - 300) < 5;
            drawing.At(x, y) = stroke ? kAaBlack : kAaClear;
        }
    cRGBABlock single(203, 157);
    {
        nEngineTest::cWorkers workers(1);
        single.Assign(*AaRender(drawing, 0.9, 50, 50, 1.0, 1.0));
    }
    nEngineTest::cWorkers workers(6);
    EXPECT_TRUE(nEngineTest::ImagesWithin(*AaRender(drawing, 0.9, 50, 50, 1.0, 1.0), single, 0));
    EXPECT_FALSE(nEngineTest::ImagesWithin(single, drawing, 0)) << "the drawing was smoothed";

    cRGBABlock other(20, 20);
    const uint32_t marker = 0x11223344u;
    other.Fill(&marker);
    RenderAntiAliasing(&drawing, &other, 0.9, 50, 50, 1.0, 1.0);
    RenderAntiAliasing(nullptr, &other, 0.9, 50, 50, 1.0, 1.0);
    RenderAntiAliasing(&other, &other, 0.9, 50, 50, 1.0, 1.0);
    for (int32_t i = 0; i < 400; ++i)
        ASSERT_EQ(other.Pixels()[i], ArgbPixel(marker));
}

// Huge step limits with a one-pixel diagonal line that runs into the image's corner, where the clamped search would
// stand still: the render still ends, and smooths the line.
TEST(AntiAliasingPasses, HugeStepLimitsStopAtTheImageEdge) {
    cRGBABlock source(24, 24);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            source.At(x, y) = x == y ? kAaBlack : kAaWhite;
    const auto limited = AaRender(source, 0.9, 1000000000, 1000000000, 1.0, 1.0);
    EXPECT_FALSE(nEngineTest::ImagesWithin(*limited, source, 0));
}

} // namespace
