/*
 * Checks the text tool from three sides: its settings (defaults, copies, preset sections, script
 * keywords, the backup line), the pixels a stroke leaves, and the order and spacing of letters
 * along a stroke. The fixture supplies a tool, mBrush, with an installed font selected, because
 * the pixel tests compare the ink with FreeType's measurements of that same family. Settings reach
 * the tool through Parse, or directly through P(). Pixel tests set the tool up, call Stroke and
 * scan the result for what differs from the paper. Stepping tests call BeginStroke and Dab
 * themselves and read letterIndex and stepDistance in between. Tools created beside mBrush belong
 * to the test that made them and go back through Free.
 */
#include "tools/text/text_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "image/vector_font_list.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/framework/connection.h"
#include "tools/text/internal/text_measure_test_support.h"

namespace {

using nBrushTest::cPresetFile;
using nBrushTest::Narrow;
using nBrushTest::Sample;
using nBrushTest::Str;
using nTextMeasureTest::cFreeTypeLine;
using nTextMeasureTest::MeasureWithFreeType;

// The measuring calls below repeat this name as a narrow literal, so both must change together;
// otherwise the ink would be compared with another font's metrics.
constexpr char16_t kTestFamily[] = u"DejaVu Sans";

// Has the signature the fixture template takes as its factory argument. The kind is ignored, so
// tests that want a second tool pass nullptr. The caller owns the result.
cTextTool* NewTextToolForTest(cToolKind*) {
    return static_cast<cTextTool*>(CreateTextTool());
}

class cTextToolTest : public nBrushTest::cBrushTest<cTextTool, NewTextToolForTest> {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone; without this
        // wrapper the code below would go on to use an mBrush that may not have been set up.
        ASSERT_NO_FATAL_FAILURE(cBrushTest::SetUp());
        mFamily = FindFontFamily(cWString(kTestFamily));
        // A negative index means the family was not found. Stopping here reports a missing font
        // once instead of as puzzling pixel differences in the drawing tests.
        ASSERT_GE(mFamily, 0) << "the test font is installed";
        SelectTextFont(mFamily, mBrush);
        ASSERT_NE(mBrush->text.font, nullptr);
    }

    // A reference to the live settings: writing through it skips the parser's limits and does not
    // refresh derived values such as Stamp, for which UpdateTextStampMode has to be called.
    cTextToolParams& P() { return mBrush->text; }

    // The box of the pixels that differ from the paper; false when none do.
    bool InkBox(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
        // Also selects between starting the box and growing it: the first ink pixel overwrites the
        // caller's values, so their initial contents don't matter. Without ink the four outputs
        // stay untouched. All four bounds are inclusive.
        bool any = false;
        const cRGBABlock& image = *Context().currentImage;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                if (image.Row(y)[x] == mPaper) {
                    continue;
                }
                x0 = any ? std::min(x0, x) : x, x1 = any ? std::max(x1, x) : x;
                y0 = any ? std::min(y0, y) : y, y1 = any ? std::max(y1, y) : y;
                // Set after both axes are updated, since the two lines above still need to know
                // whether this is the first ink pixel.
                any = true;
            }
        }
        return any;
    }

    // The runs of columns holding ink: one per letter for letters whose ink is joined across their width.
    std::vector<std::pair<int32_t, int32_t>> InkColumnRuns() {
        // Scans column by column and closes a run at the first column without ink. Ink in columns
        // 3 to 5 and in column 8 gives {3, 5} and {8, 8}, both ends inclusive. Letters that touch
        // or overlap horizontally would merge into one run.
        const cRGBABlock& image = *Context().currentImage;
        std::vector<std::pair<int32_t, int32_t>> runs;
        bool inRun = false;
        for (int32_t x = 0; x < image.Width(); ++x) {
            bool ink = false;
            for (int32_t y = 0; y < image.Height() && !ink; ++y) {
                ink = !(image.Row(y)[x] == mPaper);
            }
            // A run opens one column wide; the next step moves its end along for as long as ink
            // follows, so back() is valid there.
            if (ink && !inRun) {
                runs.push_back({x, x});
            }
            if (ink) {
                runs.back().second = x;
            }
            inRun = ink;
        }
        return runs;
    }

    // Index of the test family in the font list, -1 until SetUp has found it.
    int32_t mFamily = -1;
};

