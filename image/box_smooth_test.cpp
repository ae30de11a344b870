// The box smoothers against a direct window mean per sample (mirror positions worked out one by one), and the
// density smoothing's keep / fade / clear rule on known alphas.
#include "image/box_smooth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

namespace {

// The mean of the side x side window at (x, y), each position mirrored into the plane on its own.
std::vector<uint8_t> DirectBoxMean(const std::vector<uint8_t>& in, int32_t width, int32_t height, int32_t channels,
                                   int32_t side) {
    int32_t r = side / 2;
    r = std::min(r, height - 1);
    r = std::min(r, width - 1);
    const int64_t count = int64_t(2 * r + 1) * (2 * r + 1);
    std::vector<uint8_t> out(in.size());
    auto reflect = [](int32_t i, int32_t n) { return i < 0 ? -i : i >= n ? 2 * (n - 1) - i : i; };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c) {
                int64_t sum = 0;
                for (int32_t dy = -r; dy <= r; ++dy)
                    for (int32_t dx = -r; dx <= r; ++dx)
                        sum += in[(size_t(reflect(y + dy, height)) * width + reflect(x + dx, width)) * channels + c];
                out[(size_t(y) * width + x) * channels + c] = uint8_t(sum / count);
            }
    return out;
}

std::vector<uint8_t> BoxNoise(size_t count, uint32_t seed) {
    std::vector<uint8_t> v(count);
    for (uint8_t& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return v;
}

TEST(BoxSmooth, KnownWindowsAndSizes) {
    // Corners see the middle sample four times through the mirror, edges twice; 255 / 9 truncates to 28.
    std::vector<uint8_t> dot = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    BoxSmooth8(dot.data(), 3, 3, 3);
    EXPECT_EQ(dot, (std::vector<uint8_t>{113, 56, 113, 56, 28, 56, 113, 56, 113}));

    struct {
        int32_t width, height, size;
        bool unchanged;
    } cases[] = {
        {5, 4, 4, false},  // even: unchanged (checked as such below)
        {1, 9, 7, true},   // one column: the window shrinks to 1
        {9, 1, 7, true},   // one row
        {6, 3, 21, false}, // larger than the image: radius height - 1 = 2
        {3, 6, 21, false}, // then width - 1 = 2
        {17, 13, 1, true}, {17, 13, 3, false}, {17, 13, 9, false}, {40, 31, 25, false}, {64, 2, 5, false},
        {2, 64, 5, false}, {2, 2, 3, false},   {0, 5, 3, true},    {5, 0, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " size " << c.size);
        const size_t count = size_t(c.width) * c.height;
        const std::vector<uint8_t> in8 = BoxNoise(count, uint32_t(c.width * 131 + c.height));
        const bool even = c.size % 2 == 0;
        std::vector<uint8_t> plane = in8;
        BoxSmooth8(plane.data(), c.width, c.height, c.size);
        if (c.unchanged || even) {
            EXPECT_EQ(plane, in8);
        } else if (count > 0) {
            EXPECT_EQ(plane, DirectBoxMean(in8, c.width, c.height, 1, c.size));
        }

        const std::vector<uint8_t> in32 = BoxNoise(count * 4, uint32_t(c.width * 7 + c.height * 3));
        std::vector<uint8_t> pixels = in32;
        BoxSmooth32(reinterpret_cast<cRGBAPixel*>(pixels.data()), c.width, c.height, c.size);
        if (c.unchanged || even) {
            EXPECT_EQ(pixels, in32);
        } else if (count > 0) {
            EXPECT_EQ(pixels, DirectBoxMean(in32, c.width, c.height, 4, c.size));
        }
    }
}

TEST(BoxSmooth, WideWindowsOnFourChannels) {
    // Windows above 63 x 63 take the double-precision quotient; checked on every fifth sample.
    // Up to 63 x 63 the single-precision quotient must still find 254 in a sum one short of 255 x n: a white
    // picture with one sample one lower in each channel.
    const int32_t width = 70, height = 66;
    std::vector<uint8_t> in = BoxNoise(size_t(width) * height * 4, 1234);
    const std::vector<uint8_t> noise = in;
    std::vector<uint8_t> white(in.size(), 255);
    for (int32_t c = 0; c < 4; ++c)
        white[(size_t(30) * width + 33) * 4 + size_t(c)] = 254;
    for (int32_t size : {61, 63, 65, 129, 131}) {
        in = size < 64 ? white : noise;
        std::vector<uint8_t> pixels = in;
        BoxSmooth32(reinterpret_cast<cRGBAPixel*>(pixels.data()), width, height, size);
        const int32_t r = std::min({size / 2, height - 1, width - 1});
        auto reflect = [](int32_t i, int32_t n) { return i < 0 ? -i : i >= n ? 2 * (n - 1) - i : i; };
        for (int32_t i = 0; i < width * height * 4; i += 5) {
            const int32_t c = i % 4, x = (i / 4) % width, y = i / 4 / width;
            int64_t sum = 0;
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx)
                    sum += in[(size_t(reflect(y + dy, height)) * width + reflect(x + dx, width)) * 4 + c];
            ASSERT_EQ(pixels[size_t(i)], sum / ((2 * r + 1) * (2 * r + 1))) << size << " " << i;
        }
    }
}

