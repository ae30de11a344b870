#include "tools/custom_brush/custom_brush_rebuild.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/custom_brush.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "tools/framework/opacity_map.h"

namespace {

TEST(CustomBrushRebuild, SizeOfTheRebuiltBrush) {
    struct cCase {
        int32_t width, height, border;
        double rotation;
        int32_t wantWidth, wantHeight;
    };
    const cCase cases[] = {
        {10, 7, 0, 90.0, 7, 10},  {10, 7, 0, 45.0, 15, 14}, {9, 5, 0, 30.0, 13, 11},
        {10, 7, 2, 0.0, 14, 11},  {0, 5, 0, 0.0, 1, 5},     {10, 7, 0, 0.005, 10, 7},
        {10, 7, 0, -90.0, 7, 10}, {10, 7, 0, 180.0, 10, 7}, {10, 7, 0, 360.0, 10, 7},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " border " << c.border << " at "
                                        << c.rotation);
        cCustomBrushRebuildSettings s;
        s.width = c.width;
        s.height = c.height;
        s.borderWidth = c.border;
        s.rotation = c.rotation;
        int32_t w = 0;
        int32_t h = 0;
        GetRebuiltBrushSize(s, 1.0, w, h);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
    }
}

constexpr cRGBAPixel kRebuildRed{0, 0, 255, 255};
constexpr cRGBAPixel kRebuildBlue{255, 0, 0, 255};
constexpr cRGBAPixel kRebuildGrey{90, 90, 90, 255};

// The fixture: a 4 x 2 brush, red in the top-left pixel, blue in the bottom-right one, transparent elsewhere but for
// a grey pixel at (1, 0).
cRGBABlock* RebuildFixtureFrame() {
    auto* frame = new cRGBABlock(4, 2);
    frame->At(0, 0) = kRebuildRed;
    frame->At(1, 0) = kRebuildGrey;
    frame->At(3, 1) = kRebuildBlue;
    return frame;
}

cCustomBrushImage* RebuildFixtureBrush() {
    cCustomBrushImage* brush = cCustomBrushImage::Create(4, 2, 1.0, false);
    brush->SetStillImage(RebuildFixtureFrame());
    return brush;
}

