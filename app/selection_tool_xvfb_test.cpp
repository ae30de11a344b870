// The built program on a real X server, given a project of one light clip with two red squares and a hard black
// pen: the flood selection shape, chosen by the script command on the command line, selects the square clicked, and
// a pen stroke drawn after it (the freehand line chosen with its key) across both squares and the paper between them
// inks the selected square only; the other square and the paper keep their colours, and undo takes the ink away.
// Backspace ("Clear") with the square selected clears that square only, shown at once, and undo brings it back. The
// selected square's outline, dashed in near-black and near-white, appears on the canvas along its edges with no
// further input, and nowhere away from them. The pictures are kept as test artefacts
// ("test-artefacts/selection_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kSelectionToolRed = 0xb4283c;
constexpr uint32_t kBackground = 0xffffff;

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
    return picture.At(x, y) == kSelectionToolRed;
}

// The black pen's ink: dark in every channel.
bool SelectionToolIsInk(const cWindowPicture& picture, int32_t x, int32_t y) {
    const uint32_t colour = picture.At(x, y);
    return ((colour >> 16) & 0xff) < 0x40 && ((colour >> 8) & 0xff) < 0x40 && (colour & 0xff) < 0x40;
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

    // The program started on the clip of the two squares with the commands, once the clicked square shows (that
    // picture is written as the artefact when one is named), then a click in that square, which the flood selection
    // selects.
    void StartAndSelect(const std::vector<std::string>& commands, const std::string& artefact,
                        std::unique_ptr<cProgramRun>* run, cWindowPicture* picture) {
        mProject = WriteOneClipProject(mBase + "/squares.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
            return Inside(kClicked, x, y) || Inside(kOther, x, y) ? kSelectionToolRed : kPaper;
        });
        *run = StartOnPaper(commands);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForProbes(In(kClicked), IsRed, *picture, artefact)) << "err: " << (*run)->Err();
        const cProbe centre = At(0.62, 0.52);
        Click(centre.first, centre.second);
        MoveTo(600, 4);
        TakeInput(std::chrono::milliseconds(300));
    }
};

