// The built program on a real X server, on a wide paper clip that the view fits to its width, with a large pen: the
// brush preview follows the pointer over the canvas, and when the pointer leaves the canvas for the panel beside it
// (where the panel's menus are) the preview goes with it, also the part of it that would still lie on the canvas.
// The picture is kept as a test artefact ("test-artefacts/brush_preview_leave_xvfb.ppm" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kBrushPreviewLeavePen = 0xc81e28;

class BrushPreviewLeaveXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(BrushPreviewLeaveXvfb, ThePreviewLeavesTheCanvasWithThePointer) {
    mProject = WriteOneClipProject(mBase + "/wide.crvp", 1920, 1080, [](int32_t, int32_t) { return kPaper; });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({"cmd=cv_setapen 200 30 40", "cmd=cv_pen 120 csize 0 cpower 0"});
    if (!Going())
        return;
    const int32_t y = mCanvas.CentreY();
    // Just inside the canvas's left edge, within the preview's reach from either side of the edge.
    const cProbe edge = {mCanvas.left + 8, y};
    const auto is = [](uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    };
    cWindowPicture picture;
    const bool previewed = WaitFor(
        [&] {
            MoveTo(mCanvas.left + 30, y);
            MoveTo(mCanvas.left + 20, y);
            picture = Shoot();
            return picture.At(edge.first, edge.second) == kBrushPreviewLeavePen;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(previewed) << "the preview under the pointer; err: " << run->Err();

    // Off the canvas, over the panel beside it: the canvas shows the paper again.
    MoveTo(mCanvas.left - 14, y);
    EXPECT_TRUE(WaitForProbes({edge}, is(kPaper), picture, "brush_preview_leave_xvfb.ppm")) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
