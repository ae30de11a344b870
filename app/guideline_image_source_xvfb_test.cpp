// The built program on a real X server, on a paper project: the key of "GuidelineAddImage" opens the image source
// chooser on its file side; the path typed into its entry and its confirm button choose the picture, and a click on
// the canvas places the guide, whose blue picture then lies over the canvas there. The screens are kept as test
// artefacts ("test-artefacts/guideline_image_source_*.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kGuidePictureColour = 0x2040e0;
// The face of a text entry (0xRRGGBB).
constexpr uint32_t kChooserEntryFace = 0x3E5252;

class GuidelineImageSourceXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(GuidelineImageSourceXvfb, ThePictureChosenInTheImageSourceChooserIsPlacedOverTheCanvas) {
    const std::string picturePath = mBase + "/blue.png";
    {
        cRGBABlock picture(80, 40);
        const uint32_t argb = 0xff000000u | kGuidePictureColour;
        picture.Fill(&argb);
        ASSERT_EQ(SavePng32(cFilePath(Wide(picturePath)), &picture, 6), 1);
    }
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF11=GuidelineAddImage\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    const cWindowPicture before = Settled();
    PressKey(XK_F11);
    // The chooser's path entry: the run of the entries' face colour in the middle of the window (the window behind
    // it is tinted).
    nProjectWindowXvfbTest::cBox entry;
    auto findEntry = [&](const cWindowPicture& shot) {
        return nProjectWindowXvfbTest::BoxWhere(shot.width, 300, std::min(shot.height, 724), [&](int32_t x, int32_t y) {
            return shot.At(x, y) == kChooserEntryFace && x > 0 && shot.At(x - 1, y) == kChooserEntryFace;
        });
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            entry = findEntry(Shoot());
            return entry.Width() > 300;
        },
        std::chrono::seconds(30)))
        << "no chooser on its file side; err: " << run->Err();
    const cWindowPicture shown = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_image_source_chooser.png"), shown));
    entry = findEntry(shown);
    // The entry takes the typed path in place of the one it shows; the confirm button stands 4 units right of it.
    Click(entry.CentreX(), entry.CentreY());
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_End);
    for (int i = 0; i < 4; ++i)
        PressKey(XK_BackSpace);
    TypeText(picturePath);
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(300));
    Click(entry.right + 4 + 37, entry.CentreY());
    // The guide follows the pointer until a click places it.
    TakeInput(std::chrono::milliseconds(500));
    const cProbe place = At(240.5 / kClipWidth, 200.5 / kClipHeight);
    MoveTo(place.first - 10, place.second);
    TakeInput(std::chrono::milliseconds(100));
    Click(place.first, place.second);
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    const std::vector<cProbe> inside = {place, At(275.5 / kClipWidth, 215.5 / kClipHeight),
                                        At(205.5 / kClipWidth, 185.5 / kClipHeight)};
    cWindowPicture picture;
    const auto isBlue = [](const cWindowPicture& p, int32_t x, int32_t y) {
        return IsWithinStep(p.At(x, y), kGuidePictureColour, 3);
    };
    EXPECT_TRUE(WaitForProbes(inside, isBlue, picture, "guideline_image_source_placed.png")) << "err: " << run->Err();
    for (const cProbe& away : {At(240.5 / kClipWidth, 230.5 / kClipHeight), At(300.5 / kClipWidth, 200.5 / kClipHeight)})
        EXPECT_EQ(picture.At(away.first, away.second), kPaper) << away.first << "," << away.second;
    // The guide keeps the chosen file.
    EXPECT_EQ(AskByHandOver(*run, "cv_guidelinemodify 0\nanswer=result\n").substr(0, picturePath.size() + 5),
              "path " + picturePath);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
