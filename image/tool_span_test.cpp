#include "image/tool_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "image/dab_coverage.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/tool_canvas_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

constexpr cRGBAPixel kS{40, 60, 80, 160};
constexpr cRGBAPixel kK{200, 100, 50, 255};
constexpr cRGBAPixel kD0{9, 9, 9, 200};
constexpr cRGBAPixel kToolSpanClear{0, 0, 0, 0};
// Round trip through the straight colour moves this pixel's blue byte (199 -> 253 -> 198).
constexpr cRGBAPixel kFragile{199, 100, 7, 200};

std::string ToolSpanText(cRGBAPixel p) {
    return "(" + std::to_string(p.b) + "," + std::to_string(p.g) + "," + std::to_string(p.r) + "," +
           std::to_string(p.a) + ")";
}

// A small canvas with its stroke buffers; Context() binds what the test asks for.
class ToolSpanTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPaintScript();
        for (int32_t i = 0; i < 256; ++i)
            mInverse[i] = uint8_t(255 - i);
        std::fill(std::begin(mFull), std::end(mFull), uint8_t(255));
    }
    void TearDown() override {
        SetDabRandomSource(nullptr);
        SetDabReliefSwitchQuery(nullptr);
        SetHealingOffset(0, 0);
        SetPantographOffset(0, 0);
    }

    void MakeCanvas(int32_t width, int32_t height) {
        mWidth = width;
        mHeight = height;
        mSource = std::make_unique<cRGBABlock>(width, height);
        mDestination = std::make_unique<cRGBABlock>(width, height);
        mCoverage = std::make_unique<cMask16Block>(width, height, 1);
        mStencil = std::make_unique<cMask8Block>(width, height, 1);
        mPaper = std::make_unique<cMask8Block>(width, height, 1);
    }
    void FillImage(cRGBABlock& image, cRGBAPixel p) {
        for (int32_t y = 0; y < mHeight; ++y)
            std::fill(image.Row(y), image.Row(y) + mWidth, p);
    }
    void FillCoverage(uint16_t c) {
        for (int32_t y = 0; y < mHeight; ++y)
            std::fill(mCoverage->Row(y), mCoverage->Row(y) + mWidth, c);
    }
    cToolSpanContext Context(bool stencil = false, bool paper = false) {
        cToolSpanContext context =
            CanvasContext(mWidth, mHeight, mSource.get(), mDestination.get(), mCoverage.get(),
                          paper ? mPaper.get() : nullptr, stencil ? mStencil.get() : nullptr, &mColour);
        context.mSecondColour = &mSecondColour;
        return context;
    }
    void Run(int32_t mode, const cToolSpanContext& context, const uint8_t* table = nullptr) {
        RunToolSpanKernel(*mCoverage, 0, 0, 0, 0, mWidth, mHeight, context, table, GetToolSpanKernel(mode));
    }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<cRGBABlock> mSource;
    std::unique_ptr<cRGBABlock> mDestination;
    std::unique_ptr<cMask16Block> mCoverage;
    std::unique_ptr<cMask8Block> mStencil;
    std::unique_ptr<cMask8Block> mPaper;
    cRGBAPixel mColour = kK;
    cRGBAPixel mSecondColour = kToolSpanClear;
    uint8_t mInverse[256];
    uint8_t mFull[256];
};

