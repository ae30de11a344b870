// The built program on a real X server, on a paper project: the key of "GuidelineAddImage" opens the image source
// chooser on its file side; the path typed into its entry and its confirm button choose the picture, and a click on
// the canvas places the guide, whose blue picture then lies over the canvas there. On a project whose library holds
// a green picture the chooser opens on the library's thumbnails, and a double click on the thumbnail makes that
// picture the guide's, named after it and there again when the saved project is opened anew. The screens are kept
// as test artefacts ("test-artefacts/guideline_image_source_*.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/document.h"
#include "document/library_images.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kGuidePictureColour = 0x2040e0;
// The face of a text entry (0xRRGGBB).
constexpr uint32_t kChooserEntryFace = 0x3E5252;

class GuidelineImageSourceXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program started on the project (the paper one unless the test wrote its own) with "GuidelineAddImage" on
    // F11, which is pressed once the window has settled with the pointer above the canvas.
    std::unique_ptr<cProgramRun> StartAndAddImageGuide() {
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF11=GuidelineAddImage\n"));
        auto run = StartOnPaper({});
        if (Going()) {
            MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
            Settled();
            PressKey(XK_F11);
        }
        return run;
    }
    // The guide follows the pointer until a click places it, at canvas point (240, 200); the pointer then leaves the
    // canvas. The probes inside an 80 x 40 picture placed there.
    std::vector<cProbe> PlaceGuide() const {
        TakeInput(std::chrono::milliseconds(500));
        const cProbe place = At(240.5 / kClipWidth, 200.5 / kClipHeight);
        MoveTo(place.first - 10, place.second);
        TakeInput(std::chrono::milliseconds(100));
        Click(place.first, place.second);
        MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
        return {place, At(275.5 / kClipWidth, 215.5 / kClipHeight), At(205.5 / kClipWidth, 185.5 / kClipHeight)};
    }
    // Points of the canvas the placed picture leaves free.
    std::vector<cProbe> AwayFromGuide() const {
        return {At(240.5 / kClipWidth, 230.5 / kClipHeight), At(300.5 / kClipWidth, 200.5 / kClipHeight)};
    }
    // The probe check of the guide's picture in the colour.
    static cProbeCheck Shows(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return IsWithinStep(p.At(x, y), colour, 3); };
    }
};

TEST_F(GuidelineImageSourceXvfb, ThePictureChosenInTheImageSourceChooserIsPlacedOverTheCanvas) {
    const std::string picturePath = mBase + "/blue.png";
    {
        cRGBABlock picture(80, 40);
        const uint32_t argb = 0xff000000u | kGuidePictureColour;
        picture.Fill(&argb);
        ASSERT_EQ(SavePng32(cFilePath(Wide(picturePath)), &picture, 6), 1);
    }
    auto run = StartAndAddImageGuide();
    if (!Going())
        return;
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
    const std::vector<cProbe> inside = PlaceGuide();
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(inside, Shows(kGuidePictureColour), picture, "guideline_image_source_placed.png"))
        << "err: " << run->Err();
    for (const cProbe& away : AwayFromGuide())
        EXPECT_EQ(picture.At(away.first, away.second), kPaper) << away.first << "," << away.second;
    // The guide keeps the chosen file.
    EXPECT_EQ(AskByHandOver(*run, "cv_guidelinemodify 0\nanswer=result\n").substr(0, picturePath.size() + 5),
              "path " + picturePath);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(GuidelineImageSourceXvfb, APictureOfTheLibraryChosenByItsThumbnailIsTheGuidesAndStaysItsWhenReopened) {
    constexpr uint32_t kLibraryGreen = 0x20c040;
    mProject = WriteOneClipProject(
        mBase + "/library.crvp", kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; },
        [](cMultiProject* clip) {
            cLibraryImages* library = clip->GetStoryboard()->GetLibraryImages();
            cRGBABlock picture(80, 40);
            const uint32_t green = 0xff000000u | kLibraryGreen;
            picture.Fill(&green);
            cGUID id;
            EXPECT_EQ(library->AddImage(cWString(u"Green"), &picture, library->GetRoot()->mId, &id), 0);
        });
    auto run = StartAndAddImageGuide();
    if (!Going())
        return;
    cBox thumbnail;
    ASSERT_TRUE(WaitFor(
        [&] {
            thumbnail = FindColour(Shoot(), kLibraryGreen);
            return thumbnail.count > 500;
        },
        std::chrono::seconds(30)))
        << "no chooser on the library; err: " << run->Err();
    const cWindowPicture chooser = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_image_source_library.png"), chooser));
    thumbnail = FindColour(chooser, kLibraryGreen);
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    const std::vector<cProbe> inside = PlaceGuide();
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(inside, Shows(kLibraryGreen), picture, "guideline_image_source_library_placed.png"))
        << "err: " << run->Err();
    for (const cProbe& away : AwayFromGuide())
        EXPECT_EQ(picture.At(away.first, away.second), kPaper) << away.first << "," << away.second;
    // The guide is named after the picture; the project keeps it with the library's picture.
    EXPECT_EQ(AskByHandOver(*run, "cv_guidelinename 0\nanswer=result\n"), "Green");
    EXPECT_EQ(AskByHandOver(*run, "cv_saveproject\nanswer=result\n"), "0");
    EXPECT_EQ(run->Stop(), 0) << run->Err();

    auto again = StartOnPaper({});
    if (!Going())
        return;
    EXPECT_TRUE(WaitForProbes(inside, Shows(kLibraryGreen), picture, "guideline_image_source_library_reopened.png"))
        << "err: " << again->Err();
    EXPECT_EQ(AskByHandOver(*again, "cv_guidelinename 0\nanswer=result\n"), "Green");
    EXPECT_EQ(again->Stop(), 0) << again->Err();
}

} // namespace