// Shared by the new tool and the reset one. Text and font are left out on purpose of the
// comparison, because a reset keeps them; the caller checks those itself.
void ExpectTextDefaults(const cTextTool& tool) {
    const cTextToolParams& p = tool.text;
    EXPECT_EQ(p.Letter, 1u);
    EXPECT_EQ(p.Size, 50.0);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConOpacity->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConRotate->mChannel, kConnectionDirection);
    for (const cConnection* c : {p.ConXScale, p.ConSpace, p.ConItalic, p.ConTrack, p.ConOutline, p.ConSmooth}) {
        EXPECT_EQ(c->mChannel, kConnectionNone);
    }
    EXPECT_EQ(p.RotateOn, 1);
    EXPECT_EQ(p.XScale, 50.0);
    EXPECT_EQ(p.Italic, 50.0);
    EXPECT_EQ(p.Track, 100.0);
    EXPECT_EQ(p.Opacity, 100u);
    EXPECT_EQ(p.Opacity2, 100u);
    // Colours are packed as alpha, red, green, blue from the top byte down, so this is opaque red,
    // the same value the script answers as "255 0 0".
    EXPECT_EQ(p.BorderColor, 0xFFFF0000u);
    EXPECT_EQ(p.GlowColor, 0xFF00FF00u);
    EXPECT_EQ(p.Loop, kLetterLoopLoop);
    EXPECT_EQ(p.StepON, 1u);
    EXPECT_EQ(p.StepVAL, 50.0);
    EXPECT_EQ(p.Stamp, 1u);
    // The table scales a 0 to 255 value by Opacity2 per cent: 100 leaves 255 as it is, 50 gives
    // 127 (127.5 cut off) and 40 gives 102.
    EXPECT_EQ(p.opacity2Table[255], 255);
}

TEST_F(cTextToolTest, ANewToolHasTheDefaultsAndAResetKeepsTextAndFont) {
    ExpectTextDefaults(*mBrush);
    // No "Arial" here: the first family of the list, or the family itself when installed.
    cTextTool* fresh = NewTextToolForTest(nullptr);
    ASSERT_NE(fresh, nullptr);
    // The name is looked up in lower case. Whether the machine has the family decides which of the
    // two expected indices applies, so the test holds on both kinds of machine.
    const int32_t arial = FindFontFamily(cWString(u"arial"));
    EXPECT_EQ(fresh->text.fontIndex, arial >= 0 ? arial : 0);
    EXPECT_EQ(GetTextToolText(fresh), GetLocalizedText(kTextToolDefaultText));
    Free(fresh);

    // Moves many settings away from their defaults, so that the reset has something to undo; the
    // outline also turns Stamp off, which the next check confirms.
    Parse(mBrush, u"size 20 letter 0 opacity 40 opacity2 50 angle off outline 3 string \"Abc\" anim once step 0");
    EXPECT_EQ(P().Stamp, 0u);
    EXPECT_EQ(P().opacity2Table[255], 127);
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    // Stamp follows from the effect switches, so it is brought up to date after the reset and
    // before the defaults, which include Stamp 1, are compared.
    UpdateTextStampMode(mBrush);
    ExpectTextDefaults(*mBrush);
    EXPECT_EQ(Str(GetTextToolText(mBrush)), u"Abc");
    EXPECT_EQ(P().fontIndex, mFamily);
}

TEST_F(cTextToolTest, CopiesCompareEqualWhateverTheCaseOfTheirTexts) {
    Parse(mBrush, u"size 33 italic 20 track 80 border_col 10 20 30 string \"Hello\" csize \"11;0 0 1 1\"");
    cTool* copy = mBrush->Clone(mBrush);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    SetTextToolText(AsTextTool(copy), cWString(u"hELLO"));
    EXPECT_TRUE(mBrush->Equals(mBrush, copy)) << "texts differing in case only";
    SetTextToolText(AsTextTool(copy), cWString(u"Help"));
    EXPECT_FALSE(mBrush->Equals(mBrush, copy));
    // Puts the text back to an equal one first, so that the connection changed next is the sole
    // difference left to explain the inequality.
    SetTextToolText(AsTextTool(copy), cWString(u"Hello"));
    AsTextTool(copy)->text.ConTrack->SetChannel(kConnectionTilt);
    EXPECT_FALSE(mBrush->Equals(mBrush, copy)) << "a connection differs";
    Free(copy);
}

TEST_F(cTextToolTest, SizeAndOpacityStepWithinTheirRanges) {
    // The step functions receive the context but no tool, so the tool they are to change has to be
    // the context's current one.
    Context().tool = mBrush;
    struct cCase {
        double size;
        uint32_t opacity;
        bool increase;
        int32_t which;
        double wantSize;
        uint32_t wantOpacity;
    };
    // Selector 0 steps the size and 1 the opacity. Size stops at 1.0 going down, and 7.8 goes up
    // to 8.0 rather than 8.8, so a step lands on a whole number. Opacity stays within 0 to 100; as
    // it is unsigned, a step down from 0 without the limit would wrap round to a huge value.
    const cCase cases[] = {
        {1.6, 50, false, 0, 1.0, 50}, {1.0, 50, false, 0, 1.0, 50}, {7.8, 50, true, 0, 8.0, 50},
        {10, 100, true, 1, 10, 100},  {10, 0, false, 1, 10, 0},     {10, 40, true, 1, 10, 41},
    };
    for (const cCase& c : cases) {
        P().Size = c.size;
        P().Opacity = c.opacity;
        (c.increase ? mBrush->IncreaseParameter : mBrush->DecreaseParameter)(&Context(), c.which);
        EXPECT_EQ(P().Size, c.wantSize);
        EXPECT_EQ(P().Opacity, c.wantOpacity);
    }
    char label[16] = {};
    P().Size = 42.4;
    // The buffer's size goes along with the pointer, and the size is shown without its fraction:
    // 42.4 reads "42".
    EXPECT_EQ(mBrush->GetLabel(mBrush, label, int32_t(sizeof label)), 1);
    EXPECT_STREQ(label, "42");
}