// Every colour and row mode on one pixel: the formula's bytes, worked out by hand from S, D, K and the weight.
// "inverse" binds the table T[i] = 255 - i (so coverage 0x7F00 weighs 128, and a stencil before the table differs
// from one after it); stencil -1 binds none.
TEST_F(ToolSpanTest, ModeFormulasOnOnePixel) {
    struct Case {
        const char* name;
        int32_t mode;
        cRGBAPixel source;
        cRGBAPixel destination;
        uint16_t coverage;
        bool inverse;
        int32_t stencil;
        cRGBAPixel expected;
        cRGBAPixel second = kToolSpanClear;
        bool spare = false;
    };
    const cRGBAPixel kD1{10, 20, 30, 100};
    const std::vector<Case> cases = {
        {"colour half", 0, kS, kD0, 0x8000, false, -1, {120, 80, 65, 208}}, // rounding toward minus infinity
        {"colour low byte only", 0, kS, kD0, 0x00FF, false, -1, kS},        // weight 0: source
        {"colour full", 0, kS, kD0, 0xFFFF, false, -1, kK},
        {"colour stencil", 0, kS, kD0, 0xFFFF, false, 128, {120, 80, 65, 208}},
        {"colour table", 0, kS, kD0, 0x7F00, true, -1, {120, 80, 65, 208}},
        {"colour transparent source", 0, kToolSpanClear, kD0, 0x8000, false, -1, {100, 50, 25, 128}},
        {"unknown mode 37", 37, kS, kD0, 0x8000, false, -1, {120, 80, 65, 208}},
        {"merge without spare", 1, kS, kD0, 0x8000, false, -1, {120, 80, 65, 208}},
        {"merge", 1, kS, kD0, 0x8000, false, -1, {20, 30, 40, 208}, kToolSpanClear, true},
        {"direct", -1, kS, kD1, 0x8000, false, -1, {105, 60, 40, 178}},
        {"direct ignores stencil", -1, kS, kD1, 0x8000, false, 0, {105, 60, 40, 178}},
        {"direct full", -1, kS, kD1, 0xFFFF, false, -1, kK},
        {"behind", 2, kS, kD0, 0x8000, false, -1, {78, 79, 89, 208}},
        {"behind stencil", 2, kS, kD0, 0x8000, false, 100, {55, 67, 84, 179}},
        {"behind opaque", 2, {10, 20, 30, 255}, kD0, 0xFFFF, false, -1, {10, 20, 30, 255}},
        {"light", 3, kS, kD0, 0x8000, false, -1, {120, 140, 160, 200}},
        {"light capped at alpha", 3, {150, 10, 10, 160}, kD0, 0xFFFF, false, -1, {160, 160, 160, 200}},
        {"shade", 4, kS, kD0, 0x4000, false, -1, {0, 10, 30, 200}},
        {"shade transparent destination", 4, kS, {9, 9, 9, 0}, 0xFFFF, false, -1, kS},
        {"erase", 6, kS, kD0, 0x8000, false, -1, {20, 30, 40, 80}},
        {"erase full", 6, kS, kD0, 0xFFFF, false, -1, kToolSpanClear},
        {"erase stencil full", 6, kS, kD0, 0xFFFF, false, 255, kToolSpanClear},
        {"erase stencil", 6, kS, kD0, 0x8000, false, 100, {32, 48, 64, 128}},
        {"erase stencil zero", 6, kS, kD0, 0xFFFF, false, 0, kS},
        {"erase transparent", 6, kToolSpanClear, kD0, 0xFFFF, false, -1, kToolSpanClear},
        {"add saturates", 21, kS, kD0, 0x8000, false, -1, {140, 110, 105, 255}},
        {"add stencil before table", 21, kS, kD0, 0xFFFF, true, 128, {140, 110, 105, 255}},
        {"sub", 22, kS, kD0, 0x8000, false, -1, {23, 11, 16, 200}},
        {"restore", 23, kS, kD0, 0x8000, false, -1, {25, 35, 45, 180}},
        {"restore full", 23, kS, kD0, 0xFFFF, false, -1, kS},
        {"restore stencil zero", 23, kS, kD0, 0xFFFF, false, 0, kD0},
        {"multiply full", 24, kS, kD0, 0xFFFF, false, -1, {31, 24, 16, 160}},
        {"multiply half", 24, kS, kD0, 0x8000, false, -1, {36, 42, 48, 160}},
        {"multiply transparent", 24, kToolSpanClear, kD0, 0xFFFF, false, -1, kToolSpanClear},
        {"screen full", 25, kS, kD0, 0xFFFF, false, -1, {134, 99, 96, 160}},
        {"screen half", 25, kS, kD0, 0x8000, false, -1, {87, 79, 87, 160}},
        {"diff", 38, kS, kD0, 0x8000, false, -1, {107, 61, 40, 159}},
        {"diff full", 38, kS, kD0, 0xFFFF, false, -1, kK},
        {"diff stencil before table", 38, kS, kD0, 0xFFFF, true, 128, {108, 62, 41, 159}},
        {"replace colour", 46, kS, kD0, 0x8000, false, -1, {120, 80, 65, 160}, {40, 60, 80, 0}},
        {"replace colour full", 46, kS, kD0, 0xFFFF, false, -1, {200, 100, 50, 160}, {40, 60, 80, 0}},
        {"replace colour no match", 46, kS, kD0, 0xFFFF, false, -1, kS, {40, 60, 81, 160}},
        {"dodge", 41, kS, kD0, 0x8000, false, -1, {79, 119, 160, 160}},
        {"dodge full", 41, kS, kD0, 0xFFFF, false, -1, {160, 160, 160, 160}},
        {"burn", 42, kS, kD0, 0x2000, false, -1, {22, 45, 68, 160}},
        {"burn full", 42, kS, kD0, 0xFFFF, false, -1, {0, 0, 0, 160}},
        {"lighten", 43, kS, kD0, 0x8000, false, -1, {83, 62, 80, 160}},
        {"darken", 44, kS, kD0, 0x8000, false, -1, {40, 60, 55, 160}},
        {"darken stencil", 44, kS, kD0, 0xFFFF, false, 128, {40, 60, 55, 160}},
    };
    MakeCanvas(1, 1);
    cRGBABlock spare(1, 1);
    spare.At(0, 0) = {0, 0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSource->At(0, 0) = c.source;
        mDestination->At(0, 0) = c.destination;
        mCoverage->Row(0)[0] = c.coverage;
        mStencil->Row(0)[0] = uint8_t(std::max(c.stencil, 0));
        mSecondColour = c.second;
        cToolSpanContext context = Context(c.stencil >= 0);
        context.mSpare = c.spare ? &spare : nullptr;
        Run(c.mode, context, c.inverse ? mInverse : nullptr);
        EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText(c.expected));
    }
}

