// The motion-blur and optic-flow filters on a real clip: registrations and the reset grid, the optic-flow warp
// along a uniform grid with each outside mode, the motion blur of a zero grid, the random vectors of the optic-flow
// filter, and the canvas edition they share (push brush, soft selection, shapes, the transform box, the canvas
// objects of each mode).
#include "effects/motion/motion_grid_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_paint.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cArrayVector;
using nFilterStack::cFSFMotionBlur;
using nFilterStack::cFSFOpticFlow;
using nFilterStack::cMotionAreaFilter;

constexpr int32_t kGridClipWidth = 76;
constexpr int32_t kGridClipHeight = 56;

// Every vector of the grid set to (x, y).
cArrayVector UniformGrid(int32_t columns, int32_t rows, double x, double y) {
    cArrayVector grid(columns, rows);
    for (int32_t i = 0; i < grid.Count(); ++i) {
        grid.At(i)->x = x;
        grid.At(i)->y = y;
    }
    return grid;
}

cPenEvent GridPen(double x, double y, uint32_t buttons) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    return event;
}

class MotionGridClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kGridClipWidth, kGridClipHeight, u"Flow");
        mSource = std::make_unique<cRGBABlock>(kGridClipWidth, kGridClipHeight);
        nEngineTest::FillRandom(*mSource, 5, true);
    }

    std::unique_ptr<cRGBABlock> Render(nFilterStack::cFilter& filter, bool preview = false) {
        auto out = std::make_unique<cRGBABlock>(kGridClipWidth, kGridClipHeight);
        cFilterRenderContext context(kGridClipWidth, kGridClipHeight, 25.0, 1.0, 0, 0, 10, 0, preview ? 0.1 : 1.0,
                                     preview);
        filter.Render(mSource.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mSource;
};

TEST_F(MotionGridClip, RegistrationsAndTheResetGrid) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMotionBlur::StaticClassAUID()), cWString(u"MotionBlur"));
    EXPECT_EQ(RegisteredFilterName(cFSFOpticFlow::StaticClassAUID()), cWString(u"OpticFlow"));
    cFSFMotionBlur blur(nullptr);
    cFSFOpticFlow flow(nullptr);
    EXPECT_EQ(blur.BinAUID(), cGUID::Parse("3374c17a-bc40-11d7-94eb-00105aafaaab"));
    EXPECT_EQ(flow.BinAUID(), cGUID::Parse("33685d22-bc40-11d7-8338-00105aafaaab"));
    for (cMotionAreaFilter* filter : {static_cast<cMotionAreaFilter*>(&blur), static_cast<cMotionAreaFilter*>(&flow)}) {
        // One top-level parameter: the page selector with its four pages.
        ASSERT_EQ(filter->ParameterCount(), 1);
        EXPECT_EQ(filter->Pages()->ChildCount(), 4);
        filter->ResizeGrid(6, 5);
        filter->Grid()->SetValue(UniformGrid(6, 5, 2, 2));
        filter->SelectNone();
        filter->EditionMode()->SetValue(cMotionAreaFilter::kEditionModeBox);
        filter->Reset();
        EXPECT_EQ(filter->Grid()->Value(), cArrayVector(20, 15));
        EXPECT_EQ(filter->Weights(), std::vector<float>(300, 1.0f));
        EXPECT_EQ(filter->EditionMode()->Value(), cMotionAreaFilter::kEditionModeBrush);
        EXPECT_EQ(filter->SelectionMode()->Value(), cMotionAreaFilter::kSelectionModeFreeHand);
        EXPECT_DOUBLE_EQ(filter->BrushRadius()->Value(), 100);
        // The corner grid points lie on the clip's corners.
        EXPECT_EQ(filter->BasePosition(19, 14), cPoint2D(kGridClipWidth, kGridClipHeight));
    }
    EXPECT_EQ(blur.OutsideMode()->Value(), 4);
    EXPECT_EQ(flow.OutsideMode()->Value(), 0);
    EXPECT_EQ(flow.Seed()->Value(), 123456);
    // The brush radii reach 1000 for motion blur and 5000 for optic flow.
    blur.BrushRadius()->SetValue(4000);
    flow.BrushRadius()->SetValue(4000);
    EXPECT_DOUBLE_EQ(blur.BrushRadius()->Value(), 1000);
    EXPECT_DOUBLE_EQ(flow.BrushRadius()->Value(), 4000);
}

