// Two built programs on two hosts (the test's network namespace and a second one, joined by a veth link), each on an
// X server of its own and driven with XTest: Ann's program finds Bob's, her share-services panel lists him, and she
// sends him her project from it; his panel lists her offer, he accepts it there, and the project arrives whole, or he
// refuses it and it ends cancelled on both sides. At their ends both programs keep the transfer's state. The pictures are kept as test artefacts
// ("test-artefacts/share_transfer_xvfb_*.png").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/internal/picture_probe_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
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

// The send kind's field (1007), at the left of the panel's last row.
constexpr int32_t kTransferKindX = kTransferInnerX + 75;
constexpr int32_t kTransferFieldY = kTransferInnerY + kTransferInnerHeight - 17 + 8;

// Ann's project: one clip of one flat colour.
constexpr uint32_t kTransferProjectColour = 0x2A9D5C;
// The open button of a completed receiving row: the square 25 wide at the row's right end.
constexpr int32_t kTransferOpenX = kTransferJobsRight - 30;
constexpr int32_t kTransferOpenY = kTransferJobsTop + kTransferRowInset + 30;

class SharePanelTransferXvfb : public nSharePanelPeers::cTwoProgramsTest {
protected:
    void SetUp() override {
        nSharePanelPeers::cTwoProgramsTest::SetUp();
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        if (access("/usr/bin/nsenter", X_OK) != 0)
            GTEST_SKIP() << "nsenter is not installed";
        // The servers first, in the machine's own network namespace.
        if (!StartServers())
            GTEST_SKIP() << "Xvfb is not available";
        static const bool entered = nPrivateNetwork::EnterPrivateNetwork();
        // The link goes with the second host of the test before: each test makes its own.
        if (!entered ||
            !nPrivateNetwork::RunIp({"link", "add", "cvpanel0", "type", "veth", "peer", "name", "cvpanel1"}) ||
            !nPrivateNetwork::RunIp({"link", "set", "cvpanel1", "up"}) ||
            !nPrivateNetwork::ConfigureLink("cvpanel0", "10.83.0.1/24"))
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
                   nWindowPicture::ArtefactPath(std::string("share_transfer_xvfb_") + who + ".png"), shown);
        return shown;
    }

    // Ink in the job list's first row.
    int32_t FirstJobInk(const cWindowPicture& picture) const {
        return nPictureProbe::InkIn(picture, kTransferInnerX + 8, kTransferJobsTop + 6, kTransferJobsRight - 8,
                                    kTransferJobsTop + 56);
    }

    // Bob's program here, Ann's on the second host: she comes online second, announces herself and finds him. The
    // fixture then drives Ann's program; the pictures are their main windows once started.
    void StartBoth(cWindowPicture* bobQuiet, cWindowPicture* annQuiet) {
        mHost = std::make_unique<nSharePanelPeers::cSecondHost>("cvpanel1", "10.83.0.2/24");
        ASSERT_TRUE(mHost->IsUp());
        ASSERT_TRUE(nSharePanelPeers::WriteUserName(mConfigHome, "Bob"));
        ASSERT_TRUE(nSharePanelPeers::WriteUserName(mHomeAnn, "Ann"));
        LaunchFirst(&mBob);
        if (!Going())
            return;
        *bobQuiet = StartedWindow(*mBob);
        // Ann's project: one clip of one flat colour, which no other part of the window shows.
        const std::string project =
            nProjectWindowXvfbTest::WriteOneClipProject(mBase + "/colours.crvp", 96, 64, [](int32_t, int32_t) {
                return kTransferProjectColour;
            });
        LaunchSecond(&mAnn, mHomeAnn, mHost->NetworkNamespace(), {project});
        if (!Going())
            return;
        SwapPrograms();
        *annQuiet = StartedWindow(*mAnn);
    }

    // Bob's canvas, once the project or clip that arrived opens on it, shows Ann's clip in its colour.
    void ExpectAnnsClipOnBobsCanvas(const char* picture) {
        cWindowPicture opened;
        nProjectWindowXvfbTest::cBox clip;
        EXPECT_TRUE(WaitFor(
            [&] {
                opened = Settled(8);
                clip = nProjectWindowXvfbTest::FindColour(opened, kTransferProjectColour);
                return !clip.Empty() && clip.Width() >= 40 && clip.Height() >= 30;
            },
            kPatience))
            << "Bob's canvas shows what arrived\n"
            << mBob->Err() << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(picture), opened);
    }

    // Bob's program and Ann's started as StartBoth does; Ann
    // selects Bob in her panel and sends her project, and Bob's panel lists her offer once he selects her. The
    // fixture then drives Bob's program; `offer` is his panel with the offer.
    void OfferFromAnnToBob(cWindowPicture* offer, bool asClip = false) {
        cWindowPicture bobQuiet, annQuiet;
        StartBoth(&bobQuiet, &annQuiet);
        if (!Going())
            return;

        // Ann's job list shows the offer waiting for Bob.
        const cWindowPicture annPanel = OpenPanelWithTheOtherUser(annQuiet, *mAnn, "ann");
        if (!Going())
            return;
        EXPECT_EQ(FirstJobInk(annPanel), 0) << "nobody is selected yet";
        Click(kTransferListLeft + 60, kTransferUserRowTop + 12);
        if (asClip) {
            EXPECT_TRUE(ChooseFromMenuAtPointer(kTransferKindX, kTransferFieldY, 1, 0)) << "the kind menu's Clip";
        }
        Click(kTransferSendX, kTransferSendY);
        EXPECT_TRUE(WaitFor(
            [&] {
                mAnnOffered = Settled(8);
                return FirstJobInk(mAnnOffered) > 100;
            },
            kPatience))
            << "Ann's job list shows the sending row\n"
            << mAnn->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_offered.png"),
                                                 mAnnOffered));

        // Bob's panel lists Ann; selecting her shows the offer with its accept and refuse buttons.
        SwapPrograms();
        OpenPanelWithTheOtherUser(bobQuiet, *mBob, "bob");
        if (!Going())
            return;
        Click(kTransferListLeft + 60, kTransferUserRowTop + 12);
        EXPECT_TRUE(WaitFor(
            [&] {
                *offer = Settled(8);
                return FirstJobInk(*offer) > 100;
            },
            kPatience))
            << "Bob's job list shows the offer\n"
            << mBob->Err();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_offer.png"), *offer));
    }

    // Once Bob has answered: the bar runs across the whole second line of his row where the accept and refuse
    // buttons were (a completed, refused or failed transfer); whether that came.
    bool WaitForTheDecidedRow(const cWindowPicture& offer, const char* picture) {
        const uint32_t background = offer.At(kTransferInnerX + kTransferRowInset + 2, kTransferJobsTop + 56);
        cWindowPicture decided;
        const bool shown = WaitFor(
            [&] {
                decided = Settled(8);
                const uint32_t left = decided.At(kTransferLineLeft + 4, kTransferLineTwoY);
                const uint32_t right = decided.At(kTransferLineEndX, kTransferLineTwoY);
                return left == right && right != background &&
                       right != offer.At(kTransferLineEndX, kTransferLineTwoY);
            },
            kPatience);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(picture), decided));
        return shown;
    }

    // Both programs asked to end, and the settings each kept: Bob's and Ann's. Bob's program is asked by the session
    // when `bobBySession` (a window's close asks about a new project that was never saved; the session's end does
    // not wait for an answer).
    void EndBoth(cConfigFile* bob, cConfigFile* ann, bool bobBySession = false) {
        if (bobBySession) {
            EXPECT_EQ(mBob->Stop(), 0) << mBob->Err();
        } else {
            AskWindowToClose();
            EXPECT_EQ(mBob->WaitForExit(kPatience), 0) << mBob->Err();
        }
        SwapPrograms();
        AskWindowToClose();
        EXPECT_EQ(mAnn->WaitForExit(kPatience), 0) << mAnn->Err();
        *bob = cConfigFile(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 1)));
        *ann = cConfigFile(cFilePath(MultiByteToWString((mHomeAnn + "/crv studio 11/default/config.ini").c_str(), 1)));
        EXPECT_EQ(bob->GetString(u"sharemanager_shareuser0", u"shareuser_name", u""), cWString(u"Ann"));
        EXPECT_EQ(ann->GetString(u"sharemanager_shareuser0", u"shareuser_name", u""), cWString(u"Bob"));
    }

    const std::string mHomeAnn = mBase + "/configAnn";
    std::unique_ptr<nSharePanelPeers::cSecondHost> mHost;
    std::unique_ptr<cProgramRun> mBob;
    std::unique_ptr<cProgramRun> mAnn;
    // Ann's panel with her offer waiting for Bob.
    cWindowPicture mAnnOffered;
};

