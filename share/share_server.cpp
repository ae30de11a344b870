/*
 * Makes this host known to others on the local network and keeps track of who else is there. The
 * TCP listener hands each accepted connection to a job of its own, which waits for the first
 * message and either answers it or starts a file transfer; the UDP listener serves each datagram
 * on its own thread. Identities that arrive by either way become cShareUser objects and go to
 * cShareManager. A message is sent by writing its body first and then calling SendMessage with its
 * type; the reader takes the header first, then the fields in the same order.
 */
#include "share/share_server.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "config/localisation.h"
#include "config/product.h"
#include "foundation/registry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string_list.h"
#include "gui/progress.h"
#include "platform/ip_socket.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_user.h"

namespace {

constexpr int32_t kRegistryUserHive = int32_t(0x63756368u); // "cuch"
constexpr uint32_t kTextSearchingServers = 74000;

// Lower-cases the product name and turns spaces into hyphens, so "Some Product" gives
// "some-product". The stored user id and name are found under this key, so a change here would
// lose them.
std::string RegistrySubKey() {
    std::string key = GetProductName();
    for (char& c : key) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char may
        // hold for bytes above 127.
        c = char(std::tolower(static_cast<unsigned char>(c)));
        if (c == ' ')
            c = '-';
    }
    return key;
}

const cWString& DefaultUserName() {
    static const cWString name(u"New Corvana User");
    return name;
}

// Guards both server pointers below. GetShareServerInfos calls GetShareServer while holding it, so
// the lock must let the same thread take it a second time.
nOS::cProcessLock& ServerLock() {
    static nOS::cProcessLock lock;
    return lock;
}

cShareServer* gServer = nullptr;
cShareServerInfos* gServerInfos = nullptr;

// Starts a job that deletes itself when its thread ends; deletes it when it cannot start.
void StartSelfDeleting(cShareService* job) {
    // Must come before Start: a short job can end before Start returns. After a successful start
    // the pointer must not be touched again, since the job may already be gone; only a failed
    // start leaves it for the caller to delete.
    job->SetAutoDelete();
    if (!job->Start())
        delete job;
}

bool ListHolds(const cWStringList& list, const cWString& text) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == text)
            return true;
    return false;
}

// A user made of an identity body read from the message.
cShareUser* ReadUser(nSocket::cProtocolBasic& message, const cWString& address, int32_t& result) {
    // A null return goes with a nonzero result. The address is the one the caller passes in, not
    // something the message claims.
    cGUID auid;
    uint32_t allowed = 0;
    cWString name;
    result = nShare::ReadIdentity(message, auid, allowed, name);
    if (result != 0)
        return nullptr;
    // The caller owns this reference and has to release it once the manager has been told.
    return new cShareUser(auid, address, int32_t(allowed), name, cWString());
}

// The TCP connections open per peer address.
struct cOpenConnections {
    // Connections end on job threads while the listener accepts new ones, so every look at the
    // counts takes this lock.
    std::mutex lock;
    std::map<std::u16string, int32_t> counts;
};

cOpenConnections& OpenConnections() {
    static cOpenConnections* open = new cOpenConnections; // never destroyed: connections may end while the program exits
    return *open;
}

// An accepted connection that counts against its peer address until it goes.
class cCountedConnection : public nSocket::cConnectionWin32 {
public:
    // Does not raise the count: Accept has done so before creating the object, and the destructor
    // lowers it once. Creating one without that step would take away another connection's place.
    cCountedConnection(nSocket::cServer* server, int socket, const cWString& address)
        : nSocket::cConnectionWin32(server, false, socket, address), mAddress(address.View()) {}
    ~cCountedConnection() override {
        cOpenConnections& open = OpenConnections();
        std::lock_guard<std::mutex> hold(open.lock);
        const auto found = open.counts.find(mAddress);
        // Falling from 2 to 1 keeps the entry, from 1 to 0 erases it, so the map does not grow
        // with every address that ever connected.
        if (found != open.counts.end() && --found->second <= 0)
            open.counts.erase(found);
    }

private:
    std::u16string mAddress;
};

} // namespace

