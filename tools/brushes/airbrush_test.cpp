/*
 * Drives an airbrush through its public slots and checks the results against numbers worked out in
 * the tests: defaults, dab coverage, presets, script arguments and whole strokes. Most tests run
 * on a shared fixture that supplies a brush, a paint context and a paper coloured layer, and they
 * change the brush either by script text or by writing its parameters directly. Parameters written
 * directly need the spacing and the mask brought up to date before a stroke, which script text
 * does by itself. Round trips through a preset or a backup line end by comparing the brush with a
 * second one. The switch for the mask shortcuts is shared by the whole program, so the test that
 * turns it off turns it on again.
 */
#include "tools/brushes/airbrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"

namespace {

using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;

// An airbrush on a real clip whose layer is paper coloured.
using cAirbrushTest = nBrushTest::cBrushTest<cBrushTool, NewAirbrush>;

// Used for a new brush and for a reset one, so both are held to one list. Exact comparison of the
// doubles is right here, since 100 and 12.5 have exact binary forms.
void ExpectAirbrushDefaults(const cBrushTool& brush) {
    const cBrushParams& p = brush.brush;
    EXPECT_EQ(p.Radius, 100.0);
    EXPECT_EQ(p.Power, 30);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.Aspect, 100);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_EQ(p.StepVal, 12.5);
    // Spacing is the step as a percentage of the radius: 12.5 x 100 x 0.01 = 12.5. At this radius
    // it equals the step value, so the two checks tell them apart only by name.
    EXPECT_EQ(p.spacing, 12.5);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConAspect->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConAngle->mChannel, kConnectionNone);
    EXPECT_EQ(brush.usesGradient, 0);
    EXPECT_EQ(brush.hasLivePreview, 1);
    // At opacity 100 the last table entry keeps the full 255. At opacity 60, as in the preset
    // test, it is 255 x 60 / 100 = 153.
    EXPECT_EQ(p.opacityTable[255], 255);
    // The S-shaped falloff of preset 9.
    ASSERT_EQ(p.profile->PointCount(), 4);
    EXPECT_EQ(p.profile->GetMode(), cProfile::kModeSmooth);
    const cProfilePoint want[] = {{0, 0}, {0.25, 0.2}, {0.75, 0.8}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(p.profile->GetPoint(i).x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(p.profile->GetPoint(i).y, want[i].y) << i;
    }
}

// Checks the defaults twice, with a script line in between that moves the settings away from them,
// so that the second check can pass only if the reset really puts them back.
TEST_F(cAirbrushTest, ANewAirbrushAndAResetOneHaveTheAirbrushDefaults) {
    ExpectAirbrushDefaults(*mBrush);
    // The mask's peak is the power squared.
    ASSERT_NE(Params().mask, nullptr);
    const uint16_t peak = Params().mask->Row(Params().maskCentreY)[Params().maskCentreX];
    // Power 30 gives 0.3 x 0.3 = 0.09 of the full 65535, about 5898. The tolerance of 0.003 is
    // about 197 steps, for a centre sample slightly off the true peak.
    EXPECT_NEAR(peak, 0.09 * 65535, 0.003 * 65535);

    Parse(mBrush, u"size 7 power 90 opacity 20 aspect 30 angle 40 step 0 dry 1 gradient 1 cpower 0 csize 11 "
                  u"profile \"2 0 1 0 0 1 1 \"");
    // Proves that the line was read at all; without it, a parser that ignored everything would let
    // the reset check pass.
    EXPECT_EQ(Params().Power, 90);
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    ExpectAirbrushDefaults(*mBrush);
}

