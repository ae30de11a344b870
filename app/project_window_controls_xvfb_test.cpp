// The built program on a real X server, given a project of one clip (one colour with a square of another below and
// right of its middle, clear of the main panel) on its command line: its project window shows its controls around
// the canvas (the scroll bars, the bottom row, the right column), and a click on the "+" button zooms the picture in
// one step about the canvas centre (the square grows by half and moves away from the centre by half its distance)
// while the zoom field and the title show the new zoom. The pictures are
// kept as test artefacts ("test-artefacts/project_window_controls_xvfb.png" and
// "..._zoomed.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kProjectWindowControlsClipWidth = 480;
constexpr int32_t kProjectWindowControlsClipHeight = 300;
constexpr uint32_t kClipColour = 0x2896c8; // 0xRRGGBB
constexpr uint32_t kSquareColour = 0xdc3c28;
constexpr int32_t kSquare = 40;
constexpr int32_t kSquareX = 340;
constexpr int32_t kSquareY = 190;

bool InSquare(int32_t x, int32_t y) {
    return x >= kSquareX && x < kSquareX + kSquare && y >= kSquareY && y < kSquareY + kSquare;
}

// How many colours a rectangle holds.
size_t CountColours(const cWindowPicture& picture, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels = picture.Pixels(x, y, width, height);
    std::sort(pixels.begin(), pixels.end());
    return size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

class ProjectWindowControlsXvfb : public cXvfbProgramTest {
protected:
    // A project of one clip whose current frame is of one colour with the square in another.
    std::string MakeProject() {
        return WriteOneClipProject(mBase + "/plain.crvp", kProjectWindowControlsClipWidth,
                                   kProjectWindowControlsClipHeight,
                                   [](int32_t x, int32_t y) { return InSquare(x, y) ? kSquareColour : kClipColour; });
    }
};

TEST_F(ProjectWindowControlsXvfb, TheWindowShowsItsControlsAndThePlusButtonZoomsIn) {
    const std::string project = MakeProject();
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;

    // A new window fits the clip: at zoom 100 % the picture is the clip's size (the main panel may lie over a part
    // of it, never over an edge).
    cWindowPicture picture;
    cBox box;
    const bool shown = WaitForWindow(*run, [&] {
        picture = Shoot();
        box = FindColour(picture, kClipColour);
        return box.count > 0 && box.Width() == kProjectWindowControlsClipWidth &&
               box.Height() == kProjectWindowControlsClipHeight;
    });
    picture = Settled();
    box = FindColour(picture, kClipColour);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_window_controls_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();
    const cBox square = FindColour(picture, kSquareColour);
    ASSERT_EQ(square.count, kSquare * kSquare);
    ASSERT_EQ(square.left, box.left + kSquareX);
    ASSERT_EQ(square.top, box.top + kSquareY);

    // The canvas around the picture is of one colour up to its edges: going right from the picture the vertical
    // scroll bar begins, going down the bottom row.
    const int32_t middleX = (box.left + box.right) / 2;
    const int32_t middleY = (box.top + box.bottom) / 2;
    const uint32_t canvas = picture.At(box.right + 1, middleY);
    ASSERT_EQ(picture.At(middleX, box.bottom + 1), canvas);
    int32_t column = box.right + 1;
    while (column < picture.width && picture.At(column, middleY) == canvas)
        ++column;
    int32_t row = box.bottom + 1;
    while (row < picture.height && picture.At(middleX, row) == canvas)
        ++row;
    ASSERT_LT(column, picture.width);
    ASSERT_LT(row, picture.height);
    // The picture lies in the middle of the canvas (whose left and top edges are as far from it). The left edge is
    // found along the canvas's last row above the bottom row, clear of the panels that float over its left part.
    const int32_t clearRow = row - 1;
    int32_t canvasLeft = box.left - 1;
    while (canvasLeft > 0 && picture.At(canvasLeft - 1, clearRow) == canvas)
        --canvasLeft;
    int32_t canvasTop = box.top - 1;
    while (canvasTop > 0 && picture.At(middleX, canvasTop - 1) == canvas)
        --canvasTop;
    EXPECT_NEAR(box.left - canvasLeft, column - 1 - box.right, 1);
    EXPECT_NEAR(box.top - canvasTop, row - 1 - box.bottom, 1);
    // The title bar: the band of one colour right above the canvas at its left edge.
    int32_t titleTop = canvasTop - 1;
    while (titleTop > 0 && picture.At(canvasLeft + 1, titleTop - 1) == picture.At(canvasLeft + 1, canvasTop - 1))
        --titleTop;
    const int32_t titleHeight = canvasTop - titleTop;
    EXPECT_GE(titleHeight, 15);

    // The controls at scale 1: the row 17 high below the canvas, the column 17 wide right of it; the inner right
    // edge R lies 17 right of the canvas. "+" is at R - 105, the zoom field at R - 213 (68 wide), the display
    // options field at R - 85; the auto-fit button is the second above the canvas bottom in the column. Each of them
    // draws more than the canvas colour.
    const int32_t right = column + 17;
    struct cControl {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t width;
    };
    const cControl controls[] = {
        {"+", right - 105, row, 17},          {"-", right - 122, row, 17},
        {"zoom field", right - 213, row, 68}, {"display options", right - 85, row, 85},
        {"auto-fit", column, row - 34, 17},   {"1:1", column, row - 51, 17},
    };
    for (const cControl& control : controls)
        EXPECT_GT(CountColours(picture, control.x + 1, control.y + 1, control.width - 2, 15), 1u) << control.name;

    const std::vector<uint32_t> fieldBefore = picture.Pixels(right - 213, row, 68, 17);
    const std::vector<uint32_t> titleBefore = picture.Pixels(canvasLeft, titleTop, column - canvasLeft, titleHeight);

    // A click on "+": one zoom step (100 % to 150 %) about the canvas centre, which is the picture's centre.
    Click(right - 105 + 8, row + 8);
    cBox grown;
    const bool zoomed = WaitFor(
        [&] {
            picture = Shoot();
            grown = FindColour(picture, kSquareColour);
            return grown.count > 0 && grown.Width() >= kSquare * 3 / 2 - 2;
        },
        std::chrono::seconds(30));
    picture = Settled();
    grown = FindColour(picture, kSquareColour);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_window_controls_xvfb_zoomed.png"), picture));
    ASSERT_TRUE(zoomed);
    EXPECT_NEAR(grown.Width(), kSquare * 3 / 2, 2);
    EXPECT_NEAR(grown.Height(), kSquare * 3 / 2, 2);
    const double centreX = box.left + kProjectWindowControlsClipWidth / 2.0;
    const double centreY = box.top + kProjectWindowControlsClipHeight / 2.0;
    EXPECT_NEAR(grown.left, centreX + 1.5 * (square.left - centreX), 2);
    EXPECT_NEAR(grown.top, centreY + 1.5 * (square.top - centreY), 2);
    // The zoom field and the title show another zoom.
    EXPECT_NE(picture.Pixels(right - 213, row, 68, 17), fieldBefore);
    EXPECT_NE(picture.Pixels(canvasLeft, titleTop, column - canvasLeft, titleHeight), titleBefore);

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
