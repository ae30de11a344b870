// The built program on a real X server, started on a 640 x 480 project: Shift+N (the key of "NewProject") opens the
// new project panel. Typing a width and closing it with Escape makes nothing; typing 1280, 720 and 25 and pressing
// Create makes the new project current: the page view (F11) shows its 1280 x 720 white paper, and cv_projectinfo,
// handed over by a second start, answers 1280, 720 and 25. The values typed are kept in the settings. The pictures
// are kept as test artefacts ("test-artefacts/new_project_panel_xvfb_*.png" in the build tree).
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

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

constexpr int32_t kNewProjectXvfbStrip = 17; // the main menu's strip
// The panel: 477 x 209 inner units; its layout area 6 units in and 5 down, the create button at the area's bottom.
constexpr int32_t kNewProjectXvfbInnerWidth = 477;
constexpr int32_t kNewProjectXvfbInnerHeight = 209;
constexpr int32_t kNewProjectXvfbRowsTop = 86; // the camera width row, from the top of the layout area
constexpr int32_t kNewProjectXvfbFieldX = 74;  // the camera fields, from the left of the layout area

class NewProjectPanelXvfb : public cXvfbProgramTest {
protected:
    // The white paper around the middle of the window: the run of white from the middle to each side.
    static cBox PaperBox(const cWindowPicture& picture) {
        cBox box;
        const int32_t cx = picture.width / 2;
        const int32_t cy = picture.height / 2;
        if (picture.width == 0 || picture.At(cx, cy) != 0xffffffu)
            return box;
        box.left = box.right = cx;
        box.top = box.bottom = cy;
        while (box.left > 0 && picture.At(box.left - 1, cy) == 0xffffffu)
            --box.left;
        while (box.right + 1 < picture.width && picture.At(box.right + 1, cy) == 0xffffffu)
            ++box.right;
        while (box.top > 0 && picture.At(cx, box.top - 1) == 0xffffffu)
            --box.top;
        while (box.bottom + 1 < picture.height && picture.At(cx, box.bottom + 1) == 0xffffffu)
            ++box.bottom;
        box.count = 1;
        return box;
    }
    // The pointer over the grey around the paper, away from its middle.
    void PointerAside(const cBox& paper) { MoveTo(paper.left - 20, paper.top - 20); }

    // Shift+N over the middle of the paper; the box of the panel once it shows. The modal panel dims the window
    // behind it, the paper to one colour: the panel is what differs from that colour within the paper's box.
    cBox OpenPanel(const cWindowPicture& quiet, const std::string& name) {
        const cBox paper = PaperBox(quiet);
        MoveTo(paper.CentreX(), paper.CentreY());
        PressKeyWith(XK_Shift_L, XK_n);
        cBox panel;
        cWindowPicture shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                const uint32_t dimmed = shown.At(paper.left + 3, paper.top + 3);
                if (dimmed == 0xffffffu)
                    return false;
                panel = BoxWhere(shown.width, paper.top, paper.bottom + 1, [&](int32_t x, int32_t y) {
                    return x >= paper.left && x <= paper.right && shown.At(x, y) != dimmed;
                });
                return !panel.Empty() && panel.Width() >= kNewProjectXvfbInnerWidth;
            },
            kPatience))
            << "the panel opens";
        EXPECT_TRUE(nWindowPicture::WritePicture(
            nWindowPicture::ArtefactPath("new_project_panel_xvfb_" + name + ".png"), shown));
        EXPECT_LE(panel.Width(), kNewProjectXvfbInnerWidth + 8);
        EXPECT_GE(panel.Height(), kNewProjectXvfbInnerHeight);
        EXPECT_LE(panel.Height(), kNewProjectXvfbInnerHeight + 40);
        mAreaLeft = panel.left + 1 + 6;
        mAreaTop = panel.bottom - 1 - kNewProjectXvfbInnerHeight + 1 + 5;
        mPanel = panel;
        return panel;
    }

    // Clicks the camera field of the row (0 width, 1 height, 2 frame rate) and replaces its text.
    void ReplaceField(int32_t row, const std::string& text) {
        const int32_t y = mAreaTop + kNewProjectXvfbRowsTop + row * 19 + 8;
        Click(mAreaLeft + kNewProjectXvfbFieldX + 30, y);
        PressKey(XK_End);
        for (int i = 0; i < 10; ++i)
            PressKey(XK_BackSpace);
        TakeInput(std::chrono::milliseconds(100));
        TypeText(text);
        TakeInput(std::chrono::milliseconds(100));
    }

    // The create button, centred at the bottom of the layout area.
    void ClickCreate() { Click((mPanel.left + mPanel.right) / 2, mPanel.bottom - 1 - 4 - 8); }

    // The box of white paper the page view shows.
    cBox PagePaper() {
        PressKey(XK_F11);
        cWindowPicture page;
        cBox paper;
        EXPECT_TRUE(WaitFor(
            [&] {
                page = Settled(8);
                // The page view is black around the picture.
                paper = FindColour(page, 0xffffffu, page.height - 8);
                return page.At(2, 2) == 0u && !paper.Empty();
            },
            std::chrono::seconds(60)))
            << "the page view shows";
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("new_project_panel_xvfb_page.png"), page));
        PressKey(XK_Escape);
        EXPECT_TRUE(WaitFor([&] { return Shoot().At(2, 2) != 0u; }, std::chrono::seconds(30))) << "the page view ends";
        TakeInput(std::chrono::milliseconds(300));
        return paper;
    }

    int32_t mAreaLeft = 0;
    int32_t mAreaTop = 0;
    cBox mPanel;
};

