// The Cross keyer: its solver on known systems, learning against a Gauss-Jordan least-squares fit written here, the
// documented thresholds of keying, and keying against a per-pixel reference with one worker or all.
#include "effects/engines/cross_keyer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/system_info.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nRender8::cCrossKeyer;
using nRender8::cDenseMatrix;

constexpr uint32_t kKeyerMarker = 0x7F3F5F1F;

TEST(CrossKeyer, SolverOnKnownSystems) {
    struct {
        std::vector<double> matrix, right, solution;
    } cases[] = {
        {{2, 1, 1, 1, 3, 2, 1, 0, 0}, {4, 5, 6}, {6, 15, -23}},
        {{0, 1, 1, 0}, {3, 7}, {7, 3}},     // needs a row swap
        {{1e-12, 1, 1, 1}, {1, 2}, {1, 1}}, // a tiny pivot is passed over
        {{4, 0, 0, 0, 0, 2, 0, 3, 0}, {8, 6, 4}, {2, 4.0 / 3.0, 3}},
        {{0, 0, 0, 5}, {0, 10}, {}}, // a row of zeros: no decomposition
    };
    for (const auto& c : cases) {
        const int32_t n = int32_t(c.right.size());
        cDenseMatrix m(n, n);
        for (int32_t i = 0; i < n * n; ++i)
            m[i / n][i % n] = c.matrix[size_t(i)];
        std::vector<double> b = c.right;
        const auto permutation = m.DecomposeLU();
        EXPECT_EQ(permutation.has_value(), !c.solution.empty());
        m.SolveLU(b, permutation);
        if (c.solution.empty()) {
            EXPECT_EQ(b, c.right); // nothing solved
            continue;
        }
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(b[size_t(i)], c.solution[size_t(i)], 1e-9) << i;
    }
    // Resizing keeps an unchanged shape and clears a changed one.
    cDenseMatrix m(2, 3);
    m[1][2] = 5;
    m.Resize(2, 3);
    EXPECT_EQ(m[1][2], 5);
    m.Resize(3, 3);
    EXPECT_EQ(m[1][2], 0);
}

// Samples of two clouds: foreground warm colours, background cool ones, and a spread of pixels between.
struct cKeyerScene {
    cKeyerScene() : image(32, 24), foreground(32, 24, 1), background(32, 24, 1) {
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const int32_t k = y * 32 + x;
                uint8_t r = uint8_t((k * 37) % 256), g = uint8_t((k * 91 + 17) % 256), b = uint8_t((k * 53) % 256);
                if (x < 8)
                    r = uint8_t(128 + r / 2), b = uint8_t(b / 2);
                else if (x >= 24)
                    r = uint8_t(r / 2), b = uint8_t(128 + b / 2);
                image.At(x, y) = {b, g, r, uint8_t(255 - (k % 3) * 40)};
                if (x < 8)
                    foreground.Row(y)[x] = 1;
                else if (x >= 24)
                    background.Row(y)[x] = 255;
            }
    }
    cRGBABlock image;
    cMask8Block foreground;
    cMask8Block background;
};

// The least-squares fit the long way: the weighted normal equations summed per sample and solved by Gauss-Jordan
// elimination with full-row pivoting.
std::vector<double> CrossKeyerReferenceFit(const cKeyerScene& s, double balance, double hardness) {
    const double spread = double(0.5f * std::pow(2.718f, float(hardness)));
    double m[10][11] = {};
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const cRGBAPixel p = s.image.At(x, y);
            const double r = p.r, g = p.g, b = p.b;
            const double basis[10] = {r * r, g * g, b * b, r * g, r * b, g * b, r, g, b, 1};
            for (int32_t set = 0; set < 2; ++set) {
                const bool marked = set == 0 ? s.foreground.Row(y)[x] != 0 : s.background.Row(y)[x] != 0;
                if (!marked)
                    continue;
                const double weight = set == 0 ? 1.0 - balance : balance;
                const double target = set == 0 ? 127.5 + spread : 127.5 - spread;
                for (int32_t i = 0; i < 10; ++i) {
                    for (int32_t j = 0; j < 10; ++j)
                        m[i][j] += weight * basis[i] * basis[j];
                    m[i][10] += weight * target * basis[i];
                }
            }
        }
    for (int32_t col = 0; col < 10; ++col) {
        int32_t best = col;
        for (int32_t i = col + 1; i < 10; ++i)
            if (std::abs(m[i][col]) > std::abs(m[best][col]))
                best = i;
        for (int32_t j = 0; j <= 10; ++j)
            std::swap(m[col][j], m[best][j]);
        for (int32_t i = 0; i < 10; ++i) {
            if (i == col)
                continue;
            const double f = m[i][col] / m[col][col];
            for (int32_t j = col; j <= 10; ++j)
                m[i][j] -= f * m[col][j];
        }
    }
    std::vector<double> x(10);
    for (int32_t i = 0; i < 10; ++i)
        x[size_t(i)] = m[i][10] / m[i][i];
    return x;
}