// One setting at a time over the small fixture; each case checks the size and the pixels that show the transform.
TEST(CustomBrushRebuild, TransformsOfTheFrame) {
    struct cCase {
        const char* name;
        std::function<void(cCustomBrushRebuildSettings&)> set;
        int32_t width, height;
        std::function<void(const cRGBABlock&)> check;
    };
    const cRGBAPixel none{};
    const cCase cases[] = {
        {"unchanged", [](cCustomBrushRebuildSettings&) {}, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(0, 0), kRebuildRed);
             EXPECT_EQ(f.At(3, 1), kRebuildBlue);
             EXPECT_EQ(f.At(2, 0), none);
         }},
        {"doubled nearest", [](cCustomBrushRebuildSettings& s) { s.width = 8, s.height = 4, s.resampleQuality = 0; }, 8,
         4,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(1, 1), kRebuildRed);
             EXPECT_EQ(f.At(2, 0), kRebuildGrey);
             EXPECT_EQ(f.At(7, 3), kRebuildBlue);
             EXPECT_EQ(f.At(4, 1), none);
         }},
        {"flip x", [](cCustomBrushRebuildSettings& s) { s.flipX = 1; }, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(3, 0), kRebuildRed);
             EXPECT_EQ(f.At(2, 0), kRebuildGrey);
             EXPECT_EQ(f.At(0, 1), kRebuildBlue);
         }},
        {"flip y", [](cCustomBrushRebuildSettings& s) { s.flipY = 1; }, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(0, 1), kRebuildRed);
             EXPECT_EQ(f.At(3, 0), kRebuildBlue);
         }},
        // A quarter turn counter-clockwise: the top-right corner comes to the top left.
        {"rotate 90", [](cCustomBrushRebuildSettings& s) { s.rotation = 90.0, s.resampleQuality = 0; }, 2, 4,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(0, 3), kRebuildRed);
             EXPECT_EQ(f.At(0, 2), kRebuildGrey);
             EXPECT_EQ(f.At(1, 0), kRebuildBlue);
         }},
        {"rotate 0.005 is no turn", [](cCustomBrushRebuildSettings& s) { s.rotation = 0.005; }, 4, 2,
         [&](const cRGBABlock& f) { EXPECT_EQ(f.At(0, 0), kRebuildRed); }},
        // A border of 1 in green: the brush moves in by one pixel and the pixels beside it turn green.
        {"border", [](cCustomBrushRebuildSettings& s) { s.borderWidth = 1, s.borderColour = 0xFF00FF00u; }, 6, 4,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(1, 1), kRebuildRed);
             EXPECT_EQ(f.At(4, 2), kRebuildBlue);
             EXPECT_EQ(f.At(0, 1), (cRGBAPixel{0, 255, 0, 255}));
             EXPECT_EQ(f.At(5, 2), (cRGBAPixel{0, 255, 0, 255}));
             EXPECT_EQ(f.At(5, 0), none);
         }},
        {"opaque", [](cCustomBrushRebuildSettings& s) { s.opaque = 1; }, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(0, 0), kRebuildRed);
             EXPECT_EQ(f.At(2, 0), (cRGBAPixel{10, 20, 30, 255}));
         }},
        // Optimize crops to the union of the content: here the whole frame, so the size stays.
        {"optimize keeps a full brush", [](cCustomBrushRebuildSettings& s) { s.optimize = 1; }, 4, 2,
         [&](const cRGBABlock& f) { EXPECT_EQ(f.At(3, 1), kRebuildBlue); }},
        // With a transparent margin of 2 (an outline of no colour) the optimized brush is the fixture again.
        {"optimize crops the margin",
         [](cCustomBrushRebuildSettings& s) { s.optimize = 1, s.borderWidth = 2, s.borderColour = 0; }, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(0, 0), kRebuildRed);
             EXPECT_EQ(f.At(3, 1), kRebuildBlue);
         }},
        {"optimize and opaque", [](cCustomBrushRebuildSettings& s) { s.optimize = 1, s.opaque = 1; }, 4, 2,
         [&](const cRGBABlock& f) {
             EXPECT_EQ(f.At(2, 1), (cRGBAPixel{10, 20, 30, 255}));
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCustomBrushImage* source = RebuildFixtureBrush();
        cCustomBrushRebuildSettings s;
        s.width = 4;
        s.height = 2;
        c.set(s);
        int32_t failure = 0;
        cCustomBrushImage* edited = RebuildCustomBrushImage(source, s, 1.0, cRGBAPixel{10, 20, 30, 255}, &failure);
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(failure, 0);
        EXPECT_EQ(edited->Width(), c.width);
        EXPECT_EQ(edited->Height(), c.height);
        cRGBABlock* frame = GetCustomBrushFrame(edited, -1);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Width(), c.width);
        c.check(*frame);
        cCustomBrushImage::Release(edited);
        cCustomBrushImage::Release(source);
    }
}

class CustomBrushRebuildAnimation : public cClipTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 12, u"clip")); }
};

// An animation keeps its frames in order, each transformed alike; without a source there is nothing to rebuild.
TEST_F(CustomBrushRebuildAnimation, FramesStayInOrder) {
    auto* list = new cImageList("Custom Brush", 4, 2, 1.0);
    const cRGBAPixel colours[3] = {kRebuildRed, kRebuildGrey, kRebuildBlue};
    for (int32_t i = 0; i < 3; ++i) {
        cRGBABlock frame(4, 2);
        frame.At(0, 0) = colours[i];
        ASSERT_NE(list->InsertImage(&frame, i - 1), 0u);
    }
    cCustomBrushImage* source = cCustomBrushImage::Create(4, 2, 1.0, false);
    source->SetFrames(list, nullptr);
    cCustomBrushRebuildSettings s;
    s.width = 4;
    s.height = 2;
    s.flipX = 1;
    cCustomBrushImage* edited = RebuildCustomBrushImage(source, s, 1.0, cRGBAPixel{}, nullptr);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(edited), 3);
    for (int32_t i = 0; i < 3; ++i) {
        cRGBABlock* frame = GetCustomBrushFrame(edited, i);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->At(3, 0), colours[i]) << i;
        EXPECT_EQ(frame->At(0, 0), cRGBAPixel{}) << i;
    }
    cCustomBrushImage::Release(edited);
    cCustomBrushImage::Release(source);
    int32_t failure = 0;
    EXPECT_EQ(RebuildCustomBrushImage(nullptr, s, 1.0, cRGBAPixel{}, &failure), nullptr);
    EXPECT_EQ(failure, kRebuildNoSource);
}

