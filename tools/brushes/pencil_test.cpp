#include "tools/brushes/pencil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/random.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/paint_hooks.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/internal/pencil_reference_model.h"
#include "tools/framework/connection.h"

namespace {

using nBrushReference::cPencilModel;

using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;
using nBrushTest::WithButtons;

constexpr uint32_t kSeed = 20261214;

// A pencil on a real clip whose layer is paper coloured; the paint kernels draw from the run-time generator.
class cPencilTest : public nBrushTest::cBrushTest<cBrushTool, NewPencil> {
protected:
    void SetUp() override {
        SetDabRandomSource(nullptr);
        cBrushTest::SetUp();
    }

    // Every pixel of the layer within 1 of the model's; answers how many differ from the paper.
    int32_t ExpectImage(const cPencilModel& model) {
        ExpectLayer([&](int32_t x, int32_t y) { return model.Pixel(x, y, mNeighbours.aPen, mPaper); });
        return ChangedPixels();
    }
};

void ExpectPencilDefaults(const cBrushTool& brush, double radius) {
    const cBrushParams& p = brush.brush;
    EXPECT_EQ(p.Radius, radius);
    EXPECT_EQ(p.Power, 75);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.Aspect, 100);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.Grain, 0);
    EXPECT_DOUBLE_EQ(p.spacing, radius * 0.125);
    EXPECT_EQ(p.ConAspect->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConAngle->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionPressure);
    EXPECT_EQ(brush.usesGradient, 0);
    // No rubber band of dabs for the shapes.
    EXPECT_EQ(brush.hasLivePreview, 0);
    ASSERT_EQ(p.profile->PointCount(), 2);
}

TEST_F(cPencilTest, ANewPencilHasRadiusFiveAndAResetOneSix) {
    ExpectPencilDefaults(*mBrush, 5.0);
    Parse(mBrush, u"size 40 power 20 opacity 30 aspect 50 angle 10 step 0 dry 1 grain 1 gradient 1 cpower 0");
    EXPECT_EQ(Params().Grain, 1);
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    ExpectPencilDefaults(*mBrush, 6.0);
    EXPECT_EQ(Params().opacityTable[255], 255);

    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    static_cast<cBrushTool*>(copy)->brush.Grain = 1;
    EXPECT_FALSE(mBrush->Equals(mBrush, copy)) << "the grain is compared";
    copy->Free(copy, 0);
}

// The table is filled in reals, where the product with 0.01 can fall below a whole number; a preset fills it in the
// order that gives the whole-number values.
TEST_F(cPencilTest, TheOpacityTableIsFilledInReals) {
    struct cCase {
        const char16_t* arguments;
        int32_t entry;
        int32_t want;
    };
    const cCase cases[] = {
        {u"opacity 29", 100, 28}, {u"opacity 58", 50, 28}, {u"opacity 100", 255, 255}, {u"opacity 1", 255, 2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        Parse(mBrush, c.arguments);
        EXPECT_EQ(Params().opacityTable[c.entry], c.want);
        cTool* copy = mBrush->Clone(mBrush);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<cBrushTool*>(copy)->brush.opacityTable[c.entry], c.want);
        copy->Free(copy, 0);
    }
    nBrushTest::cPresetFile file(u"Tool 6");
    file.Set(u"Opacity", u"29");
    file.Load(mBrush);
    EXPECT_EQ(Params().opacityTable[100], 29);
}

// The grain kernel's rule at one dab: a mask value of 0 never hits, 65280 or more always does, and a small value
// hits only when the random byte is 0.
TEST_F(cPencilTest, AGrainHitsWhenTheMaskReachesTheRandomByte) {
    Context().tool = mBrush;
    // The random bytes of the run-time generator: find a seed whose first byte is 0 and one whose first is not.
    uint32_t zeroSeed = 0;
    uint32_t otherSeed = 0;
    for (uint32_t seed = 1; seed < 100000 && (zeroSeed == 0 || otherSeed == 0); ++seed) {
        RuntimeSrand(seed);
        const int32_t first = RuntimeRand() & 0xFF;
        if (first == 0 && zeroSeed == 0) {
            zeroSeed = seed;
        } else if (first > 1 && otherSeed == 0) {
            otherSeed = seed;
        }
    }
    ASSERT_NE(zeroSeed, 0u);
    // A one-pixel mask: the dab mask lands its samples on whole pixels, so a 1 x 1 mask of the chosen value decides
    // one pixel with one draw.
    cMask16Block mask(1, 1, 1);
    struct cCase {
        uint16_t value;
        uint32_t seed;
        bool hit;
    };
    const cCase cases[] = {{0, zeroSeed, false},
                           {200, zeroSeed, true},
                           {200, otherSeed, false},
                           {65280, otherSeed, true},
                           {65535, otherSeed, true}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " seed " << c.seed);
        Context().coverage->Clear();
        mask.Row(0)[0] = c.value;
        RuntimeSrand(c.seed);
        RunDabCoverageKernel(mask, 0, 0, Context().GetSpanContext().mDab, 10.0, 10.0, 1, 1, 1.0,
                             GetDabCoverageKernel(Params().dabCoverageMode(Params(), false)));
        EXPECT_EQ(Context().coverage->Row(10)[10] != 0, c.hit);
    }
}

