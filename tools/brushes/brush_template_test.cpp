/*
 * Drives a brush built from the shared template through its own callbacks on a test clip and
 * checks the pixels, the coverage and the stored parameters. The expected values come from an
 * independent reference model, from formulas written out in the tests, or from short hand-worked
 * cases. Pen samples become dabs, dabs add to the 16-bit coverage and mark a dirty rectangle, and
 * the flush composes that rectangle from the backup image into the current one through the opacity
 * table. A commit then makes the current image the new backup and clears the coverage. The order
 * therefore matters: make the brush, paint, flush, end the stroke, then compare.
 */
#include "tools/brushes/brush_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/brushes/internal/brush_reference_model.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/healing.h"

namespace {

using nBrushReference::cReferenceModel;
using nBrushReference::tMaskHolder;

using nBrushTest::Sample;

// What a brush's settings give the model below.
struct cSettings {
    double radius = 8.0;
    int32_t power = 100;
    int32_t opacity = 100;
    int32_t stepOn = 1;
    // A percentage of the radius: a radius of 40 with 25 here gives a spacing of 10 pixels. With
    // stepOn at 0 it has no effect on the walk, which then places a dab per pixel.
    double stepVal = 25.0;
    int32_t sizeChannel = kConnectionNone;
    int32_t powerChannel = kConnectionNone;
};

// A brush of the template made from the settings, on a real clip whose layer is paper coloured.
class cBrushTest : public nBrushTest::cBrushTest<cBrushTool> {
protected:
    // A fatal failure inside the base set-up only returns from that function. The macro makes this
    // one return as well, so nothing continues on a half-built fixture.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(nBrushTest::cBrushTest<cBrushTool>::SetUp());
        mWalkCarried = 0.0;
    }

    void MakeBrush(const cSettings& settings) {
        cBrushDefaults defaults;
        defaults.radius = settings.radius;
        defaults.power = settings.power;
        defaults.opacity = settings.opacity;
        defaults.stepOn = settings.stepOn;
        defaults.stepVal = settings.stepVal;
        defaults.sizeChannel = settings.sizeChannel;
        defaults.powerChannel = settings.powerChannel;
        const cWString name(u"Brush");
        // The brush gets the address of the fixture's own remainder, so tests can read what the
        // segment walk still owes. The fixture has to outlive the brush for that reason.
        mBrush = NewBrushTool(nullptr, name, defaults, {&name, &name, &name, &name}, &mWalkCarried);
        ASSERT_NE(mBrush, nullptr);
        // Callbacks are handed the context, not the brush settings, so the new brush has to be
        // installed here before any of them runs.
        Context().tool = mBrush;
    }

    void ExpectImage(const cReferenceModel& model) {
        ExpectLayer([&](int32_t x, int32_t y) { return model.Pixel(x, y, mNeighbours.aPen, mPaper); });
    }

    // The distance the segment walk still has to cover before its next dab, in pixels. It is
    // separate from the carried value in the brush parameters, which belongs to the dab slot.
    double mWalkCarried = 0.0;
};

