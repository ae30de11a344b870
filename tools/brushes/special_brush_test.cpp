#include "tools/brushes/special_brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/image_change.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/internal/special_brush_reference_model.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"

namespace {

using nSpecialReference::cSpecialModel;

using nBrushTest::Narrow;
using nBrushTest::Same;
using nBrushTest::Sample;
using nBrushTest::Str;

// A premultiplied pattern with opaque, half-covered and empty stripes, so that every average and every move shows.
cRGBAPixel Pattern(int32_t x, int32_t y) {
    const int32_t band = (x / 40) % 4;
    const uint8_t a = band == 3 ? 0 : (band == 2 ? 128 : 255);
    auto channel = [a](int32_t v) { return uint8_t(std::min<int32_t>(v & 255, a)); };
    return cRGBAPixel{channel(x * 7 + y), channel(y * 5 + 40), channel(x * y / 3), a};
}

void FillPattern(cRGBABlock& image, int32_t shift) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.Row(y)[x] = Pattern(x + shift, y);
        }
    }
}

const char* ModeName(uint32_t mode) {
    switch (mode) {
    case kSpecialModeSmear:
        return "smear";
    case kSpecialModeShift:
        return "shift";
    case kSpecialModeMixer:
        return "mixer";
    case kSpecialModeImpress:
        return "impress";
    case kSpecialModeColorSmear:
        return "colorsmear";
    case kSpecialModeWarpIn:
        return "Warp In";
    default:
        return "Warp Out";
    }
}

constexpr uint32_t kAllModes[] = {kSpecialModeSmear,      kSpecialModeShift,  kSpecialModeMixer,  kSpecialModeImpress,
                                  kSpecialModeColorSmear, kSpecialModeWarpIn, kSpecialModeWarpOut};

// A special brush on a real clip whose layer holds the pattern; the brush is the context's tool.
class cSpecialBrushTest : public nBrushTest::cBrushTest<cSpecialBrushTool, NewSpecialBrush> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        Fill(Pattern);
        Context().tool = mBrush;
    }

    void SetMode(uint32_t mode) {
        mBrush->drawingMode = mode;
        BuildSpecialOpacityTable(mBrush);
    }

    // Every pixel of the layer within 1 of the model; the count of pixels changed from the pattern.
    int32_t ExpectImage(const cSpecialModel& model) {
        ExpectLayer([&](int32_t x, int32_t y) { return model.At(x, y); });
        return PixelsUnlike(Pattern);
    }
};

// ---- painting ------------------------------------------------------------------------------------------------------

// Each mode, at full strength and at half pen pressure, with a small and a large dab, on a stroke across the pattern
// and on strokes along and beyond the canvas's edges: the layer equals the model of the formulas within 1.
TEST_F(cSpecialBrushTest, StrokesReworkThePixelsAsTheFormulasSay) {
    struct cPath {
        const char* name;
        std::vector<cPenEvent> (*samples)(double pressure);
    };
    const cPath paths[] = {
        {"across the pattern",
         [](double p) {
             return std::vector<cPenEvent>{Sample(30.3, 60.5, p), Sample(110.5, 90.2, p), Sample(230.7, 140.5, p)};
         }},
        {"along the top edge and out at the right",
         [](double p) {
             return std::vector<cPenEvent>{Sample(250.5, 1.5, p), Sample(300.2, 0.5, p), Sample(340.5, 3.5, p)};
         }},
        {"in from beyond the bottom left corner",
         [](double p) {
             return std::vector<cPenEvent>{Sample(-12.5, 270.5, p), Sample(10.5, 250.5, p), Sample(30.5, 254.5, p)};
         }},
    };
    struct cSize {
        double radius;
        int32_t power;
        int32_t opacity;
        bool onPressure; // the pressure scales the dab too
    };
    const cSize sizes[] = {{5.0, 100, 100, false}, {14.0, 60, 70, false}, {12.0, 80, 90, true}};
    const double pressures[] = {1.0, 0.5};
    cRGBABlock spare(Context().width, Context().height);
    FillPattern(spare, 57);
    bool first = true;
    for (const cPath& path : paths) {
        for (const uint32_t mode : kAllModes) {
            for (const cSize& size : sizes) {
                for (const double pressure : pressures) {
                    if (path.name != paths[0].name && (size.radius != 5.0 || pressure != 1.0)) {
                        // The edges once per mode.
                        continue;
                    }
                    SCOPED_TRACE(testing::Message()
                                 << path.name << ", " << ModeName(mode) << ", radius " << size.radius
                                 << (size.onPressure ? " on pressure" : "") << ", pressure " << pressure);
                    if (!first) {
                        Restart();
                    }
                    first = false;
                    Params().Radius = size.radius;
                    Params().Power = size.power;
                    Params().Opacity = size.opacity;
                    Params().StepOn = 1;
                    Params().StepVal = 30.0;
                    UpdateSpacing(mBrush);
                    RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
                    Params().ConPower->SetChannel(pressure != 1.0 ? kConnectionPressure : kConnectionNone);
                    Params().ConSize->SetChannel(size.onPressure ? kConnectionPressure : kConnectionNone);
                    SetMode(mode);
                    if (mode == kSpecialModeImpress && size.radius == 5.0) {
                        Context().spareImage = &spare;
                    }
                    const std::vector<cPenEvent> samples = path.samples(pressure);
                    cSpecialModel model(*mBrush, *Context().currentImage, Context().spareImage, mNeighbours.aPen);
                    model.Stroke(samples);
                    Stroke(samples);
                    const int32_t changed = ExpectImage(model);
                    if (path.name == paths[0].name && mode != kSpecialModeShift) {
                        EXPECT_GT(changed, 100);
                    }
                    EXPECT_GT(model.DabCount(), 3u);
                }
            }
        }
    }
}

