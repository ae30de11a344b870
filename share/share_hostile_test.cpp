// A hostile host beside a real peer, both against one victim: the test process holds the real peer (10.79.0.1) and
// the hostile host (a second address, 10.79.0.3, whose sockets speak the protocol by hand); a child process in a
// network namespace of its own is the victim (10.79.0.2), joined by a veth pair. The hostile host makes ten thousand
// offers that fail, holds sixty-four open, keeps connections silent and announces five thousand fresh users; the
// real peer's is-online check and file must still get through, and the victim must end up holding what it held.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/registry.h"
#include "foundation/wide_string.h"
#include "network/socket_client.h"
#include "platform/ip_socket.h"
#include "platform/testing/private_network.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {

constexpr const char* kRealHost = "10.79.0.1";
constexpr const char* kVictimHost = "10.79.0.2";
constexpr const char* kHostileHost = "10.79.0.3";
constexpr uint32_t kHostileIntroduce = nSocket::ProtocolType("susr");
constexpr uint32_t kHostileReceiverError = nSocket::ProtocolType("erpt");

bool HostileWaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string HostileNarrow(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

uint32_t HostileAddress(const char* text) {
    uint32_t address = 0;
    EXPECT_TRUE(nPlatform::ParseIpv4(text, address));
    return address;
}

std::string HostileReadLine(int fd, double seconds) {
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

void HostileWriteLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(fd, text.data(), text.size());
}

int32_t CountDescriptors() {
    int32_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count;
}

int64_t HeapBytes() {
    return __sanitizer_get_current_allocated_bytes != nullptr ? int64_t(__sanitizer_get_current_allocated_bytes())
                                                               : -1;
}

// The message protocol over a socket of the hostile host's own (bound to its address), stream or datagram.
class cHostileSocket : public nSocket::cProtocolBasic {
public:
    // A stream connected to the victim's share server, or a datagram socket aimed at its UDP listener.
    explicit cHostileSocket(bool datagram) : nSocket::cProtocolBasic(datagram) {
        mSocket = nPlatform::IpSocketCreate(datagram);
        if (mSocket < 0 || !nPlatform::IpSocketBind(mSocket, HostileAddress(kHostileHost), 0))
            return;
        mOpen = datagram || nPlatform::IpSocketConnect(mSocket, HostileAddress(kVictimHost), nShare::kShareTcpPort,
                                                       2000) == nPlatform::kIpConnected;
    }
    ~cHostileSocket() override { nPlatform::IpSocketClose(mSocket); }

    bool IsOpen() const { return mOpen; }
    int32_t PeekDatagramSize(int32_t& size) override {
        size = 0;
        return nSocket::kReceiveTimeOut;
    }
    int32_t RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) override {
        (void)sender;
        const int64_t got = nPlatform::IpSocketReceive(mSocket, buffer, size_t(size), 1000, false, nullptr);
        count = got > 0 ? int32_t(got) : 0;
        return got >= 0 ? 0 : got == nPlatform::kIpReceiveTimedOut ? nSocket::kReceiveTimeOut : 1;
    }
    int32_t RawSend(int32_t& count, const void* data, int32_t size) override {
        const uint32_t victim = HostileAddress(kVictimHost);
        const int64_t sent = IsDatagram() ? nPlatform::IpSocketSend(mSocket, data, size_t(size), &victim,
                                                                     nShare::kShareUdpPort)
                                          : nPlatform::IpSocketSend(mSocket, data, size_t(size), nullptr, 0);
        count = sent > 0 ? int32_t(sent) : 0;
        return sent == size ? 0 : 1;
    }

    // Opens a file transfer as a fresh user and offers a project of that size.
    bool Offer(const char* name, int64_t size) {
        cGUID stranger;
        stranger.Create();
        if (SendMessage(nShare::kShareMessageSendFile) != 0)
            return false;
        nShare::WriteIdentity(*this, stranger, 3, u"Mallory");
        if (SendMessage(kHostileIntroduce) != 0)
            return false;
        WriteString(MultiByteToWString(name, 1));
        WriteInt64(size);
        return SendMessage(uint32_t(kShareKindProject)) == 0;
    }
    // The next message's type; 0 when the stream ended, kSilent when nothing came within the seconds.
    static constexpr uint32_t kSilent = 1;
    uint32_t Answer(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            nSocket::cProtocolHeader header;
            const int32_t result = ReceiveMessage(header);
            if (result == 0)
                return header.type;
            if (result != nSocket::kReceiveTimeOut)
                return 0;
        }
        return kSilent;
    }