// A uniform grid of (3, -2): each pixel takes the source at its position plus the vector; at the right and top
// edges the outside mode decides.
TEST_F(MotionGridClip, OpticFlowFetchesEachPixelAlongTheVector) {
    cFSFOpticFlow filter(nullptr);
    EXPECT_TRUE(ImagesWithin(*Render(filter), *mSource, 0)) << "a zero grid copies";
    filter.Grid()->SetValue(UniformGrid(20, 15, 3, -2));
    // Inside, every mode fetches the same pixel; beyond the right edge transparent, the edge or the other side.
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        filter.OutsideMode()->SetValue(mode);
        const auto out = Render(filter);
        EXPECT_EQ(out->At(10, 10), mSource->At(13, 8));
        if (mode == 0)
            EXPECT_EQ(out->At(74, 10), cRGBAPixel{});
        else
            EXPECT_EQ(out->At(74, 10).a, 255);
        if (mode == 2) {
            // x = 73 fetches at 76.5, the centre of source column 0 across the edge.
            const cRGBAPixel got = out->At(73, 10), wrapped = mSource->At(0, 8);
            EXPECT_LE(std::abs(int32_t(got.r) - int32_t(wrapped.r)), 1);
            EXPECT_LE(std::abs(int32_t(got.g) - int32_t(wrapped.g)), 1);
        }
    }
}

TEST_F(MotionGridClip, MotionBlurOfAZeroGridIsTheSource) {
    cFSFMotionBlur filter(nullptr);
    EXPECT_TRUE(ImagesWithin(*Render(filter, true), *mSource, 0));
    // A horizontal motion averages neighbours along the row: a vertical step is smeared.
    for (int32_t y = 0; y < kGridClipHeight; ++y)
        for (int32_t x = 0; x < kGridClipWidth; ++x)
            mSource->At(x, y) = x < 38 ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{255, 255, 255, 255};
    filter.Grid()->SetValue(UniformGrid(20, 15, 8, 0));
    const auto out = Render(filter, true);
    EXPECT_EQ(out->At(20, 20).r, 0);
    EXPECT_EQ(out->At(60, 20).r, 255);
    EXPECT_GT(out->At(38, 20).r, 60);
    EXPECT_LT(out->At(38, 20).r, 200);
}

TEST_F(MotionGridClip, RandomVectorsRepeatForTheSameSeedFrameAndSelection) {
    cFSFOpticFlow filter(nullptr);
    filter.ResizeGrid(6, 5);
    filter.Weights()[0] = 0.0f;
    filter.Variation()->SetValue(0);
    filter.EditionMode()->SetValue(cMotionAreaFilter::kEditionModeRandom);
    const cArrayVector first = filter.Grid()->Value();
    EXPECT_EQ(first.At(0)->x, 0.0) << "an unselected point keeps its vector";
    for (int32_t i = 1; i < first.Count(); ++i)
        EXPECT_NEAR(std::hypot(first.At(i)->x, first.At(i)->y), 5.0, 1e-9) << i;
    EXPECT_NE(first.At(1)->x, first.At(2)->x);

    // Once the grid is keyed, each frame stepped to keys its own vectors.
    filter.Grid()->ToggleKey();
    const int32_t keys = filter.Grid()->KeyCount();
    filter.KeyList()->SetTime(3, false);
    filter.OnTimeChanged(3);
    EXPECT_EQ(filter.Frame(), 3);
    const cArrayVector third = filter.Grid()->Value();
    EXPECT_NE(third, first);
    EXPECT_GT(filter.Grid()->KeyCount(), keys) << "the vectors are keyed";
    filter.KeyList()->SetTime(0, false);
    filter.OnTimeChanged(0);
    EXPECT_EQ(filter.Grid()->Value(), first);

    // Length 0.1 with a variation of 100: lengths in [0, 0.2].
    filter.Length()->SetValue(0.1);
    filter.Variation()->SetValue(100);
    const cArrayVector varied = filter.Grid()->Value();
    for (int32_t i = 1; i < varied.Count(); ++i)
        EXPECT_LE(std::hypot(varied.At(i)->x, varied.At(i)->y), 0.2 + 1e-12);
    // Another seed, other vectors.
    filter.Seed()->SetValue(99);
    EXPECT_NE(filter.Grid()->Value(), varied);
}

TEST_F(MotionGridClip, ThePushBrushMovesVectorsAgainstThePointer) {
    cFSFMotionBlur filter(nullptr);
    filter.ResizeGrid(5, 5);
    filter.BrushRadius()->SetValue(30);
    // Grid point (2, 2) lies at (38, 28); the pointer moves 4 pixels right over it.
    filter.OnPaint(GridPen(36, 28, nFilterStack::kMetaFirstButton), nFilterStack::cMetaPaint::kPress);
    filter.OnPaint(GridPen(40, 28, nFilterStack::kMetaFirstButton), nFilterStack::cMetaPaint::kDrag);
    const cArrayVector pushed = filter.Grid()->Value();
    // At distance 2 of 30 the linear falloff gives table[trunc(2 / 30 x 4095)] = 1 - 273 / 4096.
    EXPECT_NEAR(pushed.Element(2, 2)->x, -4.0 * (1.0 - 273.0 / 4096.0), 1e-5);
    EXPECT_EQ(pushed.Element(2, 2)->y, 0.0);
    EXPECT_EQ(pushed.Element(0, 0)->x, 0.0) << "outside the radius";
    filter.OnPaint(GridPen(40, 28, 0), nFilterStack::cMetaPaint::kRelease);
    EXPECT_EQ(filter.Grid()->Value(), pushed);

    // The right button shrinks; components of a pixel or less become 0, so strokes end with zero vectors.
    for (int32_t k = 0; k < 8; ++k)
        filter.OnPaint(GridPen(38, 28, nFilterStack::kMetaRightButton), nFilterStack::cMetaPaint::kDrag);
    EXPECT_EQ(filter.Grid()->Value().Element(2, 2)->x, 0.0);
}

