// The RotoTracking filter on a real clip: squares with sharp corners and hard edges cover exactly their corners' box,
// so the matte's inside and outside are known pixel by pixel.
#include "effects/motion/roto_tracking_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/spline_shapes_test_support.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFRotoSpline;
using nFilterStack::cParameterGroup;
using nFilterStack::nFSFRotoSplineLOCAL::cBSplineArray;
using nFilterStack::nFSFRotoSplineLOCAL::cRSArray;

// Large enough to leave a margin on all sides of the square from (10, 8) to (30, 24) used below,
// so that pixels outside it can be probed.
constexpr int32_t kRotoWidth = 48;
constexpr int32_t kRotoHeight = 32;
// Blue, green, red, alpha. The channels differ, so a mix-up shows, and the colours halve to whole
// numbers.
constexpr cRGBAPixel kRotoInk{40, 80, 160, 255};
constexpr cRGBAPixel kRotoClear{0, 0, 0, 0};

using nSplineShapesTest::AddSquare;
using nSplineShapesTest::cSquare;

class RotoTrackingFilterClip : public cClipTest {
protected:
    void SetUp() override { OpenDocument(kRotoWidth, kRotoHeight, u"Roto"); }

    // A fresh picture for each render, because the filter overwrites the one it is given.
    static std::unique_ptr<cRGBABlock> Flat() {
        auto picture = std::make_unique<cRGBABlock>(kRotoWidth, kRotoHeight);
        for (int32_t y = 0; y < kRotoHeight; ++y)
            for (int32_t x = 0; x < kRotoWidth; ++x)
                picture->At(x, y) = kRotoInk;
        return picture;
    }
    static std::unique_ptr<cRGBABlock> Render(cFSFRotoSpline& filter, int32_t frame = 0, int32_t fieldMode = 0) {
        std::unique_ptr<cRGBABlock> picture = Flat();
        cFilterRenderContext context(kRotoWidth, kRotoHeight, 25.0, 1.0, fieldMode, 0, 20, frame, 1.0, false);
        // RenderInPlace sets the time itself only for a second field, so the first pass depends on
        // this call.
        filter.SetTime(frame);
        filter.RenderInPlace(picture.get(), context);
        return picture;
    }
};

