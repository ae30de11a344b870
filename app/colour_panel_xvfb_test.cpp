// The built program on a real X server, driven with XTest input: the colour panel starts open in the left docking
// bin, its A and B swatches show the two pens (black and white at the first start), the "p" key toggles it closed and
// open again in its bin, and a click on the swap button between the swatches swaps the pens and both swatches follow.
// The picture with the pens swapped is kept as a test artefact ("test-artefacts/colour_panel_xvfb.png" in the build
// tree).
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

} // namespace