// Strokes through the pencil's slots paint the layer as the model says, with the same random bytes: the grain at whole
// pixels, the sub-pixel shares with Grain set, and the second button rubbing a stroke out again.
TEST_F(cPencilTest, StrokesPaintTheLayerAsTheFormulasSay) {
    enum eKind { kGrains, kShares, kRubOut };
    struct cCase {
        eKind kind;
        double radius;
        double pressure;
    };
    std::vector<cCase> cases;
    for (eKind kind : {kGrains, kShares, kRubOut}) {
        for (double radius : {3.0, 12.0, 40.0}) {
            for (double pressure : {0.35, 1.0}) {
                cases.push_back({kind, radius, pressure});
            }
        }
    }
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " radius " << c.radius << " pressure " << c.pressure);
        if (&c != &cases.front()) {
            Restart();
        }
        Context().tool = mBrush;
        Parse(mBrush, c.kind == kShares ? u"grain 1 opacity 80" : u"grain 0 opacity 80");
        Params().Radius = c.radius;
        UpdateSpacing(mBrush);
        RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
        // A stroke whose pressure rises, partly off the canvas's left edge, and for the rub-out a second stroke over
        // it with the second button in the same wet coverage.
        const std::vector<cPenEvent> stroke = {Sample(-5.3, 40.7, c.pressure * 0.5), Sample(60.2, 52.9, c.pressure),
                                               Sample(140.6, 90.1, c.pressure)};
        const std::vector<cPenEvent> rub = WithButtons(stroke, 3);
        cPencilModel model(*mBrush, Context().width, Context().height, kSeed);
        model.Walk(stroke);
        if (c.kind == kRubOut) {
            model.Walk(rub);
        }
        RuntimeSrand(kSeed);
        Stroke(stroke);
        if (c.kind == kRubOut) {
            Stroke(rub);
        }
        EXPECT_GT(model.DabCount(), 10u);
        const int32_t painted = ExpectImage(model);
        if (c.kind != kRubOut) {
            EXPECT_GT(painted, 20) << "the stroke shows";
        }
    }
}

// Strength 0: the grains hit but add nothing, and the shares are not drawn at all (no random byte is taken).
TEST_F(cPencilTest, NoStrengthDepositsNothing) {
    Context().tool = mBrush;
    for (const char16_t* grain : {u"grain 0", u"grain 1"}) {
        SCOPED_TRACE(Narrow(grain));
        Parse(mBrush, grain);
        Params().ConPower->SetChannel(kConnectionPressure);
        RuntimeSrand(kSeed);
        Stroke({Sample(50.5, 50.5, 0.0), Sample(90.5, 60.5, 0.0)});
        for (int32_t y = 40; y < 70; ++y) {
            for (int32_t x = 40; x < 100; ++x) {
                ASSERT_EQ(Context().coverage->Row(y)[x], 0) << x << "," << y;
            }
        }
    }
}

// With Dry set, a stroke begun with the second button deposits grains and composes them in the erase mode: the
// committed paint goes grain by grain.
TEST_F(cPencilTest, TheSecondButtonWithDryErasesTheCommittedImage) {
    Context().tool = mBrush;
    Parse(mBrush, u"dry 1 size 8");
    const std::vector<cPenEvent> stroke = {Sample(30.5, 30.5), Sample(120.5, 30.5)};
    for (int32_t pass = 0; pass < 6; ++pass) {
        Stroke(stroke);
    }
    const cRGBAPixel painted = Context().currentImage->Row(30)[75];
    EXPECT_NE(painted, mPaper);
    const std::vector<cPenEvent> erase = WithButtons(stroke, 3);
    for (int32_t pass = 0; pass < 6; ++pass) {
        Stroke(erase);
    }
    EXPECT_LT(Context().currentImage->Row(30)[75].a, painted.a) << "the erase mode takes the layer's paint away";
    EXPECT_EQ(Params().strokeBoxValid, 0) << "a dry stroke is committed at its end";
}

TEST_F(cPencilTest, APresetReadBackGivesAnEqualPencil) {
    Parse(mBrush, u"size 33.33 power 45 opacity 60 dry 1 angle -20 aspect 70 step 33 grain 1 gradient 1 csize 11; "
                  u"cpower 0; mode 5");
    Params().profile->FromString(cWString(u"5 1 0 0 0 0.25 0.5 0.5 0.25 0.75 0.75 1 1 "));
    nBrushTest::cPresetFile file(u"Tool 6");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Grain"), u"1");
    EXPECT_EQ(file.Get(u"StepVal"), u"33.00");

    ExpectReadBackEqual(file, [&](cBrushTool& copy) {
        EXPECT_DOUBLE_EQ(copy.brush.spacing, 33.33 * 0.33) << "the pencil's spacing keeps its fraction";

        // A preset without "Grain" clears it.
        file.Remove(u"Grain");
        EXPECT_EQ(file.Load(&copy), 1);
        EXPECT_EQ(copy.brush.Grain, 0);
    });
}

