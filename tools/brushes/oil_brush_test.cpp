#include "tools/brushes/oil_brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/undo.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/internal/oil_reference_model.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"

namespace {

using nOilReference::cOilModel;

using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;

constexpr uint32_t kFirstButton = 1;
constexpr uint32_t kSecondButton = 2;

// An oil brush on a real clip whose layer is paper coloured; the brush is the context's tool.
class cOilBrushTest : public nBrushTest::cBrushTest<cOilBrushTool, NewOilBrush> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        Context().tool = mBrush;
        // The tables follow the context's pen colour.
        mBrush->ContextChanged(&Context(), kContextGeneral);
    }

    // Every pixel of the layer within one step of the model's; the heights equal.
    void ExpectPainted(cOilModel& model, bool erased = false) {
        int32_t heightFailures = 0;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const int32_t height = Context().coverage->Row(y)[x];
                if (height != model.Height(x, y) && ++heightFailures <= 3) {
                    ADD_FAILURE() << "height " << x << "," << y << ": got " << height << ", want "
                                  << model.Height(x, y);
                }
            }
        }
        ExpectLayer([&](int32_t x, int32_t y) {
            return erased ? model.ErasedPixel(x, y, mPaper) : model.Pixel(x, y, mNeighbours.aPen, mPaper);
        });
    }
};

void ExpectOilDefaults(const cOilBrushTool& brush) {
    const cBrushParams& p = brush.brush;
    EXPECT_EQ(p.Radius, 30.0);
    EXPECT_EQ(p.Power, 50);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(brush.oil.Light, 40.0);
    EXPECT_EQ(brush.oil.Grain, 2);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.Aspect, 100);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConAspect->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConAngle->mChannel, kConnectionNone);
    EXPECT_EQ(brush.drawingMode, 0u);
    EXPECT_EQ(brush.usesGradient, 0);
    EXPECT_EQ(brush.hasLivePreview, 1);
    // The straight profile.
    ASSERT_EQ(p.profile->PointCount(), 2);
    EXPECT_EQ(p.profile->GetPoint(0).x, 0.0);
    EXPECT_EQ(p.profile->GetPoint(1).y, 1.0);
}

TEST_F(cOilBrushTest, ANewAndAResetOilBrushHaveTheDefaultsAndTheirOwnModeLists) {
    ExpectOilDefaults(*mBrush);
    // The mask is at full strength: power is applied by the dab.
    ASSERT_NE(Params().mask, nullptr);
    EXPECT_EQ(Params().mask->mWidth / 2, Params().maskCentreX);

    const auto* menu = static_cast<const cAIMenuItem*>(mBrush->modeList);
    const auto* names = static_cast<const cAIMenuItem*>(mBrush->modeList2);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(names, nullptr);
    const int32_t codes[] = {0, 2, 6};
    const char16_t* scriptNames[] = {u"color", u"behind", u"erase"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(menu[i].id, codes[i]);
        EXPECT_EQ(names[i].id, codes[i]);
        EXPECT_EQ(Str(*names[i].label), scriptNames[i]);
        EXPECT_EQ(std::string(menu[i].actionName), "Drawing Mode " + std::to_string(i + 1));
    }
    EXPECT_EQ(menu[3].label, nullptr);
    EXPECT_EQ(names[3].label, nullptr);

    Parse(mBrush, u"size 7 power 90 opacity 20 light 300 grain 0 aspect 30 angle 40 step 5 dry 1 csize 0 "
                  u"profile \"3 1 0 0 0 0.5 0.9 1 1 \"");
    EXPECT_EQ(mBrush->oil.Light, 300.0);
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    ExpectOilDefaults(*mBrush);
    EXPECT_EQ(Params().opacityTable[255], 255);
}

