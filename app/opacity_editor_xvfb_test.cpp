// The built program on a real X server, on a project of one paper-coloured clip: the flood shape is chosen by script
// with its opacity map on across the box (x max, y off). A click on the map's preview in the fill panel opens the
// opacity editor, which shows the x curve in red; a click at the top of its middle adds a point there, so the curve
// runs up to full coverage half way across and stays there. The next fill follows it: three quarters across the clip
// the fill's colour is full (the straight ramp it replaced would have left a quarter of the paper), a fifth of the way
// across it is still faint. The pictures are kept as test artefacts ("test-artefacts/opacity_editor_xvfb*.png").
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kCurveRed = 0xff4040;
constexpr uint32_t kOpacityFill = 0xc81e28;

int32_t Channel(uint32_t colour, int32_t shift) {
    return int32_t(colour >> shift & 0xff);
}

// How far the pixel has moved from the paper towards the fill colour, 0 to 1, by its red channel.
double FillShare(uint32_t pixel) {
    return double(Channel(pixel, 16) - Channel(kPaper, 16)) / double(Channel(kOpacityFill, 16) - Channel(kPaper, 16));
}

bool IsGrey(uint32_t p) {
    return Channel(p, 16) == Channel(p, 8) && Channel(p, 8) == Channel(p, 0);
}

class OpacityEditorXvfb : public cCanvasStrokeXvfbTest {
protected:
    static void SaveArtefact(const cWindowPicture& picture, const char* name) {
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name), picture));
    }
};

TEST_F(OpacityEditorXvfb, AnEditedCurveShapesTheNextFill) {
    // The editor opens right of the canvas, where its stored place says.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[OpacityEditor]\nWIN_X=980\nWIN_Y=300\n"));
    auto run = StartOnPaper(
        {"cmd=cv_setapen 200 30 40", "cmd=cv_setactiveshape flood map_opacity 1 map_xopacity max map_yopacity off"});
    if (!Going())
        return;
    MoveTo(4, 4);
    // The fill panel's preview of the map: a grey ramp, brighter to the right and the same down each column.
    const auto ramp = [&](const cWindowPicture& p, int32_t x, int32_t y) {
        if (x + 40 >= mCanvas.left || y + 30 >= p.height)
            return false;
        for (int32_t k = 0; k <= 4; ++k) {
            const uint32_t a = p.At(x + 10 * k, y);
            if (!IsGrey(a) || p.At(x + 10 * k, y + 30) != a ||
                (k > 0 && Channel(a, 0) <= Channel(p.At(x + 10 * (k - 1), y), 0)))
                return false;
        }
        return true;
    };
    cBox preview;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shown = Shoot();
            preview = BoxWhere(shown.width, 0, shown.height, [&](int32_t x, int32_t y) { return ramp(shown, x, y); });
            return preview.count > 100;
        },
        std::chrono::seconds(30)))
        << "the fill panel shows its opacity map; err: " << run->Err();
    Click(preview.CentreX(), preview.CentreY());
    MoveTo(4, 4);

    // The editor: its x curve, the rising diagonal, in red to the right of the y curve's area (93 units wide).
    cBox red;
    cBox xCurve;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shown = Shoot();
            red = FindColour(shown, kCurveRed);
            if (red.count < 100)
                return false;
            xCurve = BoxWhere(shown.width, 0, shown.height,
                              [&](int32_t x, int32_t y) { return x > red.left + 100 && shown.At(x, y) == kCurveRed; });
            return xCurve.Width() > 80 && xCurve.Height() > 60;
        },
        std::chrono::seconds(30)))
        << "the opacity editor opens; err: " << run->Err();
    SaveArtefact(Settled(), "opacity_editor_xvfb_open.png");
    // The top of the middle: the point (0.5, 1).
    Click(xCurve.left + xCurve.Width() / 2, xCurve.top);
    cWindowPicture edited = Settled();
    SaveArtefact(edited, "opacity_editor_xvfb_edited.png");

    // The editor's own box, roughly, so that the probes look past it.
    const int32_t left = red.left - 10;
    const int32_t right = xCurve.right + 10;
    const int32_t top = xCurve.top - 40;
    const int32_t bottom = red.bottom + 50;
    const auto hidden = [&](const cProbe& p) {
        return p.first >= left && p.first <= right && p.second >= top && p.second <= bottom;
    };
    std::vector<cProbe> probes;
    for (const double row : {0.5, 0.15, 0.85}) {
        const std::vector<cProbe> candidate = {At(0.75, row), At(0.9, row), At(0.2, row)};
        if (!hidden(candidate[0]) && !hidden(candidate[1]) && !hidden(candidate[2])) {
            probes = candidate;
            break;
        }
    }
    ASSERT_FALSE(probes.empty()) << "a row of the clip beside the editor";
    const auto [fx, fy] = probes[0];
    Click(fx, fy);
    MoveTo(4, 4);
    cWindowPicture filled;
    const auto full = [](const cWindowPicture& p, int32_t x, int32_t y) { return FillShare(p.At(x, y)) > 0.97; };
    EXPECT_TRUE(WaitForProbes({probes[0], probes[1]}, full, filled, "opacity_editor_xvfb_filled.png"))
        << "three quarters across: " << FillShare(filled.At(probes[0].first, probes[0].second));
    const double faint = FillShare(filled.At(probes[2].first, probes[2].second));
    EXPECT_GT(faint, 0.05);
    EXPECT_LT(faint, 0.6);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