// The tool bin's picture: the first letter in grey, about 25 pixels high whatever the size; none for an empty text.
TEST_F(cTextToolTest, ThePictureOfTheToolIsItsFirstLetter) {
    Parse(mBrush, u"size 80 string Hello");
    cRGBABlock* image = mBrush->GetIconImage(mBrush);
    ASSERT_NE(image, nullptr);
    // Measured at 25 although the tool's size is 80: the picture's height must not depend on the
    // size setting.
    const cFreeTypeLine h = MeasureWithFreeType("DejaVu Sans", u"H", 25);
    ASSERT_TRUE(h.valid);
    int32_t grey = 0, rows = 0;
    for (int32_t y = 0; y < image->Height(); ++y) {
        bool any = false;
        for (int32_t x = 0; x < image->Width(); ++x) {
            const cRGBAPixel pixel = image->Row(y)[x];
            // Counts fully covered pixels in opaque mid grey. Edge pixels may be partly
            // transparent, so the test asks for some exact greys and takes the letter's height
            // from the alpha of the rows instead.
            grey += pixel == cRGBAPixel{0x80, 0x80, 0x80, 0xff} ? 1 : 0;
            any |= pixel.a != 0;
        }
        rows += any ? 1 : 0;
    }
    EXPECT_GT(grey, 0);
    EXPECT_NEAR(rows, h.bottom - h.top, 2.0);
    // Drawing the picture at its own height must leave the user's size setting as it was.
    EXPECT_EQ(P().Size, 80.0);
    // GetIconImage hands the image over to the caller, who deletes it.
    delete image;
    SetTextToolText(mBrush, cWString());
    EXPECT_EQ(mBrush->GetIconImage(mBrush), nullptr);
}

TEST_F(cTextToolTest, AnyEffectSwitchesToImageModeAndTheLastOneOffBack) {
    // Goes through the four switches by pointer to member. Each is turned off again before the
    // next goes on, so every effect has to cause the change of mode by itself.
    for (uint32_t cTextToolParams::*effect : {&cTextToolParams::BorderOn, &cTextToolParams::OutlineOn,
                                              &cTextToolParams::SmoothOn, &cTextToolParams::GlowOn}) {
        P().*effect = 1;
        // The switch was written directly, past the parser, so the derived mode must be refreshed
        // by hand. Stamp and modeList change together: 0 with a mode list present, 1 with none.
        UpdateTextStampMode(mBrush);
        EXPECT_EQ(P().Stamp, 0u);
        EXPECT_NE(mBrush->modeList, nullptr);
        P().*effect = 0;
        UpdateTextStampMode(mBrush);
        EXPECT_EQ(P().Stamp, 1u);
        EXPECT_EQ(mBrush->modeList, nullptr);
    }
}

TEST_F(cTextToolTest, SettingsReadBackUnchanged) {
    // Gives a wide range of settings values other than their defaults, so that a key lost in
    // saving or loading shows up as a difference instead of being hidden by the default.
    Parse(mBrush, u"size 31.5 letter 0 vertical 1 aspect 80 space 12 italic 30 angle 15 track 90 opacity 70 "
                  u"opacity2 60 border_col 1 2 3 glow_col 200 100 50 anim ping-pong step 25 "
                  u"string \"Round trip\" cspace \"-11;0 0.2 1 0.8\" con_track t");
    cPresetFile file(u"Text");
    EXPECT_EQ(file.Save(mBrush), 1);
    // Sizes are stored with two decimals, so a value such as 31.5 survives the trip exactly.
    EXPECT_EQ(file.Get(u"Size"), u"31.50");
    EXPECT_EQ(file.Get(u"BorderColor"), u"1 2 3");
    EXPECT_EQ(file.Get(u"FontName"), Str(GetFontFamilyName(mFamily)));
    ExpectReadBackEqual(file, [&](cTextTool& copy) {
        EXPECT_EQ(copy.text.fontIndex, mFamily);
        EXPECT_EQ(copy.text.sizeFactor, 1.0);
        EXPECT_EQ(copy.text.Vertical, 1);
        EXPECT_EQ(copy.text.Loop, kLetterLoopPingPong);
    });
}

