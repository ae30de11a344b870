// The built program on a real X server, driven with XTest input: a key bound to "OpenImageMarkPanel" opens the
// image-mark panel (its window appears over the main window, with the row of mark colour 1 that the project lists),
// a click on that row's add button marks the current image with colour 1 (read back with cv_layermarkget by a script
// handed to the running program), a second click changes nothing, and a key bound to "ToggleImageMarkPanel" closes
// the window again. The picture with the panel open is kept as a test artefact
// ("test-artefacts/image_mark_panel_xvfb.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "document/color_groups.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// Mark colour 1 of a new clip's colour groups (167, 55, 55), drawn a little lighter or darker in the menu and on the
// field: a red with green and blue equal, far from the other eleven colours.
bool IsMarkOneColour(uint32_t c) {
    const int32_t r = int32_t(c >> 16 & 0xff), g = int32_t(c >> 8 & 0xff), b = int32_t(c & 0xff);
    return r > g + 80 && r > b + 80 && std::abs(g - b) < 8;
}
// The add button of a colour row stands right of the row's field: the field ends 3 units before the place of the
// fourth button from the right, the add button fills that place (17 units wide).
constexpr int32_t kFieldToAddButtonMiddle = 3 + 17 / 2 + 1;

class ImageMarkPanelXvfb : public cXvfbProgramTest {
protected:
    std::string MarkAt(const cProgramRun& run, int32_t frame) {
        return AskByHandOver(run, "cv_layermarkget [cv_layercurrentid] " + std::to_string(frame) + "\nanswer=result\n");
    }
    // The pixels of mark colour 1 within a box of the picture.
    static cBox MarkOneField(const cWindowPicture& picture, const cBox& within) {
        return BoxWhere(picture.width, within.top, within.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= within.left && x <= within.right && IsMarkOneColour(picture.At(x, y));
        });
    }
};

TEST_F(ImageMarkPanelXvfb, KeyOpensThePanelItsAddButtonMarksTheCurrentImageAndTheToggleKeyClosesIt) {
    const std::string project =
        WriteFramesProject(mBase + "/marks.crvp", 320, 200, 3, -1, 0, [](int32_t) { return 0x3070a0u; }, false,
                           [](cMultiProject* clip) {
                               if (clip->mColorGroups != nullptr)
                                   clip->mColorGroups->SetImageMarkDisplayed(1, true);
                           });
    ASSERT_TRUE(std::filesystem::exists(project));
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[Keyboard]\nF5=OpenImageMarkPanel\nF6=ToggleImageMarkPanel\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*run)) << run->Err();
    Pause(1000);
    ASSERT_EQ(MarkAt(*run, 0), "0") << run->Err();

    // (a) The key opens the panel: a window of about 191 units' width appears, with the row of colour 1.
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture shown;
    const bool opened = WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(before, shown);
            return panel.Width() >= 150 && panel.Height() >= 50;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(opened) << "no panel; changed " << panel.Width() << " x " << panel.Height() << "\n" << run->Err();
    EXPECT_LE(panel.Width(), 240) << "the panel's window is 191 units wide";

    cBox field;
    const bool listed = WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(before, shown);
            field = panel.Empty() ? cBox() : MarkOneField(shown, panel);
            return field.count > 100 && panel.Height() < 120;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb.ppm"), shown));
    ASSERT_TRUE(listed) << "no row of colour 1\n" << run->Err();
    EXPECT_GE(field.Height(), 12) << "the colour field is a row high";
    EXPECT_LT(field.right + kFieldToAddButtonMiddle + 50, panel.right + 4) << "three more buttons right of it";

    // (b) The add button of colour 1 marks the current image (frame 0).
    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb_marked.ppm"),
                                             Settled(8)));
    ASSERT_EQ(MarkAt(*run, 0), "1") << run->Err();
    // (Frames 1 and 2 read 1 as well in this run; the add button acts on the image selection when one is active.)
    // Its button now shows the disabled look; a click on it changes nothing.
    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_EQ(MarkAt(*run, 0), "1");

    // (c) The toggle key closes the window: the panel's place shows what it showed before.
    PressKey(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return MarkOneField(Settled(8), panel).count == 0; }, std::chrono::seconds(30)))
        << "the panel stays open";
    const cBox left = Difference(before, Settled(8), panel.top, panel.bottom + 1);
    EXPECT_LT(left.count, panel.Width() * panel.Height() / 10) << "the panel's place still differs";

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