// The name field of the panel (1015), on its first row right of the "My Name" label.
constexpr int32_t kTransferNameX = kTransferInnerX + 103 + 50;
constexpr int32_t kTransferNameY = kTransferInnerY + 8;

// The first job each keeps under the other user: Bob's receive job, Ann's send job.
constexpr const char16_t* kBobsJob = u"sharemanager_shareuser0_receiveservice0";
constexpr const char16_t* kAnnsJob = u"sharemanager_shareuser0_sendservice0";

} // namespace

TEST_F(SharePanelTransferXvfb, AProjectSentFromOnePanelArrivesOnceTheOtherPanelAcceptsIt) {
    cWindowPicture offer;
    OfferFromAnnToBob(&offer);
    if (!Going())
        return;
    Click(kTransferAcceptX, kTransferLineTwoY);
    EXPECT_TRUE(WaitForTheDecidedRow(offer, "share_transfer_xvfb_received.png"))
        << "the offer was accepted and its bar runs full\n"
        << mBob->Err();

    // The open button of the completed row shows its icon: the middle of its square holds more than the button's
    // own colour.
    const cWindowPicture decided = Settled(8);
    const std::vector<uint32_t> square =
        decided.Pixels(kTransferOpenX - decided.x - 6, kTransferOpenY - decided.y - 6, 12, 12);
    EXPECT_GT(std::set<uint32_t>(square.begin(), square.end()).size(), 1u) << "the open button draws its icon";

    // The open button of the completed row opens what arrived: Ann's clip, in its colour, on Bob's canvas.
    EXPECT_TRUE(nProjectWindowXvfbTest::FindColour(decided, kTransferProjectColour).Empty());
    Click(kTransferOpenX, kTransferOpenY);
    ExpectAnnsClipOnBobsCanvas("share_transfer_xvfb_opened.png");

    // Both ends keep the transfer as completed, under the other user, with the project's name and kind.
    cConfigFile bob, ann;
    EndBoth(&bob, &ann);
    const cWString name = bob.GetString(kBobsJob, u"receiveservice_filename", u"");
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(ann.GetString(kAnnsJob, u"sendservice_filename", u""), name);
    EXPECT_EQ(bob.GetString(kBobsJob, u"receiveservice_completed", u""), cWString(u"1"));
    EXPECT_EQ(ann.GetString(kAnnsJob, u"sendservice_completed", u""), cWString(u"1"));
    EXPECT_EQ(bob.GetString(kBobsJob, u"receiveservice_filekind", u""), cWString::Format(u"%d", int32_t(0x706A6374)));
}

