// The built program on a real X server, driven with XTest input: the colour panel's swatch menus make a custom panel
// of their colours. On the variation sub-panel the swatches' menu, and on the palette the grid's menu, each have an
// item that opens a new free custom panel holding one colour button per colour; the buttons' icons show the colours.
// The screens with the new panel are kept as test artefacts ("test-artefacts/colour_custom_panel_xvfb_*.png" in the
// build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// A new free panel opens with its inner area at (300, 200); the buttons are laid out from there.
constexpr int32_t kNewPanelLeft = 300;
constexpr int32_t kNewPanelTop = 200;
constexpr int32_t kNewPanelRight = 700;
constexpr int32_t kNewPanelBottom = 420;
constexpr int32_t kMenuRow = 17;

class ColourCustomPanelXvfb : public cXvfbProgramTest {
protected:
    // A square of 12 pixels of exactly the colour inside the new panel's place.
    static bool ShowsColourSquare(const cWindowPicture& shot, uint32_t colour) {
        for (int32_t y = kNewPanelTop; y + 12 < kNewPanelBottom && y + 12 < shot.height; ++y)
            for (int32_t x = kNewPanelLeft; x + 12 < kNewPanelRight && x + 12 < shot.width; ++x) {
                bool all = true;
                for (int32_t dy = 0; dy < 12 && all; ++dy)
                    for (int32_t dx = 0; dx < 12 && all; ++dx)
                        all = shot.At(x + dx, y + dy) == colour;
                if (all)
                    return true;
            }
        return false;
    }

    // Opens the menu with the right button at (x, y), chooses its row (counted from its top, separators counted)
    // and waits for a square of the colour in the new panel's place.
    bool MakesPanelShowing(int32_t x, int32_t y, int32_t row, uint32_t colour, const char* artefact) {
        const cWindowPicture before = Settled();
        EXPECT_FALSE(ShowsColourSquare(before, colour)) << "no such square before";
        Click(x, y, 3);
        // The menu's top: the first pixel that changed in the column right of the pointer; its rows are read near
        // its left edge.
        int32_t top = -1;
        int32_t column = x + 3;
        cWindowPicture opened;
        EXPECT_TRUE(WaitFor(
            [&] {
                opened = Settled(8);
                for (int32_t at = std::max(0, y - 40); at < std::min(opened.height, before.height) && top < 0; ++at)
                    if (opened.At(x + 3, at) != before.At(x + 3, at))
                        top = at;
                return top >= 0;
            },
            kPatience))
            << "the menu opens";
        const int32_t rowY = top + 4 + row * kMenuRow + kMenuRow / 2;
        while (column > 0 && opened.At(column - 1, rowY) != before.At(column - 1, rowY))
            --column;
        column += 4;
        EXPECT_TRUE(HoverMenuRow(opened, column, rowY)) << "the menu row lights up at " << column << "," << rowY;
        Click(column, rowY);
        cWindowPicture shot;
        const bool shown = WaitFor(
            [&] {
                MoveTo(900, 600);
                shot = Shoot();
                return ShowsColourSquare(shot, colour);
            },
            kPatience);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shot));
        return shown;
    }
};

TEST_F(ColourCustomPanelXvfb, TheVariationSwatchesMenuMakesAPanelOfTheirColours) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ColorPicker]\nsgCurrentTab=5\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    constexpr int32_t kSwatchX = 8;
    constexpr int32_t kSwatchY = 212;
    // The lighter row's fifth swatch is grey once the panel shows.
    uint32_t grey = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            grey = shot.width > kNewPanelRight ? shot.At(87, 232) : 0;
            const int32_t red = int32_t(grey >> 16), green = int32_t((grey >> 8) & 0xff), blue = int32_t(grey & 0xff);
            return red > 0x40 && red < 0xc0 && red == green && green == blue;
        },
        kPatience))
        << "the swatch shows a grey: " << std::hex << grey << run->Err();
    EXPECT_TRUE(MakesPanelShowing(kSwatchX, kSwatchY, 0, 0x000000, "colour_custom_panel_xvfb_variation.png"))
        << "a panel with a button of the swatch's colour opens" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The palette's first cell is pure red; its menu's item is the thirteenth row, separators counted.
TEST_F(ColourCustomPanelXvfb, ThePaletteMenuMakesAPanelOfItsColours) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ColorPicker]\nsgCurrentTab=3\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    int32_t cellX = -1, cellY = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            for (int32_t y = 190; y < shot.height && cellX < 0; ++y)
                for (int32_t x = 0; x < 190 && x < shot.width && cellX < 0; ++x)
                    if (shot.At(x, y) == 0xff0000) {
                        cellX = x;
                        cellY = y;
                    }
            return cellX >= 0;
        },
        kPatience))
        << "the palette grid shows its first colour" << run->Err();
    EXPECT_TRUE(MakesPanelShowing(cellX + 9, cellY + 9, 12, 0xff0000, "colour_custom_panel_xvfb_palette.png"))
        << "a panel with a button of the palette's red opens" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