// The model walks the same samples as the brush, so the rectangle, the stroke box and the final
// pixels are compared with values computed apart from the brush's own painting.
TEST_F(cBrushTest, StrokesPaintTheLayerAsTheFormulasSay) {
    struct cCase {
        const char* name;
        cSettings settings;
        std::vector<cPenEvent> samples;
        // A 0 means that the count is not checked, for strokes whose spacing varies with pressure
        // or that leave the canvas.
        size_t dabs; // how many dabs the walk places
    };
    // The counts follow from the spacing. A radius of 5 at 300 percent gives 15 pixels, so a
    // 100-pixel path has dabs at 0, 15 and so on up to 90, which is 7. With spacing off, a
    // 10-pixel path has 11 dabs, both ends included.
    const std::vector<cCase> cases = {
        {"a single dab at a pixel centre", {8.0, 100, 60, 1, 25.0}, {Sample(100.5, 80.5)}, 1},
        {"a single dab between pixels", {6.5, 70, 100, 1, 25.0}, {Sample(40.3, 200.8)}, 1},
        {"a straight stroke with rising pressure",
         {12.0, 50, 80, 1, 25.0, kConnectionPressure, kConnectionPressure},
         {Sample(30.5, 60.5, 0.2), Sample(90.5, 80.5, 0.45), Sample(150.5, 100.5, 0.7), Sample(210.5, 120.5, 1.0)},
         0},
        {"wide spacing leaves gaps", {5.0, 90, 100, 1, 300.0}, {Sample(20.5, 20.5), Sample(120.5, 20.5)}, 7},
        {"spacing off: a dab per pixel of path",
         {3.0, 20, 100, 0, 25.0},
         {Sample(250.5, 30.5), Sample(260.5, 30.5)},
         11},
        {"a stroke running off the canvas", {10.0, 100, 100, 1, 50.0}, {Sample(300.5, 240.5), Sample(330.5, 270.5)}, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the clip from SetUp. Comparing addresses works because c is a
        // reference into the vector, not a copy.
        if (&c != &cases.front()) {
            // A fresh clip for every case.
            Restart();
        }
        MakeBrush(c.settings);
        cReferenceModel model(*mBrush, Context().width, Context().height);
        model.Walk(c.samples);
        if (c.dabs != 0) {
            EXPECT_EQ(model.DabCount(), c.dabs);
        }
        Paint(c.samples);
        // The dirty rectangle is the union of the dabs' rectangles, and so is the stroke box.
        const cReferenceModel::cRect dirty = model.DirtyUnion();
        // Paint leaves its rectangle pending, so it can be inspected here. The flush further down
        // consumes it.
        EXPECT_EQ(Context().dirtyPending, 1);
        EXPECT_EQ(Context().dirtyX, dirty.x);
        EXPECT_EQ(Context().dirtyY, dirty.y);
        EXPECT_EQ(Context().dirtyWidth, dirty.width);
        EXPECT_EQ(Context().dirtyHeight, dirty.height);
        EXPECT_EQ(Params().strokeBoxValid, 1);
        EXPECT_EQ(Params().strokeX0, dirty.x);
        // The stroke box holds inclusive corners while the dirty rectangle holds a size, hence the
        // minus 1.
        EXPECT_EQ(Params().strokeY1, dirty.y + dirty.height - 1);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), c.samples.back(), 0);
        ExpectImage(model);
    }
}

// The views are asked to redraw the flushed rectangle, clipped to the canvas.
TEST_F(cBrushTest, FlushingShowsThePaintedRectangle) {
    MakeBrush({4.0, 100, 100, 1, 25.0});
    // Calls logged while the brush was being made must not satisfy the searches below.
    CallLog().clear();
    Stroke({Sample(10.5, 10.5), Sample(30.5, 10.5)});
    // The mask's size is read only after the stroke, which has made sure that a mask exists.
    const int32_t w = Params().mask->mWidth;
    const int32_t h = Params().mask->mHeight;
    // The dab at 10.5 has its left edge at 11 - w / 2 and the one at 30.5 has it 20 pixels further
    // on, so the union is 20 + w wide. The path is horizontal, so the height is that of one mask.
    const std::string painted = "recorder " + std::to_string(11 - w / 2) + " " + std::to_string(11 - h / 2) + " " +
                                std::to_string(20 + w) + " " + std::to_string(h);
    EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), painted), CallLog().end()) << painted;
    // rfind with a start of 0 can match only at the beginning, which makes this a prefix test: the
    // arguments of the view's call are left open.
    EXPECT_NE(
        std::find_if(CallLog().begin(), CallLog().end(), [](const std::string& e) { return e.rfind("view", 0) == 0; }),
        CallLog().end());
    int32_t x0, y0, x1, y1, count;
    ASSERT_TRUE(GetMainDirtyRegion(x0, y0, x1, y1, count));
    EXPECT_EQ(x0, 11 - w / 2);
    // The region's right edge is inclusive: the last dab starts at 31 - w / 2 and covers w pixels.
    EXPECT_EQ(x1, 31 - w / 2 + w - 1);
}

// Without Dry the coverage stays live between strokes, so repeated strokes add to one coverage
// that is composed over the same unchanged backup.
TEST_F(cBrushTest, WetCoverageStaysBelowTheOpacityAndTheSecondButtonTakesItBack) {
    MakeBrush({10.0, 100, 50, 1, 10.0});
    const std::vector<cPenEvent> stroke = {Sample(60.5, 60.5), Sample(120.5, 60.5)};
    Stroke(stroke);
    const cRGBAPixel once = Context().currentImage->Row(60)[90];
    EXPECT_NE(once.r, mPaper.r);
    Stroke(stroke);
    Stroke(stroke);
    // The same coverage grows toward full, but the table keeps the pixel at the opacity: half way to the colour.
    const cRGBAPixel thrice = Context().currentImage->Row(60)[90];
    // At an opacity of 50 the table ends at 255 * 50 / 100 = 127, a little under half, which the
    // tolerance of 1 allows for. A paper red of 200 would become 200 + 55 * 127 / 255, about 227.
    EXPECT_NEAR(thrice.r, (mPaper.r + 255) / 2, 1);
    EXPECT_NEAR(thrice.b, mPaper.b / 2, 1);

    // With the second button the dabs subtract: the paper comes back.
    std::vector<cPenEvent> erase = stroke;
    for (cPenEvent& s : erase) {
        s.buttons = 2;
    }
    // Twelve passes take away more than the three strokes put down. The coverage has to stop at 0,
    // since wrapping round would bring the paint back.
    for (int32_t k = 0; k < 12; ++k) {
        Stroke(erase);
    }
    const cRGBAPixel after = Context().currentImage->Row(60)[90];
    EXPECT_EQ(after.r, mPaper.r);
    EXPECT_EQ(after.b, mPaper.b);
}