// An uncovered pixel shows the source in every mode except direct colour, restore and the clone modes, which leave
// the destination alone, and sharp and emboss, which never write the canvas's outermost rows and columns (all of this
// one-row canvas). The row modes weigh it 0 and copy it without a round trip through the straight colour.
TEST_F(ToolSpanTest, UncoveredPixelsKeepTheirBytes) {
    MakeCanvas(2, 1);
    mCoverage->Row(0)[0] = 0xFFFF;
    mCoverage->Row(0)[1] = 0;
    for (int32_t mode = -2; mode <= 48; ++mode) {
        SCOPED_TRACE(mode);
        mSource->At(1, 0) = kFragile;
        mDestination->At(1, 0) = kD0;
        Run(mode, Context());
        const bool keepsDestination = mode == -1 || mode == 23 || mode == 18 || mode == 36 || mode == 12 || mode == 14;
        EXPECT_EQ(ToolSpanText(mDestination->At(1, 0)), ToolSpanText(keepsDestination ? kD0 : kFragile));
    }
}

// The row modes weigh every pixel through the table, uncovered ones too; weight 0 copies the pixel in each of them.
TEST_F(ToolSpanTest, RowModesWeighUncoveredPixelsThroughTheTable) {
    MakeCanvas(1, 1);
    mSource->At(0, 0) = kFragile;
    mCoverage->Row(0)[0] = 0;
    Run(41, Context(), mFull);
    EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText({200, 200, 200, 200}));
    uint8_t zeros[256] = {};
    for (int32_t mode : {41, 42, 43, 44}) {
        SCOPED_TRACE(mode);
        mCoverage->Row(0)[0] = 0xFFFF;
        mDestination->At(0, 0) = kD0;
        Run(mode, Context(), zeros);
        EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText(kFragile));
    }
}

