// MirrorClassic and Mosaic: the mirror modes against pixel positions worked out here, fields mirrored within
// themselves, and Mosaic's hard and soft blocks against the mosaic engine run on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/mosaic.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/mirror_mosaic_filters.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// Runs an in-place filter and a two-image filter through one call, so the tests need not know
// which kind they hold. The filter gets a copy, since an in-place one overwrites its input; for
// the other kind that copy is compared with the source afterwards.
std::unique_ptr<cRGBABlock> MmRender(cFilter& filter, const cRGBABlock& source, int32_t fieldMode = 0) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, false);
    if (filter.IsInPlace()) {
        filter.RenderInPlace(&input, context);
        input.CopyRectTo(0, 0, out.get(), 0, 0, source.Width(), source.Height());
    } else {
        filter.Render(&input, out.get(), context);
        EXPECT_TRUE(ImagesWithin(input, source, 0)) << "the source is left alone";
    }
    return out;
}

// The width is odd and the height even on purpose: column 2 of 5 is its own mirror image, while
// each of the 4 rows has to move when mirrored down. In mode 3 the output pixel 0,0 comes from the
// source pixel 4,3.
TEST(MirrorClassicFilter, EachModeMirrorsThePicture) {
    cRGBABlock source(5, 4);
    nEngineTest::FillRandom(source, 3);
    const struct {
        int32_t mode;
        bool across;
        bool down;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        cFSFMirrorClassic filter(nullptr);
        filter.Mode()->SetValue(cFSFMirrorClassic::eMode(c.mode));
        const std::unique_ptr<cRGBABlock> out = MmRender(filter, source);
        // Mode 3 is the turn by half a circle.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(out->At(x, y), source.At(c.across ? 4 - x : x, c.down ? 3 - y : y)) << x << "," << y;
    }
}

TEST(MirrorClassicFilter, InterlacedOutputMirrorsEachFieldWithinItself) {
    // Each row's colour says its field: blue 10 for the odd rows, 200 for the even ones.
    cRGBABlock source(3, 6);
    // Blue names the field and green the row, 0 to 50, so rows of one field can still be told
    // apart: rows 2 and 4 both have blue 200 but green 20 and 40.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 3; ++x)
            source.At(x, y) = cRGBAPixel{uint8_t(y % 2 == 1 ? 10 : 200), uint8_t(y * 10), uint8_t(x), 255};
    cFSFMirrorClassic filter(nullptr);
    filter.Mode()->SetValue(cFSFMirrorClassic::kTopToBottom);
    for (const int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        const std::unique_ptr<cRGBABlock> out = MmRender(filter, source, fieldMode);
        for (int32_t y = 0; y < 6; ++y)
            EXPECT_EQ(out->At(0, y).b, source.At(0, y).b) << "row " << y << " stays in its field";
        // A frame left untouched would also keep its blue values, so the check above proves
        // nothing without this one.
        EXPECT_FALSE(ImagesWithin(*out, source, 0)) << "and the rows moved";
    }
}

TEST(MosaicFilter, BlocksAreTheEnginesAndEmptyBlocksChangeNothing) {
    cRGBABlock source(100, 24);
    nEngineTest::FillRandom(source, 9);
    // A block with a zero side, and a soft block of 1 x 1, must hand back the source pixel for
    // pixel.
    const struct {
        bool soft;
        double width;
        double height;
        bool unchanged;
    } cases[] = {
        {false, 5.0, 5.0, false}, {false, 4.0, 3.0, false}, {true, 5.0, 5.0, false}, {true, 7.5, 2.0, false},
        {false, 0.0, 5.0, true},  {true, 5.0, 0.0, true},   {true, 1.0, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.soft << " " << c.width << "x" << c.height);
        cFSFMosaic filter(nullptr);
        filter.Soft()->SetValue(c.soft);
        filter.BlockWidth()->SetValue(c.width);
        filter.BlockHeight()->SetValue(c.height);
        const std::unique_ptr<cRGBABlock> out = MmRender(filter, source);
        if (c.unchanged) {
            EXPECT_TRUE(ImagesWithin(*out, source, 0));
            continue;
        }
        // The soft call gets no separate picture and works on what its target already holds, so
        // the target has to start as a copy of the source.
        cRGBABlock expected = cRGBABlock::CopyConstruct(source);
        if (c.soft)
            nRender8::RenderMosaic(nullptr, &expected, c.width, c.height, true);
        else
            nRender8::RenderMosaic(&source, &expected, c.width, c.height, false);
        EXPECT_TRUE(ImagesWithin(*out, expected, 0));
        // Guards against a filter and an engine that both do nothing and therefore agree.
        EXPECT_FALSE(ImagesWithin(*out, source, 0));
    }
}

TEST(MosaicFilter, HardBlocksOfFiveAcrossAHundredPixelsAreNineteenWholeAndTwoHalfBlocks) {
    // A picture of one colour per column: a block is one colour wherever it lies, so the block edges show where
    // the colour changes along a row.
    cRGBABlock source(100, 5);
    // The blue value ends at 198 for column 99, so it never wraps round a byte and neighbouring
    // blocks keep different averages.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 100; ++x)
            source.At(x, y) = cRGBAPixel{uint8_t(x * 2), 0, 0, 255};
    // No parameter is set here: the test relies on a new filter starting with hard blocks of 5 x
    // 5.
    cFSFMosaic filter(nullptr);
    const std::unique_ptr<cRGBABlock> out = MmRender(filter, source);
    int32_t changes = 0;
    for (int32_t x = 1; x < 100; ++x)
        changes += out->At(x, 2).b != out->At(x - 1, 2).b ? 1 : 0;
    // Twenty changes mean 21 blocks: 19 x 5 = 95 pixels, and the 5 left over are shared as 2.5 at
    // each end.
    EXPECT_EQ(changes, 20) << "19 whole blocks between two edge blocks";
    EXPECT_EQ(out->At(0, 2).b, out->At(1, 2).b) << "the edge block is 2.5 pixels wide";
}

} // namespace
