// The built program is a share peer from its start to its end: it announces itself online, answers discoveries and
// is-online checks on the fixed ports, and announces itself offline when it ends; a share arriving sounds its
// notification. The test runs it in a network namespace of the test's own (with a veth link that carries
// broadcasts), and speaks to it as another peer would.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "app/testing/panel_send_test_support.h"
#include "app/testing/share_panel_peers_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/wide_string.h"
#include "network/socket_client.h"
#include "platform/testing/private_network.h"
#include "platform/testing/wav_file.h"
#include "share/share_server.h"

namespace {

using namespace nProgramRunTest;

constexpr uint32_t kServerAnswer = nSocket::ProtocolType("sdsc");
constexpr uint32_t kOnlineAnswer = nSocket::ProtocolType("yuio");

struct cIdentity {
    uint32_t type = 0;
    cGUID auid;
    uint32_t services = 0;
    std::u16string name;
};

// The next message of the wanted type, with its identity body (type 0 when none came in time).
cIdentity Await(nSocket::cProtocolBasic& peer, uint32_t wanted, double seconds) {
    cIdentity identity;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        nSocket::cProtocolHeader header;
        const int32_t result = peer.ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            break;
        if (header.type != wanted)
            continue;
        cWString name;
        if (peer.ReadGUID(identity.auid) == 0 && peer.ReadUInt32(identity.services) == 0 &&
            peer.ReadString(name) == 0) {
            identity.type = header.type;
            identity.name = std::u16string(name.View());
        }
        break;
    }
    return identity;
}

class ShareServicesProgram : public cProgramRunTest {
protected:
    void SetUp() override {
        cProgramRunTest::SetUp();
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        static const bool ready = nPanelSendTest::EnterNetworkWithLink("cvapp0", "cvapp1", "10.79.0.1/24");
        if (!ready)
            GTEST_SKIP() << "no network namespace with a link can be made here";
    }
};

TEST_F(ShareServicesProgram, TheProgramAnnouncesItselfAnswersPeersAndSaysGoodbye) {
    // What every peer hears: the announcements on the listeners' port.
    nSocket::cClient announcements(u"255.255.255.255", 24587, 24587, true, true);
    ASSERT_EQ(announcements.Open(), 0);

    auto run = Start({mProgram}, Environment());
    const cIdentity online = Await(announcements, 2, 120);
    ASSERT_EQ(online.type, 2u) << "out: " << run->Out() << "\nerr: " << run->Err();
    EXPECT_TRUE(online.auid.IsSet());
    EXPECT_EQ(online.services, 3u);
    EXPECT_EQ(online.name, u"New Corvana User");

    // A discovery broadcast is answered by broadcast to the discovering peers' port.
    nSocket::cClient discovery(u"255.255.255.255", 24587, 24586, true, true);
    ASSERT_EQ(discovery.Open(), 0);
    ASSERT_EQ(discovery.SendMessage(1), 0);
    const cIdentity answer = Await(discovery, kServerAnswer, 10);
    ASSERT_EQ(answer.type, kServerAnswer);
    EXPECT_EQ(answer.auid, online.auid);

    // The TCP server answers an is-online check with the same identity.
    nSocket::cClient check(u"10.79.0.1", 24585, 0, false, false);
    ASSERT_EQ(check.Open(), 0);
    ASSERT_EQ(check.SendMessage(4), 0);
    const cIdentity present = Await(check, kOnlineAnswer, 10);
    ASSERT_EQ(present.type, kOnlineAnswer);
    EXPECT_EQ(present.auid, online.auid);
    EXPECT_EQ(present.name, u"New Corvana User");

    // A connection that sends nothing useful costs only itself.
    {
        nSocket::cClient junk(u"10.79.0.1", 24585, 0, false, false);
        ASSERT_EQ(junk.Open(), 0);
        int32_t count = 0;
        const char garbage[] = "GET / HTTP/1.0\r\n\r\n";
        ASSERT_EQ(junk.RawSend(count, garbage, int32_t(sizeof(garbage) - 1)), 0);
    }
    nSocket::cClient again(u"10.79.0.1", 24585, 0, false, false);
    ASSERT_EQ(again.Open(), 0);
    ASSERT_EQ(again.SendMessage(4), 0);
    EXPECT_EQ(Await(again, kOnlineAnswer, 10).auid, online.auid);

    // At its end the program says it goes offline, and it kept its identity for the next start.
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    const cIdentity offline = Await(announcements, 3, 10);
    EXPECT_EQ(offline.type, 3u);
    EXPECT_EQ(offline.auid, online.auid);
    auto second = Start({mProgram}, Environment());
    EXPECT_EQ(Await(announcements, 2, 120).auid, online.auid) << second->Err();
    EXPECT_EQ(second->Stop(), 0) << second->Err();
}

