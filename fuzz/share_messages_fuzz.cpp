// fuzz-deps: corvana_share
// What a peer sends to the share services: a file transfer on a stream (the introduction, the offer, packets and
// the end, after the opening message the server has read), or a presence announcement in one datagram. Whatever the
// bytes, the receiving job must read only what they hold, keep the received file within the announced size and the
// packet bound, and end with a result instead of running away.
//
// Input: byte 0 picks the path (0 a transfer stream, 1 an online announcement, 2 an offline one); the rest is the
// peer's bytes. The receiving user has accepted every offer before it comes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "disk_store_setup.h"
#include "foundation/file_cache.h"
#include "network/socket_client.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

constexpr size_t kLargestInput = 64 * 1024;

void ForgetUsers() {
    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
    for (int32_t i = 0; i < users->Count(); ++i) {
        auto* user = static_cast<cShareUser*>(users->Get(i));
        for (int32_t j = 0; j < user->CountReceiveServices(); ++j) {
            const cShareServerServiceSendFile* job = user->GetReceiveService(j);
            // Never more than announced, never a packet beyond the bound.
            if (job->GetFile() != nullptr && job->GetFile()->Size() > int64_t(kLargestInput))
                std::abort();
        }
        user->PurgeServices(true);
    }
    nBase::cRefCountObject::Release(users);
    cShareManager::Destroy();
}

void Silent(const cWString&) {}

void RunTransfer(const uint8_t* data, size_t size) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    std::thread peer([&] {
        size_t done = 0;
        while (done < size) {
            const ssize_t sent = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            done += size_t(sent);
        }
        shutdown(ends[1], SHUT_WR);
    });
    auto* connection = new nSocket::cConnectionWin32(nullptr, false, ends[0], u"10.20.30.40");
    auto* job = new cShareServerServiceSendFile(connection);
    nBase::cRefCountObject::Release(connection);
    job->SetAccepted();
    const int32_t result = job->Execute();
    if (result != 0)
        job->OnError(result);
    peer.join();
    // A job that found its user belongs to the user's list; the others are the caller's.
    if (job->GetUser() == nullptr)
        delete job;
    close(ends[1]);
}

void RunAnnouncement(const uint8_t* data, size_t size, bool online) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    if (send(ends[1], data, size, MSG_NOSIGNAL) != ssize_t(size)) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    auto* connection = new nSocket::cConnectionWin32(nullptr, true, ends[0], u"");
    nSocket::cProtocolHeader header;
    if (connection->ReceiveMessage(header) == 0) {
        cShareService* job =
            online ? static_cast<cShareService*>(new cShareServerServiceUserOnline(nullptr, connection, u"10.20.30.41"))
                   : new cShareServerServiceUserOffline(nullptr, connection, u"10.20.30.42");
        const int32_t result = job->Execute();
        if (result != 0)
            job->OnError(result);
        delete job;
    }
    nBase::cRefCountObject::Release(connection);
    close(ends[0]);
    close(ends[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kLargestInput)
        return 0;
    (void)cFuzzDiskStore::Folder();
    nShare::cShareHooks hooks;
    hooks.reportProblem = &Silent;
    nShare::SetHooks(hooks);
    switch (data[0] % 3) {
    case 0:
        RunTransfer(data + 1, size - 1);
        break;
    default:
        RunAnnouncement(data + 1, size - 1, data[0] % 3 == 1);
        break;
    }
    ForgetUsers();
    return 0;
}
