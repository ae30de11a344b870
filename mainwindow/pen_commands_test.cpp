// The pen colour commands through the dispatcher: the three answer forms of the queries, the three forms of setting
// with their clamps and word counts, the HSL form on the edited and on the other pen, and cv_setcolor reaching the
// palette's entry point.
#include "mainwindow/pen_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "mainwindow/internal/test_helpers.h"
#include "panels/colour/current_color.h"
#include "panels/colour/palette_entry_points.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// Takes red first for readable cases and swaps to the pixel's blue-first order; the alpha is fixed
// at 255.
cRGBAPixel Pen(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

// Stands in for the application's pens: the commands read mPens through the address, and each set
// is logged with the pen it reached, so a test can tell a write to the wrong pen from a wrong
// colour.
class cPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    void SetAPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[0] = color;
        mCalls.push_back("setA " + RgbaText(color));
    }
    void SetBPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[1] = color;
        mCalls.push_back("setB " + RgbaText(color));
    }
    cRGBAPixel mPens[2] = {};
    std::vector<std::string> mCalls;
};

// Records index and pen in the order received, which would expose swapped arguments.
class cPalette : public nColorPanelPalette::cPaletteStore {
public:
    void SetColorFromPen(int32_t index, int32_t pen) override {
        mCalls.push_back(std::to_string(index) + " " + std::to_string(pen));
    }
    std::vector<std::string> mCalls;
};

class PenCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurrentColor();
        nCurrentColor::InstallHooks(&mPens);
        nColorPanelPalette::InstallStore(&mPalette);
        InstallPenCommands();
        mPens.mPens[0] = Pen(10, 20, 30);
        mPens.mPens[1] = Pen(0, 0, 255);
        // Fills the HSL copy from the pens just written, so it has to follow both the hooks and
        // the colours; the HSL answers below start from it.
        UpdatePenColorHSL(nullptr);
    }
    // The hooks and the store point at members of this fixture, so they are taken out before it is
    // destroyed, and the handlers are cleared so that later tests find none of these commands.
    void TearDown() override {
        for (const char* name : {"cv_getapen", "cv_getbpen", "cv_setapen", "cv_setbpen", "cv_setcolor"})
            SetCommandHandler(name, nullptr);
        nColorPanelPalette::InstallStore(nullptr);
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
    }
    static std::string Run(const char* command) { return Narrow(RunCommandToString(Wide(command))); }

    cPens mPens;
    cPalette mPalette;
};

TEST_F(PenCommands, QueriesAnswerInTheirThreeForms) {
    struct cCase {
        const char* command;
        const char* answer;
    };
    // A pen of 10 20 30 has lightness (30 + 10) / 2 = 20, saturation 255 * 20 / 40 = 127.5,
    // answered as 128, and hue 240 - 30 = 210. "rgba" is an error because the whole word has to
    // match, not its start.
    const cCase kCases[] = {
        {"cv_getapen", "10 20 30 255"}, {"cv_getapen rgb", "rgb 10 20 30"},    {"cv_getapen RGB", "rgb 10 20 30"},
        {"cv_getbpen", "0 0 255 255"},  {"cv_getbpen Hsl", "hsl 240 255 128"}, {"cv_getapen hsl", "hsl 210 128 20"},
        {"cv_getapen hsv", "error"},    {"cv_getapen rgba", "error"},
    };
    for (const cCase& c : kCases)
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    // Asking for the other pen's HSL leaves the edited pen's copy as it was.
    GetPenColorHSL()->hue = 77;
    EXPECT_EQ(Run("cv_getbpen hsl"), "hsl 240 255 128");
    EXPECT_EQ(GetPenColorHSL()->hue, 77);
    // The edited pen answers from the copy: the hue planted above comes back, although the pen's
    // colour still has hue 210.
    EXPECT_EQ(Run("cv_getapen hsl"), "hsl 77 128 20");
}

