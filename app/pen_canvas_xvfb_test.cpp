// The built program on a real X server, given a project of one light clip and the command "cv_pen 8 csize 0" on its
// command line (radius 8, the width no longer following the pressure the mouse's speed makes): a mouse drag over the
// canvas sweeps a pen stroke that the window shows (pixel probes along the stroke take the pen's colour, probes away
// from it keep the paper), and Ctrl+Z takes it away again. The picture is kept as a test
// artefact ("test-artefacts/pen_canvas_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class PenCanvasXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(PenCanvasXvfb, AMouseDragSweepsAPenStrokeThatCtrlZTakesAway) {
    auto run = StartOnPaper({"cmd=cv_pen 8 csize 0"});
    if (!Going())
        return;

    const std::vector<cProbe> along = DragStroke(20);
    cWindowPicture picture;
    const bool painted = WaitForProbes(along, IsNotPaper, picture, "pen_canvas_xvfb.png");
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : along) {
        const uint32_t colour = picture.At(x, y);
        // The middle of a full-strength band is the pen's colour through and through: darker than the paper.
        EXPECT_LT(colour & 0xff, kPaper & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 8) & 0xff, (kPaper >> 8) & 0xff) << x << "," << y;
        EXPECT_LT((colour >> 16) & 0xff, (kPaper >> 16) & 0xff) << x << "," << y;
    }
    ExpectPaperAway(picture);

    const bool undone = UndoUntil(along, IsPaper, picture);
    ASSERT_TRUE(undone) << "err: " << run->Err();
}

} // namespace