TEST(BoxSmooth, ConstantStaysAndBottomMirrorsLikeTop) {
    for (int32_t radius : {1, 2, 5, 30}) {
        cRGBABlock image(23, 17);
        const uint32_t colour = 0xC8643219;
        image.Fill(&colour);
        image.Smooth(radius);
        for (int32_t i = 0; i < 23 * 17; ++i)
            ASSERT_EQ(image.Pixels()[i], ArgbPixel(colour)) << radius << " " << i;
    }
    // Smoothing the upside-down copy gives the upside-down result.
    const int32_t width = 19, height = 14;
    cRGBABlock image(width, height);
    const std::vector<uint8_t> noise = BoxNoise(size_t(width) * height * 4, 99);
    std::memcpy(image.Pixels(), noise.data(), noise.size());
    cRGBABlock flipped = cRGBABlock::CopyConstruct(image);
    flipped.MirrorVertical();
    image.Smooth(3);
    flipped.Smooth(3);
    flipped.MirrorVertical();
    for (int32_t i = 0; i < width * height; ++i)
        ASSERT_EQ(image.Pixels()[i], flipped.Pixels()[i]) << i;
    // Radius 0 and an image without pixels are left alone.
    cRGBABlock kept = cRGBABlock::CopyConstruct(image);
    kept.Smooth(0);
    kept.SmoothDensity(0);
    EXPECT_EQ(std::memcmp(kept.Pixels(), image.Pixels(), size_t(width) * height * 4), 0);
    cRGBABlock empty(0, 0);
    empty.Smooth(3);
    empty.SmoothDensity(3);
}

TEST(BoxSmooth, DensityKeepsFadesOrClearsByTheSmoothedAlpha) {
    // A constant alpha smooths to itself, so the pixel meets the rule with m = alpha (f = 2m - 254).
    struct {
        uint32_t before, after;
    } cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF},                           // 255: kept
        {0xFF102030, 0xFF102030}, {0xFEFE6400, 0xFDFD6400}, // 254: x 254 / 255, rounded: 254 -> 253, 100 -> 100
        {0x80804000, 0x01010100},                           // 128: x 2 / 255: 128 -> 1, 64 -> 1, 0 -> 0
        {0x81810000, 0x02020000},                           // 129: x 4 / 255
        {0x7F7F7F7F, 0x00000000},                           // 127: cleared
        {0x00000000, 0x00000000},
    };
    for (const auto& c : cases) {
        cRGBABlock image(5, 4);
        image.Fill(&c.before);
        image.SmoothDensity(1);
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(image.Pixels()[i], ArgbPixel(c.after)) << std::hex << c.before << " " << i;
    }
    // An isolated opaque pixel smooths to 28 and is cleared; the opaque square around a hole keeps its inside.
    cRGBABlock dot(7, 7);
    dot.At(3, 3) = ArgbPixel(0xFFFFFFFF);
    dot.SmoothDensity(1);
    EXPECT_TRUE(dot.IsEmpty());

    // Against the rule applied to the directly smoothed alpha on a picture of many alphas.
    const int32_t width = 21, height = 16;
    cRGBABlock image(width, height);
    std::vector<uint8_t> alpha(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t a = uint8_t((x - 10) * (x - 10) + (y - 8) * (y - 8) < 40 ? 255 : (x * 13 + y * 7) % 256);
            alpha[size_t(y) * width + x] = a;
            image.At(x, y) = {uint8_t(a / 2), uint8_t(a / 3), a, a};
        }
    const std::vector<uint8_t> smoothed = DirectBoxMean(alpha, width, height, 1, 5);
    image.SmoothDensity(2);
    for (int32_t i = 0; i < width * height; ++i) {
        const uint8_t a = alpha[size_t(i)];
        const double factor = (2.0 * smoothed[size_t(i)] - 254.0) / 255.0;
        cRGBAPixel expected = {uint8_t(a / 2), uint8_t(a / 3), a, a};
        if (factor <= 0.0)
            expected = {0, 0, 0, 0};
        else if (factor < 1.0)
            expected = {uint8_t(std::lround(expected.b * factor)), uint8_t(std::lround(expected.g * factor)),
                        uint8_t(std::lround(expected.r * factor)), uint8_t(std::lround(expected.a * factor))};
        ASSERT_EQ(image.Pixels()[i], expected) << i;
    }
}

} // namespace
