// The built program on a real X server, given a project of one light clip with a black block drawn on it: Ctrl+T
// (the main panel's Position entry) chooses the position tool, a drag inside the placement moves it, Enter applies
// it, so the block is drawn at its new place; Ctrl+Z brings it back. A selection doubled shows the smoothing of the
// enlargement along the block's edges. The pictures are kept as test artefacts
// ("test-artefacts/position_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kBlockInk = 0x000000;
// The block, in clip pixels, and the move the drag makes.
constexpr int32_t kBlockLeft = 60;
constexpr int32_t kBlockRight = 160;
constexpr int32_t kBlockTop = 60;
constexpr int32_t kBlockBottom = 140;
constexpr int32_t kMoveX = 200;
constexpr int32_t kMoveY = 100;

uint32_t BlockOnPaper(int32_t x, int32_t y) {
    return x >= kBlockLeft && x < kBlockRight && y >= kBlockTop && y < kBlockBottom ? kBlockInk : kPaper;
}

// The probe check of one colour.
cProbeCheck Is(uint32_t colour) {
    return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
}

class PositionToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program started on the block's project with the commands; no brush preview under the pointer and the tools
    // panel closed, so that nothing covers the probes, with further lines of [Main] and further sections.
    std::unique_ptr<cProgramRun> StartOnBlock(const std::vector<std::string>& commands = {},
                                              const std::string& main = "", const std::string& sections = "") {
        mProject = WriteOneClipProject(mBase + "/block.crvp", kClipWidth, kClipHeight, BlockOnPaper);
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(),
                                  "[Main]\nDisplayBrushDraw=on\n" + main + "[ToolsReq]\nDisplay=OFF\n" + sections));
        return StartOnPaper(commands);
    }
    // Ctrl+T chooses the position tool, a hundred presses of "+" (1 % each) double the placement, Enter applies it.
    void DoubleTheDrawing() const {
        PressKey(XK_t, true);
        TakeInput(std::chrono::milliseconds(300));
        for (int32_t i = 0; i < 100; ++i)
            TypeText("+");
        TakeInput(std::chrono::milliseconds(200));
        PressKey(XK_Return);
    }
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // Inside the block where it was, and where it goes.
    std::vector<cProbe> Before() const {
        return {Pixel(kBlockLeft + 10, kBlockTop + 10), Pixel(kBlockRight - 10, kBlockBottom - 10),
                Pixel((kBlockLeft + kBlockRight) / 2, (kBlockTop + kBlockBottom) / 2)};
    }
    std::vector<cProbe> After() const {
        return {Pixel(kBlockLeft + kMoveX + 10, kBlockTop + kMoveY + 10),
                Pixel(kBlockRight + kMoveX - 10, kBlockBottom + kMoveY - 10),
                Pixel((kBlockLeft + kBlockRight) / 2 + kMoveX, (kBlockTop + kBlockBottom) / 2 + kMoveY)};
    }
};

TEST_F(PositionToolXvfb, ADragMovesTheDrawingEnterAppliesItAndUndoPutsItBack) {
    auto run = StartOnBlock();
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Before(), Is(kBlockInk), picture, "position_tool_xvfb.png"));
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    PressKey(XK_t, true);
    TakeInput(std::chrono::milliseconds(300));
    // The drag starts inside the block, away from the placement's handles, and moves it by whole clip pixels.
    const cProbe from = Pixel(kBlockLeft + 20, kBlockTop + 20);
    const cProbe to = Pixel(kBlockLeft + 20 + kMoveX, kBlockTop + 20 + kMoveY);
    DragAtEase(from, {to});
    MoveTo(to.first, 4);
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_Return);
    EXPECT_TRUE(WaitForProbes(After(), Is(kBlockInk), picture, "position_tool_xvfb_applied.png"));
    for (const auto& [x, y] : Before())
        EXPECT_NE(picture.At(x, y), kBlockInk) << x << "," << y;

    EXPECT_TRUE(UndoUntil(Before(), Is(kBlockInk), picture, "position_tool_xvfb_undone.png"));
    for (const auto& [x, y] : After())
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(PositionToolXvfb, TheSizeKeyDoublesTheDrawingAboutItsCentreAndUndoPutsItBack) {
    auto run = StartOnBlock();
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Before(), Is(kBlockInk), picture));
    // The layer covers the clip, so the placement's centre is the clip's (240, 150).
    DoubleTheDrawing();
    // Doubled about (240, 150), the block spans -120 to 80 across and -30 to 130 down.
    const std::vector<cProbe> grown = {Pixel(10, 10), Pixel(70, 120), Pixel(40, 60)};
    EXPECT_TRUE(WaitForProbes(grown, Is(kBlockInk), picture, "position_tool_xvfb_grown.png"));
    EXPECT_NE(
        picture.At(Pixel(kBlockRight - 10, kBlockBottom - 5).first, Pixel(kBlockRight - 10, kBlockBottom - 5).second),
        kBlockInk);
    EXPECT_TRUE(UndoUntil(Before(), Is(kBlockInk), picture, "position_tool_xvfb_grown_undone.png"));
    EXPECT_EQ(picture.At(Pixel(10, 10).first, Pixel(10, 10).second), kPaper);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A quarter turn: "*" turns the placement by one degree a press, counter-clockwise on the screen, about the clip's
