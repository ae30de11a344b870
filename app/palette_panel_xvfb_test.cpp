// The built program on a real X server, on a project of one light clip with the pen chosen and the colour panel
// starting on its palette (mode 3) in the left docking bin: the grid shows the first built-in palette, whose first
// row begins with red and runs through orange; a click on its third cell (0xff5f00) makes that the A colour, and a
// drag over the canvas paints a stroke of it. A right-click on a cell opens the palette menu, every item of it named.
// The pictures of the grid, the stroke and the menu are kept as test artefacts
// ("test-artefacts/palette_panel_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The first cell of the grid: the top-left pixel of pure red in the left docking bin, below the panel's swatches.
bool FindFirstCell(const cWindowPicture& picture, int32_t* x, int32_t* y) {
    for (int32_t row = 190; row < picture.height; ++row)
        for (int32_t column = 0; column < 190 && column < picture.width; ++column)
            if (picture.At(column, row) == 0xff0000) {
                *x = column;
                *y = row;
                return true;
            }
    return false;
}

bool IsPaletteOrange(uint32_t c) {
    const int32_t red = int32_t((c >> 16) & 0xff);
    const int32_t green = int32_t((c >> 8) & 0xff);
    const int32_t blue = int32_t(c & 0xff);
    return red >= 235 && std::abs(green - 0x5f) <= 16 && blue <= 20;
}

class PalettePanelXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program started on the colour panel's palette with the commands; the grid's first cell in mCellX, mCellY
    // and the picture in mGrid. Check Going() after it.
    std::unique_ptr<cProgramRun> StartOnGrid(const std::vector<std::string>& commands) {
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(), "[ColorPicker]\nsgCurrentTab=3\n"));
        auto run = StartOnPaper(commands);
        if (!Going())
            return run;
        MoveTo(4, 4);
        const bool shown = WaitFor(
            [&] {
                mGrid = Shoot();
                return FindFirstCell(mGrid, &mCellX, &mCellY);
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("palette_panel_xvfb.png"), mGrid));
        EXPECT_TRUE(shown) << "the palette grid shows its first colour" << run->Err();
        return run;
    }

    int32_t mCellX = 0;
    int32_t mCellY = 0;
    cWindowPicture mGrid;
};

TEST_F(PalettePanelXvfb, AColourPickedFromThePaletteIsThePenColourOfTheNextStroke) {
    auto run = StartOnGrid({"cmd=cv_pen 8 csize 0 cpower 0"});
    if (!Going() || HasFailure())
        return;
    const int32_t cellX = mCellX;
    const int32_t cellY = mCellY;

    // Cells are 18 units with a pitch of 19 at the scale of 1: the middle of the third.
    Click(cellX + 2 * 19 + 9, cellY + 9);
    TakeInput(std::chrono::milliseconds(300));
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture painted;
    const bool orange = WaitForProbes(
        along, [](const cWindowPicture& picture, int32_t x, int32_t y) { return IsPaletteOrange(picture.At(x, y)); },
        painted, "palette_panel_xvfb_stroke.png");
    EXPECT_TRUE(orange) << "the stroke has the palette's colour: " << std::hex
                        << painted.At(along[2].first, along[2].second) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(PalettePanelXvfb, TheRightButtonOnACellOpensThePaletteMenuWithEveryItemNamed) {
    auto run = StartOnGrid({});
    if (!Going() || HasFailure())
        return;
    const int32_t cellX = mCellX;
    const int32_t cellY = mCellY;
    const cWindowPicture grid = Settled(8);
    Click(cellX + 9, cellY + 9, 3);
    // The menu opens at the pointer; its labels run far to the right of the pointer, where the grid and the
    // colour panel stay as they were: rows of lettering there are pixel rows with three or more runs of changed pixels.
    // A menu of blank labels is a narrow column of arrows beside the pointer and changes nothing there.
    const int32_t left = cellX + 80;
    const int32_t right = cellX + 240;
    const auto lettered = [&](const cWindowPicture& menu) {
        int32_t rows = 0;
        for (int32_t y = cellY; y < cellY + 300; ++y) {
            int32_t runs = 0;
            for (int32_t x = left; x < right; ++x)
                runs += menu.At(x, y) != grid.At(x, y) && menu.At(x - 1, y) == grid.At(x - 1, y) ? 1 : 0;
            rows += runs >= 3 ? 1 : 0;
        }
        return rows;
    };
    cWindowPicture menu;
    const bool named = WaitFor(
        [&] {
            menu = Settled(8);
            return lettered(menu) >= 40;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("palette_panel_xvfb_menu.png"), menu));
    EXPECT_TRUE(named) << "the menu's items show their names: " << lettered(menu) << " rows of lettering" << run->Err();
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(300));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