// One undo takes a stroke of each kind back, bit for bit.
TEST_F(cSpecialBrushTest, OneUndoRestoresTheLayer) {
    for (const uint32_t mode : {kSpecialModeSmear, kSpecialModeMixer, kSpecialModeWarpOut}) {
        SCOPED_TRACE(ModeName(mode));
        if (mode != kSpecialModeSmear) {
            Restart();
        }
        SetMode(mode);
        Params().Radius = 12.0;
        RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
        // The pattern is the layer's stored state before the stroke.
        MarkDirtyTiles(0, 0, Context().width - 1, Context().height - 1);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
        ExpectOneUndoRestoresTheLayer([this] {
            Stroke({Sample(40.5, 40.5), Sample(120.5, 70.5), Sample(200.5, 60.5)});
        });
    }
}

// Smear over one colour leaves it as it is; colorsmear over empty pixels keeps the pen colour and over opaque ones
// its alpha climbs half way to 255 at each dab.
TEST_F(cSpecialBrushTest, TheCarriedColourFollowsWhatIsUnderTheDab) {
    const cRGBAPixel flat{30, 60, 90, 200};
    Fill([flat](int32_t, int32_t y) { return y < 128 ? flat : cRGBAPixel{}; });
    SetMode(kSpecialModeSmear);
    Stroke({Sample(40.5, 40.5), Sample(200.5, 60.5)});
    EXPECT_EQ(Context().currentImage->Row(50)[100], flat);

    // A transparent pen colour over transparent pixels: nothing is painted and nothing is taken up.
    mNeighbours.aPen = cRGBAPixel{};
    SetMode(kSpecialModeColorSmear);
    mBrush->BeginStroke(&Context(), Sample(100.5, 200.5), 0);
    SpecialBrushDab(&Context(), Sample(100.5, 200.5), kToolDabFirst);
    EXPECT_EQ(mBrush->carriedColour, cRGBAPixel{});
    EXPECT_EQ(Context().currentImage->Row(200)[100], cRGBAPixel{});
    SpecialBrushDab(&Context(), Sample(100.5, 50.5), 0);
    EXPECT_EQ(mBrush->carriedColour.a, (0 + 255 + 1) / 2);
    SpecialBrushDab(&Context(), Sample(100.5, 50.5), 0);
    EXPECT_EQ(mBrush->carriedColour.a, (128 + 255 + 1) / 2);
}

