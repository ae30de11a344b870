// The built program on a real X server, on a project of one paper-coloured clip: the flood shape with a gradient is
// chosen by script on the command line, the A pen red and the B pen blue; a click on the paper and a drag of the fill
// vector fill the whole clip with the gradient of each kind. Probes of the window's picture, at clip points whose
// place along the gradient is worked out from the vector, show the ramp's colour there: red at its start, blue at
// its end, the even mix half way. The pictures are kept as test artefacts ("test-artefacts/gradient_fill_xvfb_*.png"
// in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// A probe in clip pixels and the ramp's position there (0 red, 1 blue).
struct cGradientProbe {
    int32_t x, y;
    double t;
};

struct cGradientKind {
    const char* name; // the fill tool's gradient shape word
    int32_t sx, sy, ex, ey;
    std::vector<cGradientProbe> probes;
};

class GradientFillXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
};

// The ramp's colour at t, within a tolerance for the pointer's rounding onto clip pixels.
bool NearRamp(uint32_t colour, double t) {
    const int32_t red = int32_t((colour >> 16) & 0xff);
    const int32_t green = int32_t((colour >> 8) & 0xff);
    const int32_t blue = int32_t(colour & 0xff);
    const int32_t wantRed = int32_t(255.0 * (1.0 - t));
    const int32_t wantBlue = int32_t(255.0 * t);
    return std::abs(red - wantRed) <= 24 && green <= 8 && std::abs(blue - wantBlue) <= 24;
}

TEST_F(GradientFillXvfb, EveryGradientKindFillsTheClipWithTheRampAtItsProbes) {
    const std::vector<cGradientKind> kinds = {
        // Along the vector; before its start red, past its end blue.
        {"linear", 100, 150, 380, 150, {{60, 50, 0}, {170, 30, 0.25}, {240, 250, 0.5}, {420, 100, 1}}},
        // Mirrored about the vector's middle: red there, blue at both ends.
        {"center", 100, 150, 380, 150, {{240, 60, 0}, {170, 220, 0.5}, {310, 80, 0.5}, {60, 150, 1}, {420, 20, 1}}},
        // Round the start, the vector's length the radius.
        {"circle", 240, 150, 340, 150, {{240, 150, 0}, {290, 150, 0.5}, {240, 100, 0.5}, {400, 150, 1}, {60, 20, 1}}},
        // Round the vector's middle, the start and end on the square's edge: the diagonal as far as the axes.
        {"square",
         190,
         150,
         290,
         150,
         {{240, 150, 0}, {265, 150, 0.5}, {240, 175, 0.5}, {265, 175, 0.5}, {215, 125, 0.5}, {300, 150, 1}}},
        // The angle about the start, a full turn counter-clockwise from the vector's direction; the seam on the vector.
        {"radial",
         240,
         150,
         340,
         150,
         {{240, 60, 0.25}, {120, 150, 0.5}, {240, 250, 0.75}, {400, 140, 0.01}, {400, 160, 0.99}}},
    };
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    for (const cGradientKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto run = StartOnPaper({"cmd=cv_setapen 255 0 0", "cmd=cv_setbpen 0 0 255",
                                 std::string("cmd=cv_setactiveshape flood map_gradient ") + kind.name});
        if (!Going())
            return;
        ASSERT_GE(mCanvas.Width(), kClipWidth / 2);
        const auto [cx, cy] = Pixel(30, 280);
        Click(cx, cy);
        TakeInput(std::chrono::milliseconds(200));
        const auto [x0, y0] = Pixel(kind.sx, kind.sy);
        const auto [x1, y1] = Pixel(kind.ex, kind.ey);
        DragAtEase({x0, y0}, {{x1, y1}});
        MoveTo(x1, 4);

        std::vector<cProbe> probes;
        for (const cGradientProbe& probe : kind.probes)
            probes.push_back(Pixel(probe.x, probe.y));
        cWindowPicture picture;
        const bool filled =
            WaitForProbes(probes, IsNotPaper, picture, std::string("gradient_fill_xvfb_") + kind.name + ".png");
        EXPECT_TRUE(filled);
        for (size_t i = 0; i < probes.size(); ++i) {
            const uint32_t colour = picture.At(probes[i].first, probes[i].second);
            EXPECT_TRUE(NearRamp(colour, kind.probes[i].t))
                << "clip " << kind.probes[i].x << "," << kind.probes[i].y << ": " << std::hex << colour << std::dec
                << " for t " << kind.probes[i].t;
        }
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
}

// A 16 x 16 brush picture of four 8 x 8 quarters, red, green (top right), blue (bottom left) and yellow, as an
// uncompressed top-down TGA file.
uint32_t BrushQuarter(int32_t x, int32_t y) {
    static constexpr uint32_t kQuarters[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
    return kQuarters[(x % 16 >= 8 ? 1 : 0) + (y % 16 >= 8 ? 2 : 0)];
}

bool WriteQuarterBrush(const std::string& path) {
    std::string tga(18, '\0');
    tga[2] = 2;     // true colour
    tga[12] = 16;   // width
    tga[14] = 16;   // height
    tga[16] = 24;   // bits per pixel
    tga[17] = 0x20; // rows from the top
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const uint32_t colour = BrushQuarter(x, y);
            tga += char(colour & 0xff);
            tga += char((colour >> 8) & 0xff);
            tga += char((colour >> 16) & 0xff);
        }
    }
    return WriteTestFile(path, tga);
}

// The brush map: tiled, the picture repeats at its own size from the clip's corner; stretched, it covers the filled
// clip, each quarter a quarter of the clip.
TEST_F(GradientFillXvfb, TheBrushMapTilesOrStretchesTheCustomBrushOverTheFill) {
    const std::string brush = mBase + "/quarters.tga";
    ASSERT_TRUE(WriteQuarterBrush(brush));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    const struct {
        const char* mode;
        std::vector<std::pair<int32_t, int32_t>> probes;
        bool tiled;
    } cases[] = {
        {"tile", {{4, 4}, {12, 4}, {4, 12}, {12, 12}, {36, 20}, {244, 172}, {460, 290}}, true},
        {"stretch", {{120, 75}, {360, 75}, {120, 225}, {360, 225}, {30, 280}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto run =
            StartOnPaper({"cmd=cv_loadbrush \"" + brush + "\"",
                          std::string("cmd=cv_setactiveshape flood map_xbrush ") + c.mode + " map_ybrush " + c.mode});
        if (!Going())
            return;
        const auto [cx, cy] = Pixel(240, 150);
        Click(cx, cy);
        TakeInput(std::chrono::milliseconds(200));
        MoveTo(cx, 4);
        std::vector<cProbe> probes;
        for (const auto& [x, y] : c.probes)
            probes.push_back(Pixel(x, y));
        cWindowPicture picture;
        EXPECT_TRUE(
            WaitForProbes(probes, IsNotPaper, picture, std::string("gradient_fill_xvfb_brush_") + c.mode + ".png"));
        for (size_t i = 0; i < probes.size(); ++i) {
            const auto [x, y] = c.probes[i];
            const uint32_t want =
                c.tiled ? BrushQuarter(x, y) : BrushQuarter(x * 16 / kClipWidth, y * 16 / kClipHeight);
            EXPECT_EQ(picture.At(probes[i].first, probes[i].second), want) << "clip " << x << "," << y;
        }
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
}

} // namespace