// A dab at the centre of a pixel adds, at its centre, the mask's peak (0.09) times the pressure of the coverage that
// remains; the layer shows the coverage's high byte of the way from the paper to the pen colour.
TEST_F(cAirbrushTest, DabsOfPressureAddTheirShareOfTheRemainingCoverage) {
    Context().tool = mBrush;
    // Read once, before the loop. It stays valid after the fixture is set up again, because each
    // fresh airbrush has the same radius, power and profile.
    const uint16_t peak = Params().mask->Row(Params().maskCentreY)[Params().maskCentreX];
    struct cCase {
        double pressure;
        int32_t dabs;
    };
    // One full dab, one at half pressure, and three on the same spot. The last shows that the gain
    // shrinks as coverage fills up.
    const cCase cases[] = {{1.0, 1}, {0.5, 1}, {1.0, 3}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressure << " x " << c.dabs);
        // The first case uses the fixture as the framework set it up. The others tear it down and
        // build it again by hand, so that coverage and layer start fresh, and the context must
        // then be given the new brush.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
            Context().tool = mBrush;
        }
        // Pixel 160, 128 has its centre at 160.5, 128.5, so the dab's centre falls on the pixel
        // that is read back below.
        const cPenEvent sample = Sample(160.5, 128.5, c.pressure);
        mBrush->BeginStroke(&Context(), sample, 0);
        double coverage = 0.0;
        for (int32_t k = 0; k < c.dabs; ++k) {
            AirbrushDab(&Context(), sample);
            // With a peak of 5898 and full pressure the first dab gives 5898, the second adds 5898
            // x 59637 / 65535 = 5367 for 11265, and the third adds 4884 for 16149. Truncating at
            // each dab matters, as the lost fractions would otherwise add up.
            coverage = std::min(65535.0, coverage + std::trunc(peak * c.pressure * (65535.0 - coverage) / 65535.0));
        }
        EXPECT_NEAR(Context().coverage->Row(128)[160], coverage, 2.0);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), sample, 0);
        // The high byte turns 16 bit coverage into a weight of 0 to 255: 16149 >> 8 is 63, about a
        // quarter of the way to the pen colour.
        const int32_t weight = int32_t(coverage) >> 8;
        const cRGBAPixel got = Context().currentImage->Row(128)[160];
        // Red is expected to climb towards 255 and blue to fall towards 0, so the two channels
        // check the blend in both directions.
        EXPECT_NEAR(got.r, mPaper.r + (255 - mPaper.r) * weight / 255.0, 1.0);
        EXPECT_NEAR(got.b, mPaper.b - mPaper.b * weight / 255.0, 1.0);
        // Far from the dab the paper stays.
        EXPECT_EQ(Context().currentImage->Row(5)[5].r, mPaper.r);
    }
}

// A preset section written by one airbrush and read by a fresh one gives an equal brush; the spacing of a read preset
// is whole pixels.
TEST_F(cAirbrushTest, APresetReadBackGivesAnEqualAirbrush) {
    nBrushTest::SetRoundTripDabSettings(Params());
    Params().StepVal = 33.0;
    Params().ConSize->SetChannel(-kConnectionTilt);
    Params().ConSize->mInverted = 1;
    Params().ConPower->SetChannel(kConnectionNone);
    // Values that single precision keeps exactly, as the profile's keys come back through it.
    Params().profile->FromString(cWString(u"5 1 0 0 0 0.25 0.5 0.5 0.25 0.75 0.75 1 1 "));
    mBrush->usesGradient = 1;
    mBrush->drawingMode = 5;

    nBrushTest::cPresetFile file(u"Tool 0");
    // Saving and reading back go through the section named here. The texts are checked before the
    // read, so that an error in writing can't be hidden by a matching error in reading.
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Radius"), u"33.33");
    EXPECT_EQ(file.Get(u"StepVal"), u"33.00");
    EXPECT_EQ(file.Get(u"Angle"), u"-20");
    // The connection is written under the newer key only. The older key must be absent, though the
    // reader still accepts it.
    EXPECT_EQ(file.Get(u"ConSize2"), Str(Params().ConSize->ToText()));
    EXPECT_FALSE(file.Has(u"ConSize"));

    // Two values are derived on reading, not stored: 33.33 x 0.33 = 10.9989 is cut to 10, and the
    // opacity table is filled again, with 255 x 60 / 100 = 153 at its end.
    ExpectReadBackEqual(file, [&](cBrushTool& copy) {
        EXPECT_EQ(copy.brush.profile->PointCount(), 5);
        EXPECT_EQ(copy.brush.spacing, 10.0) << "33.33 x 33 % cut to whole pixels";
        EXPECT_EQ(copy.brush.opacityTable[255], 255 * 60 / 100);
    });
}

