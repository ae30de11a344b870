// The built program on a real X server, driven with XTest input, with two share users stored in the configuration
// set from earlier runs (one a favourite that sent a project, the other one a clip was offered to): the main tool
// bar's share-services button runs the action that opens the share-services manager panel, which lists both users
// under their group headers; a click on a user selects it and lists its transfer in the job list; the button then
// closes the panel. The pictures are kept as test artefacts ("test-artefacts/share_manager_xvfb_*.png").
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

    // Twenty users as an earlier run stored them, more than the user list shows at once.
    void StoreManyUsers() {
        constexpr int32_t kUsers = 20;
        WriteSettings({{u"shareuserscount", u"20"}}, u"sharemanager");
        for (int32_t i = 0; i < kUsers; ++i) {
            const std::u16string name = u"User " + Wide16(std::to_string(i + 1));
            const std::u16string auid = u"0a1b2c3d-0000-4000-8000-0000000001" + Wide16(std::to_string(10 + i));
            const std::u16string ip = u"203.0.113." + Wide16(std::to_string(20 + i));
            const std::u16string section = u"sharemanager_shareuser" + Wide16(std::to_string(i));
            WriteSettings({{u"shareuser_name", name.c_str()},
                           {u"shareuser_auid", auid.c_str()},
                           {u"shareuser_ip", ip.c_str()},
                           {u"shareuser_allowedservices", u"3"},
                           {u"shareuser_infos", u"kept"}},
                          section.c_str());
        }
    }
    static std::u16string Wide16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // Opens the panel with the tool bar's button; the picture once it shows, compared with `quiet`.
    cPicture OpenPanel(const cPicture& quiet, const std::unique_ptr<cProgramRun>& run) {
        cPicture shown;
        cShareManagerBox panel;
        MoveTo(kShareButtonX, kShareButtonY);
        Click(kShareButtonX, kShareButtonY);
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                panel = ShareManagerChanges(quiet, shown);
                return !panel.Empty() && panel.Width() >= kShareManagerWidth - 20 &&
                       panel.Height() >= kShareManagerHeight - 20;
            },
            kPatience))
            << "the panel opens\n"
            << run->Err();
        return shown;
    }

    // The main window once the program has started, its menu titles drawn and its canvas clear.
    cPicture QuietStart(const std::unique_ptr<cProgramRun>& run) {
        cPicture quiet;
        EXPECT_TRUE(WaitForWindow(*run, [&] {
            quiet = Shoot();
            return quiet.width > 0 && FindMenuTitles(quiet, kShareManagerStripHeight).size() == 11;
        })) << run->Err();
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
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_start.png"), quiet));

    const cPicture shown = OpenPanel(quiet, run);
    ASSERT_GE(ShareManagerChanges(quiet, shown).Width(), kShareManagerWidth - 20)
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_open.png"), shown);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_open.png"), shown));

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
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_selected.png"), selected));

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

namespace {

// Pixels of `after` that are not those of `before` `shift` rows further down, within the columns and rows given.
int32_t ShiftedMismatches(const cPicture& before, const cPicture& after, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t shift) {
    int32_t mismatches = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            mismatches += after.At(x, y) != before.At(x, y + shift) ? 1 : 0;
    return mismatches;
}

} // namespace