// Size 0 from the size connection places no dab; the second button restores the work image under the dab in the
// direct modes and takes coverage away in the warp modes.
TEST_F(cSpecialBrushTest, NoSizeNoDabAndTheSecondButtonUndoesUnderTheDab) {
    Params().ConSize->SetChannel(kConnectionPressure);
    SpecialBrushDab(&Context(), Sample(60.5, 60.5, 0.0), kToolDabFirst);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().dirtyPending, 0);
    Params().ConSize->SetChannel(kConnectionNone);

    SetMode(kSpecialModeMixer);
    const cRGBABlock before = CopyOfLayer();
    Stroke({Sample(60.5, 60.5), Sample(90.5, 60.5)});
    EXPECT_NE(Context().currentImage->Row(60)[75], before.Row(60)[75]);
    Stroke({Sample(50.5, 60.5, 1.0, 2), Sample(100.5, 60.5, 1.0, 2)});
    EXPECT_EQ(Context().currentImage->Row(60)[75], before.Row(60)[75]);
    EXPECT_EQ(Context().currentImage->Row(60)[90], before.Row(60)[90]);

    SetMode(kSpecialModeWarpIn);
    mBrush->BeginStroke(&Context(), Sample(150.5, 100.5), 0);
    SpecialBrushDab(&Context(), Sample(150.5, 100.5), kToolDabFirst);
    const uint16_t gathered = Context().coverage->Row(100)[150];
    EXPECT_GT(gathered, 0);
    SpecialBrushDab(&Context(), Sample(150.5, 100.5, 1.0, 2), 0);
    EXPECT_LT(Context().coverage->Row(100)[150], gathered);
}

// Painting one field: the carried colour and the pick-up come from the painted field's rows only.
TEST_F(cSpecialBrushTest, WhenOneFieldIsPaintedOnlyItsRowsArePickedUp) {
    const cRGBAPixel even{20, 40, 60, 255};
    const cRGBAPixel odd{250, 250, 250, 255};
    Fill([&](int32_t, int32_t y) { return (y & 1) != 0 ? odd : even; });
    // The odd rows are skipped: the even field is painted.
    Context().skipField = 1;
    Context().otherField = 2;
    SetMode(kSpecialModeSmear);
    mBrush->BeginStroke(&Context(), Sample(60.5, 60.5), 0);
    SpecialBrushDab(&Context(), Sample(60.5, 60.5), kToolDabFirst);
    EXPECT_EQ(mBrush->carriedColour, even);
    SetMode(kSpecialModeShift);
    mBrush->BeginStroke(&Context(), Sample(100.5, 100.5), 0);
    ASSERT_NE(Params().previewImage, nullptr);
    const cRGBABlock& pickUp = *Params().previewImage;
    // Centred on floor(y + 0.5), as the dabs place their top-left.
    const int32_t top = 101 - pickUp.Height() / 2;
    for (int32_t row = 0; row < pickUp.Height(); ++row) {
        EXPECT_EQ(pickUp.Row(row)[3], ((top + row) & 1) != 0 ? cRGBAPixel{} : even) << row;
    }
    Context().skipField = 0;
    Context().otherField = 0;
}

// With Dry set, a stroke begun with the second button erases at composite time in the direct modes; a context change
// commits the stroke, clears its coverage and, for reason 9, lets the pick-up image go.
TEST_F(cSpecialBrushTest, DryEraseAndContextChanges) {
    SetMode(kSpecialModeSmear);
    Params().Dry = 1;
    const cRGBAPixel before = Context().currentImage->Row(60)[80];
    ASSERT_NE(before.a, 0);
    Stroke({Sample(60.5, 60.5, 1.0, 2), Sample(100.5, 60.5, 1.0, 2)});
    EXPECT_LT(Context().currentImage->Row(60)[80].a, before.a);
    // The dry stroke was committed at its end: its coverage is gone.
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(60)[80], 0);

    Params().Dry = 0;
    SetMode(kSpecialModeWarpOut);
    Stroke({Sample(150.5, 120.5), Sample(200.5, 120.5)});
    EXPECT_EQ(Params().strokeBoxValid, 1);
    EXPECT_NE(Context().coverage->Row(120)[175], 0) << "without Dry the warp's coverage stays for the next stroke";
    SetMode(kSpecialModeMixer);
    Stroke({Sample(150.5, 200.5), Sample(200.5, 200.5)});
    ASSERT_NE(Params().previewImage, nullptr);
    mBrush->ContextChanged(&Context(), kContextToolReplaced2);
    EXPECT_EQ(Params().previewImage, nullptr);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(120)[175], 0);
}

int32_t gWarnings = 0;

