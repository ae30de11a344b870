#include "tools/brushes/mechanical_pencil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/internal/pencil_reference_model.h"
#include "tools/framework/connection.h"
#include "tools/framework/healing.h"

namespace {

using nBrushReference::cMechanicalPencilModel;

using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;

// A mechanical pencil on a real clip whose layer is paper coloured; the pencil is the context's tool.
class cMechanicalPencilTest : public nBrushTest::cBrushTest<cMechanicalPencilTool, NewMechanicalPencil> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        Context().tool = mBrush;
    }

    uint16_t CoverageAt(int32_t x, int32_t y) { return Context().coverage->Row(y)[x]; }
};

TEST_F(cMechanicalPencilTest, ANewAndAResetPencilHaveTheDefaults) {
    auto expectDefaults = [this] {
        EXPECT_EQ(Params().Power, 100);
        EXPECT_EQ(Params().Opacity, 100);
        EXPECT_EQ(Params().Dry, 0);
        EXPECT_EQ(Params().Aliasing, 0);
        EXPECT_EQ(mBrush->usesGradient, 0);
        EXPECT_EQ(Params().ConPower->mChannel, kConnectionPressure);
        EXPECT_EQ(Params().opacityTable[200], 200);
    };
    expectDefaults();
    Parse(mBrush, u"power 20 opacity 30 dry 1 aalia 1 grad 1 cpower 0");
    EXPECT_EQ(Params().Aliasing, 1);
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    expectDefaults();

    // The dab mask is a single full pixel in a 3 x 3 square; the label is the power.
    cMask16Block* mask = mBrush->GetDabMask(mBrush);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->mWidth, 3);
    EXPECT_EQ(mask->Row(1)[1], 65535);
    EXPECT_EQ(mask->Row(0)[0] + mask->Row(2)[2] + mask->Row(1)[0], 0);
    delete mask;
    char label[8] = {};
    EXPECT_EQ(mBrush->GetLabel(mBrush, label, sizeof label), 1);
    EXPECT_STREQ(label, "100");
    EXPECT_EQ(mBrush->AdjustInteractive, nullptr) << "the interactive resize does nothing with this tool";
}

// Which 1 is the power, within 0 to 100; which 0 (the others' radius) does nothing.
TEST_F(cMechanicalPencilTest, IncreaseAndDecreaseChangeThePower) {
    mBrush->IncreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 100);
    mBrush->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 99);
    mBrush->DecreaseParameter(&Context(), 0);
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Power, 99);
    Params().Power = 0;
    mBrush->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 0);
}

TEST_F(cMechanicalPencilTest, TheOpacityTableIsFilledInReals) {
    Parse(mBrush, u"opacity 29");
    EXPECT_EQ(Params().opacityTable[100], 28);
    EXPECT_EQ(Params().opacityTable[200], 57);
    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<cMechanicalPencilTool*>(copy)->pencil.opacityTable[200], 57);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

// Strokes through the slots paint the layer as the line formulas say: plain and anti-aliased, at several pressures
// and powers, along shallow and steep pieces, a piece off the canvas and a sample repeated.
TEST_F(cMechanicalPencilTest, StrokesPaintTheLayerAsTheFormulasSay) {
    struct cCase {
        int32_t aliasing;
        int32_t power;
        double pressure;
    };
    std::vector<cCase> cases;
    for (int32_t aliasing : {0, 1}) {
        for (int32_t power : {100, 40}) {
            for (double pressure : {0.3, 1.0}) {
                cases.push_back({aliasing, power, pressure});
            }
        }
    }
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "aliasing " << c.aliasing << " power " << c.power << " pressure "
                                        << c.pressure);
        if (&c != &cases.front()) {
            Restart();
        }
        Parse(mBrush, c.aliasing != 0 ? u"aaliasing 1 opacity 90" : u"aaliasing 0 opacity 90");
        Params().Power = c.power;
        const double p = c.pressure;
        const std::vector<cPenEvent> samples = {Sample(-20.7, 30.2, p * 0.2),  Sample(40.3, 44.6, p * 0.6),
                                                Sample(47.8, 120.4, p),        Sample(47.8, 120.4, p),
                                                Sample(150.5, 100.5, p * 0.5), Sample(152.2, 20.9, p * 0.9)};
        cMechanicalPencilModel model(*mBrush, Context().width, Context().height);
        model.Stroke(samples);
        Stroke(samples);
        ExpectLayer([&](int32_t x, int32_t y) { return model.Pixel(x, y, mNeighbours.aPen, mPaper); });
        EXPECT_GT(ChangedPixels(), 150);
    }
}