// The wheel over the user list moves its rows up 12 pixels a step; the panel's window left open at the end opens
// again, at its place, when the program starts next.
TEST_F(ShareManagerPanelXvfb, TheWheelScrollsTheUserListAndTheOpenPanelComesBackNextRun) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nRoom=Room-1\n"));
    StoreManyUsers();
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    const cPicture quiet = QuietStart(run);
    const cPicture shown = OpenPanel(quiet, run);
    if (!Going())
        return;
    const int32_t listLeft = kShareManagerX + kShareManagerWidth - 200 + 2, listRight = listLeft + 176;
    const int32_t listTop = kShareManagerY + 19, listBottom = kShareManagerY + kShareManagerHeight - 45;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_many.png"), shown));
    ASSERT_GT(nPictureProbe::InkIn(shown, listLeft, listBottom - 40, listRight, listBottom), 10)
        << "the list is full down to its end";

    // Three steps towards the user: the rows move up by 36 pixels, the first rows go out of sight.
    for (int step = 0; step < 3; ++step)
        Click(listLeft + 80, listTop + 100, 5);
    // The pointer then rests over the empty job list, so that no tooltip covers the user list.
    const auto rest = [&] { MoveTo(kShareManagerX + 60, kShareManagerY + 150); };
    rest();
    cPicture scrolled;
    int32_t mismatches = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            scrolled = Settled(8);
            mismatches = ShiftedMismatches(shown, scrolled, listLeft, listTop + 6, listRight, listBottom - 60, 36);
            return mismatches < 40;
        },
        std::chrono::seconds(20)))
        << "the list moved up by 36 pixels: " << mismatches << " pixels differ\n"
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_wheel.png"), scrolled);
    EXPECT_NE(nPictureProbe::ChangedWithin(shown, scrolled, listLeft, listTop, listRight, listBottom).Empty(), true);
    // One step back away from the user: 24 pixels down from the first picture.
    Click(listLeft + 80, listTop + 100, 4);
    rest();
    EXPECT_TRUE(WaitFor(
        [&] {
            scrolled = Settled(8);
            mismatches = ShiftedMismatches(shown, scrolled, listLeft, listTop + 6, listRight, listBottom - 60, 24);
            return mismatches < 40;
        },
        std::chrono::seconds(20)))
        << mismatches << " pixels differ";

    // The program ends with the panel open: its place and state are kept in the current room.
    AskWindowToClose();
    ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"Room-1", u"PanelShareServicesManager-WinVisible"), "1");
    EXPECT_EQ(ReadSetting(u"Room-1", u"PanelShareServicesManager-WinW"), std::to_string(kShareManagerWidth));

    // The next start opens it again by itself, where it was.
    std::unique_ptr<cProgramRun> next;
    LaunchOnServer(&next);
    if (!Going())
        return;
    cPicture again;
    EXPECT_TRUE(WaitForWindow(*next, [&] {
        again = Shoot();
        return again.width > 0 &&
               nPictureProbe::InkIn(again, listLeft, listTop + 2, listRight, listTop + 40) > 10;
    })) << "the panel is open at the start\n"
        << next->Err();
    again = Settled();
    EXPECT_LT(ShiftedMismatches(shown, again, listLeft, listTop + 6, listRight, listBottom - 60, 0), 40)
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_next_run.png"), again);
    AskWindowToClose();
    EXPECT_EQ(next->WaitForExit(kPatience), 0) << next->Err();
}

namespace {

// The panel's inner area starts 5 pixels in from the left of its window and 4 down, 754 x 288 pixels. The send
// area's value fields are on its last row: the kind (1007) at the left, the clip (1009) in the second half of the
// space between the kind and the send button.
constexpr int32_t kShareInnerX = kShareManagerX + 5;
constexpr int32_t kShareInnerY = kShareManagerY + 4;
constexpr int32_t kShareFieldY = kShareInnerY + 288 - 17 + 8;
constexpr int32_t kShareKindFieldX = kShareInnerX + 75;
constexpr int32_t kShareClipFieldLeft = kShareInnerX + 353;
constexpr int32_t kShareClipFieldRight = kShareClipFieldLeft + 197;

} // namespace

// The send area's kind field offers Clip; with it the clip field lists the current project's clips below the
// current-clip row and a separator, and shows the one chosen.
TEST_F(ShareManagerPanelXvfb, TheClipFieldOffersTheProjectsClipsAndShowsTheChosenOne) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    const cPicture quiet = QuietStart(run);
    cPicture shown = OpenPanel(quiet, run);
    if (!Going())
        return;
    // Before Clip is chosen there is no clip field.
    EXPECT_EQ(nPictureProbe::InkIn(shown, kShareClipFieldLeft + 4, kShareFieldY - 6, kShareClipFieldRight - 4,
                                   kShareFieldY + 6),
              0);
    // The value fields' menus open at the pointer with the marked row under it (the row above the first when none is).
    EXPECT_TRUE(ChooseFromMenuAtPointer(kShareKindFieldX, kShareFieldY, 1, 0)) << "the kind menu's Clip";
    cPicture clipKind;
    EXPECT_TRUE(WaitFor(
        [&] {
            clipKind = Settled(8);
            return nPictureProbe::InkIn(clipKind, kShareClipFieldLeft + 4, kShareFieldY - 6, kShareClipFieldRight - 4,
                                        kShareFieldY + 6) > 10;
        },
        kPatience))
        << "the clip field shows"
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_clip_kind.png"), clipKind);

    // The clip menu: the current clip, a separator and the project's one clip; choosing the clip names it.
    EXPECT_TRUE(ChooseFromMenuAtPointer((kShareClipFieldLeft + kShareClipFieldRight) / 2, kShareFieldY, 2, -1))
        << "the clip menu's clip";
    cPicture chosen;
    cShareManagerBox field;
    EXPECT_TRUE(WaitFor(
        [&] {
            chosen = Settled(8);
            field = nPictureProbe::ChangedWithin(clipKind, chosen, kShareClipFieldLeft, kShareFieldY - 8,
                                                 kShareClipFieldRight, kShareFieldY + 8);
            return !field.Empty();
        },
        kPatience))
        << "the clip field names the chosen clip"
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_clip_chosen.png"), chosen);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_manager_xvfb_clip_chosen.png"), chosen));
    AskWindowToClose();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}