// Refused in Bob's panel, the offer ends cancelled on both sides and nothing of it is kept as received.
TEST_F(SharePanelTransferXvfb, AnOfferRefusedInThePanelEndsCancelledOnBothSides) {
    cWindowPicture offer;
    OfferFromAnnToBob(&offer);
    if (!Going())
        return;
    Click(kTransferLineEndX, kTransferLineTwoY);
    EXPECT_TRUE(WaitForTheDecidedRow(offer, "share_transfer_xvfb_refused.png"))
        << "the offer was refused and its bar runs full\n"
        << mBob->Err();
    // Ann's row shows the refusal too, at her job's next receive.
    SwapPrograms();
    EXPECT_TRUE(WaitForTheDecidedRow(mAnnOffered, "share_transfer_xvfb_refused_sender.png")) << mAnn->Err();
    SwapPrograms();

    cConfigFile bob, ann;
    EndBoth(&bob, &ann);
    EXPECT_EQ(bob.GetString(kBobsJob, u"receiveservice_cancelled", u""), cWString(u"1"));
    EXPECT_EQ(ann.GetString(kAnnsJob, u"sendservice_cancelled", u""), cWString(u"1"));
    EXPECT_NE(bob.GetString(kBobsJob, u"receiveservice_completed", u"0"), cWString(u"1"));
    EXPECT_NE(ann.GetString(kAnnsJob, u"sendservice_completed", u"0"), cWString(u"1"));
}

