// The built program on a real X server, driven with XTest input, with a stand-in update server at the network edge
// that announces a newer version: the start-up check shows its notification at the top of the screen (a click closes
// it), the Help menu's "What's New" row (third from the bottom: above the separator and About) opens the change-log
// panel, which shows the news, and Escape closes the panel. The pictures are kept as test
// artefacts ("test-artefacts/change_log_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/picture_probe_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "network/web_request.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

constexpr int32_t kChangeLogStripHeight = 17; // the main menu's strip, interface units at scale 1
constexpr int32_t kChangeLogMenuRow = 17;
constexpr int32_t kChangeLogMenuInset = 4;
// The panel's inner area.
constexpr int32_t kChangeLogPanelWidth = 1146;

constexpr int32_t kChangeLogPanelHeight = 729;

using cChangeLogBox = nPictureProbe::cChangedBox;

// Where `after` differs from `before` within the rows from `top` down to above the info bar.
cChangeLogBox ChangeLogChanges(const cPicture& before, const cPicture& after, int32_t top) {
    return nPictureProbe::ChangedWithin(before, after, 0, top, after.width, after.height - 40);
}

// The text area of the panel: the run of one colour through the middle of the screen, outwards from its centre.
cChangeLogBox ChangeLogTextArea(const cPicture& picture) {
    cChangeLogBox box;
    const int32_t cx = picture.width / 2, cy = picture.height / 2;
    if (picture.width <= 0)
        return box;
    const uint32_t face = picture.At(cx, cy);
    if (face == 0xffffffu)
        return box;
    box.left = box.right = cx;
    box.top = box.bottom = cy;
    while (box.left > 0 && picture.At(box.left - 1, cy) == face)
        --box.left;
    while (box.right < picture.width - 1 && picture.At(box.right + 1, cy) == face)
        ++box.right;
    while (box.top > 0 && picture.At(cx + 300, box.top - 1) == face)
        --box.top;
    while (box.bottom < picture.height - 1 && picture.At(cx, box.bottom + 1) == face)
        ++box.bottom;
    return box;
}

constexpr const char* kChangeLogNews =
    "200\n"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<root><error code=\"0\"/><update exists=\"1\" version=\"11.2.0\">"
    "<section version=\"11.2.0\" link=\"https://www.corvana.org/news/11.2\">"
    "<change><title>Faster flood fill</title><description>The fill tool floods large areas twice as fast, "
    "and the gap closing works on every layer kind.</description></change>"
    "<change><title>New brushes</title><description>Twelve new pencils and inks.</description></change>"
    "</section><section version=\"11.1.5\"/></update></root>";

class ChangeLogXvfb : public cXvfbProgramTest {};

} // namespace

TEST_F(ChangeLogXvfb, TheHelpMenuOpensTheNewsOfTheStandInServer) {
    const std::string server = mBase + "/update-server.reply";
    ASSERT_TRUE(WriteTestFile(server, kChangeLogNews));
    if (!mServer.IsRunning() && !mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    std::vector<std::string> environment = DisplayEnvironment(mServer.DisplayName());
    const std::string standIn = std::string(kStandInWebServerVariable) + "=";
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& variable) { return variable.rfind(standIn, 0) == 0; }),
                      environment.end());
    environment.push_back(standIn + server);
    std::unique_ptr<cProgramRun> run = Start({mProgram}, environment);
    mProgramPid = run->Pid();
    Connect();
    if (!Going())
        return;
    // Ready once the start-up window has gone (the middle shows the new document's white paper) and the start-up
    // check's notification has come: a box at the top centre, over the strip, that a click on its second line closes.
    cPicture first;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        first = Shoot();
        return first.width > 0 && first.At(first.width / 2, first.height / 2) == 0xffffffu &&
               first.At(first.width / 2, 3) != first.At(first.width - 3, 3);
    })) << run->Err() << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("change_log_xvfb_start.png"), first);
    first = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("change_log_xvfb_start.png"), first));
    Click(first.width / 2, 33);
    cPicture quiet;
    std::vector<cMenuTitleSpan> titles;
    ASSERT_TRUE(WaitFor(
        [&] {
            quiet = Settled(8);
            titles = FindMenuTitles(quiet, kChangeLogStripHeight);
            return titles.size() == 11;
        },
        kPatience))
        << "the click closes the notification and the strip shows its eleven titles: " << titles.size();
    const cChangeLogBox notification = ChangeLogChanges(quiet, first, 0);
    ASSERT_FALSE(notification.Empty());
    EXPECT_LT(notification.bottom, 80) << "the notification sat at the top of the screen";
    EXPECT_LT(std::abs((notification.left + notification.right) / 2 - quiet.width / 2), 40) << "centred";
    EXPECT_GT(nPictureProbe::InkIn(first, notification.left + 2, notification.top + 2, notification.right - 2,
                           notification.bottom - 2),
              50)
        << "it has text";

    // The Help menu, the strip's last title.
    const int32_t titleX = titles.back().left;
    MoveTo(titleX + 6, kChangeLogStripHeight / 2);
    Click(titleX + 6, kChangeLogStripHeight / 2);
    cPicture opened;
    cChangeLogBox menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Settled(8);
            menu = ChangeLogChanges(quiet, opened, kChangeLogStripHeight);
            return !menu.Empty() && menu.Height() > 8 * kChangeLogMenuRow;
        },
        kPatience))
        << "the Help menu opens";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("change_log_xvfb_menu.png"), opened));
    const int32_t rowY = menu.bottom - kChangeLogMenuInset - 2 * kChangeLogMenuRow - kChangeLogMenuRow / 2;
    const int32_t rowX = menu.left + 30;
    EXPECT_TRUE(HoverMenuRow(opened, rowX, rowY)) << "the row lights up under the pointer";
    Click(rowX, rowY);

    // The panel: a modal window over the dimmed program whose text area, empty below the two short entries, covers
    // the middle of the screen; the version list and the link row lie above the area.
    cPicture shown;
    cChangeLogBox area;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            area = ChangeLogTextArea(shown);
            return area.Width() >= kChangeLogPanelWidth - 80 && area.Height() >= kChangeLogPanelHeight - 120;
        },
        kPatience))
        << "the change-log panel opens; its text area " << area.Width() << " x " << area.Height() << "\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("change_log_xvfb_panel.png"), shown));
    const int32_t left = area.left + 4;
    EXPECT_GT(nPictureProbe::InkIn(shown, left, area.top - 40, left + 150, area.top - 26), 20) << "version list";
    EXPECT_GT(nPictureProbe::InkIn(shown, left, area.top - 20, area.right - 4, area.top - 6), 20) << "link";
    EXPECT_GT(nPictureProbe::InkIn(shown, left, area.top + 4, area.right - 4, area.top + 150), 200) << "entries";
    EXPECT_EQ(nPictureProbe::InkIn(shown, left, area.bottom - 100, area.right - 4, area.bottom - 4), 0) << "below them";

    // Escape closes the panel: the screen goes back to the picture before the menu.
    PressKey(XK_Escape);
    cPicture closed;
    EXPECT_TRUE(WaitFor(
        [&] {
            closed = Settled(8);
            // What still differs is the pointer's trace on the panels under it, never a window's area.
            const cChangeLogBox left = ChangeLogChanges(quiet, closed, kChangeLogStripHeight);
            return left.Empty() || (left.Width() < 300 && left.Height() < 300);
        },
        kPatience))
        << "Escape closes the panel";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("change_log_xvfb_closed.png"), closed));

    AskWindowToClose();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}
