// The pixel and palette commands through the dispatcher: pixels of the current, spare and undo images answered
// un-premultiplied (inside, outside, missing images and the image words), the display pixel and its surround colour,
// the palette answers without a palette, the screen pick and the two commands that only accept their arguments.
#include "mainwindow/pen_pixel_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"
#include "gui/color_scheme.h"
#include "image/rgba_block.h"
#include "panels/colour/current_color.h"
#include "panels/colour/palette_entry_points.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

constexpr const char* kPixelCommands[] = {"cv_getpixel",   "cv_getpixeldisplay", "cv_getpixellayer",   "cv_piccolor",
                                          "cv_setpalette", "cv_getpalette",      "cv_currentapenbpen", "cv_stylusonly"};

cRGBAPixel Rgba(int32_t r, int32_t g, int32_t b, int32_t a) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

class cPixelPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    cRGBAPixel mPens[2] = {Rgba(10, 20, 30, 255), Rgba(40, 50, 60, 255)};
};

// A current clip of 32 x 16 with a few known pixels in its current image (and, where a test wants them, in the spare
// and the undo image).
class PenPixelCommands : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(32, 16, u"clip"));
        ASSERT_NE(GetCurrentImage(), nullptr);
        ResetCurrentColor();
        nCurrentColor::InstallHooks(&mPens);
        InstallPenPixelCommands();
    }
    void TearDown() override {
        for (const char* name : kPixelCommands) {
            SetCommandHandler(name, nullptr);
        }
        SetScreenColorPicker(nullptr);
        ReplaceSpareImage(nullptr);
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        cClipTest::TearDown();
    }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }

    cPixelPens mPens;
};

TEST(UnpremultipliedPixel, DividesTheColourByTheAlpha) {
    struct cCase {
        cRGBAPixel pixel;
        cRGBAPixel expected;
    };
    const cCase cases[] = {
        {Rgba(64, 64, 64, 128), Rgba(127, 127, 127, 128)},
        {Rgba(1, 2, 3, 0), Rgba(0, 0, 0, 0)},
        {Rgba(200, 100, 7, 255), Rgba(200, 100, 7, 255)},
        {Rgba(10, 0, 3, 20), Rgba(127, 0, 38, 20)},
        // Colour above its alpha (not a valid premultiplied pixel) stays within a byte.
        {Rgba(90, 0, 0, 30), Rgba(255, 0, 0, 30)},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(UnpremultipliedPixel(c.pixel), c.expected) << int(c.pixel.r) << " " << int(c.pixel.a);
    }
}