// centre; applied, every pixel of the clip shows what the reference turn of the drawing puts there.
TEST_F(PositionToolXvfb, NinetyTurnsOfOneDegreeTurnTheDrawingAQuarterAndUndoPutsItBack) {
    auto run = StartOnBlock();
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Before(), Is(kBlockInk), picture));
    PressKey(XK_t, true);
    TakeInput(std::chrono::milliseconds(300));
    for (int32_t i = 0; i < 90; ++i)
        TypeText("*");
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_Return);
    // The reference: a clip point (x, y) shows the source at the centre plus the turn back of its offset; a quarter
    // turn to the left takes (dx, dy) from the centre to (dy, -dx), so the point shows the source at (-dy, dx).
    constexpr double kCentreX = kClipWidth / 2.0, kCentreY = kClipHeight / 2.0;
    // Where the turn takes a point from outside the layer, the clip's background shows.
    uint32_t background = 0;
    auto reference = [&](int32_t x, int32_t y) {
        const double dx = x + 0.5 - kCentreX;
        const double dy = y + 0.5 - kCentreY;
        const int32_t sx = int32_t(std::floor(kCentreX - dy));
        const int32_t sy = int32_t(std::floor(kCentreY + dx));
        if (sx < 0 || sy < 0 || sx >= kClipWidth || sy >= kClipHeight)
            return background;
        return BlockOnPaper(sx, sy);
    };
    // Inside the turned block, which lies across x 150 to 230 from y 230 down.
    const std::vector<cProbe> turned = {Pixel(160, 240), Pixel(220, 290), Pixel(190, 260)};
    ASSERT_TRUE(WaitForProbes(turned, Is(kBlockInk), picture, "position_tool_xvfb_turned.png")) << run->Err();
    background = picture.At(Pixel(20, 150).first, Pixel(20, 150).second);
    EXPECT_NE(background, kPaper);
    int32_t compared = 0;
    std::vector<std::string> wrong;
    for (int32_t y = 2; y < kClipHeight - 2; y += 4) {
        for (int32_t x = 2; x < kClipWidth - 2; x += 4) {
            // Edges may be smoothed, and the tool's frame lies on the layer's edges: points within five pixels of an
            // edge are left out, and so is the line from the placement's centre to its rotation handle.
            const uint32_t want = reference(x, y);
            bool edge = std::abs(y - int32_t(kCentreY)) <= 5 && x >= int32_t(kCentreX) - 5;
            for (int32_t d = -5; d <= 5 && !edge; d += 10)
                edge = reference(x + d, y) != want || reference(x, y + d) != want;
            if (edge)
                continue;
            const auto [px, py] = Pixel(x, y);
            ++compared;
            if (picture.At(px, py) != want && wrong.size() < 8)
                wrong.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    EXPECT_GT(compared, 7000);
    EXPECT_TRUE(wrong.empty()) << "first differences at clip points " << testing::PrintToString(wrong);
    EXPECT_TRUE(UndoUntil(Before(), Is(kBlockInk), picture, "position_tool_xvfb_turned_undone.png"));
    EXPECT_EQ(picture.At(Pixel(190, 260).first, Pixel(190, 260).second), kPaper);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A rectangle selected round the block, then the placement doubled about the selection's centre: the automatic
// smoothing of an enlargement is the Blackman mip-map, so the doubled block's edges pass through shades between ink
// and paper, while inside it stays ink and the paper beyond it stays paper. Undo brings the block back.
TEST_F(PositionToolXvfb, ASelectionDoubledShowsSmoothedEdges) {
    auto run = StartOnBlock({"cmd=cv_setactiveshape selectrect"}, "TolvexCanWriteFileDisplayPopup=0\n");
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Before(), Is(kBlockInk), picture));
    // The selection, 40 to 180 across and 40 to 160 down, has its centre at (110, 100).
    DragAtEase(Pixel(40, 40), {Pixel(179, 159)});
    MoveTo(600, 4);
    TakeInput(std::chrono::milliseconds(300));
    DoubleTheDrawing();
    // Doubled about (110, 100), the block spans 10 to 210 across and 20 to 180 down.
    const std::vector<cProbe> grown = {Pixel(20, 30), Pixel(200, 170), Pixel(110, 100)};
    ASSERT_TRUE(WaitForProbes(grown, Is(kBlockInk), picture, "position_tool_xvfb_selection_grown.png")) << run->Err();
    // Across the right edge (row 100) and the bottom edge (column 110): ink well inside, paper well beyond, and
    // shades in between.
    struct cEdge {
        const char* name;
        int32_t dx, dy;
    };
    for (const cEdge& e : {cEdge{"right", 1, 0}, cEdge{"bottom", 0, 1}}) {
        SCOPED_TRACE(e.name);
        const int32_t from = e.dx != 0 ? 196 : 166;
        const auto at = [&](int32_t step) {
            const cProbe p = e.dx != 0 ? Pixel(from + step, 100) : Pixel(110, from + step);
            return picture.At(p.first, p.second);
        };
        EXPECT_EQ(at(0), kBlockInk);
        EXPECT_EQ(at(28), kPaper);
        int32_t shades = 0;
        for (int32_t step = 1; step < 28; ++step)
            shades += at(step) != kBlockInk && at(step) != kPaper ? 1 : 0;
        EXPECT_GE(shades, 2);
    }
    EXPECT_TRUE(UndoUntil(Before(), Is(kBlockInk), picture, "position_tool_xvfb_selection_undone.png"));
    EXPECT_EQ(picture.At(Pixel(20, 30).first, Pixel(20, 30).second), kPaper);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace

namespace nPositionOverlayAlpha {

// The pixels of the canvas and a margin round it that are within 2 levels of the colour in every channel.
int64_t CountNear(const cWindowPicture& picture, const cBox& canvas, uint32_t colour) {
    int64_t count = 0;
    for (int32_t y = std::max(canvas.top - 4, 0); y <= std::min(canvas.bottom + 4, picture.height - 1); ++y)
        for (int32_t x = std::max(canvas.left - 4, 0); x <= std::min(canvas.right + 4, picture.width - 1); ++x) {
            const uint32_t pixel = picture.At(x, y);
            bool near = true;
            for (int32_t shift = 0; shift < 24; shift += 8)
                near = near && std::abs(int32_t((pixel >> shift) & 0xFF) - int32_t((colour >> shift) & 0xFF)) <= 2;
            count += near ? 1 : 0;
        }
    return count;
}

} // namespace nPositionOverlayAlpha

// The position tool's outline of the untouched placement is green at the overlay opacity the display options give
// ("HUDALPHA"): opaque green at 255; at 64 the green, premultiplied, is laid over the paper (each channel of the
// paper kept at 191/255, 64 added to the green), and no pixel is pure green.
TEST_F(PositionToolXvfb, TheOutlineIsDrawnAtTheOverlaysOpacity) {
    using namespace nPositionOverlayAlpha;
    constexpr uint32_t kGreen = 0x00FF00;
    constexpr uint32_t kGreenAt64OverPaper = 0x9DE5AC; // (157, 229, 172)
    struct cCase {
        int32_t alpha;
        uint32_t shown, absent;
    };
    for (const cCase c : {cCase{255, kGreen, kGreenAt64OverPaper}, cCase{64, kGreenAt64OverPaper, kGreen}}) {
        SCOPED_TRACE(c.alpha);
        auto run = StartOnBlock({}, "", "[DisplayOptions]\nHUDALPHA=" + std::to_string(c.alpha) + "\n");
        if (!Going())
            return;
        cWindowPicture picture;
        ASSERT_TRUE(WaitForProbes(Before(), Is(kBlockInk), picture));
        ASSERT_EQ(CountNear(picture, mCanvas, c.shown), 0) << "nothing of the outline before the tool";
        PressKey(XK_t, true);
        const bool shown = WaitFor(
            [&] {
                picture = Shoot();
                return CountNear(picture, mCanvas, c.shown) > 100;
            },
            std::chrono::seconds(30));
        picture = Settled(12);
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("position_tool_xvfb_alpha" + std::to_string(c.alpha) + ".png"), picture));
        EXPECT_TRUE(shown);
        EXPECT_EQ(CountNear(picture, mCanvas, c.absent), 0);
        PressKey(XK_Escape);
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
}