// Noise: one draw per covered pixel; the pixel takes the colour when its weight reaches the random byte, scaled by
// the stencil when one is bound.
TEST_F(ToolSpanTest, NoiseFollowsTheRandomBytes) {
    MakeCanvas(4, 1);
    const uint16_t coverage[4] = {0x8000, 0x8000, 0x00FF, 0};
    std::copy(coverage, coverage + 4, mCoverage->Row(0));
    FillImage(*mSource, kS);
    const uint8_t stencil[4] = {128, 0, 255, 255};
    std::copy(stencil, stencil + 4, mStencil->Row(0));
    struct Case {
        bool stencil;
        cRGBAPixel expected[4];
    };
    const std::vector<Case> cases = {
        {false, {kK, kS, kK, kS}},
        {true, {{120, 80, 65, 208}, kS, kK, kS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stencil);
        gPaintScript = {128 + 0x7F00, 129, 0}; // only the low byte counts
        gPaintDraws = 0;
        FillImage(*mDestination, kD0);
        Run(5, Context(c.stencil));
        EXPECT_EQ(gPaintDraws, 3u);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(ToolSpanText(mDestination->At(x, 0)), ToolSpanText(c.expected[x])) << x;
    }
}

// With a ramp bound, mode 0 takes ramp[m >> 8], m the largest coverage of the pixel and its four neighbours inside
// the mask; past the last column, and past the last row (into the mask's spare samples), nothing is read.
TEST_F(ToolSpanTest, RampTakesTheNeighbourhoodMaximum) {
    MakeCanvas(3, 3);
    const uint16_t coverage[3][3] = {{0x1000, 0x2000, 0x3000}, {0x4000, 0x0500, 0x0600}, {0x0700, 0x0800, 0xF000}};
    for (int32_t y = 0; y < 3; ++y)
        std::copy(coverage[y], coverage[y] + 3, mCoverage->Row(y));
    std::fill(mCoverage->Row(3), mCoverage->Row(3) + 3, uint16_t(0xFF00));
    std::vector<cRGBAPixel> ramp(256);
    for (int32_t i = 0; i < 256; ++i)
        ramp[i] = {uint8_t(i), 0, 0, 255};
    cToolSpanContext context = Context();
    context.mRamp = ramp.data();
    Run(0, context, mFull);
    const uint8_t expected[3][3] = {{0x40, 0x30, 0x30}, {0x40, 0x40, 0xF0}, {0x40, 0xF0, 0xF0}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(mDestination->At(x, y).b, expected[y][x]) << x << "," << y;
}

// Mode 0 with one colour takes a shorter loop than with a ramp; a ramp whose every entry is the colour must give
// the same bytes, with and without stencil and table.
TEST_F(ToolSpanTest, OneColourMatchesAUniformRamp) {
    MakeCanvas(16, 8);
    std::mt19937 random(3);
    const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, 16 * 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            mSource->At(x, y) = pixels[y * 16 + x];
            const uint32_t pick = random() % 4;
            mCoverage->Row(y)[x] = uint16_t(pick == 0 ? 0 : pick == 1 ? 0xFFFF : random());
            mStencil->Row(y)[x] = uint8_t(random());
        }
    uint8_t table[256];
    for (uint8_t& t : table)
        t = uint8_t(random());
    const std::vector<cRGBAPixel> ramp(256, kK);
    for (bool stencil : {false, true})
        for (const uint8_t* opacity : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(table)}) {
            SCOPED_TRACE(testing::Message() << "stencil " << stencil << " table " << (opacity != nullptr));
            cToolSpanContext context = Context(stencil);
            Run(0, context, opacity);
            const cRGBABlock flat = cRGBABlock::CopyConstruct(*mDestination);
            context.mRamp = ramp.data();
            Run(0, context, opacity);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    ASSERT_EQ(ToolSpanText(mDestination->At(x, y)), ToolSpanText(flat.At(x, y))) << x << "," << y;
        }
}

// The other modes index the ramp by their own rule: behind by the coverage's high byte, multiply, screen and diff
// by the weight. Only the expected entry holds the paint colour, so the result matches the plain-colour formula.
TEST_F(ToolSpanTest, RampIndexPerMode) {
    struct Case {
        int32_t mode;
        int32_t index;
        cRGBAPixel expected;
    };
    const std::vector<Case> cases = {
        {2, 127, {78, 79, 89, 208}},
        {24, 128, {36, 42, 48, 160}},
        {25, 128, {87, 79, 87, 160}},
        {38, 128, {107, 61, 40, 159}},
    };
    MakeCanvas(1, 1);
    mSource->At(0, 0) = kS;
    mCoverage->Row(0)[0] = 0x7F00; // weight 128 through the inverse table
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<cRGBAPixel> ramp(256, kToolSpanClear);
        ramp[c.index] = kK;
        mColour = kToolSpanClear;
        cToolSpanContext context = Context();
        context.mRamp = ramp.data();
        Run(c.mode, context, mInverse);
        EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText(c.expected));
    }
}

// Relief colour: the paper's slope at each position (clamped to the paper's second-to-last row and column) lightens
// or darkens the colour; without paper, or with the developer switch off for mode 0, the colour is unchanged.
TEST_F(ToolSpanTest, PaperReliefShapesTheColour) {
    MakeCanvas(3, 3);
    const uint8_t paper[3][3] = {{100, 50, 0}, {120, 0, 0}, {0, 30, 0}};
    for (int32_t y = 0; y < 3; ++y)
        std::copy(paper[y], paper[y] + 3, mPaper->Row(y));
    std::fill(mPaper->Row(3), mPaper->Row(3) + 3, uint8_t(255)); // spare row: never read
    FillCoverage(0xFFFF);
    mColour = {100, 80, 60, 200};
    const cRGBAPixel hollow{172, 162, 151, 225}, ridge{0, 0, 0, 254}, slope{53, 42, 31, 225};
    const cRGBAPixel relief[3][3] = {{slope, ridge, ridge}, {ridge, hollow, hollow}, {ridge, hollow, hollow}};
    struct Case {
        int32_t mode;
        bool paper;
        bool reliefSwitch;
        bool expectRelief;
    };
    const std::vector<Case> cases = {
        {45, true, false, true},
        {45, false, false, false},
        {0, true, false, false},
        {0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " paper " << c.paper << " switch " << c.reliefSwitch);
        SetDabReliefSwitchQuery(c.reliefSwitch ? &ReliefSwitchOn : nullptr);
        Run(c.mode, Context(false, c.paper));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(ToolSpanText(mDestination->At(x, y)), ToolSpanText(c.expectRelief ? relief[y][x] : mColour))
                    << x << "," << y;
    }
}