namespace nShare {

int32_t CountOpenConnections(const cWString& address) {
    cOpenConnections& open = OpenConnections();
    std::lock_guard<std::mutex> hold(open.lock);
    // Looks the address up with find, as the index operator would add an entry for each address
    // merely asked about.
    const auto found = open.counts.find(std::u16string(address.View()));
    return found != open.counts.end() ? found->second : 0;
}

// Fills the message body only; nothing leaves until SendMessage is called. Order and types must
// match ReadIdentity field by field, as the fields carry no names. The first failed write ends it
// and its code is returned.
int32_t WriteIdentity(nSocket::cProtocolBasic& message, const cGUID& auid, uint32_t allowedServices,
                      const cWString& name) {
    if (int32_t result = message.WriteGUID(auid))
        return result;
    if (int32_t result = message.WriteUInt32(allowedServices))
        return result;
    return message.WriteString(name);
}

// A failure midway leaves the fields read so far already overwritten, so the caller must drop them
// all, as ReadUser does.
int32_t ReadIdentity(nSocket::cProtocolBasic& message, cGUID& auid, uint32_t& allowedServices, cWString& name) {
    if (int32_t result = message.ReadGUID(auid))
        return result;
    if (int32_t result = message.ReadUInt32(allowedServices))
        return result;
    return message.ReadString(name);
}

// False means either that the address is not one of this host's or that the list could not be
// read. A caller that needs to tell these apart passes failed, which is reset on entry.
bool IsLocalAddress(const cWString& address, bool* failed) {
    if (failed != nullptr)
        *failed = false;
    cWStringList addresses;
    if (!nSocket::ListLocalAddresses(addresses)) {
        if (failed != nullptr)
            *failed = true;
        return false;
    }
    return ListHolds(addresses, address);
}

// Files the answering user under the address the datagram came from. An unreadable identity
// changes nothing in the manager.
int32_t TakeServerAnswer(nSocket::cProtocolBasic& message, const cWString& sender) {
    int32_t result = 0;
    cShareUser* user = ReadUser(message, sender, result);
    if (user == nullptr)
        return result;
    cShareManager::Get()->SetUserOnline(user);
    nBase::cRefCountObject::Release(user);
    return 0;
}

int32_t TakeOnlineAnswer(nSocket::cProtocolBasic& message, const cShareUser& asked) {
    int32_t result = 0;
    cShareUser* answer = ReadUser(message, asked.mAddress, result);
    if (answer == nullptr)
        return result;
    // Another user may have taken over the address since. Finding somebody there does not prove
    // that the one asked about is online, so the answer is dropped and a code of its own returned.
    if (answer->mAUID != asked.mAUID) {
        nBase::cRefCountObject::Release(answer);
        return kShareOtherIdentity;
    }
    cShareManager::Get()->SetUserOnline(answer);
    nBase::cRefCountObject::Release(answer);
    return 0;
}

} // namespace nShare

// ---- Server ---------------------------------------------------------------------------------------------------------

cShareServer::cShareServer(int32_t allowedServices)
    : nSocket::cServer(nShare::kShareTcpPort, 0, false, false), mAllowedServices(allowedServices) {
    const std::string key = RegistrySubKey();
    cGUID fresh;
    fresh.Create();
    const cWString freshText = fresh.ToString();
    // The fresh id is passed as the default, so getting it back means none was stored. It is then
    // written, and the next start reads the same id; a stored id differs from the fresh one and is
    // left as it is.
    const cWString idText = GetRegistryString(kRegistryUserHive, key.c_str(), "CurrentUserID", freshText);
    if (idText == freshText)
        SetRegistryString(kRegistryUserHive, key.c_str(), "CurrentUserID", idText);
    mLocalAUID.FromString(idText);
    const cWString name = GetRegistryString(kRegistryUserHive, key.c_str(), "CurrentUserName", cWString());
    // Without a name the entry is stored empty and the default is used in memory only, whereas
    // SetUserName writes the default text itself.
    if (name.IsEmpty())
        SetRegistryString(kRegistryUserHive, key.c_str(), "CurrentUserName", name);
    mLocalName = name.IsEmpty() ? DefaultUserName() : name;
    (void)Open();
}

