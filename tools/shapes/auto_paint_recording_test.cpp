// The Auto paint filter on a real clip with the pencil: a stroke recorded on the canvas for the filter becomes its
// animated path, and the filter paints its path through the pencil into the frame, as far as the time and the paint
// mode say, leaving the clip's own images as they were.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_stroke.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/pencil.h"
#include "tools/framework/auto_paint_renderer.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"
#include "tools/shapes/stroke_record_shape.h"

namespace {

using nFilterStack::cFSFAutoPaint;
using nFilterStack::cPathPoint2D;

// The picture the filter paints on: one colour unlike the paper and the pen.
constexpr cRGBAPixel kPicture{40, 140, 60, 255};

// Whether the frame holds paint within two pixels of the point.
bool PaintedNear(const cRGBABlock& frame, int32_t x, int32_t y) {
    // Looks at a 5 by 5 block and does no clipping, so the point must lie at least two pixels
    // inside the frame. One pixel that differs from the picture is enough.
    for (int32_t v = y - 2; v <= y + 2; ++v)
        for (int32_t u = x - 2; u <= x + 2; ++u)
            if (!(frame.Row(v)[u] == kPicture))
                return true;
    return false;
}

// Sets up a filter in a stack and makes the pencil the context's tool. The recording hooks and the
// render hook are shared beyond the fixture, so SetUp installs them and TearDown removes them.
class AutoPaintOnCanvas : public nBrushTest::cBrushTest<cBrushTool, NewPencil> {
protected:
    void SetUp() override {
        // If the base set-up fails, this returns at once, before anything is built on a missing
        // clip or brush.
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        InstallStrokeRecordingHooks();
        InstallAutoPaintRenderer();
        mFilter = new cFSFAutoPaint(&mStack);
        mStack.AddFilter(mFilter);
        Context().tool = mBrush;
    }
    void TearDown() override {
        // The paint target is released while the current shape is still set; the next line clears
        // that shape.
        if (GetCurrentShape() != nullptr && IsPaintTargetActive())
            ActivatePaintTarget(nullptr);
        SetCurrentShapeRecord(nullptr);
        DeleteAllKeyFramerPaths();
        SetStrokeRecordingHooks({});
        nFilterStack::SetAutoPaintRenderHook(nullptr);
        // The base goes last, after the shapes, paths and hooks that this fixture added are gone.
        cBrushTest::TearDown();
    }

    // Plays a stroke into the current shape: each point with a button held, then a release at the
    // last point with no button set. The list must not be empty, because the release reads back().
    void Draw(const std::vector<std::pair<double, double>>& points) {
        for (const auto& [x, y] : points) {
            cPenEvent event(x, y);
            event.buttons = 1;
            CallShapePenEvent(GetCurrentShape(), event);
        }
        cPenEvent release(points.back().first, points.back().second);
        CallShapePenEvent(GetCurrentShape(), release);
    }

    // A straight path from (10, 20) at frame 0 to (110, 20) at frame 10.
    void KeyStraightPath() {
        cKeyList* keys = mFilter->KeyList();
        keys->SetTime(0, false);
        mFilter->Position()->SetValue(cPathPoint2D{10.0, 20.0, 0});
        // The first key has to be made explicitly. At frame 10 the track is already keyed, so
        // setting the value there is enough to add the second key.
        mFilter->Position()->ToggleKey();
        keys->SetTime(10, false);
        mFilter->Position()->SetValue(cPathPoint2D{110.0, 20.0, 0});
        // Both keys are made linear so that the pen's place is easy to work out: x = 10 + 10 *
        // frame, which is 60 at frame 5.
        keys->SetKeyInterpolation(nFilterStack::kAutoPaintPositionTrack, 0, kInterpolationLinear);
        keys->SetKeyInterpolation(nFilterStack::kAutoPaintPositionTrack, 1, kInterpolationLinear);
    }

    // The frame the filter renders at the frame from the picture.
    std::unique_ptr<cRGBABlock> Render(int32_t frame) {
        // Each call paints on a fresh picture, so paint from an earlier render cannot pass a later
        // check.
        auto made = std::make_unique<cRGBABlock>(Context().width, Context().height);
        cRGBABlock& image = *made;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                image.Row(y)[x] = kPicture;
        cFilterRenderContext context(image.Width(), image.Height(), 25.0, 1.0, 0, 0, 20, frame, 1.0, false);
        mFilter->SetTime(frame);
        mFilter->RenderInPlace(&image, context);
        return made;
    }