// Clone modes copy the clone image shifted by their offset; pixels whose clone position falls outside the canvas
// or the clone image are not written, and a partial weight moves the source toward the clone pixel.
TEST_F(ToolSpanTest, CloneModesCopyTheShiftedImage) {
    MakeCanvas(4, 4);
    cRGBABlock clone(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            clone.At(x, y) = {uint8_t(x), uint8_t(y), 7, 255};
    cRGBABlock small(2, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            small.At(x, y) = {uint8_t(x), uint8_t(y), 7, 255};
    FillCoverage(0xFFFF);
    struct Case {
        int32_t mode;
        int32_t ox;
        int32_t oy;
        const cRGBABlock* image;
    };
    const std::vector<Case> cases = {
        {36, 1, 2, &clone},   {18, -1, 0, &clone},
        {18, -3, -3, &clone}, {36, 5, 0, &clone}, // wholly outside: nothing written
        {36, -1, -1, &small},                     // a clone image smaller than the canvas is not read past its edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " offset " << c.ox << "," << c.oy);
        SetHealingOffset(c.mode == 36 ? c.ox : 0, c.mode == 36 ? c.oy : 0);
        SetPantographOffset(c.mode == 18 ? c.ox : 0, c.mode == 18 ? c.oy : 0);
        FillImage(*mDestination, kD0);
        cToolSpanContext context = Context();
        context.mCloneSource = c.image;
        Run(c.mode, context);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const int32_t sx = x - c.ox, sy = y - c.oy;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.image->mWidth && sy < c.image->mHeight;
                EXPECT_EQ(ToolSpanText(mDestination->At(x, y)), ToolSpanText(inside ? c.image->At(sx, sy) : kD0))
                    << x << "," << y;
            }
    }

    // Partial weight, and the source image as the default clone image.
    MakeCanvas(2, 1);
    mSource->At(0, 0) = kS;
    mSource->At(1, 0) = {0, 0, 0, 255};
    FillCoverage(0x8000);
    SetPantographOffset(-1, 0);
    Run(18, Context());
    EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText({20, 30, 40, 208}));
}

// The offsets are set by the input side while kernels read them on other threads: a reader sees one whole offset,
// never the x of one and the y of another.
TEST(ToolSpanOffsets, ReadersOnOtherThreadsSeeWholeOffsets) {
    constexpr int32_t kValues[] = {7, -9, INT32_MIN, INT32_MAX};
    // Whole pairs before the writer starts too, as the reader may run first.
    SetHealingOffset(0, 0);
    SetPantographOffset(0, -1);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int32_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            const int32_t v = kValues[i & 3];
            SetHealingOffset(v, v);
            SetPantographOffset(v, -1 - v);
        }
    });
    int32_t torn = 0;
    for (int32_t i = 0; i < 200000; ++i) {
        int32_t x = 0, y = 0;
        GetHealingOffset(&x, &y);
        torn += x != y;
        GetPantographOffset(&x, &y);
        torn += y != -1 - x;
    }
    stop.store(true);
    writer.join();
    SetHealingOffset(0, 0);
    SetPantographOffset(0, 0);
    EXPECT_EQ(torn, 0);
}

// The field skip mode leaves every other canvas row untouched, counted on the canvas, not within the rectangle.
TEST_F(ToolSpanTest, FieldSkipLeavesRowsUntouched) {
    MakeCanvas(1, 4);
    FillImage(*mSource, kS);
    FillCoverage(0xFFFF);
    struct Case {
        int32_t skip;
        int32_t firstRow;
        const char* painted; // one letter a row: P painted, . untouched
    };
    const std::vector<Case> cases = {{0, 0, "PPPP"}, {1, 0, "P.P."}, {2, 0, ".P.P"}, {1, 1, "..P."}, {2, 1, ".P.P"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skip << " from " << c.firstRow);
        FillImage(*mDestination, kD0);
        cToolSpanContext context = Context();
        context.mFieldSkip = c.skip;
        RunToolSpanKernel(*mCoverage, 0, 0, 0, c.firstRow, 1, 4 - c.firstRow, context, nullptr, GetToolSpanKernel(0));
        std::string painted;
        for (int32_t y = 0; y < 4; ++y)
            painted += mDestination->At(0, y) == kK ? 'P' : '.';
        EXPECT_EQ(painted, c.painted);
    }
}