cShareServer::~cShareServer() {
    // Ends the listener while this class's overrides and members still exist, as its thread uses
    // them.
    Shutdown();
}

void cShareServer::SetUserName(const cWString& name) {
    cWString stored = name.IsEmpty() ? DefaultUserName() : name;
    {
        // Held for the assignment only. The registry write comes after the guard has gone, so a
        // thread asking for the name does not wait for it.
        nOS::cProcessLockGuard hold(mNameLock);
        mLocalName = stored;
    }
    SetRegistryString(kRegistryUserHive, RegistrySubKey().c_str(), "CurrentUserName", stored);
}

// Returns a copy made under the lock, as a reference could be read while SetUserName replaces the
// text.
cWString cShareServer::GetLocalName() const {
    nOS::cProcessLockGuard hold(mNameLock);
    return mLocalName;
}

int32_t cShareServer::WriteLocalIdentity(nSocket::cProtocolBasic& message) const {
    // Runs on job threads as well as on the UDP listener's, so the name goes through the locking
    // getter.
    return nShare::WriteIdentity(message, mLocalAUID, uint32_t(mAllowedServices), GetLocalName());
}

// Does not return null. When nothing was accepted, or the peer has too many connections open, the
// caller gets a connection with socket -1 and an empty address and recognises it by that address.
nSocket::cConnectionWin32* cShareServer::Accept() {
    uint32_t peer = 0;
    const int accepted = HasSocket() ? nPlatform::IpSocketAccept(GetSocket(), peer) : -1;
    if (accepted < 0)
        return new nSocket::cConnectionWin32(this, false, -1, cWString());
    const cWString address = MultiByteToWString(nPlatform::FormatIpv4(peer).c_str(), 1);
    {
        cOpenConnections& open = OpenConnections();
        // Check and increase happen under one hold of the lock, so a connection ending at the same
        // moment cannot slip in between. The reference into the map is used only while the lock is
        // held.
        std::lock_guard<std::mutex> hold(open.lock);
        // The index operator starts a new address at 0.
        int32_t& count = open.counts[std::u16string(address.View())];
        // With a limit of N, the Nth connection still passes, as the count is N-1 at this point;
        // the next is turned away until one of them ends.
        if (count >= nShare::kShareMostConnectionsPerAddress) {
            // No connection object has taken over the raw socket yet, so it has to be closed by
            // hand.
            nPlatform::IpSocketClose(accepted);
            return new nSocket::cConnectionWin32(this, false, -1, cWString());
        }
        ++count;
    }
    return new cCountedConnection(this, accepted, address);
}

int32_t cShareServer::HandleConnection() {
    // Runs on the listener thread and only passes the connection on. The wait for the first
    // message happens in the job, so a silent peer does not hold up the next one.
    nSocket::cConnectionWin32* connection = Accept();
    if (connection->GetSenderAddress().IsEmpty()) {
        nBase::cRefCountObject::Release(connection);
        return nShare::kShareNoSender;
    }
    auto* job = new cShareServerServiceConnection(this, connection);
    // The job took its own reference in its constructor, so this gives back only the listener's.
    nBase::cRefCountObject::Release(connection);
    StartSelfDeleting(job);
    return 0;
}

cShareServerServiceConnection::cShareServerServiceConnection(cShareServer* server,
                                                             nSocket::cConnectionWin32* connection)
    : cShareService(kShareServicePresence), mServer(server), mConnection(connection) {
    // Keeps the server object alive while the job may still use it, even if ReleaseShareServer
    // drops the global reference meanwhile.
    mServer->AddRef();
    mConnection->AddRef();
}

