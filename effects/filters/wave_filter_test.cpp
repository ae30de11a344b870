// The Wave filter on a real clip: its centre new and reset, the ripple as the wave engine draws it, a radius of 0 in
// both output modes, and the fields of a moving centre at their own times.
#include "effects/filters/wave_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/twirl_wave.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFWave;
using nFilterStack::cPathPoint2D;

// Each test opens a 64 by 48 document first, because a new filter takes its centre from the
// current clip. The random picture is the shared source, so a shifted pixel almost surely shows as
// a difference.
class WaveFilterClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(64, 48, u"Scene");
        mPicture = std::make_unique<cRGBABlock>(64, 48);
        nEngineTest::FillRandom(*mPicture, 13, true);
    }

    std::unique_ptr<cRGBABlock> Render(cFSFWave& filter, int32_t fieldMode = 0, int32_t frame = 0) {
        auto out = std::make_unique<cRGBABlock>(64, 48);
        cFilterRenderContext context(64, 48, 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
        // The parameters are read at the filter's own time, so it has to be set to the frame
        // before rendering; the context alone does not move them.
        filter.SetTime(frame);
        filter.Render(mPicture.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mPicture;
};

TEST_F(WaveFilterClip, TheDiscRipplesAsTheEngineDrawsIt) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFWave::StaticClassAUID()), cWString(u"Wave"));
    cFSFWave filter(nullptr);
    // The middle of the 64 by 48 clip is (32, 24), and it is found even for a filter without a
    // stack.
    EXPECT_EQ(filter.Centre()->Value().x, 32.0);
    EXPECT_EQ(filter.Centre()->Value().y, 24.0);
    filter.Radius()->SetValue(20.0);
    filter.Amplitude()->SetValue(40.0);
    filter.Phase()->SetValue(30.0);
    cRGBABlock expected = cRGBABlock::CopyConstruct(*mPicture);
    // The engine takes the amplitude as a fraction, so the filter's 40 becomes 0.4. The 5.0 is the
    // default number of waves, which the test has not changed.
    nRender8::RenderWave(mPicture.get(), &expected, 20.0, 32.0, 24.0, 30.0, 5.0, 0.4, 0, 1.0);
    const std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_TRUE(ImagesWithin(*out, expected, 0));
    EXPECT_FALSE(ImagesWithin(*out, *mPicture, 0));
    // Pixel (2, 2) lies 30 columns and 22 rows from the centre, about 37 pixels away and so well
    // beyond the radius of 20.
    EXPECT_EQ(out->At(2, 2), mPicture->At(2, 2)) << "outside the disc the picture stays";

    // Amplitude and phase keep their values of 40 and 30, so the empty disc alone must make the
    // output equal the source, pixel for pixel.
    filter.Radius()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*Render(filter), *mPicture, 0));
    EXPECT_TRUE(ImagesWithin(*Render(filter, 1), *mPicture, 0)) << "also in fields";

    filter.Centre()->SetValue(cPathPoint2D{3, 4, 0});
    filter.ResetParameter(filter.Centre(), 0, 0);
    EXPECT_EQ(filter.Centre()->Value().x, 32.0);
    // Waves is moved off its default and the radius is still 0 from above, so Reset has both to
    // restore.
    filter.Waves()->SetValue(9.0);
    filter.Reset();
    EXPECT_EQ(filter.Waves()->Value(), 5.0);
    EXPECT_EQ(filter.Radius()->Value(), 100.0);
}

TEST_F(WaveFilterClip, EachFieldRipplesAtItsOwnTime) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFWave(&stack);
    stack.AddFilter(filter);
    filter->Radius()->SetValue(20.0);
    // Two keys move the centre from x = 20 at frame 0 to x = 40 at frame 10, which is 2 pixels a
    // frame: 28 at frame 4 and 29 at frame 4.5.
    filter->KeyList()->SetTime(0, false);
    filter->Centre()->SetValue(cPathPoint2D{20, 24, 0});
    filter->Centre()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Centre()->SetValue(cPathPoint2D{40, 24, 0});
    // What each time renders on its own, in fields too: the centre at 28 (frame 4) and at 29 (frame 4.5).
    auto at = [&](double x) {
        // This centre has no keys, so both fields of the reference picture show the same position
        // although the second is rendered half a frame later.
        cFSFWave still(nullptr);
        still.Radius()->SetValue(20.0);
        still.Centre()->SetValue(cPathPoint2D{x, 24, 0});
        return Render(still, 1);
    };
    const std::unique_ptr<cRGBABlock> four = at(28.0), later = at(29.0);
    // If the two references were equal, the row check below would pass even with both fields
    // rendered at one time.
    ASSERT_FALSE(ImagesWithin(*four, *later, 0));
    cRGBABlock out(64, 48);
    cFilterRenderContext context(64, 48, 25.0, 1.0, 1, 0, 10, 4, 1.0, false);
    cRGBABlock input = cRGBABlock::CopyConstruct(*mPicture);
    ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
    // Field 1 (the odd rows) at frame 4, field 2 (the even rows) at 4.5.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(out.At(x, y), (y % 2 == 1 ? *four : *later).At(x, y)) << x << "," << y;
}

} // namespace
