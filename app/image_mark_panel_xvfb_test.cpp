// The built program on a real X server, driven with XTest input: a key bound to "OpenImageMarkPanel" opens the
// image-mark panel (its window appears over the main window, with the row of mark colour 1 that the project lists),
// a click on that row's add button marks the current image with colour 1 and no other (read back with
// cv_layermarkget by a script handed to the running program), a second click changes nothing, with every image of
// the layer selected it marks them all, and a key bound to "ToggleImageMarkPanel" closes the window again. Its
// colour menu: two colours ticked and Escape list exactly the colours then ticked, and "Show all colours" lists all
// twelve. The pictures with the panel open are kept as test artefacts ("test-artefacts/image_mark_panel_xvfb*.png"
// in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/color_groups.h"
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
// A colour within `tolerance` of 0xRRGGBB in each channel. The panel draws its fields in the very colours of the
// marks, the colour menu its check boxes in them when ticked and 16 steps lighter when not.
bool IsMarkColourNear(uint32_t c, uint32_t rgb, int32_t tolerance) {
    for (int32_t shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t(c >> shift & 0xff) - int32_t(rgb >> shift & 0xff)) > tolerance)
            return false;
    return true;
}
constexpr uint32_t kMarkOne = 0xa73737;   // colour 1, "Red", of a new clip
constexpr uint32_t kMarkThree = 0xd6b716; // colour 3, "Yellow"
constexpr int32_t kMenuTolerance = 18;

// The add button of a colour row stands right of the row's field: the field ends 3 units before the place of the
// fourth button from the right, the add button fills that place (17 units wide).
constexpr int32_t kFieldToAddButtonMiddle = 3 + 17 / 2 + 1;

class ImageMarkPanelXvfb : public cXvfbProgramTest {
protected:
    std::string MarkAt(const cProgramRun& run, int32_t frame) {
        // Layer id 0 names the current layer. (A command word in brackets is no number to the command: it would
        // read as 0, and so would the frame after it.)
        return AskByHandOver(run, "cv_layermarkget 0 " + std::to_string(frame) + "\nanswer=result\n");
    }
    // The pixels of mark colour 1 within a box of the picture.
    static cBox MarkOneField(const cWindowPicture& picture, const cBox& within) {
        return BoxWhere(picture.width, within.top, within.bottom + 1, [&](int32_t x, int32_t y) {
            return x >= within.left && x <= within.right && IsMarkOneColour(picture.At(x, y));
        });
    }
    // The pixels near one colour within a box of the picture.
    static cBox ColourIn(const cWindowPicture& picture, const cBox& within, uint32_t rgb, int32_t tolerance = 6) {
        return BoxWhere(picture.width, std::max(0, within.top), std::min(picture.height, within.bottom + 1),
                        [&](int32_t x, int32_t y) {
                            return x >= within.left && x <= within.right && IsMarkColourNear(picture.At(x, y), rgb, tolerance);
                        });
    }
    // A project of three frames whose clip lists mark colour 1 in the panel.
    std::string WriteMarksProject() {
        return WriteFramesProject(
            mBase + "/marks.crvp", 320, 200, 3, -1, 0, [](int32_t) { return 0x3070a0u; }, false,
            [](cMultiProject* clip) {
                if (clip->mColorGroups != nullptr)
                    clip->mColorGroups->SetImageMarkDisplayed(1, true);
            });
    }
    // The program on the project with the keys that open and toggle the panel; check Going() after it.
    void LaunchWithKeys(std::unique_ptr<cProgramRun>* run) {
        const std::string project = WriteMarksProject();
        ASSERT_TRUE(std::filesystem::exists(project));
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[Keyboard]\nF5=OpenImageMarkPanel\nF6=ToggleImageMarkPanel\n"
                                                   "F7=LayerSelectAllImage\n"));
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(**run)) << (*run)->Err();
        Pause(1000);
    }
    // The panel's box once it shows `ready` (the picture in `shown`), against the picture before it opened. Once
    // the panel has been found (`at`, its first box), only the columns of that box count, from its top down, as the
    // panel keeps its place and width: elsewhere the window changes on its own (the pointer's readout, the timeline).
    bool WaitForPanel(const cWindowPicture& before, cWindowPicture* shown, cBox* panel,
                      const std::function<bool(const cWindowPicture&, const cBox&)>& ready, const cBox& at = cBox()) {
        return WaitFor(
            [&] {
                *shown = Settled(8);
                if (at.Empty())
                    *panel = Difference(before, *shown);
                else if (shown->width == before.width && shown->height == before.height)
                    *panel = BoxWhere(before.width, at.top, std::min(before.height, at.top + 400),
                                      [&](int32_t x, int32_t y) {
                                          return x >= at.left && x <= at.right && before.At(x, y) != shown->At(x, y);
                                      });
                return !panel->Empty() && ready(*shown, *panel);
            },
            std::chrono::seconds(60));
    }
    void Quit(cProgramRun& run) {
        const std::string quit = mBase + "/quit.tlx";
        ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
        auto second = Start({mProgram, "script=" + quit}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(run.WaitForExit(kPatience), 0) << run.Err();
    }
};