// Ten pixels from strength 0 to 1 get 0, 0.1, ..., 0.9 of the full coverage: the end strength reaches no pixel.
TEST_F(cMechanicalPencilTest, APixelLineRunsItsStrengthShortOfTheEnd) {
    DrawPencilPixelLine(&Context(), 10, 5, 19, 5, 0.0, 1.0, false, false);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_NEAR(CoverageAt(10 + k, 5), std::trunc(k * 0.1 * 65535.0), 1.0) << k;
    }
    EXPECT_EQ(CoverageAt(20, 5), 0);
    // The skipped first pixel is the last of the segment before.
    DrawPencilPixelLine(&Context(), 10, 8, 19, 8, 1.0, 1.0, true, false);
    EXPECT_EQ(CoverageAt(10, 8), 0);
    EXPECT_EQ(CoverageAt(11, 8), 65535);
}

// Positions are cut toward zero for the pixel line, while the anti-aliased line places them by floor(x - 0.5).
TEST_F(cMechanicalPencilTest, ANegativeHalfPixelIsColumnZeroForThePixelLine) {
    mBrush->Dab(&Context(), Sample(-0.5, 10.5), kToolDabFirst);
    EXPECT_EQ(CoverageAt(0, 10), 65535);
    Context().coverage->Clear();
    Params().Aliasing = 1;
    mBrush->Dab(&Context(), Sample(-0.5, 10.5), kToolDabFirst);
    // The splat centred at -1 + 0 falls on column -1 (dropped) and column 0 with no share.
    EXPECT_EQ(CoverageAt(0, 10), 0);
    mBrush->Dab(&Context(), Sample(0.5, 10.5), kToolDabFirst);
    EXPECT_EQ(CoverageAt(0, 10), 65535);
}

// A dab without the first flag: the pixel line skips its only pixel; the anti-aliased line splats at the old level.
TEST_F(cMechanicalPencilTest, ADabWithoutTheFirstFlag) {
    mBrush->Dab(&Context(), Sample(30.5, 30.5, 0.5), kToolDabFirst);
    mBrush->Dab(&Context(), Sample(40.5, 30.5, 1.0), 0);
    EXPECT_EQ(CoverageAt(40, 30), 0);
    Params().Aliasing = 1;
    mBrush->Dab(&Context(), Sample(50.5, 30.5, 0.2), 0);
    EXPECT_EQ(CoverageAt(50, 30), 65535) << "the level the last dab left";
}

// Retracing adds with the pixel line and keeps the stronger pass with the anti-aliased one.
TEST_F(cMechanicalPencilTest, RetracingAddsOnlyWithThePixelLine) {
    struct cCase {
        int32_t aliasing;
        double want;
    };
    for (const cCase& c : {cCase{0, 2 * std::trunc(0.3 * 65535.0)}, cCase{1, std::trunc(0.3 * 65535.0)}}) {
        SCOPED_TRACE(c.aliasing);
        Context().coverage->Clear();
        Params().Aliasing = c.aliasing;
        const std::vector<cPenEvent> line = {Sample(10.5, 60.5, 0.3), Sample(90.5, 60.5, 0.3)};
        Segments(line);
        Segments(line);
        EXPECT_NEAR(CoverageAt(50, 60), c.want, 1.0);
    }
}

// Strength 0 changes no coverage, yet the pixels join the stroke box and the dirty rectangle.
TEST_F(cMechanicalPencilTest, AZeroStrengthLineStillGrowsTheBoxes) {
    Params().Power = 0;
    Segments({Sample(20.5, 20.5), Sample(60.5, 25.5)});
    EXPECT_EQ(CoverageAt(40, 23), 0);
    EXPECT_EQ(Params().strokeBoxValid, 1);
    EXPECT_EQ(Params().strokeX0, 20);
    EXPECT_EQ(Params().strokeX1, 60);
    EXPECT_EQ(Context().dirtyPending, 1);
    EXPECT_EQ(Context().dirtyX, 20);
    EXPECT_EQ(Context().dirtyWidth, 41);
}