// With Dry on, the end of a stroke commits it: the box and the coverage are cleared and the backup
// takes the painted pixels. The next stroke therefore starts from the painted result and goes past
// the opacity limit.
TEST_F(cBrushTest, DryStrokesCommitAndBuildUp) {
    MakeBrush({10.0, 100, 50, 1, 10.0});
    Params().Dry = 1;
    const std::vector<cPenEvent> stroke = {Sample(60.5, 60.5), Sample(120.5, 60.5)};
    Stroke(stroke);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(60)[90], 0);
    const cRGBAPixel once = Context().currentImage->Row(60)[90];
    EXPECT_EQ(Context().backupImage->Row(60)[90].r, once.r);
    Stroke(stroke);
    // Half of the way and half of what was left.
    const cRGBAPixel twice = Context().currentImage->Row(60)[90];
    EXPECT_GT(twice.r, once.r);
    // The pen has no blue, so each stroke at half opacity halves what is there: a blue of 200 goes
    // to about 100 and then to about 50. The two roundings account for the wider tolerance.
    EXPECT_NEAR(twice.b, mPaper.b / 4, 2);

    // Dry with the second button: the normal coverage composed in the erase mode clears committed pixels.
    std::vector<cPenEvent> erase = stroke;
    for (cPenEvent& s : erase) {
        s.buttons = 2;
    }
    Params().Opacity = 100;
    // Opacity was written directly, so the table must be rebuilt by hand. With the old table the
    // weight would end at 127 and the alpha could not reach 0.
    BuildOpacityTable(mBrush);
    Stroke(erase);
    EXPECT_EQ(Context().currentImage->Row(60)[90].a, 0);
}

TEST_F(cBrushTest, TheDabSlotKeepsHalfOfTheOvershoot) {
    MakeBrush({40.0, 100, 100, 1, 25.0, kConnectionPressure});
    // The distances below are chosen for a spacing of exactly 10, so the test stops if that does
    // not hold.
    ASSERT_DOUBLE_EQ(Params().spacing, 10.0);
    mBrush->BeginStroke(&Context(), Sample(50.5, 50.5), 0);
    mBrush->Dab(&Context(), Sample(59.5, 50.5), 0);
    EXPECT_EQ(Context().dirtyPending, 0) << "9 pixels is short of the spacing";
    // A dab that is too close leaves the last sample where it was, so short moves add up: the next
    // call measures from 50.5 and not from 59.5.
    EXPECT_DOUBLE_EQ(Params().lastSample.x, 50.5);
    mBrush->Dab(&Context(), Sample(75.5, 50.5), 0);
    EXPECT_EQ(Context().dirtyPending, 1);
    // The move from 50.5 to 75.5 is 25 pixels, 15 more than the spacing, and half of that is kept.
    // One call places one dab here, however far the pen went.
    EXPECT_DOUBLE_EQ(Params().carried, 7.5);
    EXPECT_DOUBLE_EQ(Params().lastSample.x, 75.5);

    // A forced dab with no pressure places nothing but moves the last sample.
    Context().FlushDirtyRect();
    mBrush->Dab(&Context(), Sample(150.5, 50.5, 0.0), kToolDabFirst);
    EXPECT_EQ(Context().dirtyPending, 0);
    EXPECT_DOUBLE_EQ(Params().lastSample.x, 150.5);
    // Without the flag a size of 0 ends the call before anything changes.
    mBrush->Dab(&Context(), Sample(250.5, 50.5, 0.0), 0);
    // The unforced call returns before it updates the last sample, so the position is still that
    // of the forced dab.
    EXPECT_DOUBLE_EQ(Params().lastSample.x, 150.5);
}