// Cancelling the progress keeps the frames made so far (uncropped); cancelling during the crop drops the cropped copy
// and keeps every frame as made.
TEST_F(CustomBrushRebuildAnimation, CancelKeepsTheFramesMadeSoFar) {
    auto* list = new cImageList("Custom Brush", 4, 2, 1.0);
    for (int32_t i = 0; i < 3; ++i) {
        cRGBABlock frame(4, 2);
        frame.At(1, 0) = kRebuildRed;
        ASSERT_NE(list->InsertImage(&frame, i - 1), 0u);
    }
    cCustomBrushImage* source = cCustomBrushImage::Create(4, 2, 1.0, false);
    source->SetFrames(list, nullptr);
    struct cCase {
        const char* name;
        int32_t stopAt; // the step that answers true
        int32_t frames, width;
    };
    for (const cCase& c :
         {cCase{"after the first frame", 1, 1, 4}, cCase{"during the crop", 4, 3, 4}, cCase{"never", 99, 3, 1}}) {
        SCOPED_TRACE(c.name);
        cCustomBrushRebuildSettings s;
        s.width = 4;
        s.height = 2;
        s.optimize = 1;
        int32_t steps = 0;
        cCustomBrushImage* edited =
            RebuildCustomBrushImage(source, s, 1.0, cRGBAPixel{}, nullptr, [&] { return ++steps == c.stopAt; });
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(cCustomBrushImage::GetFrameCount(edited), c.frames);
        EXPECT_EQ(edited->Width(), c.width);
        EXPECT_EQ(GetCustomBrushFrame(edited, 0)->At(c.width == 1 ? 0 : 1, 0), kRebuildRed);
        cCustomBrushImage::Release(edited);
    }
    cCustomBrushImage::Release(source);
}

} // namespace

namespace {

// With the opacity map on, the current mapping fades the brush: a rising x curve across the box leaves the left
// edge clear and the right edge as it was, the colours following the alpha; off, the brush stays as it was.
TEST(CustomBrushRebuild, TheOpacityMapFadesTheBrushAcrossItsBox) {
    cOpacityMapping* mapping = cOpacityMapping::Create(cWString(u"Brush"));
    ASSERT_NE(mapping, nullptr);
    mapping->MakeCurrent();
    mapping->SetModes(kOpacityMapMax, kOpacityMapOff);
    SetOpacityMapXSegment(0.0, 0.0, 1.0, 1.0);
    cCustomBrushImage* source = cCustomBrushImage::Create(20, 4, 1.0, false);
    auto* frame = new cRGBABlock(20, 4);
    const cRGBAPixel white{200, 200, 200, 255};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 20; ++x)
            frame->At(x, y) = white;
    source->SetStillImage(frame);
    for (const int32_t on : {0, 1}) {
        SCOPED_TRACE(on);
        cCustomBrushRebuildSettings s;
        s.width = 20;
        s.height = 4;
        s.opacityMapOn = on;
        int32_t failure = 0;
        cCustomBrushImage* edited = RebuildCustomBrushImage(source, s, 1.0, cRGBAPixel{}, &failure);
        ASSERT_NE(edited, nullptr);
        const cRGBABlock& f = *GetCustomBrushFrame(edited, -1);
        if (on == 0) {
            EXPECT_EQ(f.At(0, 2), white);
            EXPECT_EQ(f.At(19, 2), white);
        } else {
            EXPECT_LT(f.At(0, 2).a, 20);
            EXPECT_GT(f.At(19, 2).a, 235);
            for (int32_t x = 1; x < 20; ++x)
                EXPECT_GE(f.At(x, 1).a, f.At(x - 1, 1).a) << x;
            // Premultiplied: the colour scaled as the alpha.
            const cRGBAPixel middle = f.At(10, 0);
            EXPECT_NEAR(middle.r, 200.0 * middle.a / 255.0, 1.0);
            EXPECT_EQ(middle, f.At(10, 3));
        }
        cCustomBrushImage::Release(edited);
    }
    cCustomBrushImage::Release(source);
    cOpacityMapping::Free(mapping);
}

} // namespace
