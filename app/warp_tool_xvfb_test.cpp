// The built program on a real X server, on a paper project: a filled rectangle is drawn (Shift+R and a drag), the
// perspective warp is chosen from the main panel's "Wrap" entry, the clip's lower right corner is dragged inwards (the
// canvas keeps the warp's preview while the pointer is over the menu bar) and Return applies the warp. The window
// shows the picture through the projective map of the clip onto the dragged corners (solved here from the corners):
// the rectangle's points at their mapped places, paper where the map takes paper, and no paper beyond the moved
// corner. Ctrl+Z brings the drawing back. The pictures are kept as test artefacts ("test-artefacts/warp_tool_xvfb*.png"
// in the build tree). The wrap shape's menu flips the corners too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kWarpPen = 0xc81e28;
// The main panel docked in the left bin (as the shape test finds it): the wrap entry's gadget is the fifth of the
// second row of shape gadgets, 25 units apart in columns and 27 in rows.
constexpr int32_t kWarpGadgetX = -2 + 20 + 4 * 25 + 12;
constexpr int32_t kWarpGadgetY = 46 + 5 + 27 + 12;

struct cMapPoint {
    double x, y;
};

// The projective map taking the clip's corners onto the quadrilateral, solved on its eight unknowns.
class cClipToQuad {
public:
    explicit cClipToQuad(const cMapPoint (&quad)[4]) {
        const cMapPoint from[4] = {{0, 0}, {double(kClipWidth), 0}, {double(kClipWidth), double(kClipHeight)},
                                   {0, double(kClipHeight)}};
        double a[8][9] = {};
        for (int32_t i = 0; i < 4; ++i) {
            const double x = from[i].x, y = from[i].y, u = quad[i].x, v = quad[i].y;
            const double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
            const double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
            std::copy(std::begin(r1), std::end(r1), a[2 * i]);
            std::copy(std::begin(r2), std::end(r2), a[2 * i + 1]);
        }
        for (int32_t c = 0; c < 8; ++c) {
            int32_t pivot = c;
            for (int32_t r = c + 1; r < 8; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                    pivot = r;
            std::swap(a[c], a[pivot]);
            for (int32_t r = 0; r < 8; ++r) {
                if (r == c)
                    continue;
                const double f = a[r][c] / a[c][c];
                for (int32_t k = c; k < 9; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        for (int32_t i = 0; i < 8; ++i)
            mH[i] = a[i][8] / a[i][i];
        mH[8] = 1;
    }

    cMapPoint Map(double x, double y) const {
        const double w = mH[6] * x + mH[7] * y + mH[8];
        return {(mH[0] * x + mH[1] * y + mH[2]) / w, (mH[3] * x + mH[4] * y + mH[5]) / w};
    }

private:
    double mH[9] = {};
};

bool NearColour(uint32_t a, uint32_t b) {
    for (int32_t shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > 6)
            return false;
    return true;
}

class WarpToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At(x / kClipWidth, y / kClipHeight); }
    static cProbeCheck Is(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return NearColour(p.At(x, y), colour); };
    }

    // The program started on paper with no brush preview under the pointer, the tools panel closed, and the wrap
    // entry the one its gadget shows. Shift+R draws a filled rectangle of the pen from `from` to `to` (clip pixels);
    // once the pen shows at its centre and 10 pixels inside its first corner, the wrap entry's gadget pressed opens
    // the popup of its entries, and leaving the popup keeps the gadget's entry. Check Going() after it.
    void StartWithRectangle(cMapPoint from, cMapPoint to, std::unique_ptr<cProgramRun>* run) {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"
                                                   "[MainPanel]\nShapeInfoCurrent_From_ShapeGadget_208=39\n"));
        *run = StartOnPaper({"cmd=cv_setapen 200 30 40"});
        if (!Going())
            return;
        ASSERT_GE(mCanvas.Width(), kClipWidth / 2);
        const cProbe start = Pixel(from.x + 0.5, from.y + 0.5);
        const cProbe end = Pixel(to.x + 0.5, to.y + 0.5);
        MoveTo(start.first, start.second);
        PressKeyWith(XK_Shift_L, XK_r);
        TakeInput(std::chrono::milliseconds(500));
        DragAtEase(start, {end});
        MoveTo(end.first, 4);
        cWindowPicture picture;
        ASSERT_TRUE(WaitForProbes({Pixel((from.x + to.x) / 2, (from.y + to.y) / 2), Pixel(from.x + 10, from.y + 10)},
                                  Is(kWarpPen), picture))
            << "err: " << (*run)->Err();
        KeepShapeGadgetEntry(kWarpGadgetX, kWarpGadgetY);
    }
};

