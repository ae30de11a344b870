// The built program on a real X server, given a project of one light clip and the command "cv_loadbrush" of a red
// brush picture on its command line: the custom brush tool becomes current and its panel shows in the tools panel,
// its preview the red brush over the grey checkerboard. Choosing "Mask" from the panel's stamp menu (a click on the
// choice, then on the row below the marked one) turns the tool into a mask stamp, whose preview shows the brush white
// through its alpha. The pictures are kept as test artefacts ("custom_brush_panel_xvfb_*.ppm").
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/deep_file.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kPanelRed = 0xff0000;
constexpr uint32_t kPanelWhite = 0xffffff;
// The panel's layout in interface units: the preview's picture starts 3 units into the tool area (the gadget at 2
// and its frame), and the stamp choice spans 62 to 188 on the first row, 90 to 107.
constexpr int32_t kCbPreviewInside = 81;
constexpr int32_t kCbStampChoiceX = 125 - 3;
constexpr int32_t kCbStampChoiceY = 98 - 3;
constexpr int32_t kCbStampMenuRowHeight = 17;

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
};

TEST_F(CustomBrushPanelXvfb, TheToolsPanelShowsTheBrushAndItsStampMenuChangesTheTool) {
    const std::string brushPath = mBase + "/red brush.dip";
    cRGBABlock red(24, 24);
    const cRGBAPixel redPixel{0, 0, 255, 255};
    red.FillRect(0, 0, 23, 23, &redPixel);
    ASSERT_EQ(SaveDeepImage(brushPath.c_str(), &red), 0);

    auto run = StartOnPaper({"cmd=cv_loadbrush \"" + brushPath + "\""});
    if (!Going())
        return;
    MoveTo(600, 4);
    nProjectWindowXvfbTest::cBox preview;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            preview = RedPreview(Shoot());
            return preview.count > 1000;
        },
        std::chrono::seconds(30)))
        << "the panel's preview shows the red brush; err: " << run->Err();
    const nWindowPicture::cWindowPicture shown = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_panel_xvfb_red.ppm"), shown));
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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_panel_xvfb_mask.ppm"), masked));
    EXPECT_TRUE(white) << "the mask stamp's preview is white; err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
