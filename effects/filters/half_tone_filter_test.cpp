// The HalfTone filter: the screen its settings give the engine, a mix of 0, a screen without jitter repeating, and
// transparency kept.
#include "effects/filters/half_tone_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/engines/half_tone.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFHalfTone;

// The filter overwrites its image, so it works on a copy and the source stays intact for later
// comparisons.
std::unique_ptr<cRGBABlock> HtRender(cFSFHalfTone& filter, const cRGBABlock& source) {
    auto image = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    source.CopyRectTo(0, 0, image.get(), 0, 0, source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.RenderInPlace(image.get(), context);
    return image;
}

TEST(HalfToneFilter, TheScreenIsTheEnginesForItsSettings) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFHalfTone::StaticClassAUID()), cWString(u"HalfTone"));
    cRGBABlock source(48, 32);
    nEngineTest::FillRandom(source, 31, true);
    cFSFHalfTone filter(nullptr);
    // Catches a setting that was created but not registered.
    EXPECT_EQ(filter.ParameterCount(), 8);
    EXPECT_EQ(filter.Mode()->Value(), 1);
    // The first case is the filter's defaults; the others change grid, angle, shape and mode
    // together, up to the last shape, 7, and the last mode, 4. The third case passes a mix of 60,
    // which has to reach the engine as 0.6.
    const struct {
        double across, down, angle;
        int32_t shape, mode;
        double mix;
    } cases[] = {{50, 50, 45, 0, 1, 100}, {8, 6, 0, 2, 0, 100}, {10, 10, 30, 7, 3, 60}, {12, 4, 45, 5, 4, 100}};
    // One filter serves all cases, so each sets everything except the jitters, which stay at their
    // default of 0 and match the zeros given to the engine below.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shape << " " << c.mode);
        filter.CellsAcross()->SetValue(c.across);
        filter.CellsDown()->SetValue(c.down);
        filter.Angle()->SetValue(c.angle);
        filter.Shape()->SetValue(c.shape);
        filter.Mode()->SetValue(c.mode);
        filter.Mix()->SetValue(c.mix);
        cRGBABlock expected = cRGBABlock::CopyConstruct(source);
        nRender8::RenderHalfTone(&expected, c.across, c.down, 0.0, 0.0, c.angle, c.shape, c.mode, c.mix * 0.01);
        const std::unique_ptr<cRGBABlock> out = HtRender(filter, source);
        EXPECT_TRUE(ImagesWithin(*out, expected, 0));
        // Makes sure the engine really drew something, since two untouched pictures would agree as
        // well.
        EXPECT_FALSE(ImagesWithin(*out, source, 0));
        EXPECT_TRUE(ImagesWithin(*HtRender(filter, source), *out, 0)) << "without jitter the screen repeats";
    }
    // Shape, mode and grid still come from the last case; a mix of 0 has to hide them up to a
    // rounding step of 1.
    filter.Mix()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*HtRender(filter, source), source, 1)) << "no mix: the picture";
    // Relies on a new block starting out fully transparent.
    cRGBABlock clear(8, 8);
    filter.Mix()->SetValue(100.0);
    const std::unique_ptr<cRGBABlock> out = HtRender(filter, clear);
    EXPECT_EQ(out->At(3, 3), cRGBAPixel{}) << "transparency stays transparent and black";
    // Moves the jitter off its default so that the check after the reset means something; the mode
    // is still 4 from the last case and has to return to 1.
    filter.JitterX()->SetValue(20.0);
    filter.Reset();
    EXPECT_EQ(filter.JitterX()->Value(), 0.0);
    EXPECT_EQ(filter.Angle()->Value(), 45.0);
    EXPECT_EQ(filter.Mode()->Value(), 1);
}

} // namespace
