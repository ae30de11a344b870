// The Shadow filter on a real clip: the moved, softened silhouette behind the picture against a reference worked out
// apart from the mapper (the blur and the bilinear reads are the tested ones), for a table of settings; the cases
// that must leave the picture; the handles; and the fields of a turning shadow at their own times.
#include "effects/filters/shadow_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/fast_gauss.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFShadow;
using nFilterStack::cPathPoint2D;

// The members are in the order of the brace lists in the tests. The colour is written as ARGB, and
// the aspect goes to the render context, not to the filter, which is why Set leaves it out.
struct cShadowCase {
    uint32_t colour;
    double direction, distance, opacity, softness, aspect;
    bool only;
};

// Holds one picture that the tests share, and builds both the filter's result and an independent
// expected result from it. All images are 56 by 44, the size of the opened document.
class ShadowFilterClip : public cClipTest {
protected:
    // A transparent ground with a margin, an opaque block and a half-transparent bar, colours at random.
    void SetUp() override {
        // The document's size also decides the anchor's default: the middle of a 56 by 44 clip is
        // (28, 22), which the reset test expects.
        OpenDocument(56, 44, u"Scene");
        nEngineTest::FillRandom(mPicture, 3, true);
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 56; ++x) {
                cRGBAPixel& p = mPicture.At(x, y);
                // The block covers columns 16 to 29 and rows 12 to 25 and keeps its random
                // colours.
                if (x >= 16 && x < 30 && y >= 12 && y < 26)
                    continue;
                // The bar covers columns 30 to 37 and rows 14 to 29, touching the block's right
                // edge. At alpha 120 it lets part of the shadow through, so the blend is tested as
                // well as the full and empty cases.
                p = x >= 30 && x < 38 && y >= 14 && y < 30 ? nEngineTest::Premultiply(p.r, p.g, p.b, 120)
                                                           : cRGBAPixel{};
            }
    }

    void Set(cFSFShadow& filter, const cShadowCase& c) {
        filter.Colour()->SetValue(ArgbPixel(c.colour));
        filter.Direction()->SetValue(c.direction);
        filter.Distance()->SetValue(c.distance);
        filter.Opacity()->SetValue(c.opacity);
        filter.Softness()->SetValue(c.softness);
        filter.ShadowOnly()->SetValue(c.only);
    }

    std::unique_ptr<cRGBABlock> Render(cFSFShadow& filter, double aspect = 1.0, int32_t fieldMode = 0) {
        auto out = std::make_unique<cRGBABlock>(56, 44);
        cFilterRenderContext context(56, 44, 25.0, aspect, fieldMode, 0, 10, 0, 1.0, false);
        filter.Render(&mPicture, out.get(), context);
        return out;
    }

    // The silhouette in the colour at the opacity, blurred, read at each pixel centre less the offset and laid under
    // the picture (or alone).
    std::unique_ptr<cRGBABlock> Reference(const cShadowCase& c) {
        const cRGBAPixel colour = ArgbPixel(c.colour);
        cRGBABlock work(56, 44);
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 56; ++x) {
                // Truncated like the filter's table, where rounding could differ by one: alpha 255
                // at opacity 45 is 114, not 115.
                const double s = std::trunc(mPicture.At(x, y).a * c.opacity / 100.0);
                auto scale = [s](uint8_t v) { return uint8_t(std::lround(v * s / 255.0)); };
                work.At(x, y) = cRGBAPixel{scale(colour.b), scale(colour.g), scale(colour.r), scale(colour.a)};
            }
        if (c.softness != 0) {
            nImage8::cFastGauss2 blur(&work, c.softness, c.softness / c.aspect, nImage8::cFastGauss2::kBorderExtend,
                                      false);
        }
        const double radians = c.direction * M_PI / 180.0;
        const double dx = std::cos(radians) * c.distance, dy = -std::sin(radians) * c.distance / c.aspect;
        auto out = std::make_unique<cRGBABlock>(56, 44);
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 56; ++x) {
                const cRGBAPixel d = c.only ? cRGBAPixel{} : mPicture.At(x, y);
                // The half pixel addresses the centre. With a shift of 5, column 26 reads at 21.5,
                // the centre of column 21, so whole shifts need no interpolation.
                const cRGBAPixel s = SampleBilinear(&work, x + 0.5 - dx, y + 0.5 - dy);
                // Colours are premultiplied, so the lower layer is only weighted by what the upper
                // one leaves free: a full 255 under alpha 120 adds 135.
                auto under = [&](uint8_t top, uint8_t below) {
                    return uint8_t(top + std::lround(below * (255 - d.a) / 255.0));
                };
                out->At(x, y) = cRGBAPixel{under(d.b, s.b), under(d.g, s.g), under(d.r, s.r), under(d.a, s.a)};
            }
        return out;
    }

    cRGBABlock mPicture{56, 44};
};

