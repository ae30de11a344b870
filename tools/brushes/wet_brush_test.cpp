#include "tools/brushes/wet_brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "image/mask_block.h"
#include "tools/brushes/internal/brush_reference_model.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"

namespace {

using nBrushReference::cReferenceModel;
// The colour mode: the pixel moves from the paper towards the colour by the table's weight.
using nBrushReference::Mixed;
using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;

// The wet table written out: a rise to twice the opacity at 170, then a fall to 1.15 times it at 255.
int32_t WetEntry(int32_t i, int32_t opacity) {
    if (i < 170) {
        return int32_t(std::trunc(opacity * 0.011764705882352941 * i));
    }
    return int32_t(std::trunc((370 - i) * (opacity * 0.01)));
}

class cWetBrushTest : public nBrushTest::cBrushTest<cBrushTool, NewWetBrush> {
protected:
    // The coverage the dabs laid down is the model's within half a step of its high byte. The table is steeper than
    // the template's (up to 2 levels a step), so where the two coverages fall on either side of a step, the pixel is
    // taken from the table at the coverage the brush holds; everywhere else from the model's.
    void ExpectPaintedAsTheModelSays(const cReferenceModel& model) {
        const int32_t opacity = Params().Opacity;
        const cMask16Block& coverage = *Context().coverage;
        int32_t misses = 0;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const double held = coverage.Row(y)[x];
                if (std::abs(held - model.Coverage(x, y)) > 128.0 && ++misses <= 5) {
                    ADD_FAILURE() << "coverage at " << x << "," << y << ": " << held << ", want "
                                  << model.Coverage(x, y);
                }
            }
        }
        ExpectLayer([&](int32_t x, int32_t y) {
            const int32_t byte = model.CoverageByte(x, y);
            const int32_t heldByte = coverage.Row(y)[x] >> 8;
            return Mixed(mPaper, mNeighbours.aPen, WetEntry(std::abs(heldByte - byte) == 1 ? heldByte : byte, opacity));
        });
    }
};

TEST_F(cWetBrushTest, ANewOrResetWetBrushHasItsDefaults) {
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "new" : "reset");
        const cBrushParams& p = Params();
        EXPECT_EQ(p.Radius, 10.0);
        EXPECT_EQ(p.Power, 100);
        EXPECT_EQ(p.Opacity, 50);
        EXPECT_EQ(p.Dry, 0);
        EXPECT_EQ(p.Aspect, 100);
        EXPECT_EQ(p.Angle, 0);
        EXPECT_EQ(p.StepOn, 1);
        EXPECT_EQ(p.StepVal, 12.5);
        EXPECT_EQ(p.spacing, 1.25);
        for (const cConnection* c : {p.ConSize, p.ConPower, p.ConAspect, p.ConAngle}) {
            EXPECT_EQ(c->mChannel, kConnectionNone);
        }
        EXPECT_EQ(p.profile->PointCount(), 2) << "the straight profile";
        EXPECT_EQ(mBrush->usesGradient, 0);
        EXPECT_EQ(mBrush->drawingMode, 0u);
        EXPECT_EQ(mBrush->modeList, nullptr);
        EXPECT_EQ(p.opacityTable[170], 100);
        EXPECT_EQ(p.opacityTable[255], 57);
        // No rubber-band dabs: the framework's default slot and no live preview.
        cTool plain;
        InitToolBase(&plain);
        EXPECT_EQ(mBrush->PreviewDab, plain.PreviewDab);
        EXPECT_EQ(mBrush->hasLivePreview, 0);
        Parse(mBrush, u"size 7 power 90 opacity 20 aspect 30 angle 40 step 0 dry 1 gradient 1 cpower 10; mode 5 "
                      u"profile \"3 1 0 0 0 0.5 0.9 1 1 \"");
        EXPECT_EQ(Params().Opacity, 20);
        EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    }
}

