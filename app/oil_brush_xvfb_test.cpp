// The built program on a real X server, given a project of one light clip and the command "cv_oil" on its command line
// (radius 20, size off the pen pressure, full power): a mouse drag over the canvas paints an oil stroke that the
// window shows, dark paint with its relief (probes along the stroke are darker than the paper, probes away from it
// are paper), and Ctrl+Z takes it away again. The picture is kept as a test artefact
// ("test-artefacts/oil_brush_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class OilBrushXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(OilBrushXvfb, AMouseDragPaintsAnOilStrokeThatCtrlZTakesAway) {
    auto run = StartOnPaper({"cmd=cv_oil 20 csize 0; power 100"});
    if (!Going())
        return;

    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture picture;
    const bool painted = WaitForProbes(along, IsNotPaper, picture, "oil_brush_xvfb.png");
    ASSERT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : along) {
        const uint32_t colour = picture.At(x, y);
        // The black pen's paint, at most lightened by the relief's highlights (40 % light: 102 per channel).
        EXPECT_LE(colour & 0xff, 102u) << x << "," << y;
        EXPECT_LE((colour >> 16) & 0xff, 102u) << x << "," << y;
    }
    ExpectPaperAway(picture);

    const bool undone = UndoUntil(along, IsPaper, picture);
    ASSERT_TRUE(undone) << "err: " << run->Err();
}

} // namespace
