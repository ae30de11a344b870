// The built program on a real X server, driven with XTest input: a Tolvex script handed over by a second start asks
// with cv_listrequest, the list opens as a popup menu at the pointer, a click on its second entry picks it, and the
// script's answer is that entry ("1 beta"), which the script writes to a file. The screen with the menu open is kept as
// a test artefact
// ("test-artefacts/list_request_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// Where the pointer rests when the script asks: over the main window, away from its edges.
constexpr int32_t kListRequestPointerX = 640;
constexpr int32_t kListRequestPointerY = 400;

class ListRequestXvfb : public cXvfbProgramTest {};

TEST_F(ListRequestXvfb, AScriptsListOpensAsAPopupAndTheClickedEntryIsTheAnswer) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (IsSkipped() || HasFatalFailure())
        return;
    MoveTo(kListRequestPointerX, kListRequestPointerY);
    const cWindowPicture before = Settled();

    // With a display a script's print shows a message window: the answer goes to a file (written without the
    // question the write-warning setting would ask).
    const std::string answer = mBase + "/answer.txt";
    const std::string script = mBase + "/list.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_listrequest \"alpha|beta|gamma\"\n"
                                      "chosen=result\n"
                                      "cv_writetextfile Create \"" +
                                          answer +
                                          "\" chosen\n"
                                          "cv_quit\n"));
    auto second = Start({mProgram, "script=" + script}, Environment());

    // The menu opens at the pointer, its top left corner a few pixels from it: its face is the colour found there
    // (the page behind is white), and its edges are where that colour ends along its left column and its top band.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    cWindowPicture shot;
    const bool opened = WaitFor(
        [&] {
            shot = Settled();
            const int32_t probeX = kListRequestPointerX + 2;
            const int32_t probeY = kListRequestPointerY + 8;
            const uint32_t face = shot.At(probeX, probeY);
            if (face == before.At(probeX, probeY))
                return false;
            top = probeY;
            while (top > 0 && shot.At(probeX, top - 1) == face)
                --top;
            bottom = probeY;
            while (bottom + 1 < shot.height && shot.At(probeX, bottom + 1) == face)
                ++bottom;
            left = probeX;
            while (left > 0 && shot.At(left - 1, top + 1) == face)
                --left;
            right = probeX;
            while (right + 1 < shot.width && shot.At(right + 1, top + 1) == face)
                ++right;
            // Three rows of at least 15 pixels.
            return bottom - top >= 45 && right - left >= 30;
        },
        std::chrono::seconds(40));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("list_request_xvfb.png"), shot));
    ASSERT_TRUE(opened) << "the popup menu did not show\n" << run->Err();

    // The middle of the second of three rows lights up under the pointer (the popup looks at the pointer when it
    // moves: small moves let it see where the pointer rests); a click there picks it.
    const int32_t x = left + 40;
    const int32_t y = top + (bottom - top + 1) / 2;
    int32_t nudges = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            MoveTo(x + (++nudges & 1), y);
            const cWindowPicture lit = Shoot();
            return lit.At(x, y) != shot.At(x, y);
        },
        std::chrono::seconds(30)))
        << "the second row lights up under the pointer";
    Click(x, y);

    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_NE(ReadTestFile(answer).find("1 beta"), std::string::npos) << ReadTestFile(answer) << "\n" << run->Err();
}

} // namespace
