// The built program on a real X server, given a project of one light clip with two red squares: the flood selection
// shape, chosen by the script command on the command line, selects the square clicked, and the action Clear (the
// Backspace key) then clears that square only; the other square and the paper keep their colours, and undo brings the
// square back. The pictures are kept as test artefacts ("test-artefacts/selection_tool_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kRed = 0xb4283c;

// The squares in clip fractions: the one clicked and the other, right of the panels that float over the canvas.
struct cSquare {
    double left, top, right, bottom;
};
constexpr cSquare kClicked{0.55, 0.45, 0.70, 0.75};
constexpr cSquare kOther{0.78, 0.45, 0.93, 0.75};

bool Inside(const cSquare& s, int32_t x, int32_t y) {
    return x >= int32_t(s.left * kClipWidth) && x < int32_t(s.right * kClipWidth) &&
           y >= int32_t(s.top * kClipHeight) && y < int32_t(s.bottom * kClipHeight);
}

bool IsRed(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) == kRed;
}

bool IsNotRed(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) != kRed;
}

class SelectionToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    // Points well inside a square, at fractions of its size.
    std::vector<cProbe> In(const cSquare& s) const {
        std::vector<cProbe> probes;
        for (const double fx : {0.25, 0.5, 0.75})
            for (const double fy : {0.25, 0.5, 0.75})
                probes.push_back(At(s.left + (s.right - s.left) * fx, s.top + (s.bottom - s.top) * fy));
        return probes;
    }
};

TEST_F(SelectionToolXvfb, AFloodSelectionLimitsTheClearToTheSquareClicked) {
    mProject = WriteOneClipProject(mBase + "/squares.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
        return Inside(kClicked, x, y) || Inside(kOther, x, y) ? kRed : kPaper;
    });
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run = StartOnPaper({"cmd=cv_setactiveshape selectflood range 10"});
    if (!Going())
        return;
    const std::vector<cProbe> clicked = In(kClicked);
    const std::vector<cProbe> other = In(kOther);
    const std::vector<cProbe> paper = {At(0.74, 0.6), At(0.62, 0.85), At(0.85, 0.35), At(0.96, 0.6)};
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(clicked, IsRed, picture, "selection_tool_xvfb_start.ppm")) << "err: " << run->Err();

    // A click in the square selects it; the canvas shows the image again once the button is up.
    const cProbe centre = clicked[4];
    Click(centre.first, centre.second);
    MoveTo(600, 4);
    Pause(300);
    // The action Clear empties the current image where the selection lets it.
    PressKey(XK_BackSpace);
    MoveTo(600, 4);
    const bool cleared = WaitForProbes(clicked, IsNotRed, picture, "selection_tool_xvfb.ppm");
    EXPECT_TRUE(cleared) << "err: " << run->Err();
    for (const auto& [x, y] : clicked)
        EXPECT_NE(picture.At(x, y), kRed) << "clicked square " << x << "," << y;
    for (const auto& [x, y] : other)
        EXPECT_EQ(picture.At(x, y), kRed) << "other square " << x << "," << y;
    for (const auto& [x, y] : paper)
        EXPECT_EQ(picture.At(x, y), kPaper) << "paper " << x << "," << y;

    // Undo brings the square back.
    EXPECT_TRUE(UndoUntil(clicked, IsRed, picture, "selection_tool_xvfb_undo.ppm"));
    for (const auto& [x, y] : other)
        EXPECT_EQ(picture.At(x, y), kRed) << "other square after undo " << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
