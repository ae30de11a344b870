#pragma once
// Every running instance is a share peer: a TCP server on port 24585 that answers is-online questions and accepts
// files, and a UDP listener on port 24587 that answers discoveries and records other peers' announcements. The
// local user's identity (an AUID and a name) is kept in the user's registry values "CurrentUserID" and
// "CurrentUserName".
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "network/socket_client.h"
#include "share/share_service.h"

class cShareServerServiceSendFile;
class cShareUser;

namespace nShare {
constexpr int32_t kShareTcpPort = 24585;
constexpr int32_t kShareAnswerPort = 24586;
constexpr int32_t kShareUdpPort = 24587;
// Message types of presence and discovery.
constexpr uint32_t kShareMessageEnumServers = 1;
constexpr uint32_t kShareMessageUserOnline = 2;
constexpr uint32_t kShareMessageUserOffline = 3;
constexpr uint32_t kShareMessageIsUserOnline = 4;
constexpr uint32_t kShareMessageSendFile = 100;
constexpr uint32_t kShareMessageServerAnswer = nSocket::ProtocolType("sdsc");
constexpr uint32_t kShareMessageOnlineAnswer = nSocket::ProtocolType("yuio");
constexpr int32_t kShareNoSender = nSocket::SocketCode("ptcd");
constexpr int32_t kShareOtherIdentity = nSocket::SocketCode("auid");
// How long an is-online check waits for its answer before the user counts as offline, in seconds.
constexpr double kShareOnlineAnswerSeconds = 10.0;
// How long the server waits for the first message of a connection, in seconds, and how many connections one peer
// address may hold open at once (the further ones are closed as soon as they are accepted).
constexpr double kShareFirstMessageSeconds = 10.0;
constexpr int32_t kShareMostConnectionsPerAddress = 16;
// The connections of that address the server holds open now.
int32_t CountOpenConnections(const cWString& address);

// The identity body: AUID, allowed services, counted name.
int32_t WriteIdentity(nSocket::cProtocolBasic& message, const cGUID& auid, uint32_t allowedServices,
                      const cWString& name);
int32_t ReadIdentity(nSocket::cProtocolBasic& message, cGUID& auid, uint32_t& allowedServices, cWString& name);
// True when the dotted address is one of this machine's (a failed query answers false and sets `failed`).
bool IsLocalAddress(const cWString& address, bool* failed = nullptr);
// What the answers to this peer's questions bring, read from the message whose header was received: a discovery
// answer ("sdsc") from the sender's address lists its user online; an is-online answer ("yuio") updates the user
// asked about when it carries that user's identity ('auid' when another's). 0 or the read's error.
int32_t TakeServerAnswer(nSocket::cProtocolBasic& message, const cWString& sender);
int32_t TakeOnlineAnswer(nSocket::cProtocolBasic& message, const cShareUser& asked);
} // namespace nShare

// The TCP server of this peer, with the local user's identity.
class cShareServer : public nSocket::cServer {
public:
    explicit cShareServer(int32_t allowedServices);
    ~cShareServer() override;

    // Hands each accepted connection to a job of its own (cShareServerServiceConnection), which reads its first
    // message: a silent client holds up nobody else.
    int32_t HandleConnection() override;
    // The accepted connection, counted against its peer address while it exists; one beyond the address's bound is
    // closed at once (the connection then has no sender address).
    nSocket::cConnectionWin32* Accept() override;

    void SetUserName(const cWString& name);
    const cGUID& GetLocalAUID() const { return mLocalAUID; }
    int32_t GetAllowedServices() const { return mAllowedServices; }
    cWString GetLocalName() const;
    // The identity body of the local user.
    int32_t WriteLocalIdentity(nSocket::cProtocolBasic& message) const;

private:
    cGUID mLocalAUID;
    int32_t mAllowedServices;
    cWString mLocalName;
    mutable nOS::cProcessLock mNameLock;
};

// The UDP listener: answers are broadcast to port 24586.
class cShareServerInfos : public nSocket::cServer {
public:
    explicit cShareServerInfos(cShareServer* server);
    ~cShareServerInfos() override;