TEST_F(cTextToolTest, SettingsSectionsOfOtherTimesAndDamagedValues) {
    struct cCase {
        std::vector<std::pair<const char16_t*, std::u16string>> keys;
        std::function<void(cTextTool&)> expect;
    };
    // Longer than the tool's text capacity, so loading has to cut it; the expected length is one
    // below the capacity.
    const std::u16string longText(3000, u'x');
    // Each case loads a section holding just the listed keys into a new tool. Unknown families
    // fall back to index 0, a stored Stamp gives way to an effect that is on, and missing colour
    // parts count as 0: "9" becomes red 9 with opaque alpha. An Opacity2 of 250 must still leave
    // the table's top entry at 255, not 637.
    const cCase cases[] = {
        {{{u"ConSize", u"-p"}},
         [](cTextTool& t) {
             EXPECT_EQ(t.text.ConSize->mChannel, kConnectionPressure);
             // The minus sign turns the curve round, so full pressure evaluates to about 0 instead
             // of 1.
             EXPECT_NEAR(t.text.ConSize->Evaluate(Sample(0, 0, 1.0)), 0.0, 0.01) << "the falling curve";
         }},
        {{{u"FontName", u"No Such Family At All"}}, [](cTextTool& t) { EXPECT_EQ(t.text.fontIndex, 0); }},
        {{{u"Text", longText}}, [](cTextTool& t) { EXPECT_EQ(GetTextToolText(&t).Length(), kToolTextCapacity - 1); }},
        {{{u"Stamp", u"1"}, {u"BorderOn", u"1"}}, [](cTextTool& t) { EXPECT_EQ(t.text.Stamp, 0u); }},
        {{{u"Size", u"abc"}, {u"Vertical", u"7"}},
         [](cTextTool& t) {
             // Text that is no number reads as 0, not as the default 50, while a Vertical of 7 is
             // brought to the switch value 1.
             EXPECT_EQ(t.text.Size, 0.0);
             EXPECT_EQ(t.text.Vertical, 1);
         }},
        {{{u"BorderColor", u"9"}}, [](cTextTool& t) { EXPECT_EQ(t.text.BorderColor, 0xFF090000u); }},
        {{{u"Size", u"nan"}, {u"XScale", u"inf"}},
         [](cTextTool& t) {
             // "nan" and "inf" are accepted by common number parsers; here both must end as 0, so
             // that no non-finite value reaches the size arithmetic.
             EXPECT_EQ(t.text.Size, 0.0);
             EXPECT_EQ(t.text.XScale, 0.0);
         }},
        {{{u"Opacity2", u"250"}}, [](cTextTool& t) { EXPECT_EQ(t.text.opacity2Table[255], 255); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.keys[0].first));
        cPresetFile file(u"Old");
        for (const auto& [key, value] : c.keys) {
            file.Set(key, value.c_str());
        }
        // A new tool for every case, so that no value from an earlier case can satisfy a later
        // one.
        cTextTool* tool = NewTextToolForTest(nullptr);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(file.Load(tool), 1);
        c.expect(*tool);
        // Reached even when a check fails, because the callbacks use EXPECT and not ASSERT.
        Free(tool);
    }
}

