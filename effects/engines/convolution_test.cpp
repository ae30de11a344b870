// The Convolution engine against a per-pixel reference in double precision that looks every outside pixel up in the
// border table on its own, the documented edge cases, both rounding paths, and one worker against all.
#include "effects/engines/convolution.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

using nRender8::cConvolution;
using nValue::cConvolveMatrix;

constexpr uint32_t kConvolutionMarker = 0x7F3F5F1F;

cConvolveMatrix ConvolutionKernel(int32_t size, const std::vector<double>& values) {
    cConvolveMatrix k(size);
    for (int32_t i = 0; i < size * size; ++i)
        k.Coefficients()[i] = values[size_t(i)];
    return k;
}

// The source pixel standing at column x, row y for the border rule; none for a transparent one.
bool BorderPixel(const cRGBABlock& s, int32_t x, int32_t y, int32_t border, cRGBAPixel& p) {
    const int32_t w = s.Width(), h = s.Height();
    auto column = [&](int32_t i) {
        if (i >= 0 && i < w)
            return i;
        if (border == 1)
            i = i < 0 ? -1 - i : w - 1 - (i - w); // column -1-m is m, W+m is W-1-m
        else if (border == 2)
            while (i < 0 || i >= w)
                i += i < 0 ? w : -w;
        return std::clamp(i, 0, w - 1);
    };
    auto row = [&](int32_t i) {
        if (i >= 0 && i < h)
            return i;
        if (border == 1)
            i = i < 0 ? -i : h - 1 - (i - h); // row -m is m, H+m is H-1-m
        else if (border == 2)
            while (i < 0 || i >= h)
                i += i < 0 ? h : -h;
        return std::clamp(i, 0, h - 1);
    };
    if (border == 0 && (x < 0 || x >= w || y < 0 || y >= h))
        return false;
    p = s.At(column(x), row(y));
    return true;
}

cRGBAPixel ReferenceConvolvedPixel(const cRGBABlock& s, const cConvolveMatrix& k, int32_t x, int32_t y, int32_t border,
                                   double scale, bool alpha, bool rounding) {
    const int32_t n = k.Size(), r = n / 2;
    double total = 0.0, sum[4] = {};
    for (int32_t j = 0; j < n; ++j)
        for (int32_t c = 0; c < n; ++c) {
            const double w = k.At(j, c);
            total += w;
            cRGBAPixel p;
            if (w == 0.0 || !BorderPixel(s, x + c - r, y + j - r, border, p))
                continue;
            sum[0] += w * p.b, sum[1] += w * p.g, sum[2] += w * p.r, sum[3] += w * p.a;
        }
    if (scale == 0.0)
        scale = 1.0;
    if (total != 0.0)
        scale /= total;
    int32_t out[4];
    for (int32_t i = 0; i < 4; ++i) {
        const double v = std::clamp(scale * sum[i], 0.0, 255.0);
        out[i] = int32_t(rounding ? std::nearbyint(v) : std::trunc(v));
    }
    if (!alpha)
        out[3] = s.At(x, y).a;
    return {uint8_t(std::min(out[0], out[3])), uint8_t(std::min(out[1], out[3])), uint8_t(std::min(out[2], out[3])),
            uint8_t(out[3])};
}

