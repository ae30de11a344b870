// The built program on a real X server, opening a project whose image guides' pictures have moved or are gone: the
// missing file dialog asks about each file it cannot find. Its default answer locates the first picture through the
// file chooser (which takes the whole path as the name); "locate and remember the folder" relinks the second and
// finds the third in that folder without asking; "skip all" leaves the fourth missing and the fifth unasked, and the
// project opens with the three relinked pictures over its canvas. The screens are kept as test artefacts
// ("test-artefacts/missing_file_dialog_*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/codecs/png_file.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline_image.h"
#include "guidelines/guidelines.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

// The question is centred on the 1280 x 1024 window; its confirm button's face.
constexpr int32_t kDialogCentreX = 640;
constexpr uint32_t kConfirmFace = 0x5c5c5c;

class MissingFileDialogXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The top row of the question's confirm button (75 pixels wide, centred), or -1 when no question is shown.
    static int32_t FindConfirmButton(const cWindowPicture& shot) {
        for (int32_t y = 300; y + 1 < shot.height && y < 900; ++y) {
            if (shot.At(kDialogCentreX, y) != kConfirmFace || shot.At(kDialogCentreX, y - 1) == kConfirmFace)
                continue;
            int32_t left = kDialogCentreX;
            int32_t right = kDialogCentreX;
            while (left > 0 && shot.At(left - 1, y) == kConfirmFace)
                --left;
            while (right + 1 < shot.width && shot.At(right + 1, y) == kConfirmFace)
                ++right;
            if (right - left + 1 >= 60 && right - left + 1 <= 90)
                return y;
        }
        return -1;
    }

    // A picture of 60 x 40 pixels of one colour (0xRRGGBB).
    static void WritePicture(const std::string& path, uint32_t colour) {
        cRGBABlock picture(60, 40);
        const uint32_t argb = 0xff000000u | colour;
        picture.Fill(&argb);
        ASSERT_EQ(SavePng32(cFilePath(Wide(path)), &picture, 6), 1) << path;
    }
};

