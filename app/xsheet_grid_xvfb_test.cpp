// The built program on a real X server, given a project whose clip holds a hidden painted layer of five coloured
// images, a source A that names it and an exposure-sheet layer exposing A's images 1, 2, 3 and 4 on frames 0 to 3, and
// a second room whose layer panel shows its x-sheet tab. In the x-sheet panel the grid shows the frame ruler and the
// sound column left of the columns and the headers above them where its layout puts them; a Shift-drag over frames 0
// and 1 of the sheet's column selects those cells, and a Ctrl-drag of them below the column's last cell moves the two
// exposures: images 3 and 4 now stand on frames 0 and 1 and images 1 and 2 two frames later, which the canvas shows;
// Ctrl+Z gives the cells back; a click on the ruler and a drag on the sound column go to the frames of their rows.
// The pictures are kept as test artefacts ("test-artefacts/xsheet_grid_xvfb*.png" in the
// build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xsheet_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/multi_project.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nXSheetXvfbTest;

constexpr uint32_t kGridCurrentColumn = 0xe9e7e3;

// The painted layer (hidden) holds the five images; the sheet layer above it names images 1 to 4 of source A on
// frames 0 to 3.
void AddTheGridSheet(cMultiProject* clip) {
    nXSheetXvfbTest::AddSheetOverThePaintedLayer(clip, {u"1", u"2", u"3", u"4"});
}

class XSheetGridXvfb : public cXvfbProgramTest {
protected:
    // The current layer's column of the sheet grid: the run of its light body colour along rows well inside the layer
    // panel.
    static cBox GridSheetColumn(const cWindowPicture& shot) {
        return BoxWhere(shot.width, shot.height * 5 / 8, shot.height * 5 / 8 + 40, [&](int32_t x, int32_t y) {
            return x < shot.width / 2 && shot.At(x, y) == kGridCurrentColumn;
        });
    }
    void HoldKey(KeySym symbol, bool down) const {
        XTestFakeKeyEvent(mPeer, XKeysymToKeycode(mPeer, symbol), down ? True : False, 0);
        XFlush(mPeer);
        Pause(100);
    }
    void Button(bool down) const {
        XTestFakeButtonEvent(mPeer, 1, down ? True : False, 0);
        XFlush(mPeer);
        Pause(150);
    }
    // The pointer moved from one point to another in steps the program sees one by one.
    void Glide(int32_t x, int32_t fromY, int32_t toY, int32_t steps) const {
        for (int32_t i = 1; i <= steps; ++i) {
            MoveTo(x, fromY + (toY - fromY) * i / steps);
            Pause(40);
        }
    }
};