void FillConvolutionSample(cRGBABlock& image, uint32_t seed) {
    for (int32_t i = 0; i < image.Width() * image.Height(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t a = uint8_t(seed >> 24 | 0x20);
        image.Pixels()[i] = {uint8_t((seed >> 4) % (a + 1u)), uint8_t((seed >> 10) % (a + 1u)),
                             uint8_t((seed >> 16) % (a + 1u)), a};
    }
}

struct cConvolutionRun {
    const cRGBABlock& source;
    cConvolveMatrix kernel;
    int32_t field, border;
    double scale;
    uint8_t alpha;
};

std::unique_ptr<cRGBABlock> RunConvolution(const cConvolutionRun& run) {
    auto destination = std::make_unique<cRGBABlock>(run.source.Width(), run.source.Height());
    destination->Fill(&kConvolutionMarker);
    nRender8::RenderConvolution(&run.source, destination.get(), run.kernel, run.field, run.border, run.scale,
                                run.alpha);
    return destination;
}

TEST(Convolution, DocumentedEdgeCases) {
    nOS::SetUseSSE(true);
    // A picture whose colours exceed its alpha: the copy limits them.
    cRGBABlock loose(15, 9);
    FillConvolutionSample(loose, 3);
    loose.At(4, 4) = {200, 100, 50, 120};
    cConvolveMatrix identity13(13);
    const auto copy = RunConvolution({loose, identity13, 0, 0, 1.0, 1});
    for (int32_t i = 0; i < 15 * 9; ++i) {
        const cRGBAPixel p = loose.Pixels()[i];
        ASSERT_EQ(copy->Pixels()[i], (cRGBAPixel{std::min(p.b, p.a), std::min(p.g, p.a), std::min(p.r, p.a), p.a}))
            << i;
    }

    // All ones: the scale becomes 1 / 9 and the result is the neighbourhood's mean.
    cRGBABlock flat(6, 5);
    const uint32_t grey = 0xFF808080;
    flat.Fill(&grey);
    const cConvolveMatrix ones = ConvolutionKernel(3, std::vector<double>(9, 1.0));
    const auto zero = RunConvolution({flat, ones, 0, cConvolution::kZero, 1.0, 1});
    const auto extend = RunConvolution({flat, ones, 0, cConvolution::kExtend, 1.0, 1});
    EXPECT_EQ(extend->At(0, 0), ArgbPixel(grey));
    EXPECT_EQ(extend->At(3, 2), ArgbPixel(grey));
    EXPECT_EQ(zero->At(3, 2), ArgbPixel(grey));
    // The zero rule darkens the edges and takes their alpha: a corner sees 4 of 9, an edge 6 of 9.
    EXPECT_EQ(zero->At(0, 0), ArgbPixel(0x71393939)); // 255 x 4 / 9 = 113.3, 128 x 4 / 9 = 56.9
    EXPECT_EQ(zero->At(2, 0), ArgbPixel(0xAA555555));

    // A kernel summing to 0 keeps the scale: flat areas become transparent black, or keep alpha with colour 0.
    const cConvolveMatrix laplacian = ConvolutionKernel(3, {0, 1, 0, 1, -4, 1, 0, 1, 0});
    const auto edges = RunConvolution({flat, laplacian, 0, cConvolution::kExtend, 1.0, 1});
    const auto kept = RunConvolution({flat, laplacian, 0, cConvolution::kExtend, 1.0, 0});
    EXPECT_EQ(edges->At(2, 2), ArgbPixel(0));
    EXPECT_EQ(kept->At(2, 2), ArgbPixel(0xFF000000));

    // Scale -1 on the identity: every channel clamps to 0. Scale 0 counts as 1.
    EXPECT_TRUE(RunConvolution({loose, cConvolveMatrix(3), 0, cConvolution::kMirror, -1.0, 1})->IsEmpty());
    const auto unit = RunConvolution({flat, cConvolveMatrix(3), 0, cConvolution::kZero, 0.0, 1});
    EXPECT_EQ(unit->At(0, 0), ArgbPixel(grey));

    // Field 1 writes the odd rows only, field 2 the even ones.
    for (int32_t field : {1, 2}) {
        const auto rows = RunConvolution({flat, ones, field, cConvolution::kZero, 1.0, 1});
        for (int32_t y = 0; y < 5; ++y)
            EXPECT_EQ(rows->At(3, y) == ArgbPixel(kConvolutionMarker), (y % 2 == 1) != (field == 1)) << field << y;
    }
}

TEST(Convolution, MatchesTheReferenceOnEveryBorderWithOneWorkerOrAll) {
    struct {
        int32_t width, height, size;
        std::vector<double> kernel; // empty: a pattern of the size
        int32_t field, border;
        double scale;
        uint8_t alpha;
    } cases[] = {
        {21, 14, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, 0, 1.0, 1},
        {21, 14, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, 1, 1.0, 1},
        {21, 14, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, 2, 1.0, 1},
        {21, 14, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, 3, 1.0, 1},
        {21, 14, 3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 0, 1, 1.0, 0}, // sharpen, source alpha kept
        {21, 14, 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 0, 3, 2.5, 1},      // sums to 0
        {17, 12, 5, {}, 0, 0, 1.0, 1},
        {17, 12, 5, {}, 1, 1, 0.7, 1},
        {17, 12, 5, {}, 2, 2, 1.3, 0},
        {17, 12, 4, {}, 0, 1, 1.0, 1}, // even side: the window reaches one further down and right
        {17, 12, 7, {}, 0, 3, 1.0, 1},
        {4, 3, 13, {}, 0, 1, 1.0, 1}, // kernel wider than the image: edges extended
        {4, 3, 13, {}, 0, 2, 1.0, 1},
        {1, 1, 3, {}, 0, 1, 1.0, 1},
        {60, 200, 5, {}, 0, 1, 1.0, 1},
    };
    for (bool rounding : {true, false}) {
        nOS::SetUseSSE(rounding);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " size " << c.size << " border "
                                            << c.border << " field " << c.field << " rounding " << rounding);
            cRGBABlock source(c.width, c.height);
            FillConvolutionSample(source, uint32_t(c.width * 7 + c.size));
            std::vector<double> values = c.kernel;
            for (int32_t i = 0; values.size() < size_t(c.size * c.size); ++i)
                values.push_back(((i * 7) % 5 == 0) ? 0.0 : double((i * 13) % 9) - 2.5);
            const cConvolveMatrix kernel = ConvolutionKernel(c.size, values);
            nOS::SetProcessorOverride(0);
            const auto all = RunConvolution({source, kernel, c.field, c.border, c.scale, c.alpha});
            nOS::SetProcessorOverride(1);
            const auto one = RunConvolution({source, kernel, c.field, c.border, c.scale, c.alpha});
            nOS::SetProcessorOverride(0);
            EXPECT_EQ(std::memcmp(one->Pixels(), all->Pixels(), size_t(c.width) * c.height * 4), 0);
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    const cRGBAPixel got = all->At(x, y);
                    if (!nRender8::RowInField(y, c.field)) {
                        ASSERT_EQ(got, ArgbPixel(kConvolutionMarker));
                        continue;
                    }
                    const cRGBAPixel want =
                        ReferenceConvolvedPixel(source, kernel, x, y, c.border, c.scale, c.alpha != 0, rounding);
                    ASSERT_LE(std::abs(got.b - want.b), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.g - want.g), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.r - want.r), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.a - want.a), 1) << x << "," << y;
                }
        }
    }
    nOS::SetUseSSE(true);
}

