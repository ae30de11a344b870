// Two built programs on two hosts (the test's network namespace and a second one, joined by a veth link), each on an
// X server of its own and driven with XTest: Ann's program finds Bob's, her share-services panel lists him, and she
// sends him her project from it; his panel lists her offer, he accepts it there, and the project arrives whole. At
// their ends both programs keep the transfer as completed. The pictures are kept as test artefacts
// ("test-artefacts/share_transfer_xvfb_*.ppm").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "app/internal/picture_probe_test_support.h"
#include "app/testing/share_panel_peers_test_support.h"
#include "platform/testing/private_network.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The share-services button of the main tool bar, and the panel's window: 764 x 296 at (160, 150), its inner area
// 5 pixels in from the left and 4 down.
constexpr int32_t kTransferButtonX = 435;
constexpr int32_t kTransferButtonY = 33;
constexpr int32_t kTransferPanelX = 160;
constexpr int32_t kTransferPanelY = 150;
constexpr int32_t kTransferPanelWidth = 764;
constexpr int32_t kTransferPanelHeight = 296;
constexpr int32_t kTransferInnerX = kTransferPanelX + 5;
constexpr int32_t kTransferInnerY = kTransferPanelY + 4;
constexpr int32_t kTransferInnerWidth = kTransferPanelWidth - 10;
constexpr int32_t kTransferInnerHeight = 288;
// A row window's gadgets start 5 pixels inside it.
constexpr int32_t kTransferRowInset = 5;
// The user list (area 1003): with no favourites, the two group headers and then the one other user's row.
constexpr int32_t kTransferListLeft = kTransferInnerX + kTransferInnerWidth - 200;
constexpr int32_t kTransferUserRowTop = kTransferInnerY + 19 + 25 + 25;
// The job list (area 1002) and its first row: the accept button on the left half of the row's second line, the
// progress bar across that line once the offer is decided.
constexpr int32_t kTransferJobsTop = kTransferInnerY + 64;
constexpr int32_t kTransferJobsRight = kTransferInnerX + kTransferInnerWidth - 218;
constexpr int32_t kTransferLineLeft = kTransferInnerX + kTransferRowInset + 60;
constexpr int32_t kTransferLineTwoY = kTransferJobsTop + kTransferRowInset + 21 + 8;
constexpr int32_t kTransferAcceptX = kTransferLineLeft + 70;
constexpr int32_t kTransferLineEndX = kTransferJobsRight - 25 - 4 - 30;
// The send button, 200 x 36 at the panel's bottom right.
constexpr int32_t kTransferSendX = kTransferInnerX + kTransferInnerWidth - 100;
constexpr int32_t kTransferSendY = kTransferInnerY + kTransferInnerHeight - 18;

class SharePanelTransferXvfb : public nSharePanelPeers::cTwoProgramsTest {
protected:
    void SetUp() override {
        nSharePanelPeers::cTwoProgramsTest::SetUp();
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        if (access("/usr/bin/nsenter", X_OK) != 0)
            GTEST_SKIP() << "nsenter is not installed";
        static const bool ready =
            nPrivateNetwork::EnterPrivateNetwork() &&
            nPrivateNetwork::RunIp({"link", "add", "cvpanel0", "type", "veth", "peer", "name", "cvpanel1"}) &&
            nPrivateNetwork::RunIp({"link", "set", "cvpanel1", "up"}) &&
            nPrivateNetwork::ConfigureLink("cvpanel0", "10.83.0.1/24");
        if (!ready)
            GTEST_SKIP() << "no network namespace with a link can be made here";
    }

    // The program's main window once it has started and drawn its menu titles; the settled picture.
    cWindowPicture StartedWindow(const cProgramRun& run) {
        cWindowPicture quiet;
        EXPECT_TRUE(WaitForWindow(run, [&] {
            quiet = Shoot();
            return quiet.width > 0 && FindMenuTitles(quiet, 17).size() == 11;
        })) << run.Err();
        return Settled();
    }

    // Opens the panel with the tool bar's button and waits until the other user's row shows in its list (the
    // programs find each other within seconds of the second start).
    cWindowPicture OpenPanelWithTheOtherUser(const cWindowPicture& quiet, const cProgramRun& run, const char* who) {
        Click(kTransferButtonX, kTransferButtonY);
        cWindowPicture shown;
        EXPECT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                const nPictureProbe::cChangedBox panel = nPictureProbe::ChangedWithin(
                    quiet, shown, kTransferPanelX, kTransferPanelY, kTransferPanelX + kTransferPanelWidth,
                    kTransferPanelY + kTransferPanelHeight);
                return !panel.Empty() && panel.Width() >= kTransferPanelWidth - 20 &&
                       nPictureProbe::InkIn(shown, kTransferListLeft + 20, kTransferUserRowTop + 4,
                                            kTransferListLeft + 160, kTransferUserRowTop + 20) > 10;
            },
            kPatience))
            << who << "'s panel lists the other user\n"
            << run.Err()
            << nWindowPicture::WritePicture(
                   nWindowPicture::ArtefactPath(std::string("share_transfer_xvfb_") + who + ".ppm"), shown);
        return shown;
    }

    // Ink in the job list's first row.
    int32_t FirstJobInk(const cWindowPicture& picture) const {
        return nPictureProbe::InkIn(picture, kTransferInnerX + 8, kTransferJobsTop + 6, kTransferJobsRight - 8,
                                    kTransferJobsTop + 56);
    }
};

} // namespace

