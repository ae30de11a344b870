// Two share peers on two hosts: the test process and a child process, each in a network namespace of its own,
// joined by a veth pair (10.78.0.1 and 10.78.0.2), both on the fixed ports. Each runs the real share services: the
// TCP server, the UDP listener, going online, discovery, the presence checks and the file jobs.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/registry.h"
#include "foundation/system_info.h"
#include "foundation/tag_file.h"
#include "foundation/wide_string.h"
#include "network/socket_client.h"
#include "platform/ip_socket.h"
#include "platform/testing/private_network.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

constexpr const char* kHostA = "10.78.0.1";
constexpr const char* kHostB = "10.78.0.2";
constexpr uint32_t kIntroduce = nSocket::ProtocolType("susr");
constexpr uint32_t kAccept = nSocket::ProtocolType("acpt");
constexpr uint32_t kPacket = nSocket::ProtocolType("pckt");
constexpr uint32_t kPacketGood = nSocket::ProtocolType("pkok");
constexpr uint32_t kPacketWrong = nSocket::ProtocolType("pkwg");
constexpr uint32_t kReceiverError = nSocket::ProtocolType("erpt");

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string Narrow(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

// The bytes of an in-memory file, from its start.
std::string Bytes(cFileCache& file) {
    const int64_t position = file.Tell();
    file.Seek(0, 0);
    std::string bytes(size_t(file.Size()), '\0');
    const int32_t read = file.Read(bytes.data(), int32_t(bytes.size()));
    bytes.resize(size_t(read < 0 ? 0 : read));
    file.Seek(position, 0);
    return bytes;
}

// One process's share peer: its own registry file (so its own identity), disk store and services.
class cPeer {
public:
    explicit cPeer(const char* name) {
        const cFilePath registry(MultiByteToWString((mFolder.Path() + "/registry.ini").c_str(), 1));
        SetRegistryFiles(nullptr, &registry);
        SetRegistryString(int32_t(0x63756368u), "crv-studio-11", "CurrentUserName", MultiByteToWString(name, 1));
        nShare::cShareHooks hooks;
        hooks.reportProblem = &CountProblem;
        nShare::SetHooks(hooks);
        nShare::SetReceiveFolder(cFilePath(MultiByteToWString(mFolder.Path().c_str(), 1)));
    }

    void Start() {
        GetShareServer()->Start();
        GetShareServerInfos()->Start();
        cShareManager::Get()->GoOnline();
    }

    ~cPeer() { Stop(); }

    void Stop() {
        if (mStopped)
            return;
        mStopped = true;
        cShareManager::Get()->GoOffline();
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        for (int32_t i = 0; i < users->Count(); ++i)
            static_cast<cShareUser*>(users->Get(i))->PurgeServices(true);
        nBase::cRefCountObject::Release(users);
        cShareManager::Destroy();
        ReleaseShareServerInfos();
        ReleaseShareServer();
        nShare::SetHooks(nShare::cShareHooks());
        SetRegistryFiles(nullptr, nullptr);
    }

    // The listed user at the address (no reference; when onlineOnly, the first online one), or null.
    static cShareUser* UserAt(const char* address, bool onlineOnly = false) {
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        cShareUser* found = nullptr;
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            if (Narrow(user->mAddress) == address && (!onlineOnly || user->mOnline) && found == nullptr)
                found = user;
        }
        nBase::cRefCountObject::Release(users);
        return found;
    }

    static void CountProblem(const cWString& text) {
        ++Problems();
        LastProblem() = Narrow(text);
    }
    static int32_t& Problems() {
        static int32_t count = 0;
        return count;
    }
    static std::string& LastProblem() {
        static std::string text;
        return text;
    }

private:
    cTempFolder mFolder;
    cScopedDiskMap mDiskMap;
    bool mStopped = false;
};

// ---- The child: peer B ----------------------------------------------------------------------------------------------

std::string ReadLine(int fd, double seconds) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

void WriteLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(fd, text.data(), text.size());
}