TEST_F(ImageMarkPanelXvfb, KeyOpensThePanelItsAddButtonMarksTheCurrentImageAndTheToggleKeyClosesIt) {
    std::unique_ptr<cProgramRun> run;
    LaunchWithKeys(&run);
    if (!Going())
        return;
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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb.png"), shown));
    ASSERT_TRUE(listed) << "no row of colour 1\n" << run->Err();
    EXPECT_GE(field.Height(), 12) << "the colour field is a row high";
    EXPECT_LT(field.right + kFieldToAddButtonMiddle + 50, panel.right + 4) << "three more buttons right of it";

    // (b) The add button of colour 1 marks the current image (frame 0).
    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb_marked.png"), Settled(8)));
    ASSERT_EQ(MarkAt(*run, 0), "1") << run->Err();
    EXPECT_EQ(MarkAt(*run, 1), "0") << "no image selection: only the current image is marked";
    EXPECT_EQ(MarkAt(*run, 2), "0");
    // Its button now shows the disabled look; a click on it changes nothing.
    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_EQ(MarkAt(*run, 0), "1");
    EXPECT_EQ(MarkAt(*run, 1), "0");
    // With all images of the layer selected (a key bound to "LayerSelectAllImage") the same button marks them all.
    PressKey(XK_F7);
    TakeInput(std::chrono::milliseconds(300));
    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_EQ(MarkAt(*run, 1), "1") << "the image selection is marked";
    EXPECT_EQ(MarkAt(*run, 2), "1");

    // (c) The toggle key closes the window: the panel's place shows what it showed before.
    PressKey(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return MarkOneField(Settled(8), panel).count == 0; }, std::chrono::seconds(30)))
        << "the panel stays open";
    const cBox left = Difference(before, Settled(8), panel.top, panel.bottom + 1);
    EXPECT_LT(left.count, panel.Width() * panel.Height() / 10) << "the panel's place still differs";

    Quit(*run);
}

// The colour menu hangs below the "Colours" field, the left of the panel's bottom row. Two of its check items
// clicked (colour 1 off, colour 3 on) and the menu closed with Escape: the panel lists exactly colour 3, and its add
// button marks the current image with 3. "Show all colours" then lists all twelve rows.
TEST_F(ImageMarkPanelXvfb, ColourMenuTicksTwoColoursEscapeListsThemAndShowAllListsTwelve) {
    std::unique_ptr<cProgramRun> run;
    LaunchWithKeys(&run);
    if (!Going())
        return;
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(WaitForPanel(before, &shown, &panel,
                             [&](const cWindowPicture& picture, const cBox& box) {
                                 return box.Width() >= 150 && ColourIn(picture, box, kMarkOne).count > 100;
                             }))
        << "no panel with the row of colour 1\n"
        << run->Err();
    const int32_t oneRowHeight = panel.Height();
    const cBox at = panel;

    // The menu: its check boxes in the colours of the marks, colour 1 in the first row. (The colour wheel of the
    // colour panel, left of the panel, holds the same colours: only the band below the panel counts.)
    auto openMenu = [&](cWindowPicture* menu, cBox* red, cBox* yellow) {
        Click(panel.left + 54, panel.bottom - 13);
        return WaitFor(
            [&] {
                *menu = Settled(8);
                const cBox below{panel.left, panel.bottom + 1, panel.right, menu->height - 1, 1};
                *red = ColourIn(*menu, below, kMarkOne, kMenuTolerance);
                *yellow = ColourIn(*menu, below, kMarkThree, kMenuTolerance);
                return red->count > 50 && yellow->count > 50;
            },
            std::chrono::seconds(30));
    };
    cWindowPicture menu;
    cBox red, yellow;
    ASSERT_TRUE(openMenu(&menu, &red, &yellow)) << "no colour menu\n" << run->Err();
    EXPECT_NEAR(yellow.top - red.top, 2 * red.Height() + 4, 6) << "colour 3 two rows below colour 1";
    EXPECT_TRUE(HoverMenuRow(menu, red.right + 4, red.CentreY())) << "the row of colour 1 does not light up";
    Click(red.right + 4, red.CentreY());
    EXPECT_TRUE(HoverMenuRow(Shoot(), yellow.right + 4, yellow.CentreY())) << "the row of colour 3 does not light up";
    Click(yellow.right + 4, yellow.CentreY());
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Escape);
    cBox field;
    ASSERT_TRUE(WaitForPanel(
        before, &shown, &panel,
        [&](const cWindowPicture& picture, const cBox& box) {
            field = ColourIn(picture, box, kMarkThree);
            return field.count > 100 && ColourIn(picture, box, kMarkOne).count == 0 && box.Height() < oneRowHeight + 4;
        },
        at))
        << "the panel does not list exactly colour 3\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb_yellow.png"), shown));
    EXPECT_NEAR(panel.Height(), oneRowHeight, 3) << "still one colour row";

    Click(field.right + kFieldToAddButtonMiddle, field.CentreY());
    MoveTo(1200, 1000);
    EXPECT_EQ(MarkAt(*run, 0), "3") << run->Err();
    EXPECT_EQ(MarkAt(*run, 1), "0");

    // "Show all colours": the item after the twelve colours and a separator.
    ASSERT_TRUE(openMenu(&menu, &red, &yellow)) << "no colour menu the second time\n" << run->Err();
    // Rows a check box's height and a little apart: the tops of two check boxes give the pitch.
    const int32_t showAll = red.CentreY() + 13 * (yellow.top - red.top) / 2;
    EXPECT_TRUE(HoverMenuRow(menu, red.right + 4, showAll)) << "the row of \"Show all colours\" does not light up";
    Click(red.right + 4, showAll);
    MoveTo(1200, 1000);
    EXPECT_TRUE(WaitForPanel(
        before, &shown, &panel,
        [&](const cWindowPicture& picture, const cBox& box) {
            return box.Height() >= oneRowHeight + 11 * 19 - 4 && ColourIn(picture, box, kMarkOne).count > 100 &&
                   ColourIn(picture, box, kMarkThree).count > 100;
        },
        at))
        << "the panel does not list all twelve colours; " << panel.Height() << " high\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("image_mark_panel_xvfb_all.png"), shown));

    Quit(*run);
}

} // namespace