TEST_F(PenPixelCommands, PixelsOfTheCurrentSpareAndUndoImagesAnswerUnpremultiplied) {
    GetCurrentImage()->Row(3)[5] = Rgba(64, 64, 64, 128);
    GetCurrentImage()->Row(15)[31] = Rgba(1, 2, 3, 255);
    auto* spare = new cRGBABlock(32, 16);
    spare->Row(3)[5] = Rgba(9, 8, 7, 255);
    ReplaceSpareImage(spare);
    ASSERT_NE(GetSavedCurrentImage(), nullptr);
    GetSavedCurrentImage()->Row(3)[5] = Rgba(4, 5, 6, 255);
    struct cCase {
        const char* command;
        const char* answer;
    };
    const cCase cases[] = {
        {"cv_getpixel 5 3", "127 127 127 128"},
        {"cv_getpixel 5.9 3.2", "127 127 127 128"},
        {"cv_getpixel 31 15", "1 2 3 255"},
        {"cv_getpixel 0 0", "0 0 0 0"},
        {"cv_getpixel -1 3", "0 0 0 0"},
        {"cv_getpixel 32 3", "0 0 0 0"},
        {"cv_getpixel 5 16", "0 0 0 0"},
        {"cv_getpixel", "0 0 0 0"},
        {"[cv_getpixel 5 3][cv_getpixel 31 15]", "[127 127 127 128][1 2 3 255]"},
        {"cv_getpixellayer spare 5 3", "9 8 7 255"},
        {"cv_getpixellayer S 5 3", "9 8 7 255"},
        {"cv_getpixellayer spare 40 3", "0 0 0 0"},
        {"cv_getpixellayer undo 5 3", "4 5 6 255"},
        {"cv_getpixellayer u 5 3", "4 5 6 255"},
        {"cv_getpixellayer current 5 3", "127 127 127 128"},
        {"cv_getpixellayer 5 3", "0 0 0 0"},
        {"cv_getpixellayer front 5 3", "none"},
        {"cv_getpixellayer FRO 5 3", "none"},
        {"cv_getpixellayer background 5 3", "none"},
        {"cv_getpixellayer brush 0 0", "none"},
        {"[cv_getpixellayer front 5 3]", "[none]"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
    ReplaceSpareImage(nullptr);
    EXPECT_EQ(Run("cv_getpixellayer spare 7 9"), "none");
    // The numbers are read all the same, for the commands that follow.
    EXPECT_EQ(CommandIntArgs[0], 7);
    EXPECT_EQ(CommandIntArgs[1], 9);
    // The word is read before the numbers: "5" names the current image and 3 is x.
    GetCurrentImage()->Row(0)[3] = Rgba(11, 12, 13, 255);
    EXPECT_EQ(Run("cv_getpixellayer 5 3"), "11 12 13 255");
}

TEST_F(PenPixelCommands, TheDisplayPixelIsTheClipsOrTheSurroundColour) {
    const cRGBAPixel surround = ArgbPixel(GetSchemeColor(10));
    const std::string surroundText = std::to_string(surround.r) + " " + std::to_string(surround.g) + " " +
                                     std::to_string(surround.b) + " " + std::to_string(surround.a);
    EXPECT_EQ(Run("cv_getpixeldisplay -1 0"), surroundText);
    EXPECT_EQ(Run("cv_getpixeldisplay 32 0"), surroundText);
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    display->Row(2)[4] = Rgba(64, 0, 32, 128);
    EXPECT_EQ(Run("cv_getpixeldisplay 4 2"), "127 0 63 128");
}

// Without a palette every entry read is beyond the list: the edited pen's colour.
TEST_F(PenPixelCommands, ThePaletteCommandsAnswerThePensColourWithoutAPalette) {
    struct cCase {
        const char* command;
        const char* answer;
    };
    const cCase cases[] = {
        {"cv_getpalette 0 0", "10 20 30 "},
        {"cv_getpalette 4 -3", "10 20 30 "},
        {"cv_getpalette -2 3", "10 20 30 10 20 30 10 20 30 "},
        {"[cv_getpalette 0 2]", "[10 20 30 10 20 30 ]"},
        {"cv_setpalette 5 300 -1 7", "5 10 20 30"},
        {"[cv_setpalette -1 1 2 3]", "[-1 10 20 30]"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
    SetEditedPen(1);
    EXPECT_EQ(Run("cv_getpalette 1 1"), "40 50 60 ");
    // A huge count is held to the palette's size rather than building a text of that length.
    const std::string many = Run("cv_getpalette 0 2000000000");
    EXPECT_EQ(many.substr(0, 18), "40 50 60 40 50 60 ");
    EXPECT_EQ(mPens.mPens[0], Rgba(10, 20, 30, 255));
    EXPECT_EQ(mPens.mPens[1], Rgba(40, 50, 60, 255));
}

// With a palette store installed the commands read and store its entries: cv_setpalette answers the entry as it was
// and hands the colour on; cv_getpalette asks for -1 below the list (the store then resets its current entry).
TEST_F(PenPixelCommands, ThePaletteCommandsReachTheInstalledStore) {
    class cStore : public nColorPanelPalette::cPaletteStore {
    public:
        cRGBAPixel GetColor(int32_t index) override {
            mCalls.push_back("get " + std::to_string(index));
            return Rgba(index + 1, 2, 3, 255);
        }
        void SetColorRGB(int32_t index, int32_t r, int32_t g, int32_t b) override {
            mCalls.push_back("set " + std::to_string(index) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                             std::to_string(b));
        }
        std::vector<std::string> mCalls;
    } store;
    nColorPanelPalette::InstallStore(&store);
    EXPECT_EQ(Run("cv_setpalette 5 300 -1 7"), "5 6 2 3");
    EXPECT_EQ(Run("cv_getpalette -1 2"), "0 2 3 1 2 3 ");
    nColorPanelPalette::InstallStore(nullptr);
    EXPECT_EQ(store.mCalls, (std::vector<std::string>{"get 5", "set 5 300 -1 7", "get -1", "get 0"}));
}

TEST_F(PenPixelCommands, TheScreenPickAnswersItsButtonAndColour) {
    EXPECT_EQ(Run("cv_piccolor"), "-1 0 0 0 0");
    SetScreenColorPicker([](cRGBAPixel& picked) {
        picked = Rgba(64, 32, 0, 128);
        return 1;
    });
    EXPECT_EQ(Run("cv_piccolor"), "1 127 63 0 128");
    EXPECT_EQ(Run("[cv_piccolor]"), "[1 127 63 0 128]");
}

TEST_F(PenPixelCommands, TheIgnoredCommandsAnswerNothing) {
    for (const char* command : {"cv_currentapenbpen 1", "cv_stylusonly on"}) {
        EXPECT_EQ(Run(command), "") << command;
    }
    EXPECT_EQ(Run("[cv_currentapenbpen][cv_stylusonly 1]"), "[][]");
}

} // namespace
