// The built program on a real X server: with a spare image made by a script, Edit > Spare > the spare panel item
// opens the spare panel, and its Apply button combines the spare with the current image in the stored mode (here
// "remove the image where the spare is opaque", which leaves nothing of an opaque picture). The screens are kept as
// test artefacts ("test-artefacts/spare_panel_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kSpareStrip = 17;
constexpr int32_t kSpareMenuRow = 17;
constexpr int32_t kSpareMenuInset = 4;
// The Edit menu's Spare row, separators counted.
constexpr int32_t kSpareRow = 18;
// The spare panel's inner area opens at (200, 200), 191 x 286.
constexpr int32_t kSparePanelX = 200;
constexpr int32_t kSparePanelY = 200;

class SparePanelXvfb : public cXvfbProgramTest {
protected:
    std::unique_ptr<cProgramRun> mRun;
};

TEST_F(SparePanelXvfb, TheEditMenuOpensThePanelAndApplyCombinesTheSpare) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[Spare]\nMode=4\n"));
    LaunchOnServer(&mRun, {});
    if (!Going())
        return;
    std::vector<cMenuTitleSpan> titles;
    ASSERT_TRUE(WaitForWindow(*mRun, [&] {
        const cWindowPicture picture = Shoot();
        titles = picture.width > 0 ? FindMenuTitles(picture, kSpareStrip) : std::vector<cMenuTitleSpan>();
        return titles.size() == 11;
    })) << mRun->Err();
    AskByHandOver(*mRun, "cv_clear 255 0 0 255\ncv_sparecopy\nanswer=\"made\"\n");
    EXPECT_NE(AskByHandOver(*mRun, "cv_imagegetbound\nanswer=result\n"), "empty");
    const cWindowPicture quiet = Settled();

    // Edit > Spare > the spare panel.
    Click(titles[1].left + 6, kSpareStrip / 2);
    cWindowPicture opened;
    int32_t menuLeft = -1, menuTop = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Settled(8);
            for (int32_t y = kSpareStrip; y < opened.height - 40 && menuTop < 0; ++y)
                for (int32_t x = 0; x < opened.width && menuTop < 0; ++x)
                    if (opened.At(x, y) != quiet.At(x, y)) {
                        menuTop = y;
                        menuLeft = x;
                    }
            return menuTop >= 0;
        },
        kPatience))
        << "the Edit menu opens";
    const int32_t rowX = menuLeft + 30;
    const int32_t rowY = menuTop + kSpareMenuInset + kSpareRow * kSpareMenuRow + kSpareMenuRow / 2;
    ASSERT_TRUE(ChooseFromMenuGroup(opened, rowX, rowY, kSpareMenuRow, 3)) << "Spare > the spare panel";
    TakeInput(std::chrono::milliseconds(800));
    const cWindowPicture panel = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("spare_panel_xvfb_open.png"), panel));
    // The panel shows over the canvas: its area differs from the quiet screen.
    int32_t changed = 0;
    for (int32_t y = kSparePanelY; y < kSparePanelY + 280; y += 4)
        for (int32_t x = kSparePanelX; x < kSparePanelX + 190; x += 4)
            changed += panel.At(x, y) != quiet.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100) << "the spare panel is open";

    // Apply, the full-width button at the bottom of the panel.
    Click(kSparePanelX + 95, kSparePanelY + 286 - 20);
    TakeInput(std::chrono::milliseconds(800));
    EXPECT_EQ(AskByHandOver(*mRun, "cv_imagegetbound\nanswer=result\n"), "empty")
        << "the opaque spare removed the whole picture";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("spare_panel_xvfb_applied.png"), Settled()));
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
    mRun.reset();
    EXPECT_EQ(ReadSetting(u"Spare", u"Mode"), "4");
}

} // namespace