// The tables for a colour: the ramp rises over 25 steps to the opacity; the palette lightens the colour up to
// Light x 2.55 at entry 0 and darkens it as far at entry 511, the colour itself at 255 and 256.
TEST_F(cOilBrushTest, ColourTablesFollowOpacityAndLight) {
    struct cCase {
        int32_t opacity;
        double light;
        cRGBAPixel colour;
        uint8_t ramp12, ramp24, ramp25;
        cRGBAPixel first, last;
    };
    const cCase cases[] = {
        {100, 40.0, {100, 50, 200, 255}, 122, 244, 255, {202, 152, 255, 255}, {0, 0, 98, 255}},
        {99, 40.0, {100, 50, 200, 255}, 12 * 252 / 25, 24 * 252 / 25, 252, {202, 152, 255, 255}, {0, 0, 98, 255}},
        {50, 1.0, {100, 50, 200, 255}, 12 * 127 / 25, 24 * 127 / 25, 127, {102, 52, 202, 255}, {98, 48, 198, 255}},
        {1, 500.0, {100, 50, 200, 255}, 0, 1, 2, {255, 255, 255, 255}, {0, 0, 0, 255}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " / " << c.light);
        Params().Opacity = c.opacity;
        mBrush->oil.Light = c.light;
        BuildOilColorTables(mBrush, c.colour);
        EXPECT_EQ(Params().opacityTable[0], 0);
        EXPECT_EQ(Params().opacityTable[12], c.ramp12);
        EXPECT_EQ(Params().opacityTable[24], c.ramp24);
        EXPECT_EQ(Params().opacityTable[25], c.ramp25);
        EXPECT_EQ(Params().opacityTable[255], c.ramp25);
        const cRGBAPixel* palette = mBrush->oil.lightPalette;
        EXPECT_EQ(palette[0], c.first);
        EXPECT_EQ(palette[255], c.colour);
        EXPECT_EQ(palette[256], c.colour);
        EXPECT_EQ(palette[511], c.last);
    }
}

// Strokes of every dab kind at two pressures and two sizes paint the heights of the formulas exactly and the pixels
// within one step: the bristles come from the brush's seed, so the model's bristles are the brush's.
TEST_F(cOilBrushTest, StrokesPaintTheLayerAsTheFormulasSay) {
    int32_t changed = 0;
    for (int32_t grain = 0; grain < kOilGrainCount; ++grain) {
        for (const double pressure : {0.4, 1.0}) {
            for (const double radius : {6.0, 17.5}) {
                SCOPED_TRACE(testing::Message()
                             << "grain " << grain << " pressure " << pressure << " radius " << radius);
                Restart();
                Parse(mBrush, (u"size " + std::u16string(cWString::Format(u"%f", radius).View()) +
                               u" power 80 cpower 10; grain " + std::u16string(cWString::Format(u"%d", grain).View()))
                                  .c_str());
                ASSERT_EQ(mBrush->oil.Grain, grain);
                const std::vector<cPenEvent> samples = {
                    Sample(40.3, 60.7, pressure), Sample(95.6, 80.2, pressure * 0.7), Sample(150.1, 70.9, pressure)};
                cOilModel model(*mBrush, Context().width, Context().height);
                model.Walk(samples);
                Stroke(samples);
                ExpectPainted(model);
                changed += ChangedPixels();
            }
        }
    }
    // The strokes did paint: the comparison is not one of untouched paper.
    EXPECT_GT(changed, 5000);
}

// The edges: a stroke off the top left corner, the second button scraping, a dry erase, and the erase mode of the
// brush's own list, which composes through the ramp without shading.
TEST_F(cOilBrushTest, EdgesScrapingAndDryErasePaintAsTheFormulasSay) {
    struct cCase {
        const char* name;
        const char16_t* settings;
        std::vector<std::vector<cPenEvent>> strokes;
        bool erased;
        uint32_t mode = 0;
    };
    const std::vector<cCase> cases = {
        {"off the top left corner", u"size 12 power 100", {{Sample(-6.3, -4.6), Sample(20.5, 15.2)}}, false},
        {"off the bottom right corner",
         u"size 9 grain 1",
         {{Sample(300.4, 240.3, 0.8), Sample(325.0, 262.7, 0.8)}},
         false},
        {"scraped by the second button",
         u"size 10 power 100 grain 0",
         {{Sample(60.5, 60.5), Sample(140.5, 60.5)},
          {Sample(80.5, 62.5, 1.0, kFirstButton | kSecondButton),
           Sample(120.5, 62.5, 1.0, kFirstButton | kSecondButton)}},
         false},
        {"a dry stroke begun with the second button erases",
         u"size 10 power 100 dry 1 grain 0",
         {{Sample(60.5, 60.5, 1.0, kFirstButton | kSecondButton),
           Sample(140.5, 70.5, 1.0, kFirstButton | kSecondButton)}},
         true},
        {"aspect and angle on the pen's pressure",
         u"size 12 aspect 40 angle 30 csize 0; caspect 10; cangle 10; grain 3",
         {{Sample(40.5, 150.5, 0.3), Sample(120.5, 170.5, 0.9), Sample(200.5, 150.5, 0.5)}},
         false},
        {"the erase mode", u"size 10 power 100 grain 2", {{Sample(60.5, 60.5), Sample(140.5, 70.5)}}, true, 6},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Parse(mBrush, c.settings);
        mBrush->drawingMode = c.mode;
        mBrush->ContextChanged(&Context(), kContextGeneral);
        cOilModel model(*mBrush, Context().width, Context().height);
        for (const std::vector<cPenEvent>& stroke : c.strokes) {
            model.Walk(stroke, c.erased && c.mode == 0);
            Paint(stroke);
            Context().FlushDirtyRect();
            if (c.erased) {
                // Dry: the end of the stroke clears the heights; compare before it.
                ExpectPainted(model, true);
            }
            mBrush->EndStroke(&Context(), stroke.back(), 0);
        }
        if (!c.erased) {
            ExpectPainted(model);
        }
        EXPECT_GT(ChangedPixels(), 50);
    }
}

