// The built program on a real X server, given a project of one light clip and a hard black pen on its command line:
// the line and the ellipse are chosen by clicks on their gadgets in the main panel, and a mouse drag over the canvas
// draws each with the pen. Pixels on the straight line between press and release and on the ellipse's outline (centre
// at the press, radii from the drag) take the ink; the ellipse's centre and the canvas away from both keep the paper.
// The picture is kept as a test artefact ("test-artefacts/shape_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr int32_t kShapeClipWidth = 960;
constexpr int32_t kShapeClipHeight = 600;

// The main panel's layout (interface units, at scale 1 under the test's server): an inner area 191 x 92 inside a
// one-pixel border, below the title bar; the shape gadgets (25-unit steps) in a block centred 76 units either side in
// the content area, which starts 6 units in and 5 down and is 179 units wide.
constexpr int32_t kShapePanelWidth = 191;
constexpr int32_t kPanelHeight = 92;
constexpr int32_t kGadgetsLeft = 1 + 6 + 179 / 2 - 76;
constexpr int32_t kGadgetsTop = 5;
constexpr int32_t kShapeGadget = 25;
constexpr int32_t kLineColumn = 1;
constexpr int32_t kEllipseColumn = 3;

class ShapeXvfb : public cCanvasStrokeXvfbTest {
protected:
    void StartShapes() {
        // A larger clip than the fixture's: the ellipse needs room above and below its centre, clear of the panels.
        mProject = WriteOneClipProject(mBase + "/paper.crvp", kShapeClipWidth, kShapeClipHeight,
                                       [](int32_t, int32_t) { return kPaper; });
        mRun = StartOnPaper({"cmd=cv_pen 4 csize 0 cpower 0"});
        if (!Going())
            return;
        MoveTo(600, 4);
        mBefore = Settled();
        mCanvas = FindColour(mBefore, kPaper);
        mPanel = DockedMainPanel();
    }

    // The box of the main panel, docked at the top of the left bin under the menu panel: its frame starts one pixel
    // left of the bin's inner area, its inner area 46 pixels down the window, 92 high.
    static cBox DockedMainPanel() {
        cBox box;
        box.left = -2;
        box.right = box.left + kShapePanelWidth + 1;
        box.top = 46;
        box.bottom = box.top + kPanelHeight;
        box.count = 1;
        return box;
    }

    // A click on the main panel's gadget in the first row's column; the panel's inner area ends just above its lower
    // border, the last row of its box.
    void ChooseShape(int32_t column) {
        const int32_t innerTop = mPanel.bottom - kPanelHeight;
        Click(mPanel.left + kGadgetsLeft + column * kShapeGadget + kShapeGadget / 2,
              innerTop + kGadgetsTop + kShapeGadget / 2);
        MoveTo(600, 4);
        TakeInput(std::chrono::milliseconds(300));
    }

    // A drag from the press through the points given, in steps the program sees one by one; released at the last.
    void Drag(cProbe from, const std::vector<cProbe>& through) const {
        cXvfbProgramTest::Drag(from, through, 12, 50);
        MoveTo(600, 4);
        TakeInput(std::chrono::milliseconds(300));
    }

    std::unique_ptr<cProgramRun> mRun;
    cWindowPicture mBefore;
    cBox mPanel;
};

// Ink: darker than the paper in every channel (the pen is black and at full strength).
bool ShapeIsInk(const cWindowPicture& picture, int32_t x, int32_t y) {
    const uint32_t colour = picture.At(x, y);
    for (int32_t shift : {0, 8, 16})
        if (((colour >> shift) & 0xff) + 40 > ((kPaper >> shift) & 0xff))
            return false;
    return true;
}

// Ink at the point or a pixel next to it (the outline's rounding).
bool IsInkNear(const cWindowPicture& picture, int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (ShapeIsInk(picture, x + dx, y + dy))
                return true;
    return false;
}

TEST_F(ShapeXvfb, TheLineAndTheEllipseChosenInTheMainPanelAreDrawnByADrag) {
    StartShapes();
    if (!Going())
        return;
    ASSERT_GT(mCanvas.count, 20000);
    // The main panel is docked in the left bin: its first row of shape gadgets shows their icons there.
    bool icons = false;
    for (int32_t y = mPanel.top + kGadgetsTop; y < mPanel.top + kGadgetsTop + kShapeGadget && !icons; ++y)
        for (int32_t x = mPanel.left + kGadgetsLeft; x < mPanel.left + kGadgetsLeft + kShapeGadget && !icons; ++x)
            icons = mBefore.At(x, y) == 0xe6e6e6u;
    ASSERT_TRUE(icons) << "the main panel's gadgets in the left bin";

    // The line, across the upper part of the canvas, right of the floating panels. The pointer bends down on its
    // way: the line runs straight from the press to the release all the same, where a freehand stroke would follow it.
    const cProbe lineFrom = At(0.5, 0.12);
    const cProbe lineTo = At(0.92, 0.24);
    const cProbe bend = At(0.71, 0.36);
    ChooseShape(kLineColumn);
    Drag(lineFrom, {bend, lineTo});

    // The ellipse, centred lower down with room above and below.
    const cProbe centre = At(0.72, 0.62);
    const cProbe corner = At(0.88, 0.8);
    const int32_t rx = corner.first - centre.first;
    const int32_t ry = corner.second - centre.second;
    ChooseShape(kEllipseColumn);
    Drag(centre, {corner});

    std::vector<cProbe> onLine;
    for (int32_t i = 1; i < 10; ++i) {
        const double t = i / 10.0;
        onLine.push_back({lineFrom.first + int32_t(std::lround((lineTo.first - lineFrom.first) * t)),
                          lineFrom.second + int32_t(std::lround((lineTo.second - lineFrom.second) * t))});
    }
    std::vector<cProbe> onOutline;
    for (int32_t degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180.0;
        onOutline.push_back({centre.first + int32_t(std::lround(rx * std::cos(a))),
                             centre.second + int32_t(std::lround(ry * std::sin(a)))});
    }
    std::vector<cProbe> inked = onLine;
    inked.insert(inked.end(), onOutline.begin(), onOutline.end());

    cWindowPicture picture;
    const bool drawn = WaitForProbes(inked, IsInkNear, picture, "shape_xvfb.png");
    EXPECT_TRUE(drawn) << "err: " << mRun->Err();
    for (const auto& [x, y] : onLine)
        EXPECT_TRUE(IsInkNear(picture, x, y)) << "line " << x << "," << y;
    for (const auto& [x, y] : onOutline)
        EXPECT_TRUE(IsInkNear(picture, x, y)) << "outline " << x << "," << y;

    // The ellipse is an outline: its centre and points half-way to the outline stay paper; so do the bend of the
    // line's drag, the canvas off the line beside it, and the canvas well outside the ellipse.
    std::vector<cProbe> paper = {centre,
                                 {centre.first + rx / 2, centre.second},
                                 {centre.first, centre.second - ry / 2},
                                 {centre.first - rx / 2, centre.second + ry / 3},
                                 At(0.71, 0.06),
                                 bend,
                                 At(0.6, 0.24),
                                 At(0.71, 0.3),
                                 At(0.55, 0.45),
                                 At(0.95, 0.95),
                                 At(0.6, 0.9)};
    for (const auto& [x, y] : paper)
        EXPECT_TRUE(IsPaper(picture, x, y)) << "paper " << x << "," << y;
}

} // namespace