// Peer B: answers offers as its user would (refuses "refused.crvp", accepts the rest) until A says "finish", then
// reports every receive job and opens the received project.
std::string RunPeerB(int fromParent) {
    cPeer peer("Bea");
    peer.Start();
    std::string report;
    for (;;) {
        pollfd entry{fromParent, POLLIN, 0};
        if (poll(&entry, 1, 20) > 0)
            break;
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            nOS::cProcessLockGuard hold(cShareManager::GetLock());
            for (int32_t j = 0; j < user->CountReceiveServices(); ++j) {
                cShareServerServiceSendFile* job = user->GetReceiveService(j);
                if (!job->IsOffered() || job->IsAccepted() || job->IsCancelled())
                    continue;
                if (job->GetName() == cWString(u"refused.crvp"))
                    job->SetCancelled();
                else
                    job->SetAccepted();
            }
        }
        nBase::cRefCountObject::Release(users);
    }
    (void)ReadLine(fromParent, 1);
    // A and the hand-made peers share one address; A is the one that announced itself online.
    cShareUser* a = cPeer::UserAt(kHostA, true);
    report += "sees-a=" + std::string(a != nullptr ? "online " + Narrow(a->mName) : "no") + ";";
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* user = static_cast<cShareUser*>(users->Get(i));
        for (int32_t j = 0; j < user->CountReceiveServices(); ++j) {
            cShareServerServiceSendFile* job = user->GetReceiveService(j);
            WaitUntil([job] { return !job->IsRunning(); }, 10);
            const std::string name = Narrow(job->GetName());
            const std::string state = job->IsCompleted() ? "done" : job->IsCancelled() ? "cancelled" : "failed";
            const std::string bytes = Bytes(*job->GetFile());
            report += "job " + name + " " + state + " " + std::to_string(bytes.size()) + " " +
                      std::to_string(nShare::ShareChecksum(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                           int32_t(bytes.size()))) +
                      ";";
            if (name == "scene.crvp" && job->IsCompleted()) {
                const int32_t before = CountOpenDocuments();
                const int32_t opened = job->OpenReceivedFile(false);
                cStoryboard* document = GetCurrentStoryboard();
                report += "opened " + std::to_string(opened) + " " + std::to_string(CountOpenDocuments() - before) +
                          " " + (document != nullptr ? Narrow(document->GetPath().GetFileName()) : "none") + " " +
                          std::to_string(document != nullptr ? document->GetDrawingCount() : -1) + ";";
                SetCurrentStoryboard(nullptr);
                SetActiveDocument(nullptr);
                while (CountOpenDocuments() > before)
                    delete GetOpenDocument(0);
            }
        }
    }
    nBase::cRefCountObject::Release(users);
    report += "problems=" + std::to_string(cPeer::Problems()) + " " + cPeer::LastProblem() + ";";
    peer.Stop();
    return report;
}

// ---- The parent: peer A ---------------------------------------------------------------------------------------------

// A raw client that speaks the file protocol by hand, the way a hostile or broken peer might.
class cRawPeer {
public:
    cRawPeer() : mClient(new nSocket::cClient(MultiByteToWString(kHostB, 1), nShare::kShareTcpPort, 0, false, false)) {}
    ~cRawPeer() { nBase::cRefCountObject::Release(mClient); }

    bool Offer(const char* name, int64_t size) {
        if (mClient->Open() != 0 || mClient->SendMessage(nShare::kShareMessageSendFile) != 0)
            return false;
        cGUID stranger;
        stranger.Create();
        nShare::WriteIdentity(*mClient, stranger, 3, u"Mallory");
        if (mClient->SendMessage(kIntroduce) != 0)
            return false;
        mClient->WriteString(MultiByteToWString(name, 1));
        mClient->WriteInt64(size);
        return mClient->SendMessage(uint32_t(kShareKindProject)) == 0;
    }
    bool Packet(const std::string& bytes, uint32_t checksum, uint32_t announcedCount) {
        mClient->WriteUInt32(checksum);
        mClient->WriteUInt32(announcedCount);
        mClient->WriteBytes(bytes.data(), int32_t(bytes.size()));
        return mClient->SendMessage(kPacket) == 0;
    }
    // The next answer's type; 0 when none came within the seconds or the stream ended.
    uint32_t Answer(double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            nSocket::cProtocolHeader header;
            const int32_t result = mClient->ReceiveMessage(header);
            if (result == 0)
                return header.type;
            if (result != nSocket::kReceiveTimeOut)
                return 0;
        }
        return 0;
    }
    nSocket::cClient& Client() { return *mClient; }

private:
    nSocket::cClient* mClient;
};

// A project of two shots written into an in-memory file, as the Project menu's send does.
cFileCache* WriteProject() {
    auto* document = new cStoryboard(40, 24, 24.0, 1.0, 0, 0, false);
    document->InsertShot(1, true);
    auto* file = new cFileCache();
    file->SetMode(2);
    {
        cTagFile tags(file, true);
        EXPECT_EQ(document->Write(tags, u"scene"), 0);
    }
    SetCurrentStoryboard(nullptr);
    SetActiveDocument(nullptr);
    delete document;
    return file;
}

class SharePeers : public ::testing::Test {
protected:
    void SetUp() override {
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        if (!nPrivateNetwork::EnterPrivateNetwork())
            GTEST_SKIP() << "no network namespace can be made here";
    }
};

