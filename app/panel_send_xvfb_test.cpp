// Two built programs, each on a real X server and a host of its own (network namespaces joined by a veth pair, made
// by the test): Ann's program has a custom panel with one button; its panel menu's Panel > Send To lists Bob, found
// on the network, and choosing him sends the panel. Bob's program shows the offer in its share-services manager
// panel; his accept brings the package over and his open installs it as a panel named as Ann's, with her button,
// which asks before it runs code of Ann's and which his program keeps in its settings at its end. Ann's program keeps the finished transfer of the package. The
// screens are kept as test artefacts ("test-artefacts/panel_send_xvfb_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/picture_probe_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "app/testing/panel_send_test_support.h"
#include "app/testing/share_panel_peers_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "network/socket_client.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kSendStripHeight = 17;
constexpr int32_t kSendMenuRow = 17;
constexpr int32_t kSendMenuInset = 4;
// The stored panel's inner area opens at (300, 200); its layout area starts 6 units in and 5 down.
constexpr int32_t kSendPanelX = 300 + 6;
constexpr int32_t kSendPanelY = 200 + 5;
// Rows of the Panel group: Rename, Hide Text, a separator, Delete, Duplicate, Export, Send To; of Send To: the
// search, a separator, the first peer.
constexpr int32_t kSendToRow = 6;
constexpr int32_t kFirstPeerRow = 2;
// The share-services button of the main tool bar and the manager panel's place (as in its own test).
constexpr int32_t kSendShareButtonX = 435;
constexpr int32_t kSendShareButtonY = 33;
constexpr int32_t kSendManagerX = 160;
constexpr int32_t kSendManagerY = 150;
constexpr int32_t kSendManagerWidth = 764;
constexpr int32_t kSendManagerHeight = 296;
// Ann's row in Bob's user list: below the 19-unit name row, the empty favourites' header and the others' header.
constexpr int32_t kSendAnnRowX = kSendManagerX + kSendManagerWidth - 200 + 60;
constexpr int32_t kSendAnnRowY = kSendManagerY + 19 + 25 + 25 + 10;
// The job list and the first job row in it: the accept button on its second text line, right of the 55-unit icon;
// the open button along the row's right end.
constexpr int32_t kSendJobsLeft = kSendManagerX + 8;
constexpr int32_t kSendJobsTop = kSendManagerY + 72;
constexpr int32_t kSendJobsRight = kSendManagerX + kSendManagerWidth - 226;
constexpr int32_t kSendJobsBottom = kSendManagerY + kSendManagerHeight - 50;
// The bin along the main window's right edge that docked panels go to, and the received panel's one button in it.
constexpr int32_t kSendDockLeft = 1092;
constexpr int32_t kSendDockTop = 70;
constexpr int32_t kReceivedButtonX = 1120;
constexpr int32_t kReceivedButtonY = 89;
// The package kind as the settings keep it (the four characters "crvx" as a number).
constexpr const char* kPackageKindText = "1668445816";

// Waits for the online announcement of the named user on the listeners' port; whether it came.
bool HeardOnline(nSocket::cProtocolBasic& announcements, const std::u16string& name, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        nSocket::cProtocolHeader header;
        const int32_t result = announcements.ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            return false;
        cGUID auid;
        uint32_t services = 0;
        cWString announced;
        if (header.type == 2 && announcements.ReadGUID(auid) == 0 && announcements.ReadUInt32(services) == 0 &&
            announcements.ReadString(announced) == 0 && std::u16string(announced.View()) == name)
            return true;
    }
    return false;
}

class PanelSendXvfb : public nSharePanelPeers::cTwoProgramsTest {
protected:
    void SetUp() override {
        nSharePanelPeers::cTwoProgramsTest::SetUp();
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        if (access("/usr/bin/nsenter", X_OK) != 0)
            GTEST_SKIP() << "nsenter is not installed";
        static const bool ready = nPanelSendTest::EnterNetworkWithLink("cvps0", "cvps1", "10.83.0.1/24");
        if (!ready)
            GTEST_SKIP() << "no network namespace with a link can be made here";
    }