// A pick-up image too large to be made: the press warns, and the dabs of shift and mixer paint nothing.
TEST_F(cSpecialBrushTest, WithoutAPickUpImageShiftAndMixerPaintNothing) {
    nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) { ++gWarnings; });
    for (const uint32_t mode : {kSpecialModeShift, kSpecialModeMixer}) {
        SCOPED_TRACE(ModeName(mode));
        gWarnings = 0;
        SetMode(mode);
        Params().Radius = 800000.0;
        const cRGBABlock before = CopyOfLayer();
        mBrush->BeginStroke(&Context(), Sample(60.5, 60.5), 0);
        EXPECT_EQ(gWarnings, 1);
        EXPECT_EQ(Params().previewImage, nullptr);
        // A dab of a size that has a mask still finds no pick-up image.
        Params().Radius = 10.0;
        RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
        SpecialBrushDab(&Context(), Sample(60.5, 60.5), kToolDabFirst);
        EXPECT_TRUE(Same(*Context().currentImage, before));
    }
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

// Reading and writing stop at the image: a dab hanging over the corner averages the pixels inside only, and the
// rows kept spare below the image stay empty.
TEST_F(cSpecialBrushTest, DabsOverTheEdgesReadAndWriteOnlyInsideTheImage) {
    cRGBABlock image(20, 10);
    const cRGBAPixel colour{40, 80, 120, 255};
    for (int32_t y = 0; y < 10; ++y) {
        std::fill_n(image.Row(y), 20, colour);
    }
    const cMask16Block& mask = *Params().mask;
    const int32_t corners[][2] = {{-mask.mWidth / 2, -mask.mHeight / 2},
                                  {20 - mask.mWidth / 2, -mask.mHeight / 2},
                                  {-mask.mWidth / 2, 10 - mask.mHeight / 2},
                                  {20 - mask.mWidth / 2, 10 - mask.mHeight / 2}};
    for (const auto& [x, y] : corners) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(AverageUnderMask(mask, &image, x, y, mask.mWidth, mask.mHeight, 0, cRGBAPixel{}, true), colour);
        EXPECT_EQ(AverageUnderMask(mask, &image, x, y, mask.mWidth, mask.mHeight, 0, cRGBAPixel{}, false), colour);
    }
    // Nothing under the dab: the fallback.
    const cRGBAPixel fallback{1, 2, 3, 4};
    EXPECT_EQ(AverageUnderMask(mask, &image, 40, 0, mask.mWidth, mask.mHeight, 0, fallback, true), fallback);
    // Field mode 2 reads the even rows only, 1 the odd ones.
    image.Row(1)[5] = cRGBAPixel{255, 255, 255, 255};
    const int32_t x = 5 - mask.mWidth / 2;
    const int32_t y = 1 - mask.mHeight / 2;
    EXPECT_EQ(AverageUnderMask(mask, &image, x, y, mask.mWidth, mask.mHeight, 2, fallback, true), colour);
    EXPECT_GT(AverageUnderMask(mask, &image, x, y, mask.mWidth, mask.mHeight, 1, fallback, true).b, colour.b);

    // Painting and blending over each corner write nothing into the spare rows below the image.
    const std::vector<uint8_t> full(256, 255);
    for (const auto& [cx, cy] : corners) {
        PaintColourThroughMask(mask, cx, cy, mask.mWidth, mask.mHeight, &image, 20, 10, nullptr, full.data(), 256,
                               cRGBAPixel{1, 2, 3, 255});
        BlendImageThroughMask(mask, 0, 0, *Context().currentImage, 0, 0, &image, cx, cy, mask.mWidth, mask.mHeight, 20,
                              10, nullptr, 256);
    }
    for (int32_t column = 0; column < 20; ++column) {
        EXPECT_EQ(image.Row(10)[column], cRGBAPixel{}) << column;
        EXPECT_EQ(image.Row(11)[column], cRGBAPixel{}) << column;
    }
    EXPECT_NE(image.Row(0)[0], colour);
}

// ---- settings ------------------------------------------------------------------------------------------------------