// Dabs that place nothing: a size of 0 (no stroke box either), a power of 0, and a pressure so light that no entry of
// the response table is positive.
TEST_F(cOilBrushTest, DabsOfNoSizeNoPowerOrTheLightestPressurePlaceNoPaint) {
    struct cCase {
        const char* name;
        const char16_t* settings;
        double pressure;
        bool box;
    };
    const cCase cases[] = {
        {"size 0", u"power 100", 0.0, false},
        {"power 0", u"cpower 10;", 1.0, true},
        {"pressure 1/256", u"power 100 csize 0; cpower 10;", 1.0 / 256.0, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Parse(mBrush, c.settings);
        if (std::string(c.name) == "power 0") {
            Params().Power = 0;
        }
        const cPenEvent sample = Sample(100.5, 100.5, c.pressure);
        mBrush->BeginStroke(&Context(), sample, 0);
        mBrush->Dab(&Context(), sample, kToolDabFirst);
        EXPECT_EQ(Params().strokeBoxValid, c.box ? 1 : 0);
        int32_t painted = 0;
        for (int32_t y = 60; y < 140; ++y) {
            for (int32_t x = 60; x < 140; ++x) {
                painted += Context().coverage->Row(y)[x] != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(painted, 0);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), sample, 0);
        EXPECT_EQ(ChangedPixels(), 0);
    }
}

// Without Dry a second stroke piles on the first; with Dry the end of each stroke commits it and clears its height.
TEST_F(cOilBrushTest, DryPaintIsClearedAtTheEndOfEveryStroke) {
    const std::vector<cPenEvent> stroke = {Sample(60.5, 60.5), Sample(120.5, 60.5)};
    Parse(mBrush, u"size 8 power 100");
    Stroke(stroke);
    const int32_t once = Context().coverage->Row(60)[90];
    EXPECT_GT(once, 0);
    Stroke(stroke);
    EXPECT_GT(Context().coverage->Row(60)[90], once);

    Parse(mBrush, u"dry 1");
    Stroke(stroke);
    EXPECT_EQ(Context().coverage->Row(60)[90], 0);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    // The committed colour stays.
    EXPECT_NE(Context().currentImage->Row(60)[90], mPaper);
    EXPECT_EQ(Context().backupImage->Row(60)[90], Context().currentImage->Row(60)[90]);
}

// A stroke through the freehand line is one undo step that gives the layer back bit for bit.
TEST_F(cOilBrushTest, OneUndoRestoresTheLayerExactly) {
    ResetFreehandLineShape();
    cShape* shape = SelectFreehandLineShape();
    ASSERT_NE(shape, nullptr);
    shape->paintContext = &Context();
    Parse(mBrush, u"size 14 power 100 grain 1");
    // The paper becomes the layer's content first, an undo step of its own.
    StoreLayer();
    ExpectOneUndoRestoresTheLayer([&] {
        for (cPenEvent sample : {Sample(30.5, 40.5, 0.6), Sample(90.5, 60.5, 0.9), Sample(150.5, 50.5, 1.0),
                                 Sample(150.5, 50.5, 1.0, 0)}) {
            shape->PenEvent(shape, sample);
        }
        Context().FlushDirtyRect();
        EXPECT_GT(ChangedPixels(), 500);
    });
}

// The script arguments, each case from a fresh brush: the answer tells the values before the change, and every value
// is held to its limits.
TEST_F(cOilBrushTest, ScriptArgumentsAnswerAndStayWithinTheirLimits) {
    struct cWant {
        double radius = 30.0;
        int32_t power = 50;
        int32_t opacity = 100;
        double light = 40.0;
        int32_t grain = 2;
        int32_t aspect = 100;
        int32_t angle = 0;
        int32_t stepOn = 0;
        double stepVal = 12.5;
        int32_t dry = 0;
    };
    const auto with = nBrushTest::With<cWant>;
    using cCase = nBrushTest::cScriptCase<cWant>;
    const cCase cases[] = {
        {u"12", u"r 30.00 ", with([](cWant& w) { w.radius = 12.0; })},
        // The whole leading number is the radius, so the pair after it is still read.
        {u"12.5 power 40", u"r 30.00 power 50 ", with([](cWant& w) {
             w.radius = 12.5;
             w.power = 40;
         })},
        {u"250", u"r 30.00 ", with([](cWant& w) { w.radius = 100.0; })},
        {u"0.2", u"r 30.00 ", with([](cWant& w) { w.radius = 1.0; })},
        {u"size 2e7", u"size 30.000000 ", with([](cWant& w) { w.radius = 1000000.0; })},
        {u"size -4", u"size 30.000000 ", with([](cWant& w) { w.radius = 1.0; })},
        {u"POWER 0 opacity 250 aspect abc", u"power 50 opacity 100 aspect 100 ", with([](cWant& w) {
             w.power = 1;
             w.aspect = 1;
         })},
        {u"power 300 opacity -5", u"power 50 opacity 100 ", with([](cWant& w) {
             w.power = 100;
             w.opacity = 1;
         })},
        {u"light 0 grain 9", u"light 40.000000 grain 2 ", with([](cWant& w) {
             w.light = 1.0;
             w.grain = 3;
         })},
        {u"lights 1e9 grai -3", u"light 40.000000 grain 2 ", with([](cWant& w) {
             w.light = 500.0;
             w.grain = 0;
         })},
        {u"angle -30", u"angle 0 ", with([](cWant& w) { w.angle = -30; })},
        {u"angle 725", u"angle 0 ", with([](cWant& w) { w.angle = 5; })},
        {u"step 20", u"step 0.000000 ", with([](cWant& w) {
             w.stepOn = 1;
             w.stepVal = 20.0;
         })},
        {u"step -3", u"step 0.000000 ", with([](cWant& w) {
             w.stepOn = 1;
             w.stepVal = 0.0;
         })},
        {u"dry 7", u"dry 0 ", with([](cWant& w) { w.dry = 1; })},
        // reset swallows grain as its value; 1 is then a key without a value.
        {u"power 70 reset grain 1", u"power 50 ", with([](cWant&) {})},
        {u"gradient 1 unknown 5", u"", with([](cWant&) {})},
        {u"backup now", u"", with([](cWant&) {})},
    };
    ExpectScriptCases(cases, [](const cOilBrushTool& brush, const cCase& c, const std::u16string& answer) {
        const cBrushParams& p = brush.brush;
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(p.Radius, c.want.radius);
        EXPECT_EQ(p.Power, c.want.power);
        EXPECT_EQ(p.Opacity, c.want.opacity);
        EXPECT_EQ(brush.oil.Light, c.want.light);
        EXPECT_EQ(brush.oil.Grain, c.want.grain);
        EXPECT_EQ(p.Aspect, c.want.aspect);
        EXPECT_EQ(p.Angle, c.want.angle);
        EXPECT_EQ(p.StepOn, c.want.stepOn);
        EXPECT_EQ(p.StepVal, c.want.stepVal);
        EXPECT_EQ(p.Dry, c.want.dry);
        EXPECT_EQ(brush.usesGradient, 0);
        EXPECT_DOUBLE_EQ(p.spacing, c.want.stepOn * c.want.stepVal * c.want.radius * 0.01);
        if (c.want.radius <= 1000.0) {
            ASSERT_NE(p.mask, nullptr);
        }
    });
}

// Opacity and light take effect on the pending height at once: the stroke is recomposed with the new tables.
TEST_F(cOilBrushTest, OpacityAndLightFromTheScriptRecomposeThePendingPaint) {
    Parse(mBrush, u"size 10 power 100");
    const std::vector<cPenEvent> stroke = {Sample(60.5, 60.5), Sample(120.5, 60.5)};
    Stroke(stroke);
    EXPECT_EQ(Params().opacityTable[255], 255);
    Parse(mBrush, u"opacity 40");
    EXPECT_EQ(Params().opacityTable[255], 40 * 255 / 100);
    // The context change committed the stroke and cleared its height.
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(60)[90], 0);
    Parse(mBrush, u"light 100");
    EXPECT_EQ(mBrush->oil.lightPalette[0].b, std::min(255, mNeighbours.aPen.b + int32_t(100 * 2.55)));
}

