// A user's first session with the built program on a real X server, driven with XTest input only: a PNG given on the
// command line opens the import footage window, whose Import button makes it a new project; a drag paints with the
// pen, Shift+R and a drag fill a rectangle, a key bound to "GuidelineAddGrid" adds a grid; Ctrl+S asks for a name
// and saves the project; one more stroke, then Shift+Q asks about the change, and Return (Save) saves it and ends
// the program. Started again on the saved project, the window shows the strokes, the rectangle and the grid. The
// pictures are kept as test artefacts ("test-artefacts/user_journey_*.png" in the build tree); the last one is the
// README's screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;
using nProjectWindowXvfbTest::Difference;

constexpr uint32_t kUserJourneyPen = 0xc81e28;
// The info bar's rows at the bottom change with its notices and readouts; the question is looked for above them.
constexpr int32_t kUserJourneyInfoBandRows = 40;
// The import footage window's Import button, the window at its first place.
constexpr int32_t kUserJourneyImportX = 100 + 6 + 37;
constexpr int32_t kUserJourneyImportY = 100 + 5 + 475 + 8;

class UserJourneyXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel: the canvas box holds the whole clip at the view's scale.
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }

    // The canvas pixels in the clip's upper right quarter (away from the strokes and the rectangle) that are not
    // paper: the grid's lines there.
    int32_t GridPixels(const cWindowPicture& picture) const {
        int32_t count = 0;
        const cProbe from = Pixel(kClipWidth / 2 + 20, 10);
        const cProbe to = Pixel(kClipWidth - 10, kClipHeight / 2);
        for (int32_t y = from.second; y < to.second; ++y)
            for (int32_t x = from.first; x < to.first; ++x)
                count += picture.At(x, y) != kPaper ? 1 : 0;
        return count;
    }

    // The rectangle's corners and the probes inside it, in clip pixels.
    const cProbe kRectFrom{30, 30};
    const cProbe kRectTo{180, 120};
    std::vector<cProbe> InsideRectangle() const {
        return {Pixel(40, 40), Pixel(105, 75), Pixel(170, 110), Pixel(40, 110), Pixel(170, 40)};
    }
};

TEST_F(UserJourneyXvfb, APictureBecomesAProjectThatIsPaintedSavedQuitWithTheQuestionAndReopened) {
    // No brush preview under the pointer, the tools panel closed, and F9 bound to adding a grid.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[Keyboard]\nF9=GuidelineAddGrid\n"));
    // The picture: paper of the clip's size.
    RegisterImageFormats();
    cRGBABlock paper(kClipWidth, kClipHeight);
    for (int32_t y = 0; y < kClipHeight; ++y)
        for (int32_t x = 0; x < kClipWidth; ++x)
            paper.At(x, y) = cRGBAPixel{uint8_t(kPaper), uint8_t(kPaper >> 8), uint8_t(kPaper >> 16), 255};
    const int32_t format = GetSaveFormat();
    SetSaveFormat(kImageFormatPng);
    mProject = mBase + "/paper.png";
    cFilePath picturePath = PathOf(mProject);
    const int32_t written = SaveImageInCurrentFormat(picturePath, paper);
    SetSaveFormat(format);
    ASSERT_EQ(written, 0);

    // The picture opens the import footage window, whose preview shows it; its Import button makes the project. A
    // hard pen whose size and strength do not follow the pointer's speed, in red.
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {mProject, "cmd=cv_setapen 200 30 40", "cmd=cv_pen 6 csize 0 cpower 0"});
    if (!Going())
        return;
    ASSERT_NO_FATAL_FAILURE(WaitForCanvas(*run, kPaper));
    Click(kUserJourneyImportX, kUserJourneyImportY);
    TakeInput(std::chrono::milliseconds(3000));
    ASSERT_NO_FATAL_FAILURE(WaitForCanvas(*run, kPaper));
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    // Paint: a stroke across the lower half.
    const std::vector<cProbe> stroke = DragStroke(24);
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(stroke, IsNotPaper, picture)) << "the stroke shows\n" << run->Err();

    // The filled rectangle in the upper left.
    const cProbe from = Pixel(kRectFrom.first, kRectFrom.second);
    const cProbe to = Pixel(kRectTo.first, kRectTo.second);
    MoveTo(from.first, from.second);
    PressKeyWith(XK_Shift_L, XK_r);
    TakeInput(std::chrono::milliseconds(500));
    DragAtEase(from, {to});
    MoveTo(to.first, 4);
    const auto isPen = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kUserJourneyPen; };
    ASSERT_TRUE(WaitForProbes(InsideRectangle(), isPen, picture)) << "the rectangle is filled\n" << run->Err();

    // The grid, shown without any other input.
    ASSERT_EQ(GridPixels(Settled()), 0);
    PressKey(XK_F9);
    ASSERT_TRUE(WaitFor([&] { return GridPixels(Shoot()) > 20; }, std::chrono::seconds(30)))
        << "the grid shows\n" << run->Err();

    // Ctrl+S: the project, made from a picture, has no project file yet, so the program asks for its name.
    const std::string saved = mBase + "/journey.crvp";
    PressKey(XK_s, true);
    TakeInput(std::chrono::milliseconds(1500));
    TypeText(saved);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }, std::chrono::seconds(30)))
        << "the project is saved\n" << run->Err();
    const auto firstSize = std::filesystem::file_size(saved);

    // One more stroke (D: the freehand line again), above the first, is a change that is not saved: Shift+Q asks
    // about it.
    PressKey(XK_d);
    const cProbe upperFrom = Pixel(kClipWidth / 2 + 10, kClipHeight / 2 + 20);
    const cProbe upperTo = Pixel(kClipWidth - 30, kClipHeight / 2 + 30);
    Drag(upperFrom, {upperTo}, 16, 60);
    MoveTo(upperTo.first, 4);
    const cProbe upperMiddle{(upperFrom.first + upperTo.first) / 2, (upperFrom.second + upperTo.second) / 2};
    ASSERT_TRUE(WaitForProbes({upperMiddle}, IsNotPaper, picture)) << "the second stroke shows\n" << run->Err();
    const cWindowPicture resting = Settled();
    PressKeyWith(XK_Shift_L, XK_q);
    nProjectWindowXvfbTest::cBox question;
    ASSERT_TRUE(WaitFor(
        [&] {
            question = Difference(resting, Shoot(), 0, resting.height - kUserJourneyInfoBandRows);
            return !run->IsRunning() || (question.Width() >= 300 && question.Height() >= 120);
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(run->IsRunning()) << "the program quit without asking\n" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("user_journey_question.png"), Settled()));

    // Return answers Save: the change is saved and the program ends.
    PressKey(XK_Return);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    run.reset();
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_NE(std::filesystem::file_size(saved), firstSize) << "the second save wrote the change";

    // Started again on the saved project: both strokes, the rectangle and the grid are there.
    mProject = saved;
    auto again = StartOnPaper({});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForProbes(stroke, IsNotPaper, picture)) << "the first stroke\n" << again->Err();
    EXPECT_TRUE(IsNotPaper(picture, upperMiddle.first, upperMiddle.second)) << "the second stroke";
    for (const auto& [x, y] : InsideRectangle())
        EXPECT_EQ(picture.At(x, y), kUserJourneyPen) << x << "," << y;
    EXPECT_GT(GridPixels(picture), 20) << "the grid";
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("user_journey_reopened.png"), Settled()));
    EXPECT_EQ(again->Stop(), 0) << again->Err();
}

} // namespace