TEST_F(NewProjectPanelXvfb, APanelProjectOf1280By720At25IsMadeAndCancelMakesNothing) {
    // A 4:3 first project whose paper, at the view's 100 percent, lies under the whole panel.
    WriteSettings({{u"PageWidth", u"800"}, {u"PageHeight", u"600"}}, u"Config");
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    cWindowPicture quiet;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        quiet = Shoot();
        return quiet.width > 0 && quiet.At(quiet.width / 2, quiet.height / 2) == 0xffffffu;
    })) << run->Err();
    PointerAside(PaperBox(quiet));
    quiet = Settled();
    const cBox firstPaper = PaperBox(quiet);
    ASSERT_EQ(firstPaper.Width(), 800) << "the first project shows at 100 percent";

    // Escape ends the entry, a second Escape closes the panel: the paper shows again as it was.
    OpenPanel(quiet, "open");
    ASSERT_TRUE(Going());
    ReplaceField(0, "999");
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_Escape);
    PointerAside(firstPaper);
    cWindowPicture after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = Settled(8);
            const cBox paper = PaperBox(after);
            return paper.left == firstPaper.left && paper.right == firstPaper.right && paper.top == firstPaper.top &&
                   after.At(mPanel.left + 2, mPanel.top + 2) == 0xffffffu;
        },
        std::chrono::seconds(60)))
        << "the panel closes and nothing else changes";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("new_project_panel_xvfb_cancelled.png"), after));
    const cBox before = PagePaper();
    EXPECT_NEAR(double(before.Width()) / before.Height(), 4.0 / 3, 0.01) << "the page is still the first project's";
    PointerAside(firstPaper);
    quiet = Settled();

    OpenPanel(quiet, "typed");
    ASSERT_TRUE(Going());
    ReplaceField(0, "1280");
    ReplaceField(1, "720");
    ReplaceField(2, "25");
    PressKey(XK_Tab);
    TakeInput(std::chrono::milliseconds(200));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("new_project_panel_xvfb_filled.png"), Shoot()));
    ClickCreate();
    PointerAside(firstPaper);
    EXPECT_TRUE(WaitFor(
        [&] {
            const cWindowPicture made = Settled(8);
            const cBox paper = PaperBox(made);
            return !paper.Empty() && paper.Width() != firstPaper.Width();
        },
        std::chrono::seconds(60)))
        << "the new project's paper shows";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("new_project_panel_xvfb_made.png"), Settled()));

    // The page view fits the page to the window: 1280 x 720 where the window is that wide, else the same shape.
    const cBox paper = PagePaper();
    const cWindowPicture window = Shoot();
    if (window.width >= 1280) {
        EXPECT_EQ(paper.Width(), 1280);
        EXPECT_EQ(paper.Height(), 720);
    } else {
        EXPECT_NEAR(double(paper.Width()) / paper.Height(), 1280.0 / 720, 0.01);
    }

    // A second start hands the query over. On a display "print" waits in a message window, so the script checks the
    // answer itself and quits only when it holds 1280, 720 and 25.
    const std::string script = mBase + "/ask.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_projectinfo\nparse result path w h aspect rate rest\n"
                                      "if w==1280\nif h==720\nif rate==25\ncv_quit\nend\nend\nend\n"));
    auto second = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    const int ended = run->WaitForExit(std::chrono::seconds(60));
    EXPECT_EQ(ended, 0) << "cv_projectinfo did not answer 1280, 720 and 25\n" << run->Err();
    if (ended != 0) {
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("new_project_panel_xvfb_end.png"), Shoot()));
        ASSERT_TRUE(WriteTestFile(script, "cv_quit\n"));
        auto quit = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(quit->WaitForExit(kPatience), 0) << quit->Err();
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    }
    EXPECT_EQ(ReadSetting(u"Config", u"CameraWidth"), "1280");
    EXPECT_EQ(ReadSetting(u"Config", u"CameraHeight"), "720");
    EXPECT_EQ(ReadSetting(u"Config", u"CameraFrameRate"), "25.000");
}

} // namespace
