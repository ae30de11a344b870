#include "tools/brushes/eraser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/tool_span.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/internal/brush_reference_model.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/tool_registry.h"

namespace {

using nBrushReference::cReferenceModel;
using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;

// What the erase mode leaves of a pixel where the table gives t: the pixel scaled by (255 - t) / 255.
cRGBAPixel Erased(cRGBAPixel s, int32_t t) {
    return t == 0 || s.a == 0 ? s : nBrushReference::Kept(s, t);
}

// The eraser's table: entry i is i x Opacity / 100 in integers.
int32_t TableEntry(int32_t i, int32_t opacity) {
    return i * opacity / 100;
}

class cEraserTest : public nBrushTest::cBrushTest<cBrushTool, NewEraser> {
protected:
    // The layer after the stroke as the model says: the paper erased by the table of the coverage's high byte.
    void ExpectErasedAsTheModelSays(const cReferenceModel& model, int32_t opacity) {
        ExpectLayer(
            [&](int32_t x, int32_t y) { return Erased(mPaper, TableEntry(model.CoverageByte(x, y), opacity)); });
    }
};

TEST_F(cEraserTest, ANewEraserHasItsDefaultsAndItsOneEraseMode) {
    const cBrushParams& p = Params();
    EXPECT_EQ(p.Radius, 20.0);
    EXPECT_EQ(p.Power, 100);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.Aspect, 100);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.spacing, 2.5);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionNone);
    EXPECT_EQ(p.profile->PointCount(), 4) << "preset 9";
    EXPECT_EQ(mBrush->drawingMode, 6u);
    EXPECT_EQ(mBrush->usesGradient, 0);
    EXPECT_EQ(mBrush->hasLivePreview, 1);

    // Both lists hold the erase mode alone; every eraser shares them.
    const auto* menu = static_cast<const cAIMenuItem*>(mBrush->modeList);
    const auto* names = static_cast<const cAIMenuItem*>(mBrush->modeList2);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(menu[0].id, 6);
    EXPECT_STREQ(menu[0].actionName, "Drawing Mode 1");
    EXPECT_EQ(menu[0].labelColor, 0xff000000u);
    EXPECT_EQ(menu[1].label, nullptr);
    EXPECT_EQ(Str(*names[0].label), u"erase");
    EXPECT_EQ(names[0].id, 6);
    EXPECT_EQ(names[0].actionName, nullptr);
    EXPECT_EQ(names[1].label, nullptr);
    EXPECT_EQ(GetToolDefaultDrawingMode(mBrush), 6);
    mBrush->drawingMode = 0;
    EXPECT_EQ(Str(GetToolDrawingModeName(mBrush)), u"erase") << "a code not in the list names the first entry";

    cBrushTool* other = NewEraser(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->modeList, mBrush->modeList);
    cTool* copy = other->Clone(other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->modeList2, mBrush->modeList2);
    EXPECT_TRUE(other->Equals(other, copy));
    copy->Free(copy, 0);
    Free(other);
}

// Strokes erase the layer as the formulas say, for sizes and pen pressures (power follows pressure by default), also
// when the drawing mode code says something else.
TEST_F(cEraserTest, StrokesEraseTheLayerAsTheFormulasSay) {
    struct cPressure {
        const char* name;
        std::vector<double> values; // one per sample
    };
    const std::vector<cPressure> pressures = {
        {"light", {0.3, 0.3, 0.3}}, {"full", {1.0, 1.0, 1.0}}, {"rising", {0.2, 0.6, 1.0}}};
    struct cSize {
        double radius;
        int32_t opacity;
    };
    const cSize sizes[] = {{3.0, 100}, {12.0, 60}, {30.0, 29}};
    for (const cPressure& pressure : pressures) {
        for (const cSize& size : sizes) {
            SCOPED_TRACE(testing::Message() << pressure.name << " pressure, radius " << size.radius);
            Restart();
            Params().Radius = size.radius;
            Params().Opacity = size.opacity;
            BuildOpacityTable(mBrush);
            UpdateSpacing(mBrush);
            RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
            if (size.radius == 12.0) {
                // A preset or another tool's mode may leave the colour mode's code: the eraser still erases.
                mBrush->drawingMode = 0;
                Context().spanKernel = GetToolSpanKernel(0);
            }
            const std::vector<cPenEvent> samples = {Sample(40.5, 60.5, pressure.values[0]),
                                                    Sample(150.3, 120.8, pressure.values[1]),
                                                    Sample(260.5, 100.5, pressure.values[2])};
            cReferenceModel model(*mBrush, Context().width, Context().height);
            model.Walk(samples);
            Stroke(samples);
            ExpectErasedAsTheModelSays(model, size.opacity);
            EXPECT_LT(Layer(150, 121).a, mPaper.a);
        }
    }
}

