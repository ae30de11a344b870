// The built program on a real X server, on a wide paper clip that the view fits to its width, with a large pen: the
// brush preview follows the pointer over the canvas, and when the pointer leaves the canvas for the panel beside it
// (where the panel's menus are) the preview goes with it, also the part of it that would still lie on the canvas.
// The same when the pointer leaves the program's window for another program's window lying over the canvas.
// The pictures are kept as test artefacts ("test-artefacts/brush_preview_leave*_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kBrushPreviewLeavePen = 0xc81e28;

class BrushPreviewLeaveXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The wide paper clip with a large pen, the preview shown just inside the canvas's left edge; false when the
    // program did not come up (the test then ends), after a failure when no preview was seen.
    bool ShowPreviewAtTheEdge(std::unique_ptr<cProgramRun>& run) {
        mProject = WriteOneClipProject(mBase + "/wide.crvp", 1920, 1080, [](int32_t, int32_t) { return kPaper; });
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(), "[ToolsReq]\nDisplay=OFF\n"));
        run = StartOnPaper({"cmd=cv_setapen 200 30 40", "cmd=cv_pen 120 csize 0 cpower 0"});
        if (!Going())
            return false;
        const int32_t y = mCanvas.CentreY();
        cWindowPicture picture;
        const bool previewed = WaitFor(
            [&] {
                MoveTo(mCanvas.left + 30, y);
                MoveTo(mCanvas.left + 20, y);
                picture = Shoot();
                return picture.At(Edge().first, Edge().second) == kBrushPreviewLeavePen;
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(previewed) << "the preview under the pointer; err: " << run->Err();
        return previewed;
    }
    // Just inside the canvas's left edge, within the preview's reach from either side of the edge.
    cProbe Edge() const { return {mCanvas.left + 8, mCanvas.CentreY()}; }
    static bool IsPaper(const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kPaper; }
};

TEST_F(BrushPreviewLeaveXvfb, ThePreviewLeavesTheCanvasWithThePointer) {
    std::unique_ptr<cProgramRun> run;
    if (!ShowPreviewAtTheEdge(run))
        return;
    // Off the canvas, over the panel beside it: the canvas shows the paper again.
    MoveTo(mCanvas.left - 14, mCanvas.CentreY());
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes({Edge()}, IsPaper, picture, "brush_preview_leave_xvfb.png")) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// Another program's window over the middle of the canvas takes the pointer: the program's window is left, and the
// preview goes from its canvas.
TEST_F(BrushPreviewLeaveXvfb, ThePreviewGoesWhenThePointerLeavesTheWindow) {
    std::unique_ptr<cProgramRun> run;
    if (!ShowPreviewAtTheEdge(run))
        return;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(mPeer, mWindow, DefaultRootWindow(mPeer), mCanvas.CentreX() - 40, mCanvas.CentreY() - 40,
                          &rootX, &rootY, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window other =
        XCreateWindow(mPeer, DefaultRootWindow(mPeer), rootX, rootY, 80, 80, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(mPeer, other);
    XSync(mPeer, False);
    TakeInput(std::chrono::milliseconds(200));
    MoveTo(mCanvas.CentreX(), mCanvas.CentreY());
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes({Edge()}, IsPaper, picture, "brush_preview_leave_window_xvfb.png"))
        << "err: " << run->Err();
    XDestroyWindow(mPeer, other);
    XSync(mPeer, False);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