// "backup" answers a command line that gives a fresh brush every setting back; the mode is written by its name.
TEST_F(cOilBrushTest, TheBackupLineRestoresTheOilBrush) {
    RegisterToolFactory(kToolKindOilBrush, [] { return static_cast<cTool*>(NewOilBrush(nullptr)); });
    ActivateToolKind(kToolKindOilBrush, kActivateForced);
    auto* brush = static_cast<cOilBrushTool*>(GetCurrentTool());
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(GetToolKindNumber(brush), kToolKindOilBrush);

    EXPECT_EQ(Str(Parse(brush, u"mode behind")), u"mode \"color\" ");
    EXPECT_EQ(brush->drawingMode, 2u);
    EXPECT_EQ(Str(Parse(brush, u"mode 2")), u"mode \"behind\" ");
    EXPECT_EQ(brush->drawingMode, 6u);
    Parse(brush, u"mode shade");
    EXPECT_EQ(brush->drawingMode, 6u) << "not a mode of the oil brush";

    Parse(brush, u"size 42.5 power 55 opacity 66 light 120.5 grain 1 aspect 77 angle -15 step 20 dry 1 csize 11; "
                 u"cpower 10; profile \"3 1 0 0 0 0.5 0.9 1 1 \"");
    const std::u16string text = Str(Parse(brush, u"  BACKUP"));
    const std::u16string head = u"cv_oilbrush grain 1 mode \"erase\" size 42.500000 power 55 opacity 66 aspect 77 "
                                u"angle -15 step 20.000000 light 120.500000 dry 1 csize \"";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(u" profile \"3 "), std::u16string::npos);

    cOilBrushTool* copy = NewOilBrush(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(brush->Equals(brush, copy));
    Parse(copy, text.substr(std::u16string(u"cv_oilbrush ").size()).c_str());
    // The mode goes to the current tool, which the copy is not; the copy has no kind.
    copy->drawingMode = brush->drawingMode;
    copy->kind = brush->kind;
    EXPECT_TRUE(brush->Equals(brush, copy));
    Free(copy);

    Context().tool = &mTool;
    FreeToolKindTools();
    DestroyToolKinds();
    RegisterToolFactory(kToolKindOilBrush, nullptr);
}