TEST_F(cTextToolTest, ScriptKeywordsChangeTheSettingsAndAnswerTheOldValues) {
    struct cCase {
        const char16_t* arguments;
        // The old values of the recognised keywords in the order given, each followed by a space;
        // nullptr leaves the answer unchecked.
        const char16_t* answer;
        std::function<void(const cTextToolParams&)> expect;
    };
    // Some rows pin rules that are easy to break. "reset" ends the processing, so the size after
    // it is not applied. Size stops at 0.5. Colour parts are limited to 0 to 255, so 300 -5 128
    // gives FF 00 80. "ital" is no keyword and leaves italic at 12. An unknown "anim" value gives
    // loop. "backup" with a blank after it produces no line.
    const cCase cases[] = {
        {u"size 30 angle 45", u"size 50.000000 angle 0.000000 ",
         [](const cTextToolParams& p) {
             EXPECT_EQ(p.Size, 30.0);
             EXPECT_EQ(p.Rotate, 45.0);
         }},
        {u"reset size 30", u"", [](const cTextToolParams& p) { EXPECT_EQ(p.Size, 50.0); }},
        {u"size 0.1", u"size 50.000000 ", [](const cTextToolParams& p) { EXPECT_EQ(p.Size, 0.5); }},
        {u"opacity 0", u"opacity 100 ",
         [](const cTextToolParams& p) {
             // The script's lower limit is 1, unlike the step function, which can reach 0; 0
             // therefore does not switch opacity off, the word "off" does.
             EXPECT_EQ(p.Opacity, 1u);
             EXPECT_EQ(p.OpacityOn, 1u);
         }},
        {u"opacity 250", u"opacity 100 ", [](const cTextToolParams& p) { EXPECT_EQ(p.Opacity, 100u); }},
        {u"opacity off opacity 5", u"opacity 100 opacity off ",
         [](const cTextToolParams& p) {
             // The second "opacity" answers "off", the state left by the first, and giving a
             // number switches the setting on again.
             EXPECT_EQ(p.Opacity, 5u);
             EXPECT_EQ(p.OpacityOn, 1u);
         }},
        {u"opacity2 40", u"opacity2 100 ", [](const cTextToolParams& p) { EXPECT_EQ(p.opacity2Table[255], 102); }},
        {u"glowing 5 outlines 4", u"outline off ",
         [](const cTextToolParams& p) {
             // "glowing" is not taken for glow and leaves no trace in the answer, while "outlines"
             // works as outline.
             EXPECT_EQ(p.GlowOn, 0u);
             EXPECT_EQ(p.OutlineOn, 1u);
             EXPECT_EQ(p.Outline, 4u);
             EXPECT_EQ(p.Stamp, 0u);
         }},
        {u"border_col 300 -5 128", u"border_col 255 0 0 ",
         [](const cTextToolParams& p) { EXPECT_EQ(p.BorderColor, 0xFFFF0080u); }},
        {u"vertical 1", u"", [](const cTextToolParams& p) { EXPECT_EQ(p.Vertical, 1); }},
        {u"con_scale p", nullptr,
         [](const cTextToolParams& p) { EXPECT_EQ(p.ConXScale->mChannel, kConnectionPressure); }},
        {u"con_aspect -t", nullptr,
         [](const cTextToolParams& p) { EXPECT_EQ(p.ConXScale->mChannel, kConnectionTilt); }},
        {u"letter off anim random", u"letter 1 anim loop ",
         [](const cTextToolParams& p) {
             EXPECT_EQ(p.Letter, 0u);
             EXPECT_EQ(p.Loop, kLetterLoopRandom);
         }},
        {u"anim sideways", u"anim loop ", [](const cTextToolParams& p) { EXPECT_EQ(p.Loop, kLetterLoopLoop); }},
        {u"step 0", u"step 50.000000 ", [](const cTextToolParams& p) { EXPECT_EQ(p.StepON, 0u); }},
        {u"step -3", nullptr,
         [](const cTextToolParams& p) {
             // Only a plain 0 switches stepping off; a negative number leaves it on with the
             // distance raised to 0.
             EXPECT_EQ(p.StepON, 1u);
             EXPECT_EQ(p.StepVAL, 0.0);
         }},
        {u"italic 12 ital 7", u"italic off ", [](const cTextToolParams& p) { EXPECT_EQ(p.Italic, 12.0); }},
        {u"text \"two words\"", nullptr,
         [](const cTextToolParams& p) { EXPECT_EQ(std::u16string(p.Text), u"two words"); }},
        {u"font \"No Such Family\"", nullptr, [](const cTextToolParams& p) { EXPECT_NE(p.font, nullptr); }},
        {u"backup ", u"", [](const cTextToolParams& p) { EXPECT_EQ(p.Size, 50.0); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        cTextTool* tool = NewTextToolForTest(nullptr);
        ASSERT_NE(tool, nullptr);
        // The answer is copied into a string of its own before the settings are examined.
        const std::u16string answer = Str(Parse(tool, c.arguments));
        if (c.answer != nullptr) {
            EXPECT_EQ(answer, c.answer) << Narrow(answer.c_str());
        }
        c.expect(tool->text);
        Free(tool);
    }
}

TEST_F(cTextToolTest, TheBackupLineRestoresTheTool) {
    Parse(mBrush, u"size 27 letter 0 opacity off outline 3 smooth 2 border_col 5 6 7 glow 4 aspect 70 space 5 "
                  u"angle off italic 20 track 110 step 33 anim random string \"Back up\" con_size t opacity2 45");
    // The keyword is recognised in capitals and after leading blanks.
    const std::u16string backup = Str(Parse(mBrush, u"  BACKUP"));
    // A search from the end limited to position 0 is a test for a prefix. It must stop the test on
    // failure, because the line is cut at this prefix's command word further down.
    ASSERT_EQ(backup.rfind(u"cv_texttool mode \"", 0), 0u) << Narrow(backup.c_str());
    EXPECT_NE(backup.find(u" font \"" + Str(GetFontFamilyName(mFamily)) + u"\" "), std::u16string::npos);
    EXPECT_NE(backup.find(u"anim random "), std::u16string::npos);
    EXPECT_NE(backup.find(u"opacity off "), std::u16string::npos);

    cTextTool* restored = NewTextToolForTest(nullptr);
    ASSERT_NE(restored, nullptr);
    // Drops the command's name and the blank after it, since Parse expects the arguments alone.
    const std::u16string arguments = backup.substr(std::u16string(u"cv_texttool ").size());
    Parse(restored, arguments.c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, restored)) << Narrow(backup.c_str());
    EXPECT_EQ(restored->text.fontIndex, mFamily);
    Free(restored);

    // A text holding a double quote stops at it when the backup is read back.
    SetTextToolText(mBrush, cWString(u"say \"hi\" now"));
    const std::u16string quoted = Str(Parse(mBrush, u"backup"));
    // The inner quotes are written as they are, with no escape, which is why the reader takes the
    // first of them for the end of the text.
    EXPECT_NE(quoted.find(u"string \"say \"hi\" now\" "), std::u16string::npos);
    cTextTool* cut = NewTextToolForTest(nullptr);
    Parse(cut, quoted.substr(std::u16string(u"cv_texttool ").size()).c_str());
    EXPECT_EQ(Str(GetTextToolText(cut)), u"say ");
    Free(cut);
}

// A click in string mode writes the whole text centred on its advance with the baseline through the pen: the ink
// lies in the box FreeType gives for the text, one run of columns per letter, in the pen colour, and one undo
// removes it.
TEST_F(cTextToolTest, AClickInStringModeWritesTheTextAtThePen) {
    Parse(mBrush, u"letter 0 size 48 string HII");
    // Has to equal the size in the script above, as the measurement and the ink are compared
    // directly.
    const double size = 48;
    const cFreeTypeLine line = MeasureWithFreeType("DejaVu Sans", u"HII", size);
    ASSERT_TRUE(line.valid);
    // FreeType's box counts from the pen position. Centring the text on the click puts the pen
    // half an advance to its left, so adding penX or the baseline turns the measured edges into
    // layer coordinates.
    const double penX = 160.5 - line.advance / 2, baseline = 120.5;
    // The paper becomes the layer's content first, an undo step of its own.
    StoreLayer();
    ExpectOneUndoRestoresTheLayer([&] { Stroke({Sample(160.5, 120.5)}); });
    // The undo gave the paper back; paint again to look at the ink.
    Stroke({Sample(160.5, 120.5)});
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(InkBox(x0, y0, x1, y1));
    // Flooring turns an edge into the pixel that holds it; the tolerance of one pixel allows for
    // differences in rounding and in faint edge pixels.
    EXPECT_NEAR(x0, std::floor(penX + line.left), 1.0);
    EXPECT_NEAR(x1, std::floor(penX + line.right), 1.0);
    EXPECT_NEAR(y0, std::floor(baseline + line.top), 1.0);
    EXPECT_NEAR(y1, std::floor(baseline + line.bottom), 1.0);
    const auto runs = InkColumnRuns();
    // Must stop on failure, as the loop uses the run's number as an index into the measured
    // letters. H counts as one run because its crossbar joins the two stems.
    ASSERT_EQ(runs.size(), 3u) << "one run of ink per letter";
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].first, std::floor(penX + line.glyphLeft[i]), 1.0);
        EXPECT_NEAR(runs[i].second, std::floor(penX + line.glyphRight[i]), 1.0);
    }
    // The middle of the I's stem is fully covered: the pen colour itself.
    const int32_t stemX = (runs[1].first + runs[1].second) / 2;
    // Row 120 - 12 = 108, a quarter of the size above the baseline and so within the letter's
    // height.
    EXPECT_EQ(Layer(stemX, int32_t(baseline) - int32_t(size / 4)), mNeighbours.aPen);
}

