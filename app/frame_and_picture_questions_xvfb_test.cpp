// The built program on a real X server, driven with XTest input: Shift+F ("GoImage") asks for a frame in the frame
// question, and the frame typed there becomes the project's current frame (read back by a script a second start hands
// over); its mode button's menu, chosen with the pointer, switches the field to a time code, which Return takes back as
// the frame; the colour panel's history button opens the picture chooser with the history's swatches, and the swatch
// clicked becomes the A colour. The screens with the question and the chooser are kept as test artefacts
// ("test-artefacts/frame_question_xvfb.png" and "test-artefacts/picture_chooser_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using nProjectWindowXvfbTest::cBox;

// Where the pointer rests: over the canvas, away from the window's edges.
constexpr int32_t kQuestionsRestX = 640;
constexpr int32_t kQuestionsRestY = 400;
// The face of a text field (0xRRGGBB).
constexpr uint32_t kQuestionFieldColour = 0x3E5252;
// The colour panel docked in the left bin (client pixels at scale 1): its history button above the swap button, and
// the middle of the A swatch.
constexpr int32_t kHistoryButtonX = 94;
constexpr int32_t kHistoryButtonY = 161;
constexpr int32_t kASwatchX = 49;
constexpr int32_t kASwatchY = 167;

class FrameAndPictureQuestionsXvfb : public cXvfbProgramTest {
protected:
    // The first row with a run of at least 100 pixels of the field colour: the question's field, whose box is that
    // run and the rows above and below where its middle keeps the colour. False when there is none.
    static bool FindField(const cWindowPicture& shot, cBox* field) {
        for (int32_t y = 0; y < shot.height; ++y) {
            for (int32_t x = 0; x < shot.width; ++x) {
                int32_t end = x;
                while (end < shot.width && shot.At(end, y) == kQuestionFieldColour)
                    ++end;
                if (end - x < 100) {
                    x = end;
                    continue;
                }
                *field = cBox{};
                field->left = x;
                field->right = end - 1;
                const int32_t middle = (x + end) / 2;
                field->top = y;
                field->bottom = y;
                while (field->bottom + 1 < shot.height && shot.At(middle, field->bottom + 1) == kQuestionFieldColour)
                    ++field->bottom;
                field->count = 1;
                return true;
            }
        }
        return false;
    }

    // How far the field's text reaches into the box (which may begin right of the text's first characters): to the
    // last column with a pixel off the field colour; 0 when none is.
    static int32_t TextReach(const cWindowPicture& shot, const cBox& field) {
        for (int32_t x = field.right; x >= field.left; --x)
            for (int32_t y = field.top; y <= field.bottom; ++y)
                if (shot.At(x, y) != kQuestionFieldColour)
                    return x - field.left + 1;
        return 0;
    }

    // The program started (the script writes its answer without the question the write-warning setting would ask),
    // Shift+F and the question shown: its field, or false (the failure recorded unless X is not there).
    bool AskForFrame(std::unique_ptr<cProgramRun>* run, cBox* field, const std::string& artefact) {
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
        StartOnServer(run);
        if (!Going())
            return false;
        MoveTo(kQuestionsRestX, kQuestionsRestY);
        Settled();
        // The question dims what lies behind it: its field is the one wide run of the field colour left.
        PressKeyWith(XK_Shift_L, XK_f);
        cWindowPicture shot;
        const bool asked = WaitFor(
            [&] {
                shot = Shoot();
                return FindField(shot, field);
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shot));
        EXPECT_TRUE(asked) << "the frame question shows\n" << (*run)->Err();
        return asked;
    }

    // Return in the field closes the question; the project's current frame then, read by a script a second start
    // hands over.
    int32_t ReturnAndReadFrame(cProgramRun& run, const cBox& field) {
        PressKey(XK_Return);
        EXPECT_TRUE(WaitFor([&] { return Shoot().At(field.CentreX(), field.CentreY()) != kQuestionFieldColour; },
                            std::chrono::seconds(30)))
            << "the question closes";
        const std::string answer = mBase + "/frame.txt";
        const std::string script = mBase + "/frame.tlx";
        EXPECT_TRUE(WriteTestFile(script, "cv_projectcurrentframe\nframe=result\ncv_writetextfile Create \"" + answer +
                                              "\" frame\n"));
        auto second = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_TRUE(WaitFor([&] { return !ReadTestFile(answer).empty(); }, kPatience)) << run.Err();
        return std::atoi(ReadTestFile(answer).c_str());
    }
};

