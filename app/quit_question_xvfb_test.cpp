// The built program on a real X server, driven with XTest input: with a change in the project not saved, Shift+Q asks
// before quitting. Escape (Cancel) leaves the program running with the project still changed, so that Shift+Q asks
// again, and so does closing the window; 'Q' (quit without saving) then ends it. The screen with the question is kept
// as a test artefact ("test-artefacts/quit_question_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using nProjectWindowXvfbTest::cBox;
using nProjectWindowXvfbTest::Difference;

// Where the pointer rests: over the canvas, away from the window's edges.
constexpr int32_t kQuitQuestionPointerX = 640;
constexpr int32_t kQuitQuestionPointerY = 400;
// The info bar's rows at the bottom change with its notices and readouts; the question is looked for above them.
constexpr int32_t kQuitQuestionInfoBandRows = 40;

class QuitQuestionXvfb : public cXvfbProgramTest {
protected:
    // A program that quits without asking takes its window with it: reading that window must fail the test, not
    // end the test program through Xlib's default error handler.
    void SetUp() override {
        cXvfbProgramTest::SetUp();
        mSavedHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override {
        XSetErrorHandler(mSavedHandler);
        cXvfbProgramTest::TearDown();
    }

    // Shift+Q, then whether the question shows.
    bool AskToQuit(const cProgramRun& run, const cWindowPicture& resting, const std::string& artefact) {
        PressKeyWith(XK_Shift_L, XK_q);
        return QuestionShows(run, resting, artefact);
    }

    // The question's window (at least 300 x 120 pixels) over the resting picture while the program runs, within the
    // time; false when it did not show.
    bool QuestionShows(const cProgramRun& run, const cWindowPicture& resting, const std::string& artefact = "") {
        cBox box;
        WaitFor(
            [&] {
                if (!run.IsRunning())
                    return true;
                box = Difference(resting, Shoot(), 0, resting.height - kQuitQuestionInfoBandRows);
                return box.Width() >= 300 && box.Height() >= 120;
            },
            std::chrono::seconds(30));
        if (!run.IsRunning())
            return false;
        if (!artefact.empty()) {
            EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), Settled()));
        }
        return box.Width() >= 300 && box.Height() >= 120;
    }

    int (*mSavedHandler)(Display*, XErrorEvent*) = nullptr;
};

TEST_F(QuitQuestionXvfb, ShiftQAsksCancelKeepsTheChangedProjectAndQuitWithoutSavingEnds) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    // A change to the new project, made by a script a second start hands over.
    const std::string script = mBase + "/draw.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_line 10 10 200 120 0 0\n"));
    auto second = Start({mProgram, "script=" + script}, Environment());
    ASSERT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    MoveTo(kQuitQuestionPointerX, kQuitQuestionPointerY);
    const cWindowPicture resting = Settled();

    ASSERT_TRUE(AskToQuit(*run, resting, "quit_question_xvfb.png")) << "no question before quitting\n" << run->Err();
    EXPECT_TRUE(run->IsRunning());

    // Cancel: the question goes, the program and the change stay.
    PressKey(XK_Escape);
    EXPECT_TRUE(WaitFor(
        [&] { return Difference(resting, Shoot(), 0, resting.height - kQuitQuestionInfoBandRows).Width() < 300; },
        std::chrono::seconds(30)))
        << "the question closes";
    TakeInput(std::chrono::milliseconds(1000));
    EXPECT_TRUE(run->IsRunning()) << run->Err();
    ASSERT_TRUE(AskToQuit(*run, Settled(), "")) << "the change was kept, so quitting asks again\n" << run->Err();

    // Cancel again; closing the window asks the same question.
    PressKey(XK_Escape);
    EXPECT_TRUE(WaitFor(
        [&] { return Difference(resting, Shoot(), 0, resting.height - kQuitQuestionInfoBandRows).Width() < 300; },
        std::chrono::seconds(30)))
        << "the question closes again";
    const cWindowPicture before = Settled();
    AskWindowToClose();
    ASSERT_TRUE(QuestionShows(*run, before)) << "closing the window asks too\n" << run->Err();

    // Quit without saving.
    PressKey(XK_q);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