TEST_F(SelectionToolXvfb, AFloodSelectionKeepsAPenStrokeInsideTheSquareClicked) {
    // A click in the square selects it.
    std::unique_ptr<cProgramRun> run;
    cWindowPicture picture;
    StartAndSelect({"cmd=cv_pen 4 csize 0 cpower 0", "cmd=cv_setactiveshape selectflood range 10"},
                   "selection_tool_xvfb_start.png", &run, &picture);
    if (!Going())
        return;
    // The freehand line with the pen, dragged along one row from the paper left of the clicked square through both
    // squares to the paper beyond.
    PressKey(XK_d);
    const cProbe from = At(0.48, 0.62);
    const cProbe to = At(0.97, 0.62);
    Drag(from, {to}, 24, 50);
    MoveTo(600, 4);

    const auto onStroke = [&](double fx) { return cProbe{At(fx, 0.62).first, from.second}; };
    const std::vector<cProbe> inked = {onStroke(0.57), onStroke(0.62), onStroke(0.67)};
    const bool painted = WaitForProbes(inked, SelectionToolIsInk, picture, "selection_tool_xvfb.png");
    EXPECT_TRUE(painted) << "err: " << run->Err();
    for (const auto& [x, y] : inked)
        EXPECT_TRUE(SelectionToolIsInk(picture, x, y)) << "selected square on the stroke " << x << "," << y;
    // Outside the selection the stroke left nothing: the other square, the paper on both sides and between.
    for (const double fx : {0.81, 0.85, 0.9})
        EXPECT_EQ(picture.At(onStroke(fx).first, onStroke(fx).second), kSelectionToolRed)
            << "other square on the stroke " << fx;
    for (const double fx : {0.5, 0.74, 0.95})
        EXPECT_EQ(picture.At(onStroke(fx).first, onStroke(fx).second), kPaper) << "paper on the stroke " << fx;
    // The selected square off the stroke keeps its red.
    for (const auto& [x, y] : {At(0.62, 0.5), At(0.62, 0.72)})
        EXPECT_EQ(picture.At(x, y), kSelectionToolRed) << "selected square off the stroke " << x << "," << y;

    // Undo takes the ink away again.
    EXPECT_TRUE(UndoUntil(inked, IsRed, picture, "selection_tool_xvfb_undo.png"));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(SelectionToolXvfb, BackspaceClearsTheSelectedSquareOnly) {
    std::unique_ptr<cProgramRun> run;
    cWindowPicture picture;
    StartAndSelect({"cmd=cv_setactiveshape selectflood range 10"}, "", &run, &picture);
    if (!Going())
        return;
    // Backspace runs "Clear": the selected square turns transparent and shows the clip's white background.
    PressKey(XK_BackSpace);
    const auto isBackground = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kBackground; };
    EXPECT_TRUE(WaitForProbes(In(kClicked), isBackground, picture, "selection_tool_xvfb_clear.png"))
        << "err: " << run->Err();
    for (const auto& [x, y] : In(kOther))
        EXPECT_EQ(picture.At(x, y), kSelectionToolRed) << "other square " << x << "," << y;
    // The paper around the cleared square, just outside each of its sides, is kept.
    for (const auto& [x, y] : {At(kClicked.left - 0.02, 0.6), At(kClicked.right + 0.02, 0.6),
                               At(0.62, kClicked.top - 0.03), At(0.62, kClicked.bottom + 0.03), At(0.2, 0.3)})
        EXPECT_EQ(picture.At(x, y), kPaper) << "paper " << x << "," << y;

    // Undo brings the square back.
    EXPECT_TRUE(UndoUntil(In(kClicked), IsRed, picture, "selection_tool_xvfb_clear_undo.png"));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The outline's dashes: near-black or near-white.
bool IsOutlineDash(uint32_t colour) {
    return IsWithinStep(colour, 0x101010, 24) || IsWithinStep(colour, 0xf0f0f0, 12);
}

TEST_F(SelectionToolXvfb, TheSelectedSquaresOutlineIsDrawnAlongItsEdges) {
    std::unique_ptr<cProgramRun> run;
    cWindowPicture picture;
    StartAndSelect({"cmd=cv_setactiveshape selectflood range 10"}, "", &run, &picture);
    if (!Going())
        return;
    // A band a few pixels wide across each edge of the clicked square, at several places along it: each holds a dash.
    const int32_t left = At(kClicked.left, 0).first, right = At(kClicked.right, 0).first;
    const int32_t top = At(0, kClicked.top).second, bottom = At(0, kClicked.bottom).second;
    std::vector<std::vector<cProbe>> bands;
    for (const double f : {0.2, 0.5, 0.8}) {
        const int32_t y = top + int32_t((bottom - top) * f), x = left + int32_t((right - left) * f);
        std::vector<cProbe> atLeft, atRight, atTop, atBottom;
        for (int32_t d = -3; d <= 3; ++d) {
            atLeft.push_back({left + d, y});
            atRight.push_back({right + d, y});
            atTop.push_back({x, top + d});
            atBottom.push_back({x, bottom + d});
        }
        bands.insert(bands.end(), {atLeft, atRight, atTop, atBottom});
    }
    const auto dashIn = [](const cWindowPicture& p, const std::vector<cProbe>& band) {
        for (const auto& [x, y] : band)
            if (IsOutlineDash(p.At(x, y)))
                return true;
        return false;
    };
    const bool outlined = nProgramRunTest::WaitFor(
        [&] {
            picture = Shoot();
            for (const std::vector<cProbe>& band : bands)
                if (!dashIn(picture, band))
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("selection_tool_xvfb_outline.png"),
                                             picture));
    EXPECT_TRUE(outlined) << "err: " << run->Err();
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_TRUE(dashIn(picture, bands[i])) << "band " << i;
    // Inside the square, on the other square and on the paper away from both there is no dash.
    std::vector<cProbe> away = In(kOther);
    for (const cProbe& probe : {At(0.62, 0.6), At(0.62, 0.52), At(0.2, 0.3), At(0.4, 0.9), At(0.62, 0.2)})
        away.push_back(probe);
    for (const auto& [x, y] : away)
        EXPECT_FALSE(IsOutlineDash(picture.At(x, y))) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