// Keys of a preset section as they may be found: each read with the setting's current value as default, numbers
// taken from the leading text and held within their settings' ranges, the older connection form read before the
// current one.
TEST_F(cAirbrushTest, PresetTextsAreReadAsTheyStand) {
    using cCase = nBrushTest::cPresetCase<cBrushTool>;
    using tRead = decltype(cCase::read);
    using R = nBrushTest::cRead<cBrushTool>;
    // The sign of a connection's number carries the inversion: "-11;" must set this flag. It is
    // returned as a double because the case table compares all readings as doubles.
    const tRead powerInverted = [](const cBrushTool& b) { return double(b.brush.ConPower->mInverted); };
    // A number outside the setting's range is held there, and the preset is refused as damaged (0).
    const cCase cases[] = {
        {{u"Radius"}, {u"abc"}, R::Radius, 1.0, 0},
        {{u"Radius"}, {u"12.5xyz"}, R::Radius, 12.5},
        {{u"Radius"}, {u"  0x20"}, R::Radius, 1.0, 0},
        {{u"Radius"}, {u"1e300"}, R::Radius, 1000000.0, 0},
        {{u"Power"}, {u"250"}, R::Power, 100.0, 0},
        {{u"Power"}, {u"-7"}, R::Power, 0.0, 0},
        {{u"Opacity"}, {u""}, R::Opacity, 1.0, 0},
        {{u"Opacity"}, {u"2147483647"}, R::Opacity, 100.0, 0},
        {{u"Angle"}, {u"725"}, R::Angle, 5.0, 0},
        {{u"Angle"}, {u"45.9"}, R::Angle, 45.0},
        {{u"StepVal"}, {u"1e999"}, R::StepVal, 0.0},
        {{u"StepVal"}, {u"2.5e1"}, R::StepVal, 25.0},
        {{u"Mode"}, {u"7"}, R::Mode, 7.0},
        {{u"Other"}, {u"1"}, R::Radius, 100.0},
        {{u"ConSize"}, {u"t"}, R::SizeChannel, double(kConnectionTilt)},
        {{u"ConSize", u"ConSize2"}, {u"t", u"12;"}, R::SizeChannel, double(kConnectionAzimuth)},
        {{u"ConPower2"}, {u"-11;"}, powerInverted, 1.0},
        {{u"ConSize2"}, {u""}, R::SizeChannel, double(kConnectionNone)},
    };
    ExpectPresetCases(u"Tool 0", cases,
                      [](const cBrushTool& brush, const cCase& c) { EXPECT_EQ(c.read(brush), c.want); });
}

// A malformed tail ends the number without spoiling it: "1e" yields 1 and uses one character,
// since an exponent without digits isn't part of it. "1e999" is used up whole but yields 0, so no
// infinity reaches a setting.
TEST(ReadLeadingReal, TakesTheWholeDecimalNumber) {
    struct cCase {
        const char16_t* text;
        double value;
        int32_t used;
    };
    // The last column counts the characters up to the returned end, leading blanks included: "
    // -3.25x" uses 6. A text without a digit uses none, which lets the caller tell it from a real
    // zero.
    const cCase cases[] = {
        {u"12.5 power", 12.5, 4}, {u" -3.25x", -3.25, 6}, {u"+7", 7.0, 2}, {u".5", 0.5, 2},
        {u"12.", 12.0, 3},        {u"1e3", 1000.0, 3},    {u"1e", 1.0, 1}, {u"1e-2", 0.01, 4},
        {u"abc", 0.0, 0},         {u".", 0.0, 0},         {u"", 0.0, 0},   {u"1e999", 0.0, 5},
    };
    for (const cCase& c : cases) {
        const char16_t* end = nullptr;
        EXPECT_EQ(ReadLeadingReal(c.text, &end), c.value) << Narrow(c.text);
        EXPECT_EQ(end - c.text, c.used) << Narrow(c.text);
    }
}