TEST_F(cBrushTest, TheWalkCarriesItsRemainderAcrossSegments) {
    MakeBrush({40.0, 100, 100, 1, 25.0, kConnectionPressure});
    mBrush->BeginStroke(&Context(), Sample(20.5, 20.5), 0);
    // The segment is 14 pixels long with a spacing of 10. After the dab at 10 the next is due at
    // 20, which is 6 beyond the end.
    mBrush->Segment(&Context(), Sample(20.5, 20.5), Sample(34.5, 20.5), 1);
    EXPECT_DOUBLE_EQ(mWalkCarried, 6.0) << "dabs at 0 and 10, 6 owed to the next one";
    // A zero-length segment places nothing and owes the same.
    Context().FlushDirtyRect();
    mBrush->Segment(&Context(), Sample(34.5, 20.5), Sample(34.5, 20.5), 0);
    EXPECT_EQ(Context().dirtyPending, 0);
    EXPECT_DOUBLE_EQ(mWalkCarried, 6.0);
    // With no pressure no dab is placed and the walk goes on at 1-pixel steps.
    mBrush->Segment(&Context(), Sample(34.5, 20.5, 0.0), Sample(44.5, 20.5, 0.0), 0);
    EXPECT_EQ(Context().dirtyPending, 0);
    EXPECT_DOUBLE_EQ(mWalkCarried, 1.0);
}

// In units of 1/256 the three pressures are 128.3, 128.7 and 129.5. The first two fall in step 128
// and share a mask, and the third falls in step 129.
TEST_F(cBrushTest, PressureRebuildsTheMaskOnlyWhenItsQuantisedFactorChanges) {
    MakeBrush({20.0, 100, 100, 1, 25.0, kConnectionPressure});
    // Pressures in the middle of one 1/256 step, then the next step.
    AirbrushDab(&Context(), Sample(100.5, 100.5, 0.5 + 0.3 / 256));
    const cMask16Block* half = Params().mask;
    // The stored factor is the pressure that built the mask, not its quantised value: the
    // tolerance of 1e-4 is smaller than the 0.3 / 256 between them.
    EXPECT_NEAR(Params().sizeFactor, 0.5 + 0.3 / 256, 1e-4);
    AirbrushDab(&Context(), Sample(100.5, 100.5, 0.5 + 0.7 / 256));
    EXPECT_EQ(Params().mask, half) << "the same 1/256 step";
    AirbrushDab(&Context(), Sample(100.5, 100.5, 0.5 + 1.5 / 256));
    EXPECT_NEAR(Params().sizeFactor, 0.5 + 1.5 / 256, 1e-4);
    Context().FlushDirtyRect();
    // Ending the stroke brings back the full-size mask, so a size left over from the last pressure
    // does not leak into the next stroke or into the previews.
    mBrush->EndStroke(&Context(), cPenEvent(), 0);
    EXPECT_EQ(Params().sizeFactor, 1.0);
    EXPECT_EQ(Params().mask->mWidth / 2, Params().maskCentreX);
}

TEST_F(cBrushTest, AContextChangeCommitsAndClearsTheStrokeBoxOnly) {
    MakeBrush({6.0, 100, 100, 1, 25.0});
    Stroke({Sample(50.5, 50.5)});
    ASSERT_EQ(Params().strokeBoxValid, 1);
    // A marker far from the dab at (50, 50). It survives only if the commit clears the stroke box
    // rather than the whole coverage.
    Context().coverage->Row(200)[200] = 1234; // outside the stroke box
    mBrush->ContextChanged(&Context(), kContextBPenColour);
    EXPECT_EQ(Params().strokeBoxValid, 1) << "the B colour changes nothing";
    mBrush->ContextChanged(&Context(), kContextLayerOrFrame);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(50)[50], 0);
    EXPECT_EQ(Context().coverage->Row(200)[200], 1234);
    EXPECT_EQ(Context().backupImage->Row(50)[50].r, Context().currentImage->Row(50)[50].r);
    // The commit has to keep the paint. Without this check, throwing the stroke away would also
    // leave the backup and the image equal.
    EXPECT_NE(Context().currentImage->Row(50)[50].r, mPaper.r);
}

