// The built program on a real X server, driven with XTest input: the colour panel starts open in the left docking
// bin, its A and B swatches show the two pens (black and white at the first start), the "p" key toggles it closed and
// open again in its bin, and a click on the swap button between the swatches swaps the pens and both swatches follow;
// SIGTERM during a pick of the colour on the screen ends the run. The picture with the pens swapped is kept as a test
// artefact ("test-artefacts/colour_panel_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

// Where the colour panel's inner area lies, docked in the left bin under the main panel (interface units at scale 1,
// the main window's client coordinates): the A swatch's middle, the B swatch's middle and the swap button between
// them, for the docked width of 191.
constexpr int32_t kColourPanelPanelX = -1;
constexpr int32_t kColourPanelPanelY = 155;
constexpr int32_t kColourPanelASwatchX = kColourPanelPanelX + 50;
constexpr int32_t kColourPanelBSwatchX = kColourPanelPanelX + 140;
constexpr int32_t kColourPanelSwatchY = kColourPanelPanelY + 12;
constexpr int32_t kSwapX = kColourPanelPanelX + 95;
constexpr int32_t kSwapY = kColourPanelPanelY + 19;
constexpr int32_t kColourPanelRestX = 900;
constexpr int32_t kColourPanelRestY = 600;

class ColourPanelXvfb : public cXvfbProgramTest {
protected:
    // Both swatches show the given colours, read with the pointer resting away from the panel.
    bool Swatches(uint32_t a, uint32_t b, cPicture* shot) const {
        MoveTo(kColourPanelRestX, kColourPanelRestY);
        *shot = Shoot();
        return shot->width > kColourPanelBSwatchX && shot->height > kColourPanelSwatchY &&
               Near(shot->At(kColourPanelASwatchX, kColourPanelSwatchY), a) &&
               Near(shot->At(kColourPanelBSwatchX, kColourPanelSwatchY), b);
    }
};

TEST_F(ColourPanelXvfb, TheToggleKeyOpensThePanelAndItsSwapButtonSwapsThePens) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (IsSkipped() || HasFatalFailure())
        return;

    // Open in its bin at the start, the A pen black and the B pen white; "p" closes it and opens it again there.
    cPicture shot;
    ASSERT_TRUE(WaitFor([&] { return Swatches(0x000000, 0xFFFFFF, &shot); }, std::chrono::seconds(30)))
        << "the panel is open with the A pen black and the B pen white" << run->Err();
    MoveTo(kColourPanelRestX, kColourPanelRestY);
    PressKey(XK_p, false);
    ASSERT_TRUE(WaitFor([&] { return !Swatches(0x000000, 0xFFFFFF, &shot); }, std::chrono::seconds(30)))
        << "the panel closes" << run->Err();
    PressKey(XK_p, false);
    ASSERT_TRUE(WaitFor([&] { return Swatches(0x000000, 0xFFFFFF, &shot); }, std::chrono::seconds(30)))
        << "the panel opens again in its bin" << run->Err();

    Click(kSwapX, kSwapY, 1);
    const bool swapped = WaitFor([&] { return Swatches(0xFFFFFF, 0x000000, &shot); }, std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("colour_panel_xvfb.png"), shot));
    ASSERT_TRUE(swapped) << "the swatches follow the swapped pens" << run->Err();

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// Started on the sliders with every group open, the docked panel takes their height: the hexadecimal field below the
// lightness row shows, with the tools panel under it.
TEST_F(ColourPanelXvfb, TheDockedPanelStartsWithTheSizeOfItsSliders) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ColorPicker]\nsgCurrentTab=0\nSlidersOpened=7\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    // The field's background, right of its text.
    constexpr int32_t kHexFieldX = 74;
    constexpr int32_t kHexFieldY = 383;
    constexpr uint32_t kFieldColour = 0x3E5252;
    cPicture shot;
    const bool shown = WaitFor(
        [&] {
            MoveTo(kColourPanelRestX, kColourPanelRestY);
            shot = Shoot();
            return shot.width > kHexFieldX && shot.height > kHexFieldY &&
                   Near(shot.At(kHexFieldX, kHexFieldY), kFieldColour);
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("colour_panel_sliders_xvfb.png"), shot));
    EXPECT_TRUE(shown) << "the hexadecimal field shows" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A pick of the colour on the screen lasts until the user's click, whether a script asked for it (cv_piccolor) or the
// user did (the PicColor key ";"). SIGTERM during it ends the run with its usual exit code: the pick is given up, and
// the script that asked for it goes no further (before, its next line ran).
TEST_F(ColourPanelXvfb, SigtermDuringAScreenPickEndsTheRun) {
    for (const bool byScript : {true, false}) {
        SCOPED_TRACE(byScript ? "cv_piccolor" : "the PicColor key");
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
        std::unique_ptr<cProgramRun> run;
        StartOnServer(&run);
        if (!Going())
            return;
        cPicture shot;
        ASSERT_TRUE(WaitFor([&] { return Swatches(0x000000, 0xFFFFFF, &shot); }, std::chrono::seconds(30)))
            << "the panel is open with the A pen black and the B pen white" << run->Err();
        const std::string picking = mBase + "/picking.txt";
        const std::string picked = mBase + "/picked.txt";
        std::unique_ptr<cProgramRun> second;
        if (byScript) {
            const std::string script = mBase + "/pick.tlx";
            ASSERT_TRUE(WriteTestFile(script, "cv_writetextfile Create \"" + picking + "\" started\ncv_piccolor\n"
                                              "cv_writetextfile Create \"" + picked + "\" result\n"));
            second = Start({mProgram, "script=" + script}, Environment());
            ASSERT_TRUE(WaitFor([&] { return !ReadTestFile(picking).empty(); }, kPatience, kQuickStep))
                << run->Err();
        } else {
            PressKey(XK_semicolon);
        }
        // The script's pick waits for a click that never comes. The user's is caught with the button held over the
        // B swatch, which the A swatch then shows (the pick is under way), and never let go.
        TakeInput(std::chrono::seconds(5));
        if (!byScript) {
            MoveTo(kColourPanelBSwatchX, kColourPanelSwatchY);
            XTestFakeButtonEvent(mPeer, 1, True, 0);
            XFlush(mPeer);
            ASSERT_TRUE(WaitFor(
                [&] {
                    shot = Shoot();
                    return shot.width > kColourPanelASwatchX &&
                           Near(shot.At(kColourPanelASwatchX, kColourPanelSwatchY), 0xFFFFFF);
                },
                std::chrono::seconds(30)))
                << "the pick takes the colour under the held button" << run->Err();
        }
        ASSERT_TRUE(run->IsRunning()) << run->Err();
        ASSERT_TRUE(ReadTestFile(picked).empty()) << "the pick ended without a click: " << ReadTestFile(picked);

        run->AskToEnd();
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << "the pick kept the run from ending\n" << run->Err();
        EXPECT_TRUE(ReadTestFile(picked).empty()) << "the script went on after the pick: " << ReadTestFile(picked);
        if (second)
            second->WaitForExit(kPatience);
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
    }
}

} // namespace
