#pragma once
// The transports of the message protocol over IPv4 sockets: a client (UDP datagrams, broadcast included, or a TCP
// connection to a server), the connection a listener hands out for each TCP client it accepts or datagram it
// receives, and the listener with its own thread. Every receive waits at most its time-out (500 ms for a datagram,
// 1,000 ms for a stream) and answers 14000 when it ran out; on a thread that is asked to stop or wake (nOS::cThread)
// every wait ends at once as if its time ran out.
#include <cstdint>

#include "foundation/ref_count.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"
#include "network/protocol_basic.h"

class cWStringList;

namespace nSocket {

// Four-character results, first character most significant.
constexpr int32_t SocketCode(const char (&code)[5]) {
    return int32_t(ProtocolType(code));
}

// Results of the transports (besides 0 and the protocol's own).
enum eSocketResult : int32_t {
    kClientNoStart = 10100,
    kClientNoSocket = 11100,
    kClientNoBroadcast = 11101,
    kClientNoReuse = 11102,
    kClientHostSilent = 11103, // the host text is not an IPv4 address, or the echo got no answer
    kClientNoStreamSocket = 11104,
    kClientNoNonBlocking = 13100,
    kClientConnectFailed = 13101,
    kClientConnectWaitFailed = 13102,
    kClientConnectTimedOut = 13103,
    kClientConnectRefused = 13104,
    kClientConnectNeither = 13105,
    kClientNoBlocking = 13106,
    kClientNoMessageSize = 2100,
    kClientPeekTimeOutFailed = 2101,
    kClientPeekFailed = 2102,
    kClientDatagramTimeOutFailed = 2110,
    kClientDatagramReceiveFailed = 2111,
    kClientSenderText = 2112,
    kClientStreamTimeOutFailed = 2113,
    kClientStreamReceiveFailed = 2114,
    kConnectionPeekFailed = 2202,
    kConnectionDatagramReceiveFailed = 2211,
    kConnectionStreamReceiveFailed = 2214,
    kClientSendToFailed = 1100,
    kClientSendFailed = 1101,
    kConnectionSendToFailed = 1200,
    kConnectionSendFailed = 1201,
    kServerNoDatagramSocket = 11200,
    kServerNoBroadcast = 11201,
    kReceiveTimeOut = kProtocolTransportTimeOut,
};
constexpr int32_t kSocketBindFailed = SocketCode("bind");
constexpr int32_t kServerNoStart = SocketCode("wsas");
constexpr int32_t kServerNoSocket = SocketCode("sock");
constexpr int32_t kServerNoOption = SocketCode("sopt");
constexpr int32_t kServerNoListen = SocketCode("lstn");
constexpr int32_t kServerTimeOut = SocketCode("time");
constexpr int32_t kServerNoThread = SocketCode("thrd");

// Receive time-outs in milliseconds, and how long a TCP connect may take.
constexpr int32_t kDatagramReceiveMs = 500;
constexpr int32_t kStreamReceiveMs = 1000;
constexpr int32_t kConnectMs = 500;
// The largest datagram a transport takes in (larger ones are cut by the socket and fail the protocol's checks).
constexpr int32_t kMaxDatagramBytes = 65536;

// The socket of a client or listener and its two addresses (IPv4 number and port, host byte order).
struct cSocketRecord {
    int socket = -1;
    bool hasSendAddress = false;
    uint32_t sendAddress = 0;
    int32_t sendPort = 0;
    bool hasBindAddress = false;
    uint32_t bindAddress = 0;
    int32_t bindPort = 0;

    void CloseSocket();
    void ClearAddresses();
};

// A client: datagrams to a host (its dotted address, "255.255.255.255" for broadcast) and port from a socket bound to
// the local port, or a TCP connection to host:port. Created closed.
class cClient : public cProtocolBasic {
public:
    cClient(const cWString& host, int32_t port, int32_t localPort, bool datagram, bool broadcast);
    ~cClient() override;

    virtual int32_t Open();
    virtual void Close();
    bool IsOpen() const { return mOpen; }

    int32_t PeekDatagramSize(int32_t& size) override;
    int32_t RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) override;
    int32_t RawSend(int32_t& count, const void* data, int32_t size) override;