// Index 0 is the radius and index 1 the power. A radius change also has to refresh the spacing: at
// 50 percent a radius of 1 gives 0.5.
TEST_F(cBrushTest, IncreaseAndDecreaseClampTheirSettings) {
    MakeBrush({1.2, 2, 100, 1, 50.0});
    mBrush->DecreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Radius, 1.0);
    EXPECT_DOUBLE_EQ(Params().spacing, 0.5);
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Radius, 1.5);
    mBrush->DecreaseParameter(&Context(), 1);
    mBrush->DecreaseParameter(&Context(), 1);
    mBrush->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 0) << "not the panel's 1";
    // A power of 0 adds nothing.
    Stroke({Sample(50.5, 50.5), Sample(60.5, 50.5)});
    EXPECT_EQ(Context().coverage->Row(50)[55], 0);
    EXPECT_EQ(Context().currentImage->Row(50)[55].r, mPaper.r);
    // An index that names no setting must leave the power as it is.
    mBrush->IncreaseParameter(&Context(), 7);
    EXPECT_EQ(Params().Power, 0);

    // The largest radius is kept; a dab of it cannot be made and is skipped without painting.
    Params().Radius = kBrushMaximumRadius - 0.2;
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Radius, kBrushMaximumRadius);
    // No mask exists at this radius, so code that reads the mask must allow for null. The dab
    // below is forced, so its distance cannot be the reason that nothing is painted.
    EXPECT_EQ(Params().mask, nullptr);
    mBrush->Dab(&Context(), Sample(50.5, 50.5), kToolDabFirst);
    EXPECT_EQ(Context().dirtyPending, 0);
}

// A power of 0 gives a mask of zeros; the previews' strengths divide by the power.
TEST(BrushPreviewStrength, APowerOfZeroGivesNoStrengthInsteadOfADivisionByZero) {
    struct cCase {
        int32_t power, opacity;
        double pressure, preview, secondary;
    };
    // With power and opacity as fractions, these rows fit opacity / power² for the first strength
    // and pressure * opacity / power for the second. A power of 50 gives 1 / 0.25 = 4 and 1 / 0.5
    // = 2.
    const cCase cases[] = {
        {0, 100, 1.0, 0.0, 0.0},
        {0, 0, 0.5, 0.0, 0.0},
        {50, 100, 1.0, 4.0, 2.0},
        {100, 30, 0.5, 0.3, 0.15},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.power);
        cBrushParams p;
        p.Power = c.power;
        p.Opacity = c.opacity;
        EXPECT_DOUBLE_EQ(DabPreviewStrength(p), c.preview);
        EXPECT_DOUBLE_EQ(SecondaryDabStrength(p, c.pressure), c.secondary);
    }
}

TEST_F(cBrushTest, PreviewsOfAPowerOfZeroShowNothingAndRestoreTheImage) {
    // The run at a power of 100 is the control: the same steps must show a dab there, so a blank
    // result at 0 is not just a preview that never draws.
    for (const int32_t power : {0, 100}) {
        SCOPED_TRACE(power);
        if (power != 0) {
            Restart();
        }
        MakeBrush({5.0, power, 100, 1, 25.0});
        mBrush->Hover(&Context(), Sample(80.5, 80.5), 0);
        // The feedback counts as shown even when the power is 0, so the state that takes it down
        // again stays the same for both powers.
        EXPECT_EQ(Context().feedbackShown, 1);
        EXPECT_EQ(Context().currentImage->Row(80)[80].r, mPaper.r);
        mBrush->PreviewDab(&Context(), Sample(40.5, 40.5), kToolDabFirst);
        mBrush->PreviewDab(&Context(), Sample(90.5, 40.5), 0);
        const cRGBAPixel shown = Context().currentImage->Row(40)[90];
        EXPECT_EQ(shown.r != mPaper.r, power != 0);
        // The last preview lies only 5 pixels from the checked pixel, so that pixel returns to
        // paper only if this call takes the preview down instead of moving it.
        mBrush->PreviewDab(&Context(), Sample(95.5, 40.5), kToolPreviewLast);
        EXPECT_EQ(Context().currentImage->Row(40)[90].r, mPaper.r);
    }
}