// What the runners pass on after clipping.
struct cRect {
    int32_t maskX, maskY, x, y, width, height;
    bool operator==(const cRect&) const = default;
};
struct cCall {
    cRect rect;
    const uint8_t* table;
    const cRGBAPixel* shading;
};
std::vector<cCall> gToolSpanCalls;
void ToolSpanRecordingKernel(const cMask16Block&, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                             int32_t height, const cToolSpanContext&, const uint8_t* table) {
    gToolSpanCalls.push_back({{maskX, maskY, x, y, width, height}, table, nullptr});
}
void RecordingOilKernel(const cMask16Block&, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                        int32_t height, const cToolSpanContext&, const uint8_t* table, const cRGBAPixel* shading) {
    gToolSpanCalls.push_back({{maskX, maskY, x, y, width, height}, table, shading});
}

TEST_F(ToolSpanTest, RunnersClipToTheCanvasAndMoveTheMaskOrigin) {
    MakeCanvas(10, 8);
    struct Case {
        const char* name;
        cRect in;
        bool called;
        cRect out;
    };
    const std::vector<Case> cases = {
        {"inside", {0, 0, 2, 3, 4, 4}, true, {0, 0, 2, 3, 4, 4}},
        {"left", {0, 0, -2, 1, 5, 3}, true, {2, 0, 0, 1, 3, 3}},
        {"above", {1, 1, 3, -3, 2, 5}, true, {1, 4, 3, 0, 2, 2}},
        {"right", {0, 0, 8, 0, 5, 2}, true, {0, 0, 8, 0, 2, 2}},
        {"below", {0, 0, 0, 6, 1, 5}, true, {0, 0, 0, 6, 1, 2}},
        {"all sides", {0, 0, -3, -1, 20, 20}, true, {3, 1, 0, 0, 10, 8}},
        {"wholly left", {0, 0, -5, 0, 5, 1}, false, {}},
        {"wholly right", {0, 0, 10, 0, 3, 3}, false, {}},
        {"wholly below", {0, 0, 0, 9, 3, 3}, false, {}},
        {"empty", {0, 0, 1, 1, 0, 3}, false, {}},
        {"huge", {0, 0, INT32_MAX - 1, 0, INT32_MAX, 1}, false, {}},
    };
    const cToolSpanContext context = Context();
    const cRGBAPixel shading[512] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool oil : {false, true}) {
            gToolSpanCalls.clear();
            if (oil)
                RunOilSpanKernel(*mCoverage, c.in.maskX, c.in.maskY, c.in.x, c.in.y, c.in.width, c.in.height, context,
                                 mFull, shading, &RecordingOilKernel);
            else
                RunToolSpanKernel(*mCoverage, c.in.maskX, c.in.maskY, c.in.x, c.in.y, c.in.width, c.in.height, context,
                                  mFull, &ToolSpanRecordingKernel);
            ASSERT_EQ(gToolSpanCalls.size(), c.called ? 1u : 0u);
            if (!c.called)
                continue;
            const cCall& got = gToolSpanCalls[0];
            EXPECT_TRUE(got.rect == c.out) << got.rect.maskX << "," << got.rect.maskY << " " << got.rect.x << ","
                                           << got.rect.y << " " << got.rect.width << "x" << got.rect.height;
            EXPECT_EQ(got.table, mFull);
            EXPECT_EQ(got.shading, oil ? shading : nullptr);
        }
    }
    RunToolSpanKernel(*mCoverage, 0, 0, 0, 0, 1, 1, context, nullptr, nullptr); // null kernel: nothing
}

