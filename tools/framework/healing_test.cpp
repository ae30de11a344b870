#include "tools/framework/healing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

constexpr cRGBAPixel kBorder{60, 90, 120, 255};
constexpr cRGBAPixel kSourceBorder{40, 50, 60, 255};
constexpr cRGBAPixel kUnwritten{1, 2, 3, 4};

void Fill(cRGBABlock& image, cRGBAPixel pixel) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        std::fill_n(image.Row(y), image.Width(), pixel);
    }
}

// A texture that differs from pixel to pixel.
cRGBAPixel Texture(int32_t x, int32_t y) {
    return cRGBAPixel{uint8_t(50 + x * 7 % 41), uint8_t(60 + y * 5 % 37), uint8_t(70 + (x + y) * 3 % 29), 255};
}

// The composition of a healed pixel over the input by its coverage.
cRGBAPixel Compose(cRGBAPixel healed, cRGBAPixel input, uint16_t coverage) {
    const auto u = int32_t(float(coverage) * 0.0039063096046447754f);
    const int32_t h[4] = {(healed.b * u) >> 8, (healed.g * u) >> 8, (healed.r * u) >> 8, (healed.a * u) >> 8};
    const int32_t v = 255 - h[3];
    auto over = [v](int32_t hk, int32_t pk) {
        const int32_t t = pk * v + 128;
        return uint8_t(hk + ((t + (t >> 8)) >> 8));
    };
    return cRGBAPixel{over(h[0], input.b), over(h[1], input.g), over(h[2], input.r), over(h[3], input.a)};
}

int32_t gQuestions = 0;
bool gHealingAnswer = true;
bool CountQuestion(const cWString&, const cWString&, const cWString&) {
    ++gQuestions;
    return gHealingAnswer;
}

// A 64 x 48 canvas: the input is a uniform border colour, the source a uniform colour of its own with a texture; the
// mask covers a square of the input.
class HealingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(mInput, kBorder);
        Fill(mSource, kSourceBorder);
        Fill(mOutput, kUnwritten);
        mMask.Clear();
        gQuestions = 0;
        gHealingAnswer = true;
        nBase::nUserInteraction::SetYesNoHook(CountQuestion);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        SetHealingSource(kHealingSourceCurrent);
        SetHealingSourcePoint(0, 0);
    }

    void Cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t value) {
        for (int32_t y = y0; y <= y1; ++y) {
            std::fill(mMask.Row(y) + x0, mMask.Row(y) + x1 + 1, value);
        }
    }

    cRGBABlock mInput{64, 48};
    cRGBABlock mSource{64, 48};
    cRGBABlock mOutput{64, 48};
    cMask16Block mMask{64, 48, 1};
};

// With uniform surroundings in the target and in the source, every healed pixel is the source pixel moved by the
// difference of the two surroundings, whatever directions the rays take.
TEST_F(HealingTest, AHealedPixelIsTheSourceCorrectedByTheSurroundings) {
    struct cCase {
        const char* name;
        uint16_t coverage;
        int32_t offsetX, offsetY;
    };
    const cCase cases[] = {
        {"full coverage composes the healed pixel fully", 65535, -30, -4},
        {"partial coverage composes it in part", 40000, -30, -4},
        {"coverage of 255 or less leaves the input", 255, -30, -4},
        {"a source above and to the left", 65535, 8, 6},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The square 10..19 x 10..19 heals from 10 - offset; the source's texture covers that square only.
        for (int32_t y = 10; y < 20; ++y) {
            for (int32_t x = 10; x < 20; ++x) {
                const int32_t sx = x - c.offsetX;
                const int32_t sy = y - c.offsetY;
                if (sx >= 0 && sy >= 0 && sx < 64 && sy < 48) {
                    mSource.Row(sy)[sx] = Texture(sx, sy);
                }
            }
        }
        Cover(10, 10, 19, 19, c.coverage);
        HealImageArea(0, &mInput, &mMask, &mSource, &mOutput, 8, 8, 14, 14, c.offsetX, c.offsetY, false);
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                cRGBAPixel want = kUnwritten;
                if (x >= 8 && x < 22 && y >= 8 && y < 22) {
                    want = kBorder;
                    if (x >= 10 && x < 20 && y >= 10 && y < 20) {
                        const cRGBAPixel q = Texture(x - c.offsetX, y - c.offsetY);
                        auto channel = [](int32_t d, int32_t qk, int32_t g) {
                            return uint8_t(std::clamp(d + qk - g, 0, 255));
                        };
                        const cRGBAPixel healed{channel(kBorder.b, q.b, kSourceBorder.b),
                                                channel(kBorder.g, q.g, kSourceBorder.g),
                                                channel(kBorder.r, q.r, kSourceBorder.r), 255};
                        want = Compose(healed, kBorder, c.coverage);
                    }
                }
                // The means are sums of shares truncated toward zero: a uniform border can come out one below its
                // value (an alpha of 254 then also scales the result), so a healed pixel may be a little under.
                const cRGBAPixel got = mOutput.Row(y)[x];
                const int32_t slack = want == kBorder || want == kUnwritten ? 0 : 3;
                ASSERT_TRUE(std::abs(got.b - want.b) <= slack && std::abs(got.g - want.g) <= slack &&
                            std::abs(got.r - want.r) <= slack && std::abs(got.a - want.a) <= slack)
                    << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " " << int(got.r) << " "
                    << int(got.a) << ", want " << int(want.b) << " " << int(want.g) << " " << int(want.r) << " "
                    << int(want.a);
            }
        }
    }
}