TEST_F(cBrushTest, ACloneEqualsItsSourceUntilASettingDiffers) {
    MakeBrush({14.0, 40, 70, 1, 30.0, kConnectionPressure});
    Params().Angle = 30;
    cTool* clone = mBrush->Clone(mBrush);
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<cBrushTool*>(clone);
    EXPECT_TRUE(mBrush->Equals(mBrush, clone));
    EXPECT_DOUBLE_EQ(copy->brush.spacing, 14.0 * 0.3);
    // The clone has connections of its own. If the pointer were shared, the channel change below
    // would alter both brushes and Equals could not tell them apart.
    EXPECT_NE(copy->brush.ConSize, Params().ConSize);
    // The id differs although Equals holds, so the id takes no part in the comparison.
    EXPECT_NE(copy->uid, mBrush->uid);
    copy->brush.ConSize->SetChannel(kConnectionTilt);
    EXPECT_FALSE(mBrush->Equals(mBrush, clone));
    // The channel is put back first, so that the opacity alone decides the next comparison.
    copy->brush.ConSize->SetChannel(kConnectionPressure);
    copy->brush.Opacity = 71;
    EXPECT_FALSE(mBrush->Equals(mBrush, clone));
    clone->Free(clone, 0);

    char label[16];
    EXPECT_EQ(mBrush->GetLabel(mBrush, label, sizeof label), 1);
    EXPECT_STREQ(label, "14.0");
    tMaskHolder icon(mBrush->GetDabMask(mBrush));
    ASSERT_TRUE(icon);
    // At the brush's power of 40 the centre would be near 0.4 * 65535 = 26214, so passing 60000
    // shows that the icon ignores the power.
    EXPECT_GT(icon->Row(icon->mHeight / 2)[icon->mWidth / 2], 60000) << "full strength, whatever the power";
}

TEST_F(cBrushTest, ResetDefaultsRestoresEverySettingAndTheDefaultMode) {
    MakeBrush({14.0, 40, 70, 1, 30.0, kConnectionPressure});
    Params().Radius = 50.0;
    Params().Power = 9;
    Params().Opacity = 10;
    Params().Dry = 1;
    Params().Aspect = 20;
    Params().Angle = 45;
    Params().StepOn = 0;
    Params().StepVal = 80.0;
    Params().ConSize->SetChannel(kConnectionTilt);
    Params().ConSize->mInverted = 1;
    Params().ConPower->SetChannel(-kConnectionPressure);
    Params().profile->AddPoint(0.5, 0.9);
    mBrush->usesGradient = 1;
    mBrush->drawingMode = 4;
    CallLog().clear();
    cBrushTool* reference = nullptr;
    {
        const cWString name(u"Brush");
        cBrushDefaults defaults;
        defaults.radius = 14.0;
        defaults.power = 40;
        defaults.opacity = 70;
        defaults.stepVal = 30.0;
        defaults.sizeChannel = kConnectionPressure;
        // The reference is built from the same defaults as the brush under test, because Equals
        // compares two brushes and not a brush with its defaults.
        reference = NewBrushTool(nullptr, name, defaults, {&name, &name, &name, &name}, &mWalkCarried);
        ASSERT_NE(reference, nullptr);
    }

    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    EXPECT_TRUE(mBrush->Equals(mBrush, reference));
    // Spacing, table and size factor are derived from the settings, so a reset has to recompute
    // them. Restoring the settings alone would leave values from the radius of 50 and the opacity
    // of 10.
    EXPECT_DOUBLE_EQ(Params().spacing, 14.0 * 0.3);
    EXPECT_EQ(Params().opacityTable[255], 255 * 70 / 100);
    EXPECT_EQ(Params().sizeFactor, 1.0);
    EXPECT_EQ(mBrush->drawingMode, 0u);
    reference->Free(reference, 0);
}

} // namespace