// A rectangle that starts left of the canvas keeps the mask aligned with the canvas.
TEST_F(ToolSpanTest, ClippedRectangleKeepsTheMaskAligned) {
    MakeCanvas(4, 1);
    FillImage(*mSource, kS);
    FillImage(*mDestination, kD0);
    cMask16Block dab(6, 1, 1);
    const uint16_t samples[6] = {0xFFFF, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
    std::copy(samples, samples + 6, dab.Row(0));
    RunToolSpanKernel(dab, 0, 0, -2, 0, 6, 1, Context(), nullptr, GetToolSpanKernel(0));
    const cRGBAPixel expected[4] = {kS, kK, kS, kK};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(ToolSpanText(mDestination->At(x, 0)), ToolSpanText(expected[x])) << x;
}

// Oil kernels on a 3 x 3 mask: with full opacity each pixel takes shading[index] of its diagonal slope; the pixel
// itself stands in for a neighbour past the first or last row or column (never the next row's first sample or the
// mask's spare row).
TEST_F(ToolSpanTest, OilKernelsFollowTheDiagonalSlope) {
    MakeCanvas(3, 3);
    const uint16_t coverage[3][3] = {{0x0000, 0x4000, 0x8000}, {0x1000, 0xFFFF, 0x2000}, {0x3000, 0x0000, 0x0000}};
    for (int32_t y = 0; y < 3; ++y)
        std::copy(coverage[y], coverage[y] + 3, mCoverage->Row(y));
    std::fill(mCoverage->Row(3), mCoverage->Row(3) + 3, uint16_t(0xFFFF));
    std::vector<cRGBAPixel> shading(512);
    for (int32_t i = 0; i < 512; ++i)
        shading[i] = {uint8_t(i & 255), uint8_t(i >> 8), 0, 255};
    const int32_t expected[3][3] = {{0, 320, 256}, {288, 256, 320}, {256, 288, 511}};
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        FillImage(*mDestination, kD0);
        RunOilSpanKernel(*mCoverage, 0, 0, 0, 0, 3, 3, Context(), mFull, shading.data(), GetOilSpanKernel(mode));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(ToolSpanText(mDestination->At(x, y)), ToolSpanText(shading[expected[y][x]])) << x << "," << y;
    }
}

TEST_F(ToolSpanTest, OilKernelFormulas) {
    struct Case {
        const char* name;
        int32_t mode;
        cRGBAPixel source;
        int32_t opacity; // every table entry; -1 passes no table
        int32_t stencil;
        cRGBAPixel expected;
    };
    const std::vector<Case> cases = {
        {"colour half", 0, kS, 128, -1, {120, 80, 65, 208}},
        {"colour stencil zero", 0, kS, 255, 0, kS},
        {"colour no table", 0, kS, -1, -1, kD0},
        {"behind half", 2, kS, 128, -1, {76, 78, 89, 206}},
        {"behind opaque source", 2, {10, 20, 30, 255}, 255, -1, {10, 20, 30, 255}},
        {"behind zero opacity", 2, kS, 0, -1, kS},
    };
    MakeCanvas(1, 1);
    const std::vector<cRGBAPixel> shading(512, kK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSource->At(0, 0) = c.source;
        mDestination->At(0, 0) = kD0;
        mCoverage->Row(0)[0] = 0x1234;
        mStencil->Row(0)[0] = uint8_t(std::max(c.stencil, 0));
        uint8_t table[256];
        std::fill(std::begin(table), std::end(table), uint8_t(std::max(c.opacity, 0)));
        RunOilSpanKernel(*mCoverage, 0, 0, 0, 0, 1, 1, Context(c.stencil >= 0), c.opacity >= 0 ? table : nullptr,
                         shading.data(), GetOilSpanKernel(c.mode));
        EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText(c.expected));
    }
}

// The mode table: numbers without a kernel get mode 0's, the relief switch turns mode 0 into relief colour, the
// filter modes get their own kernels, and the oil lookup passes other modes through.
TEST_F(ToolSpanTest, KernelLookup) {
    for (int32_t mode : {10, 15, 16, 26, 32, 33, 35, 37, 39, 47, 1000, -2, INT32_MIN, INT32_MAX})
        EXPECT_EQ(GetToolSpanKernel(mode), GetToolSpanKernel(0)) << mode;
    EXPECT_NE(GetToolSpanKernel(0), GetToolSpanKernel(45));
    // One switch for both passes of a stroke: it also turns dab mode 4 into random build-up.
    EXPECT_NE(GetDabCoverageKernel(4), GetDabCoverageKernel(7));
    SetDabReliefSwitchQuery(&ReliefSwitchOn);
    EXPECT_EQ(GetToolSpanKernel(0), GetToolSpanKernel(45));
    EXPECT_EQ(GetDabCoverageKernel(4), GetDabCoverageKernel(7));
    SetDabReliefSwitchQuery(nullptr);

    MakeCanvas(1, 1);
    mCoverage->Row(0)[0] = 0x8000;
    const int32_t kFilterModes[] = {7, 8, 9, 11, 12, 13, 14, 17, 19, 20, 40};
    for (int32_t mode : kFilterModes) {
        SCOPED_TRACE(mode);
        EXPECT_NE(GetToolSpanKernel(mode), GetToolSpanKernel(0));
        for (int32_t other : kFilterModes)
            EXPECT_TRUE(other == mode || GetToolSpanKernel(other) != GetToolSpanKernel(mode)) << other;
    }
    mSource->At(0, 0) = kS;
    RunOilSpanKernel(*mCoverage, 0, 0, 0, 0, 1, 1, Context(), nullptr, nullptr, GetOilSpanKernel(21));
    EXPECT_EQ(ToolSpanText(mDestination->At(0, 0)), ToolSpanText({140, 110, 105, 255}));
}