TEST_F(cSpecialBrushTest, ANewBrushHasItsDefaultsAndResetGivesPowerFifty) {
    const cBrushParams& p = Params();
    EXPECT_EQ(p.Radius, 20.0);
    EXPECT_EQ(p.Power, 100);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.Aspect, 100);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.StepVal, 12.5);
    EXPECT_EQ(p.spacing, 2.5) << "an eighth of the radius whatever the switch";
    EXPECT_EQ(mBrush->drawingMode, kSpecialModeSmear);
    EXPECT_EQ(mBrush->hasLivePreview, 0);
    EXPECT_EQ(GetToolDisplayName(mBrush), GetLocalizedText(23358));
    EXPECT_EQ(mBrush->modeList, GetSpecialBrushModeMenu());
    EXPECT_EQ(mBrush->modeList2, GetSpecialBrushModeNames());

    Parse(mBrush, u"size 7 power 90 opacity 20 step 10 dry 1 cpower 10;");
    mBrush->drawingMode = kSpecialModeMixer;
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    EXPECT_EQ(p.Radius, 20.0);
    EXPECT_EQ(p.Power, 50);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.spacing, 0.0);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionNone);
    EXPECT_EQ(mBrush->drawingMode, kSpecialModeMixer) << "reset keeps the mode";

    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    EXPECT_EQ(copy->Free, mBrush->Free);
    Free(copy);
}

// The mode lists: texts, actions, codes and script names in order; impress is unavailable without a spare image.
TEST_F(cSpecialBrushTest, TheModeListsHoldTheSevenModes) {
    const cAIMenuItem* menu = GetSpecialBrushModeMenu();
    const cAIMenuItem* names = GetSpecialBrushModeNames();
    const uint32_t texts[] = {23875, 23873, 23874, 23872, 9523895, 24250, 24251};
    for (int32_t i = 0; i < kSpecialModeCount; ++i) {
        EXPECT_EQ(uint32_t(menu[i].id), kAllModes[i]);
        EXPECT_EQ(names[i].id, menu[i].id);
        EXPECT_EQ(*menu[i].label, GetLocalizedText(texts[i]));
        EXPECT_EQ(std::string(menu[i].actionName), "Drawing Mode " + std::to_string(i + 1));
        EXPECT_EQ(std::string(cNarrowText(*names[i].label).View()), ModeName(kAllModes[i]));
        EXPECT_EQ(menu[i].labelColor, 0xff000000u);
    }
    EXPECT_EQ(menu[kSpecialModeCount].label, nullptr);

    cRGBABlock spare(Context().width, Context().height);
    Context().spareImage = nullptr;
    mBrush->ContextChanged(&Context(), kContextGeneral);
    EXPECT_EQ(menu[3].flags, 8u);
    Context().spareImage = &spare;
    mBrush->ContextChanged(&Context(), kContextSpareImage);
    EXPECT_EQ(menu[3].flags, 0u);
}