TEST_F(RotoTrackingFilterClip, TheShapesMatteKeepsOrClearsThePicture) {
    // Comes first, because the name lookup and the catalogue check below rely on the registered
    // filters.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFRotoSpline::StaticClassAUID()), cWString(u"RotoTracking"));
    bool listed = false;
    for (const nFilterStack::cCatalogueEntry& entry : nFilterStack::FilterCatalogue())
        listed = listed || entry.classAUID == cFSFRotoSpline::StaticClassAUID();
    EXPECT_TRUE(listed) << "the add-filter catalogue offers it";

    struct cProbe {
        int32_t x, y;
        cRGBAPixel expected;
    };
    struct cCase {
        const char* name;
        std::vector<cSquare> squares;
        bool invert;
        double strength;
        std::vector<cProbe> probes;
    };
    // Left, top, right, bottom, then how the shape combines and its opacity in percent.
    constexpr cSquare kMiddle{10, 8, 30, 24, cFSFRotoSpline::kAdd, 100};
    // The ink at half strength. With strength 50 the outside loses 127 of its alpha of 255, which
    // leaves 128.
    const cRGBAPixel half{20, 40, 80, 128};
    // The order of the squares matters: a subtracting shape can only cut what earlier shapes have
    // put into the matte, so the same two squares give a hole in one order and none in the other.
    // The half cases reach the same colour by two ways, through a shape's opacity inside the
    // square and through the filter's strength outside it.
    const std::vector<cCase> cases = {
        {"add keeps the inside, clears the outside",
         {kMiddle},
         false,
         100,
         {{20, 16, kRotoInk}, {11, 9, kRotoInk}, {5, 16, kRotoClear}, {35, 16, kRotoClear}, {20, 28, kRotoClear}}},
        {"invert clears the inside", {kMiddle}, true, 100, {{20, 16, kRotoClear}, {5, 16, kRotoInk}}},
        {"a subtracting shape after cuts a hole",
         {kMiddle, {16, 12, 24, 20, cFSFRotoSpline::kSubtract, 100}},
         false,
         100,
         {{20, 16, kRotoClear}, {12, 10, kRotoInk}, {40, 4, kRotoClear}}},
        {"a subtracting shape first cuts nothing",
         {{16, 12, 24, 20, cFSFRotoSpline::kSubtract, 100}, kMiddle},
         false,
         100,
         {{20, 16, kRotoInk}, {12, 10, kRotoInk}}},
        {"inverted hole",
         {kMiddle, {16, 12, 24, 20, cFSFRotoSpline::kSubtract, 100}},
         true,
         100,
         {{20, 16, kRotoInk}, {12, 10, kRotoClear}, {40, 4, kRotoInk}}},
        {"half opacity keeps half the inside",
         {{10, 8, 30, 24, cFSFRotoSpline::kAdd, 50}},
         false,
         100,
         {{20, 16, half}, {5, 5, kRotoClear}}},
        {"strength 0 leaves the picture", {kMiddle}, false, 0, {{20, 16, kRotoInk}, {5, 5, kRotoInk}}},
        {"strength 50 halves the outside", {kMiddle}, false, 50, {{20, 16, kRotoInk}, {5, 5, half}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case keeps shapes and settings from leaking into the next; these
        // cases need no stack.
        cFSFRotoSpline filter(nullptr);
        for (const cSquare& square : c.squares)
            AddSquare(filter, square);
        filter.Invert()->SetValue(c.invert);
        filter.Strength()->SetValue(c.strength);
        const std::unique_ptr<cRGBABlock> out = Render(filter);
        for (const cProbe& probe : c.probes) {
            const cRGBAPixel p = out->At(probe.x, probe.y);
            // One step of tolerance covers the rounding of a half-filled matte; the fully kept and
            // fully cleared pixels would also pass an exact comparison.
            EXPECT_NEAR(p.a, probe.expected.a, 1) << probe.x << "," << probe.y;
            EXPECT_NEAR(p.r, probe.expected.r, 1) << probe.x << "," << probe.y;
            EXPECT_NEAR(p.b, probe.expected.b, 1) << probe.x << "," << probe.y;
        }
    }
}

TEST_F(RotoTrackingFilterClip, IncompleteShapesAndTransparentPixelsAreLeftAlone) {
    cFSFRotoSpline filter(nullptr);
    cParameterGroup* shape = AddSquare(filter, {10, 8, 30, 24, cFSFRotoSpline::kAdd, 100});
    cBSplineArray* points = cRSArray::Points(shape);
    // The higher index goes first, because removing point 2 would turn point 3 into point 2. The
    // two top corners, (10, 8) and (30, 8), remain.
    points->RemovePoint(3);
    points->RemovePoint(2);
    std::unique_ptr<cRGBABlock> out = Render(filter);
    // A pixel outside the square is probed because it tells the two outcomes apart: it keeps its
    // ink when the matte is skipped and would be cleared by an empty one.
    EXPECT_EQ(out->At(2, 2), kRotoInk) << "two points make no matte";
    points->AddPoint({20, 24});
    out = Render(filter);
    EXPECT_EQ(out->At(2, 2), kRotoClear) << "a third point closes a triangle";
    EXPECT_EQ(out->At(20, 12), kRotoInk);
    // With invert on, a transparent black pixel inside the matte stays as it is.
    filter.Invert()->SetValue(true);
    std::unique_ptr<cRGBABlock> picture = Flat();
    picture->At(20, 12) = kRotoClear;
    // The Render helper always makes its own flat picture, so a picture with a prepared pixel
    // needs its own context and a direct call.
    cFilterRenderContext context(kRotoWidth, kRotoHeight, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);
    filter.RenderInPlace(picture.get(), context);
    EXPECT_EQ(picture->At(20, 12), kRotoClear);
    // Shows that the inverted matte was really applied to the ink and kept the outside.
    EXPECT_EQ(picture->At(2, 2), kRotoInk);
}

// A shape keyed at frames 1 and 10 has, at frame 5, the outline four ninths of the way, and its matte follows.
TEST_F(RotoTrackingFilterClip, AShapeKeyedAtTwoFramesIsInterpolatedBetweenThem) {
    cFilterStack stack(cWString(u"roto"));
    auto* filter = new cFSFRotoSpline(&stack);
    stack.AddFilter(filter);
    // The time is set before the keys are toggled, so that they land on frame 1.
    filter->KeyList()->SetTime(1, false);
    cParameterGroup* shape = AddSquare(*filter, {4, 8, 13, 24, cFSFRotoSpline::kAdd, 100});
    cBSplineArray* points = cRSArray::Points(shape);
    for (int32_t i = 0; i < 4; ++i)
        points->Position(i)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    // Moving a point whose position is already keyed writes a second key at the current frame. The
    // shift of 27 over nine frames is 3 pixels a frame, which keeps the expected corners whole
    // numbers.
    for (int32_t i = 0; i < 4; ++i)
        points->SetPoint(i, points->GetPoint(i) + cPoint2D{27, 0});
    // The interpolation checks mean nothing unless all four corners have both keys, so the test
    // stops here if one is missing.
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(points->Position(i)->KeyCount(), 2);

    filter->SetTime(5);
    // Four of the nine frames have passed: 4 + 27 * 4 / 9 = 16 for the left edge and 13 + 12 = 25
    // for the right. The bottom edge stays at 24 because the shift is purely horizontal.
    EXPECT_DOUBLE_EQ(points->GetPoint(0).x, 16.0);
    EXPECT_DOUBLE_EQ(points->GetPoint(1).x, 25.0);
    EXPECT_DOUBLE_EQ(points->GetPoint(2).y, 24.0);
    const std::unique_ptr<cRGBABlock> out = Render(*filter, 5);
    struct cProbe {
        int32_t x;
        bool inside;
    };
    // The square now covers x 16 to 25. The probes at 17 and 24 lie just inside, 14 and 27 just
    // outside. The one at 8 is inside the square of frame 1 and the one at 35 inside that of frame
    // 10, so a matte stuck at either key fails.
    for (const cProbe probe : {cProbe{17, true}, cProbe{24, true}, cProbe{14, false}, cProbe{8, false},
                               cProbe{27, false}, cProbe{35, false}}) {
        SCOPED_TRACE(probe.x);
        // Exact comparison works here: with hard edges, full opacity and full strength a pixel is
        // either untouched or cleared to zero.
        EXPECT_EQ(out->At(probe.x, 16), probe.inside ? kRotoInk : kRotoClear);
    }
    // Going back to an earlier frame on the same filter must bring back the first outline, x 4 to
    // 13, and not reuse the matte of frame 5.
    const std::unique_ptr<cRGBABlock> first = Render(*filter, 1);
    EXPECT_EQ(first->At(8, 16), kRotoInk);
    EXPECT_EQ(first->At(20, 16), kRotoClear);
}

// Field mode 2: the first pass writes the even rows at the frame, the second the odd rows half a frame later.
TEST_F(RotoTrackingFilterClip, InterlacedRendersTakeTheSecondFieldHalfAFrameLater) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFRotoSpline(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    // As tall as the picture, so the rows probed below differ only by their field.
    cParameterGroup* shape = AddSquare(*filter, {0, 0, 10, 32, cFSFRotoSpline::kAdd, 100});
    cBSplineArray* points = cRSArray::Points(shape);
    for (int32_t i = 0; i < 4; ++i)
        points->Position(i)->ToggleKey();
    filter->KeyList()->SetTime(1, false);
    // From x 0 to 10 at frame 0 to x 20 to 30 at frame 1, which puts the square exactly one width
    // further on at the half frame.
    for (int32_t i = 0; i < 4; ++i)
        points->SetPoint(i, points->GetPoint(i) + cPoint2D{20, 0});
    const std::unique_ptr<cRGBABlock> out = Render(*filter, 0, 2);
    // Half a frame later the square covers x 10 to 20.
    EXPECT_EQ(out->At(5, 10), kRotoInk);
    // Row 10 is even and belongs to the first pass, at frame 0. If the second pass touched it too,
    // the pixel at x 5 would be cleared as well.
    EXPECT_EQ(out->At(15, 10), kRotoClear);
    // Row 11 is odd and is cut only by the second pass, so kept and cleared change places.
    EXPECT_EQ(out->At(5, 11), kRotoClear);
    EXPECT_EQ(out->At(15, 11), kRotoInk);
}

TEST_F(RotoTrackingFilterClip, PointsAreNamedAndTrackedFromOneAndInsertedPlainly) {
    cFilterStack stack(cWString(u"names"));
    auto* filter = new cFSFRotoSpline(&stack);
    stack.AddFilter(filter);
    cParameterGroup* shape = AddSquare(*filter, {10, 8, 30, 24, cFSFRotoSpline::kAdd, 100});
    cBSplineArray* points = cRSArray::Points(shape);
    points->SetPointOffset(0, 4.0);
    // Goes between the right-hand corners (30, 8) and (30, 24) as point 2; the old points 2 and 3
    // become 3 and 4.
    points->InsertPoint(2, {32, 16});
    ASSERT_EQ(points->PointCount(), 5);
    EXPECT_EQ(points->GetPoint(2).x, 32.0);
    // The corners of the square are sharp, so a value taken over from a neighbour would show. The
    // filter turns that off through InsertedPointsTakeNeighbours.
    EXPECT_EQ(points->PointSharpness(2), 0.0) << "a new point's sharpness is 0 whatever its neighbours have";
    EXPECT_EQ(points->PointOffset(2), 0.0);
    // The expected names are put together from the localised texts, so the check does not depend
    // on the language.
    const cWString pointText = GetLocalizedText(42931);
    EXPECT_EQ(filter->KeyList()->TrackName(points->Position(0)->KeyTrackIds()[0]),
              std::string(cNarrowText(pointText + u" 01", true).Data()));
    // Index 4 is called 05, because numbering starts at one. This point had index 3 before the
    // insertion, so its track name has followed the new order.
    EXPECT_EQ(filter->KeyList()->TrackName(points->Sharpness(4)->KeyTrackIds()[0]),
              std::string(cNarrowText(pointText + u" 05 " + GetLocalizedText(42927), true).Data()));

    // Reset: strength 100, invert off, no shapes; the next shape is number 1 again.
    filter->Strength()->SetValue(20);
    filter->Invert()->SetValue(true);
    filter->Reset();
    EXPECT_EQ(filter->Strength()->Value(), 100.0);
    EXPECT_FALSE(filter->Invert()->Value());
    EXPECT_EQ(filter->Shapes()->ShapeCount(), 0);
    filter->Shapes()->CreateItem(1);
    EXPECT_EQ(filter->Shapes()->Shape(0)->Name(), GetLocalizedText(42933) + u" 1");
}

// Shapes, keys and settings survive a stack file.
TEST_F(RotoTrackingFilterClip, AStackFileKeepsTheShapesAndTheirKeys) {
    // Registered before loading, so that the second stack can create the filter from what the file
    // names.
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFRotoSpline(&saved);
    saved.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    // Combine mode, opacity, invert and strength all get values other than the defaults or the
    // usual ones of these tests, so a setting lost on the way shows up.
    cParameterGroup* shape = AddSquare(*filter, {10, 8, 30, 24, cFSFRotoSpline::kSubtract, 70});
    // Only the top right corner is keyed, at x 30 here and at x 40 ten frames later.
    cRSArray::Points(shape)->Position(1)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    cRSArray::Points(shape)->SetPoint(1, {40, 8});
    filter->Invert()->SetValue(true);
    filter->Strength()->SetValue(80);

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    // Null when the stack holds any number of filters but one, or a filter of another class; the
    // next line then ends the test before the pointer is used.
    auto* back = loaded.FilterCount() == 1 ? dynamic_cast<cFSFRotoSpline*>(loaded.FilterAt(0)) : nullptr;
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Shapes()->ShapeCount(), 1);
    cParameterGroup* backShape = back->Shapes()->Shape(0);
    EXPECT_EQ(cRSArray::CombineMode(backShape)->Value(), cFSFRotoSpline::kSubtract);
    EXPECT_EQ(cRSArray::Opacity(backShape)->Value(), 70.0);
    EXPECT_TRUE(back->Invert()->Value());
    EXPECT_EQ(back->Strength()->Value(), 80.0);
    back->SetTime(5);
    // Halfway between the keys: 30 + (40 - 30) * 5 / 10 = 35. With just one of the keys restored
    // the point would stay at 30 or 40.
    EXPECT_EQ(cRSArray::Points(backShape)->GetPoint(1).x, 35.0);
}

} // namespace