TEST_F(MotionGridClip, ShapesSelectAndTheBoxMovesBySoftWeights) {
    cFSFOpticFlow filter(nullptr);
    filter.ResizeGrid(5, 5);
    filter.Pages()->SetValue(cMotionAreaFilter::kPageSelect);
    filter.SelectionMode()->SetValue(cMotionAreaFilter::kSelectionModeRectangle);
    // Everything selected: a left rectangle around (19, 14)..(38, 28) starts a fresh selection of the points in it.
    const uint32_t left = nFilterStack::kMetaFirstButton;
    filter.OnPaint(GridPen(15, 10, left), nFilterStack::cMetaPaint::kPress);
    filter.OnPaint(GridPen(40, 30, left), nFilterStack::cMetaPaint::kDrag);
    filter.OnPaint(GridPen(40, 30, 0), nFilterStack::cMetaPaint::kRelease);
    std::vector<float> expected(25, 0.0f);
    for (const int32_t i : {6, 7, 11, 12})
        expected[size_t(i)] = 1.0f;
    EXPECT_EQ(filter.Weights(), expected);
    // A right rectangle only deselects what it holds.
    const uint32_t right = nFilterStack::kMetaRightButton;
    filter.OnPaint(GridPen(30, 10, right), nFilterStack::cMetaPaint::kPress);
    filter.OnPaint(GridPen(40, 30, right), nFilterStack::cMetaPaint::kDrag);
    filter.OnPaint(GridPen(40, 30, 0), nFilterStack::cMetaPaint::kRelease);
    expected[7] = expected[12] = 0.0f;
    EXPECT_EQ(filter.Weights(), expected);

    // Half weights move half as far with the box; unselected points stay.
    filter.Weights()[6] = 0.5f;
    filter.Weights()[12] = 1.0f;
    filter.BeginTransform();
    filter.Translate(cPoint2D(10, -4));
    filter.Translate(cPoint2D(8, -2));
    filter.EndTransform();
    const cArrayVector moved = filter.Grid()->Value();
    EXPECT_EQ(moved.Element(1, 1)->x, 4.0);
    EXPECT_EQ(moved.Element(1, 1)->y, -1.0);
    EXPECT_EQ(moved.Element(2, 2)->x, 8.0);
    EXPECT_EQ(moved.Element(0, 0)->x, 0.0);
    cPoint2D least, most;
    ASSERT_TRUE(filter.GetBounds(least, most));
    EXPECT_EQ(least, cPoint2D(19 + 4, 14 - 1));
    EXPECT_EQ(most, cPoint2D(38 + 8, 28 - 2));
}

TEST_F(MotionGridClip, EachModeHasItsCanvasObject) {
    cFSFOpticFlow filter(nullptr);
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    const auto only = [&]() -> nFilterStack::cMetaObject* {
        return filter.MetaObjects().size() == 1 ? filter.MetaObjects()[0] : nullptr;
    };
    EXPECT_NE(dynamic_cast<nFilterStack::cMetaPaint*>(only()), nullptr) << "brush";
    filter.EditionMode()->SetValue(cMotionAreaFilter::kEditionModeBox);
    EXPECT_NE(dynamic_cast<nFilterStack::cMetaBoundingBoxInteractive*>(only()), nullptr) << "box";
    filter.EditionMode()->SetValue(cMotionAreaFilter::kEditionModeRandom);
    EXPECT_TRUE(filter.MetaObjects().empty()) << "random";
    EXPECT_EQ(hud->ObjectCount(), 0);
    filter.DetachHud();
}

// The grid and its keys are saved with the filter and come back on loading, vectors and all.
TEST_F(MotionGridClip, ASavedGridComesBackOnLoading) {
    cFSFMotionBlur filter(nullptr);
    filter.ResizeGrid(4, 4);
    filter.Grid()->SetValue(UniformGrid(4, 4, 1.5, -2.5));
    const cFilePath file(cWString(u"/nonexistent/grid.stack"));
    cConfigFile settings(file);
    ASSERT_TRUE(filter.Save(settings, cFilePath(), cWString(u"Filter")));
    cFSFMotionBlur loaded(nullptr);
    ASSERT_TRUE(loaded.Load(settings, cFilePath(), cWString(u"Filter")));
    EXPECT_EQ(loaded.Grid()->Value(), UniformGrid(4, 4, 1.5, -2.5));
    EXPECT_EQ(loaded.Weights().size(), 16u);
}

} // namespace