// A preset section written by one oil brush and read by a fresh one gives an equal brush.
TEST_F(cOilBrushTest, APresetReadBackGivesAnEqualOilBrush) {
    Parse(mBrush, u"size 33.25 power 45 opacity 60 light 75.5 grain 3 dry 1 angle -20 aspect 70 step 33 csize 11 "
                  u"cpower 0; profile \"3 1 0 0 0.25 0.5 1 1 \"");
    mBrush->drawingMode = 2;
    nBrushTest::cPresetFile file(u"Tool 1");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Radius"), u"33.250000");
    EXPECT_EQ(file.Get(u"Grain"), u"3");
    EXPECT_EQ(file.Get(u"Light"), u"75.500000");
    EXPECT_EQ(file.Get(u"StepVal"), u"33.000000");
    EXPECT_EQ(file.Get(u"Mode"), u"2");
    EXPECT_FALSE(file.Has(u"Gradient"));

    ExpectReadBackEqual(file, [&](cOilBrushTool& copy) {
        EXPECT_DOUBLE_EQ(copy.brush.spacing, 33.25 * 0.33) << "the spacing keeps its fraction";
    });
}

// Values of a preset outside the limits are held to them before the brush uses them: no kind outside the four, no
// opacity that overflows the ramp, no radius or light outside their ranges.
TEST_F(cOilBrushTest, PresetValuesOutsideTheLimitsAreClamped) {
    using cCase = nBrushTest::cPresetCase<cOilBrushTool>;
    using tRead = decltype(cCase::read);
    using R = nBrushTest::cRead<cOilBrushTool>;
    const tRead grain = [](const cOilBrushTool& b) { return double(b.oil.Grain); };
    const tRead light = [](const cOilBrushTool& b) { return b.oil.Light; };
    const cCase cases[] = {
        {{u"Radius"}, {u"-5"}, R::Radius, 1.0},    {{u"Radius"}, {u"5e9"}, R::Radius, 1000000.0},
        {{u"Radius"}, {u"12.5"}, R::Radius, 12.5}, {{u"Power"}, {u"250"}, R::Power, 100.0},
        {{u"Power"}, {u"-7"}, R::Power, 0.0},      {{u"Opacity"}, {u"250"}, R::Opacity, 100.0},
        {{u"Opacity"}, {u"0"}, R::Opacity, 1.0},   {{u"Grain"}, {u"9"}, grain, 3.0},
        {{u"Grain"}, {u"-1"}, grain, 0.0},         {{u"Grain"}, {u"1"}, grain, 1.0},
        {{u"Light"}, {u"1e9"}, light, 500.0},      {{u"Light"}, {u"0"}, light, 1.0},
        {{u"Aspect"}, {u"0"}, R::Aspect, 1.0},     {{u"StepVal"}, {u"-3"}, R::StepVal, 0.0},
        {{u"Dry"}, {u"5"}, R::Dry, 1.0},           {{u"Other"}, {u"1"}, R::Radius, 30.0},
    };
    ExpectPresetCases(u"Tool 1", cases, [](cOilBrushTool& brush, const cCase& c) {
        EXPECT_EQ(c.read(brush), c.want);
        BuildOilColorTables(&brush, cRGBAPixel{0, 0, 0, 255});
        EXPECT_LE(brush.brush.opacityTable[255], 255);
    });
}