cShareServerServiceConnection::~cShareServerServiceConnection() {
    // The thread uses both objects, so it has to be stopped before they are released.
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mConnection);
    nBase::cRefCountObject::Release(mServer);
}

int32_t cShareServerServiceConnection::Execute() {
    nSocket::cProtocolHeader header;
    // Limits how long a peer may hold a connection, and one of its address's places, without
    // saying what it wants.
    const double end = nOS::GetMonotonicTime() + nShare::kShareFirstMessageSeconds;
    int32_t result = 0;
    for (;;) {
        result = mConnection->ReceiveMessage(header);
        if (result != nSocket::kReceiveTimeOut)
            break;
        // Looked at only after a receive timeout, so a message that has just arrived is still
        // served even if the time is up.
        if (IsInterrupted() || nShare::AreServicesEnding() || nOS::GetMonotonicTime() > end)
            return result;
    }
    if (result != 0)
        return result;
    // Not self-deleting: the sending user's receive list owns it once its sender is known.
    cShareServerServiceSendFile* job = Dispatch(mServer, mConnection, header, result);
    // Null means the request was answered inside Dispatch or its type is unknown. A job that
    // cannot start has no thread and is deleted here; the result stays as Dispatch set it.
    if (job != nullptr && !job->Start())
        delete job;
    return result;
}

// Short questions are answered right here on the calling thread, and their outcome goes into
// result. Only a file offer comes back as a job, which the caller has to start or delete. An
// unknown type gives null and result 0, so it is ignored rather than reported.
cShareServerServiceSendFile* cShareServerServiceConnection::Dispatch(cShareServer* server,
                                                                     nSocket::cConnectionWin32* connection,
                                                                     const nSocket::cProtocolHeader& header,
                                                                     int32_t& result) {
    result = 0;
    switch (header.type) {
    case nShare::kShareMessageEnumServers:
        // A temporary whose Execute is called directly, with no thread started; it gives back its
        // references at the end of the statement.
        result = cShareServerServiceEnumServers(server, connection).Execute();
        return nullptr;
    case nShare::kShareMessageIsUserOnline:
        result = cShareServerServiceIsUserOnline(server, connection).Execute();
        return nullptr;
    case nShare::kShareMessageSendFile:
        return new cShareServerServiceSendFile(connection);
    default:
        return nullptr;
    }
}

// ---- UDP listener ---------------------------------------------------------------------------------------------------

cShareServerInfos::cShareServerInfos(cShareServer* server)
    : nSocket::cServer(nShare::kShareUdpPort, nShare::kShareAnswerPort, true, true), mServer(server) {
    // With this reference the identity can still be written after ReleaseShareServer, for as long
    // as the UDP listener exists.
    if (mServer != nullptr)
        mServer->AddRef();
}

cShareServerInfos::~cShareServerInfos() {
    Shutdown();
    nBase::cRefCountObject::Release(mServer);
}

// The UDP port is taken here and not in the constructor, so making the object alone does not
// occupy it. cShareServer, by contrast, opens its socket as soon as it is constructed.
int32_t cShareServerInfos::Start() {
    (void)Open();
    return nSocket::cServer::Start();
}

// Handles one datagram per call. Each way out releases the connection, as no job outlives the
// call.
int32_t cShareServerInfos::HandleConnection() {
    nSocket::cConnectionWin32* connection = Accept();
    nSocket::cProtocolHeader header;
    int32_t result = connection->ReceiveMessage(header);
    if (result != 0) {
        nBase::cRefCountObject::Release(connection);
        return result;
    }
    const cWString sender = connection->GetSenderAddress();
    // Without an address there is nobody to answer and nothing to file a user under.
    if (sender.IsEmpty()) {
        nBase::cRefCountObject::Release(connection);
        return nShare::kShareNoSender;
    }
    // Each datagram is served here on the listener's thread (its work is short and bounded): a burst of them from
    // one host starts no thread per datagram.
    switch (header.type) {
    // A search gets this host's identity back; the online and offline notices only change the
    // manager. Other types are dropped with result 0.
    case nShare::kShareMessageEnumServers:
        result = cShareServerServiceEnumServers(mServer, connection).Execute();
        break;
    case nShare::kShareMessageUserOnline:
        result = cShareServerServiceUserOnline(mServer, connection, sender).Execute();
        break;
    case nShare::kShareMessageUserOffline:
        result = cShareServerServiceUserOffline(mServer, connection, sender).Execute();
        break;
    default:
        break;
    }
    nBase::cRefCountObject::Release(connection);
    return result;
}