TEST_F(SharePeers, TwoHostsFindEachOtherSendAProjectAndShrugOffBadPeers) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe2(toChild, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Peer B: a namespace of its own, its end of the link once A has made it.
        close(toChild[1]);
        close(fromChild[0]);
        if (unshare(CLONE_NEWNET) != 0 || !nPrivateNetwork::SetInterfaceUp("lo")) {
            WriteLine(fromChild[1], "no-namespace");
            _exit(1);
        }
        WriteLine(fromChild[1], "ready");
        if (ReadLine(toChild[0], 20) != "linked" || !nPrivateNetwork::ConfigureLink("cvpeerb", "10.78.0.2/24")) {
            WriteLine(fromChild[1], "no-link");
            _exit(1);
        }
        WriteLine(fromChild[1], "up");
        const std::string report = RunPeerB(toChild[0]);
        WriteLine(fromChild[1], report);
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    struct cChildGuard {
        pid_t pid;
        ~cChildGuard() {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
    } guard{child};

    ASSERT_EQ(ReadLine(fromChild[0], 20), "ready");
    ASSERT_TRUE(nPrivateNetwork::RunIp(
        {"link", "add", "cvpeera", "type", "veth", "peer", "name", "cvpeerb", "netns", std::to_string(child)}));
    ASSERT_TRUE(nPrivateNetwork::ConfigureLink("cvpeera", "10.78.0.1/24"));
    WriteLine(toChild[1], "linked");
    ASSERT_EQ(ReadLine(fromChild[0], 20), "up");
    // B's services start first; A then announces itself and discovers B.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    cPeer peer("Abe");
    peer.Start();
    cShareManager* manager = cShareManager::Get();
    ASSERT_TRUE(WaitUntil([] { return cPeer::UserAt(kHostB) != nullptr && cPeer::UserAt(kHostB)->mOnline; }, 10))
        << "B was not found";
    cShareUser* b = cPeer::UserAt(kHostB);
    EXPECT_EQ(b->mName, cWString(u"Bea"));
    EXPECT_EQ(b->GetState() & 0x6u, 0x6u);
    // Nobody lists itself.
    EXPECT_EQ(cPeer::UserAt(kHostA), nullptr);

    // A refused offer ends both sides cancelled.
    auto* small = new cFileCache();
    small->Write("not wanted", 10);
    ASSERT_EQ(manager->SendFile(b, small, u"refused.crvp", kShareKindProject), 0);
    ASSERT_TRUE(WaitUntil([b] { return b->CountSendServices() == 1 && !b->GetSendService(0)->IsRunning(); }, 15));
    EXPECT_TRUE(b->GetSendService(0)->IsCancelled());
    EXPECT_FALSE(b->GetSendService(0)->IsCompleted());

    // The project arrives whole: two packets' worth would need a bigger file, one is enough to check the bytes.
    cFileCache* project = WriteProject();
    const std::string sent = Bytes(*project);
    ASSERT_GT(sent.size(), 100u);
    ASSERT_EQ(manager->SendFile(b, project, u"scene.crvp", kShareKindProject), 0);
    ASSERT_TRUE(WaitUntil([b] { return b->CountSendServices() == 2 && !b->GetSendService(1)->IsRunning(); }, 20));
    EXPECT_TRUE(b->GetSendService(1)->IsCompleted());
    EXPECT_FALSE(b->GetSendService(1)->IsFailed());
    EXPECT_EQ(b->GetSendService(1)->GetProgress(), 1.0);

    // A peer with a path in its name, a damaged packet, then a packet that lies about its size: the damaged one is
    // answered "pkwg", the lying one ends that transfer only.
    {
        cRawPeer mallory;
        ASSERT_TRUE(mallory.Offer("../../../etc/evil.crvp", 6));
        ASSERT_EQ(mallory.Answer(), kAccept);
        ASSERT_TRUE(mallory.Packet("abc", 12345, 3));
        EXPECT_EQ(mallory.Answer(), kPacketWrong);
        ASSERT_TRUE(mallory.Packet("abc", nShare::ShareChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 3));
        EXPECT_EQ(mallory.Answer(), kPacketGood);
        ASSERT_TRUE(mallory.Packet("def", 0, 2000000));
        EXPECT_EQ(mallory.Answer(), kReceiverError);
    }
    // An offer beyond the size limit is refused before any memory is taken.
    {
        cRawPeer greedy;
        ASSERT_TRUE(greedy.Offer("huge.crvp", int64_t(8) << 30));
        EXPECT_EQ(greedy.Answer(), kReceiverError);
    }
    // A header whose total length is shorter than its fields: that connection is dropped.
    {
        cRawPeer liar;
        ASSERT_EQ(liar.Client().Open(), 0);
        ASSERT_EQ(liar.Client().SendMessage(nShare::kShareMessageSendFile), 0);
        uint8_t bogus[12 + 4] = {'s', 'u', 's', 'r', 0, 0, 0, 0, 0, 0, 0, 12, 1, 2, 3, 4};
        int32_t count = 0;
        ASSERT_EQ(liar.Client().RawSend(count, bogus, int32_t(sizeof(bogus))), 0);
        EXPECT_EQ(liar.Answer(3), kReceiverError);
    }
    // Ten thousand connections at once, then gone: the server keeps answering.
    {
        std::vector<int> sockets;
        uint32_t address = 0;
        ASSERT_TRUE(nPlatform::ParseIpv4(kHostB, address));
        for (int32_t i = 0; i < 10000; ++i) {
            const int s = nPlatform::IpSocketCreate(false);
            if (s < 0)
                break;
            nPlatform::IpSocketSetBlocking(s, false);
            (void)nPlatform::IpSocketConnect(s, address, nShare::kShareTcpPort, 0);
            sockets.push_back(s);
        }
        EXPECT_GT(sockets.size(), 5000u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int s : sockets)
            nPlatform::IpSocketClose(s);
    }
    auto* forget = new cShareUser(b->mAUID, b->mAddress, b->mAllowedServices, b->mName, u"");
    manager->SetUserOffline(forget);
    nBase::cRefCountObject::Release(forget);
    ASSERT_FALSE(b->mOnline);
    // A user stored with B's address but another identity is shown offline by the check: another instance answers.
    cGUID other;
    other.Create();
    auto* impostor = new cShareUser(other, b->mAddress, kShareAllowedServices, u"Earlier user", u"");
    manager->SetUserOnline(impostor);
    nBase::cRefCountObject::Release(impostor);
    ASSERT_TRUE(manager->FindUser(other) != nullptr && manager->FindUser(other)->mOnline);
    // B may still be taking the last of the ten thousand from its queue, each counted against A's address: a check
    // that finds A's connections at their bound is closed, and the next one (a minute later in the program) gets in.
    double asked = -10.0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const double now = nOS::GetMonotonicTime();
            if (!b->mOnline && now - asked > 2.0) {
                manager->CheckUsersOnlineNow();
                asked = now;
            }
            return b->mOnline;
        },
        30))
        << "B stopped answering";
    EXPECT_TRUE(WaitUntil([manager, other] { return !manager->FindUser(other)->mOnline; }, 15));

    WriteLine(toChild[1], "finish");
    const std::string report = ReadLine(fromChild[0], 60);
    const uint32_t sum = nShare::ShareChecksum(reinterpret_cast<const uint8_t*>(sent.data()), int32_t(sent.size()));
    EXPECT_NE(report.find("sees-a=online Abe;"), std::string::npos) << report;
    EXPECT_NE(report.find("job refused.crvp cancelled 0 0;"), std::string::npos) << report;
    EXPECT_NE(report.find("job scene.crvp done " + std::to_string(sent.size()) + " " + std::to_string(sum) + ";"),
              std::string::npos)
        << report;
    // The received project opens as a new document named after the offer, with both shots' clips.
    EXPECT_NE(report.find("opened 0 1 scene.crvp 2;"), std::string::npos) << report;
    EXPECT_NE(report.find("job ../../../etc/evil.crvp failed"), std::string::npos) << report;
    EXPECT_NE(report.find("problems=2 "), std::string::npos) << report;

    // B went offline at its end, and A saw it.
    EXPECT_TRUE(WaitUntil([b] { return !b->mOnline; }, 10));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    peer.Stop();
}

