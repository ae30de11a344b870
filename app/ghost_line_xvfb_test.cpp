// The built program on a real X server, on a paper project: a script's cv_ghostline draws the guide line over the
// canvas, where probes along it find its colour and probes beside it the paper, and removes it again. The picture is
// kept as a test artefact ("test-artefacts/ghost_line_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class GhostLineXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(GhostLineXvfb, AScriptShowsTheGhostLineOverTheCanvasAndRemovesIt) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    // A level line across the lower part of the clip, clear of the floating panels.
    const double y = 230.5 / kClipHeight;
    const std::vector<cProbe> along = {At(60.5 / kClipWidth, y), At(240.5 / kClipWidth, y), At(400.5 / kClipWidth, y)};
    const std::vector<cProbe> beside = {At(240.5 / kClipWidth, 220.5 / kClipHeight),
                                        At(240.5 / kClipWidth, 240.5 / kClipHeight),
                                        At(470.5 / kClipWidth, y)};
    EXPECT_FALSE(AskByHandOver(*run, "cv_ghostline 1 20 230 460 230\nanswer=result\n").empty());
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(along, IsNotPaper, picture, "ghost_line_xvfb.png")) << "err: " << run->Err();
    for (const auto& [x, py] : beside)
        EXPECT_EQ(picture.At(x, py), kPaper) << x << "," << py;
    EXPECT_FALSE(AskByHandOver(*run, "cv_ghostline 0 0 0 0 0\nanswer=result\n").empty());
    EXPECT_TRUE(WaitForProbes(along, IsPaper, picture)) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