// Makes the server on first use while holding the lock, so threads arriving together get the same
// one. It does not start the listener. The pointer carries no reference for the caller and holds
// only until ReleaseShareServer.
cShareServer* GetShareServer() {
    nOS::cProcessLockGuard hold(ServerLock());
    if (gServer == nullptr)
        gServer = new cShareServer(kShareAllowedServices);
    return gServer;
}

void ReleaseShareServer() {
    cShareServer* server = nullptr;
    {
        // The pointer is taken out under the lock and the server stopped after it. Waiting for a
        // thread with the lock held would block whoever asks for a server meanwhile. A second call
        // finds null and does nothing.
        nOS::cProcessLockGuard hold(ServerLock());
        server = gServer;
        gServer = nullptr;
    }
    if (server != nullptr) {
        // Jobs and the UDP listener may hold references too, so Release alone need not destroy the
        // server; the explicit stop ends its thread either way.
        server->nOS::cThread::Stop();
        nBase::cRefCountObject::Release(server);
    }
}

cShareServerInfos* GetShareServerInfos() {
    nOS::cProcessLockGuard hold(ServerLock());
    // GetShareServer takes the same lock again inside this call.
    if (gServerInfos == nullptr)
        gServerInfos = new cShareServerInfos(GetShareServer());
    return gServerInfos;
}

void ReleaseShareServerInfos() {
    cShareServerInfos* infos = nullptr;
    {
        nOS::cProcessLockGuard hold(ServerLock());
        infos = gServerInfos;
        gServerInfos = nullptr;
    }
    if (infos != nullptr) {
        // Stopping comes before the release here too, whoever else still holds a reference.
        infos->nOS::cThread::Stop();
        nBase::cRefCountObject::Release(infos);
    }
}

// ---- Clients --------------------------------------------------------------------------------------------------------

cShareClient::cShareClient(const cWString& address)
    : nSocket::cClient(address, nShare::kShareTcpPort, 0, false, false) {}

cShareClientEnumServers::cShareClientEnumServers()
    : nSocket::cClient(u"255.255.255.255", nShare::kShareUdpPort, nShare::kShareAnswerPort, true, true) {}

// Broadcasts a question and collects answers for two seconds. Hearing from nobody is still
// success, as is an early end because the services are closing; only a failure to open, send or
// receive gives a nonzero result.
int32_t cShareClientEnumServers::EnumServers(bool quiet) {
    int32_t result = Open();
    if (result != 0)
        return result;
    result = SendMessage(nShare::kShareMessageEnumServers);
    if (result != 0)
        return result;
    // The broadcast can reach this host's own listener as well. Its addresses are gathered
    // beforehand so that its own answer can be passed over.
    cWStringList own;
    GetShareServer()->GetLocalAddresses(own);
    cAIGauge* gauge = nullptr;
    if (!quiet) {
        gauge = new cAIGauge(GetLocalizedText(kTextSearchingServers), true, false);
        gauge->SetTotal(100);
    }
    const double start = nOS::GetMonotonicTime();
    result = 0;
    for (;;) {
        const double elapsed = nOS::GetMonotonicTime() - start;
        // Checked before each receive, so the search can overrun two seconds by the length of one
        // receive.
        if (elapsed >= 2.0 || nShare::AreServicesEnding())
            break;
        if (gauge != nullptr)
            while (gauge->GetPosition() < int32_t(50.0 * elapsed))
                gauge->Step();
        nSocket::cProtocolHeader header;
        const int32_t received = ReceiveMessage(header);
        if (received == nSocket::kReceiveTimeOut)
            continue;
        if (received != 0) {
            result = received;
            break;
        }
        const cWString sender = GetSenderAddress();
        // Stray types, unknown senders and this host are skipped before the body is read. A host
        // answering twice is not filtered and simply goes to the manager again.
        if (header.type != nShare::kShareMessageServerAnswer || sender.IsEmpty() || ListHolds(own, sender))
            continue;
        // A damaged answer costs only itself: the next datagram is read as usual.
        (void)nShare::TakeServerAnswer(*this, sender);
    }
    // All returns after the gauge is made pass through here; the early ones lie before it.
    // Deleting null in the quiet case does nothing.
    delete gauge;
    return result;
}