// With an effect on, each placement is an image rendered with the effect and stamped at once; the coverage is left
// alone. Border: a ring in the border colour round the letter in the pen colour. Outline: the ring in the pen colour,
// the letter itself hollow. Glow: the glow colour round the letter.
TEST_F(cTextToolTest, AnEffectStampsTheTextAsARenderedImage) {
    const cFreeTypeLine line = MeasureWithFreeType("DejaVu Sans", u"I", 60);
    ASSERT_TRUE(line.valid);
    const double penX = 160.5 - line.advance / 2, baseline = 120.5;
    const int32_t stemLeft = int32_t(std::floor(penX + line.glyphLeft[0]));
    const int32_t stemRight = int32_t(std::floor(penX + line.glyphRight[0]));
    const int32_t stemMiddle = (stemLeft + stemRight) / 2;
    // Row 100, which is 20 pixels above the baseline and crosses the stem of a letter of size 60.
    const int32_t row = int32_t(baseline) - 20;
    // The default border colour, red. The pixel's parts are stored blue first, so red is the third
    // one.
    const cRGBAPixel red{0, 0, 255, 255};
    // The pixels the cases look at: the stem's middle, two pixels left and right of the stem and further out.
    struct cLook {
        cRGBAPixel middle, nearLeft, nearRight, far, pen, paper;
    };
    struct cCase {
        const char16_t* effect;
        // How far left of the stem the paper must be untouched: 6 lies beyond a ring of 3, and a
        // glow of 4 gets 12 because it fades out more widely. The near looks, 2 pixels out, fall
        // inside the ring.
        int32_t farOffset;
        std::function<void(const cLook&)> expect;
    };
    const cCase cases[] = {
        {u"border 3", 6,
         [&](const cLook& l) {
             EXPECT_EQ(l.middle, l.pen);
             EXPECT_EQ(l.nearLeft, red);
             EXPECT_EQ(l.nearRight, red);
             EXPECT_EQ(l.far, l.paper);
         }},
        // Letter mode stamps each letter the same way, centred on its cell.
        {u"border 3 letter 1", 6,
         [&](const cLook& l) {
             EXPECT_EQ(l.middle, l.pen);
             EXPECT_EQ(l.nearLeft, red);
             EXPECT_EQ(l.far, l.paper);
         }},
        {u"outline 3", 6,
         [&](const cLook& l) {
             EXPECT_EQ(l.middle, l.paper) << "hollow";
             EXPECT_EQ(l.nearLeft, l.pen);
             EXPECT_EQ(l.nearRight, l.pen);
             EXPECT_EQ(l.far, l.paper);
         }},
        {u"glow 4", 12,
         [&](const cLook& l) {
             EXPECT_EQ(l.middle, l.pen);
             // A glow blends into the paper, so its exact colour is left open and just a rise in
             // green is asked for.
             EXPECT_GT(l.nearLeft.g, l.paper.g) << "greener";
             EXPECT_EQ(l.far, l.paper);
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.effect));
        Restart();
        // Selected again after the restart, as in SetUp, because the stem's position was measured
        // with this family.
        SelectTextFont(mFamily, mBrush);
        Parse(mBrush, u"letter 0 size 60 string I");
        // Parsed after the common settings, so a case may override them, as "letter 1" does with
        // "letter 0".
        Parse(mBrush, c.effect);
        ASSERT_EQ(P().Stamp, 0u);
        Stroke({Sample(160.5, 120.5)});
        EXPECT_EQ(P().strokeBoxValid, 0u) << "no coverage";
        // The values are assigned by position and must keep the order of cLook's fields.
        c.expect({Layer(stemMiddle, row), Layer(stemLeft - 2, row), Layer(stemRight + 2, row),
                  Layer(stemLeft - c.farOffset, row), mNeighbours.aPen, mPaper});
    }
}