    const cWString& GetHost() const { return mHost; }
    int32_t GetPort() const { return mPort; }
    int64_t GetBytesReceived() const { return mBytesReceived; }
    int64_t GetBytesSent() const { return mBytesSent; }

private:
    int32_t Fail(int32_t result);

    cSocketRecord mRecord;
    cWString mHost;
    int32_t mPort;
    int32_t mLocalPort;
    bool mBroadcast;
    int64_t mBytesReceived = 0;
    int64_t mBytesSent = 0;
    bool mOpen = false;
};

class cServer;

// What a listener hands out: one TCP client it accepted, or the datagram that arrived on its own socket.
class cConnection : public cProtocolBasic {
public:
    cConnection(cServer* server, bool datagram);
    ~cConnection() override;

    virtual int64_t GetBytesReceived() const { return mBytesReceived; }
    virtual int64_t GetBytesSent() const { return mBytesSent; }
    cServer* GetServer() const { return mServer; }

protected:
    cServer* mServer; // one reference held
    int64_t mBytesReceived = 0;
    int64_t mBytesSent = 0;
};

// The socket transport of a connection. A stream connection owns its accepted socket (-1 when the accept failed:
// every receive then fails); a datagram connection uses the listener's socket and never closes it.
class cConnectionWin32 : public cConnection {
public:
    cConnectionWin32(cServer* server, bool datagram, int socket, const cWString& peerAddress);
    ~cConnectionWin32() override;

    int32_t PeekDatagramSize(int32_t& size) override;
    int32_t RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) override;
    int32_t RawSend(int32_t& count, const void* data, int32_t size) override;

private:
    int mSocket;
    cWString mPeerAddress; // a stream's peer, known from the accept
};

// A listener: a TCP socket that accepts clients, or a UDP socket that receives datagrams (its answers go to the
// broadcast address at the peer port), with a thread ("::nSocket::cServer") that waits for activity and lets the
// subclass serve each event. The socket is opened by Open, the thread started by Start; the destructor stops the
// thread and closes the socket. Connections hold references to their listener, so its owner stops the thread
// (nOS::cThread::Stop) before it drops its own reference: the last one then never goes on the listener's thread.
class cServer : public nBase::cRefCountObject, public nOS::cThread {
public:
    cServer(int32_t port, int32_t peerPort, bool datagram, bool broadcast);
    ~cServer() override;

    virtual int32_t Open();
    virtual int32_t Start();
    // 0 when the socket is readable, 'time' when the time ran out, else the system's error number. Without a socket
    // it sleeps the time and answers 'time'.
    virtual int32_t Wait(double seconds);
    // A new connection (reference count 1, owned by the caller).
    virtual cConnectionWin32* Accept();
    // Serves one event on the listener thread.
    virtual int32_t HandleConnection() = 0;
    // The dotted addresses of this machine's interfaces that are up; always 0 (a failed query leaves it empty).
    virtual int32_t GetLocalAddresses(cWStringList& list);

    void Run() override;

    bool IsDatagram() const { return mDatagram; }
    bool HasSocket() const { return mRecord.socket >= 0; }
    int32_t GetPort() const { return mPort; }
    // The send address of a datagram listener's answers.
    bool GetSendAddress(uint32_t& address, int32_t& port) const;
    int GetSocket() const { return mRecord.socket; }

protected:
    // Stops the thread and closes the socket; subclasses call it first in their destructors, so that the thread
    // never serves an event on a half-destroyed object.
    void Shutdown();

private:
    cSocketRecord mRecord;
    int32_t mPort;
    int32_t mPeerPort;
    bool mDatagram;
    bool mBroadcast;
};

// The text of an address: family 2 (IPv4) the dotted form of the four bytes, family 23 (IPv6) the compressed form of
// the sixteen; null for another family or when the text and its NUL do not fit in size bytes.
char* FormatSocketAddress(int32_t family, const uint8_t* address, char* destination, int32_t size);

// The dotted addresses of this machine's interfaces that are up, loopback included; false when they cannot be listed
// (the list is then empty).
bool ListLocalAddresses(cWStringList& list);

// While set (as at start), TCP connects go straight to the socket; while clear each is preceded by an ICMP echo.
void SetSkipIPCheck(bool skip);
bool GetSkipIPCheck();

} // namespace nSocket
