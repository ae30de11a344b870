#include "image/row_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/blend_span.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/row_plan.h"

namespace {

cRGBAPixel Same(uint8_t v) {
    return {v, v, v, v};
}

// Rows are held in vectors of exactly their length, so a read past the last pixel is caught by the address checker.
using tRow = std::vector<cRGBAPixel>;

tRow GreyRow(std::initializer_list<int> values) {
    tRow row(values.size());
    std::transform(values.begin(), values.end(), row.begin(), [](int v) { return Grey(uint8_t(v)); });
    return row;
}

int MaxDifference(const tRow& a, const tRow& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint8_t* x = reinterpret_cast<const uint8_t*>(&a[i]);
        const uint8_t* y = reinterpret_cast<const uint8_t*>(&b[i]);
        for (int c = 0; c < 4; ++c) {
            worst = std::max(worst, std::abs(int(x[c]) - int(y[c])));
        }
    }
    return worst;
}

// Runs a routine once with each twin.
template <class tRun> void BothTwins(tRun run) {
    cSwitchGuard guard;
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        nOS::SetUseSSE(vector);
        run(vector);
    }
}

TEST(RowResampleTest, BilinearKnownValues) {
    struct cCase {
        const char* name;
        uint8_t a0, a1, b0, b1;
        float x, fy;
        uint8_t plain, vector;
    };
    const cCase cases[] = {
        {"half way down, sum 2.0", 1, 1, 2, 2, 0.0f, 0.5f, 2, 2},
        {"half way down, sum ends in .5", 0, 0, 1, 1, 0.0f, 0.5f, 1, 0},
        {"half way across", 10, 20, 0, 0, 0.5f, 0.0f, 15, 15},
        {"quarter across and down", 0, 100, 100, 200, 0.25f, 0.25f, 50, 50},
        {"whole of row b", 7, 7, 90, 90, 0.0f, 1.0f, 90, 90},
        {"quarter across, sum ends in .5", 0, 2, 0, 0, 0.25f, 0.0f, 1, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tRow a = {Grey(c.a0), Grey(c.a1)};
        tRow b = {Grey(c.b0), Grey(c.b1)};
        BothTwins([&](bool vector) {
            tRow out(1);
            SampleRowPairBilinear(a.data(), b.data(), out.data(), c.x, c.fy, 1.0f, 1);
            uint8_t expected = vector ? c.vector : c.plain;
            EXPECT_EQ(out[0], (cRGBAPixel{expected, expected, expected, 255}));
        });
    }
}

TEST(RowResampleTest, BilinearCopiesAndSteps) {
    tRow a = GreyRow({0, 10, 20, 30, 40, 50});
    BothTwins([&](bool) {
        // Whole start, no vertical weight and unit step: row a from pixel 2 is copied; row b is never touched.
        tRow out(4);
        SampleRowPairBilinear(a.data(), nullptr, out.data(), 2.0f, 0.0f, 1.0f, 4);
        EXPECT_EQ(out, (tRow(a.begin() + 2, a.end())));

        // Step 2 from 0.5: half way between the pairs (0,10), (20,30), (40,50).
        tRow stepped(3);
        SampleRowPairBilinear(a.data(), a.data(), stepped.data(), 0.5f, 0.0f, 2.0f, 3);
        EXPECT_EQ(stepped, GreyRow({5, 25, 45}));

        // Ending exactly on the last pixel with a non-unit step: its right neighbour has zero weight and lies past
        // the row, so it must not be read.
        tRow ends(3);
        SampleRowPairBilinear(a.data(), a.data(), ends.data(), 1.0f, 0.5f, 2.0f, 3);
        EXPECT_EQ(ends, GreyRow({10, 30, 50}));
    });
}

TEST(RowResampleTest, LinearEnlarges) {
    struct cCase {
        const char* name;
        tRow source;
        tRow plain, vector;
    };
    const cCase cases[] = {
        {"2 to 4 keeps the ends", GreyRow({0, 255}), GreyRow({0, 85, 169, 255}), GreyRow({0, 85, 170, 255})},
        {"falling 2 to 3", GreyRow({200, 100}), GreyRow({200, 150, 100}), GreyRow({200, 150, 100})},
        {"one source pixel fills", GreyRow({77}), GreyRow({77, 77, 77}), GreyRow({77, 77, 77})},
        {"3 to 5 passes through the middle", GreyRow({0, 100, 40}), GreyRow({0, 50, 100, 70, 40}),
         GreyRow({0, 50, 100, 70, 40})},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        BothTwins([&](bool vector) {
            tRow out(c.plain.size());
            ResampleRowLinear(c.source.data(), out.data(), int32_t(c.source.size()), int32_t(out.size()));
            EXPECT_EQ(out, vector ? c.vector : c.plain);
        });
    }
}

TEST(RowResampleTest, AreaResizes) {
    struct cCase {
        const char* name;
        tRow source;
        tRow plain, vector;
    };
    const cCase cases[] = {
        {"4 to 2 averages pairs", GreyRow({10, 20, 100, 100}), GreyRow({15, 100}), GreyRow({15, 100})},
        // The second output ends exactly at the end of the row, so the pixel after it has no weight.
        {"3 to 2 splits the middle pixel", GreyRow({0, 90, 180}), GreyRow({30, 150}), GreyRow({30, 150})},
        {"equal counts copy", GreyRow({1, 2, 3}), GreyRow({1, 2, 3}), GreyRow({1, 2, 3})},
        {"enlarging is linear", GreyRow({0, 255}), GreyRow({0, 85, 169, 255}), GreyRow({0, 85, 170, 255})},
        // A transparent pixel with colour in it: the plain form clears it, the vector twin keeps the average.
        {"alpha zero", tRow{{20, 40, 60, 0}, {20, 40, 60, 0}}, tRow{{0, 0, 0, 0}}, tRow{{20, 40, 60, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        BothTwins([&](bool vector) {
            tRow out(c.plain.size());
            ResampleRowArea(c.source.data(), out.data(), int32_t(c.source.size()), int32_t(out.size()));
            EXPECT_EQ(out, vector ? c.vector : c.plain);
        });
    }
}

TEST(RowResampleTest, BoxShrinks) {
    struct cCase {
        const char* name;
        tRow source;
        tRow plain, vector;
    };
    const cCase cases[] = {
        {"5 to 2 averages 0-2 and 2-4", GreyRow({0, 31, 61, 90, 120}), GreyRow({30, 90}), GreyRow({31, 90})},
        {"4 to 2", GreyRow({10, 20, 30, 41}), GreyRow({15, 35}), GreyRow({15, 36})},
        {"equal counts copy", GreyRow({9, 8}), GreyRow({9, 8}), GreyRow({9, 8})},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        BothTwins([&](bool vector) {
            tRow out(c.plain.size());
            ResampleRowBox(c.source.data(), out.data(), int32_t(c.source.size()), int32_t(out.size()));
            EXPECT_EQ(out, vector ? c.vector : c.plain);
        });
    }
}

// Counts where single-precision rounding runs just past the end of the source row: the accumulated box start
// (435 to 434) and the area end b × n (14 to 13). The last output must still come from the last pixels.
TEST(RowResampleTest, RoundingStaysInsideTheRow) {
    BothTwins([&](bool vector) {
        tRow box(435, Same(40));
        box.back() = Same(240);
        tRow boxOut(434);
        ResampleRowBox(box.data(), boxOut.data(), 435, 434);
        EXPECT_EQ(boxOut.back(), Same(140));
        EXPECT_EQ(boxOut.front(), Same(40));

        tRow area(14, Same(200));
        tRow areaOut(13);
        ResampleRowArea(area.data(), areaOut.data(), 14, 13);
        // The plain fixed-point form may lose one on unevenly covered pixels.
        for (const cRGBAPixel& p : areaOut) {
            EXPECT_TRUE(p == Same(200) || (!vector && p == Same(199)));
        }
    });
}

TEST(RowResampleTest, TransparentAndOnePixelRows) {
    BothTwins([&](bool) {
        tRow clear(7, cRGBAPixel{0, 0, 0, 0});
        tRow out(5);
        SampleRowPairBilinear(clear.data(), clear.data(), out.data(), 0.3f, 0.6f, 1.2f, 5);
        EXPECT_EQ(out, tRow(5, cRGBAPixel{}));
        ResampleRowArea(clear.data(), out.data(), 7, 5);
        EXPECT_EQ(out, tRow(5, cRGBAPixel{}));
        ResampleRowBox(clear.data(), out.data(), 7, 5);
        EXPECT_EQ(out, tRow(5, cRGBAPixel{}));
        tRow wide(9, Grey(1));
        ResampleRowLinear(clear.data(), wide.data(), 7, 9);
        EXPECT_EQ(wide, tRow(9, cRGBAPixel{}));

        // One output pixel has no span to divide: it takes the first source pixel.
        tRow row = GreyRow({3, 4, 5});
        tRow one(1);
        ResampleRowLinear(row.data(), one.data(), 3, 1);
        EXPECT_EQ(one[0], Grey(3));
        ResampleRowArea(row.data(), one.data(), 1, 1);
        EXPECT_EQ(one[0], Grey(3));
        ResampleRowArea(row.data(), one.data(), 3, 1);
        EXPECT_EQ(one[0], Grey(4));
    });
}

// On random premultiplied rows the twins differ only by rounding, and each keeps the output premultiplied.
TEST(RowResampleTest, TwinsAgreeOnRandomRows) {
    std::mt19937 random(7);
    struct cSize {
        int32_t m, n;
    };
    const cSize sizes[] = {{2, 9}, {17, 64}, {64, 17}, {100, 33}, {33, 32}, {5, 2}, {640, 100}};
    for (const cSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.m << " to " << size.n);
        tRow a = RandomPremultiplied(random, size.m);
        tRow b = RandomPremultiplied(random, size.m);
        auto runAll = [&](bool vector, int routine) {
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            tRow out(size.n);
            if (routine == 0) {
                float step = float(size.m - 1) / float(size.n);
                SampleRowPairBilinear(a.data(), b.data(), out.data(), 0.0f, 0.37f, step, size.n);
            } else if (routine == 1) {
                ResampleRowArea(a.data(), out.data(), size.m, size.n);
            } else if (size.m < size.n) {
                ResampleRowLinear(a.data(), out.data(), size.m, size.n);
            } else {
                ResampleRowBox(a.data(), out.data(), size.m, size.n);
            }
            return out;
        };
        for (int routine = 0; routine < 3; ++routine) {
            SCOPED_TRACE(routine);
            tRow plain = runAll(false, routine);
            tRow vector = runAll(true, routine);
            EXPECT_LE(MaxDifference(plain, vector), routine == 0 ? 1 : 2);
            for (const tRow* row : {&plain, &vector}) {
                for (const cRGBAPixel& p : *row) {
                    ASSERT_LE(std::max({p.b, p.g, p.r}), p.a + 1);
                }
            }
        }
    }
}

// ---- Planned forms ---------------------------------------------------------------------------------------------

// Runs the body with the planned forms on AVX2 (where the processor has it) and kept to SSE2.
template <class tRun> void BothWidths(tRun run) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "SSE2");
        nRowPlan::SetWideKernels(wide);
        run();
    }
    nRowPlan::SetWideKernels(true);
}