// The script arguments: each case starts from a fresh airbrush.
TEST_F(cAirbrushTest, ScriptArgumentsSetTheSettingsWithinTheirLimits) {
    // The members start at a fresh airbrush's defaults, so a case states only what its arguments
    // change and everything else is checked as untouched.
    struct cWant {
        double radius = 100.0;
        int32_t power = 30;
        int32_t opacity = 100;
        int32_t aspect = 100;
        int32_t angle = 0;
        int32_t stepOn = 1;
        double stepVal = 12.5;
        int32_t dry = 0;
        int32_t gradient = 0;
    };
    const auto with = nBrushTest::With<cWant>;
    using cCase = nBrushTest::cScriptCase<cWant>;
    // The answer holds the values from before the change, in the order of the keys. A bare leading
    // radius answers with two decimals, while the size key answers with six. An unknown word adds
    // nothing to the answer.
    const cCase cases[] = {
        // A leading number is the radius, the whole of it, fraction included.
        {u"12.5", u"size 100.00 ", with([](cWant& w) { w.radius = 12.5; })},
        {u"12.5 power 50", u"size 100.00 power 30 ", with([](cWant& w) {
             w.radius = 12.5;
             w.power = 50;
         })},
        {u"  7 opacity 20", u"size 100.00 opacity 100 ", with([](cWant& w) {
             w.radius = 7.0;
             w.opacity = 20;
         })},
        {u"150", u"size 100.00 ", with([](cWant&) {})},
        {u"0.2", u"size 100.00 ", with([](cWant& w) { w.radius = 1.0; })},
        {u"size 150", u"size 100.000000 ", with([](cWant& w) { w.radius = 150.0; })},
        {u"SIZEX 2e7", u"size 100.000000 ", with([](cWant& w) { w.radius = 1000000.0; })},
        {u"siz 50", u"", with([](cWant&) {})},
        {u"POWER 0 opacity 250 aspect abc", u"power 30 opacity 100 aspect 100 ", with([](cWant& w) {
             // The script's lowest power and aspect are 1, unlike a preset's power, which may go
             // down to 0. Text without a number reads as zero and is then held at 1; opacity 250
             // is held at 100, where it already was.
             w.power = 1;
             w.aspect = 1;
         })},
        {u"angle -30", u"angle 0 ", with([](cWant& w) { w.angle = -30; })},
        {u"angle 370", u"angle 0 ", with([](cWant& w) { w.angle = 10; })},
        {u"step 0", u"step 12.500000 ", with([](cWant& w) { w.stepOn = 0; })},
        {u"step 0 step 30", u"step 12.500000 step 0.000000 ", with([](cWant& w) { w.stepVal = 30.0; })},
        {u"dryness 5 gradual 1", u"dry 0 gradient 0 ", with([](cWant& w) {
             // Any number other than zero switches dry on, so 5 is stored as 1.
             w.dry = 1;
             w.gradient = 1;
         })},
        {u"\"size\" \"40\" unknown 5 power", u"size 100.000000 power 30 ", with([](cWant& w) {
             w.radius = 40.0;
             // A key at the end of the line has no value. It still answers, and its missing value
             // counts as zero, which is held at 1.
             w.power = 1;
         })},
        {u"backup now", u"", with([](cWant&) {})},
        {u"", u"", with([](cWant&) {})},
    };
    ExpectScriptCases(cases, [](const cBrushTool& brush, const cCase& c, const std::u16string& answer) {
        const cBrushParams& p = brush.brush;
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(p.Radius, c.want.radius);
        EXPECT_EQ(p.Power, c.want.power);
        EXPECT_EQ(p.Opacity, c.want.opacity);
        EXPECT_EQ(p.Aspect, c.want.aspect);
        EXPECT_EQ(p.Angle, c.want.angle);
        EXPECT_EQ(p.StepOn, c.want.stepOn);
        EXPECT_EQ(p.StepVal, c.want.stepVal);
        EXPECT_EQ(p.Dry, c.want.dry);
        EXPECT_EQ(brush.usesGradient, c.want.gradient);
        // Spacing and mask follow the settings once the text is read.
        EXPECT_DOUBLE_EQ(p.spacing, c.want.stepOn * c.want.stepVal * c.want.radius * 0.01);
        // Leaves out the case with radius 1000000, whose mask would be two million pixels wide.
        // For the others the mask is as wide as two radii, give or take a few pixels at the
        // border.
        if (c.want.radius <= 1000.0) {
            ASSERT_NE(p.mask, nullptr);
            EXPECT_NEAR(p.mask->mWidth, 2.0 * c.want.radius, 4.0);
        }
    });
}

