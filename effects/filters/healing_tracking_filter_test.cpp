// The HealingTracking filter on a real clip. The scene: a flat left half with a blemish, a flat right half with a dot
// of its own, so that a healed pixel is known without the engine: inside a shape whose edge runs through the flat
// left half, with its source area in the flat right half, the healed pixel is the left colour plus the source pixel
// minus the right colour. Shapes are squares with sharp corners and hard edges, so that they cover exactly their
// corners' box.
#include "effects/filters/healing_tracking_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/spline_shapes_test_support.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_bspline.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cFSFHealingSpline;
using nFilterStack::cParameterGroup;
using nFilterStack::cPathPoint2D;
using nFilterStack::nFSFHealingSplineLOCAL::cBSplineArray;
using nFilterStack::nFSFHealingSplineLOCAL::cRSArray;

constexpr int32_t kSceneWidth = 64;
constexpr int32_t kSceneHeight = 48;
constexpr cRGBAPixel kLeft{40, 80, 160, 255};
constexpr cRGBAPixel kRight{100, 100, 100, 255};
constexpr cRGBAPixel kBlemish{0, 0, 255, 255};
constexpr cRGBAPixel kDot{150, 120, 110, 255};
// kLeft + kDot - kRight: a pixel healed from the dot.
constexpr cRGBAPixel kHealedFromDot{90, 100, 170, 255};

cRGBAPixel ScenePixel(int32_t x, int32_t y) {
    if (x >= 10 && x <= 17 && y >= 18 && y <= 25)
        return kBlemish;
    if (x >= 44 && x <= 47 && y >= 20 && y <= 23)
        return kDot;
    return x < 32 ? kLeft : kRight;
}

// A shape's or a point's name: its kind's text and the number.
cWString Named(uint32_t text, const char16_t* format, int32_t number) {
    return GetLocalizedText(text) + cWString::Format(format, number);
}
std::string NarrowNamed(uint32_t text, const char16_t* format, int32_t number, uint32_t suffix = 0) {
    cWString name = Named(text, format, number);
    if (suffix != 0)
        name += u" " + GetLocalizedText(suffix);
    return cNarrowText(name, true).Data();
}
constexpr uint32_t kShapeText = 42933;
constexpr uint32_t kPointText = 42931;
constexpr uint32_t kFeatherText = 42926;

bool Near(const cRGBAPixel& a, const cRGBAPixel& b, int32_t tolerance) {
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string Show(const cRGBAPixel& p) {
    return "(" + std::to_string(p.b) + "," + std::to_string(p.g) + "," + std::to_string(p.r) + "," +
           std::to_string(p.a) + ")";
}

cRGBAPixel Halfway(const cRGBAPixel& a, const cRGBAPixel& b) {
    return cRGBAPixel{uint8_t((a.b + b.b) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.r + b.r) / 2), 255};
}

using nSplineShapesTest::AddSquare;
using nSplineShapesTest::cSquare;

bool gDecline = false;
int32_t gQuestions = 0;
bool AnswerHealingQuestion(const cWString&, const cWString&, const cWString&) {
    ++gQuestions;
    return !gDecline;
}

class HealingTrackingFilterClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kSceneWidth, kSceneHeight, u"Scene");
        mScene = std::make_unique<cRGBABlock>(kSceneWidth, kSceneHeight);
        for (int32_t y = 0; y < kSceneHeight; ++y)
            for (int32_t x = 0; x < kSceneWidth; ++x)
                mScene->At(x, y) = ScenePixel(x, y);
        gDecline = false;
        gQuestions = 0;
        nBase::nUserInteraction::SetYesNoHook(AnswerHealingQuestion);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        cClipTest::TearDown();
    }

    std::unique_ptr<cRGBABlock> Render(cFSFHealingSpline& filter, const cRGBABlock& picture, int32_t fieldMode = 0,
                                       int32_t frame = 0) {
        auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
        cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
        filter.SetTime(frame);
        cRGBABlock input = cRGBABlock::CopyConstruct(picture);
        filter.Render(&input, out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mScene;
};

// The square over the blemish, its source area in the right half.
constexpr cSquare kOverBlemish{6, 14, 22, 30, cFSFHealingSpline::kAdd, 100};

TEST_F(HealingTrackingFilterClip, ShapesHealTheirAreaFromTheSourceAtTheOffset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFHealingSpline::StaticClassAUID()), cWString(u"HealingTracking"));

    struct cProbe {
        int32_t x, y;
        cRGBAPixel expected;
    };
    struct cCase {
        const char* name;
        std::vector<cSquare> squares;
        cPathPoint2D offset;
        bool triangleOnly; // the first square keeps only 2 points
        std::vector<cProbe> probes;
    };
    const cRGBAPixel halfHealed = Halfway(kBlemish, kLeft);
    const std::vector<cCase> cases = {
        {"no shape", {}, {32, 0, 0}, false, {{13, 21, kBlemish}, {45, 21, kDot}}},
        {"a shape of two points", {kOverBlemish}, {32, 0, 0}, true, {{13, 21, kBlemish}, {8, 16, kLeft}}},
        // Destination (x, y) from source (x + 32, y): the dot's rows heal to the dot's correction, the rest to the
        // left colour; outside the square nothing changes.
        {"one shape",
         {kOverBlemish},
         {32, 0, 0},
         false,
         {{13, 21, kHealedFromDot}, {10, 18, kLeft}, {17, 25, kLeft}, {8, 16, kLeft}, {2, 2, kLeft}, {45, 21, kDot}}},
        {"offset truncated toward zero",
         {kOverBlemish},
         {32.8, -0.7, 0},
         false,
         {{13, 21, kHealedFromDot}, {12, 20, kHealedFromDot}, {15, 23, kHealedFromDot}, {16, 24, kLeft}}},
        // The right colour plus the blemish minus the left colour.
        {"a negative offset reads to the left",
         {{38, 14, 54, 30, cFSFHealingSpline::kAdd, 100}},
         {-32, 0, 0},
         false,
         {{45, 21, cRGBAPixel{60, 20, 195, 255}}, {40, 16, kRight}}},
        {"half opacity", {{6, 14, 22, 30, cFSFHealingSpline::kAdd, 50}}, {32, 4, 0}, false, {{11, 19, halfHealed}}},
        // A subtracting square after the adding one cuts a hole; before it, it has nothing to cut.
        {"subtract after add",
         {kOverBlemish, {11, 19, 16, 24, cFSFHealingSpline::kSubtract, 100}},
         {32, 0, 0},
         false,
         {{13, 21, kBlemish}, {2, 2, kLeft}}},
        {"subtract before add",
         {{11, 19, 16, 24, cFSFHealingSpline::kSubtract, 100}, kOverBlemish},
         {32, 0, 0},
         false,
         {{13, 21, kHealedFromDot}, {10, 18, kLeft}, {8, 16, kLeft}}},
        // From the picture itself at no offset a healed pixel is the pixel.
        {"offset zero", {kOverBlemish}, {0, 0, 0}, false, {{13, 21, kBlemish}, {8, 16, kLeft}, {12, 19, kBlemish}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFHealingSpline filter(nullptr);
        for (const cSquare& square : c.squares)
            AddSquare(filter, square);
        if (c.triangleOnly) {
            cBSplineArray* points = cRSArray::Points(filter.Shapes()->Shape(0));
            points->RemovePoint(3);
            points->RemovePoint(2);
            ASSERT_TRUE(points->IsDegenerate());
        }
        filter.Offset()->SetValue(c.offset);
        const std::unique_ptr<cRGBABlock> out = Render(filter, *mScene);
        for (const cProbe& probe : c.probes)
            EXPECT_TRUE(Near(out->At(probe.x, probe.y), probe.expected, 2))
                << probe.x << "," << probe.y << ": " << Show(out->At(probe.x, probe.y)) << " not "
                << Show(probe.expected);
        if (c.squares.empty() || c.triangleOnly) {
            for (int32_t y = 0; y < kSceneHeight; ++y)
                for (int32_t x = 0; x < kSceneWidth; ++x)
                    ASSERT_EQ(out->At(x, y), mScene->At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(gQuestions, 0) << "a picture of fewer than 10000 pixels asks nothing";
}

TEST_F(HealingTrackingFilterClip, AKeyedOffsetHealsFromTheMiddleSourceBetweenItsKeys) {
    cFilterStack stack(cWString(u"keys"));
    auto* filter = new cFSFHealingSpline(&stack);
    stack.AddFilter(filter);
    AddSquare(*filter, kOverBlemish);
    filter->KeyList()->SetTime(0, false);
    filter->Offset()->SetValue(cPathPoint2D{32, 0, 0});
    filter->Offset()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Offset()->SetValue(cPathPoint2D{32, 8, 0});
    // At frame 5 the offset is (32, 4): row 17 reads the dot's row 21, row 21 reads the plain row 25.
    const std::unique_ptr<cRGBABlock> out = Render(*filter, *mScene, 0, 5);
    EXPECT_EQ(filter->Offset()->Value().y, 4.0);
    EXPECT_TRUE(Near(out->At(13, 17), kHealedFromDot, 2)) << Show(out->At(13, 17));
    EXPECT_TRUE(Near(out->At(13, 21), kLeft, 2)) << Show(out->At(13, 21));
    const std::unique_ptr<cRGBABlock> first = Render(*filter, *mScene, 0, 0);
    EXPECT_TRUE(Near(first->At(13, 21), kHealedFromDot, 2)) << Show(first->At(13, 21));
}

TEST_F(HealingTrackingFilterClip, EachFieldHealsAtItsOwnTimeWithTheCoverageOfBothPasses) {
    struct cRow {
        const char* name;
        double opacityAtFrame;
        double opacityAtNext;
        cRGBAPixel even; // field 2 first: the shapes at the frame
        cRGBAPixel odd;  // then half a frame later, with the coverage of both passes
    };
    const cRGBAPixel half = Halfway(kBlemish, kLeft);
    for (const cRow& row : {cRow{"opening", 0, 100, kBlemish, half}, cRow{"closing", 100, 0, kLeft, kLeft}}) {
        SCOPED_TRACE(row.name);
        cFilterStack stack(cWString(u"fields"));
        auto* filter = new cFSFHealingSpline(&stack);
        stack.AddFilter(filter);
        cParameterGroup* shape = AddSquare(*filter, kOverBlemish);
        filter->Offset()->SetValue(cPathPoint2D{32, 12, 0});
        filter->KeyList()->SetTime(4, false);
        cRSArray::Opacity(shape)->SetValue(row.opacityAtFrame);
        cRSArray::Opacity(shape)->ToggleKey();
        filter->KeyList()->SetTime(5, false);
        cRSArray::Opacity(shape)->SetValue(row.opacityAtNext);
        const std::unique_ptr<cRGBABlock> out = Render(*filter, *mScene, 2, 4);
        EXPECT_TRUE(Near(out->At(12, 20), row.even, 2)) << Show(out->At(12, 20));
        EXPECT_TRUE(Near(out->At(12, 21), row.odd, 2)) << Show(out->At(12, 21));
    }
}

TEST_F(HealingTrackingFilterClip, DecliningTheLargeAreaQuestionLeavesTheFrameAsItWas) {
    cRGBABlock large(128, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 128; ++x)
            large.At(x, y) = ScenePixel(x % 64, y % 48);
    for (const bool decline : {true, false}) {
        gDecline = decline;
        gQuestions = 0;
        cFSFHealingSpline filter(nullptr);
        AddSquare(filter, kOverBlemish);
        filter.Offset()->SetValue(cPathPoint2D{32, 0, 0});
        const std::unique_ptr<cRGBABlock> out = Render(filter, large);
        EXPECT_EQ(gQuestions, 1);
        EXPECT_EQ(out->At(13, 21) == large.At(13, 21), decline) << decline;
        EXPECT_EQ(out->At(100, 90), large.At(100, 90));
    }
}

// Shapes and points with their keys and names survive a stack file; a shape added afterwards takes the next number.
TEST_F(HealingTrackingFilterClip, AStackFileKeepsTheShapesTheirPointsAndTheirKeys) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFHealingSpline(&saved);
    saved.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    cParameterGroup* first = AddSquare(*filter, kOverBlemish);
    cBSplineArray* points = cRSArray::Points(first);
    points->Position(1)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    points->SetPoint(1, {30, 10});
    points->SetPointOffset(2, 3.5);
    cParameterGroup* second = AddSquare(*filter, {11, 19, 16, 24, cFSFHealingSpline::kSubtract, 60});
    cRSArray::Show(second)->SetValue(false);
    filter->SetCurrentEditMode(cRSArray::kFeather);
    filter->Offset()->SetValue(cPathPoint2D{32.5, -3, 0});

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* back = dynamic_cast<cFSFHealingSpline*>(loaded.FilterAt(0));
    ASSERT_NE(back, nullptr);
    cRSArray* shapes = back->Shapes();
    ASSERT_EQ(shapes->ShapeCount(), 2);
    EXPECT_EQ(shapes->Value(), 1);
    EXPECT_EQ(shapes->Shape(0)->Name(), Named(kShapeText, u" %d", 1));
    EXPECT_EQ(shapes->Shape(1)->Name(), Named(kShapeText, u" %d", 2));
    cBSplineArray* backPoints = cRSArray::Points(shapes->Shape(0));
    ASSERT_EQ(backPoints->PointCount(), 4);
    EXPECT_EQ(backPoints->Child(3)->Name(), Named(kPointText, u" %02d", 4));
    EXPECT_EQ(backPoints->PointSharpness(0), 100.0);
    EXPECT_EQ(backPoints->PointOffset(2), 3.5);
    EXPECT_EQ(backPoints->Position(1)->KeyCount(), 2);
    back->SetTime(5);
    EXPECT_EQ(backPoints->GetPoint(1).x, 26.0);
    EXPECT_EQ(backPoints->GetPoint(1).y, 12.0);
    EXPECT_EQ(back->KeyList()->TrackName(backPoints->Position(1)->KeyTrackIds()[0]),
              NarrowNamed(kPointText, u" %02d", 1));
    EXPECT_EQ(cRSArray::CombineMode(shapes->Shape(1))->Value(), cFSFHealingSpline::kSubtract);
    EXPECT_EQ(cRSArray::Opacity(shapes->Shape(1))->Value(), 60.0);
    EXPECT_FALSE(cRSArray::Show(shapes->Shape(1))->Value());
    EXPECT_TRUE(cRSArray::Show(shapes->Shape(0))->Value());
    EXPECT_EQ(cRSArray::EditMode(shapes->Shape(0))->Value(), cRSArray::kFeather);
    EXPECT_EQ(back->EditMode(), cRSArray::kFeather);
    EXPECT_EQ(back->Offset()->Value().x, 32.5);
    EXPECT_EQ(back->Offset()->Value().y, -3.0);
    shapes->CreateItem(1);
    EXPECT_EQ(shapes->CurrentShape()->Name(), Named(kShapeText, u" %d", 3));
    EXPECT_EQ(cRSArray::EditMode(shapes->CurrentShape())->Value(), cRSArray::kDraw) << "a new shape draws";
    EXPECT_EQ(cRSArray::EditMode(shapes->Shape(0))->Value(), cRSArray::kDraw) << "and so do all";

    // A reset takes every shape away.
    back->Reset();
    EXPECT_EQ(back->Shapes()->ShapeCount(), 0);
}

TEST_F(HealingTrackingFilterClip, PointsInsertAndRemoveAsTheCurveAsks) {
    cFilterStack stack(cWString(u"points"));
    auto* filter = new cFSFHealingSpline(&stack);
    stack.AddFilter(filter);
    filter->Shapes()->CreateItem(1);
    cBSplineArray* points = cRSArray::Points(filter->Shapes()->CurrentShape());
    points->AddPoint({0, 0});
    points->AddPoint({10, 0});
    cPoint2D min, max;
    EXPECT_TRUE(points->IsDegenerate());
    EXPECT_FALSE(points->GetBounds(min, max));
    points->AddPoint({10, 10});
    points->SetPointOffset(0, 4);
    points->SetPointSharpness(0, 20);
    points->SetPointOffset(2, 2);
    points->SetPointSharpness(2, 60);
    // Index 0 goes after the last point, between C and A, with their mean feather and sharpness.
    points->InsertPoint(0, {0, 10});
    ASSERT_EQ(points->PointCount(), 4);
    EXPECT_EQ(points->GetPoint(3).y, 10.0);
    EXPECT_EQ(points->PointOffset(3), 3.0);
    EXPECT_EQ(points->PointSharpness(3), 40.0);
    EXPECT_TRUE(points->GetBounds(min, max));
    EXPECT_EQ(max.x, 10.0);
    points->InsertPoint(1, {5, -2});
    EXPECT_EQ(points->GetPoint(1).y, -2.0);
    EXPECT_EQ(points->PointOffset(1), 2.0) << "between A (4) and B (0)";
    // Removing the third of five: the tracks are numbered 00 to 03, the names keep their numbers.
    points->RemovePoint(2);
    ASSERT_EQ(points->PointCount(), 4);
    const int32_t expectedNumbers[] = {1, 5, 3, 4};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points->Child(i)->Name(), Named(kPointText, u" %02d", expectedNumbers[i]));
        EXPECT_EQ(filter->KeyList()->TrackName(points->Position(i)->KeyTrackIds()[0]),
                  NarrowNamed(kPointText, u" %02d", i));
        EXPECT_EQ(filter->KeyList()->TrackName(points->Feather(i)->KeyTrackIds()[0]),
                  NarrowNamed(kPointText, u" %02d", i, kFeatherText));
    }
    // Duplicating a shape copies its points (with keys), modes and opacity; the copy shows.
    cRSArray* shapes = filter->Shapes();
    cRSArray::Show(shapes->Shape(0))->SetValue(false);
    cRSArray::Opacity(shapes->Shape(0))->SetValue(30);
    shapes->CreateItem(1);
    shapes->CopyItem(shapes->Shape(1), shapes->Shape(0), 1);
    cBSplineArray* copy = cRSArray::Points(shapes->Shape(1));
    ASSERT_EQ(copy->PointCount(), 4);
    EXPECT_EQ(copy->GetPoint(2).x, 10.0);
    EXPECT_EQ(copy->PointOffset(0), 4.0);
    EXPECT_EQ(cRSArray::Opacity(shapes->Shape(1))->Value(), 30.0);
    EXPECT_TRUE(cRSArray::Show(shapes->Shape(1))->Value());
}

TEST_F(HealingTrackingFilterClip, ATurnKeepsTheShapesProportionsOnAClipOfWidePixels) {
    mClip->mPixelAspect = 2.0;
    cFSFHealingSpline filter(nullptr);
    filter.Shapes()->CreateItem(1);
    cBSplineArray* points = cRSArray::Points(filter.Shapes()->CurrentShape());
    points->AddPoint({10, 0});
    points->AddPoint({0, 5});
    points->AddPoint({-10, 0});
    // A quarter turn about the origin: (10, 0) is 10 wide on screen, and turns to 10 high on screen, 5 pixels.
    points->Rotate({0, 0}, std::acos(-1.0) / 2);
    EXPECT_NEAR(points->GetPoint(0).x, 0.0, 1e-9);
    EXPECT_NEAR(points->GetPoint(0).y, -5.0, 1e-9);
    EXPECT_NEAR(points->GetPoint(1).x, 10.0, 1e-9);
    EXPECT_NEAR(points->GetPoint(1).y, 0.0, 1e-9);
}

// The rays of the healing engine are jittered, but a border of one colour heals to one value: two renders of the
// same frame agree pixel for pixel, and the healed colour is exact.
TEST_F(HealingTrackingFilterClip, AFlatBorderHealsTheSameEveryTime) {
    cFSFHealingSpline filter(nullptr);
    AddSquare(filter, kOverBlemish);
    filter.Offset()->SetValue(cPathPoint2D{32, 0, 0});
    const std::unique_ptr<cRGBABlock> first = Render(filter, *mScene);
    for (int32_t run = 0; run < 3; ++run) {
        const std::unique_ptr<cRGBABlock> again = Render(filter, *mScene);
        for (int32_t y = 0; y < kSceneHeight; ++y)
            for (int32_t x = 0; x < kSceneWidth; ++x)
                ASSERT_EQ(again->At(x, y), first->At(x, y)) << x << "," << y;
    }
    EXPECT_EQ(first->At(8, 16), kLeft);
    EXPECT_EQ(first->At(13, 21), kHealedFromDot);
}

// The canvas objects through the filter's own context: the overlay maps canvas points one to one.
class HealingTrackingCanvas : public HealingTrackingFilterClip {
protected:
    void SetUp() override {
        HealingTrackingFilterClip::SetUp();
        mStack = std::make_unique<cFilterStack>(cWString(u"canvas"));
        mFilter = new cFSFHealingSpline(mStack.get());
        mStack->AddFilter(mFilter);
    }
    void TearDown() override {
        if (mContext != nullptr) {
            mContext->Detach(nullptr);
            delete mContext;
        }
        mStack.reset();
        HealingTrackingFilterClip::TearDown();
    }
    void Open() {
        mContext = mFilter->CreateHudContext();
        mContext->Attach();
    }
    void Event(double x, double y, uint32_t buttons) {
        cPenEvent event{};
        event.x = event.secondX = x;
        event.y = event.secondY = y;
        event.buttons = buttons;
        mContext->OnMouseEvent(event, mOverlay);
    }
    void Click(double x, double y) {
        Event(x, y, 0);
        Event(x, y, nFilterStack::kMetaFirstButton);
        Event(x, y, 0);
    }
    void DragFrom(double x, double y, double toX, double toY) {
        Event(x, y, 0);
        Event(x, y, nFilterStack::kMetaFirstButton);
        Event((x + toX) / 2, (y + toY) / 2, nFilterStack::kMetaFirstButton);
        Event(toX, toY, nFilterStack::kMetaFirstButton);
        Event(toX, toY, 0);
    }
    cBSplineArray* Points(int32_t shape) { return cRSArray::Points(mFilter->Shapes()->Shape(shape)); }

    std::unique_ptr<cFilterStack> mStack;
    cFSFHealingSpline* mFilter = nullptr;
    nFilterStack::cMetaHudContext* mContext = nullptr;
    cHudContext mOverlay;
};

TEST_F(HealingTrackingCanvas, ClicksDrawAShapeAndTheEditModesActOnIt) {
    Open();
    EXPECT_EQ(mContext->ObjectCount(), 0);
    mFilter->Shapes()->CreateItem(1);
    EXPECT_EQ(mContext->ObjectCount(), 3) << "box, curve, source area";
    for (const cPoint2D p : {cPoint2D{6, 14}, cPoint2D{22, 14}, cPoint2D{22, 30}, cPoint2D{6, 30}})
        Click(p.x, p.y);
    ASSERT_EQ(Points(0)->PointCount(), 4);
    EXPECT_EQ(mContext->ObjectCount(), 7);
    EXPECT_EQ(mFilter->EditMode(), cRSArray::kDraw);
    Click(7, 15); // within 5 pixels of the first point: closes
    EXPECT_EQ(Points(0)->PointCount(), 4);
    EXPECT_FALSE(Points(0)->IsOpen());
    EXPECT_EQ(mFilter->EditMode(), cRSArray::kMovePoints);

    // Move points: the handle follows the drag.
    DragFrom(22, 30, 26, 33);
    EXPECT_EQ(Points(0)->GetPoint(2).x, 26.0);
    EXPECT_EQ(Points(0)->GetPoint(2).y, 33.0);
    // The source area (the shape moved by the offset (100, 100)) drags the offset in any mode.
    DragFrom(106, 120, 96, 110);
    EXPECT_EQ(mFilter->Offset()->Value().x, 90.0);
    EXPECT_EQ(mFilter->Offset()->Value().y, 90.0);
    // Delete: a click removes the nearest point and its handle.
    mFilter->SetCurrentEditMode(cRSArray::kDeletePoints);
    Click(25, 32);
    EXPECT_EQ(Points(0)->PointCount(), 3);
    EXPECT_EQ(mContext->ObjectCount(), 6);
    // Insert: a click on the curve between (22, 14) and (6, 30) adds a point there.
    mFilter->SetCurrentEditMode(cRSArray::kInsertPoints);
    Click(14, 22);
    ASSERT_EQ(Points(0)->PointCount(), 4);
    EXPECT_NEAR(Points(0)->GetPoint(2).x, 14.0, 1.5);
    EXPECT_NEAR(Points(0)->GetPoint(2).y, 22.0, 1.5);
    // Move shape: the box's top edge dragged up by 8 stretches the shape away from its bottom edge.
    mFilter->SetCurrentEditMode(cRSArray::kMoveShape);
    DragFrom(14, 14, 14, 6);
    EXPECT_NEAR(Points(0)->GetPoint(0).y, 6.0, 0.01);
    EXPECT_NEAR(Points(0)->GetPoint(2).y, 18.0, 0.01);
    EXPECT_NEAR(Points(0)->GetPoint(3).y, 30.0, 0.01);
}

TEST_F(HealingTrackingCanvas, PickingMakesAShapeCurrentAndOneEditModeServesAll) {
    AddSquare(*mFilter, kOverBlemish);
    AddSquare(*mFilter, {40, 4, 50, 12, cFSFHealingSpline::kAdd, 100});
    cRSArray* shapes = mFilter->Shapes();
    cRSArray::Points(shapes->Shape(1))->RemovePoint(3);
    cRSArray::Points(shapes->Shape(1))->RemovePoint(2);
    mFilter->SetCurrentEditMode(cRSArray::kMovePoints);
    EXPECT_EQ(cRSArray::EditMode(shapes->Shape(0))->Value(), cRSArray::kMovePoints);
    shapes->SetValue(0);
    Open();
    EXPECT_EQ(mContext->ObjectCount(), 3 + 4 + 3 + 2);
    // A handle of the two-point shape: that shape becomes current and draws, so the next click adds a point.
    Click(50, 4);
    EXPECT_EQ(shapes->Value(), 1);
    EXPECT_EQ(mFilter->EditMode(), cRSArray::kDraw);
    EXPECT_EQ(cRSArray::EditMode(shapes->Shape(0))->Value(), cRSArray::kDraw);
    Click(45, 20);
    EXPECT_EQ(cRSArray::Points(shapes->Shape(1))->PointCount(), 3);
    EXPECT_EQ(cRSArray::Points(shapes->Shape(0))->PointCount(), 4) << "only the current curve draws";
    // A handle of the closed shape while drawing: it becomes current and moves points.
    Click(22, 30);
    EXPECT_EQ(shapes->Value(), 0);
    EXPECT_EQ(mFilter->EditMode(), cRSArray::kMovePoints);
    // Empty canvas changes nothing.
    Click(60, 44);
    EXPECT_EQ(shapes->Value(), 0);
    // The show switch off takes the shape's objects away; it still heals.
    cRSArray::Show(shapes->Shape(0))->SetValue(false);
    EXPECT_EQ(mContext->ObjectCount(), 3 + 3);
    mFilter->Offset()->SetValue(cPathPoint2D{32, 0, 0});
    EXPECT_TRUE(Near(Render(*mFilter, *mScene)->At(13, 21), kHealedFromDot, 2));
}

} // namespace
