// fuzz-deps: corvana_share
// What other peers answer this peer, and what opens a connection to its server: a discovery answer in one datagram,
// an is-online answer on a stream, the first message of a connection the server accepted (served as the server
// serves it, a file transfer's receive job then run to its end), and the receiver's replies to this peer's sender
// job. Whatever the bytes, each must read only what they hold, list no more users than the list takes, and end with a
// result instead of running away.
//
// Input: byte 0 picks the path (0 discovery answer, 1 is-online answer, 2 first message, 3 replies to a sender); the
// rest is the other peer's bytes. The server and the sender's connection need sockets on the share port: they run
// in a network namespace of the process's own, and are left out where none can be made.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "disk_store_setup.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/registry.h"
#include "network/socket_client.h"
#include "platform/ip_socket.h"
#include "platform/testing/private_network.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

constexpr size_t kLargestAnswer = 64 * 1024;

// The identity the is-online question was about (the seeds' answers carry it).
cGUID AskedIdentity() {
    cGUID id;
    for (int i = 0; i < 16; ++i)
        id.bytes[i] = uint8_t(0xA0 + i);
    return id;
}

void SilentProblem(const cWString&) {}

void ForgetAnswerUsers() {
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    if (users->Count() > nShare::kMostShareUsers)
        std::abort();
    for (int32_t i = 0; i < users->Count(); ++i)
        static_cast<cShareUser*>(users->Get(i))->PurgeServices(true);
    nBase::cRefCountObject::Release(users);
    cShareManager::Destroy();
}

// This process's share server in a private network namespace (its socket listens, its thread never runs), with its
// identity in a registry file of its own; null where no namespace can be made.
// Made on the first call, which comes before anything else of the run (an unprivileged namespace needs a process of
// one thread).
cShareServer* PrivateServer() {
    static cShareServer* server = [] {
        if (!nPrivateNetwork::EnterPrivateNetwork())
            return static_cast<cShareServer*>(nullptr);
        static cTempFolder folder;
        static const cFilePath registry(MultiByteToWString((folder.Path() + "/registry.ini").c_str(), 1));
        SetRegistryFiles(nullptr, &registry);
        return new cShareServer(kShareAllowedServices);
    }();
    return server != nullptr && server->HasSocket() ? server : nullptr;
}

void SendAll(int socket, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t sent = send(socket, data + done, size - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += size_t(sent);
    }
}

// Reads what the other end sends until it closes or stays silent for the milliseconds.
void Drain(int socket, int32_t quietMs) {
    char buffer[4096];
    for (;;) {
        pollfd entry{socket, POLLIN, 0};
        if (poll(&entry, 1, quietMs) <= 0 || recv(socket, buffer, sizeof(buffer), 0) <= 0)
            return;
    }
}

void DiscoveryAnswer(const uint8_t* data, size_t size) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    if (send(ends[1], data, size, MSG_NOSIGNAL) == ssize_t(size)) {
        auto* connection = new nSocket::cConnectionWin32(nullptr, true, ends[0], u"");
        nSocket::cProtocolHeader header;
        if (connection->ReceiveMessage(header) == 0 && header.type == nShare::kShareMessageServerAnswer)
            (void)nShare::TakeServerAnswer(*connection, u"10.20.30.43");
        nBase::cRefCountObject::Release(connection);
    }
    close(ends[0]);
    close(ends[1]);
}

void OnlineAnswer(const uint8_t* data, size_t size) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    SendAll(ends[1], data, size);
    shutdown(ends[1], SHUT_WR);
    auto* asked = new cShareUser(AskedIdentity(), u"10.20.30.44", kShareAllowedServices, u"Asked", u"");
    auto* connection = new nSocket::cConnectionWin32(nullptr, false, ends[0], u"10.20.30.44");
    nSocket::cProtocolHeader header;
    if (connection->ReceiveMessage(header) == 0 && nShare::TakeOnlineAnswer(*connection, *asked) == 0) {
        // Only the identity asked about is taken, and it is listed online.
        cShareUser* listed = cShareManager::Get()->FindUser(AskedIdentity());
        if (listed == nullptr || !listed->mOnline || cShareManager::Get()->CountUsers() != 1)
            std::abort();
    }
    nBase::cRefCountObject::Release(connection);
    nBase::cRefCountObject::Release(asked);
    close(ends[1]);
}

void FirstMessage(cShareServer* server, const uint8_t* data, size_t size) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    std::thread peer([&] {
        SendAll(ends[1], data, size);
        shutdown(ends[1], SHUT_WR);
        Drain(ends[1], 2000);
    });
    auto* connection = new nSocket::cConnectionWin32(server, false, ends[0], u"10.20.30.45");
    nSocket::cProtocolHeader header;
    if (connection->ReceiveMessage(header) == 0) {
        int32_t result = 0;
        cShareServerServiceSendFile* job = cShareServerServiceConnection::Dispatch(server, connection, header, result);
        if (job != nullptr) {
            result = job->Execute();
            if (result != 0)
                job->OnError(result);
            // A job that found its user belongs to the user's list; the others are the caller's.
            if (job->GetUser() == nullptr)
                delete job;
        }
    }
    nBase::cRefCountObject::Release(connection);
    shutdown(ends[0], SHUT_RDWR);
    peer.join();
    close(ends[1]);
}

void RepliesToSender(cShareServer* server, const uint8_t* data, size_t size) {
    // The receiver: the server's own listening socket, taken by hand.
    std::thread receiver([&] {
        pollfd entry{server->GetSocket(), POLLIN, 0};
        if (poll(&entry, 1, 2000) <= 0)
            return;
        uint32_t address = 0;
        const int socket = nPlatform::IpSocketAccept(server->GetSocket(), address);
        if (socket < 0)
            return;
        // What the sender wrote first is read, so that the close that ends the replies is no reset that drops them.
        Drain(socket, 50);
        SendAll(socket, data, size);
        shutdown(socket, SHUT_WR);
        Drain(socket, 5000);
        nPlatform::IpSocketClose(socket);
    });
    cGUID id;
    id.Create();
    auto* user = new cShareUser(id, u"127.0.0.1", kShareAllowedServices, u"Receiver", u"");
    auto* file = new cFileCache();
    const char bytes[] = "a project's bytes, two packets' worth would be too many for a fuzz run";
    file->Write(bytes, int32_t(sizeof(bytes)));
    auto* job = new cShareClientServiceSendFile(user, file, u"sent.crvp", kShareKindProject);
    const int32_t result = job->Execute();
    if (result != 0)
        job->OnError(result);
    if (job->GetProgress() < 0.0 || job->GetProgress() > 1.0)
        std::abort();
    // Listed once its connection opened; otherwise the caller's.
    if (user->CountSendServices() == 0)
        delete job;
    user->PurgeServices(true);
    receiver.join();
    nBase::cRefCountObject::Release(user);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cShareServer* server = PrivateServer();
    if (size < 1 || size > kLargestAnswer)
        return 0;
    (void)cFuzzDiskStore::Folder();
    nShare::cShareHooks hooks;
    hooks.reportProblem = &SilentProblem;
    nShare::SetHooks(hooks);
    switch (data[0] % 4) {
    case 0:
        DiscoveryAnswer(data + 1, size - 1);
        break;
    case 1:
        OnlineAnswer(data + 1, size - 1);
        break;
    case 2:
        if (server != nullptr)
            FirstMessage(server, data + 1, size - 1);
        break;
    default:
        if (server != nullptr)
            RepliesToSender(server, data + 1, size - 1);
        break;
    }
    ForgetAnswerUsers();
    return 0;
}
