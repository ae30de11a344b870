// The ImageSource and Kaleidoscop filters: the picture composed over the frame at an opacity, the kaleidoscope's
// wedges against the engine and its single mirror, the centres' resets and the handles on the canvas.
#include "effects/filters/image_source_filters.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/kaleidoscope.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using namespace nFilterStack;

// Each test starts with a fresh 40 by 30 clip and a random picture of the same size, so the clip's
// middle is (20, 15) and frames compare pixel by pixel.
class ImageSourceFiltersClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(40, 30, u"Scene");
        mPicture = std::make_unique<cRGBABlock>(40, 30);
        nEngineTest::FillRandom(*mPicture, 21);
    }

    // Runs the filter alone, outside a stack, at frame 0 of 0 to 10. The output is a block apart
    // from the input, because neither filter works in place.
    std::unique_ptr<cRGBABlock> Render(cFilter& filter, int32_t fieldMode = 0) {
        auto out = std::make_unique<cRGBABlock>(40, 30);
        cFilterRenderContext context(40, 30, 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, false);
        filter.Render(mPicture.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mPicture;
};

TEST_F(ImageSourceFiltersClip, ThePictureIsComposedOverTheFrameAtItsOpacity) {
    // The name lookup below reads the registry, so the filters have to be registered first.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFImageSource::StaticClassAUID()), cWString(u"ImageSource"));
    // The image under edit, a blue page, over the frame at half opacity.
    cRGBABlock* current = GetCurrentImage();
    ASSERT_NE(current, nullptr);
    // One flat opaque colour stays the same when scaled to the frame, so the expected result can
    // be built without any scaling.
    for (int32_t y = 0; y < current->Height(); ++y)
        for (int32_t x = 0; x < current->Width(); ++x)
            current->At(x, y) = cRGBAPixel{255, 0, 0, 255};
    cFSFImageSource filter(nullptr);
    filter.Picture()->SetValue(cImageSource(cImageSource::kTypeCurrentImage));
    for (const double opacity : {100.0, 50.0, 0.0}) {
        SCOPED_TRACE(opacity);
        filter.Opacity()->SetValue(opacity);
        // The blend writes into its second argument, so it works on a copy and the input stays
        // whole for the later renders.
        cRGBABlock expected = cRGBABlock::CopyConstruct(*mPicture);
        cRGBABlock blue(40, 30);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                blue.At(x, y) = cRGBAPixel{255, 0, 0, 255};
        // Percent becomes a weight out of 256: 100 gives 256, 50 gives 128 and 0 gives 0. The last
        // argument is blending mode 0, and the comparison allows no difference.
        ApplyBlendingModeSpanWithOpacity(blue.Pixels(), expected.Pixels(), 40 * 30, int32_t(opacity * 2.56), 0);
        EXPECT_TRUE(ImagesWithin(*Render(filter), expected, 0));
    }
    // The loop ends at opacity 0, which the filter still holds here.
    EXPECT_TRUE(ImagesWithin(*Render(filter), *mPicture, 0)) << "no opacity: the frame as it was";
    // Moved off its default first, so that the reset has something to undo.
    filter.Opacity()->SetValue(40.0);
    filter.Reset();
    EXPECT_EQ(filter.Opacity()->Value(), 100.0);
    EXPECT_EQ(filter.Picture()->Value().Type(), cImageSource::kTypeFilterInput);
}

TEST_F(ImageSourceFiltersClip, TheKaleidoscopeRendersAsItsEngine) {
    cFSFKaleidoscop filter(nullptr);
    EXPECT_EQ(filter.Centre()->Value().x, 20.0) << "the clip's centre";
    EXPECT_EQ(filter.SourceCentre()->Value().y, 15.0);
    // One pair makes two wedges of 180 degrees, six pairs make twelve of 30.
    for (const int32_t pairs : {1, 6}) {
        for (const bool tile : {false, true}) {
            SCOPED_TRACE(::testing::Message() << pairs << " " << tile);
            filter.Pairs()->SetValue(pairs);
            filter.Tile()->SetValue(tile);
            filter.Angle()->SetValue(20.0);
            filter.SourceCentre()->SetValue(cPathPoint2D{12, 10, 0});
            cRGBABlock expected(40, 30);
            // The engine takes radians turned the other way: 20 degrees go in as about -0.349, and
            // the source angle, left at 0, as -0.0.
            nRender8::RenderKaleidoscope(mPicture.get(), &expected, 0, -0.0, -20.0 * 0.017453292519943295, pairs,
                                         cPoint2D(20, 15), cPoint2D(12, 10), 1.0, tile);
            EXPECT_TRUE(ImagesWithin(*Render(filter), expected, 0));
        }
    }
    // One pair about a shared centre, nothing turned: below the centre the picture, above it mirrored.
    filter.Pairs()->SetValue(1);
    filter.Angle()->SetValue(0.0);
    filter.SourceCentre()->SetValue(cPathPoint2D{20, 15, 0});
    const std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(7, 20), mPicture->At(7, 20));
    // Rows mirror about y = 15: the middle of row 10 lies at 10.5, 4.5 above the centre, and its
    // partner at 19.5 is row 19.
    EXPECT_EQ(out->At(7, 10), mPicture->At(7, 19));

    // Both centres leave the middle, so a reset that touched the wrong one, or both, would show.
    filter.SourceCentre()->SetValue(cPathPoint2D{1, 2, 0});
    filter.Centre()->SetValue(cPathPoint2D{3, 4, 0});
    filter.ResetParameter(filter.SourceCentre(), 0, 0);
    EXPECT_EQ(filter.SourceCentre()->Value().x, 20.0);
    EXPECT_EQ(filter.Centre()->Value().x, 3.0) << "only the centre reset";
    // The caller owns the context that the filter creates.
    std::unique_ptr<cMetaHudContext> context(filter.CreateHudContext());
    EXPECT_EQ(context->ObjectCount(), 4) << "two centres, each with its turn";
}

} // namespace
