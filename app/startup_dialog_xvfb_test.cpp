// The built program on a real X server, driven with XTest input: with [Startup] Mode=1 it starts with the start-up
// dialog (the main window takes the dialog's size) and its banner, which a click plays again; without a templates folder a click on the template field opens no
// menu, with one it does; Start makes the project of the stored values, which a script handed over afterwards reads
// with cv_projectinfo. With Shift or Ctrl held at the start the dialog shows whatever the mode; its set field opens
// the configuration menu, New makes a set of the name typed and takes it into use, and Escape quits. The
// screens are kept as test artefacts ("test-artefacts/startup_dialog_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The dialog in interface units: the picture of 382 x 191 with a margin of 6, the two groups and the buttons below.
constexpr int32_t kDialogWidthUnits = 394;
constexpr int32_t kDialogHeightUnits = 383;
// Middles of the gadgets clicked, in units: the banner, the template field and the Start button.
constexpr int32_t kBannerMiddleX = 197;
constexpr int32_t kBannerMiddleY = 98;
constexpr int32_t kTemplateFieldX = 100;
constexpr int32_t kTemplateFieldY = 272;
constexpr int32_t kStartButtonX = 43;
constexpr int32_t kStartButtonY = 371;
// The configuration set's field and its New button.
constexpr int32_t kSetFieldX = 230;
constexpr int32_t kSetFieldY = 207;
constexpr int32_t kNewSetX = 71;
constexpr int32_t kNewSetY = 226;
// The recent-projects field, and how far below the pointer the first recent project's row of its menu lies (the menu
// opens with "Browse..." under the pointer, a separator row below it).
constexpr int32_t kRecentFieldX = 292;
constexpr int32_t kRecentFieldY = 272;
constexpr int32_t kFirstRecentRowBelow = 34;

class StartupDialogXvfb : public cXvfbProgramTest {
protected:
    // Waits for the main window to take the dialog's size (at the interface scale 1 or 2); the scale, 0 when it did
    // not come.
    int32_t WaitForDialog(const cProgramRun& run) {
        int32_t scale = 0;
        WaitFor(
            [&] {
                mWindow = nWindowPicture::FindProgramWindow(mPeer);
                if (mWindow == 0)
                    return false;
                const cWindowPicture shot = Shoot();
                for (int32_t s = 1; s <= 2 && scale == 0; ++s)
                    if (shot.width == kDialogWidthUnits * s && shot.height == kDialogHeightUnits * s)
                        scale = s;
                return scale != 0;
            },
            kPatience);
        EXPECT_NE(scale, 0) << "the start-up dialog did not show\n" << run.Err();
        EXPECT_EQ(run.Out().find("LINUX64"), std::string::npos) << "the start waits for the dialog";
        return scale;
    }

    // The program started on the server until its dialog shows; the scale, 0 when the test does not go on.
    int32_t LaunchToTheDialog(std::unique_ptr<cProgramRun>* run) {
        LaunchOnServer(run);
        if (!Going())
            return 0;
        return WaitForDialog(**run);
    }

    void Keep(const std::string& name, const cWindowPicture& shot) const {
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("startup_dialog_xvfb_" + name + ".png"), shot));
    }

    // Clicks a field that opens a menu and waits for the screen to change from the picture before; the picture with
    // the menu open, kept under the name.
    cWindowPicture ClickForMenu(int32_t x, int32_t y, const cWindowPicture& before, const std::string& name) {
        Click(x, y);
        cWindowPicture opened;
        EXPECT_TRUE(WaitFor(
            [&] {
                opened = Shoot();
                return opened.pixels != before.pixels;
            },
            std::chrono::seconds(20)))
            << "the menu did not open: " << name;
        Keep(name, opened);
        return opened;
    }

    std::string TemplatesFolder() const { return mConfigHome + "/crv studio 11/default/templates"; }

    // cv_projectinfo of the current project once the start went on, read by a script handed over by a second start,
    // which ends the program.
    std::string ProjectInfo(cProgramRun& run) {
        EXPECT_TRUE(WaitFor([&] { return run.Out().find("LINUX64") != std::string::npos; }, kPatience))
            << "the start did not go on\n"
            << run.Err();
        const std::string answer = mBase + "/project.txt";
        const std::string script = mBase + "/info.tlx";
        EXPECT_TRUE(WriteTestFile(script, "cv_projectinfo\ninfo=result\ncv_writetextfile Create \"" + answer +
                                              "\" info\ncv_quit\n"));
        auto second = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(run.WaitForExit(kPatience), 0) << run.Err();
        return ReadTestFile(answer);
    }
};