// Every pixel the anti-aliased line and its end splats reach joins the stroke box and the dirty rectangle, also those
// its strength leaves at 0: from the start splat's column and row to the end splat's last.
TEST_F(cMechanicalPencilTest, AnAntiAliasedLineGrowsTheBoxesByEveryPixelItReaches) {
    Params().Aliasing = 1;
    Params().Power = 0;
    Segments({Sample(20.5, 20.5), Sample(60.5, 25.5), Sample(58.2, 9.7)});
    EXPECT_EQ(CoverageAt(40, 23), 0);
    EXPECT_EQ(Params().strokeBoxValid, 1);
    EXPECT_EQ(Params().strokeX0, 20);
    EXPECT_EQ(Params().strokeY0, 9);
    EXPECT_EQ(Params().strokeX1, 61);
    EXPECT_EQ(Params().strokeY1, 26);
    EXPECT_EQ(Context().dirtyPending, 1);
    EXPECT_EQ(Context().dirtyX, 20);
    EXPECT_EQ(Context().dirtyY, 9);
    EXPECT_EQ(Context().dirtyWidth, 42);
    EXPECT_EQ(Context().dirtyHeight, 18);
}

// Where the paper's value is 0 the coverage stays as it was, with both kinds of line.
TEST_F(cMechanicalPencilTest, ThePaperScalesTheLine) {
    cMask8Block paper(Context().width, Context().height, 1);
    ASSERT_TRUE(paper.HasSamples());
    for (int32_t y = 0; y < paper.mHeight; ++y) {
        for (int32_t x = 0; x < paper.mWidth; ++x) {
            paper.Row(y)[x] = x < 50 ? 0 : 255;
        }
    }
    Context().paperMask = &paper;
    for (int32_t aliasing : {0, 1}) {
        SCOPED_TRACE(aliasing);
        Context().coverage->Clear();
        Params().Aliasing = aliasing;
        Segments({Sample(20.5, 40.5), Sample(90.5, 40.5)});
        EXPECT_EQ(CoverageAt(30, 40), 0);
        EXPECT_GT(CoverageAt(70, 40), 60000);
    }
    Context().paperMask = nullptr;
}

// The second button takes coverage away along the line; with Dry it paints coverage composed in the erase mode.
TEST_F(cMechanicalPencilTest, TheSecondButtonRubsOutOrErases) {
    Segments({Sample(10.5, 70.5), Sample(90.5, 70.5)});
    ASSERT_EQ(CoverageAt(50, 70), 65535);
    Segments({Sample(10.5, 70.5, 1.0, 3), Sample(90.5, 70.5, 1.0, 3)});
    EXPECT_EQ(CoverageAt(50, 70), 0);
    Context().FlushDirtyRect();
    mBrush->ContextChanged(&Context(), kContextGeneral);

    Parse(mBrush, u"dry 1");
    Stroke({Sample(10.5, 80.5), Sample(90.5, 80.5)});
    EXPECT_NE(Context().currentImage->Row(80)[50], mPaper);
    Stroke({Sample(10.5, 80.5, 1.0, 3), Sample(90.5, 80.5, 1.0, 3)});
    EXPECT_EQ(Context().currentImage->Row(80)[50].a, 0) << "the erase mode clears the layer";
    EXPECT_EQ(Params().strokeBoxValid, 0);
}