// Kernels called straight (without the runner) on rectangles that overrun the mask or the canvas, and on wrapped
// images without spare rows, with every optional buffer bound: nothing is read or written outside (the sanitizers
// watch the reads), and pixels outside the rectangle keep their bytes.
TEST_F(ToolSpanTest, KernelsStayInsideTheirBuffers) {
    constexpr int32_t kW = 5, kH = 4;
    std::mt19937 random(7);
    std::vector<cRGBAPixel> sourcePixels = RandomPremultiplied(random, kW * kH);
    std::vector<cRGBAPixel> destinationPixels(kW * kH, kD0);
    cRGBABlock source = cRGBABlock::ConstructWrapping(sourcePixels.data(), kW, kH, 0);
    cRGBABlock destination = cRGBABlock::ConstructWrapping(destinationPixels.data(), kW, kH, 0);
    cRGBABlock spare = cRGBABlock::ConstructWrapping(sourcePixels.data(), kW, kH, 0);
    cMask16Block coverage(kW, kH, 1);
    cMask8Block stencil(kW, kH, 1), paper(kW, kH, 1);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            coverage.Row(y)[x] = uint16_t(random());
            stencil.Row(y)[x] = uint8_t(random());
            paper.Row(y)[x] = uint8_t(random());
        }
    std::vector<cRGBAPixel> ramp = RandomPremultiplied(random, 256);
    std::vector<cRGBAPixel> shading = RandomPremultiplied(random, 512);
    cRGBAPixel colour = {10, 20, 30, 40}, second = sourcePixels[3];
    cToolSpanContext context;
    context.mDab = cDabTarget{&coverage, &paper};
    context.mWidth = kW;
    context.mHeight = kH;
    context.mSource = &source;
    context.mDestination = &destination;
    context.mSpare = &spare;
    context.mStencil = &stencil;
    context.mColour = &colour;
    context.mSecondColour = &second;
    context.mRamp = ramp.data();
    SetHealingOffset(-2, 1);
    SetPantographOffset(3, -1);
    const std::vector<cRect> rects = {
        {0, 0, 0, 0, kW, kH}, {0, 0, 2, 1, 10, 10}, {-2, -1, 0, 0, 4, 3}, {3, 2, 0, 0, 9, 9}, {0, 0, -1, -1, 3, 3}};
    for (int32_t mode = -1; mode <= 46; ++mode) {
        for (const cRect& r : rects) {
            SCOPED_TRACE(testing::Message() << mode << " at " << r.x << "," << r.y);
            std::fill(destinationPixels.begin(), destinationPixels.end(), kD0);
            GetToolSpanKernel(mode)(coverage, r.maskX, r.maskY, r.x, r.y, r.width, r.height, context, nullptr);
            GetOilSpanKernel(mode)(coverage, r.maskX, r.maskY, r.x, r.y, r.width, r.height, context, mFull,
                                   shading.data());
            // Every kernel here clips to the canvas first, so the last rectangle only reaches pixels 0-1.
            if (r.x < 0)
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x)
                        if (x >= 2 || y >= 2) {
                            EXPECT_EQ(ToolSpanText(destinationPixels[y * kW + x]), ToolSpanText(kD0)) << x << "," << y;
                        }
        }
    }
    // A destination smaller than the canvas is not painted at all.
    cRGBABlock tiny(2, 2);
    context.mDestination = &tiny;
    GetToolSpanKernel(0)(coverage, 0, 0, 0, 0, kW, kH, context, mFull);
    EXPECT_TRUE(tiny.IsEmpty());
}

} // namespace