TEST_F(SharePeers, TheEndOfTheServicesStopsAPresenceCheckWaitingForItsAnswer) {
    // A host that takes the connection and never answers: the check would wait its receive time-outs out.
    uint32_t loopback = 0;
    ASSERT_TRUE(nPlatform::ParseIpv4("127.0.0.1", loopback));
    const int silent = nPlatform::IpSocketCreate(false);
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(nPlatform::IpSocketSetReuseAddress(silent));
    ASSERT_TRUE(nPlatform::IpSocketBind(silent, loopback, nShare::kShareTcpPort));
    ASSERT_TRUE(nPlatform::IpSocketListen(silent, 4));
    cGUID auid;
    auid.Create();
    auto* user = new cShareUser(auid, u"127.0.0.1", kShareAllowedServices, u"Silent", u"");
    auto* check = new cShareClientServiceIsUserOnline(user);
    check->SetAutoDelete();
    ASSERT_TRUE(check->Start());
    // Well inside its first receive (a second) when the services end.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto start = std::chrono::steady_clock::now();
    nShare::SetServicesEnding(true);
    EXPECT_TRUE(nShare::WaitForPresenceJobs(3.0));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    nShare::SetServicesEnding(false);
    nBase::cRefCountObject::Release(user);
    cShareManager::Destroy();
    nPlatform::IpSocketClose(silent);
}

} // namespace
