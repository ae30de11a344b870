// The built program on a real X server, given a project of one light clip and the command "cv_loadbrush" of a red
// brush picture on its command line: the custom brush tool becomes current and its panel shows in the tools panel,
// its preview the red brush over the grey checkerboard. Choosing "Mask" from the panel's stamp menu (a click on the
// choice, then on the row below the marked one) turns the tool into a mask stamp, whose preview shows the brush white
// through its alpha. The panel's edit button opens the brush edit panel, whose apply rebuilds the brush. The pictures
// are kept as test artefacts ("custom_brush_panel_xvfb_*.png" and "custom_brush_edit_xvfb_*.png").
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/deep_file.h"
#include "image/rgba_block.h"

namespace {

using nXvfbProgramTest::Pause;

constexpr uint32_t kPanelRed = 0xff0000;
constexpr uint32_t kPanelWhite = 0xffffff;
// The panel's layout in interface units: the preview's picture starts 3 units into the tool area (the gadget at 2
// and its frame), and the stamp choice spans 62 to 188 on the first row, 90 to 107.
constexpr int32_t kCbPreviewInside = 81;
constexpr int32_t kCbStampChoiceX = 125 - 3;
constexpr int32_t kCbStampChoiceY = 98 - 3;
constexpr int32_t kCbStampMenuRowHeight = 17;
// The edit panel's saved place on the screen (interface units; the tests run at scale 1).
constexpr int32_t kEditPanelX = 1000;
constexpr int32_t kEditPanelY = 60;
constexpr int32_t kEditPanelWidth = 191;
// The middle of the first icon (25 units, 2 in from the left), and the apply button's middle above the bottom.
constexpr int32_t kEditIconCentre = 14;
constexpr int32_t kEditApplyFromBottom = 16;
// The tools panel: the preview's picture starts 3 units into the tool area; the edit button spans 100 to 188 across
// and 50 to 67 down.
constexpr int32_t kEditButtonX = 144 - 3;
constexpr int32_t kEditButtonY = 58 - 3;
// The edit panel's opacity map switch: the middle of its toggle at the right end of its row, above the curve's
// picture, the reset and the apply rows.
constexpr int32_t kEditMapToggleX = 179;
constexpr int32_t kEditMapToggleFromBottom = 153;

// The box of what changed between the pictures right of x0.
nProjectWindowXvfbTest::cBox ChangedRightOf(const nWindowPicture::cWindowPicture& a,
                                            const nWindowPicture::cWindowPicture& b, int32_t x0) {
    return nProjectWindowXvfbTest::BoxWhere(a.width, 0, a.height,
                                            [&](int32_t x, int32_t y) { return x >= x0 && a.At(x, y) != b.At(x, y); });
}

// Names of the shared support spelled out: this file shares its translation unit with tests of their own clip sizes.
class CustomBrushPanelXvfb : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    // The box of the red preview: red pixels with red 10 pixels away across and down (the colour wheel's triangle is
    // red at one corner only).
    static nProjectWindowXvfbTest::cBox RedPreview(const nWindowPicture::cWindowPicture& picture) {
        const auto red = [&](int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.At(x, y) == kPanelRed;
        };
        return nProjectWindowXvfbTest::BoxWhere(picture.width, 0, picture.height, [&](int32_t x, int32_t y) {
            return red(x, y) && (red(x + 10, y) || red(x - 10, y)) && (red(x, y + 10) || red(x, y - 10));
        });
    }
    // The window's point of a clip pixel.
    nCanvasStrokeXvfbTest::cProbe Pixel(int32_t x, int32_t y) const {
        return At((x + 0.5) / nCanvasStrokeXvfbTest::kClipWidth, (y + 0.5) / nCanvasStrokeXvfbTest::kClipHeight);
    }
    // The red 24 x 24 brush picture the program is started with ("cv_loadbrush").
    std::string WriteRedBrush() const {
        const std::string path = mBase + "/red brush.dip";
        cRGBABlock red(24, 24);
        const cRGBAPixel redPixel{0, 0, 255, 255};
        red.FillRect(0, 0, 23, 23, &redPixel);
        return SaveDeepImage(path.c_str(), &red) == 0 ? path : std::string();
    }
    // The program started with the red brush, and mPreview the box of the tools panel's preview once it shows the
    // brush (empty when it does not within 30 seconds). Check Going() after it.
    auto StartWithRedBrush() {
        const std::string brushPath = WriteRedBrush();
        auto run = StartOnPaper({"cmd=cv_loadbrush \"" + brushPath + "\""});
        mPreview = {};
        if (Going()) {
            MoveTo(600, 4);
            nProgramRunTest::WaitFor(
                [&] {
                    mPreview = RedPreview(Shoot());
                    return mPreview.count > 1000;
                },
                std::chrono::seconds(30));
        }
        return run;
    }
    // The tools panel's edit button clicked: the box of the edit panel once it shows (empty when it does not within
    // 30 seconds), and the picture before.
    nProjectWindowXvfbTest::cBox OpenEditPanel(const nWindowPicture::cWindowPicture& shown) {
        const nProjectWindowXvfbTest::cBox preview = RedPreview(shown);
        Click(preview.left + kEditButtonX, preview.top + kEditButtonY);
        MoveTo(600, 4);
        nProjectWindowXvfbTest::cBox panel;
        nProgramRunTest::WaitFor(
            [&] {
                panel = ChangedRightOf(shown, Shoot(), kEditPanelX - 20);
                return panel.count > 5000;
            },
            std::chrono::seconds(30));
        return ChangedRightOf(shown, Settled(), kEditPanelX - 20);
    }
    nProjectWindowXvfbTest::cBox mPreview;
};