// The planned area columns give the vector twin's bytes for every kind of span: whole groups of a power of two (the
// integer average), other whole groups, fractional spans with varying numbers of whole pixels, spans inside one pixel,
// enlarging and equal sizes, odd counts.
TEST(RowPlanTest, AreaColumnsGiveTheVectorTwinsBytes) {
    std::mt19937 random(11);
    struct cSize {
        int32_t m, n;
    };
    const cSize sizes[] = {{1920, 960}, {1921, 960}, {14, 7},  {28, 7},  {56, 7},  {448, 14}, {640, 20},
                           {1920, 96},  {60, 20},    {3, 2},   {99, 66}, {7, 3},   {13, 12},  {1000, 999},
                           {5, 1},      {2, 1},      {33, 32}, {17, 64}, {40, 40}, {2, 9},    {1, 1}};
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (const cSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.m << " to " << size.n);
        // Held at exactly their length: a read past the row is caught.
        const tRow source = RandomPremultiplied(random, size.m);
        tRow expected(size.n);
        ResampleRowArea(source.data(), expected.data(), size.m, size.n);
        nRowPlan::cAreaColumns columns;
        columns.Plan(size.m, size.n);
        BothWidths([&] {
            tRow planned(size.n);
            nRowPlan::ResampleArea(source.data(), columns, planned.data());
            EXPECT_EQ(planned, expected);
        });
    }
}