TEST_F(ShadowFilterClip, TheMovedSilhouetteLiesBehindThePictureAsTheReferenceWorksItOut) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFShadow::StaticClassAUID()), cWString(u"Shadow"));
    const cShadowCase cases[] = {
        {0xFF000000u, -45, 15, 100, 2, 1.0, false}, // the defaults
        {0xFFC02040u, 30, 8, 60, 0, 1.0, false},    {0xFF20FF20u, 0, 5, 100, 0, 1.0, false},
        {0xFF4060A0u, -90, 10, 80, 4, 2.0, false},  {0xFF000000u, 200, 6.5, 100, 1.5, 1.0, true},
        {0xFFFFFFFFu, 135, 3, 45, 0, 1.0, true},
    };
    for (const cShadowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << std::dec << " " << c.direction << " " << c.distance
                                        << " " << c.opacity << " " << c.softness << " " << c.aspect << " " << c.only);
        cFSFShadow filter(nullptr);
        Set(filter, c);
        const std::unique_ptr<cRGBABlock> out = Render(filter, c.aspect);
        // One step per channel is allowed, as the filter and the reference may round differently.
        EXPECT_TRUE(ImagesWithin(*out, *Reference(c), 1));
        // Fails if the filter merely copies its input, which a comparison with the reference would
        // not name so clearly.
        EXPECT_FALSE(ImagesWithin(*out, mPicture, 0));
        if (!c.only) {
            EXPECT_EQ(out->At(20, 15), mPicture.At(20, 15)) << "opaque pixels hide the shadow";
        }
    }

    // The default shadow falls about 10.6 pixels right and down: just past the block's lower right corner it is
    // black, above the block's right edge there is none.
    cFSFShadow byDefault(nullptr);
    const std::unique_ptr<cRGBABlock> dropped = Render(byDefault);
    // Less the shift, this pixel reads the shadow near (27.9, 22.9), inside the block, while the
    // picture itself is empty here.
    EXPECT_EQ(dropped->At(38, 33).a, 255);
    EXPECT_EQ(dropped->At(38, 33).r, 0);
    // This one reads near (29.9, -2.1), above the top of the picture.
    EXPECT_EQ(dropped->At(40, 8).a, 0);
    // A whole-pixel move reproduces the silhouette exactly.
    cFSFShadow whole(nullptr);
    Set(whole, {0xFF102030u, 0, 5, 100, 0, 1.0, true});
    const std::unique_ptr<cRGBABlock> moved = Render(whole);
    // Column 26 takes its value from column 21 of the block. With neither blur nor fading, the
    // shadow colour must come back unchanged.
    EXPECT_EQ(moved->At(21 + 5, 20), ArgbPixel(0xFF102030u));
    // Column 18 reads from column 13, left of the block, whose shadow now starts at column 21.
    EXPECT_EQ(moved->At(18, 20), cRGBAPixel{}) << "the first columns of the block are left behind";
}

