// The built program on a real X server, on a clip of paper with a patch of a stray blue, a small transparent hole
// (3 x 3 pixels) and a larger transparent gap (30 x 20), with the paper as the one allowed colour and the holes shown
// (section "ColorChecker" of the configuration). A key bound to "ActivateColorChecker" turns the canvas into the check
// view: the patch black, everything else white, the small hole outlined in red and the larger gap not; a key bound to
// "InactivateColorChecker" brings the drawing back; a key bound to "ToggleColorCheckerPanel" opens the colour checker
// panel, whose on/off button switches the check view on again.
// The pictures are kept as test artefacts ("test-artefacts/color_checker_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"

namespace nColorCheckerXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kStrayBlue = 0x2040c0;
// In clip pixels.
constexpr int32_t kPatchLeft = 60, kPatchTop = 60, kPatchSize = 60;
constexpr int32_t kHoleLeft = 240, kHoleTop = 150, kHoleSize = 3;
constexpr int32_t kGapLeft = 340, kGapTop = 100, kGapWidth = 30, kGapHeight = 20;

bool IsCheckRed(uint32_t c) {
    return (c >> 16 & 0xff) > 180 && (c >> 8 & 0xff) < 90 && (c & 0xff) < 90;
}

class ColorCheckerXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    static cProbeCheck Is(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return IsWithinStep(p.At(x, y), colour, 4); };
    }
    // Red pixels of the picture within the canvas box of clip pixels (x0, y0)-(x1, y1).
    int32_t RedWithin(const cWindowPicture& picture, double x0, double y0, double x1, double y1) const {
        const cProbe a = Pixel(x0, y0), b = Pixel(x1, y1);
        int32_t count = 0;
        for (int32_t y = a.second; y <= b.second; ++y)
            for (int32_t x = a.first; x <= b.first; ++x)
                count += IsCheckRed(picture.At(x, y)) ? 1 : 0;
        return count;
    }
};

TEST_F(ColorCheckerXvfb, TheCheckViewShowsTheStrayPatchBlackAndOutlinesOnlyTheSmallHole) {
    mProject = WriteNewClipProject(mBase + "/check.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        if (layer == nullptr)
            return false;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t y = 0; y < kClipHeight; ++y)
            for (int32_t x = 0; x < kClipWidth; ++x) {
                const bool patch =
                    x >= kPatchLeft && x < kPatchLeft + kPatchSize && y >= kPatchTop && y < kPatchTop + kPatchSize;
                const bool hole =
                    x >= kHoleLeft && x < kHoleLeft + kHoleSize && y >= kHoleTop && y < kHoleTop + kHoleSize;
                const bool gap = x >= kGapLeft && x < kGapLeft + kGapWidth && y >= kGapTop && y < kGapTop + kGapHeight;
                image.At(x, y) = hole || gap ? cRGBAPixel{} : ArgbPixel(0xff000000u | (patch ? kStrayBlue : kPaper));
            }
        return layer->SetImage(image, 0, nullptr) == 1;
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[ColorChecker]\nExcludeColorCount=1\nExcludeColor_0=210 220 230 255\n"
                                               "ShowHoles=1\n"
                                               "[Keyboard]\nF5=ActivateColorChecker\nF6=InactivateColorChecker\n"
                                               "F7=ToggleColorCheckerPanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    const std::vector<cProbe> patch = {Pixel(kPatchLeft + 5, kPatchTop + 5), Pixel(kPatchLeft + 30, kPatchTop + 30),
                                       Pixel(kPatchLeft + kPatchSize - 6, kPatchTop + kPatchSize - 6)};
    const std::vector<cProbe> paper = {Pixel(20, 20), Pixel(300, 250), Pixel(kGapLeft + 15, kGapTop + 10),
                                       Pixel(kHoleLeft + 1, kHoleTop + 1)};
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(patch, Is(kStrayBlue), picture, "color_checker_xvfb_drawing.png")) << run->Err();

    // The check view: the stray patch black, paper and both transparent regions white.
    MoveTo(1200, 1000);
    PressKey(XK_F5);
    ASSERT_TRUE(WaitForProbes(patch, Is(0x000000), picture, "color_checker_xvfb_check.png")) << run->Err();
    for (const auto& [x, y] : paper)
        EXPECT_TRUE(IsWithinStep(picture.At(x, y), 0xffffff, 4))
            << x << "," << y << " " << std::hex << picture.At(x, y);
    // The small hole is outlined in red two pixels outside its box; the larger gap is not a hole.
    EXPECT_GT(RedWithin(picture, kHoleLeft - 4, kHoleTop - 4, kHoleLeft + kHoleSize + 4, kHoleTop + kHoleSize + 4), 4);
    EXPECT_EQ(RedWithin(picture, kGapLeft - 5, kGapTop - 5, kGapLeft + kGapWidth + 5, kGapTop + kGapHeight + 5), 0);
    EXPECT_EQ(
        RedWithin(picture, kPatchLeft - 5, kPatchTop - 5, kPatchLeft + kPatchSize + 5, kPatchTop + kPatchSize + 5), 0);

    // Leaving it brings the drawing back, without outlines.
    PressKey(XK_F6);
    ASSERT_TRUE(WaitForProbes(patch, Is(kStrayBlue), picture, "color_checker_xvfb_left.png")) << run->Err();
    EXPECT_EQ(RedWithin(picture, kHoleLeft - 4, kHoleTop - 4, kHoleLeft + kHoleSize + 4, kHoleTop + kHoleSize + 4), 0);

    // The panel: its window appears; its on/off button (the second row) switches the check view on.
    const cWindowPicture before = Settled(8);
    PressKey(XK_F7);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = Difference(before, picture, 40);
            return panel.Width() > 150 && panel.Height() > 150;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("color_checker_xvfb_panel.png"), picture));
    EXPECT_LE(panel.Width(), 260) << "the panel is 191 units wide";
    Click(panel.left + panel.Width() / 2, panel.top + 24 + 19 + 8);
    MoveTo(1200, 1000);
    EXPECT_TRUE(WaitForProbes(patch, Is(0x000000), picture, "color_checker_xvfb_panel_on.png")) << run->Err();
}

} // namespace
} // namespace nColorCheckerXvfbTests