TEST(CrossKeyer, LearnsTheLeastSquaresFit) {
    const cKeyerScene scene;
    struct {
        double balance, hardness;
        double everywhere; // > 0: one set alone fits a constant model of that value
    } cases[] = {
        // Only the background equations: the constant 127.5 - 0.5 x 2.718^4.5 (about 45, from the literal base).
        {1.0, 4.5, 82.5124}, {0.0, 4.5, 172.4876}, // only the foreground ones
        {0.5, 4.5, 0},       {0.5, 1.0, 0},        {0.2, 3.0, 0}, {0.8, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance << " hardness " << c.hardness);
        cCrossKeyer keyer;
        keyer.Learn(scene.image, scene.foreground, scene.background, c.balance, c.hardness);
        ASSERT_TRUE(keyer.Learned());
        const std::vector<double> expected = CrossKeyerReferenceFit(scene, c.balance, c.hardness);
        ASSERT_EQ(keyer.Coefficients().size(), 10u);
        for (int32_t y = 0; y < 24; y += 3)
            for (int32_t x = 0; x < 32; x += 3) {
                const cRGBAPixel p = scene.image.At(x, y);
                const double r = p.r, g = p.g, b = p.b;
                const double basis[10] = {r * r, g * g, b * b, r * g, r * b, g * b, r, g, b, 1};
                double u = 0;
                for (int32_t i = 0; i < 10; ++i)
                    u += expected[size_t(i)] * basis[i];
                EXPECT_NEAR(keyer.ModelValue(r, g, b), u, 1e-6 * (1.0 + std::abs(u)));
                if (c.everywhere > 0) {
                    EXPECT_NEAR(keyer.ModelValue(r, g, b), c.everywhere, 0.001);
                }
            }
        // The background colour is the mean of the background samples (the right quarter).
        double red = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 24; x < 32; ++x)
                red += scene.image.At(x, y).r;
        EXPECT_NEAR(keyer.BackgroundColour()[0], red / (24 * 8), 1e-9);
    }
    // With balance 0.5 the foreground cloud keys above the middle and the background below it.
    cCrossKeyer keyer;
    keyer.Learn(scene.image, scene.foreground, scene.background, 0.5, 4.5);
    double fore = 0, back = 0;
    for (int32_t y = 0; y < 24; ++y) {
        const cRGBAPixel f = scene.image.At(3, y), b = scene.image.At(28, y);
        fore += keyer.ModelValue(f.r, f.g, f.b);
        back += keyer.ModelValue(b.r, b.g, b.b);
    }
    EXPECT_GT(fore / 24, 127.5);
    EXPECT_LT(back / 24, 127.5);
}

TEST(CrossKeyer, WithoutSamplesOrWithoutASolutionNothingIsLearned) {
    cKeyerScene scene;
    cMask8Block none(32, 24, 1);
    struct {
        bool noForeground, noBackground, noRed;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        if (c.noRed)
            for (int32_t i = 0; i < 32 * 24; ++i)
                scene.image.Pixels()[i].r = 0; // every term with red is 0: a row of zeros
        cCrossKeyer keyer;
        keyer.SetModel(std::vector<double>(10, 1.0), {1, 2, 3});
        keyer.SetLearned(true);
        keyer.Learn(scene.image, c.noForeground ? none : scene.foreground, c.noBackground ? none : scene.background,
                    0.5, 2.0);
        EXPECT_FALSE(keyer.Learned());
        EXPECT_EQ(keyer.Coefficients(), std::vector<double>(10, 1.0));
        cRGBABlock destination(32, 24);
        destination.Fill(&kKeyerMarker);
        keyer.Key(&scene.image, &destination, 0, 0.5);
        for (int32_t i = 0; i < 32 * 24; ++i)
            ASSERT_EQ(destination.Pixels()[i], ArgbPixel(kKeyerMarker));
    }
    // Masks of another size are not read.
    cMask8Block small(4, 4, 1);
    cCrossKeyer keyer;
    keyer.Learn(scene.image, small, small, 0.5, 2.0);
    EXPECT_FALSE(keyer.Learned());
}