TEST_F(HealingTest, EdgeCasesKeepTheInput) {
    // The source itself at offset (0, 0) on an opaque image: every healed pixel keeps its value.
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            mInput.Row(y)[x] = Texture(x, y);
        }
    }
    Cover(20, 20, 30, 30, 65535);
    HealImageArea(0, &mInput, &mMask, &mInput, &mOutput, 0, 0, 64, 48, 0, 0, false);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(mOutput.Row(y)[x], Texture(x, y)) << x << "," << y;
        }
    }

    // A source position outside the image heals to nothing, which leaves the input; so does a transparent border.
    SetUp();
    Cover(2, 2, 6, 6, 65535);
    HealImageArea(0, &mInput, &mMask, &mSource, &mOutput, 0, 0, 10, 10, 20, 0, false);
    EXPECT_EQ(mOutput.Row(4)[4], kBorder);
    Fill(mInput, cRGBAPixel{0, 0, 0, 0});
    HealImageArea(0, &mInput, &mMask, &mSource, &mOutput, 0, 0, 10, 10, -10, -10, false);
    EXPECT_EQ(mOutput.Row(4)[4], (cRGBAPixel{0, 0, 0, 0}));

    // A mask covering the whole image: every ray leaves the images and the input pixel stays.
    SetUp();
    Cover(0, 0, 63, 47, 65535);
    mInput.Row(5)[5] = Texture(5, 5);
    HealImageArea(0, &mInput, &mMask, &mSource, &mOutput, 0, 0, 64, 48, 1, 1, false);
    EXPECT_EQ(mOutput.Row(5)[5], Texture(5, 5));
}

TEST_F(HealingTest, LargeAreasAskFirstAndARefusalCopiesTheInput) {
    // 100 x 100 is exactly the limit, 101 x 100 one more: the canvas must hold them.
    cRGBABlock input(128, 128);
    cRGBABlock source(128, 128);
    cRGBABlock output(128, 128);
    cMask16Block mask(128, 128, 1);
    Fill(input, kBorder);
    Fill(source, kBorder);
    mask.Row(50)[50] = 65535;
    struct cCase {
        int32_t width;
        bool answer;
        int32_t questions;
        cRGBAPixel far; // a pixel outside the rectangle afterwards
    };
    const cCase cases[] = {{100, true, 0, kUnwritten}, {101, true, 1, kUnwritten}, {101, false, 1, kBorder}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.width);
        Fill(output, kUnwritten);
        gQuestions = 0;
        gHealingAnswer = c.answer;
        HealImageArea(0, &input, &mask, &source, &output, 0, 0, c.width, 100, 0, 0, false);
        EXPECT_EQ(gQuestions, c.questions);
        EXPECT_EQ(output.Row(120)[120], c.far);
        EXPECT_EQ(output.Row(10)[10], kBorder);
    }
}

TEST_F(HealingTest, FieldsAndHalfResolution) {
    Cover(10, 10, 30, 30, 65535);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            mSource.Row(y)[x] = Texture(x, y);
        }
    }
    // Field 2 heals even rows only; field 1 odd rows only.
    for (const int32_t field : {1, 2}) {
        SCOPED_TRACE(field);
        Fill(mOutput, kUnwritten);
        HealImageArea(field, &mInput, &mMask, &mSource, &mOutput, 0, 0, 64, 48, 3, 3, false);
        for (int32_t y = 0; y < 48; ++y) {
            const bool healed = field == 1 ? (y & 1) != 0 : (y & 1) == 0;
            EXPECT_EQ(mOutput.Row(y)[40] != kUnwritten, healed) << y;
        }
    }
    // Half resolution: a covered pixel at an odd distance from the left edge repeats its covered left neighbour.
    Fill(mOutput, kUnwritten);
    HealImageArea(0, &mInput, &mMask, &mSource, &mOutput, 10, 10, 21, 21, 3, 3, true);
    for (int32_t y = 10; y <= 30; ++y) {
        for (int32_t x = 11; x <= 30; x += 2) {
            ASSERT_EQ(mOutput.Row(y)[x], mOutput.Row(y)[x - 1]) << x << "," << y;
        }
    }
}

TEST_F(HealingTest, AStrokeStartSetsTheOffsetFromTheSourcePoint) {
    SetHealingSourcePoint(40, 12);
    cPenEvent sample(52.9, -3.7);
    BeginHealingStroke(sample);
    EXPECT_EQ(GetHealingOffsetX(), 12);
    EXPECT_EQ(GetHealingOffsetY(), -15); // truncated toward zero

    // Positions from a filter's path or a script may be anything: no number starts at the source point, and the
    // rest is held far beyond any picture.
    const struct {
        double x, y;
        int32_t offsetX, offsetY;
    } extremes[] = {
        {std::nan(""), -std::nan(""), 0, 0},
        {1e308, -1e308, 1 << 30, -(1 << 30)},
        {2147483648.0, -2147483649.0, 1 << 30, -(1 << 30)},
    };
    for (const auto& e : extremes) {
        SCOPED_TRACE(e.x);
        BeginHealingStroke(cPenEvent(e.x, e.y));
        EXPECT_EQ(GetHealingOffsetX(), e.offsetX);
        EXPECT_EQ(GetHealingOffsetY(), e.offsetY);
    }
}

} // namespace