TEST_F(CustomBrushPanelXvfb, TheToolsPanelShowsTheBrushAndItsStampMenuChangesTheTool) {
    auto run = StartWithRedBrush();
    if (!Going())
        return;
    nProjectWindowXvfbTest::cBox preview = mPreview;
    ASSERT_GT(preview.count, 1000) << "the panel's preview shows the red brush; err: " << run->Err();
    const nWindowPicture::cWindowPicture shown = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_panel_xvfb_red.png"), shown));
    preview = RedPreview(shown);
    // A square brush fills the square preview.
    ASSERT_GE(preview.Width(), kCbPreviewInside - 2);
    EXPECT_NEAR(preview.Width(), preview.Height(), 2);
    EXPECT_EQ(preview.count, preview.Width() * preview.Height());
    const int32_t scale = std::max(1, (preview.Width() + 2) / kCbPreviewInside);

    // The stamp menu: its current row ("Normal") opens under the pointer, "Mask" is the row below.
    const int32_t choiceX = preview.left + kCbStampChoiceX * scale;
    const int32_t choiceY = preview.top + kCbStampChoiceY * scale;
    Click(choiceX, choiceY);
    nWindowPicture::cWindowPicture opened;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            opened = Shoot();
            return nProjectWindowXvfbTest::Difference(shown, opened).count > 500;
        },
        std::chrono::seconds(30)))
        << "the stamp menu opens; err: " << run->Err();
    opened = Settled();
    const int32_t maskY = choiceY + kCbStampMenuRowHeight * scale;
    ASSERT_TRUE(HoverMenuRow(opened, choiceX, maskY)) << "the Mask row lights up; err: " << run->Err();
    Click(choiceX, maskY);
    MoveTo(600, 4);

    nWindowPicture::cWindowPicture masked;
    const bool white = nProgramRunTest::WaitFor(
        [&] {
            masked = Shoot();
            return masked.At(preview.CentreX(), preview.CentreY()) == kPanelWhite && RedPreview(masked).count == 0;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_panel_xvfb_mask.png"), masked));
    EXPECT_TRUE(white) << "the mask stamp's preview is white; err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The tools panel's edit button opens the "CustomBrushEdit" panel where the configuration placed it; the panel's double
// button doubles the width and height in its fields and its apply button rebuilds the brush to them: a click on the
// paper then stamps a red square of 48 x 48 clip pixels.
TEST_F(CustomBrushPanelXvfb, TheEditButtonOpensThePanelWhoseApplyRebuildsTheBrush) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[CustomBrushEdit]\nWIN_X=" +
                                                   std::to_string(kEditPanelX) +
                                                   "\nWIN_Y=" + std::to_string(kEditPanelY) + "\n"));
    auto run = StartWithRedBrush();
    if (!Going())
        return;
    nProjectWindowXvfbTest::cBox preview = mPreview;
    ASSERT_GT(preview.count, 1000) << "the panel's preview shows the red brush; err: " << run->Err();
    const nWindowPicture::cWindowPicture shown = Settled();
    preview = RedPreview(shown);

    Click(preview.left + kEditButtonX, preview.top + kEditButtonY);
    MoveTo(600, 4);
    nProjectWindowXvfbTest::cBox panel;
    nWindowPicture::cWindowPicture opened;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            opened = Shoot();
            panel = ChangedRightOf(shown, opened, kEditPanelX - 20);
            return panel.count > 5000;
        },
        std::chrono::seconds(30)))
        << "the edit panel opens where it was placed; err: " << run->Err();
    opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_edit_xvfb_open.png"), opened));
    panel = ChangedRightOf(shown, opened, kEditPanelX - 20);
    EXPECT_NEAR(panel.left, kEditPanelX, 4);
    EXPECT_NEAR(panel.Width(), kEditPanelWidth, 4);

    // The double button (the first of the top row of icons), then apply (across the bottom).
    Click(kEditPanelX + kEditIconCentre, kEditPanelY + kEditIconCentre);
    TakeInput(std::chrono::milliseconds(300));
    Click(panel.CentreX(), panel.bottom - kEditApplyFromBottom);
    TakeInput(std::chrono::milliseconds(300));

    // The brush is 48 x 48 now: a click on the paper stamps it centred there.
    const nCanvasStrokeXvfbTest::cProbe stamp = Pixel(240, 150);
    Click(stamp.first, stamp.second);
    MoveTo(600, 4);
    const std::vector<nCanvasStrokeXvfbTest::cProbe> inside = {Pixel(240, 150), Pixel(218, 128), Pixel(261, 171)};
    const std::vector<nCanvasStrokeXvfbTest::cProbe> outside = {Pixel(240, 120), Pixel(240, 180), Pixel(210, 150),
                                                                Pixel(270, 150)};
    nWindowPicture::cWindowPicture picture;
    const auto isRed = [](const nWindowPicture::cWindowPicture& p, int32_t x, int32_t y) {
        return p.At(x, y) == kPanelRed;
    };
    EXPECT_TRUE(WaitForProbes(inside, isRed, picture, "custom_brush_edit_xvfb_stamp.png")) << "err: " << run->Err();
    for (const auto& [x, y] : outside)
        EXPECT_EQ(picture.At(x, y), nCanvasStrokeXvfbTest::kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The edit panel's opacity map switch, applied, fades the brush by its mapping: with the mapping's horizontal curve
// rising from 0 to full and its vertical one flat (drawn by a script), the next stamp is paper-coloured at its left edge and red at its right.
TEST_F(CustomBrushPanelXvfb, TheOpacityMapSwitchFadesTheStampedBrush) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[CustomBrushEdit]\nWIN_X=" +
                                                   std::to_string(kEditPanelX) +
                                                   "\nWIN_Y=" + std::to_string(kEditPanelY) + "\n"));
    auto run = StartWithRedBrush();
    if (!Going())
        return;
    ASSERT_GT(mPreview.count, 1000) << "the panel's preview shows the red brush; err: " << run->Err();
    // The brush's mapping is the current one since its panel was built: its horizontal curve rises across, its
    // vertical one is flat.
    EXPECT_FALSE(
        AskByHandOver(*run, "cv_densitylinex 0 0 255 255\ncv_densityliney 0 255 255 255\nanswer=result\n").empty());
    const nWindowPicture::cWindowPicture shown = Settled();
    const nProjectWindowXvfbTest::cBox panel = OpenEditPanel(shown);
    ASSERT_GT(panel.count, 5000) << "the edit panel opens; err: " << run->Err();
    const nWindowPicture::cWindowPicture opened = Settled();
    const int32_t toggleY = panel.bottom - kEditMapToggleFromBottom;
    Click(kEditPanelX + kEditMapToggleX, toggleY);
    EXPECT_TRUE(nProgramRunTest::WaitFor(
        [&] { return !nProjectWindowXvfbTest::Difference(opened, Shoot(), toggleY - 8, toggleY + 9).Empty(); },
        std::chrono::seconds(10)))
        << "the switch shows on";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_edit_xvfb_map.png"), Settled()));
    Click(panel.CentreX(), panel.bottom - kEditApplyFromBottom);
    TakeInput(std::chrono::milliseconds(300));

    // The 24 x 24 brush centred on (240, 150): its columns 228 to 251.
    const nCanvasStrokeXvfbTest::cProbe stamp = Pixel(240, 150);
    Click(stamp.first, stamp.second);
    MoveTo(600, 4);
    const nCanvasStrokeXvfbTest::cProbe left = Pixel(228, 150);
    const nCanvasStrokeXvfbTest::cProbe middle = Pixel(240, 150);
    const nCanvasStrokeXvfbTest::cProbe right = Pixel(251, 150);
    nWindowPicture::cWindowPicture picture;
    const auto isRed = [](const nWindowPicture::cWindowPicture& p, int32_t x, int32_t y) {
        return nCanvasStrokeXvfbTest::IsWithinStep(p.At(x, y), kPanelRed, 24);
    };
    EXPECT_TRUE(WaitForProbes({right}, isRed, picture, "custom_brush_edit_xvfb_faded.png")) << "err: " << run->Err();
    EXPECT_TRUE(nCanvasStrokeXvfbTest::IsWithinStep(picture.At(left.first, left.second), nCanvasStrokeXvfbTest::kPaper,
                                                    24))
        << std::hex << picture.At(left.first, left.second);
    // Half way across, half the red over the paper.
    const uint32_t half = picture.At(middle.first, middle.second);
    EXPECT_GT((half >> 16) & 0xff, 0xd8u) << std::hex << half;
    EXPECT_LT(half & 0xff, 0xa0u) << std::hex << half;
    EXPECT_GT(half & 0xff, 0x40u) << std::hex << half;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
