// The built program on a real X server, driven with XTest input: Project > Project Size opens the modify-project
// panel on the untitled project. A new width (the height following it) and frame rate typed into it and OK make a
// converted copy of that size and rate the current project; Cancel changes nothing; a conversion stopped by the user
// (Space while it runs) leaves the project current and as it was, and the panel open. A second start hands each run a
// script that writes the cv_projectinfo answer, the current project's format, to a file. The screens are kept as test artefacts
// ("test-artefacts/modify_project_xvfb_*.png" in the build tree).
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
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kModifyStripHeight = 17; // the main menu's strip, interface units at scale 1
constexpr int32_t kModifyMenuRow = 17;
constexpr int32_t kModifyMenuInset = 4;
// The panel's inner area opens at (100, 100) of the main window on a fresh start; its gadgets lie in the layout area
// 6 units in and 5 down, at these places.
constexpr int32_t kModifyAreaX = 100 + 6;
constexpr int32_t kModifyAreaY = 100 + 5;
constexpr int32_t kModifyEntryX = kModifyAreaX + 240;
constexpr int32_t kModifyWidthY = kModifyAreaY + 117 + 8;
constexpr int32_t kModifyRateY = kModifyAreaY + 155 + 8;
constexpr int32_t kModifyButtonY = kModifyAreaY + 376 + 8;
constexpr int32_t kModifyOkX = kModifyAreaX + 37;
constexpr int32_t kModifyCancelX = kModifyAreaX + 262;

class ModifyProjectXvfb : public cXvfbProgramTest {
protected:
    // The program on the server, its window found and the start-up window gone; the resting picture.
    void Launch() {
        // The scripts write their answers without asking first.
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
        LaunchOnServer(&mRun);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(*mRun, [&] {
            mQuiet = Shoot();
            mTitles = mQuiet.width > 0 ? FindMenuTitles(mQuiet, kModifyStripHeight) : std::vector<cMenuTitleSpan>();
            return mTitles.size() == 11 && mQuiet.At(mQuiet.width / 2, mQuiet.height / 2) == 0xffffffu;
        })) << mRun->Err();
        mQuiet = Settled();
    }

    // The format of the current project as cv_projectinfo gives it, asked by a script a second start hands over.
    std::string AskProjectInfo() { return AskByHandOver(*mRun, "cv_projectinfo\nanswer=result\n"); }

    // The format words of an answer without the project's path: width, height, pixel aspect, rate, fields, start.
    static std::string Format(const std::string& answer) {
        const size_t close = answer.rfind('"');
        const size_t first = answer.find_first_not_of(' ', close == std::string::npos ? 0 : close + 1);
        return first == std::string::npos ? std::string() : answer.substr(first);
    }

    // Project > Project Size, the second row of the Project menu; true once the panel shows its OK button.
    bool OpenPanel(const std::string& artefact) {
        const int32_t titleX = mTitles[2].left + 6;
        MoveTo(titleX, kModifyStripHeight / 2);
        Click(titleX, kModifyStripHeight / 2);
        nWindowPicture::cWindowPicture opened;
        int32_t top = -1, left = -1;
        EXPECT_TRUE(WaitFor(
            [&] {
                opened = Settled(8);
                // The menu's top left corner: the first changed pixel below the strip.
                for (int32_t y = kModifyStripHeight; y < opened.height / 2 && top < 0; ++y)
                    for (int32_t x = 0; x < opened.width && top < 0; ++x)
                        if (opened.At(x, y) != mQuiet.At(x, y)) {
                            top = y;
                            left = x;
                        }
                return top >= 0;
            },
            kPatience))
            << "the Project menu opens";
        if (top < 0)
            return false;
        const int32_t rowY = top + kModifyMenuInset + kModifyMenuRow + kModifyMenuRow / 2;
        const int32_t rowX = left + 30;
        EXPECT_TRUE(HoverMenuRow(opened, rowX, rowY)) << "the row lights up under the pointer";
        Click(rowX, rowY);
        const bool shown = WaitFor([&] { return PanelShown(Shoot()); }, kPatience);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), Settled()));
        return shown;
    }

    // The panel shows when its OK button has a face of its own where the canvas was.
    bool PanelShown(const nWindowPicture::cWindowPicture& picture) const {
        int32_t differing = 0;
        for (int32_t x = kModifyOkX - 30; x < kModifyOkX + 30; ++x)
            differing += picture.At(x, kModifyButtonY) != mQuiet.At(x, kModifyButtonY) ? 1 : 0;
        return differing > 40;
    }

    // A value typed over the text of an entry and confirmed with Enter.
    void TypeInto(int32_t x, int32_t y, const std::string& text) {
        Click(x, y);
        PressKey(XK_a, true);
        TakeInput(std::chrono::milliseconds(100));
        TypeText(text);
        PressKey(XK_Return);
        TakeInput(std::chrono::milliseconds(400));
    }

    std::unique_ptr<cProgramRun> mRun;
    nWindowPicture::cWindowPicture mQuiet;
    std::vector<cMenuTitleSpan> mTitles;
};