TEST(Convolution, RoundingPathsDifferOnlyInTheirRounding) {
    // 3 x 1 kernel 1, 1, 0 over 0 and 255 gives 127.5: ties to even (128) with vectors, 127 on the plain path.
    cRGBABlock source(2, 1);
    source.At(0, 0) = ArgbPixel(0xFF000000);
    source.At(1, 0) = ArgbPixel(0xFF0000FF);
    const cConvolveMatrix k = ConvolutionKernel(3, {0, 0, 0, 1, 1, 0, 0, 0, 0});
    for (bool rounding : {true, false}) {
        nOS::SetUseSSE(rounding);
        cRGBABlock destination(2, 1);
        nRender8::RenderConvolution(&source, &destination, k, 0, cConvolution::kExtend, 1.0, 1);
        EXPECT_EQ(destination.At(1, 0).b, rounding ? 128 : 127);
    }
    nOS::SetUseSSE(true);
    // Unequal sizes, an empty kernel or no image: nothing is written.
    cRGBABlock other(3, 1);
    nRender8::RenderConvolution(&source, &other, k, 0, 0, 1.0, 1);
    EXPECT_TRUE(other.IsEmpty());
    cRGBABlock same(2, 1);
    nRender8::RenderConvolution(&source, &same, cConvolveMatrix(0), 0, 0, 1.0, 1);
    EXPECT_TRUE(same.IsEmpty());
    nRender8::RenderConvolution(nullptr, &same, k, 0, 0, 1.0, 1);
}

} // namespace