    void Shot(const std::string& name, const cWindowPicture& picture) const {
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("panel_send_xvfb_" + name + ".png"), picture));
    }

    // The picture once the job list's ink has changed from `before` by more than a few pixels.
    cWindowPicture JobListChanged(const cWindowPicture& before, const char* what) {
        cWindowPicture now;
        EXPECT_TRUE(WaitFor(
            [&] {
                now = Settled(8);
                return nPictureProbe::ChangedWithin(before, now, kSendJobsLeft, kSendJobsTop, kSendJobsRight, kSendJobsBottom)
                           .Width() > 10;
            },
            kPatience))
            << what;
        return now;
    }
};

TEST_F(PanelSendXvfb, APanelSentFromItsMenuArrivesAtThePeerAndIsInstalledAfterTheAccept) {
    nSharePanelPeers::cSecondHost host("cvps1", "10.83.0.2/24");
    ASSERT_TRUE(host.IsUp());
    const std::string homeB = mBase + "/configB";
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(mConfigHome, "Ann"));
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(homeB, "Bob"));
    // Ann's panel as an earlier run kept it: open, in edit mode, one button running a script command.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"
                                               "[ToolBoxList]\ncount=1\n00_name=Gift Panel\n00_x=300\n00_y=200\n"
                                               "00_w=191\n00_h=40\n00_showtext=1\n00_editable=0\n"
                                               "00_id=5e4d0000-0000-4000-8000-000000000001\n00_open=1\n00_count=1\n"
                                               "000_type=1\n000_text=Layer\n000_count=1\n"
                                               "000_cmd0=Cmd:cv_layercreate Gift\n"));
    const std::string settingsB = homeB + "/crv studio 11/default/config.ini";
    ASSERT_TRUE(WriteTestFile(settingsB, "[Main]\nDisplayBrushDraw=on\n"));

    nSocket::cClient announcements(u"255.255.255.255", 24587, 24587, true, true);
    ASSERT_EQ(announcements.Open(), 0);
    std::unique_ptr<cProgramRun> runA;
    LaunchOnServer(&runA);
    if (!Going())
        return;
    ASSERT_TRUE(WaitForWindow(*runA, [&] {
        const cWindowPicture shot = Shoot();
        return shot.width > 0 && FindMenuTitles(shot, kSendStripHeight).size() == 11;
    })) << runA->Err();
    ASSERT_TRUE(HeardOnline(announcements, u"Ann", 120)) << runA->Err();

    std::unique_ptr<cProgramRun> runB;
    LaunchSecond(&runB, homeB, host.NetworkNamespace());
    if (!Going())
        return;
    ASSERT_TRUE(HeardOnline(announcements, u"Bob", 120)) << runB->Err();
    SwapPrograms();
    ASSERT_TRUE(WaitForWindow(*runB)) << runB->Err();
    SwapPrograms();
    // Bob's discovery takes two seconds; by then each program lists the other.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // Ann: the panel menu on the panel's empty area, Panel > Send To > Bob.
    const cWindowPicture quietA = Settled();
    Shot("ann", quietA);
    const int32_t menuX = kSendPanelX + 150, menuY = kSendPanelY + 4;
    Click(menuX, menuY, 3);
    cWindowPicture opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Settled(8);
            return !nPictureProbe::ChangedWithin(quietA, opened, menuX, menuY - 2 * kSendMenuRow - 12, menuX + 60,
                                                 menuY)
                        .Empty();
        },
        kPatience))
        << "the panel menu opens";
    // The menu opens with its third row, Edit Mode, under the pointer; its first row is the Panel group.
    const int32_t rowX = menuX - 1 + 30;
    const int32_t panelRowY = menuY - 12 - 2 * kSendMenuRow + kSendMenuInset + kSendMenuRow / 2;
    int32_t groupX = 0;
    cWindowPicture panelGroup;
    ASSERT_TRUE(OpenMenuGroup(opened, rowX, panelRowY, &groupX, &panelGroup)) << "the Panel group opens";
    cWindowPicture sendGroup;
    ASSERT_TRUE(ChooseFromMenuGroup(panelGroup, groupX, panelRowY + kSendToRow * kSendMenuRow, kSendMenuRow,
                                    kFirstPeerRow, &sendGroup))
        << "Send To lists Bob";
    Shot("send_to", sendGroup);

    // Bob: the share-services panel from the tool bar, Ann selected, her offer accepted, then opened.
    SwapPrograms();
    const cWindowPicture quietB = Settled();
    Click(kSendShareButtonX, kSendShareButtonY);
    cWindowPicture manager;
    ASSERT_TRUE(WaitFor(
        [&] {
            manager = Settled(8);
            return nPictureProbe::ChangedWithin(quietB, manager, kSendManagerX, kSendManagerY, kSendManagerX + kSendManagerWidth,
                                                kSendManagerY + kSendManagerHeight)
                       .Width() >= kSendManagerWidth - 20;
        },
        kPatience))
        << "the share-services panel opens";
    Click(kSendAnnRowX, kSendAnnRowY);
    const cWindowPicture offered = JobListChanged(manager, "Ann's offer shows in the job list");
    Shot("offer", offered);
    Click(kSendJobsLeft + 58 + 25, kSendJobsTop + 21 + 8);
    // A finished transfer fills the row's progress line with its bar, from its left end on (at 0 % the line shows the
    // row's face there, as the heading's line does).
    cWindowPicture received;
    EXPECT_TRUE(WaitFor(
        [&] {
            received = Settled(8);
            return received.At(kSendJobsLeft + 68, kSendJobsTop + 25) != received.At(kSendJobsLeft + 68, kSendJobsTop + 4) &&
                   !nPictureProbe::ChangedWithin(offered, received, kSendJobsLeft, kSendJobsTop, kSendJobsRight, kSendJobsBottom)
                        .Empty();
        },
        kPatience))
        << "the accepted transfer finishes";
    Shot("received", received);
    Click(kSendJobsRight - 16, kSendJobsTop + 30);
    // The panel docks into the bin along the right edge, its button in it.
    cWindowPicture installed;
    EXPECT_TRUE(WaitFor(
        [&] {
            installed = Settled(8);
            return !nPictureProbe::ChangedWithin(received, installed, kSendDockLeft, kSendDockTop, installed.width - 4,
                                                 kSendDockTop + 40)
                        .Empty() &&
                   nPictureProbe::InkIn(installed, kSendDockLeft, kSendDockTop, installed.width - 4, kSendDockTop + 40) > 50;
        },
        kPatience))
        << "the received panel shows in the right bin";
    Shot("installed", installed);
    // A panel from a peer asks before its first button that runs a script command; Escape says no.
    Click(kReceivedButtonX, kReceivedButtonY);
    cWindowPicture asked;
    EXPECT_TRUE(WaitFor(
        [&] {
            asked = Settled(8);
            return nPictureProbe::ChangedWithin(installed, asked, 300, 300, 1000, 800).Width() > 100;
        },
        kPatience))
        << "the question before the peer's code runs";
    Shot("question", asked);
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));

    EXPECT_EQ(runB->Stop(), 0) << runB->Err();
    const cConfigFile kept(PathOf(settingsB));
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"count", u"")), "1") << "Bob's program installed the panel";
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"00_name", u"")), "Gift Panel");
    EXPECT_EQ(Narrow(kept.GetString(u"ToolBoxList", u"000_cmd0", u"")), "Cmd:cv_layercreate Gift");
    EXPECT_EQ(Narrow(kept.GetString(u"sharemanager_shareuser0_receiveservice0", u"receiveservice_filekind", u"")),
              kPackageKindText);

    SwapPrograms();
    EXPECT_EQ(runA->Stop(), 0) << runA->Err();
    const cConfigFile sent(PathOf(ConfigSetFile()));
    EXPECT_EQ(Narrow(sent.GetString(u"sharemanager_shareuser0", u"shareuser_name", u"")), "Bob");
    EXPECT_EQ(Narrow(sent.GetString(u"sharemanager_shareuser0_sendservice0", u"sendservice_filekind", u"")),
              kPackageKindText);
    EXPECT_EQ(Narrow(sent.GetString(u"sharemanager_shareuser0_sendservice0", u"sendservice_completed", u"")), "1");
}

} // namespace