TEST_F(ModifyProjectXvfb, OkMakesTheConvertedCopyCurrent) {
    Launch();
    if (!Going())
        return;
    const std::string before = Format(AskProjectInfo());
    ASSERT_EQ(before, "1920 1080 1.000000 24.000000 none 1");
    ASSERT_TRUE(OpenPanel("modify_project_xvfb_open.png")) << mRun->Err();
    // Keep proportions is on: the height follows the width.
    TypeInto(kModifyEntryX, kModifyWidthY, "960");
    TypeInto(kModifyEntryX, kModifyRateY, "12");
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("modify_project_xvfb_typed.png"), Settled()));
    Click(kModifyOkX, kModifyButtonY);
    EXPECT_TRUE(WaitFor([&] { return !PanelShown(Shoot()); }, kPatience)) << "the panel closes";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("modify_project_xvfb_done.png"), Settled()));
    EXPECT_EQ(Format(AskProjectInfo()), "960 540 1.000000 12.000000 none 1");
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

TEST_F(ModifyProjectXvfb, CancelAndAStoppedConversionChangeNothing) {
    Launch();
    if (!Going())
        return;
    const std::string before = AskProjectInfo();
    ASSERT_EQ(Format(before), "1920 1080 1.000000 24.000000 none 1");

    ASSERT_TRUE(OpenPanel("modify_project_xvfb_cancel.png")) << mRun->Err();
    TypeInto(kModifyEntryX, kModifyWidthY, "640");
    Click(kModifyCancelX, kModifyButtonY);
    EXPECT_TRUE(WaitFor([&] { return !PanelShown(Shoot()); }, kPatience)) << "cancel closes the panel";
    EXPECT_EQ(AskProjectInfo(), before);

    // OK, with Space typed at once: the conversion's progress takes it as the user's stop.
    ASSERT_TRUE(OpenPanel("modify_project_xvfb_reopened.png")) << mRun->Err();
    TypeInto(kModifyEntryX, kModifyWidthY, "640");
    MoveTo(kModifyOkX, kModifyButtonY);
    const KeyCode space = XKeysymToKeycode(mPeer, XK_space);
    XTestFakeButtonEvent(mPeer, 1, True, 0);
    XTestFakeButtonEvent(mPeer, 1, False, 0);
    XTestFakeKeyEvent(mPeer, space, True, 0);
    XTestFakeKeyEvent(mPeer, space, False, 0);
    XFlush(mPeer);
    TakeInput(std::chrono::milliseconds(3000));
    const nWindowPicture::cWindowPicture stopped = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("modify_project_xvfb_stopped.png"), stopped));
    EXPECT_TRUE(PanelShown(stopped)) << "the panel stays open";
    Click(kModifyCancelX, kModifyButtonY);
    EXPECT_TRUE(WaitFor([&] { return !PanelShown(Shoot()); }, kPatience)) << "cancel closes the panel";
    EXPECT_EQ(AskProjectInfo(), before) << "the same project, as it was";
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