TEST_F(StartupDialogXvfb, ModeOneShowsTheDialogAndStartMakesTheStoredProject) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=1\n[Config]\nPageWidth=640\nPageHeight=360\n"
                                               "FrameRate=25.000000\n[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    const int32_t scale = LaunchToTheDialog(&run);
    if (scale == 0)
        return;
    const int32_t templateX = kTemplateFieldX * scale;
    const int32_t templateY = kTemplateFieldY * scale;
    MoveTo(kDialogWidthUnits * scale - 4, 4);
    const cWindowPicture before = Settled();
    Keep("dialog", before);

    // The banner played to its last frame; a click on it plays it again from the start, and it ends on the same
    // picture.
    Click(kBannerMiddleX * scale, kBannerMiddleY * scale);
    MoveTo(kDialogWidthUnits * scale - 4, 4);
    EXPECT_TRUE(WaitFor([&] { return Shoot().pixels != before.pixels; }, std::chrono::seconds(20)))
        << "a click on the banner did not play it again";
    // On a busy machine the banner's frames come slowly, and two pictures a moment apart may show one frame of the
    // way: wait for the last picture rather than for a still one.
    EXPECT_TRUE(WaitFor([&] { return Shoot().pixels == before.pixels; }, std::chrono::seconds(30)))
        << "the banner did not end on its last picture";

    // No templates folder: the press opens nothing.
    Click(templateX, templateY);
    TakeInput(std::chrono::milliseconds(500));
    MoveTo(kDialogWidthUnits * scale - 4, 4);
    const cWindowPicture unchanged = Settled();
    Keep("no_templates", unchanged);
    EXPECT_EQ(unchanged.pixels, before.pixels) << "a menu opened without a templates folder";

    // With one, the menu opens over the dialog; Escape closes it without a choice.
    ASSERT_TRUE(WriteTestFile(TemplatesFolder() + "/wide.ini", "[project]\nname=Wide\nwidth=800\n"));
    ClickForMenu(templateX, templateY, before, "template_menu");
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));

    Click(kStartButtonX * scale, kStartButtonY * scale);
    const std::string info = ProjectInfo(*run);
    EXPECT_NE(info.find(" 640 360 1.000000 25.000000 none 1"), std::string::npos) << info << "\n" << run->Err();
}

TEST_F(StartupDialogXvfb, ARecentProjectOpensInPlaceOfANewOne) {
    const std::string project = nProjectWindowXvfbTest::WriteNewClipProject(mBase + "/recent.crvp", 300, 200,
                                                                            [](cMultiProject*) { return true; });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=1\n[FileHisto]\nProject 0=" + project +
                                                   "\n[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    std::unique_ptr<cProgramRun> run;
    const int32_t scale = LaunchToTheDialog(&run);
    if (scale == 0)
        return;
    const cWindowPicture before = Settled();
    const int32_t x = kRecentFieldX * scale;
    const int32_t y = kRecentFieldY * scale;
    const cWindowPicture opened = ClickForMenu(x, y, before, "recent_menu");
    if (HasFailure())
        return;
    // The row lights up under the pointer (small moves let the menu see where it rests); a click there takes it.
    // The menu stays within the window, so it may open left of the pointer: its middle is that of the columns the
    // menu changed along the row.
    const int32_t rowY = y + kFirstRecentRowBelow * scale;
    int32_t left = -1;
    int32_t right = -1;
    for (int32_t column = 0; column < opened.width; ++column) {
        if (opened.At(column, rowY) == before.At(column, rowY))
            continue;
        if (left < 0)
            left = column;
        right = column;
    }
    ASSERT_GE(left, 0);
    const int32_t rowX = (left + right) / 2;
    // Small moves let the menu see where the pointer rests.
    for (int32_t nudge = 0; nudge < 4; ++nudge)
        MoveTo(rowX + (nudge & 1), rowY);
    Click(rowX, rowY);
    const std::string info = ProjectInfo(*run);
    EXPECT_NE(info.find(project + " 300 200 "), std::string::npos) << info << "\n" << run->Err();
}

TEST_F(StartupDialogXvfb, ShiftOrCtrlHeldAtTheStartShowsTheDialogAndEscapeQuits) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=0\n"));
    for (const KeySym held : {XK_Shift_L, XK_Control_L}) {
        SCOPED_TRACE(held == XK_Shift_L ? "Shift" : "Ctrl");
        if (!mServer.IsRunning() && !mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
        Connect();
        if (!Going())
            return;
        const KeyCode key = XKeysymToKeycode(mPeer, held);
        XTestFakeKeyEvent(mPeer, key, True, 0);
        XFlush(mPeer);
        std::unique_ptr<cProgramRun> run;
        LaunchOnServer(&run);
        const int32_t scale = WaitForDialog(*run);
        XTestFakeKeyEvent(mPeer, key, False, 0);
        XFlush(mPeer);
        ASSERT_NE(scale, 0);
        const cWindowPicture shown = Settled();
        Keep(held == XK_Shift_L ? "shift" : "ctrl", shown);
        if (held == XK_Control_L) {
            // The set's field opens the configuration menu; Escape closes it.
            ClickForMenu(kSetFieldX * scale, kSetFieldY * scale, shown, "configuration_menu");
            PressKey(XK_Escape);
            TakeInput(std::chrono::milliseconds(500));
            // New asks for a name: the set is made from the installed defaults and becomes the one in use.
            Click(kNewSetX * scale, kNewSetY * scale);
            TakeInput(std::chrono::milliseconds(1000));
            TypeText("work");
            PressKey(XK_Return);
            const std::string root = mConfigHome + "/crv studio 11";
            EXPECT_TRUE(WaitFor([&] { return std::filesystem::is_directory(root + "/work"); }, kPatience))
                << "no new set\n"
                << run->Err();
            EXPECT_TRUE(WaitFor([&] { return ReadTestFile(root + "/system.ini").find("work") != std::string::npos; },
                                std::chrono::seconds(20)))
                << ReadTestFile(root + "/system.ini");
            Keep("new_set", Settled());
        }
        MoveTo(kDialogWidthUnits * scale / 2, kDialogHeightUnits * scale / 2);
        PressKey(XK_Escape);
        EXPECT_NE(run->WaitForExit(kPatience), -1) << "Escape quits\n" << run->Err();
        EXPECT_EQ(run->Out().find("LINUX64"), std::string::npos) << "the program ended without starting";
    }
}

} // namespace