private:
    int mSocket = -1;
    bool mOpen = false;
};

// One process's share peer with a registry file of its own.
class cHostilePeer {
public:
    explicit cHostilePeer(const char* name) {
        const cFilePath registry(MultiByteToWString((mFolder.Path() + "/registry.ini").c_str(), 1));
        SetRegistryFiles(nullptr, &registry);
        SetRegistryString(int32_t(0x63756368u), "crv-studio-11", "CurrentUserName", MultiByteToWString(name, 1));
        nShare::SetReceiveFolder(cFilePath(MultiByteToWString(mFolder.Path().c_str(), 1)));
        GetShareServer()->Start();
        GetShareServerInfos()->Start();
        cShareManager::Get()->GoOnline();
    }
    ~cHostilePeer() {
        cShareManager::Get()->GoOffline();
        cShareManager::Destroy();
        ReleaseShareServerInfos();
        ReleaseShareServer();
        SetRegistryFiles(nullptr, nullptr);
    }
    static cShareUser* UserAt(const char* address) {
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        cShareUser* found = nullptr;
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            if (HostileNarrow(user->mAddress) == address && found == nullptr)
                found = user;
        }
        nBase::cRefCountObject::Release(users);
        return found;
    }

private:
    cTempFolder mFolder;
};

// The victim: accepts the offers named "real.crvp" as its user would and leaves the others waiting, until told to
// finish; then reports what arrived, what it still holds and what it would store.
void RunVictim(int fromParent, int toParent) {
    cHostilePeer peer("Vic");
    // It counts what it holds once a first small wave of the load has passed, so that the tables and caches that
    // serve many threads at once have their working sizes: what the whole load leaves must not grow with it.
    if (HostileReadLine(fromParent, 60) != "count")
        return;
    HostileWaitUntil([] { return nShare::CountOpenConnections(MultiByteToWString(kHostileHost, 1)) == 0; }, 20);
    (void)nShare::WaitForPresenceJobs(10.0);
    const int32_t descriptors = CountDescriptors();
    const int64_t heap = HeapBytes();
    HostileWriteLine(toParent, "counted");
    for (;;) {
        pollfd entry{fromParent, POLLIN, 0};
        if (poll(&entry, 1, 20) > 0)
            break;
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        {
            nOS::cProcessLockGuard hold(cShareManager::GetLock());
            for (int32_t i = 0; i < users->Count(); ++i) {
                auto* user = static_cast<cShareUser*>(users->Get(i));
                for (int32_t j = 0; j < user->CountReceiveServices(); ++j) {
                    cShareServerServiceSendFile* job = user->GetReceiveService(j);
                    if (job->IsOffered() && !job->IsAccepted() && job->GetName() == cWString(u"real.crvp"))
                        job->SetAccepted();
                }
            }
        }
        nBase::cRefCountObject::Release(users);
    }
    (void)HostileReadLine(fromParent, 1);
    std::string report;
    // What the real peer sent.
    if (cShareUser* real = cHostilePeer::UserAt(kRealHost)) {
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        for (int32_t j = 0; j < real->CountReceiveServices(); ++j) {
            cShareServerServiceSendFile* job = real->GetReceiveService(j);
            report += "real " + HostileNarrow(job->GetName()) + " " + (job->IsCompleted() ? "done " : "not ") +
                      std::to_string(job->GetFile() != nullptr ? job->GetFile()->Size() : -1) + ";";
        }
    }
    // The hostile host's connections end with it, and what they took goes with them.
    const bool closed = HostileWaitUntil(
        [] { return nShare::CountOpenConnections(MultiByteToWString(kHostileHost, 1)) == 0; }, 20);
    report += std::string("closed=") + (closed ? "yes" : "no") + ";";
    (void)nShare::WaitForPresenceJobs(10.0);
    int32_t hostileUsers = 0;
    {
        nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
        for (int32_t i = 0; i < users->Count(); ++i) {
            auto* user = static_cast<cShareUser*>(users->Get(i));
            if (HostileNarrow(user->mAddress) == kHostileHost) {
                ++hostileUsers;
                HostileWaitUntil([user] { return !user->HasRunningJob(); }, 10);
            }
        }
        nBase::cRefCountObject::Release(users);
    }
    report += "hostile-users=" + std::to_string(hostileUsers) + ";";
    for (const nShare::cRefusedHost& host : nShare::RefusedOfferHosts())
        report += "refused " + HostileNarrow(host.address) + " " + std::to_string(host.count > 0) + ";";
    report += "descriptors " + std::to_string(descriptors) + " " + std::to_string(CountDescriptors()) + ";";
    report += "heap " + std::to_string(heap) + " " + std::to_string(HeapBytes()) + ";";
    // What would be stored: the real peer with its file only.
    cConfigFile config;
    cShareManager::Get()->SaveUsers(config);
    report += "saved " + HostileNarrow(config.GetString(u"sharemanager", u"shareuserscount", u"")) + " " +
              HostileNarrow(config.GetString(u"sharemanager_shareuser0", u"shareuser_name", u"")) + " " +
              HostileNarrow(config.GetString(u"sharemanager_shareuser0", u"shareuser_receiveservicecount", u"")) +
              ";";
    HostileWriteLine(toParent, report);
}