// Whole pairs average with rounding half up exactly as the area form divides: every pair of byte values.
TEST(RowPlanTest, HalvingMatchesTheAreaFormForEveryPairOfValues) {
    tRow source(65536 * 2 / 4);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(source.data());
    for (int32_t v = 0; v < 65536; ++v) {
        // Channel c of pixel 2k holds one value of the pair, pixel 2k + 1 the other.
        const int32_t pixel = (v / 4) * 2;
        const int32_t channel = v % 4;
        bytes[pixel * 4 + channel] = uint8_t(v & 255);
        bytes[(pixel + 1) * 4 + channel] = uint8_t(v >> 8);
    }
    const int32_t m = int32_t(source.size());
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    tRow expected(m / 2);
    ResampleRowArea(source.data(), expected.data(), m, m / 2);
    nRowPlan::cAreaColumns columns;
    columns.Plan(m, m / 2);
    ASSERT_EQ(columns.mWholeGroup, 2);
    BothWidths([&] {
        tRow planned(m / 2);
        nRowPlan::ResampleArea(source.data(), columns, planned.data());
        EXPECT_EQ(planned, expected);
    });
}

// The planned bilinear columns on float rows give the bytes of SampleRowPairBilinear's vector twin: starts, steps
// (growing, shrinking, backwards), weights of the second row from 0 to nearly 1, odd counts, the last pixel sampled
// exactly.
TEST(RowPlanTest, BilinearColumnsGiveTheVectorTwinsBytes) {
    std::mt19937 random(5);
    const int32_t width = 37;
    // One spare pixel after each row, as the sampler may read it.
    const tRow a = RandomPremultiplied(random, width + 1);
    const tRow b = RandomPremultiplied(random, width + 1);
    std::vector<float> floatA(size_t(width + nRowPlan::kFloatRowSpare) * 4);
    std::vector<float> floatB(floatA.size());
    nRowPlan::ConvertRowToFloat(a.data(), a.data() + width, width, floatA.data());
    nRowPlan::ConvertRowToFloat(b.data(), b.data() + width, width, floatB.data());
    struct cCase {
        float x, step;
        int32_t count;
    };
    const cCase cases[] = {{0.0f, 36.0f / 70.0f, 71}, {0.3f, 0.25f, 9},         {2.0f, 1.0f, 30}, {35.5f, -0.7f, 51},
                           {0.0f, 36.0f / 5.0f, 6},   {1.25f, 0.0f, 3},         {0.0f, 1.9f, 19}, {11.0f, 0.5f, 1},
                           {0.1f, 0.1f, 349},         {0.0f, 36.0f / 36.0f, 37}};
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    for (const cCase& c : cases) {
        for (float fy : {0.0f, 0.37f, 0.5f, 0.999f}) {
            SCOPED_TRACE(testing::Message()
                         << "x " << c.x << " step " << c.step << " count " << c.count << " fy " << fy);
            tRow expected(c.count);
            SampleRowPairBilinear(a.data(), b.data(), expected.data(), c.x, fy, c.step, c.count);
            nRowPlan::cBilinearColumns columns;
            columns.Clear(width);
            columns.Add(c.x, c.step, c.count, 0, false);
            columns.Finish();
            BothWidths([&] {
                tRow planned(c.count);
                nRowPlan::SampleRowPair(floatA.data(), floatB.data(), columns, fy, planned.data());
                EXPECT_EQ(planned, expected);
            });
        }
    }
}