// The word "size" is swallowed as the value of "reset", which leaves "20" as an unknown key. The
// radius is therefore the default 100 and not 20, and the answer stays empty.
TEST_F(cAirbrushTest, ResetTakesTheNextWordAsItsValue) {
    Params().Radius = 5.0;
    Params().Power = 80;
    EXPECT_EQ(Str(Parse(mBrush, u"reset size 20")), u"");
    EXPECT_EQ(Params().Radius, 100.0);
    EXPECT_EQ(Params().Power, 30);
}

// The long keys read the letter form of a connection and the short keys read its number form, yet
// both answer under the short key.
TEST_F(cAirbrushTest, ConnectionKeysAnswerTheFormerTextUnderTheShortKey) {
    const std::u16string power = Str(Params().ConPower->ToText());
    const std::u16string size = Str(Params().ConSize->ToText());
    // Both former texts must be taken before this call, because parsing overwrites the
    // connections. A shortened "con_powe" is enough for the long key to be recognised.
    EXPECT_EQ(Str(Parse(mBrush, u"con_powe t csize 12;")), u"cpower \"" + power + u"\" csize \"" + size + u"\" ");
    EXPECT_EQ(Params().ConPower->mChannel, kConnectionTilt);
    EXPECT_EQ(Params().ConSize->mChannel, kConnectionAzimuth);
    EXPECT_EQ(Str(Parse(mBrush, u"caspect -p")), u"caspect \"" + Str(Params().ConAspect->ToText()) + u"\" ");
    EXPECT_EQ(Params().ConAspect->mChannel, 0) << "the text form reads -p as no number";
    // The same argument under the long key is a letter with a sign, so here it does select the
    // pressure channel.
    Parse(mBrush, u"con_aspect -p");
    EXPECT_EQ(Params().ConAspect->mChannel, kConnectionPressure);
}

TEST_F(cAirbrushTest, ModeAndProfileAnswerTheirTexts) {
    EXPECT_EQ(Str(Parse(mBrush, u"mode 5")), u"mode \"0\" ");
    EXPECT_EQ(mBrush->drawingMode, 5u);
    // Set directly to a mode that has no number of its own in the answer, so that the former mode
    // is reported as "Custom".
    mBrush->drawingMode = 40;
    EXPECT_EQ(Str(Parse(mBrush, u"mode 3")), u"mode \"Custom\" ");
    const cWString answer = Parse(mBrush, u"profile \"3 1 1 0 0 0.5 0.9 1 1 \"");
    EXPECT_EQ(Params().profile->PointCount(), 3);
    // Unlike the other keys, the profile answers with the curve as it stands after the change. The
    // expected text is therefore taken from the brush once parsing is done.
    EXPECT_EQ(Str(answer), u"profile \"" + Str(Params().profile->ToString()) + u"\" ");
}

