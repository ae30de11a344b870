#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/internal/paint_kernels_sse.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/tool_span.h"

namespace {

uint16_t RandomCoverage(std::mt19937& random) {
    const uint32_t pick = random() % 5;
    return pick == 0 ? 0 : pick == 1 ? 65535 : pick == 2 ? uint16_t(random() % 256) : uint16_t(random());
}

std::vector<uint8_t> ToolSpanSseBytes(const cRGBABlock& image) {
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(image.Row(y));
        bytes.insert(bytes.end(), row, row + int64_t(image.Width()) * 4);
    }
    return bytes;
}

// One stroke canvas: source, two destinations (plain and vector), coverage, stencil and table, all random.
struct cCanvas {
    cCanvas(int32_t width, int32_t height, std::mt19937& random)
        : mSource(width, height), mPlain(width, height), mVector(width, height), mCoverage(width, height, 1),
          mStencil(width, height, 1) {
        for (int32_t y = 0; y < height; ++y) {
            const std::vector<cRGBAPixel> source = RandomPremultiplied(random, width);
            const std::vector<cRGBAPixel> before = RandomPremultiplied(random, width);
            std::copy(source.begin(), source.end(), mSource.Row(y));
            std::copy(before.begin(), before.end(), mPlain.Row(y));
            std::copy(before.begin(), before.end(), mVector.Row(y));
            for (int32_t x = 0; x < width; ++x) {
                mCoverage.Row(y)[x] = RandomCoverage(random);
                mStencil.Row(y)[x] = uint8_t(random() % 3 == 0 ? 255 * (random() % 2) : random());
            }
        }
        for (uint8_t& entry : mTable)
            entry = uint8_t(random() % 4 == 0 ? 255 * (random() % 2) : random());
        mColour = RandomPremultiplied(random, 1)[0];
    }
    cToolSpanContext Context(cRGBABlock& destination, bool stencil) {
        cToolSpanContext context;
        context.mDab = cDabTarget{&mCoverage, nullptr};
        context.mWidth = mSource.Width();
        context.mHeight = mSource.Height();
        context.mSource = &mSource;
        context.mDestination = &destination;
        context.mStencil = stencil ? &mStencil : nullptr;
        context.mColour = &mColour;
        return context;
    }

    cRGBABlock mSource;
    cRGBABlock mPlain;
    cRGBABlock mVector;
    cMask16Block mCoverage;
    cMask8Block mStencil;
    uint8_t mTable[256];
    cRGBAPixel mColour;
};

// The colour kernels of modes 0 and 45 (without paper, both one-colour) on random canvases, rectangles, stencils,
// tables and field skips: the kernel with the switch on gives the bytes it gives with the switch off.
TEST(ToolSpanVectorTest, ColourKernelGivesThePlainBytes) {
    cSwitchGuard guard;
    std::mt19937 random(4109);
    for (int32_t trial = 0; trial < 400; ++trial) {
        const int32_t width = 1 + int32_t(random() % 45), height = 1 + int32_t(random() % 6);
        cCanvas canvas(width, height, random);
        const bool stencil = trial % 2 == 1, table = trial % 4 >= 2;
        const int32_t mode = trial % 8 == 7 ? 45 : 0;
        const int32_t x = int32_t(random() % (width + 4)) - 2, y = int32_t(random() % (height + 2)) - 1;
        const int32_t w = int32_t(random() % (width + 3)), h = int32_t(random() % (height + 2));
        const int32_t fieldSkip = int32_t(random() % 3);
        for (bool vector : {false, true}) {
            nOS::SetUseSSE(vector);
            cToolSpanContext context = canvas.Context(vector ? canvas.mVector : canvas.mPlain, stencil);
            context.mFieldSkip = fieldSkip;
            RunToolSpanKernel(canvas.mCoverage, x, y, x, y, w, h, context, table ? canvas.mTable : nullptr,
                              GetToolSpanKernel(mode));
        }
        ASSERT_EQ(ToolSpanSseBytes(canvas.mPlain), ToolSpanSseBytes(canvas.mVector))
            << "trial " << trial << " mode " << mode << " stencil " << stencil << " table " << table << " rect (" << x
            << ", " << y << ") " << w << "x" << h;
    }
}

// The vector row called directly over whole rows equals the plain kernel over the whole canvas, for every weight
// against every source byte: pixel j's bytes run through all values, the coverage of row w weighs w. Tables: none, a
// random one, and the identity of a full-opacity stroke (which the kernel skips; the row looks every weight up). The
// SSE2 row and its AVX2 form (where the processor has it) alike.
TEST(ToolSpanVectorTest, RowCoversEveryWeightAndByte) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    std::mt19937 random(45);
    constexpr int32_t kWidth = 259, kHeight = 256; // 259: a tail of three pixels after the groups of eight
    cCanvas canvas(kWidth, kHeight, random);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t v = x & 255;
            canvas.mSource.Row(y)[x] = cRGBAPixel{uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v * 13)};
            canvas.mCoverage.Row(y)[x] = uint16_t(y << 8 | (x * 31 & 255));
        }
    uint8_t identity[256];
    for (int32_t i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    const cRGBAPixel colours[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {40, 90, 160, 255}, {1, 254, 128, 200}};
    for (const cRGBAPixel colour : colours)
        for (bool stencil : {false, true})
            for (int32_t table : {0, 1, 2})
                for (bool wide : {false, true}) {
                    canvas.mColour = colour;
                    const uint8_t* tableBytes = table == 1 ? canvas.mTable : table == 2 ? identity : nullptr;
                    cToolSpanContext context = canvas.Context(canvas.mPlain, stencil);
                    RunToolSpanKernel(canvas.mCoverage, 0, 0, 0, 0, kWidth, kHeight, context, tableBytes,
                                      GetToolSpanKernel(0));
                    const nPaintVector::tFlatColourRow row = nPaintVector::GetFlatColourRow(stencil, table != 0, wide);
                    for (int32_t y = 0; y < kHeight; ++y)
                        row(canvas.mSource.Row(y), canvas.mVector.Row(y), canvas.mCoverage.Row(y),
                            stencil ? canvas.mStencil.Row(y) : nullptr, tableBytes, kWidth, colour);
                    ASSERT_EQ(ToolSpanSseBytes(canvas.mPlain), ToolSpanSseBytes(canvas.mVector))
                        << "colour " << int(colour.b) << "," << int(colour.g) << "," << int(colour.r) << ","
                        << int(colour.a) << " stencil " << stencil << " table " << table << " wide " << wide;
                }
}

} // namespace