// A peer opens a file transfer and introduces itself: the program lists it and plays the installed
// "ShareNotification.wav" on an output stream of its own, leaving the shared device alone, every sample of the mono
// file on both channels. The peer speaks from 127.0.0.2, which is not one of the program's own addresses (a share
// from those is not listed and makes no sound).
TEST_F(ShareServicesProgram, AShareArrivingPlaysTheShareNotification) {
    const std::string shared = mBase + "/played.wav";
    mExtraEnvironment.push_back("CORVANA_AUDIO_SINK=wav:" + shared);
    const std::string capture = shared + ".private.wav"; // the notification's own stream
    nSocket::cClient announcements(u"255.255.255.255", 24587, 24587, true, true);
    ASSERT_EQ(announcements.Open(), 0);
    auto run = Start({mProgram}, Environment());
    ASSERT_EQ(Await(announcements, 2, 120).type, 2u) << "out: " << run->Out() << "\nerr: " << run->Err();
    EXPECT_FALSE(std::filesystem::exists(capture)) << "nothing plays before the share";

    auto message = [](uint32_t type, const std::string& body) {
        std::string out(12, '\0');
        const uint64_t length = 12 + body.size();
        for (int i = 0; i < 4; ++i)
            out[size_t(i)] = char(type >> (24 - 8 * i));
        for (int i = 0; i < 8; ++i)
            out[size_t(4 + i)] = char(length >> (56 - 8 * i));
        return out + body;
    };
    // The identity: the peer's id, its services (3) and its name as a counted text with its NUL.
    const std::string identity =
        std::string(16, '\x5a') + std::string("\0\0\0\3", 4) + std::string("\0\0\0\4", 4) + std::string("Ann", 4);
    const std::string both =
        message(nShare::kShareMessageSendFile, "") + message(nSocket::ProtocolType("susr"), identity);
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(24585);
    to.sin_addr.s_addr = htonl(0x7F000001);
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_EQ(send(peer, both.data(), both.size(), MSG_NOSIGNAL), ssize_t(both.size()));

    const cTestWavFile shipped = ReadTestWavFile(std::string(CORVANA_RUNTIME_DIR) + "/audio/ShareNotification.wav");
    ASSERT_TRUE(shipped.valid);
    std::vector<int16_t> expected;
    for (int16_t sample : shipped.Samples16())
        expected.insert(expected.end(), {sample, sample});
    EXPECT_TRUE(WaitFor([&] { return ReadTestWavFile(capture).data.size() >= expected.size() * 2; }, kPatience))
        << "err: " << run->Err();
    close(peer);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadTestWavFile(capture).Samples16(), expected);
    EXPECT_FALSE(std::filesystem::exists(shared)) << "the shared device is left alone";
}

// Two programs on two hosts announce themselves to each other; at their ends neither has stored the other, whom it
// knows from announcements only.
TEST_F(ShareServicesProgram, TwoProgramsOnTwoHostsStoreNoUserKnownFromAnnouncementsOnly) {
    const std::string nsenter = "/usr/bin/nsenter";
    if (access(nsenter.c_str(), X_OK) != 0)
        GTEST_SKIP() << "nsenter is not installed";
    nSharePanelPeers::cSecondHost host("cvapp1", "10.79.0.2/24");
    ASSERT_TRUE(host.IsUp());
    const std::string homeB = mBase + "/configB";
    const std::string tempB = mBase + "/tmpB";
    const std::string runtimeB = mBase + "/runtimeB";
    std::filesystem::create_directories(tempB);
    ASSERT_EQ(mkdir(runtimeB.c_str(), 0700), 0);
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(mConfigHome, "Ann"));
    ASSERT_TRUE(nSharePanelPeers::WriteUserName(homeB, "Bob"));
    std::vector<std::string> environmentB = Environment(homeB, tempB);
    for (std::string& entry : environmentB)
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            entry = "XDG_RUNTIME_DIR=" + runtimeB;

    nSocket::cClient announcements(u"255.255.255.255", 24587, 24587, true, true);
    ASSERT_EQ(announcements.Open(), 0);
    auto runA = Start({mProgram}, Environment());
    ASSERT_EQ(Await(announcements, 2, 120).name, u"Ann") << runA->Err();
    // B comes online second: it announces itself to A and discovers A.
    auto runB = Start({nsenter, "--net=" + host.NetworkNamespace(), mProgram}, environmentB);
    ASSERT_EQ(Await(announcements, 2, 120).name, u"Bob") << runB->Err();
    // Its discovery takes two seconds.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(runB->Stop(), 0) << runB->Err();
    EXPECT_EQ(runA->Stop(), 0) << runA->Err();

    for (const std::string& file : {ConfigSetFile(), homeB + "/crv studio 11/default/config.ini"}) {
        SCOPED_TRACE(file);
        const cConfigFile config(cFilePath(MultiByteToWString(file.c_str(), 1)));
        EXPECT_EQ(config.GetString(u"sharemanager", u"shareuserscount", u""), cWString(u"0"));
        EXPECT_FALSE(config.HasSection(u"sharemanager_shareuser0"));
    }
}

} // namespace
