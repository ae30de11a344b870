// The light-table text form: the text of a fresh record, the round trip of a text through the same state, and the
// words of a text applied one keyword at a time, the out-of-peg keys among them: a keyword is taken only with all its
// arguments, its arguments are passed over when one is refused, and the value keys change values that exist only.
#include "panels/lighttable/light_table_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "panels/lighttable/light_table_settings.h"
#include "tools/framework/out_of_pegs.h"

namespace {

// The program's record, whose out-of-peg edits reach the out-of-peg shape; the store is emptied around each test.
class LightTableText : public ::testing::Test {
protected:
    void SetUp() override {
        // The link goes in before Forget, which may have to end an edit left over in the shared
        // record.
        nOutOfPegShape::InstallHooks(&mLink);
        Forget();
    }
    void TearDown() override {
        // Cleaning up comes before the hooks are taken out, so an edit still running ends while
        // the link is installed.
        Forget();
        nOutOfPegShape::InstallHooks(nullptr);
    }
    void Forget() {
        // The edit ends first, while the value it works on is still in the store; the record and
        // the store are cleared after that.
        RestorePreviousTool();
        mRecord.Reset();
        mRecord.CurrentOutOfPeg = 0;
        GetOutOfPegs().RemoveAll();
        // Bar kind and position live in the store and not in the record, so they are set by hand
        // to the state the expected texts assume: 2 is written as "2s1c1" and 0 as "top".
        GetOutOfPegs().SetPegsBarType(2);
        GetOutOfPegs().SetPegsBarPosition(0);
    }
    std::string Text() { return Narrow(GetLightTableText(mRecord)); }
    std::string Apply(const std::string& text) { return Narrow(ApplyLightTableText(mRecord, Wide(text))); }