// One keyed pixel the long way: the polynomial as a sum, the spill share of the background at that opacity.
cRGBAPixel ReferenceKeyedPixel(const std::vector<double>& c, const std::vector<double>& bg, double f, cRGBAPixel p) {
    const double r = p.r, g = p.g, b = p.b;
    const double basis[10] = {r * r, g * g, b * b, r * g, r * b, g * b, r, g, b, 1};
    double u = 0;
    for (int32_t i = 0; i < 10; ++i)
        u += c[size_t(i)] * basis[i];
    if (!(u > 0))
        return {0, 0, 0, 0};
    if (u >= 255)
        return p;
    const int32_t n = int32_t(u);
    const int32_t a = (p.a + 1) * n / 256;
    // The spill rises linearly to f at 127 (reached there exactly) and falls back; the last entry takes nothing.
    const double share = n == 255 ? 0.0 : n < 127 ? f * n * 2.0 / 255.0 : f * (1.0 - (n - 127) * 2.0 / 255.0);
    auto take = [&](int32_t channel, double mean) {
        const int32_t s = int32_t(std::floor(mean * share + 0.5));
        return uint8_t(std::min(std::max(channel - s, 0), a));
    };
    return {take(p.b, bg[2]), take(p.g, bg[1]), take(p.r, bg[0]), uint8_t(a)};
}

TEST(CrossKeyer, KeysAsThePerPixelReference) {
    const cKeyerScene scene;
    // Thresholds first: exactly 255 copies, 254.9 gives opaque pixels alpha 254, 0 and below clear.
    struct {
        std::vector<double> coefficients;
        double spill;
        int32_t field;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 255.0}, 0.5, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 254.9}, 0.0, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0}, 0.5, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 127.2}, 0.0, 0}, // spill 0: colours only limited to the new alpha
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 127.2}, 1.0, 0},
        {{0, 0, 0, 0, 0, 0, 1.0, -1.0, 0, 120.0}, 0.6, 0}, // red against green: every opacity
        {{0.002, -0.001, 0, 0, 0.001, 0, 0.3, -0.5, 0.1, 60.0}, 0.35, 1},
        {{0.002, -0.001, 0, 0, 0.001, 0, 0.3, -0.5, 0.1, 60.0}, 0.35, 2},
        {{0, 0, 0, 0, 0, 0, std::nan(""), 0, 0, 1.0}, 0.5, 0}, // no value: cleared
    };
    const std::vector<double> background = {200.0, 100.0, 50.0};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "constant " << c.coefficients[9] << " spill " << c.spill << " field "
                                        << c.field);
        cCrossKeyer keyer;
        keyer.SetModel(c.coefficients, background);
        keyer.SetLearned(true);
        cRGBABlock all(32, 24);
        all.Fill(&kKeyerMarker);
        nOS::SetProcessorOverride(0);
        keyer.Key(&scene.image, &all, c.field, c.spill);
        cRGBABlock one(32, 24);
        one.Fill(&kKeyerMarker);
        nOS::SetProcessorOverride(1);
        keyer.Key(&scene.image, &one, c.field, c.spill);
        nOS::SetProcessorOverride(0);
        EXPECT_EQ(std::memcmp(one.Pixels(), all.Pixels(), 32 * 24 * 4), 0);
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const cRGBAPixel p = scene.image.At(x, y);
                const cRGBAPixel expected = nRender8::RowInField(y, c.field)
                                                ? ReferenceKeyedPixel(c.coefficients, background, c.spill, p)
                                                : ArgbPixel(kKeyerMarker);
                ASSERT_EQ(all.At(x, y), expected) << x << "," << y;
                if (c.coefficients[9] == 254.9 && p.a == 255) {
                    ASSERT_EQ(all.At(x, y).a, 254);
                }
            }
    }
}

} // namespace