// A stroke over transparent pixels leaves them so; opacity 100 at full coverage clears a pixel.
TEST_F(cEraserTest, FullCoverageClearsAndTransparentPixelsStay) {
    for (int32_t x = 0; x < 160; ++x) {
        for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
            for (int32_t y = 0; y < image->Height(); ++y) {
                image->Row(y)[x] = cRGBAPixel{0, 0, 0, 0};
            }
        }
    }
    Params().Radius = 10.0;
    RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
    UpdateSpacing(mBrush);
    const std::vector<cPenEvent> samples = {Sample(120.5, 100.5), Sample(200.5, 100.5)};
    Stroke(samples);
    Stroke(samples);
    EXPECT_EQ(Layer(130, 100), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(Layer(180, 100), (cRGBAPixel{0, 0, 0, 0}));
    EXPECT_EQ(Layer(180, 60), mPaper);
}

// Opacity 50: without Dry, strokes over the same pixels do not erase beyond half until the coverage is committed; with
// Dry every stroke halves what is left.
TEST_F(cEraserTest, WithoutDryStrokesStayAtTheOpacityAndWithDryTheyBuildUp) {
    const std::vector<cPenEvent> stroke = {Sample(60.5, 100.5), Sample(200.5, 100.5)};
    for (const int32_t dry : {0, 1}) {
        SCOPED_TRACE(dry != 0 ? "dry" : "wet");
        Restart();
        Parse(mBrush, dry != 0 ? u"opacity 50 size 8 dry 1" : u"opacity 50 size 8");
        Stroke(stroke);
        const uint8_t once = Layer(130, 100).a;
        EXPECT_NEAR(once, 255 - 127, 2);
        Stroke(stroke);
        Stroke(stroke);
        if (dry == 0) {
            EXPECT_EQ(Layer(130, 100).a, once);
            // The second button takes back what was erased since the last commit.
            const std::vector<cPenEvent> back = nBrushTest::WithButtons(stroke, 2);
            Stroke(back);
            Stroke(back);
            EXPECT_GT(Layer(130, 100).a, once);
        } else {
            EXPECT_NEAR(Layer(130, 100).a, 255 * 0.125, 3);
        }
    }
}

TEST_F(cEraserTest, TheOpacityTableIsTheTemplates) {
    Parse(mBrush, u"opacity 29");
    EXPECT_EQ(Params().opacityTable[100], 29);
    EXPECT_EQ(Params().opacityTable[255], 73);
}

// A preset holds the eraser's keys without "Gradient"; read back it gives an equal eraser with whole-pixel spacing.
TEST_F(cEraserTest, APresetReadBackGivesAnEqualEraser) {
    Parse(mBrush, u"size 33.33 power 45 opacity 60 dry 1 angle -20 aspect 70 step 33 csize 3;");
    Params().profile->FromString(cWString(u"3 1 0 0 0 0.5 0.25 1 1 "));
    nBrushTest::cPresetFile file(u"Tool 13");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_FALSE(file.Has(u"Gradient"));
    EXPECT_EQ(file.Get(u"Mode"), u"6");
    EXPECT_EQ(file.Get(u"Radius"), u"33.33");

    // A "Gradient" key someone wrote is never read.
    file.Set(u"Gradient", u"1");
    ExpectReadBackEqual(file, [&](cBrushTool& copy) {
        EXPECT_EQ(copy.usesGradient, 0);
        EXPECT_EQ(copy.brush.spacing, 10.0) << "33.33 x 33 % cut to whole pixels";
        EXPECT_EQ(copy.brush.opacityTable[255], 255 * 60 / 100);
    });
}

// Values of a preset are stored as they stand, and painting with them stays within the image and the table: a huge
// or negative radius, a negative step, an opacity over 100 and a mode code no list has.
TEST_F(cEraserTest, OutOfRangePresetValuesPaintSafely) {
    struct cCase {
        const char16_t* key;
        const char16_t* value;
    };
    const cCase cases[] = {{u"Radius", u"1e300"}, {u"Radius", u"-5"},  {u"StepVal", u"-40"},
                           {u"Opacity", u"250"},  {u"Opacity", u"-3"}, {u"Power", u"1000"},
                           {u"Mode", u"9999"},    {u"Mode", u"-1"},    {u"Aspect", u"0"}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.key) + " = " + Narrow(c.value));
        Restart();
        nBrushTest::cPresetFile file(u"Tool 13");
        file.Set(c.key, c.value);
        file.Load(mBrush);
        for (int32_t i = 0; i < 256; ++i) {
            EXPECT_EQ(Params().opacityTable[i], std::clamp(i * Params().Opacity / 100, 0, 255)) << i;
        }
        if (Params().mask != nullptr) {
            EXPECT_LE(Params().mask->mWidth, 2000002);
        }
        if (Params().Radius < 1000.0) {
            Stroke({Sample(-20.5, 10.5), Sample(100.5, 100.5), Sample(340.5, 270.5)});
        }
        // Away from the stroke the paper stays.
        EXPECT_EQ(Layer(300, 10), mPaper);
    }
}