namespace {

// blend255 of the span kernels: from a toward b by w / 255, rounded.
uint8_t Blend255(int32_t a, int32_t b, int32_t w) {
    // Adding 128 and folding in d >> 8 divides by 255 with rounding and no division. From 200 to
    // 100 at 128: d = -12672, the sum is -12722, shifted it is -50, giving 150. A weight of 0
    // returns a and a weight of 255 returns exactly b.
    const int32_t d = w * (b - a) + 128;
    return uint8_t(a + ((d + (d >> 8)) >> 8));
}

TEST_F(cBrushTest, AStrokeWithTheGradientPaintsEachPixelInTheRampColourOfItsNeighbourhood) {
    // A ramp whose entries all differ: blue rises, green falls.
    cRGBAPixel ramp[256];
    for (int32_t i = 0; i < 256; ++i) {
        ramp[i] = cRGBAPixel{uint8_t(i), uint8_t(255 - i), 128, 255};
        // The gradient table has another element type, so the 4 bytes of a pixel are copied as
        // they stand.
        std::memcpy(&mNeighbours.gradientValues[i], &ramp[i], 4);
    }
    MakeBrush({10.0, 60, 80, 1, 25.0});
    mBrush->usesGradient = 1;
    // The rebind hands the gradient's table to the context, and the kernels get it as their ramp.
    ToolContextChanged(kContextGradient);
    ASSERT_EQ(Context().gradientValues, mNeighbours.gradientValues);
    // The ramp must be the very table and not a copy, so the addresses are compared.
    ASSERT_EQ(static_cast<const void*>(Context().GetSpanContext().mRamp),
              static_cast<const void*>(mNeighbours.gradientValues));
    Stroke({Sample(60.5, 60.5), Sample(120.5, 90.5)});

    const cMask16Block& coverage = *Context().coverage;
    const int32_t width = Context().width;
    const int32_t height = Context().height;
    int32_t painted = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            auto at = [&coverage](int32_t cx, int32_t cy) { return int32_t(coverage.Row(cy)[cx]); };
            const int32_t c = at(x, y);
            // The largest coverage of the pixel and its four neighbours; at the edges the row stands for itself.
            int32_t m = std::max({c, at(x, y > 0 ? y - 1 : y), at(x, y < height - 1 ? y + 1 : y)});
            // Beyond the left and right edges the neighbour counts as 0. The pixel's own coverage
            // is already in m, so this gives the same maximum as repeating the pixel.
            m = std::max(m, x > 0 ? at(x - 1, y) : 0);
            m = std::max(m, x < width - 1 ? at(x + 1, y) : 0);
            // The colour comes from the neighbourhood's maximum, the weight below from the pixel's
            // own coverage. A maximum of 0x8000 picks entry 128, with blue 128 and green 127.
            const cRGBAPixel colour = ramp[m >> 8];
            const int32_t w = Params().opacityTable[c >> 8];
            const cRGBAPixel want{Blend255(mPaper.b, colour.b, w), Blend255(mPaper.g, colour.g, w),
                                  Blend255(mPaper.r, colour.r, w), Blend255(mPaper.a, colour.a, w)};
            ASSERT_EQ(Context().currentImage->Row(y)[x], want) << x << "," << y;
            painted += w != 0;
        }
    }
    // An untouched layer would pass the loop above, since a weight of 0 expects paper. The count
    // proves that the stroke painted.
    EXPECT_GT(painted, 500);
}

// A textured patch of the backup around the source point; the rest is paper.
cRGBAPixel Patch(int32_t x, int32_t y) {
    // Red runs from 20 to 72, so no patch pixel can equal the ground's 100 and the test can tell
    // the two apart. At (40, 40) the pixel is blue 81, green 54, red 30.
    return cRGBAPixel{uint8_t(30 + x * 13 % 67), uint8_t(40 + y * 11 % 71), uint8_t(20 + (x * y) % 53), 255};
}