// The table: rising as opacity x i / 85 in reals (one less where the product falls just below a whole number), the
// largest entry 2 x opacity at 170, falling to 1.15 x opacity at 255.
TEST_F(cWetBrushTest, TheWetTableRisesToTwiceTheOpacityAndFallsBack) {
    struct cCase {
        int32_t opacity;
        int32_t index;
        int32_t entry;
    };
    const cCase cases[] = {{100, 0, 0},     {100, 1, 1},     {100, 85, 100}, {100, 169, 198}, {100, 170, 200},
                           {100, 171, 199}, {100, 255, 115}, {50, 170, 100}, {50, 255, 57},   {15, 17, 2},
                           {29, 170, 57},   {1, 255, 1},     {1, 100, 1}};
    for (const cCase& c : cases) {
        uint8_t table[256];
        FillWetOpacityTable(table, c.opacity);
        EXPECT_EQ(table[c.index], c.entry) << c.opacity << " at " << c.index;
    }
    for (const int32_t opacity : {1, 29, 50, 77, 100}) {
        uint8_t table[256];
        FillWetOpacityTable(table, opacity);
        for (int32_t i = 0; i < 256; ++i) {
            EXPECT_EQ(table[i], WetEntry(i, opacity)) << opacity << " at " << i;
        }
    }
    // Every road that changes the opacity refills the brush's table: script, clone, preset.
    Parse(mBrush, u"opacity 100");
    EXPECT_EQ(Params().opacityTable[170], 200);
    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<cBrushTool*>(copy)->brush.opacityTable[255], 115);
    copy->Free(copy, 0);
}

// Strokes paint the layer as the formulas say, for sizes and pen pressures (here the pressure drives the strength,
// and in one row the size too).
TEST_F(cWetBrushTest, StrokesPaintTheLayerAsTheFormulasSay) {
    struct cPressure {
        const char* name;
        std::vector<double> values;
    };
    const std::vector<cPressure> pressures = {
        {"light", {0.3, 0.3, 0.3}}, {"full", {1.0, 1.0, 1.0}}, {"rising", {0.2, 0.6, 1.0}}};
    struct cSize {
        double radius;
        int32_t power;
        int32_t opacity;
        bool sizeOnPressure;
    };
    const cSize sizes[] = {{3.0, 100, 100, false}, {12.0, 60, 50, true}, {30.0, 80, 29, false}};
    for (const cPressure& pressure : pressures) {
        for (const cSize& size : sizes) {
            SCOPED_TRACE(testing::Message() << pressure.name << " pressure, radius " << size.radius);
            Restart();
            Parse(mBrush,
                  cWString::Format(u"size %f power %d opacity %d cpower 10;", size.radius, size.power, size.opacity)
                      .Text());
            if (size.sizeOnPressure) {
                Parse(mBrush, u"csize 10;");
            }
            const std::vector<cPenEvent> samples = {Sample(40.5, 60.5, pressure.values[0]),
                                                    Sample(150.3, 120.8, pressure.values[1]),
                                                    Sample(260.5, 100.5, pressure.values[2])};
            cReferenceModel model(*mBrush, Context().width, Context().height);
            model.Walk(samples);
            Stroke(samples);
            ExpectPaintedAsTheModelSays(model);
            EXPECT_NE(Layer(150, 121), mPaper);
        }
    }
}