// Parses "name before after;" out of the report.
bool ReportPair(const std::string& report, const std::string& name, int64_t& before, int64_t& after) {
    const size_t at = report.find(name + " ");
    return at != std::string::npos &&
           std::sscanf(report.c_str() + at + name.size() + 1, "%lld %lld", reinterpret_cast<long long*>(&before),
                       reinterpret_cast<long long*>(&after)) == 2;
}

// Offers that fail (a size of -1), eight at a time, each from a fresh identity; the number that ended at once,
// answered "erpt" or (beyond the bound of the address's connections, while the last wave's still close) closed
// unanswered, and the number answered "erpt".
int32_t FailedOffers(int32_t count, int32_t* refused = nullptr) {
    int32_t ended = 0;
    int32_t answered = 0;
    for (int32_t wave = 0; wave < count / 8; ++wave) {
        std::vector<cHostileSocket*> sockets;
        for (int32_t i = 0; i < 8; ++i) {
            auto* socket = new cHostileSocket(false);
            if (socket->IsOpen())
                socket->Offer("bad.crvp", -1);
            sockets.push_back(socket);
        }
        for (cHostileSocket* socket : sockets) {
            const uint32_t answer = socket->IsOpen() ? socket->Answer(10) : 0;
            ended += answer == kHostileReceiverError || answer == 0 ? 1 : 0;
            answered += answer == kHostileReceiverError ? 1 : 0;
            nBase::cRefCountObject::Release(socket);
        }
    }
    if (refused != nullptr)
        *refused = answered;
    return ended;
}

// Connections held open: silent, or each with an offer of that name waiting.
std::vector<cHostileSocket*> Connect(int32_t count, const char* offer) {
    std::vector<cHostileSocket*> sockets;
    for (int32_t i = 0; i < count; ++i) {
        auto* socket = new cHostileSocket(false);
        if (socket->IsOpen() && offer != nullptr)
            socket->Offer(offer, 10);
        sockets.push_back(socket);
    }
    return sockets;
}

void ReleaseAll(const std::vector<cHostileSocket*>& sockets) {
    for (cHostileSocket* socket : sockets)
        nBase::cRefCountObject::Release(socket);
}

