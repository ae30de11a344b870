#include "image/row_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"

namespace {

cRGBAPixel Grey(uint8_t v) {
    return {v, v, v, 255};
}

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

} // namespace