    cFilterStack mStack{cWString(u"stack")};
    cFSFAutoPaint* mFilter = nullptr;
};

TEST_F(AutoPaintOnCanvas, ARecordedStrokeBecomesTheFiltersPath) {
    // With time not preserved, the four samples land on frames 0 to 3, whatever the speed of the
    // drawing.
    mFilter->Stroke()->SetPreserveTime(false);
    mFilter->StartStrokeRecording();
    ASSERT_TRUE(mFilter->IsRecording());
    EXPECT_TRUE(mFilter->Stroke()->Value());
    ASSERT_EQ(GetCurrentShape(), GetStrokeRecordShape());
    Draw({{10, 20}, {30, 20}, {50, 40}, {70, 40}});
    // Nothing reaches the filter before the recording ends.
    EXPECT_EQ(mFilter->Position()->KeyCount(), 0);
    // The same call that began the recording ends it when one is running.
    mFilter->StartStrokeRecording();
    EXPECT_FALSE(mFilter->IsRecording());
    EXPECT_FALSE(mFilter->Stroke()->Value());
    EXPECT_NE(GetCurrentShape(), GetStrokeRecordShape());
    // One key for each drawn point; the release at the last point adds none of its own.
    ASSERT_EQ(mFilter->Position()->KeyCount(), 4);
    const double times[] = {0, 1, 2, 3};
    // The ends stay where they were drawn, and each inner key lies midway between its sample and
    // the next: (30, 20) and (50, 40) give (40, 30), and (50, 40) and (70, 40) give (60, 40).
    const cPathPoint2D points[] = {{10, 20, 0}, {40, 30, 0}, {60, 40, 0}, {70, 40, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const nFilterStack::cAutoPaintSettings at = mFilter->StrokeSettingsAt(times[i]);
        EXPECT_NEAR(at.x, points[i].x, 1e-9);
        EXPECT_NEAR(at.y, points[i].y, 1e-9);
    }
    // Pressed at the first sample, released at the last.
    EXPECT_EQ(mFilter->StrokeSettingsAt(1.5).penDown, 1);
    EXPECT_EQ(mFilter->StrokeSettingsAt(3.5).penDown, 0);
    // The recording leaves no key framer path behind once the filter has its keys.
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
}

TEST_F(AutoPaintOnCanvas, ThePathIsPaintedAsFarAsTheTimeAndTheModeSay) {
    KeyStraightPath();
    // The probes follow from x = 10 + 10 * frame. At frame 8 the pen is at 90, and a trail of two
    // frames reaches back to frame 6 at 70, so 72 and 86 are painted while 64 is not. Mode 2
    // paints up to 106 although the pen is only at 40 on frame 3. Probes for bare picture stand
    // well clear of the stroke, because PaintedNear looks two pixels to each side.
    const struct {
        const char* name;
        int32_t mode;
        double trail;
        int32_t frame;
        std::vector<int32_t> painted, left;
    } cases[] = {
        {"up to now, half way", 0, 5, 5, {12, 40, 56}, {70, 90, 108}},
        {"up to now, at the end", 0, 5, 10, {12, 60, 100}, {}},
        {"trail of two frames", 1, 2, 8, {72, 86}, {12, 40, 64}},
        {"whole stroke before its end", 2, 5, 3, {12, 60, 106}, {}},
        {"single dab", 3, 5, 5, {60}, {12, 40, 80, 108}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mFilter->Mode()->SetValue(c.mode);
        mFilter->TrailLength()->SetValue(c.trail);
        const std::unique_ptr<cRGBABlock> frame = Render(c.frame);
        for (const int32_t x : c.painted) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(PaintedNear(*frame, x, 20)) << "painted";
        }
        for (const int32_t x : c.left) {
            SCOPED_TRACE(x);
            EXPECT_FALSE(PaintedNear(*frame, x, 20)) << "left alone";
        }
        EXPECT_TRUE(frame->Row(60)[60] == kPicture) << "off the path";
        // The clip's own images come back as they were.
        EXPECT_EQ(ChangedPixels(), 0);
        // Checked against the paper colour as well as through ChangedPixels, since the pencil
        // works on the clip while the result goes to a separate frame.
        EXPECT_EQ(PixelsUnlike([this](int32_t, int32_t) { return mPaper; }), 0);
    }
}

TEST_F(AutoPaintOnCanvas, RenderingTheSameFrameTwicePaintsTheSamePixels) {
    KeyStraightPath();
    // The jitter must repeat exactly for a given frame, or rendering that frame again would give a
    // different picture.
    mFilter->Extra()->SetValue(4.0);
    const std::unique_ptr<cRGBABlock> once = Render(6);
    const std::unique_ptr<cRGBABlock> again = Render(6);
    EXPECT_TRUE(nBrushTest::Same(*once, *again));
    mFilter->Extra()->SetValue(0.0);
    // Without this check, the equality above would also hold if the setting had no effect.
    EXPECT_FALSE(nBrushTest::Same(*once, *Render(6))) << "the jitter moves the pen";
}

TEST_F(AutoPaintOnCanvas, PenUpAtEveryKeyPaintsNothingAndWithoutAToolNothingHappens) {
    KeyStraightPath();
    cKeyList* keys = mFilter->KeyList();
    // The pen is lifted at both ends of the path, so no part of it is drawn with the pen down. As
    // with the position, the first key is toggled on and the second comes from setting the value.
    keys->SetTime(0, false);
    mFilter->PenDown()->SetValue(false);
    mFilter->PenDown()->ToggleKey();
    keys->SetTime(10, false);
    mFilter->PenDown()->SetValue(false);
    ASSERT_EQ(mFilter->PenDown()->KeyCount(), 2);
    std::unique_ptr<cRGBABlock> frame = Render(10);
    // Samples the row the path runs along, every seventh pixel over the full width.
    for (int32_t x = 0; x < frame->Width(); x += 7)
        EXPECT_TRUE(frame->Row(20)[x] == kPicture);
    // With no tool in the context, rendering must return with the picture unchanged. The brush is
    // put back before TearDown runs.
    Context().tool = nullptr;
    frame = Render(10);
    EXPECT_TRUE(frame->Row(20)[60] == kPicture);
    Context().tool = mBrush;
}

} // namespace