// "backup" answers a command line that gives a fresh airbrush every setting back.
TEST_F(cAirbrushTest, TheBackupLineRestoresTheAirbrush) {
    // Gives the settings values other than the defaults, so that one missing from the backup line
    // would show as a difference in the copy.
    Parse(mBrush, u"size 42.5 power 55 opacity 66 aspect 77 angle -15 step 20 dry 1 gradient 1 csize 11 cpower 0 "
                  u"profile \"3 1 0 0 0 0.5 0.9 1 1 \" mode 4");
    // Leading blanks and capitals are put in on purpose: the word must be recognised in spite of
    // them.
    const cWString line = Parse(mBrush, u"   BACKUP");
    const std::u16string text = Str(line);
    const std::u16string head = u"cv_airbrush mode \"4\" size 42.500000 power 55 opacity 66 aspect 77 angle -15 step "
                                u"20.000000 dry 1 gradient 1 profile \"";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(u" csize \"11;"), std::u16string::npos);

    cBrushTool* copy = NewAirbrush(nullptr);
    ASSERT_NE(copy, nullptr);
    // The command's name is cut off first, because the parser expects only the arguments that
    // follow it.
    Parse(copy, text.substr(std::u16string(u"cv_airbrush ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

TEST_F(cAirbrushTest, ProfilesAreSavedToAndLoadedFromAFile) {
    // mkdtemp writes over the six X in place, so the text must be a changeable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/airbrush_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/curve.ini";
    const std::u16string widePath(path.begin(), path.end());
    const std::u16string quoted = u"\"" + widePath + u"\"";

    Params().profile->FromString(cWString(u"3 1 1 0 0.25 0.5 0.75 1 1 "));
    EXPECT_EQ(Str(Parse(mBrush, (u"saveprofile " + quoted).c_str())), u"saveprof 1 ");
    // An existing file is replaced only when the user agrees; nobody asked here declines.
    EXPECT_EQ(Str(Parse(mBrush, (u"saveprofile " + quoted).c_str())), u"saveprof 0 ");

    cBrushTool* other = NewAirbrush(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Str(Parse(other, (u"loadprofile " + quoted).c_str())), u"loadprof 1 ");
    EXPECT_FALSE(other->brush.profile->Differs(*Params().profile));
    // One letter more makes the path name a file that doesn't exist; the load must answer 0.
    EXPECT_EQ(Str(Parse(other, (u"loadprofile \"" + widePath + u"x\"").c_str())), u"loadprof 0 ");
    Free(other);
    // The file has to go first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

// A stroke whose dab sizes follow the pressure rebuilds the mask for nearly every dab, at sub-pixel places, round and
// turned: the layer it paints with the mask shortcuts (kept tables, mirrored quarters) is the layer painted with
// every mask computed afresh, twice over the same path so that kept tables are used.
TEST_F(cAirbrushTest, AStrokeOfPressureSizedDabsPaintsTheSameWithTheMaskShortcutsOff) {
    struct cCase {
        int32_t aspect;
        int32_t angle;
    };
    const cCase cases[] = {{100, 0}, {60, 30}};
    std::vector<cPenEvent> samples;
    for (int32_t k = 0; k < 70; ++k) {
        // The sine moves the pressure between 0.3 and 1.0, and the fractional steps place the
        // samples at changing sub-pixel offsets. The path runs from 40.25, 60.5 to 254.15, 177.8.
        samples.push_back(Sample(40.25 + 3.1 * k, 60.5 + 1.7 * k, 0.3 + 0.35 * (1.0 + std::sin(k * 0.4))));
    }
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " angle " << c.angle);
        // One pixel blocks serve as placeholders until each run assigns its painted layer.
        cRGBABlock painted[2] = {cRGBABlock(1, 1), cRGBABlock(1, 1)};
        for (const bool shortcuts : {true, false}) {
            Restart();
            SetDabMaskShortcuts(shortcuts);
            Params().Radius = 18.0;
            Params().Power = 100;
            Params().Aspect = c.aspect;
            Params().Angle = c.angle;
            Params().ConSize->SetChannel(kConnectionPressure);
            // The fields above were written directly, so the spacing and the mask still belong to
            // the old settings. Both must be renewed before the first dab.
            UpdateSpacing(mBrush);
            RebuildDabMask(mBrush, 1.0, 1.0, 1.0);
            Stroke(samples);
            Stroke(samples);
            // The layer is copied because the next run paints on a fresh one; index 0 holds the
            // run with the shortcuts and index 1 the run without.
            painted[shortcuts ? 0 : 1].Assign(*Context().currentImage);
        }
        // The loop ends with the shortcuts off, and the switch outlives this test, so it is put
        // back on for whatever runs next.
        SetDabMaskShortcuts(true);
        // Two untouched layers would also be equal, so the stroke must first be shown to have
        // painted something.
        EXPECT_GT(ChangedPixels(), 1000);
        EXPECT_TRUE(nBrushTest::Same(painted[0], painted[1]));
    }
}

} // namespace