TEST_F(FrameAndPictureQuestionsXvfb, ShiftFGoesToTheFrameTypedIntoTheFrameQuestion) {
    std::unique_ptr<cProgramRun> run;
    cBox field;
    if (!AskForFrame(&run, &field, "frame_question_xvfb.png"))
        return;
    // The field takes the typing; Return goes there.
    TypeText("7");
    EXPECT_EQ(ReturnAndReadFrame(*run, field), 7);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(FrameAndPictureQuestionsXvfb, TheModeButtonsMenuSwitchesTheFrameQuestionToTimeCode) {
    std::unique_ptr<cProgramRun> run;
    cBox field;
    if (!AskForFrame(&run, &field, "frame_question_mode_xvfb.png"))
        return;
    // A frame number typed in the field, taken when the pointer goes to the mode button.
    TypeText("7");
    const cWindowPicture before = Settled();
    const int32_t asNumber = TextReach(before, field);

    // The mode button sits right of the field; its menu opens below it.
    Click(field.right + 11, field.CentreY());
    int32_t top = -1;
    int32_t left = -1;
    cWindowPicture opened;
    const bool shown = WaitFor(
        [&] {
            opened = Shoot();
            for (int32_t y = field.bottom + 3; y < opened.height && top < 0; ++y)
                for (int32_t x = field.left; x < opened.width && top < 0; ++x)
                    if (opened.At(x, y) != before.At(x, y)) {
                        top = y;
                        left = x;
                    }
            return top >= 0;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("frame_question_mode_menu_xvfb.png"), opened));
    ASSERT_TRUE(shown) << "the mode menu opens\n" << run->Err();

    // "Time Code", the second row, lights up under the pointer and is taken with a click. The pointer goes straight
    // from the button into the menu: a menu below a button closes once the pointer leaves it upward outside the button.
    constexpr int32_t kModeMenuInset = 4;
    constexpr int32_t kModeMenuRow = 17;
    const int32_t rowX = left + 30;
    const int32_t rowY = top + kModeMenuInset + kModeMenuRow + kModeMenuRow / 2;
    EXPECT_TRUE(HoverMenuRow(opened, rowX, rowY)) << "the Time Code row lights up under the pointer";
    Click(rowX, rowY);
    // The field shows the frame as a time code ("00:00:00:07"), reaching far beyond "7".
    cWindowPicture switched;
    const bool timeCode = WaitFor(
        [&] {
            switched = Shoot();
            return TextReach(switched, field) > asNumber + 30;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("frame_question_time_code_xvfb.png"), switched));
    ASSERT_TRUE(timeCode) << "the field shows a time code (text reaching " << asNumber << " then "
                          << TextReach(switched, field) << " pixels into the field)\n"
                          << run->Err();

    // Return takes the time code back as frame 7.
    EXPECT_EQ(ReturnAndReadFrame(*run, field), 7);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(FrameAndPictureQuestionsXvfb, TheHistorySwatchClickedInTheChooserBecomesTheAColour) {
    // One red colour in the history; the A colour, black at the first start, joins it when the chooser opens.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ColorsHisto]\nCount=1\nColor00=255 0 0 255\n"));
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    cWindowPicture resting;
    ASSERT_TRUE(WaitFor(
        [&] {
            MoveTo(kQuestionsRestX, kQuestionsRestY);
            resting = Settled();
            return Near(resting.At(kASwatchX, kASwatchY), 0x000000);
        },
        std::chrono::seconds(30)))
        << "the colour panel shows the A colour black" << run->Err();

    Click(kHistoryButtonX, kHistoryButtonY);
    // The chooser opens near the button: a red swatch where there was none.
    int32_t redX = -1;
    int32_t redY = -1;
    cWindowPicture shot;
    const bool opened = WaitFor(
        [&] {
            shot = Shoot();
            for (int32_t y = kHistoryButtonY - 40; y < kHistoryButtonY + 80 && redX < 0; ++y)
                for (int32_t x = 0; x < kHistoryButtonX + 120 && redX < 0; ++x)
                    if (Near(shot.At(x, y), 0xFF0000) && !Near(resting.At(x, y), 0xFF0000)) {
                        redX = x;
                        redY = y;
                    }
            return redX >= 0;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("picture_chooser_xvfb.png"), shot));
    ASSERT_TRUE(opened) << "the chooser shows the red swatch\n" << run->Err();

    Click(redX + 6, redY + 6);
    EXPECT_TRUE(WaitFor(
        [&] {
            MoveTo(kQuestionsRestX, kQuestionsRestY);
            return Near(Shoot().At(kASwatchX, kASwatchY), 0xFF0000);
        },
        std::chrono::seconds(30)))
        << "the A swatch shows the chosen red\n"
        << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