TEST_F(SharePanelTransferXvfb, AProjectSentFromOnePanelArrivesOnceTheOtherPanelAcceptsIt) {
    nSharePanelPeers::cSecondHost host("cvpanel1", "10.83.0.2/24");
    ASSERT_TRUE(host.IsUp());
    const std::string homeAnn = mBase + "/configAnn";
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(mConfigHome, "Bob"));
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(homeAnn, "Ann"));

    // Bob's program here, Ann's on the second host: she comes online second, announces herself and finds him.
    std::unique_ptr<cProgramRun> bob;
    LaunchOnServer(&bob);
    if (!Going())
        return;
    const cWindowPicture bobQuiet = StartedWindow(*bob);
    std::unique_ptr<cProgramRun> ann;
    LaunchSecond(&ann, homeAnn, host.NetworkNamespace());
    if (!Going())
        return;
    SwapPrograms();
    const cWindowPicture annQuiet = StartedWindow(*ann);
    if (!Going())
        return;

    // Ann selects Bob in her panel and sends her project: her job list shows the offer waiting for him.
    const cWindowPicture annPanel = OpenPanelWithTheOtherUser(annQuiet, *ann, "ann");
    if (!Going())
        return;
    EXPECT_EQ(FirstJobInk(annPanel), 0) << "nobody is selected yet";
    Click(kTransferListLeft + 60, kTransferUserRowTop + 12);
    Click(kTransferSendX, kTransferSendY);
    cWindowPicture offered;
    EXPECT_TRUE(WaitFor(
        [&] {
            offered = Settled(8);
            return FirstJobInk(offered) > 100;
        },
        kPatience))
        << "Ann's job list shows the sending row\n"
        << ann->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_offered.ppm"), offered));

    // Bob's panel lists Ann; selecting her shows the offer with its accept and refuse buttons, and he accepts.
    SwapPrograms();
    const cWindowPicture bobPanel = OpenPanelWithTheOtherUser(bobQuiet, *bob, "bob");
    if (!Going())
        return;
    Click(kTransferListLeft + 60, kTransferUserRowTop + 12);
    cWindowPicture offer;
    EXPECT_TRUE(WaitFor(
        [&] {
            offer = Settled(8);
            return FirstJobInk(offer) > 100;
        },
        kPatience))
        << "Bob's job list shows the offer\n"
        << bob->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_offer.ppm"), offer));
    Click(kTransferAcceptX, kTransferLineTwoY);
    // The transfer ends: the bar runs across the whole second line where the accept and refuse buttons were.
    const uint32_t background = offer.At(kTransferInnerX + kTransferRowInset + 2, kTransferJobsTop + 56);
    cWindowPicture received;
    EXPECT_TRUE(WaitFor(
        [&] {
            received = Settled(8);
            const uint32_t left = received.At(kTransferLineLeft + 4, kTransferLineTwoY);
            const uint32_t right = received.At(kTransferLineEndX, kTransferLineTwoY);
            return left == right && right != background && right != offer.At(kTransferLineEndX, kTransferLineTwoY);
        },
        kPatience))
        << "the offer was accepted and its bar runs full\n"
        << bob->Err()
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_received.ppm"), received);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_received.ppm"), received));

    // Both ends keep the transfer as completed, under the other user, with the project's name.
    AskWindowToClose();
    EXPECT_EQ(bob->WaitForExit(kPatience), 0) << bob->Err();
    SwapPrograms();
    AskWindowToClose();
    EXPECT_EQ(ann->WaitForExit(kPatience), 0) << ann->Err();
    const cConfigFile bobConfig(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 1)));
    const cConfigFile annConfig(
        cFilePath(MultiByteToWString((homeAnn + "/crv studio 11/default/config.ini").c_str(), 1)));
    EXPECT_EQ(bobConfig.GetString(u"sharemanager_shareuser0", u"shareuser_name", u""), cWString(u"Ann"));
    EXPECT_EQ(annConfig.GetString(u"sharemanager_shareuser0", u"shareuser_name", u""), cWString(u"Bob"));
    const cWString fileName = bobConfig.GetString(u"sharemanager_shareuser0_receiveservice0", u"receiveservice_filename", u"");
    EXPECT_FALSE(fileName.IsEmpty());
    EXPECT_EQ(annConfig.GetString(u"sharemanager_shareuser0_sendservice0", u"sendservice_filename", u""), fileName);
    EXPECT_EQ(bobConfig.GetString(u"sharemanager_shareuser0_receiveservice0", u"receiveservice_completed", u""),
              cWString(u"1"));
    EXPECT_EQ(annConfig.GetString(u"sharemanager_shareuser0_sendservice0", u"sendservice_completed", u""),
              cWString(u"1"));
    EXPECT_EQ(bobConfig.GetString(u"sharemanager_shareuser0_receiveservice0", u"receiveservice_filekind", u""),
              cWString::Format(u"%d", int32_t(0x706A6374)));
}