// Covers settings where the shadow must stay hidden or vanish, then uses the same filter for the
// resets and the handles.
TEST_F(ShadowFilterClip, NoOffsetOrNoOpacityLeavesThePicture) {
    cFSFShadow filter(nullptr);
    filter.Distance()->SetValue(0.0);
    // Without shift or blur the shadow lies exactly under the picture, and opaque pixels let
    // nothing of it show.
    filter.Softness()->SetValue(0.0);
    cRGBABlock opaque(56, 44);
    nEngineTest::FillRandom(opaque, 8, true);
    auto out = std::make_unique<cRGBABlock>(56, 44);
    cFilterRenderContext context(56, 44, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&opaque, out.get(), context);
    EXPECT_TRUE(ImagesWithin(*out, opaque, 0)) << "an opaque picture over its own shadow";
    filter.ShadowOnly()->SetValue(true);
    // A colour other than the default shows that the result comes from the setting and not from
    // the picture's random colours.
    filter.Colour()->SetValue(ArgbPixel(0xFF3366CCu));
    const std::unique_ptr<cRGBABlock> alone = Render(filter);
    EXPECT_EQ(alone->At(20, 15), ArgbPixel(0xFF3366CCu)) << "the silhouette in the shadow colour";
    EXPECT_EQ(alone->At(2, 2), cRGBAPixel{});
    filter.ShadowOnly()->SetValue(false);
    filter.Distance()->SetValue(12.0);
    // With opacity 0 every table entry is fully transparent, so even a shadow shifted by 12 adds
    // nothing behind the half-transparent bar or the empty ground.
    filter.Opacity()->SetValue(0.0);
    EXPECT_TRUE(ImagesWithin(*Render(filter), mPicture, 0)) << "opacity 0";

    // Reset, the anchor's own reset and the handles.
    filter.Anchor()->SetValue(cPathPoint2D{3, 4, 0});
    // The anchor was moved to (3, 4) first, so finding (28, 22) afterwards proves that the call
    // did something.
    filter.ResetParameter(filter.Anchor(), 0, 0);
    EXPECT_EQ(filter.Anchor()->Value().x, 28.0);
    EXPECT_EQ(filter.Anchor()->Value().y, 22.0);
    filter.Reset();
    EXPECT_EQ(filter.Opacity()->Value(), 100.0);
    EXPECT_EQ(filter.Distance()->Value(), 15.0);
    EXPECT_EQ(filter.Direction()->Value(), -45.0);
    EXPECT_EQ(filter.Softness()->Value(), 2.0);
    EXPECT_EQ(filter.Colour()->Value(), ArgbPixel(0xFF000000u));
    // The context belongs to the caller, so the test frees it.
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    EXPECT_EQ(hud->ObjectCount(), 2) << "the anchor's handle and the arrow";
}

// Compares an animated filter, run through a stack in field mode, with two unanimated ones whose
// directions are fixed at the times of the two fields.
TEST_F(ShadowFilterClip, InFieldsTheSecondFieldIsShadowedHalfAFrameLater) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFShadow(&stack);
    stack.AddFilter(filter);
    filter->Softness()->SetValue(0.0);
    filter->KeyList()->SetTime(0, false);
    filter->Direction()->SetValue(-80.0);
    // Keys the direction at time 0, so that the value set at time 10 makes it turn in between.
    filter->Direction()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Direction()->SetValue(40.0);
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // Renders in the same field mode as the stack, so both sides take their shadows from the
        // same deinterlaced pictures and differ only in direction.
        auto still = [&](double direction) {
            cFSFShadow one(nullptr);
            one.Softness()->SetValue(0.0);
            one.Direction()->SetValue(direction);
            return Render(one, 1.0, mode);
        };
        const std::unique_ptr<cRGBABlock> early = still(filter->Direction()->ValueAt(4));
        const std::unique_ptr<cRGBABlock> late = still(filter->Direction()->ValueAt(4.5));
        // If both directions gave the same image, the row check below could not tell the fields
        // apart.
        ASSERT_FALSE(ImagesWithin(*early, *late, 0));
        cRGBABlock out(56, 44);
        // The frame is 4, so the first field belongs to time 4 and the second, half a frame later,
        // to 4.5.
        cFilterRenderContext context(56, 44, 25.0, 1.0, mode, 0, 10, 4, 1.0, false);
        // The stack gets a copy, so the shared picture stays intact for the second mode whatever
        // happens to the input.
        cRGBABlock input = cRGBABlock::CopyConstruct(mPicture);
        ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
        // In mode 1 the earlier field is the odd rows, in mode 2 the even ones.
        const int32_t firstRows = mode == 1 ? 1 : 0;
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 56; ++x)
                ASSERT_EQ(out.At(x, y), (y % 2 == firstRows ? *early : *late).At(x, y)) << x << "," << y;
    }
}

} // namespace
