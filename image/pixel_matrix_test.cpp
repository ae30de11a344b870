// The colour matrix over whole images: its edge cases, then random matrices on random images against a per-pixel
// double-precision reference, and the same bytes whatever the number of workers.
#include "image/pixel_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

namespace {

constexpr float kColourMatrixIdentity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// The reference: rows in double precision over red, green, blue, alpha.
cRGBAPixel MatrixReference(cRGBAPixel p, const float* m, bool premultiplied) {
    double in[4] = {double(p.r), double(p.g), double(p.b), double(p.a)};
    if (!premultiplied && p.a != 255)
        for (int32_t c = 0; c < 3; ++c)
            in[c] = p.a == 0 ? 0.0 : std::min(255.0, std::floor(in[c] * 255.0 / p.a));
    double out[4];
    for (int32_t row = 0; row < 4; ++row) {
        const double v = m[row * 5] * in[0] + m[row * 5 + 1] * in[1] + m[row * 5 + 2] * in[2] + m[row * 5 + 3] * in[3] +
                         m[row * 5 + 4];
        out[row] = std::clamp(std::trunc(v), 0.0, 255.0);
    }
    const double a = out[3];
    for (int32_t c = 0; c < 3; ++c)
        out[c] = premultiplied ? std::min(out[c], a) : a == 255.0 ? out[c] : std::floor(out[c] * a / 255.0 + 0.5);
    return Px(int32_t(out[0]), int32_t(out[1]), int32_t(out[2]), int32_t(a));
}

TEST(PixelMatrix, EdgeCases) {
    std::unique_ptr<cRGBABlock> image = RandomImageOf(23, 11, 4);
    // The identity leaves premultiplied images unchanged in both modes (straight mode within the rounding of un- and
    // re-premultiplying, exact for opaque and transparent pixels).
    for (int32_t flag : {1, 0}) {
        cRGBABlock out(23, 11);
        ApplyPixelMatrix(*image, out, kColourMatrixIdentity, flag);
        for (int32_t i = 0; i < 23 * 11; ++i) {
            const cRGBAPixel p = image->Pixels()[i];
            if (flag || p.a == 0 || p.a == 255) {
                ASSERT_EQ(PixelText(out.Pixels()[i]), PixelText(p)) << flag << " pixel " << i;
            } else {
                ASSERT_LE(ByteDistance(out.Pixels()[i], p), 1) << i;
            }
        }
    }
    // An offset of 255 in the alpha row makes every pixel opaque; premultiplied, the colours stay as stored.
    {
        float opaque[20];
        std::copy(kColourMatrixIdentity, kColourMatrixIdentity + 20, opaque);
        opaque[19] = 255;
        cRGBABlock out(23, 11);
        ApplyPixelMatrix(*image, out, opaque, 1);
        for (int32_t i = 0; i < 23 * 11; ++i) {
            const cRGBAPixel p = image->Pixels()[i];
            ASSERT_EQ(PixelText(out.Pixels()[i]), PixelText(cRGBAPixel{p.b, p.g, p.r, 255})) << i;
        }
    }
    // Straight mode with an output alpha of 0 gives transparent black whatever the colour rows give.
    {
        float clear[20] = {0, 0, 0, 0, 200, 0, 0, 0, 0, 90, 1, 1, 1, 0, 10, 0, 0, 0, 0, 0};
        cRGBABlock out(23, 11);
        ApplyPixelMatrix(*image, out, clear, 0);
        for (int32_t i = 0; i < 23 * 11; ++i)
            ASSERT_EQ(PixelText(out.Pixels()[i]), PixelText(kClearPixel)) << i;
    }
    // The display matrix: alpha = A - R - G - B, colour zeroed.
    {
        const float display[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, 1, 0};
        cRGBABlock in(2, 1), out(2, 1);
        in.At(0, 0) = Px(10, 20, 30, 200);
        in.At(1, 0) = Px(100, 100, 100, 200);
        ApplyPixelMatrix(in, out, display, 1);
        EXPECT_EQ(PixelText(out.At(0, 0)), PixelText(Px(0, 0, 0, 140)));
        EXPECT_EQ(PixelText(out.At(1, 0)), PixelText(kClearPixel));
    }
    // In place, and only the rows and columns both images have.
    {
        cRGBABlock small(5, 3);
        std::unique_ptr<cRGBABlock> copy = RandomImageOf(23, 11, 4);
        const float invert[20] = {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0};
        ApplyPixelMatrix(*image, small, invert, 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(PixelText(small.At(x, y)), PixelText(MatrixReference(image->At(x, y), invert, false)));
        ApplyPixelMatrix(*copy, *copy, invert, 0);
        EXPECT_EQ(PixelText(copy->At(22, 10)), PixelText(MatrixReference(image->At(22, 10), invert, false)));
    }
}

TEST(PixelMatrix, MatchesReference) {
    std::mt19937 random(20);
    std::uniform_real_distribution<float> coefficient(-1.5f, 1.5f);
    std::uniform_real_distribution<float> offset(-100.0f, 300.0f);
    for (int32_t round = 0; round < 12; ++round) {
        float m[20];
        for (int32_t i = 0; i < 20; ++i)
            m[i] = i % 5 == 4 ? offset(random) : coefficient(random);
        if (round % 3 == 0)
            m[18] = 1.0f, m[15] = m[16] = m[17] = m[19] = 0.0f; // alpha kept
        const int32_t flag = round % 2;
        std::unique_ptr<cRGBABlock> image = RandomImageOf(37, 19, 100 + uint32_t(round));
        cRGBABlock out(37, 19);
        ApplyPixelMatrix(*image, out, m, flag);
        for (int32_t i = 0; i < 37 * 19; ++i) {
            const cRGBAPixel expected = MatrixReference(image->Pixels()[i], m, flag != 0);
            ASSERT_LE(ByteDistance(out.Pixels()[i], expected), 1)
                << "round " << round << " pixel " << i << ": " << PixelText(out.Pixels()[i]) << " expected "
                << PixelText(expected);
        }
    }
}

TEST(PixelMatrix, SameBytesWithAnyWorkerCount) {
    std::unique_ptr<cRGBABlock> image = RandomImageOf(301, 97, 9);
    const float m[20] = {0.4f, 0.7f, 0.2f, 0, 5, 0.3f, 0.6f, 0.1f, 0, 2, 0.2f, 0.5f, 0.1f, 0, 1, 0, 0, 0, 0.9f, 10};
    cRGBABlock first(301, 97);
    nOS::SetProcessorOverride(1);
    ApplyPixelMatrix(*image, first, m, 0);
    ForParticipantCounts([&](int32_t participants) {
        cRGBABlock out(301, 97);
        ApplyPixelMatrix(*image, out, m, 0);
        EXPECT_EQ(std::memcmp(out.Pixels(), first.Pixels(), 301 * 97 * 4), 0) << participants;
    });
}

} // namespace
