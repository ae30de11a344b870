// The built program on a real X server, driven with XTest input, with two share users stored in the configuration
// set from earlier runs (one a favourite that sent a project, the other one a clip was offered to): the main tool
// bar's share-services button runs the action that opens the share-services manager panel, which lists both users
// under their group headers; a click on a user selects it and lists its transfer in the job list; the button then
// closes the panel. The pictures are kept as test artefacts ("test-artefacts/share_manager_xvfb_*.ppm").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/picture_probe_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

constexpr int32_t kShareManagerStripHeight = 17;
// The share-services button of the main tool bar ("Sh", the tool bar's last button).
constexpr int32_t kShareButtonX = 435;
constexpr int32_t kShareButtonY = 33;
// The panel's inner area: 764 x 296 units at (160, 150) of the main window, below its title bar.
constexpr int32_t kShareManagerX = 160;
constexpr int32_t kShareManagerY = 150;
constexpr int32_t kShareManagerWidth = 764;
constexpr int32_t kShareManagerHeight = 296;

using cShareManagerBox = nPictureProbe::cChangedBox;

// Where `after` differs from `before` within the panel's place.
cShareManagerBox ShareManagerChanges(const cPicture& before, const cPicture& after) {
    return nPictureProbe::ChangedWithin(before, after, kShareManagerX, kShareManagerY,
                                        kShareManagerX + kShareManagerWidth, kShareManagerY + kShareManagerHeight);
}

class ShareManagerPanelXvfb : public cXvfbProgramTest {
protected:
    // Two users as an earlier run stored them: addresses of a documentation network, which nobody answers.
    void StoreTwoUsers() {
        WriteSettings({{u"shareuserscount", u"2"}}, u"sharemanager");
        WriteSettings({{u"shareuser_name", u"Alice"},
                       {u"shareuser_auid", u"0a1b2c3d-0000-4000-8000-000000000001"},
                       {u"shareuser_ip", u"203.0.113.10"},
                       {u"shareuser_allowedservices", u"3"},
                       {u"shareuser_favorite", u"1"},
                       {u"shareuser_receiveservicecount", u"1"},
                       {u"shareuser_sendservicecount", u"0"}},
                      u"sharemanager_shareuser0");
        WriteSettings({{u"receiveservice_id", u"0a1b2c3d-0000-4000-8000-0000000000a1"},
                       {u"receiveservice_type", u"2"},
                       {u"receiveservice_starttime", u"1766100000"},
                       {u"receiveservice_filename", u"Storyboard.crvp"},
                       {u"receiveservice_filekind", u"1886020468"},
                       {u"receiveservice_completed", u"1"}},
                      u"sharemanager_shareuser0_receiveservice0");
        WriteSettings({{u"shareuser_name", u"Bob"},
                       {u"shareuser_auid", u"0a1b2c3d-0000-4000-8000-000000000002"},
                       {u"shareuser_ip", u"203.0.113.11"},
                       {u"shareuser_allowedservices", u"3"},
                       {u"shareuser_receiveservicecount", u"0"},
                       {u"shareuser_sendservicecount", u"1"}},
                      u"sharemanager_shareuser1");
        WriteSettings({{u"sendservice_id", u"0a1b2c3d-0000-4000-8000-0000000000b1"},
                       {u"sendservice_type", u"2"},
                       {u"sendservice_starttime", u"1766100100"},
                       {u"sendservice_filename", u"Shot 3"},
                       {u"sendservice_filekind", u"1668049264"},
                       {u"sendservice_cancelled", u"1"}},
                      u"sharemanager_shareuser1_sendservice0");
    }

    // Clicks the tool bar's share-services button; the picture once it has settled.
    cPicture PressShareButton() {
        MoveTo(kShareButtonX, kShareButtonY);
        Click(kShareButtonX, kShareButtonY);
        return Settled();
    }
};

} // namespace

TEST_F(ShareManagerPanelXvfb, TheToolBarButtonOpensThePanelWithTheStoredUsersAndTheirJobs) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"));
    StoreTwoUsers();
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    cPicture quiet;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        quiet = Shoot();
        return quiet.width > 0 && FindMenuTitles(quiet, kShareManagerStripHeight).size() == 11 &&
               quiet.At(quiet.width / 2, quiet.height / 2) == 0xffffffu;
    })) << run->Err();
    quiet = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_start.ppm"), quiet));

    cPicture shown;
    cShareManagerBox panel;
    MoveTo(kShareButtonX, kShareButtonY);
    Click(kShareButtonX, kShareButtonY);
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = ShareManagerChanges(quiet, shown);
            return !panel.Empty() && panel.Width() >= kShareManagerWidth - 20 &&
                   panel.Height() >= kShareManagerHeight - 20;
        },
        kPatience))
        << "the panel opens: changed " << panel.Width() << " x " << panel.Height() << "\n"
        << run->Err() << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_open.ppm"), shown);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_open.ppm"), shown));

    // The user list along the panel's right side (area 1003, 200 units from the right edge, below the 19-unit name
    // row): the favourites' header, Alice, the other users' header and Bob, each row with text.
    const int32_t listLeft = kShareManagerX + kShareManagerWidth - 200, listRight = listLeft + 180;
    const int32_t listTop = kShareManagerY + 19;
    const struct {
        const char* what;
        int32_t top;
        int32_t height;
    } rows[] = {{"favourites", listTop, 25}, {"Alice", listTop + 25, 21}, {"others", listTop + 46, 25},
                {"Bob", listTop + 71, 21}};
    for (const auto& row : rows)
        EXPECT_GT(nPictureProbe::InkIn(shown, listLeft + 2, row.top + 2, listRight, row.top + row.height - 3), 10)
            << row.what;
    // Nobody is selected yet: the job list (area 1002, below the 45-unit toolbar) is empty.
    const int32_t jobsLeft = kShareManagerX + 8, jobsRight = kShareManagerX + kShareManagerWidth - 226;
    const int32_t jobsTop = kShareManagerY + 72, jobsBottom = kShareManagerY + kShareManagerHeight - 50;
    EXPECT_EQ(nPictureProbe::InkIn(shown, jobsLeft, jobsTop, jobsRight, jobsBottom), 0);

    // A click on Alice selects her, and her received project shows in the job list.
    MoveTo(listLeft + 60, listTop + 25 + 10);
    Click(listLeft + 60, listTop + 25 + 10);
    cPicture selected;
    EXPECT_TRUE(WaitFor(
        [&] {
            selected = Settled(8);
            return nPictureProbe::InkIn(selected, jobsLeft, jobsTop, jobsRight, jobsBottom) > 100;
        },
        kPatience))
        << "the job list shows Alice's transfer";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_selected.ppm"), selected));

    // The button again closes the panel.
    MoveTo(kShareButtonX, kShareButtonY);
    Click(kShareButtonX, kShareButtonY);
    cPicture closed;
    EXPECT_TRUE(WaitFor(
        [&] {
            closed = Settled(8);
            const cShareManagerBox left = ShareManagerChanges(quiet, closed);
            return left.Empty() || (left.Width() < 300 && left.Height() < 300);
        },
        kPatience))
        << "the button closes the panel";
    AskWindowToClose();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}