TEST_F(XSheetGridXvfb, ACellRangeDraggedDownMovesTheExposuresAndUndoGivesThemBack) {
    const std::string project = WriteFramesProject(mBase + "/grid.crvp", kSheetClipWidth, kSheetClipHeight, kSheetImages,
                                                   -1, 0, SheetImageColour, false, AddTheGridSheet);
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nRoom=Room-1\n[ToolsReq]\nDisplay=OFF\n"
                                               "[LayerPanel]\nWinVisible=1\n[Room-2]\nLayerPanel-Tab=2\n"
                                               "LayerPanel-WinVisible=1\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run, [&] { return FindColour(Shoot(), SheetImageColour(1)).count > 1000; }))
        << "err: " << run->Err();
    Pause(500);
    // The room menu at the right end of the info bar enters the second room, whose layer panel shows the x-sheet.
    MoveTo(1240, 1008);
    Button(true);
    Pause(650);
    MoveTo(1190, 953);
    Pause(300);
    Button(false);
    Pause(150);
    Click(1190, 953);
    TakeInput(std::chrono::milliseconds(1500));
    const bool shown = WaitFor([&] { return GridSheetColumn(Shoot()).count > 0; }, std::chrono::seconds(20));
    const cWindowPicture picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_grid_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    // The layout: the sheet is the second column (70 pixels wide at scale 1), the grid's first column starts 70 to
    // its left, the sound column fills the 60 pixels left of the grid and the ruler the 40 before them.
    const cBox column = GridSheetColumn(picture);
    const int32_t cellX = column.CentreX();
    std::vector<int32_t> lines;
    for (int32_t y = column.top - 60; y < column.top + 60; ++y)
        if (IsLineRed(picture.At(cellX, y)))
            lines.push_back(y);
    ASSERT_GE(lines.size(), 2u);
    const int32_t pitch = lines.back() - lines.front();
    ASSERT_EQ(pitch, 17) << "rows of 17 pixels";
    const int32_t row0 = lines.front() + 1 + pitch / 2;
    int32_t gridTop = row0;
    while (gridTop > 0 && picture.At(column.left, gridTop - 1) == kGridCurrentColumn)
        --gridTop;
    const int32_t gridLeft = column.left - 70;
    const int32_t soundX = gridLeft - 60 + 5;
    const int32_t rulerX = gridLeft - 100 + 5;
    // The current frame's row is white in the ruler and in the sound column, between the same red lines as the column.
    EXPECT_EQ(picture.At(rulerX, row0), 0xffffffu) << std::hex << picture.At(rulerX, row0);
    EXPECT_EQ(picture.At(soundX, row0), 0xffffffu) << std::hex << picture.At(soundX, row0);
    for (const int32_t x : {rulerX, soundX}) {
        EXPECT_TRUE(IsLineRed(picture.At(x, lines.front()))) << x;
        EXPECT_TRUE(IsLineRed(picture.At(x, lines.back()))) << x;
    }
    // The ruler's right edge line stands where the sound column begins.
    EXPECT_EQ(picture.At(gridLeft - 61, row0 + 2 * pitch), 0x333333u) << std::hex << picture.At(gridLeft - 61, row0);
    // The header of the current layer shows its light colour above the grid, right of its switches.
    EXPECT_EQ(picture.At(column.left + 66, gridTop - 8), kGridCurrentColumn)
        << std::hex << picture.At(column.left + 66, gridTop - 8);
    const cBox canvas = FindColour(picture, SheetImageColour(1), gridTop - 100);
    ASSERT_GT(canvas.count, 1000) << "the canvas shows image 1";
    auto centreOfCanvas = [&] { return Shoot().At(canvas.CentreX(), canvas.CentreY()); };

    // (a) Shift-drag over frames 0 and 1 selects them; the current frame moves to frame 1 (image 2).
    HoldKey(XK_Shift_L, true);
    MoveTo(cellX, row0);
    Button(true);
    Glide(cellX, row0, row0 + pitch, 6);
    Button(false);
    HoldKey(XK_Shift_L, false);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(2); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    Pause(700);
    const cWindowPicture selected = Settled();

    // (b) Ctrl held at the press moves the selected cells; Ctrl let go before the drop (no frames-per-cell menu); the
    // drop below the last cell puts them after images 3 and 4, so frame 1 shows image 4.
    HoldKey(XK_Control_L, true);
    MoveTo(cellX, row0);
    Button(true);
    Glide(cellX, row0, row0 + 6, 3);
    HoldKey(XK_Control_L, false);
    Glide(cellX, row0 + 6, row0 + 4 * pitch, 8);
    Button(false);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(4); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    const cWindowPicture moved = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_grid_xvfb_moved.png"), moved));
    // The column was drawn again over the rows of the moved cells.
    EXPECT_GT(Difference(selected, moved, row0 - pitch / 2, row0 + 4 * pitch).count, 20);

    // (c) Ctrl+Z gives the cells back: frame 1 shows image 2 again.
    PressKey(XK_z, true);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(2); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_grid_xvfb_undone.png"), Settled()));

    // (d) A click on the ruler goes to the frame of its row (frame 3, image 4); a drag on the sound column scrubs
    // back up to frame 0 (image 1).
    Click(rulerX, row0 + 3 * pitch);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(4); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    MoveTo(soundX, row0 + 2 * pitch);
    Button(true);
    Glide(soundX, row0 + 2 * pitch, row0, 6);
    Button(false);
    EXPECT_TRUE(WaitFor([&] { return centreOfCanvas() == SheetImageColour(1); }, std::chrono::seconds(10)))
        << std::hex << centreOfCanvas();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("xsheet_grid_xvfb_scrub.png"), Settled()));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