// Values out of the settings' ranges in a preset are kept to them before the mask, spacing and table are made.
TEST_F(cPencilTest, PresetValuesAreKeptToTheirLimits) {
    struct cCase {
        const char16_t* key;
        const char16_t* value;
        double (*read)(const cBrushParams&);
        double want;
        int32_t loaded = 0; // a value held: the preset is refused as damaged
    };
    const cCase cases[] = {
        {u"Radius", u"0", [](const cBrushParams& p) { return p.Radius; }, 1.0},
        {u"Radius", u"5e7", [](const cBrushParams& p) { return p.Radius; }, 1000000.0},
        {u"Power", u"250", [](const cBrushParams& p) { return double(p.Power); }, 100.0},
        {u"Power", u"-7", [](const cBrushParams& p) { return double(p.Power); }, 0.0},
        {u"Opacity", u"900", [](const cBrushParams& p) { return double(p.opacityTable[255]); }, 255.0},
        {u"Opacity", u"-5", [](const cBrushParams& p) { return double(p.Opacity); }, 1.0},
        {u"Aspect", u"0", [](const cBrushParams& p) { return double(p.Aspect); }, 1.0},
        {u"Angle", u"725", [](const cBrushParams& p) { return double(p.Angle); }, 5.0},
        {u"StepVal", u"-30", [](const cBrushParams& p) { return p.StepVal; }, 0.0},
        {u"Grain", u"7", [](const cBrushParams& p) { return double(p.Grain); }, 1.0, 1},
        {u"Dry", u"-2", [](const cBrushParams& p) { return double(p.Dry); }, 1.0, 1},
    };
    ExpectPresetCases(u"Tool 6", cases,
                      [](const cBrushTool& brush, const cCase& c) { EXPECT_EQ(c.read(brush.brush), c.want); });
}

TEST_F(cPencilTest, ScriptArgumentsAnswerAndKeepToTheirLimits) {
    struct cCase {
        const char16_t* arguments;
        const char16_t* answer;
        double (*read)(const cBrushTool&);
        double want;
    };
    const cCase cases[] = {
        {u"12.5", u"size 5.00 ", [](const cBrushTool& b) { return b.brush.Radius; }, 12.5},
        {u"250", u"size 5.00 ", [](const cBrushTool& b) { return b.brush.Radius; }, 100.0},
        {u"size 2e7", u"size 5.000000 ", [](const cBrushTool& b) { return b.brush.Radius; }, 1000000.0},
        {u"grain 5", u"grain 0 ", [](const cBrushTool& b) { return double(b.brush.Grain); }, 1.0},
        {u"GRAINY 0", u"grain 0 ", [](const cBrushTool& b) { return double(b.brush.Grain); }, 0.0},
        {u"gradient 0", u"gradient 0 ", [](const cBrushTool& b) { return double(b.usesGradient); }, 0.0},
        {u"opacity 250", u"opacity 100 ", [](const cBrushTool& b) { return double(b.brush.opacityTable[255]); }, 255.0},
        {u"opacity 29", u"opacity 100 ", [](const cBrushTool& b) { return double(b.brush.opacityTable[100]); }, 28.0},
        {u"power 0", u"power 75 ", [](const cBrushTool& b) { return double(b.brush.Power); }, 1.0},
        {u"step -4", u"step 12.500000 ", [](const cBrushTool& b) { return b.brush.StepVal; }, 0.0},
        {u"angle -370", u"angle 0 ", [](const cBrushTool& b) { return double(b.brush.Angle); }, -10.0},
    };
    ExpectScriptCases(cases, [](const cBrushTool& brush, const cCase& c, const std::u16string& answer) {
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(c.read(brush), c.want);
    });
}

// "backup" answers the pencil's command line in its order; read by a fresh pencil it gives every setting back.
TEST_F(cPencilTest, TheBackupLineRestoresThePencil) {
    Parse(mBrush, u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 gradient 1 grain 1 csize 11; "
                  u"cpower 0; profile \"3 1 0 0 0 0.5 0.9 1 1 \" mode 4");
    const std::u16string text = Str(Parse(mBrush, u"backup"));
    const std::u16string head = u"cv_pencil mode \"4\" size 42.500000 power 55 opacity 66 aspect 77 angle -15 step "
                                u"20.000000 dry 1 gradient 1 grain 1 csize \"";
    nBrushTest::ExpectBackupOrder(text, head);

    cBrushTool* copy = NewPencil(nullptr);
    ASSERT_NE(copy, nullptr);
    Parse(copy, text.substr(std::u16string(u"cv_pencil ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

} // namespace
