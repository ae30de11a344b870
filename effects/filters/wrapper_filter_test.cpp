// The Wrapper (corner pin) filter on a real clip: its corners new and reset, the input pinned onto a smaller
// quadrilateral with transparency around it, the pinned picture tiled over the whole frame, and another picture
// composed over the input.
#include "effects/filters/wrapper_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFWrapper;
using nFilterStack::cPathPoint2D;

// Each test gets a fresh 64 by 48 clip, because the filter takes its corners from the current
// clip, and an input picture of the same size, so that corner values and pixel positions are in
// the same units.
class WrapperFilterClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(64, 48, u"Scene");
        mPicture = std::make_unique<cRGBABlock>(64, 48);
        nEngineTest::FillRandom(*mPicture, 11, true);
    }

    // Each call renders into a new block, so nothing of an earlier result can pass for output of
    // the later one.
    std::unique_ptr<cRGBABlock> Render(cFSFWrapper& filter) {
        auto out = std::make_unique<cRGBABlock>(64, 48);
        cFilterRenderContext context(64, 48, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        filter.Render(mPicture.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mPicture;
};

TEST_F(WrapperFilterClip, CornersOfANewAndOfAResetFilter) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFWrapper::StaticClassAUID()), cWString(u"Wrapper"));
    cFSFWrapper filter(nullptr);
    EXPECT_EQ(filter.BinAUID(), cGUID::Parse("32dfb990-bc40-11d7-9f35-00105aafaaab"));
    // A new filter ends on the last pixel, (W - 1, H - 1) = (63, 47), while a reset one ends on
    // the clip's full size, (64, 48). The two sets are kept apart on purpose: 64 in a corner
    // proves that a reset wrote it.
    const cPathPoint2D fresh[4] = {{0, 0}, {63, 0}, {63, 47}, {0, 47}};
    const cPathPoint2D reset[4] = {{0, 0}, {64, 0}, {64, 48}, {0, 48}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(filter.Corner(i)->Value().x, fresh[i].x) << i;
        EXPECT_EQ(filter.Corner(i)->Value().y, fresh[i].y) << i;
    }
    // (5, 5) is neither the new nor the reset position, so the value read back can only come from
    // ResetParameter.
    filter.Corner(2)->SetValue(cPathPoint2D{5, 5});
    filter.ResetParameter(filter.Corner(2), 0, 0);
    EXPECT_EQ(filter.Corner(2)->Value().x, 64.0);
    filter.Tile()->SetValue(true);
    filter.Reset();
    EXPECT_FALSE(filter.Tile()->Value());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(filter.Corner(i)->Value().x, reset[i].x) << i;
        EXPECT_EQ(filter.Corner(i)->Value().y, reset[i].y) << i;
    }
    // On the clip's own corners the input comes out as it went in.
    EXPECT_TRUE(ImagesWithin(*Render(filter), *mPicture, 1));
}

TEST_F(WrapperFilterClip, TheInputPinnedOntoASmallerQuadrilateral) {
    cFSFWrapper filter(nullptr);
    // A rectangle of half the clip's size, centred: 32 by 24 pixels from (16, 12) to (48, 36). The
    // probes at (4, 4) and (60, 44) lie outside it on opposite sides, and (32, 24) is its centre.
    const cPathPoint2D corners[4] = {{16, 12}, {48, 12}, {48, 36}, {16, 36}};
    for (int32_t i = 0; i < 4; ++i)
        filter.Corner(i)->SetValue(corners[i]);
    std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(4, 4), cRGBAPixel{}) << "transparent outside";
    EXPECT_EQ(out->At(60, 44), cRGBAPixel{});
    EXPECT_EQ(out->At(32, 24).a, 255) << "the picture inside";

    // Only alpha is checked, since repeating the picture decides the colours. Full alpha
    // everywhere also needs an input that is itself opaque.
    filter.Tile()->SetValue(true);
    out = Render(filter);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(out->At(x, y).a, 255) << "the tiled picture covers the frame, " << x << "," << y;
}

TEST_F(WrapperFilterClip, AnotherPictureIsComposedOverTheInput) {
    cFSFWrapper filter(nullptr);
    const cPathPoint2D corners[4] = {{16, 12}, {48, 12}, {48, 36}, {16, 36}};
    for (int32_t i = 0; i < 4; ++i)
        filter.Corner(i)->SetValue(corners[i]);
    // The image under edit, a blue page, pinned over the input.
    cRGBABlock* current = GetCurrentImage();
    ASSERT_NE(current, nullptr);
    // One uniform colour makes the exact comparison below possible: whatever the sampling position
    // inside the quadrilateral, blending equal neighbours gives the same pixel. The first channel
    // is blue.
    for (int32_t y = 0; y < current->Height(); ++y)
        for (int32_t x = 0; x < current->Width(); ++x)
            current->At(x, y) = cRGBAPixel{255, 0, 0, 255};
    // With a picture other than the input, the input becomes the background, so the probe outside
    // must return its pixel and not transparency.
    filter.Picture()->SetValue(cImageSource(cImageSource::kTypeCurrentImage));
    std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(4, 4), mPicture->At(4, 4)) << "the input outside";
    EXPECT_EQ(out->At(32, 24), (cRGBAPixel{255, 0, 0, 255})) << "the picture inside";
}

} // namespace