// ---- Jobs -----------------------------------------------------------------------------------------------------------

cShareClientServiceEnumServers::cShareClientServiceEnumServers() : cShareService(kShareServicePresence) {}

cShareClientServiceEnumServers::~cShareClientServiceEnumServers() {
    nOS::cThread::Stop();
}

// Searches quietly, since no gauge is wanted from a background job, and returns 0 even if the
// search failed, so that failure goes no further than this call.
int32_t cShareClientServiceEnumServers::Execute() {
    cShareClientEnumServers client;
    (void)client.EnumServers(true);
    return 0;
}

// The user must not be null, as its address is read for the client before the reference is taken.
cShareClientServiceIsUserOnline::cShareClientServiceIsUserOnline(cShareUser* user)
    : cShareService(kShareServicePresence), mClient(new cShareClient(user->mAddress)), mUser(user) {
    mUser->AddRef();
}

cShareClientServiceIsUserOnline::~cShareClientServiceIsUserOnline() {
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mClient);
    nBase::cRefCountObject::Release(mUser);
}

// Asks one known user over TCP and waits for the identity. Each stage returns its own code on
// failure, and the user is set online only once the id in the answer has matched.
int32_t cShareClientServiceIsUserOnline::Execute() {
    int32_t result = mClient->Open();
    if (result != 0)
        return result;
    result = mClient->SendMessage(nShare::kShareMessageIsUserOnline);
    if (result != 0)
        return result;
    nSocket::cProtocolHeader header;
    // The answer comes at once from a peer that is there; one that keeps the connection open without answering
    // counts as gone after a while.
    const double start = nOS::GetMonotonicTime();
    for (;;) {
        result = mClient->ReceiveMessage(header);
        if (result != nSocket::kReceiveTimeOut)
            break;
        // Timeouts come round repeatedly, which lets the wait notice an interrupt or the closing
        // of the services instead of sitting out the full time.
        if (IsInterrupted() || nShare::AreServicesEnding() ||
            nOS::GetMonotonicTime() - start > nShare::kShareOnlineAnswerSeconds)
            return result;
    }
    if (result != 0)
        return result;
    return nShare::TakeOnlineAnswer(*mClient, *mUser);
}

void cShareClientServiceIsUserOnline::OnError(int32_t code) {
    (void)code;
    // No code is treated apart: a peer that cannot be reached and one that answers with another
    // identity both leave the asked user offline.
    cShareManager::Get()->SetUserOffline(mUser);
}

namespace {

// Shared by the online and offline notices, which differ only in their type. The identity is
// written as the body first, then sent by SendMessage.
int32_t Announce(uint32_t type) {
    nSocket::cClient client(u"255.255.255.255", nShare::kShareUdpPort, nShare::kShareAnswerPort, true, true);
    int32_t result = client.Open();
    if (result != 0)
        return result;
    // Makes the server if there is none, so an offline notice belongs before ReleaseShareServer;
    // afterwards it would create a new one just to read the name.
    result = GetShareServer()->WriteLocalIdentity(client);
    if (result != 0)
        return result;
    return client.SendMessage(type);
}

} // namespace

cShareClientServiceUserOnline::cShareClientServiceUserOnline() : cShareService(kShareServicePresence) {}

