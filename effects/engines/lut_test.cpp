// The LUT engine: its edge cases, then seeded images and tables against OpenCV's LUT, which applies one 256-entry
// table per channel in the same way; the mask form against the table read sample by sample.
#include "effects/engines/lut.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "foundation/system_info.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Tables indexed [channel][value], channels in the order blue, green, red, alpha.
struct cLutTables {
    int32_t t[4][256];
};

cLutTables LutIdentity() {
    cLutTables tables;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t i = 0; i < 256; ++i)
            tables.t[c][i] = i;
    return tables;
}

void LutApply(cRGBABlock& image, const cLutTables& tables) {
    nRender8::ApplyLUT(&image, tables.t[2], tables.t[1], tables.t[0], tables.t[3]);
}

TEST(LutEngine, EdgeCases) {
    const cLutTables identity = LutIdentity();
    cLutTables alphaZero = identity;
    for (int32_t i = 0; i < 256; ++i) {
        alphaZero.t[3][i] = 0;
        alphaZero.t[2][i] = 255 - i;
    }
    struct {
        const char* name;
        const cLutTables& tables;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        // Identity tables leave every pixel as it was, transparent ones included.
        {"identity, transparent", identity, 0x00000000, 0x00000000},
        {"identity, opaque", identity, 0xFF123456, 0xFF123456},
        {"identity, not premultiplied", identity, 0x10FFFFFF, 0x10FFFFFF},
        // An alpha table of zeros clears the alpha; the colour bytes follow their own tables.
        {"alpha to 0", alphaZero, 0xFF123456, 0x00ED3456},
        {"alpha to 0, transparent", alphaZero, 0x00000000, 0x00FF0000},
    };
    for (const auto& c : cases) {
        cRGBABlock image(3, 2);
        for (int32_t i = 0; i < 6; ++i)
            image.Pixels()[i] = ArgbPixel(c.in);
        LutApply(image, c.tables);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(image.Pixels()[i], ArgbPixel(c.out)) << c.name << " pixel " << i;
    }
}

TEST(LutEngine, TouchesExactlyTheImagesPixels) {
    cLutTables full;
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t i = 0; i < 256; ++i)
            full.t[c][i] = 255 - i;
    // A 1 x 1 image changes its one pixel; the spare rows after it stay zero.
    cRGBABlock one(1, 1);
    one.At(0, 0) = ArgbPixel(0xFF000000);
    LutApply(one, full);
    EXPECT_EQ(one.At(0, 0), ArgbPixel(0x00FFFFFF));
    EXPECT_EQ(one.Pixels()[1], cRGBAPixel{});
    EXPECT_EQ(one.Pixels()[2], cRGBAPixel{});
    // No pixels: nothing happens (and nothing is read).
    cRGBABlock none(0, 5);
    LutApply(none, full);
    nRender8::ApplyLUT(nullptr, full.t[0], full.t[1], full.t[2], full.t[3]);
    // An odd pixel count: the last pixel is done too, the spare row after it is not.
    cRGBABlock odd(3, 3);
    LutApply(odd, full);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(odd.Pixels()[i], ArgbPixel(0xFFFFFFFF)) << i;
    EXPECT_EQ(odd.Pixels()[9], cRGBAPixel{});
}

// On one processor and on several: an image large enough has its rows spread over the worker pool.
TEST(LutEngine, MatchesOpenCvLut) {
    const int32_t sizes[][2] = {{1, 1}, {2, 1}, {7, 5}, {64, 3}, {257, 129}, {1000, 301}};
    uint32_t seed = 1;
    for (const int32_t processors : {1, 4})
        for (const auto& size : sizes) {
            nOS::SetProcessorOverride(processors);
            std::mt19937 random(seed++);
            cLutTables tables;
            cv::Mat table(1, 256, CV_8UC4);
            for (int32_t i = 0; i < 256; ++i)
                for (int32_t c = 0; c < 4; ++c) {
                    tables.t[c][i] = int32_t(random() & 0xFF);
                    table.at<cv::Vec4b>(0, i)[c] = uint8_t(tables.t[c][i]);
                }
            cRGBABlock image(size[0], size[1]);
            nEngineTest::FillRandom(image, seed);
            // OpenCV reads the same bytes as four-channel pixels in memory order B, G, R, A.
            cv::Mat source(size[1], size[0], CV_8UC4);
            std::memcpy(source.data, image.Pixels(), size_t(size[0]) * size[1] * 4);
            cv::Mat expected;
            cv::LUT(source, table, expected);
            LutApply(image, tables);
            nOS::SetProcessorOverride(0);
            ASSERT_EQ(std::memcmp(image.Pixels(), expected.data, size_t(size[0]) * size[1] * 4), 0)
                << size[0] << " x " << size[1] << " on " << processors << " processors";
        }
}

TEST(LutEngine, MaskTable) {
    std::vector<int32_t> invert(65536);
    std::vector<int32_t> wide(65536);
    for (int32_t i = 0; i < 65536; ++i) {
        invert[size_t(i)] = 65535 - i;
        // Entries beyond 16 bits: only the low 16 bits are kept.
        wide[size_t(i)] = (i * 7) | 0x30000;
    }
    cMask16Block mask(5, 3, 0);
    for (int32_t i = 0; i < 15; ++i)
        mask.mSamples[i] = uint16_t(i * 4681);
    mask.mSamples[15] = 1234; // the spare row stays as it is
    nRender8::ApplyLUTMask16(&mask, invert.data());
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(mask.mSamples[i], 65535 - i * 4681) << i;
    EXPECT_EQ(mask.mSamples[15], 1234);
    nRender8::ApplyLUTMask16(&mask, wide.data());
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(mask.mSamples[i], uint16_t((65535 - i * 4681) * 7)) << i;
    cMask16Block empty(0, 4, 0);
    nRender8::ApplyLUTMask16(&empty, invert.data());
    nRender8::ApplyLUTMask16(nullptr, invert.data());
}

} // namespace