// The one-pass vertical accumulation equals copying the first row and laying each further one over it with the Copy
// span kernel, on both twins' kernels; opacities at and beyond the ends (nothing, a plain copy) included.
TEST(RowPlanTest, MixRowsEqualsCopyKernelPasses) {
    std::mt19937 random(3);
    struct cCase {
        int32_t width;
        std::vector<int32_t> opacities;
    };
    const cCase cases[] = {
        {1, {256, 128}},
        {7, {256, 128, 85}},
        {8, {256, 0, 255, 300}},
        {31, {256, 1, 254, 2}},
        {1920, {256, 128}},
        {45, {256, 200, 100, 50, 25, 12, 6, 3, 1, 128}},
        {17, {256}},
        {96, {256, -5, 129, 64, 170}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels, " << c.opacities.size() << " rows");
        std::vector<tRow> rows;
        std::vector<const cRGBAPixel*> pointers;
        for (size_t r = 0; r < c.opacities.size(); ++r) {
            rows.push_back(RandomPremultiplied(random, c.width));
        }
        for (const tRow& row : rows) {
            pointers.push_back(row.data());
        }
        BothTwins([&](bool) {
            tRow expected = rows[0];
            for (size_t r = 1; r < rows.size(); ++r) {
                BlendSpanCopy(rows[r].data(), expected.data(), c.width, c.opacities[r]);
            }
            BothWidths([&] {
                tRow mixed(c.width);
                nRowPlan::MixRows(pointers.data(), c.opacities.data(), int32_t(rows.size()), c.width, mixed.data());
                EXPECT_EQ(mixed, expected);
            });
        });
    }
}

} // namespace