// A name entered in Bob's panel reaches Ann's at once (long before the minute after which her program would ask his
// whether he is still there): her panel shows it, and his program keeps it.
TEST_F(SharePanelTransferXvfb, ANameEnteredInThePanelReachesThePeerAtOnce) {
    cWindowPicture bobQuiet, annQuiet;
    StartBoth(&bobQuiet, &annQuiet);
    if (!Going())
        return;
    const cWindowPicture annPanel = OpenPanelWithTheOtherUser(annQuiet, *mAnn, "ann");
    SwapPrograms();
    OpenPanelWithTheOtherUser(bobQuiet, *mBob, "bob");
    if (!Going())
        return;
    Click(kTransferNameX, kTransferNameY);
    PressKey(XK_End);
    for (int i = 0; i < 10; ++i)
        PressKey(XK_BackSpace);
    TypeText("Robert");
    PressKey(XK_Return);

    SwapPrograms();
    cWindowPicture renamed;
    EXPECT_TRUE(WaitFor(
        [&] {
            renamed = Settled(8);
            return !nPictureProbe::ChangedWithin(annPanel, renamed, kTransferListLeft + 2, kTransferUserRowTop + 4,
                                                 kTransferListLeft + 180, kTransferUserRowTop + 20)
                        .Empty();
        },
        std::chrono::seconds(20)))
        << "Ann's panel shows Bob's new name\n"
        << mBob->Err()
        << nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("share_transfer_xvfb_renamed.png"), renamed);
    SwapPrograms();
    AskWindowToClose();
    EXPECT_EQ(mBob->WaitForExit(kPatience), 0) << mBob->Err();
    SwapPrograms();
    AskWindowToClose();
    EXPECT_EQ(mAnn->WaitForExit(kPatience), 0) << mAnn->Err();
    const cConfigFile annConfig(
        cFilePath(MultiByteToWString((mHomeAnn + "/crv studio 11/default/config.ini").c_str(), 1)));
    // She knows him from his announcements only: she stores no user.
    EXPECT_EQ(annConfig.GetString(u"sharemanager", u"shareuserscount", u""), cWString(u"0"));
    const cConfigFile registry(cFilePath(MultiByteToWString((mConfigHome + "/corvana/registry.ini").c_str(), 1)));
    EXPECT_EQ(registry.GetString(u"Software\\Corvana Ateliers\\crv-studio-11", u"CurrentUserName", u""),
              cWString(u"Robert"));
}

// With Clip chosen in Ann's send area, her current clip goes to Bob as a clip; his row's open button offers to put it
// into his project or to open it as a project of its own, and the latter shows Ann's clip on his canvas.
TEST_F(SharePanelTransferXvfb, AClipSentFromThePanelOpensAsAProjectOfItsOwn) {
    cWindowPicture offer;
    OfferFromAnnToBob(&offer, true);
    if (!Going())
        return;
    Click(kTransferAcceptX, kTransferLineTwoY);
    EXPECT_TRUE(WaitForTheDecidedRow(offer, "share_transfer_xvfb_clip.png")) << mBob->Err();
    EXPECT_TRUE(nProjectWindowXvfbTest::FindColour(Settled(8), kTransferProjectColour).Empty());
    EXPECT_TRUE(ChooseFromMenuAtPointer(kTransferOpenX, kTransferOpenY, 1, -1)) << "the open menu's new project";
    ExpectAnnsClipOnBobsCanvas("share_transfer_xvfb_clip_opened.png");

    cConfigFile bob, ann;
    EndBoth(&bob, &ann, true);
    const cWString name = bob.GetString(kBobsJob, u"receiveservice_filename", u"");
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(ann.GetString(kAnnsJob, u"sendservice_filename", u""), name);
    EXPECT_EQ(bob.GetString(kBobsJob, u"receiveservice_completed", u""), cWString(u"1"));
    EXPECT_EQ(ann.GetString(kAnnsJob, u"sendservice_completed", u""), cWString(u"1"));
    EXPECT_EQ(bob.GetString(kBobsJob, u"receiveservice_filekind", u""), cWString::Format(u"%d", int32_t(0x636C6970)));
}