    int32_t HandleConnection() override;
    // Opens the socket (its result is not reported) and starts the thread: 0 or 'thrd'.
    int32_t Start() override;

private:
    cShareServer* mServer; // one reference
};

// The process's server, made on first call (identity read, TCP socket listening; the thread is started apart).
cShareServer* GetShareServer();
void ReleaseShareServer();
cShareServerInfos* GetShareServerInfos();
void ReleaseShareServerInfos();

// A TCP client to a user's server.
class cShareClient : public nSocket::cClient {
public:
    explicit cShareClient(const cWString& address);
};

// The discovery: one broadcast, then two seconds of answers.
class cShareClientEnumServers : public nSocket::cClient {
public:
    cShareClientEnumServers();
    // 0 or an error; unless quiet a progress gauge shows the two seconds.
    int32_t EnumServers(bool quiet);
};

// The presence and discovery jobs.
class cShareClientServiceEnumServers : public cShareService {
public:
    cShareClientServiceEnumServers();
    ~cShareClientServiceEnumServers() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}
};

class cShareClientServiceIsUserOnline : public cShareService {
public:
    explicit cShareClientServiceIsUserOnline(cShareUser* user);
    ~cShareClientServiceIsUserOnline() override;
    int32_t Execute() override;
    // The user is shown offline.
    void OnError(int32_t code) override;

private:
    cShareClient* mClient;
    cShareUser* mUser;
};

// Announces the local user: type 2 (online) or 3 (offline), broadcast to 24587.
class cShareClientServiceUserOnline : public cShareService {
public:
    cShareClientServiceUserOnline();
    ~cShareClientServiceUserOnline() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}
};

class cShareClientServiceUserOffline : public cShareService {
public:
    cShareClientServiceUserOffline();
    ~cShareClientServiceUserOffline() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}
};

// Server side: answers on the connection the listener handed out (a reference each).
class cShareServerServiceEnumServers : public cShareService {
public:
    cShareServerServiceEnumServers(cShareServer* server, nSocket::cConnectionWin32* connection);
    ~cShareServerServiceEnumServers() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}

private:
    cShareServer* mServer;
    nSocket::cConnectionWin32* mConnection;
};

class cShareServerServiceIsUserOnline : public cShareService {
public:
    cShareServerServiceIsUserOnline(cShareServer* server, nSocket::cConnectionWin32* connection);
    ~cShareServerServiceIsUserOnline() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}

private:
    cShareServer* mServer;
    nSocket::cConnectionWin32* mConnection;
};

// Reads the first message of a connection the TCP server accepted and serves it: type 1 and 4 are answered on this
// job's thread, type 100 starts the receive job (which takes the connection over); any other, or silence for
// nShare::kShareFirstMessageSeconds, closes it.
class cShareServerServiceConnection : public cShareService {
public:
    cShareServerServiceConnection(cShareServer* server, nSocket::cConnectionWin32* connection);
    ~cShareServerServiceConnection() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}
    // Serves the first message whose header was read: answers types 1 and 4 on the connection (result in `result`),
    // gives the receive job of a type 100 (not started; the caller owns it), null for the others.
    static cShareServerServiceSendFile* Dispatch(cShareServer* server, nSocket::cConnectionWin32* connection,
                                                 const nSocket::cProtocolHeader& header, int32_t& result);

private:
    cShareServer* mServer;
    nSocket::cConnectionWin32* mConnection;
};

// Records a peer's announcement from the datagram already received.
class cShareServerServiceUserOnline : public cShareService {
public:
    cShareServerServiceUserOnline(cShareServer* server, nSocket::cConnectionWin32* connection,
                                  const cWString& senderAddress);
    ~cShareServerServiceUserOnline() override;
    int32_t Execute() override;
    void OnError(int32_t) override {}

protected:
    cShareServer* mServer;
    nSocket::cConnectionWin32* mConnection;
    cWString mSenderAddress;
};

class cShareServerServiceUserOffline : public cShareServerServiceUserOnline {
public:
    using cShareServerServiceUserOnline::cShareServerServiceUserOnline;
    int32_t Execute() override;
};