// The script arguments reach the eraser as the current tool, as its commands hand them over.
class cEraserScriptTest : public nBrushTest::cBrushTest<cBrushTool> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        RegisterEraserTool();
        ActivateToolKind(kToolKindEraser, kActivateForced);
        mEraser = static_cast<cBrushTool*>(GetCurrentTool());
        ASSERT_NE(mEraser, nullptr);
        ASSERT_EQ(GetToolKindNumber(mEraser), kToolKindEraser);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindEraser, nullptr);
        cBrushTest::TearDown();
    }

    cBrushTool* mEraser = nullptr;
};

TEST_F(cEraserScriptTest, ScriptArgumentsAnswerTheFormerValuesAndKeepTheLimits) {
    struct cCase {
        const char16_t* arguments;
        const char16_t* answer;
        double radius;
        int32_t power;
        int32_t opacity;
        uint32_t mode;
    };
    const cCase cases[] = {
        {u"12.5", u"size 20.00 ", 12.5, 100, 100, 6},
        {u"150 power 0", u"size 20.00 power 100 ", 100.0, 1, 100, 6},
        {u"size 2e7 opacity 250", u"size 20.000000 opacity 100 ", 1000000.0, 100, 100, 6},
        {u"size -3 opacity -9 power 400", u"size 20.000000 opacity 100 power 100 ", 1.0, 100, 1, 6},
        // Only the eraser's own mode is known; any other leaves the code alone.
        {u"mode 1", u"mode \"erase\" ", 20.0, 100, 100, 6},
        {u"mode color", u"mode \"erase\" ", 20.0, 100, 100, 6},
        {u"gradient 1 power 40", u"power 100 ", 20.0, 40, 100, 6},
    };
    ExpectScriptCasesAfterReset(mEraser, cases,
                                [](const cBrushTool& eraser, const cCase& c, const std::u16string& answer) {
                                    EXPECT_EQ(answer, c.answer);
                                    EXPECT_EQ(eraser.brush.Radius, c.radius);
                                    EXPECT_EQ(eraser.brush.Power, c.power);
                                    EXPECT_EQ(eraser.brush.Opacity, c.opacity);
                                    EXPECT_EQ(eraser.drawingMode, c.mode);
                                    EXPECT_EQ(eraser.usesGradient, 0);
                                });
    // The name "erase" in any case, or the number 0, brings back mode 6 from any code.
    for (const char16_t* value : {u"mode ERASE", u"mode erase", u"mode 0"}) {
        mEraser->drawingMode = 0;
        EXPECT_EQ(Str(Parse(mEraser, value)), u"mode \"erase\" ");
        EXPECT_EQ(mEraser->drawingMode, 6u) << Narrow(value);
    }
}

// "backup" answers the eraser's settings in its order, without a gradient item, and the line restores them.
TEST_F(cEraserScriptTest, TheBackupLineRestoresTheEraser) {
    Parse(mEraser, u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 csize 11; cpower 0; "
                   u"profile \"3 1 0 0 0 0.5 0.9 1 1 \"");
    const std::u16string line = Str(Parse(mEraser, u" backup"));
    const std::u16string head = u"cv_eraserbrush mode \"erase\" size 42.500000 power 55 opacity 66 aspect 77 angle "
                                u"-15 step 20.000000 dry 1 profile \"" +
                                Str(mEraser->brush.profile->ToString()) + u"\" csize \"" +
                                Str(mEraser->brush.ConSize->ToText()) + u"\" caspect \"";
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.find(u"gradient"), std::u16string::npos);
    EXPECT_NE(line.find(u"\" cangle \""), std::u16string::npos);
    const std::u16string tail = u"cpower \"" + Str(mEraser->brush.ConPower->ToText()) + u"\" ";
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);

    cBrushTool* copy = NewEraser(nullptr);
    ASSERT_NE(copy, nullptr);
    mEraser->ResetDefaults(mEraser);
    Parse(mEraser, line.substr(std::u16string(u"cv_eraserbrush ").size()).c_str());
    Parse(copy, u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 csize 11; cpower 0; "
                u"profile \"3 1 0 0 0 0.5 0.9 1 1 \"");
    copy->kind = mEraser->kind;
    EXPECT_TRUE(mEraser->Equals(mEraser, copy));
    Free(copy);
}

} // namespace