    cLightTableOutOfPegLink mLink;
    // A reference to the one shared record, not a copy, which is why Forget runs both before and
    // after a test.
    cPanellighttable& mRecord = GetLightTableSettings();
};

// The out-of-peg items of one index as the text writes them.
std::string OutOfPegItems(int32_t index, bool on, const std::string& x, const std::string& y, const std::string& angle,
                          const std::string& scale) {
    // The numbers are passed as strings, so the tests pin the exact notation, for example
    // "12.3457", and not just a value close to it.
    const std::string i = std::to_string(index);
    return "OoPValueActivate " + i + (on ? " 1 " : " 0 ") + "OoPValuePosition " + i + " " + x + " " + y +
           " OoPValueAngle " + i + " " + angle + " OoPValueScale " + i + " " + scale + " ";
}

// Compares the complete text, so it pins the defaults of the record as well as the order and
// spacing of the items. A new item or a changed default has to be entered here too.
TEST_F(LightTableText, FreshRecordTextAndTheAnswerIsTheStateBefore) {
    std::string expected = "Interval Instance ModePrev Color ModeNext Color Density 100 BlendMode Back "
                           "Value -1 50 Value 1 50 Value -2 40 Value 2 40 Value -3 30 Value 3 30 ";
    // On a fresh record the levels 1 to 3 are on at 50, 40 and 30 percent on both sides; those
    // from 4 to 10 are off and so appear with 0.
    for (int32_t k = 4; k <= 10; ++k)
        expected += "Value -" + std::to_string(k) + " 0 Value " + std::to_string(k) + " 0 ";
    expected += "ModePrevColor 0 192 0 ModeNextColor 255 128 0 Active 1 OoPAntiAliasing 0 OoPLinkAll 0 "
                "OoPPegsBarBar 2s1c1 OoPPegsBarPosition top ";
    // None of the values exists yet, so each index shows activation 0 with the identity placement:
    // position 0 0, angle 0 and scale 100.
    for (int32_t k = 1; k <= 10; ++k)
        expected += OutOfPegItems(-k, false, "0", "0", "0", "100") + OutOfPegItems(k, false, "0", "0", "0", "100");
    expected += "OoPValueCurrent 0 ";
    EXPECT_EQ(Text(), expected);
    // The answer is the text before the change; an empty text changes nothing.
    EXPECT_EQ(Apply("Density 40"), expected);
    // Shows that the change did take place, although the answer above still says Density 100.
    EXPECT_EQ(mRecord.Opacity, 40);
    const std::string after = Text();
    // With no words to apply, the answer and the state afterwards must both equal the text taken
    // just before.
    EXPECT_EQ(Apply(""), after);
    EXPECT_EQ(Text(), after);
}

// Sets items of every group away from their defaults, then checks that the written text rebuilds
// the same state from a fresh record.
TEST_F(LightTableText, ATextAppliedToAFreshRecordGivesTheSameTextBack) {
    // The order within the words counts: the values -4 and 6 are activated before they are placed
    // or edited. ModePrevRange stands at the very end with exactly 30 components, the boundary at
    // which a keyword is still taken.
    Apply("Interval Imagemark ImageMarkColor 7 ModePrev Range ModeNext Tint ModeNextTint 10 20 30 BlendMode Front "
          "Value -7 33 Value 9 12 Value 1 0 Active 0 OoPAntiAliasing 1 OoPLinkAll 1 OoPPegsBarBar 2s1c3 "
          "OoPPegsBarPosition bottom OoPValueActivate -4 1 OoPValuePosition -4 12.3456789 -0.5 "
          "OoPValueAngle -4 33.3333333 OoPValueScale -4 250 OoPValueActivate 6 1 OoPValueCurrent 6 "
          "ModePrevRange 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30");
    const std::string text = Text();
    // Density was not among the words, so it appears with its default of 100 between the items
    // that were changed.
    EXPECT_NE(text.find("Interval Imagemark ModePrev Range ModeNext Tint Density 100 BlendMode Front "),
              std::string::npos)
        << text;
    // The mark colour is written here because the interval is Imagemark, and it comes before the
    // side colours.
    EXPECT_NE(text.find("ImageMarkColor 7 ModePrevRange 1 2 3 4 5 6 "), std::string::npos) << text;
    EXPECT_NE(text.find("28 29 30 ModeNextTint 10 20 30 Active 0 OoPAntiAliasing 1 OoPLinkAll 1 OoPPegsBarBar 2s1c3 "
                        "OoPPegsBarPosition bottom "),
              std::string::npos)
        << text;
    // Shows the rounding to six significant digits: 12.3456789 becomes 12.3457. The angle gets
    // there by way of radians and the scale by way of a zoom of 2.5.
    EXPECT_NE(text.find(OutOfPegItems(-4, true, "12.3457", "-0.5", "33.3333", "250")), std::string::npos) << text;
    EXPECT_NE(text.find(OutOfPegItems(6, true, "0", "0", "0", "100")), std::string::npos) << text;
    EXPECT_NE(text.find("Value 1 0 "), std::string::npos) << text;
    // The item "OoPValueCurrent 6 " is 18 characters long with its closing blank, so this proves
    // that it ends the text.
    EXPECT_EQ(text.substr(text.size() - 18), "OoPValueCurrent 6 ");

    // Without this the second Apply would run on a state that already matches, and the comparison
    // would prove nothing.
    Forget();
    Apply(text);
    EXPECT_EQ(Text(), text) << "only the reals are rounded, and they were already";
}

// One row of the table: the words are applied to a fresh state, then the text is searched for the
// items. The name serves to identify the row when a check fails.
struct cWordsCase {
    const char* name;
    std::string words;
    // Items are matched as plain substrings, so the closing blank matters: "Density 10" would also
    // be found in "Density 100 ". Two items in one string also pin their order.
    std::vector<std::string> present; // items of the text afterwards
    // Items that must not occur, for effects that show up as missing text, such as ImageMarkColor
    // while the interval is Instance.
    std::vector<std::string> absent;
};

TEST_F(LightTableText, WordsAppliedKeywordByKeyword) {
    // Refused arguments are mostly followed by a valid keyword, whose effect shows that reading
    // went on at the right word: after "Value 0 50" the Density must still be taken. The rows for
    // scale 0 and angle 270 check limits that ApplyKeyword does not apply itself; it passes the
    // converted number on, and the stored placement comes back as 1 percent and -90 degrees.
    const std::vector<cWordsCase> cases = {
        {"a level in any case", "vAlUe -1 29", {"Value -1 29 "}, {}},
        {"levels 0, 11 and -11 pass their arguments over",
         "Value 0 50 Density 41 Value 11 7 Density 42 Value -11 8 Active 0",
         {"Density 42 ", "Value -1 50 Value 1 50 ", "Active 0 "},
         {}},
        {"percentage 0 switches a level off", "Value 3 0", {"Value 3 0 "}, {}},
        {"percentages kept within 1..100",
         "Value 4 250 Value -4 -30 Value 5 2147483647",
         {"Value -4 1 Value 4 100 ", "Value 5 100 "},
         {}},
        {"density clamped up", "Density 250", {"Density 100 "}, {}},
        {"density clamped down", "Density -5", {"Density 0 "}, {}},
        {"a colour keyword short of arguments at the end is skipped word by word",
         "Density 30 ModePrevColor 1 2",
         {"Density 30 ", "ModePrevColor 0 192 0 "},
         {}},
        {"a tint colour leaves the mode", "ModePrevTint 0 0 255", {"ModePrev Color ", "ModePrevColor 0 0 255 "}, {}},
        {"components kept within 0..255", "ModeNextColor 300 -4 128", {"ModeNextColor 255 0 128 "}, {}},
        {"the mark colour alone does not switch the interval",
         "ImageMarkColor 5",
         {"Interval Instance "},
         {"ImageMarkColor"}},
        {"unknown words and words not listed change nothing",
         "Interval sometimes ModeNext sideways BlendMode middle colour red",
         {"Interval Instance ", "ModeNext Color ", "BlendMode Back "},
         {}},
        {"toggle twice", "Active toggle Active toggle", {"Active 1 "}, {}},
        {"Active with a number", "Active 0 Active 7", {"Active 1 "}, {}},
        {"scale of a missing value", "OoPValueScale 3 50", {OutOfPegItems(3, false, "0", "0", "0", "100")}, {}},
        {"a value made, then scaled",
         "OoPValueActivate 3 1 OoPValueScale 3 50",
         {OutOfPegItems(3, true, "0", "0", "0", "50")},
         {}},
        {"scale never below 1 %",
         "OoPValueActivate -1 1 OoPValueScale -1 0",
         {OutOfPegItems(-1, true, "0", "0", "0", "1")},
         {}},
        {"angle kept within -180..180 degrees",
         "OoPValueActivate 2 1 OoPValueAngle 2 270",
         {OutOfPegItems(2, true, "0", "0", "-90", "100")},
         {}},
        {"index 0 and indices beyond 10 hold no value",
         "OoPValueActivate 0 1 OoPValueActivate 11 1 OoPValueActivate -11 1 OoPValuePosition 0 5 5 Density 20",
         {"Density 20 "},
         {"OoPValueActivate 0", "OoPValueActivate 11", "OoPValueActivate -11", "OoPValueActivate -1 1",
          "OoPValueActivate 1 1"}},
        {"removing a value",
         "OoPValueActivate 5 1 OoPValuePosition 5 1 2 OoPValueActivate 5 0",
         {OutOfPegItems(5, false, "0", "0", "0", "100")},
         {}},
        {"pegs bar kinds", "OoPPegsBarBar 3c", {"OoPPegsBarBar 3c "}, {}},
        {"any other kind word is 2s1c1", "OoPPegsBarBar 2s1c4", {"OoPPegsBarBar 2s1c1 "}, {}},
        {"no pegs",
         "OoPPegsBarBar NONE OoPPegsBarPosition Bottom",
         {"OoPPegsBarBar none OoPPegsBarPosition bottom "},
         {}},
        {"any other position word is the top",
         "OoPPegsBarPosition bottom OoPPegsBarPosition middle",
         {"OoPPegsBarPosition top "},
         {}},
        {"the options", "OoPAntiAliasing 5 OoPLinkAll -1", {"OoPAntiAliasing 1 OoPLinkAll 1 "}, {}},
        {"editing a value that exists", "OoPValueActivate -9 1 OoPValueCurrent -9", {"OoPValueCurrent -9 "}, {}},
        {"no edit of a missing value or an index beyond 10",
         "OoPValueCurrent 4 OoPValueCurrent 12",
         {"OoPValueCurrent 0 "},
         {}},
        {"removing the value being edited ends the edit",
         "OoPValueActivate 4 1 OoPValueCurrent 4 OoPValueActivate 4 0",
         {"OoPValueCurrent 0 ", OutOfPegItems(4, false, "0", "0", "0", "100")},
         {}},
        {"index 0 ends the edit",
         "OoPValueActivate 4 1 OoPValueCurrent 4 OoPValueCurrent 0",
         {"OoPValueCurrent 0 "},
         {}},
    };
    for (const cWordsCase& c : cases) {
        // Rows start from the same fresh state, so their order does not matter and a row can name
        // defaults it did not set.
        Forget();
        Apply(c.words);
        const std::string text = Text();
        // EXPECT and not ASSERT, so one missing item does not hide the remaining items and rows;
        // the message carries the full text for comparison.
        for (const std::string& item : c.present)
            EXPECT_NE(text.find(item), std::string::npos) << c.name << ": " << item << " missing in\n" << text;
        for (const std::string& item : c.absent)
            EXPECT_EQ(text.find(item), std::string::npos) << c.name << ": " << item << " present in\n" << text;
    }
}

} // namespace