// Online announcements of fresh users.
void Announce(int32_t count) {
    auto* announcer = new cHostileSocket(true);
    for (int32_t i = 0; i < count; ++i) {
        cGUID fresh;
        fresh.Create();
        nShare::WriteIdentity(*announcer, fresh, 3, cWString::Format(u"Ghost %d", i));
        (void)announcer->SendMessage(nShare::kShareMessageUserOnline);
        if (i % 500 == 499)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    nBase::cRefCountObject::Release(announcer);
}

class ShareHostile : public ::testing::Test {
protected:
    void SetUp() override {
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        if (!nPrivateNetwork::EnterPrivateNetwork())
            GTEST_SKIP() << "no network namespace can be made here";
    }
};

TEST_F(ShareHostile, AFloodingHostNeitherLocksOutARealPeerNorLeavesAnythingBehind) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe2(toChild, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        if (unshare(CLONE_NEWNET) != 0 || !nPrivateNetwork::SetInterfaceUp("lo")) {
            HostileWriteLine(fromChild[1], "no-namespace");
            _exit(1);
        }
        HostileWriteLine(fromChild[1], "ready");
        if (HostileReadLine(toChild[0], 20) != "linked" ||
            !nPrivateNetwork::ConfigureLink("cvvictim", std::string(kVictimHost) + "/24")) {
            HostileWriteLine(fromChild[1], "no-link");
            _exit(1);
        }
        HostileWriteLine(fromChild[1], "up");
        RunVictim(toChild[0], fromChild[1]);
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
    ASSERT_EQ(HostileReadLine(fromChild[0], 20), "ready");
    ASSERT_TRUE(nPrivateNetwork::RunIp(
        {"link", "add", "cvhost", "type", "veth", "peer", "name", "cvvictim", "netns", std::to_string(child)}));
    ASSERT_TRUE(nPrivateNetwork::ConfigureLink("cvhost", std::string(kRealHost) + "/24"));
    ASSERT_TRUE(nPrivateNetwork::RunIp({"addr", "add", std::string(kHostileHost) + "/24", "dev", "cvhost"}));
    HostileWriteLine(toChild[1], "linked");
    ASSERT_EQ(HostileReadLine(fromChild[0], 20), "up");

    cHostilePeer real("Abe");
    ASSERT_TRUE(HostileWaitUntil([] { return cHostilePeer::UserAt(kVictimHost) != nullptr; }, 10))
        << "the victim was not found";
    cShareUser* victim = cHostilePeer::UserAt(kVictimHost);
    // A small wave of every kind first.
    FailedOffers(400);
    ReleaseAll(Connect(nShare::kShareMostConnectionsPerAddress + 4, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ReleaseAll(Connect(64, "held.crvp"));
    Announce(500);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    HostileWriteLine(toChild[1], "count");
    ASSERT_EQ(HostileReadLine(fromChild[0], 40), "counted");
    const auto start = std::chrono::steady_clock::now();

    // Ten thousand offers that fail (a size of -1), eight at a time, each from a fresh identity: none is left
    // hanging, and nearly all are answered "erpt".
    int32_t refused = 0;
    EXPECT_EQ(FailedOffers(10000, &refused), 10000);
    EXPECT_GT(refused, 9000);

    // Silent connections to the bound of the address: the real peer's is-online check is answered all the same.
    const std::vector<cHostileSocket*> silent = Connect(nShare::kShareMostConnectionsPerAddress + 4, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto* forget = new cShareUser(victim->mAUID, victim->mAddress, victim->mAllowedServices, victim->mName, u"");
    cShareManager::Get()->SetUserOffline(forget);
    nBase::cRefCountObject::Release(forget);
    ASSERT_FALSE(victim->mOnline);
    cShareManager::Get()->CheckUsersOnlineNow();
    // They held up the answer by a second each before.
    EXPECT_TRUE(HostileWaitUntil([victim] { return victim->mOnline; }, 10)) << "silent connections held up the check";
    ReleaseAll(silent);

    // Sixty-four offers held open: the host's own bounds refuse the most of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<cHostileSocket*> held = Connect(64, "held.crvp");

    // Five thousand announcements of fresh users.
    Announce(5000);
    const double flood = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the hostile host's load took %.1f s\n", flood);

    // The real peer's file arrives while the held offers still wait.
    auto* file = new cFileCache();
    file->Write("a real project's bytes", 22);
    ASSERT_EQ(cShareManager::Get()->SendFile(victim, file, u"real.crvp", kShareKindProject), 0);
    EXPECT_TRUE(HostileWaitUntil(
        [victim] { return victim->CountSendServices() == 1 && !victim->GetSendService(0)->IsRunning(); }, 20));
    EXPECT_TRUE(victim->CountSendServices() == 1 && victim->GetSendService(0)->IsCompleted());

    ReleaseAll(held);
    HostileWriteLine(toChild[1], "finish");
    const std::string report = HostileReadLine(fromChild[0], 90);
    std::printf("the victim: %s\n", report.c_str());
    EXPECT_NE(report.find("real real.crvp done 22;"), std::string::npos) << report;
    EXPECT_NE(report.find("closed=yes;"), std::string::npos) << report;
    EXPECT_NE(report.find("refused 10.79.0.3 1;"), std::string::npos) << report;
    int64_t before = 0, after = 0;
    ASSERT_TRUE(ReportPair(report, "descriptors", before, after)) << report;
    EXPECT_LE(after, before + before / 10) << report;
    ASSERT_TRUE(ReportPair(report, "heap", before, after)) << report;
    if (before > 0) {
        // Alone the load leaves about 10 KB more than it found; on a busy machine jobs that are still ending hold
        // up to about 80 KB. One announced user kept of the 5,000 would leave far more than the margin.
        EXPECT_LE(after, before + std::max<int64_t>(before / 10, 160 * 1024)) << report;
    }
    // Only the real peer is stored, with its file; no hostile user and none of the announced ones.
    EXPECT_NE(report.find("saved 1 Abe 1;"), std::string::npos) << report;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