// The anti-aliased hover mark goes away within two pixels of the right and bottom edges.
TEST_F(cMechanicalPencilTest, TheHoverMarkStaysInsideTheClip) {
    Params().Aliasing = 1;
    const int32_t w = Context().width;
    const int32_t h = Context().height;
    mBrush->Hover(&Context(), Sample(50.25, 50.75), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackWidth, 2);
    EXPECT_EQ(Context().currentImage->Row(50)[50], mPaper) << "the saved pixels are put back";
    mBrush->Hover(&Context(), Sample(w - 1.5, 50.5), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    mBrush->Hover(&Context(), Sample(50.5, h - 2.0), 0);
    EXPECT_EQ(Context().feedbackShown, 1) << "the 2 x 2 mark ends a pixel above the bottom row";
    mBrush->Hover(&Context(), Sample(50.5, h - 1.5), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    Params().Aliasing = 0;
    mBrush->Hover(&Context(), Sample(w - 0.5, 50.5), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackWidth, 1);
}

TEST_F(cMechanicalPencilTest, ScriptArgumentsAnswerAndKeepToTheirLimits) {
    struct cCase {
        const char16_t* arguments;
        const char16_t* answer;
        int32_t (*read)(const cMechanicalPencilTool&);
        int32_t want;
    };
    const cCase cases[] = {
        {u"power 0", u"power 100 ", [](const cMechanicalPencilTool& t) { return t.pencil.Power; }, 1},
        {u"power abc", u"power 100 ", [](const cMechanicalPencilTool& t) { return t.pencil.Power; }, 1},
        {u"POWERFUL 250", u"power 100 ", [](const cMechanicalPencilTool& t) { return t.pencil.Power; }, 100},
        {u"opacity -3", u"opacity 100 ",
         [](const cMechanicalPencilTool& t) { return int32_t(t.pencil.opacityTable[255]); }, 2},
        {u"aalia 4", u"aaliasing 0 ", [](const cMechanicalPencilTool& t) { return t.pencil.Aliasing; }, 1},
        {u"grad 1", u"gradient 0 ", [](const cMechanicalPencilTool& t) { return t.usesGradient; }, 1},
        {u"dry 7", u"dry 0 ", [](const cMechanicalPencilTool& t) { return t.pencil.Dry; }, 1},
        {u"size 40 step 3 profile x power 50", u"power 100 ",
         [](const cMechanicalPencilTool& t) { return t.pencil.Power; }, 50},
        {u"con_power t", u"cpower \"10;\" ", [](const cMechanicalPencilTool& t) { return t.pencil.ConPower->mChannel; },
         kConnectionTilt},
        {u"reset x power 30", u"power 100 ", [](const cMechanicalPencilTool& t) { return t.pencil.Power; }, 30},
    };
    ExpectScriptCases(cases, [](const cMechanicalPencilTool& tool, const cCase& c, const std::u16string& answer) {
        if (std::u16string(c.answer).find(u"cpower") == 0) {
            EXPECT_EQ(answer.substr(0, 8), u"cpower \"");
        } else {
            EXPECT_EQ(answer, c.answer);
        }
        EXPECT_EQ(c.read(tool), c.want);
    });
}

TEST_F(cMechanicalPencilTest, TheBackupLineRestoresThePencil) {
    Parse(mBrush, u"power 55 opacity 66 dry 1 aaliasing 1 gradient 1 cpower 11; mode 3");
    const std::u16string text = Str(Parse(mBrush, u" backup"));
    const std::u16string head = u"cv_propelling mode \"3\" power 55 opacity 66 dry 1 aaliasing 1 gradient 1 cpower \"";
    EXPECT_EQ(text.substr(0, head.size()), head);
    cMechanicalPencilTool* copy = NewMechanicalPencil(nullptr);
    ASSERT_NE(copy, nullptr);
    Parse(copy, text.substr(std::u16string(u"cv_propelling ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

TEST_F(cMechanicalPencilTest, APresetReadBackGivesAnEqualPencil) {
    Parse(mBrush, u"power 45 opacity 60 dry 1 aaliasing 1 gradient 1 cpower 11; mode 5");
    nBrushTest::cPresetFile file(u"Tool 4");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Aliasing"), u"1");
    EXPECT_FALSE(file.Has(u"ConPower"));
    cMechanicalPencilTool* copy = NewMechanicalPencil(nullptr);
    ASSERT_NE(copy, nullptr);
    copy->pencil.ConPower->SetChannel(kConnectionAzimuth);
    EXPECT_EQ(file.Load(copy), 1);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    EXPECT_EQ(copy->pencil.ConPower->mChannel, kConnectionTilt);

    // Without either curve key the older key's default sets the pressure source.
    file.Remove(u"ConPower2");
    EXPECT_EQ(file.Load(copy), 1);
    EXPECT_EQ(copy->pencil.ConPower->mChannel, kConnectionPressure);
    Free(copy);
}

TEST_F(cMechanicalPencilTest, PresetValuesAreKeptToTheirLimits) {
    struct cCase {
        const char16_t* key;
        const char16_t* value;
        int32_t (*read)(const cMechanicalPencilParams&);
        int32_t want;
    };
    const cCase cases[] = {
        {u"Power", u"250", [](const cMechanicalPencilParams& p) { return p.Power; }, 100},
        {u"Power", u"-4", [](const cMechanicalPencilParams& p) { return p.Power; }, 0},
        {u"Opacity", u"1000", [](const cMechanicalPencilParams& p) { return p.Opacity; }, 100},
        {u"Opacity", u"0", [](const cMechanicalPencilParams& p) { return p.Opacity; }, 1},
        {u"Aliasing", u"9", [](const cMechanicalPencilParams& p) { return p.Aliasing; }, 1},
        {u"Dry", u"-1", [](const cMechanicalPencilParams& p) { return p.Dry; }, 1},
    };
    ExpectPresetCases(u"Tool 4", cases, [](cMechanicalPencilTool& tool, const cCase& c) {
        EXPECT_EQ(c.read(tool.pencil), c.want);
        // The copy painted with fills its table from the kept value.
        cTool* copy = tool.Clone(&tool);
        ASSERT_NE(copy, nullptr);
        const cMechanicalPencilParams& p = static_cast<cMechanicalPencilTool*>(copy)->pencil;
        EXPECT_EQ(p.opacityTable[255], uint8_t(std::trunc(255 * (p.Opacity * 0.01))));
        Free(copy);
    });
}

// A healing stroke takes its offset from the first sample and, when it ends, heals the line: each fully covered pixel
// is the paper moved by the difference between the source's line and the ground around it; then the stroke is
// committed. The rays along the line reach far, so the ground's share is all but whole.
TEST_F(cMechanicalPencilTest, AStrokeInTheHealingModeHealsItsLineWhenItEnds) {
    constexpr cRGBAPixel kGround{100, 100, 100, 255};
    constexpr cRGBAPixel kLine{60, 70, 80, 255};
    for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
        for (int32_t y = 30; y <= 50; ++y) {
            std::fill_n(image->Row(y) + 20, 61, kGround);
        }
        std::fill_n(image->Row(40) + 25, 51, kLine);
    }
    mBrush->drawingMode = 36;
    Context().spanKernel = GetToolSpanKernel(36);
    SetHealingSourcePoint(30, 40);
    Paint({Sample(130.5, 100.5), Sample(160.5, 100.5)});
    EXPECT_EQ(GetHealingOffsetX(), 100);
    EXPECT_EQ(GetHealingOffsetY(), 60);
    Context().FlushDirtyRect();
    mBrush->EndStroke(&Context(), Sample(160.5, 100.5), 0);
    EXPECT_EQ(Params().strokeBoxValid, 0);

    auto healed = [this](uint8_t line, uint8_t ground, uint8_t paper) {
        return std::clamp(int32_t(paper) + line - ground, 0, 255);
    };
    const int32_t want[3] = {healed(kLine.b, kGround.b, mPaper.b), healed(kLine.g, kGround.g, mPaper.g),
                             healed(kLine.r, kGround.r, mPaper.r)};
    for (const int32_t x : {135, 140, 145, 150, 155}) {
        const cRGBAPixel got = Context().currentImage->Row(100)[x];
        EXPECT_EQ(Context().backupImage->Row(100)[x], got) << "committed at " << x;
        EXPECT_TRUE(std::abs(got.b - want[0]) <= 3 && std::abs(got.g - want[1]) <= 3 &&
                    std::abs(got.r - want[2]) <= 3)
            << x << ": got " << int(got.b) << " " << int(got.g) << " " << int(got.r);
        // Next to the line the paper stays.
        EXPECT_EQ(Context().currentImage->Row(98)[x], mPaper) << x;
    }
    SetHealingSourcePoint(0, 0);
}

} // namespace