// Letter mode follows the stroke: each step writes the next letter, as far along as the letters' advances, and
// the loop starts the text again.
TEST_F(cTextToolTest, AStrokeInLetterModeWritesOneLetterPerStep) {
    Parse(mBrush, u"letter 1 size 40 angle off string II anim loop");
    const cFreeTypeLine line = MeasureWithFreeType("DejaVu Sans", u"I", 40);
    ASSERT_TRUE(line.valid);
    Stroke({Sample(20.5, 100.5), Sample(300.5, 100.5)});
    const auto runs = InkColumnRuns();
    // Guards the loop below, which would pass without checking anything if the stroke had left one
    // run or none.
    ASSERT_GE(runs.size(), 10u);
    // The steps are the advance of an I apart.
    for (size_t i = 1; i < runs.size(); ++i) {
        // Runs start on whole pixels while the advance has a fraction, so single gaps may be off
        // by about a pixel.
        EXPECT_NEAR(runs[i].first - runs[i - 1].first, line.advance, 1.5) << "step " << i;
    }
    // The letters stand on the stroke's line.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(InkBox(x0, y0, x1, y1));
    EXPECT_NEAR(y0, std::floor(100.5 + line.top), 1.0);
    EXPECT_NEAR(y1, std::floor(100.5 + line.bottom), 1.0);
    // The first letter is centred on the stroke's start, which puts its pen half an advance to the
    // left.
    EXPECT_NEAR(x0, std::floor(20.5 - line.advance / 2 + line.left), 1.0);
}

TEST_F(cTextToolTest, LetterOrderFollowsTheAnimationMode) {
    struct cCase {
        const char16_t* text;
        uint32_t loop;
        std::vector<int32_t> want;
    };
    // Lists letterIndex as it stands after each dab, that is, the letter to come: the first dab
    // writes letter 0 and leaves 1. Once ends at 3, one past the last letter of "abc". One-letter
    // texts must stay at 0 in ping-pong, where there is nowhere to turn, and make the random order
    // predictable.
    const cCase cases[] = {
        {u"abc", kLetterLoopLoop, {1, 2, 0, 1, 2, 0, 1}},
        {u"abc", kLetterLoopPingPong, {1, 2, 1, 0, 1, 2, 1}},
        {u"a", kLetterLoopPingPong, {0, 0, 0}},
        {u"abc", kLetterLoopOnce, {1, 2, 3}},
        {u"a", kLetterLoopRandom, {0, 0, 0}},
    };
    Context().tool = mBrush;
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        SetTextToolText(mBrush, cWString(c.text));
        P().Loop = c.loop;
        // The direction is kept in the settings, so a previous ping-pong case could otherwise
        // start this one backwards.
        P().pingPongBackwards = 0;
        mBrush->BeginStroke(&Context(), Sample(10, 10), 0);
        std::vector<int32_t> order;
        for (size_t k = 0; k < c.want.size(); ++k) {
            // The sample stays in one place, so no distance is covered; clearing the remaining
            // distance makes every dab due.
            P().stepDistance = 0;
            mBrush->Dab(&Context(), Sample(10, 10), 0);
            order.push_back(P().letterIndex);
        }
        EXPECT_EQ(order, c.want);
        mBrush->ContextChanged(&Context(), kContextGeneral);
    }
}