TEST_F(WarpToolXvfb, TheWrapEntryWarpsTheDrawingOntoTheDraggedCornersAndCtrlZUndoes) {
    // The drawing: a filled rectangle from (120, 80) to (360, 220), then the wrap entry.
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithRectangle({120, 80}, {360, 220}, &run));
    if (!Going())
        return;
    const cProbe to = Pixel(360.5, 220.5);
    cWindowPicture picture;
    MoveTo(to.first, 4);
    TakeInput(std::chrono::milliseconds(300));

    // The whole clip is the source (the paper is the layer's own); its lower right corner goes to (400, 240).
    const cMapPoint quad[4] = {{0, 0}, {double(kClipWidth), 0}, {400, 240}, {0, double(kClipHeight)}};
    const cClipToQuad map(quad);
    DragAtEase(Pixel(kClipWidth - 0.5, kClipHeight - 0.5), {Pixel(400, 240)});
    MoveTo(to.first, 4);
    TakeInput(std::chrono::milliseconds(300));
    // Return applies only once the drag has ended: on a busy machine the program may still be taking the drag's last
    // motions and its release when the key would come.
    WaitUntilIdle(std::chrono::seconds(10));
    // Beyond the moved corner nothing of the clip is left; and where the rectangle's corner was, paper now lies.
    const std::vector<cProbe> cleared = {Pixel(470, 290), Pixel(450, 275)};
    const cProbe oldCorner = Pixel(352, 214);
    const auto showsWarp = [&](const cWindowPicture& p) {
        for (const auto& [x, y] : cleared)
            if (NearColour(p.At(x, y), kPaper))
                return false;
        return NearColour(p.At(oldCorner.first, oldCorner.second), kPaper);
    };
    // With the pointer over the menu bar the canvas still shows the preview of the warp (every probe of the mapped
    // drawing below would hold on the drawing as it was, too).
    EXPECT_TRUE(WaitFor([&] { return showsWarp(Shoot()); }, std::chrono::seconds(10)))
        << "the preview left the canvas with the pointer";
    PressKey(XK_Return);

    std::vector<cProbe> pen;
    for (const cMapPoint& p : {cMapPoint{150, 100}, cMapPoint{240, 150}, cMapPoint{340, 205}, cMapPoint{135, 210}}) {
        const cMapPoint m = map.Map(p.x, p.y);
        pen.push_back(Pixel(m.x, m.y));
    }
    std::vector<cProbe> paper;
    for (const cMapPoint& p : {cMapPoint{60, 250}, cMapPoint{420, 40}, cMapPoint{420, 270}, cMapPoint{240, 40}}) {
        const cMapPoint m = map.Map(p.x, p.y);
        paper.push_back(Pixel(m.x, m.y));
    }
    const bool warped = WaitForProbes(pen, Is(kWarpPen), picture, "warp_tool_xvfb.png");
    EXPECT_TRUE(warped) << "err: " << run->Err();
    for (const auto& [x, y] : pen)
        EXPECT_TRUE(NearColour(picture.At(x, y), kWarpPen)) << "pen " << x << "," << y;
    for (const auto& [x, y] : paper)
        EXPECT_TRUE(NearColour(picture.At(x, y), kPaper)) << "paper " << x << "," << y;
    for (const auto& [x, y] : cleared)
        EXPECT_FALSE(NearColour(picture.At(x, y), kPaper)) << "cleared " << x << "," << y;
    const cMapPoint movedCorner = map.Map(355, 215);
    EXPECT_LT(movedCorner.x, 340);
    EXPECT_TRUE(NearColour(picture.At(oldCorner.first, oldCorner.second), kPaper)) << "the rectangle's old corner";

    // Ctrl+Z: the rectangle and the paper as they were drawn.
    const std::vector<cProbe> restored = {Pixel(352, 214), Pixel(240, 150), Pixel(130, 90)};
    EXPECT_TRUE(UndoUntil(restored, Is(kWarpPen), picture, "warp_tool_xvfb_undone.png")) << "err: " << run->Err();
    for (const auto& [x, y] : {Pixel(470, 290), Pixel(450, 275), Pixel(60, 250)})
        EXPECT_TRUE(NearColour(picture.At(x, y), kPaper)) << "paper back " << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The wrap shape's second button opens its menu at the pointer (Reset, a separator, Flip X, Flip Y and the two
// quarter turns, 17 pixels a row below a 4-pixel frame); Flip X mirrors the corners, so Return lays the drawing
// mirrored left to right over the clip; Ctrl+Z brings it back.
TEST_F(WarpToolXvfb, TheWrapMenusFlipMirrorsTheDrawing) {
    // A rectangle in the left part of the clip, from (60, 80) to (180, 220), then the wrap entry.
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithRectangle({60, 80}, {180, 220}, &run));
    if (!Going())
        return;
    const cProbe to = Pixel(180.5, 220.5);
    cWindowPicture picture;

    // The menu, from what changed around the pointer after the right click.
    const cProbe at = Pixel(240, 150);
    MoveTo(at.first, at.second);
    TakeInput(std::chrono::milliseconds(300));
    const cWindowPicture before = Settled();
    Click(at.first, at.second, 3);
    cWindowPicture menu;
    cBox opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Settled(8);
            opened = BoxWhere(
                menu.width, std::max(0, at.second - 200), std::min(menu.height, at.second + 200),
                [&](int32_t x, int32_t y) { return std::abs(x - at.first) < 300 && menu.At(x, y) != before.At(x, y); });
            return opened.Width() > 60 && opened.Height() >= 6 * 17;
        },
        std::chrono::seconds(30)))
        << "no menu";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("warp_tool_xvfb_menu.png"), menu));
    Click(opened.left + 30, opened.top + 4 + 8 + 2 * 17);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(to.first, 4);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    // Mirrored: the rectangle now spans x 300 to 420, the left part is paper.
    const std::vector<cProbe> mirrored = {Pixel(360, 150), Pixel(410, 90), Pixel(310, 210)};
    EXPECT_TRUE(WaitForProbes(mirrored, Is(kWarpPen), picture, "warp_tool_xvfb_flipped.png")) << "err: " << run->Err();
    for (const auto& [x, y] : {Pixel(120, 150), Pixel(70, 90)})
        EXPECT_TRUE(NearColour(picture.At(x, y), kPaper)) << "paper " << x << "," << y;
    EXPECT_TRUE(UndoUntil({Pixel(120, 150), Pixel(70, 90)}, Is(kWarpPen), picture, "warp_tool_xvfb_unflipped.png"))
        << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