TEST_F(MissingFileDialogXvfb, LocateRememberAndSkipAllAnswerForTheProjectsPictures) {
    const std::string before = mBase + "/before";
    const std::string moved = mBase + "/moved";
    const std::string elsewhere = mBase + "/elsewhere";
    for (const std::string& folder : {before, moved, elsewhere})
        ASSERT_TRUE(std::filesystem::create_directories(folder));
    const char* names[] = {"one.png", "two.png", "three.png", "four.png", "five.png"};
    const uint32_t colours[] = {0xe01010, 0x10c010, 0x1010e0, 0xe0e010, 0x10e0e0};
    for (int32_t i = 0; i < 5; ++i)
        WritePicture(before + "/" + names[i], colours[i]);
    InstallClipGuidelines();
    mProject = WriteOneClipProject(mBase + "/guides.crvp", kClipWidth, kClipHeight,
                                   [](int32_t, int32_t) { return kPaper; }, [&](cMultiProject* clip) {
                                       ASSERT_NE(clip->mGuidelines, nullptr);
                                       for (int32_t i = 0; i < 5; ++i)
                                           clip->mGuidelines->Append(new cGuidelineImage(
                                               clip, cFilePath(Wide(before + "/" + names[i])), 2,
                                               {80.0 + 80 * i, 230.0}, 0, 1, 0));
                                   });
    RemoveClipGuidelines();
    // The first picture went elsewhere, the second and third to one folder, the last two are gone.
    std::filesystem::rename(before + "/one.png", elsewhere + "/one.png");
    std::filesystem::rename(before + "/two.png", moved + "/two.png");
    std::filesystem::rename(before + "/three.png", moved + "/three.png");
    std::filesystem::remove_all(before);

    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {mProject});
    if (!Going())
        return;
    ASSERT_TRUE(nProgramRunTest::WaitFor([&] { return (mWindow = nWindowPicture::FindProgramWindow(mPeer)) != 0; },
                                         nProgramRunTest::kPatience))
        << run->Err();
    // Each question in turn: one that differs from the one before in its rows, its confirm button's top.
    cWindowPicture previous;
    int32_t dialogs = 0;
    auto nextQuestion = [&](const char* artefact) {
        int32_t okTop = -1;
        cWindowPicture shot;
        const bool shown = nProgramRunTest::WaitFor(
            [&] {
                shot = Shoot();
                okTop = FindConfirmButton(shot);
                return okTop > 0 && (previous.pixels.empty() || Difference(previous, shot, 300, 760).count > 20);
            },
            nProgramRunTest::kPatience);
        if (shown) {
            shot = Settled();
            okTop = FindConfirmButton(shot);
            previous = shot;
            ++dialogs;
            EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shot));
        }
        return shown ? okTop : -1;
    };
    // An answer's text, counted from the confirm button upwards (the rows are 19 pixels apart, the second answer
    // has a second line), is clicked like its toggle.
    auto choose = [&](int32_t okTop, int32_t rowsAbove) {
        const int32_t y = okTop - 4 - 19 * rowsAbove + 8;
        const cWindowPicture before = Settled();
        Click(kDialogCentreX - 150, y);
        EXPECT_TRUE(nProgramRunTest::WaitFor([&] { return !Difference(before, Shoot(), y - 9, y + 9).Empty(); },
                                             std::chrono::seconds(10)))
            << "the toggle did not follow the click";
    };
    auto confirm = [&](int32_t okTop) { Click(kDialogCentreX, okTop + 8); };
    // The file chooser takes the whole path as the name.
    auto locate = [&](const std::string& path) {
        EXPECT_TRUE(nProgramRunTest::WaitFor([&] { return Difference(previous, Shoot(), 0, 1024).count > 5000; },
                                             nProgramRunTest::kPatience))
            << "no file chooser";
        Settled();
        TypeText(path);
        TakeInput(std::chrono::milliseconds(300));
        PressKey(XK_Return, false);
    };

    // (1) one.png: the default answer locates it.
    const int32_t first = nextQuestion("missing_file_dialog_first.png");
    ASSERT_GT(first, 0) << "no question about one.png; err: " << run->Err();
    confirm(first);
    locate(elsewhere + "/one.png");
    // (2) two.png: located, and its folder remembered.
    const int32_t second = nextQuestion("missing_file_dialog_second.png");
    ASSERT_GT(second, 0) << "no question about two.png; err: " << run->Err();
    choose(second, 4);
    confirm(second);
    locate(moved + "/two.png");
    // (3) three.png is found in that folder without a question; four.png is asked about next: skip all.
    const int32_t third = nextQuestion("missing_file_dialog_third.png");
    ASSERT_GT(third, 0) << "no question about four.png; err: " << run->Err();
    choose(third, 1);
    confirm(third);
    // five.png is not asked about: the project opens.
    WaitForCanvas(*run, kPaper);
    if (!Going())
        return;
    const cWindowPicture opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("missing_file_dialog_opened.png"), opened));
    EXPECT_LT(FindConfirmButton(opened), 0) << "a fourth question";
    EXPECT_EQ(dialogs, 3);
    // The three relinked pictures lie over the canvas at their places, the two missing ones leave it paper.
    const double scale = mCanvas.Width() / double(kClipWidth);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t x = mCanvas.left + int32_t((80.0 + 80 * i) * scale);
        const int32_t y = mCanvas.top + int32_t(230.0 * scale);
        if (i < 3)
            EXPECT_TRUE(IsWithinStep(opened.At(x, y), colours[i], 3))
                << names[i] << " " << std::hex << opened.At(x, y) << "\nerr: " << run->Err();
        else
            EXPECT_EQ(opened.At(x, y), kPaper) << names[i];
    }
    // The guides' paths as a script reads them: the relinked ones, the skipped ones as they were stored.
    const std::string paths[] = {elsewhere + "/one.png", moved + "/two.png", moved + "/three.png",
                                 before + "/four.png", before + "/five.png"};
    for (int32_t i = 0; i < 5; ++i) {
        const std::string answer =
            AskByHandOver(*run, "cv_guidelinemodify " + std::to_string(i) + "\nanswer=result\n");
        EXPECT_EQ(answer.substr(0, paths[i].size() + 5), "path " + paths[i]) << answer;
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