cShareClientServiceUserOnline::~cShareClientServiceUserOnline() {
    nOS::cThread::Stop();
}

int32_t cShareClientServiceUserOnline::Execute() {
    return Announce(nShare::kShareMessageUserOnline);
}

cShareClientServiceUserOffline::cShareClientServiceUserOffline() : cShareService(kShareServicePresence) {}

cShareClientServiceUserOffline::~cShareClientServiceUserOffline() {
    nOS::cThread::Stop();
}

int32_t cShareClientServiceUserOffline::Execute() {
    return Announce(nShare::kShareMessageUserOffline);
}

cShareServerServiceEnumServers::cShareServerServiceEnumServers(cShareServer* server,
                                                               nSocket::cConnectionWin32* connection)
    : cShareService(kShareServicePresence), mServer(server), mConnection(connection) {
    if (mServer != nullptr)
        mServer->AddRef();
    mConnection->AddRef();
}

cShareServerServiceEnumServers::~cShareServerServiceEnumServers() {
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mConnection);
    nBase::cRefCountObject::Release(mServer);
}

// Used by both listeners: the answer goes back through the connection the question came on, be it
// a datagram or a TCP stream. If the identity cannot be written, no answer is sent.
int32_t cShareServerServiceEnumServers::Execute() {
    int32_t result = mServer->WriteLocalIdentity(*mConnection);
    if (result != 0)
        return result;
    return mConnection->SendMessage(nShare::kShareMessageServerAnswer);
}

cShareServerServiceIsUserOnline::cShareServerServiceIsUserOnline(cShareServer* server,
                                                                 nSocket::cConnectionWin32* connection)
    : cShareService(kShareServicePresence), mServer(server), mConnection(connection) {
    if (mServer != nullptr)
        mServer->AddRef();
    mConnection->AddRef();
}

cShareServerServiceIsUserOnline::~cShareServerServiceIsUserOnline() {
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mConnection);
    nBase::cRefCountObject::Release(mServer);
}

// Carries the same body as the answer to a search but another type. The asker compares the id in
// it with the user it expected.
int32_t cShareServerServiceIsUserOnline::Execute() {
    int32_t result = mServer->WriteLocalIdentity(*mConnection);
    if (result != 0)
        return result;
    return mConnection->SendMessage(nShare::kShareMessageOnlineAnswer);
}

cShareServerServiceUserOnline::cShareServerServiceUserOnline(cShareServer* server,
                                                             nSocket::cConnectionWin32* connection,
                                                             const cWString& senderAddress)
    : cShareService(kShareServicePresence), mServer(server), mConnection(connection), mSenderAddress(senderAddress) {
    if (mServer != nullptr)
        mServer->AddRef();
    mConnection->AddRef();
}

cShareServerServiceUserOnline::~cShareServerServiceUserOnline() {
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mConnection);
    nBase::cRefCountObject::Release(mServer);
}

// The address comes from the datagram's sender and the rest from its body. Unlike the offline
// notice, one from this host itself is not skipped here.
int32_t cShareServerServiceUserOnline::Execute() {
    int32_t result = 0;
    cShareUser* user = ReadUser(*mConnection, mSenderAddress, result);
    if (user == nullptr)
        return result;
    cShareManager::Get()->SetUserOnline(user);
    nBase::cRefCountObject::Release(user);
    return 0;
}

int32_t cShareServerServiceUserOffline::Execute() {
    // A broadcast can come back to the host that sent it, and this keeps its own notice from
    // setting its user offline. If the address list cannot be read the check says false, and the
    // notice is handled like one from elsewhere.
    if (nShare::IsLocalAddress(mSenderAddress))
        return 0;
    int32_t result = 0;
    cShareUser* user = ReadUser(*mConnection, mSenderAddress, result);
    if (user == nullptr)
        return result;
    // The user object is built only to tell the manager who has left, and is released right after.
    cShareManager::Get()->SetUserOffline(user);
    nBase::cRefCountObject::Release(user);
    return 0;
}