// The wet brush reads the pixels under its coverage, and only inside the image: strokes along the edges, across the
// corners and wholly outside paint what the formulas say and read nothing beyond the image (the sanitizer watches);
// the hover preview at and beyond the corners restores the image it covered.
TEST_F(cWetBrushTest, StrokesAlongAndBeyondTheEdgesReadOnlyTheImage) {
    struct cCase {
        const char* name;
        std::vector<cPenEvent> samples;
    };
    const cCase cases[] = {
        {"along the top edge, from outside to outside", {Sample(-40.5, 0.5), Sample(360.5, 0.5)}},
        {"along the left edge", {Sample(0.0, -30.0), Sample(0.0, 290.0)}},
        {"along the right edge", {Sample(319.5, 10.5), Sample(319.9, 250.5)}},
        {"along the bottom edge", {Sample(10.5, 255.9), Sample(310.5, 255.5)}},
        {"across the top left corner", {Sample(-25.0, 20.0), Sample(20.0, -25.0)}},
        {"out over the bottom right corner", {Sample(300.5, 240.5), Sample(345.5, 285.5)}},
        {"wholly outside", {Sample(-80.5, -60.5), Sample(-40.5, -30.5), Sample(400.5, -40.5)}},
        {"a single dab half outside", {Sample(-6.5, 128.5)}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Parse(mBrush, u"size 14 opacity 100");
        cReferenceModel model(*mBrush, Context().width, Context().height);
        if (c.samples.size() == 1) {
            model.Dab(c.samples[0]);
        } else {
            model.Walk(c.samples);
        }
        Stroke(c.samples);
        ExpectPaintedAsTheModelSays(model);
    }
    // The hover preview stamps and takes back its dab, also where the dab leaves the image.
    Restart();
    Context().tool = mBrush;
    for (const cPenEvent& at : {Sample(-5.5, -5.5), Sample(318.5, 254.5), Sample(-30.5, 300.5)}) {
        mBrush->Hover(&Context(), at, 0);
    }
    ExpectLayer([&](int32_t, int32_t) { return mPaper; });
}

// The hover preview keeps an aspect factor of 0 as 0, where the template's takes it as 1.
TEST_F(cWetBrushTest, TheHoverPreviewKeepsAZeroAspect) {
    Parse(mBrush, u"caspect 10;");
    Context().tool = mBrush;
    const cPenEvent lifted = Sample(100.5, 100.5, 0.0);
    ASSERT_EQ(Params().ConAspect->Evaluate(lifted), 0.0);
    mBrush->Hover(&Context(), lifted, 0);
    EXPECT_EQ(Params().aspectFactor, 0.0);
    BrushShowDabPreview(&Context(), lifted, 0);
    EXPECT_EQ(Params().aspectFactor, 1.0);
    ExpectLayer([&](int32_t, int32_t) { return mPaper; });
}

// The Dab slot reads the size first: a size of 0 places nothing, even for a first dab, and keeps the last sample.
TEST_F(cWetBrushTest, ADabOfSizeZeroKeepsTheLastSample) {
    Parse(mBrush, u"csize 10;");
    Context().tool = mBrush;
    mBrush->BeginStroke(&Context(), Sample(10.5, 10.5), 0);
    mBrush->Dab(&Context(), Sample(100.5, 100.5, 0.0), kToolDabFirst);
    EXPECT_EQ(Params().lastSample.x, 10.5);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    // A gated dab then measures from the sample before.
    mBrush->Dab(&Context(), Sample(10.8, 10.5, 1.0), 0);
    EXPECT_EQ(Params().strokeBoxValid, 0) << "0.3 pixels is below the spacing";
    mBrush->Dab(&Context(), Sample(100.5, 100.5, 1.0), kToolDabFirst);
    EXPECT_EQ(Params().lastSample.x, 100.5);
    EXPECT_EQ(Params().strokeBoxValid, 1);
}

TEST_F(cWetBrushTest, ScriptArgumentsAnswerTheFormerValuesAndKeepTheLimits) {
    struct cCase {
        const char16_t* arguments;
        const char16_t* answer;
        double radius;
        int32_t opacity;
        int32_t gradient;
        uint8_t entry170;
    };
    const cCase cases[] = {
        {u"12.5", u"size 10.00 ", 12.5, 50, 0, 100},
        {u"150", u"size 10.00 ", 100.0, 50, 0, 100},
        {u"size 2e7 opacity 250", u"size 10.000000 opacity 50 ", 1000000.0, 100, 0, 200},
        {u"size 0 opacity 0", u"size 10.000000 opacity 50 ", 1.0, 1, 0, 2},
        {u"grad 1 opacity 29", u"gradient 0 opacity 50 ", 10.0, 29, 1, 57},
    };
    ExpectScriptCasesAfterReset(mBrush, cases,
                                [](const cBrushTool& brush, const cCase& c, const std::u16string& answer) {
                                    EXPECT_EQ(answer, c.answer);
                                    EXPECT_EQ(brush.brush.Radius, c.radius);
                                    EXPECT_EQ(brush.brush.Opacity, c.opacity);
                                    EXPECT_EQ(brush.usesGradient, c.gradient);
                                    EXPECT_EQ(brush.brush.opacityTable[170], c.entry170);
                                });
}

// "backup" lists the settings with the gradient and ends with the profile; the line restores the brush.
TEST_F(cWetBrushTest, TheBackupLineRestoresTheWetBrush) {
    const char16_t* settings = u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 gradient 1 "
                               u"csize 11; cpower 10; profile \"3 1 0 0 0 0.5 0.9 1 1 \" mode 4";
    Parse(mBrush, settings);
    const std::u16string line = Str(Parse(mBrush, u"backup"));
    const std::u16string head = u"cv_wetbrush mode \"4\" size 42.500000 power 55 opacity 66 aspect 77 angle -15 "
                                u"step 20.000000 dry 1 gradient 1 csize \"" +
                                Str(Params().ConSize->ToText()) + u"\" caspect \"";
    EXPECT_EQ(line.substr(0, head.size()), head);
    const std::u16string tail = u"\" cpower \"" + Str(Params().ConPower->ToText()) + u"\" profile \"" +
                                Str(Params().profile->ToString()) + u"\" ";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

    cBrushTool* copy = NewWetBrush(nullptr);
    ASSERT_NE(copy, nullptr);
    Parse(copy, line.substr(std::u16string(u"cv_wetbrush ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    EXPECT_EQ(copy->brush.opacityTable[170], 132);
    Free(copy);
}

// A preset holds the airbrush's keys, "Gradient" among them; read back it gives an equal brush whose spacing keeps
// its fraction.
TEST_F(cWetBrushTest, APresetReadBackGivesAnEqualWetBrush) {
    Parse(mBrush, u"size 33.33 power 45 opacity 60 dry 1 angle -20 aspect 70 step 33 gradient 1 csize 3; mode 5");
    nBrushTest::cPresetFile file(u"Tool 3");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Gradient"), u"1");
    ExpectReadBackEqual(file, [&](cBrushTool& copy) {
        EXPECT_DOUBLE_EQ(copy.brush.spacing, 33.33 * 33.0 * 0.01);
        EXPECT_EQ(copy.brush.opacityTable[170], 120);
    });
}

// Preset values are taken as they stand, yet the table is built from the opacity within 0 to 100, so that no entry
// leaves the byte range, and strokes with such values paint within the image.
TEST_F(cWetBrushTest, OutOfRangePresetValuesPaintSafely) {
    struct cCase {
        const char16_t* key;
        const char16_t* value;
        int32_t tableOpacity; // the opacity whose table the brush holds
    };
    const cCase cases[] = {{u"Opacity", u"250", 100}, {u"Opacity", u"128", 100}, {u"Opacity", u"-3", 1},
                           {u"Radius", u"1e300", 50}, {u"Radius", u"-5", 50},    {u"StepVal", u"-40", 50},
                           {u"Mode", u"9999", 50},    {u"Power", u"1000", 50}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.key) + " = " + Narrow(c.value));
        Restart();
        nBrushTest::cPresetFile file(u"Tool 3");
        file.Set(c.key, c.value);
        file.Load(mBrush);
        for (int32_t i = 0; i < 256; ++i) {
            EXPECT_EQ(Params().opacityTable[i], WetEntry(i, c.tableOpacity)) << i;
        }
        if (Params().Radius < 1000.0) {
            Stroke({Sample(-20.5, 10.5), Sample(100.5, 100.5), Sample(340.5, 270.5)});
        }
        EXPECT_EQ(Layer(300, 10), mPaper);
    }
}

} // namespace
