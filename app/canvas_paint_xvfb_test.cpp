// The built program on a real X server, given a project of one light clip and a brush command on its command line
// ("cv_airbrush 20", or the special brush's mixer): a mouse drag over the canvas paints a stroke that the window shows
// (pixel probes along the stroke differ from the paper, probes away from it do not), and Ctrl+Z takes it away again,
// with the pointer off the canvas, leaving no mark at the clip's corner. The pictures are kept as test artefacts
// ("test-artefacts/canvas_paint_xvfb.png" and "canvas_paint_xvfb_undone.png" in the build tree, the special brush's
// with "_special" in the name). A drag the program takes while busy paints the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class CanvasPaintXvfb : public cCanvasStrokeXvfbTest {
protected:
    void DragPaintsAndCtrlZTakesAway(const std::string& command, const std::string& paintedPicture,
                                     const std::string& undonePicture);
};

// The program started on the project with the command: a drag paints a stroke that the window shows, darker than
// the paper, and Ctrl+Z takes it away; the pictures are kept under the two names.
void CanvasPaintXvfb::DragPaintsAndCtrlZTakesAway(const std::string& command, const std::string& paintedPicture,
                                                  const std::string& undonePicture) {
    auto run = StartOnPaper({"cmd=" + command});
    if (!Going())
        return;

    // The drag: from left of the middle to the right, rising a little, in steps the program sees one by one; probes
    // along the middle of the stroke, and away from it above and below.
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture picture;
    const bool painted = WaitForProbes(along, IsNotPaper, picture, paintedPicture);
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : along) {
        const uint32_t colour = picture.At(x, y);
        EXPECT_NE(colour, kPaper) << x << "," << y;
        // Darker than the paper in every channel: paint of the black pen laid over it.
        EXPECT_LT(colour & 0xff, kPaper & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 16) & 0xff, (kPaper >> 16) & 0xff) << x << "," << y;
    }
    ExpectPaperAway(picture);

    // Ctrl+Z with the pointer off the canvas: the paper comes back everywhere, the clip's corner included.
    const bool undone = UndoUntil(along, IsPaper, picture, undonePicture);
    ASSERT_TRUE(undone) << "err: " << run->Err();
    const cBox after = FindColour(picture, kPaper);
    EXPECT_EQ(after.left, mCanvas.left);
    EXPECT_EQ(after.top, mCanvas.top);
    for (int32_t dy = 0; dy < 12; ++dy)
        for (int32_t dx = 0; dx < 12; ++dx)
            EXPECT_EQ(picture.At(mCanvas.left + dx, mCanvas.top + dy), kPaper) << dx << "," << dy;
}

TEST_F(CanvasPaintXvfb, AMouseDragPaintsAnAirbrushStrokeThatCtrlZTakesAway) {
    DragPaintsAndCtrlZTakesAway("cv_airbrush 20", "canvas_paint_xvfb.png", "canvas_paint_xvfb_undone.png");
}

// The special brush's mixer carries the black pen colour along the drag.
TEST_F(CanvasPaintXvfb, AMouseDragOfTheSpecialBrushsMixerCarriesThePenColour) {
    DragPaintsAndCtrlZTakesAway("cv_special toolmode mode mixer size 20", "canvas_paint_xvfb_special.png",
                                "canvas_paint_xvfb_special_undone.png");
}

// A drag the program takes while it is busy, the moves and the release queued together, still paints the whole way to
// where the button came up.
TEST_F(CanvasPaintXvfb, ADragTakenWhileTheProgramIsBusyPaintsUpToTheRelease) {
    auto run = StartOnPaper({"cmd=cv_airbrush 20"});
    if (!Going())
        return;
    const auto [x0, y0] = At(kStrokeFrom.x, kStrokeFrom.y);
    const auto [x1, y1] = At(kStrokeTo.x, kStrokeTo.y);
    DragWhileBusy({x0, y0}, {x1, y1}, 10);
    MoveTo(x1, 4);
    TakeInput(std::chrono::milliseconds(300));
    std::vector<cProbe> along;
    for (int32_t i = 0; i < 4; ++i) {
        const double t = 0.3 + 0.2 * i;
        along.push_back({x0 + int32_t((x1 - x0) * t), y0 + int32_t((y1 - y0) * t)});
    }
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(along, IsNotPaper, picture, "canvas_paint_xvfb_busy.png")) << "err: " << run->Err();
    ExpectPaperAway(picture);
}

} // namespace