// Settings far out of their ranges, as a damaged file may hold them, draw what they can without going wrong.
TEST_F(cTextToolTest, SettingsOutOfRangeStillDrawSafely) {
    // Chosen for arithmetic that overflows: 1e200 times 1e200 exceeds a double and becomes
    // infinity, and -2147483648 has no positive counterpart in 32 bits, so negating it overflows.
    // No pixels are compared; the cases pass when the strokes return.
    const char16_t* cases[] = {u"size 1e300 letter 0 string HI", u"size 1e300 letter 1 string HI",
                               u"size 1e200 aspect 1e200 letter 0 string HI border 2",
                               u"size 40 letter 0 string HI italic 1e300",
                               u"size 40 letter 0 string HI outline -2147483648",
                               u"size 40 letter 1 string HI border -1 smooth -2147483648",
                               u"size 40 letter 0 string HI glow -2147483648 smooth 2147483647"};
    for (const char16_t* arguments : cases) {
        SCOPED_TRACE(Narrow(arguments));
        Restart();
        SelectTextFont(mFamily, mBrush);
        Parse(mBrush, arguments);
        // Written directly because the script would limit it to 100. The value fits an unsigned
        // 32-bit number but not a signed one.
        P().Opacity = 4000000000u;
        Stroke({Sample(160.5, 120.5), Sample(200.5, 120.5)});
    }
}

// A sample without pressure (the size on pressure gives factor 0) places no letter, yet the text moves on to the next
// letter and the step to it is set: the letters measured at size 0 give the smallest step.
TEST_F(cTextToolTest, ALetterOfNoSizePlacesNothingButMovesOn) {
    Context().tool = mBrush;
    Parse(mBrush, u"letter 1 string abc anim loop");
    // The third value of the sample is the pressure, which drives the size by default.
    mBrush->BeginStroke(&Context(), Sample(100, 100, 0.0), 0);
    mBrush->Dab(&Context(), Sample(100, 100, 0.0), kToolDabFirst);
    EXPECT_EQ(P().letterIndex, 1);
    EXPECT_EQ(P().stepDistance, 0.5);
    EXPECT_EQ(P().strokeBoxValid, 0u) << "no coverage";
    // Full pressure this time, but the 0.5 still to go is not used up without movement, so the
    // index has to stay.
    mBrush->Dab(&Context(), Sample(100, 100, 1.0), 0);
    EXPECT_EQ(P().letterIndex, 1) << "the next step is not due at the same place";
    mBrush->ContextChanged(&Context(), kContextGeneral);
}

// A stroke begun with the second button composites with drawing mode 6's kernel (erase): where the text lies, the
// paper goes rather than taking the pen colour.
TEST_F(cTextToolTest, TheSecondButtonErasesInTheShapeOfTheText) {
    Parse(mBrush, u"letter 0 size 60 string I");
    const cFreeTypeLine line = MeasureWithFreeType("DejaVu Sans", u"I", 60);
    ASSERT_TRUE(line.valid);
    const double penX = 160.5 - line.advance / 2;
    // Halfway between the measured edges of the I, where its stem is fully covered.
    const int32_t stemMiddle = int32_t(std::floor(penX + (line.glyphLeft[0] + line.glyphRight[0]) / 2));
    // The fourth value names the button; 2 marks the stroke as one of the second button.
    Stroke({Sample(160.5, 120.5, 1.0, 2)});
    EXPECT_EQ(P().secondButton, 1u);
    const cRGBAPixel erased = Layer(stemMiddle, 100);
    EXPECT_NE(erased, mPaper);
    EXPECT_NE(erased, mNeighbours.aPen);
    // Erasing lowers the alpha, which tells it apart from painting in some other colour.
    EXPECT_LT(erased.a, mPaper.a);
    // Same column, but 80 pixels above the baseline and so beyond a letter of size 60: the erasing
    // keeps to the letter's shape.
    EXPECT_EQ(Layer(stemMiddle, 40), mPaper) << "above the letter";
}

TEST_F(cTextToolTest, StepsNeverFallBelowTheirFloors) {
    Context().tool = mBrush;
    // String mode has a floor of 1.0, letter mode, tested next, one of 0.5. A step of 0 would make
    // every dab due without movement and pile the text up in one place.
    Parse(mBrush, u"letter 0 step off string x size 1");
    mBrush->BeginStroke(&Context(), Sample(10, 10), 0);
    mBrush->Dab(&Context(), Sample(10, 10), kToolDabFirst);
    EXPECT_EQ(P().stepDistance, 1.0);
    Parse(mBrush, u"letter 1 string \"  \" size 1");
    mBrush->BeginStroke(&Context(), Sample(10, 10), 0);
    mBrush->Dab(&Context(), Sample(10, 10), kToolDabFirst);
    EXPECT_EQ(P().stepDistance, 0.5);
    mBrush->ContextChanged(&Context(), kContextGeneral);
}

} // namespace