TEST_F(PenCommands, SettingAnswersTheOldColourAndClamps) {
    struct cCase {
        const char* command;
        const char* answer;
        cRGBAPixel a;
    };
    // The rows form a chain and cannot be reordered: each answer is the colour an earlier row left
    // behind, and an error row must leave the pen as it was. In the third row 300 is held to 255
    // and -5 to 0.
    const cCase kCases[] = {
        {"cv_setapen 10 20 30", "rgb 10 20 30", Pen(10, 20, 30)},
        {"cv_setapen 1 2 3", "rgb 10 20 30", Pen(1, 2, 3)},
        {"cv_setapen rgb 300 -5 7", "rgb 1 2 3", Pen(255, 0, 7)},
        // Another first word: the first three words ("x" reads as 0) and the fourth is ignored.
        {"cv_setapen x 4 5 6", "rgb 255 0 7", Pen(0, 4, 5)},
        {"cv_setapen 4 5 6 7", "rgb 0 4 5", Pen(4, 5, 6)},
        {"cv_setapen 1 2 3 4 5", "error", Pen(4, 5, 6)},
        {"cv_setapen 1 2", "error", Pen(4, 5, 6)},
        {"cv_setapen", "error", Pen(4, 5, 6)},
        // The HSL form answers the copy as it stands (these pens announce nothing, so it is still the first colour's).
        {"cv_setapen hsl 400 255 128", "hsl 210 128 20", PenColorFromHSL({359, 255, 128})},
        {"cv_setapen hsl -20 300 -1", "hsl 359 255 128", Pen(0, 0, 0)},
    };
    for (const cCase& c : kCases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(RgbaText(mPens.mPens[0]), RgbaText(c.a)) << c.command;
    }
    EXPECT_EQ(RgbaText(mPens.mPens[1]), RgbaText(Pen(0, 0, 255)));
    // The last row's lightness of -1 was held to 0, which is black whatever the hue and
    // saturation.
    EXPECT_EQ(Run("cv_getapen"), "0 0 0 255");
}

TEST_F(PenCommands, TheHslFormOfTheOtherPenLeavesTheCopyAlone) {
    // Copied by value, since a kept pointer would compare the live copy with itself.
    const cPenColorHSL before = *GetPenColorHSL();
    EXPECT_EQ(Run("cv_setbpen hsl 120 255 128"), "hsl 240 255 128");
    // Lightness 128 lies just above half of 255, so the weakest channels are 2 * 128 - 255 = 1
    // rather than 0.
    EXPECT_EQ(RgbaText(mPens.mPens[1]), RgbaText(Pen(1, 255, 1)));
    EXPECT_EQ(mPens.mCalls.back(), "setB 1,255,1,255");
    EXPECT_EQ(GetPenColorHSL()->hue, before.hue);
    EXPECT_EQ(GetPenColorHSL()->saturation, before.saturation);
    EXPECT_EQ(GetPenColorHSL()->lightness, before.lightness);
    // The RGB reply shows the colour the HSL form stored, so both forms act on the same pen.
    EXPECT_EQ(Run("cv_setbpen 1 2 3"), "rgb 1 255 1");
    EXPECT_EQ(mPens.mCalls.back(), "setB 1,2,3,255");
}

TEST_F(PenCommands, SetColorStoresAPenInThePalette) {
    // The empty reply is expected: this command appends no result, and success shows only in the
    // palette's log.
    EXPECT_EQ(Run("cv_setcolor 5 1"), "");
    EXPECT_EQ(Run("cv_setcolor 7 0"), "");
    // With the second number left out the pen reads as 0, logged as "2 0"; the "5 1" call before
    // it shows that no old value is carried over.
    EXPECT_EQ(Run("cv_setcolor 2"), "");
    EXPECT_EQ(mPalette.mCalls, (std::vector<std::string>{"5 1", "7 0", "2 0"}));
}

} // namespace