// A copy has equal settings and its own bristle seed; a changed profile draws a new seed.
TEST_F(cOilBrushTest, CopiesAndProfileChangesDrawNewBristleSeeds) {
    Parse(mBrush, u"size 20 grain 1 light 80");
    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    EXPECT_NE(static_cast<cOilBrushTool*>(copy)->oil.bristleSeed, mBrush->oil.bristleSeed);
    EXPECT_EQ(static_cast<cOilBrushTool*>(copy)->oil.Light, 80.0);
    Free(copy);

    const uint32_t seed = mBrush->oil.bristleSeed;
    Parse(mBrush, u"profile \"3 1 0 0 0.5 0.8 1 1 \"");
    EXPECT_NE(mBrush->oil.bristleSeed, seed);
    // The same seed gives the same bristles, another seed others.
    auto maskText = [this] {
        const cMask16Block& mask = *Params().mask;
        std::vector<uint16_t> samples;
        for (int32_t y = 0; y < mask.mHeight; ++y) {
            samples.insert(samples.end(), mask.Row(y), mask.Row(y) + mask.mWidth);
        }
        return samples;
    };
    const std::vector<uint16_t> first = maskText();
    ASSERT_TRUE(RebuildOilDabMask(mBrush, 1.0, 1.0, 1.0));
    EXPECT_EQ(maskText(), first);
    mBrush->oil.bristleSeed = seed;
    ASSERT_TRUE(RebuildOilDabMask(mBrush, 1.0, 1.0, 1.0));
    EXPECT_NE(maskText(), first);
}

// The hover preview shows the dab where the pen is and leaves the layer as it was; a size of 0 (no pressure on the
// size curve) shows nothing.
TEST_F(cOilBrushTest, TheHoverPreviewShowsNothingAtASizeOfZero) {
    Parse(mBrush, u"size 10");
    mBrush->Hover(&Context(), Sample(100.5, 100.5, 0.0), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    mBrush->Hover(&Context(), Sample(100.5, 100.5, 1.0), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackX, 101 - Params().maskCentreX);
    EXPECT_EQ(ChangedPixels(), 0);
}

// The mask the tool framework asks for is the current kind's at full strength and pixel aspect 1, the bristles from
// the brush's seed.
TEST_F(cOilBrushTest, TheDabMaskIsTheCurrentKindAtFullStrength) {
    for (const int32_t grain : {0, 3}) {
        SCOPED_TRACE(grain);
        mBrush->oil.Grain = grain;
        // Unturned: a whole turn of the angle factor widens the bristles' box by the sine's rounding.
        ASSERT_TRUE(RebuildOilDabMask(mBrush, 1.0, 1.0, 0.0));
        cMask16Block* mask = mBrush->GetDabMask(mBrush);
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->mWidth, Params().mask->mWidth);
        ASSERT_EQ(mask->mHeight, Params().mask->mHeight);
        uint16_t peak = 0;
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            EXPECT_TRUE(std::equal(mask->Row(y), mask->Row(y) + mask->mWidth, Params().mask->Row(y)));
            peak = std::max(peak, *std::max_element(mask->Row(y), mask->Row(y) + mask->mWidth));
        }
        EXPECT_GT(peak, 60000);
        delete mask;
    }
}

} // namespace