TEST_F(cBrushTest, AStrokeInTheHealingModeClonesTheSourceAndHealsItsBoxWhenItEnds) {
    constexpr int32_t kSourceX = 40;
    constexpr int32_t kSourceY = 40;
    // Around the patch a ground of its own, so that the healed pixels differ from the clone.
    constexpr cRGBAPixel kGround{100, 100, 100, 255};
    // Both images get the same pixels, because the backup is what gets cloned and composed over
    // while the current image is what the stroke leaves untouched elsewhere.
    for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
        for (int32_t y = kSourceY - 16; y <= kSourceY + 16; ++y) {
            std::fill_n(image->Row(y) + kSourceX - 16, 33, kGround);
        }
        for (int32_t y = kSourceY - 3; y <= kSourceY + 3; ++y) {
            for (int32_t x = kSourceX - 3; x <= kSourceX + 3; ++x) {
                image->Row(y)[x] = Patch(x, y);
            }
        }
    }
    // The commit at the end overwrites the backup, so the expected values need a copy taken before
    // the stroke.
    const std::unique_ptr<cRGBABlock> kept(cRGBABlock::Clone(Context().backupImage));
    ASSERT_NE(kept, nullptr);
    const cRGBABlock& before = *kept;
    MakeBrush({8.0, 100, 100, 1, 25.0});
    mBrush->drawingMode = kBrushHealingMode;
    // Writing the drawing mode directly does not reach the context, so its kernel is set here to
    // match. The source point must also be set before BeginStroke, which fixes the offset.
    Context().spanKernel = GetToolSpanKernel(int32_t(kBrushHealingMode));
    SetHealingSourcePoint(kSourceX, kSourceY);

    // The stroke starts at (150, 100): the offset is (110, 60), and the clone shows the patch at once.
    const cPenEvent at = Sample(150.5, 100.5);
    mBrush->BeginStroke(&Context(), at, 0);
    EXPECT_EQ(GetHealingOffsetX(), 110);
    EXPECT_EQ(GetHealingOffsetY(), 60);
    mBrush->Dab(&Context(), at, kToolDabFirst);
    Context().FlushDirtyRect();
    // Each pixel moves from the backup toward the source pixel at the offset by its weight.
    int32_t cloned = 0;
    for (int32_t y = 0; y < Context().height; ++y) {
        for (int32_t x = 0; x < Context().width; ++x) {
            const int32_t c = Context().coverage->Row(y)[x];
            const cRGBAPixel s = before.Row(y)[x];
            cRGBAPixel want = s;
            if (c != 0) {
                const int32_t w = Params().opacityTable[c >> 8];
                // The source is read only where there is coverage. That keeps the indices valid:
                // the dab lies around (150, 100), so the source pixels lie around (40, 40).
                const cRGBAPixel from = before.Row(y - 60)[x - 110];
                auto toward = [w](int32_t sk, int32_t ck) {
                    const int32_t t = w * (sk - ck) + 128;
                    return uint8_t(sk - ((t + (t >> 8)) >> 8));
                };
                want = w == 255 ? from
                                : cRGBAPixel{toward(s.b, from.b), toward(s.g, from.g), toward(s.r, from.r),
                                             toward(s.a, from.a)};
                // Counts pixels that took more than half of their colour from the patch, so that a
                // clone of nothing but flat ground cannot pass.
                cloned += from != kGround && w > 128;
            }
            ASSERT_EQ(Context().currentImage->Row(y)[x], want) << x << "," << y;
        }
    }
    EXPECT_GT(cloned, 20);

    // The end heals the stroke's box: the patch corrected by the difference of the surroundings, composed over the
    // paper by the coverage; then the stroke is committed.
    const cMask16Block* live = Context().coverage;
    // Ending the stroke clears the live coverage, so it is copied first. The rows are packed to
    // the mask's width whatever the block's own row spacing is.
    std::vector<uint16_t> coverage(size_t(live->mWidth) * size_t(live->mHeight));
    for (int32_t y = 0; y < live->mHeight; ++y) {
        std::copy_n(live->Row(y), live->mWidth, coverage.begin() + int64_t(y) * live->mWidth);
    }
    mBrush->EndStroke(&Context(), at, 0);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    int32_t healed = 0;
    for (int32_t y = 0; y < Context().height; ++y) {
        for (int32_t x = 0; x < Context().width; ++x) {
            const uint16_t m = coverage[size_t(y) * size_t(live->mWidth) + size_t(x)];
            const cRGBAPixel got = Context().currentImage->Row(y)[x];
            ASSERT_EQ(Context().backupImage->Row(y)[x], got) << "committed at " << x << "," << y;
            if (m == 0) {
                ASSERT_EQ(got, before.Row(y)[x]) << x << "," << y;
                continue;
            }
            const cRGBAPixel q = before.Row(y - 60)[x - 110];
            // Full coverage of 65535 comes out as 256, so the healed value passes unchanged
            // through the shift by 8 and the paper's share v becomes 0.
            const auto u = int32_t(float(m) * 0.0039063096046447754f);
            auto over = [u](int32_t h, int32_t p) {
                const int32_t v = 255 - ((255 * u) >> 8);
                const int32_t t = p * v + 128;
                return ((h * u) >> 8) + ((t + (t >> 8)) >> 8);
            };
            // The patch moved by the difference of the surroundings: the paper here, the ground at the source.
            auto heal = [](int32_t qk, int32_t pk, int32_t gk) { return std::clamp(pk + qk - gk, 0, 255); };
            const int32_t want[3] = {over(heal(q.b, mPaper.b, kGround.b), mPaper.b),
                                     over(heal(q.g, mPaper.g, kGround.g), mPaper.g),
                                     over(heal(q.r, mPaper.r, kGround.r), mPaper.r)};
            // The border means are truncated sums, so a healed pixel may come out a little under.
            ASSERT_TRUE(std::abs(got.b - want[0]) <= 3 && std::abs(got.g - want[1]) <= 3 &&
                        std::abs(got.r - want[2]) <= 3)
                << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " " << int(got.r) << ", want "
                << want[0] << " " << want[1] << " " << want[2];
            // Counts well-covered pixels that are far from the plain clone. Without it a stroke
            // that was cloned and never healed might go unnoticed where both values are close.
            healed += u > 128 && std::abs(got.r - q.r) > 20;
        }
    }
    EXPECT_GT(healed, 20);
    // The source point is kept outside the fixture, so it is put back for the tests that follow.
    SetHealingSourcePoint(0, 0);
}

} // namespace