// The opacity table is computed in reals, and the warp modes ignore the opacity.
TEST_F(cSpecialBrushTest, TheOpacityTableIsComputedInReals) {
    Params().Opacity = 29;
    SetMode(kSpecialModeSmear);
    EXPECT_EQ(Params().opacityTable[100], 28);
    EXPECT_EQ(Params().opacityTable[255], 73);
    SetMode(kSpecialModeWarpIn);
    EXPECT_EQ(Params().opacityTable[100], 100);
    EXPECT_EQ(Params().opacityTable[255], 255);
    // Opacity does not make warp brushes differ.
    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    static_cast<cSpecialBrushTool*>(copy)->brush.Opacity = 80;
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    copy->drawingMode = kSpecialModeSmear;
    mBrush->drawingMode = kSpecialModeSmear;
    EXPECT_FALSE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

// ---- presets -------------------------------------------------------------------------------------------------------

TEST_F(cSpecialBrushTest, APresetReadBackGivesAnEqualBrush) {
    nBrushTest::SetRoundTripDabSettings(Params());
    Params().StepOn = 1;
    Params().StepVal = 33.0;
    Params().ConSize->SetChannel(kConnectionPressure);
    Params().profile->FromString(cWString(u"3 1 0 0 0.5 0.25 1 1 "));
    mBrush->drawingMode = kSpecialModeColorSmear;

    nBrushTest::cPresetFile file(u"Tool 11");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Radius"), u"33.33");
    EXPECT_EQ(file.Get(u"Mode"), u"39");
    EXPECT_FALSE(file.Has(u"Gradient"));

    ExpectReadBackEqual(file, [&](cSpecialBrushTool& copy) {
        EXPECT_DOUBLE_EQ(copy.brush.spacing, 33.33 * 33.0 * 0.01) << "the spacing keeps its fraction";
        EXPECT_EQ(copy.brush.opacityTable[255], int32_t(255 * 0.6));
    });
}

// Values of a preset from elsewhere are brought into the brush's limits before use: no table is indexed or filled
// out of range, and an unknown mode code keeps the mode.
TEST_F(cSpecialBrushTest, PresetValuesOutOfRangeAreClamped) {
    using cCase = nBrushTest::cPresetCase<cSpecialBrushTool>;
    using tRead = decltype(cCase::read);
    using R = nBrushTest::cRead<cSpecialBrushTool>;
    const tRead spacing = [](const cSpecialBrushTool& b) { return b.brush.spacing; };
    const cCase cases[] = {
        {{u"Radius"}, {u"5e9"}, R::Radius, 1000000.0},
        {{u"Radius"}, {u"-4"}, R::Radius, 1.0},
        {{u"Radius"}, {u"abc"}, R::Radius, 1.0},
        {{u"Power"}, {u"250"}, R::Power, 100.0},
        {{u"Power"}, {u"-7"}, R::Power, 0.0},
        {{u"Opacity"}, {u"1000"}, R::Opacity, 100.0},
        {{u"Opacity"}, {u"1000"}, R::TableTop, 255.0},
        {{u"Opacity"}, {u"-50"}, R::TableTop, 2.0},
        {{u"Aspect"}, {u"0"}, R::Aspect, 1.0},
        {{u"Aspect"}, {u"900"}, R::Aspect, 100.0},
        {{u"Angle"}, {u"725"}, R::Angle, 5.0},
        {{u"StepVal"}, {u"-3"}, R::StepVal, 0.0},
        {{u"StepOn"}, {u"7"}, spacing, 20.0 * 12.5 * 0.01},
        {{u"Mode"}, {u"99"}, R::Mode, double(kSpecialModeSmear)},
        {{u"Mode"}, {u"0"}, R::Mode, double(kSpecialModeSmear)},
        {{u"Mode"}, {u"33"}, R::Mode, double(kSpecialModeWarpOut)},
        {{u"Gradient"}, {u"1"}, R::Gradient, 0.0},
    };
    ExpectPresetCases(u"Tool 11", cases, [](const cSpecialBrushTool& brush, const cCase& c) {
        EXPECT_EQ(c.read(brush), c.want);
        if (brush.brush.Radius <= 1000.0) {
            EXPECT_NE(brush.brush.mask, nullptr);
        }
    });
}

// ---- script --------------------------------------------------------------------------------------------------------

TEST_F(cSpecialBrushTest, ScriptArgumentsSetTheSettingsWithinTheirLimits) {
    struct cWant {
        double radius = 20.0;
        int32_t power = 100;
        int32_t opacity = 100;
        int32_t aspect = 100;
        int32_t angle = 0;
        int32_t stepOn = 0;
        double stepVal = 12.5;
        int32_t dry = 0;
        uint32_t mode = kSpecialModeSmear;
    };
    const auto with = nBrushTest::With<cWant>;
    using cCase = nBrushTest::cScriptCase<cWant>;
    const cCase cases[] = {
        // A leading number is no radius here: it is a key that matches nothing.
        {u"12.5 power 50", u"", with([](cWant&) {})},
        {u"7 x power 50", u"power 100 ", with([](cWant& w) { w.power = 50; })},
        {u"size 0.2", u"size 20.000000 ", with([](cWant& w) { w.radius = 1.0; })},
        {u"sizes 5e7", u"size 20.000000 ", with([](cWant& w) { w.radius = 1000000.0; })},
        {u"power 0 opacity 250 aspect -3", u"power 100 opacity 100 aspect 100 ", with([](cWant& w) {
             w.power = 1;
             w.aspect = 1;
         })},
        {u"opacity 0", u"opacity 100 ", with([](cWant& w) { w.opacity = 1; })},
        {u"angle -370", u"angle 0 ", with([](cWant& w) { w.angle = -10; })},
        {u"step -5", u"step 0.000000 ", with([](cWant& w) {
             w.stepOn = 1;
             w.stepVal = 0.0;
         })},
        {u"step 40 step 0", u"step 0.000000 step 40.000000 ", with([](cWant& w) { w.stepVal = 40.0; })},
        {u"dry 9", u"dry 0 ", with([](cWant& w) { w.dry = 1; })},
        // No gradient key: the pair is skipped.
        {u"gradient 1 power 20", u"power 100 ", with([](cWant& w) { w.power = 20; })},
        {u"mode \"Warp In\" size 3", u"mode \"smear\" size 20.000000 ", with([](cWant& w) {
             w.mode = kSpecialModeWarpIn;
             w.radius = 3.0;
         })},
        {u"mode 2", u"mode \"smear\" ", with([](cWant& w) { w.mode = kSpecialModeMixer; })},
        {u"mode Mixer", u"mode \"smear\" ", with([](cWant& w) { w.mode = kSpecialModeMixer; })},
        {u"mode color", u"mode \"smear\" ", with([](cWant&) {})},
        {u"mode 9", u"mode \"smear\" ", with([](cWant&) {})},
        {u"", u"", with([](cWant&) {})},
    };
    ExpectScriptCases(cases, [](const cSpecialBrushTool& brush, const cCase& c, const std::u16string& answer) {
        EXPECT_EQ(answer, c.answer);
        const cBrushParams& p = brush.brush;
        EXPECT_EQ(p.Radius, c.want.radius);
        EXPECT_EQ(p.Power, c.want.power);
        EXPECT_EQ(p.Opacity, c.want.opacity);
        EXPECT_EQ(p.Aspect, c.want.aspect);
        EXPECT_EQ(p.Angle, c.want.angle);
        EXPECT_EQ(p.StepOn, c.want.stepOn);
        EXPECT_EQ(p.StepVal, c.want.stepVal);
        EXPECT_EQ(p.Dry, c.want.dry);
        EXPECT_EQ(brush.drawingMode, c.want.mode);
        EXPECT_EQ(brush.usesGradient, 0);
        EXPECT_DOUBLE_EQ(p.spacing, c.want.stepOn * c.want.stepVal * c.want.radius * 0.01);
        EXPECT_EQ(p.opacityTable[255],
                  c.want.mode == kSpecialModeWarpIn ? 255 : int32_t(255 * (c.want.opacity * 0.01)));
        if (c.want.radius <= 1000.0) {
            ASSERT_NE(p.mask, nullptr);
            EXPECT_NEAR(p.mask->mWidth, 2.0 * c.want.radius, 4.0);
        }
    });
}

// "backup" answers the command line that gives a fresh brush every setting back; its gradient pair is skipped.
TEST_F(cSpecialBrushTest, TheBackupLineRestoresTheBrush) {
    Parse(mBrush, u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 csize 10; cpower -10; "
                  u"profile \"3 1 0 0 0.5 0.9 1 1 \" mode \"Warp Out\"");
    const std::u16string text = Str(Parse(mBrush, u"  Backup"));
    const std::u16string head = u"cv_specialbrush mode \"Warp Out\" size 42.500000 power 55 opacity 66 aspect 77 angle "
                                u"-15 step 20.000000 dry 1 gradient 0 csize \"10;";
    nBrushTest::ExpectBackupOrder(text, head);
    EXPECT_NE(text.find(u" profile \""), std::u16string::npos);
    EXPECT_EQ(text.back(), u' ');

    cSpecialBrushTool* copy = NewSpecialBrush(nullptr);
    ASSERT_NE(copy, nullptr);
    Parse(copy, text.substr(std::u16string(u"cv_specialbrush ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    EXPECT_EQ(copy->drawingMode, kSpecialModeWarpOut);
    Free(copy);
}

TEST_F(cSpecialBrushTest, ConnectionAndProfileKeysAnswerTheirTexts) {
    const std::u16string power = Str(Params().ConPower->ToText());
    EXPECT_EQ(Str(Parse(mBrush, u"con_power p")), u"cpower \"" + power + u"\" ");
    EXPECT_EQ(Params().ConPower->mChannel, kConnectionPressure);
    const cWString answer = Parse(mBrush, u"profile \"3 1 1 0 0 0.5 0.9 1 1 \"");
    EXPECT_EQ(Params().profile->PointCount(), 3);
    EXPECT_EQ(Str(answer), u"profile \"" + Str(Params().profile->ToString()) + u"\" ");
    EXPECT_EQ(Str(Parse(mBrush, u"reset 1 power 30")), u"power 50 ");
}

} // namespace
