/*
 * Implements stream and datagram sockets over the nPlatform calls: a client that opens its own
 * socket, and a server that waits on its own thread and makes connection objects. Calls answer 0
 * or a code that names the failed step, and byte counts are added up only after a successful
 * transfer. Client and server keep their descriptor and addresses in a socket record, whose flags
 * decide whether data goes to a stored address or over the connected stream. A server must be
 * opened before its thread has anything to wait for. Stream connections own their socket, while
 * datagram connections borrow the server's.
 */
#include "network/socket_client.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/wide_string_list.h"
#include "platform/ip_socket.h"
#include "platform/thread.h"

namespace nSocket {

namespace {

// True at the start, so clients connect without the echo test until SetSkipIPCheck(false) is
// called.
std::atomic<bool> gSkipIPCheck{true};

// Binding to it accepts traffic on every local interface.
constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;

cWString AddressText(uint32_t address) {
    const std::string text = nPlatform::FormatIpv4(address);
    return MultiByteToWString(text.c_str(), 1);
}

// Only address text is understood; no host name is looked up here. The narrow copy is a local
// object, so its view is turned into a string before use.
bool ParseHost(const cWString& host, uint32_t& address) {
    const cNarrowText narrow(host, true);
    return nPlatform::ParseIpv4(std::string(narrow.View()), address);
}

// One receive into the buffer: the shared part of the client's and the connection's RawReceive.
int32_t ReceiveInto(int socket, bool datagram, int32_t& count, void* buffer, int32_t size, uint32_t* from,
                    int32_t failure) {
    // Cleared first, so a timeout or failure never leaves an old count behind.
    count = 0;
    // A negative size is taken as 0, because converted to size_t it would become a huge length.
    // The wake descriptor belongs to the calling thread, so the call must be made on the thread
    // that is to be woken.
    const int64_t got = nPlatform::IpSocketReceive(socket, buffer, size_t(size < 0 ? 0 : size),
                                                   datagram ? kDatagramReceiveMs : kStreamReceiveMs, false, from,
                                                   nOS::GetCurrentThreadWakeDescriptor());
    // Tested before the sign, so a timeout keeps its own code whatever sign its constant has.
    if (got == nPlatform::kIpReceiveTimedOut)
        return kReceiveTimeOut;
    if (got < 0)
        return failure;
    count = int32_t(got);
    return 0;
}

// Uses the datagram waiting time and has no stream variant. The failure code comes from the
// caller, so client and connection can be told apart.
int32_t PeekSize(int socket, int32_t& size, int32_t failure) {
    size = 0;
    const int64_t got = nPlatform::IpSocketPeekDatagramSize(socket, kDatagramReceiveMs, nOS::GetCurrentThreadWakeDescriptor());
    if (got == nPlatform::kIpReceiveTimedOut)
        return kReceiveTimeOut;
    if (got < 0)
        return failure;
    // A datagram beyond the limit is taken cut to it; the protocol's length checks then refuse it.
    size = int32_t(got > kMaxDatagramBytes ? kMaxDatagramBytes : got);
    return 0;
}

} // namespace

// The descriptor becomes -1 at once, since the system may hand the same number to another socket
// and a second close would then hit that one.
void cSocketRecord::CloseSocket() {
    nPlatform::IpSocketClose(socket);
    socket = -1;
}

// The flags matter as much as the values: RawReceive takes a set bind flag as the sign of a
// datagram client, and RawSend takes a set send flag as the order to address each packet.
void cSocketRecord::ClearAddresses() {
    hasSendAddress = false;
    hasBindAddress = false;
    sendAddress = bindAddress = 0;
    sendPort = bindPort = 0;
}

// ---- Client ---------------------------------------------------------------------------------------------------------

cClient::cClient(const cWString& host, int32_t port, int32_t localPort, bool datagram, bool broadcast)
    : cProtocolBasic(datagram), mHost(host), mPort(port), mLocalPort(localPort), mBroadcast(broadcast) {}

cClient::~cClient() {
    if (mOpen)
        Close();
    mRecord.CloseSocket();
}

// Common exit for the failures in Open: undoes whatever was set up so far and passes the code
// through, so each step can return it in one line.
int32_t cClient::Fail(int32_t result) {
    mRecord.CloseSocket();
    mRecord.ClearAddresses();
    mOpen = false;
    return result;
}

// Opening an open client closes it first. Datagram clients are ready once bound; stream clients
// are ready only when the connection stands. mOpen is set as the last step of either path.
int32_t cClient::Open() {
    if (mOpen)
        Close();
    if (IsDatagram()) {
        mRecord.socket = nPlatform::IpSocketCreate(true);
        if (mRecord.socket < 0)
            return Fail(kClientNoSocket);
        if (!nPlatform::IpSocketSetBroadcast(mRecord.socket, mBroadcast))
            return Fail(kClientNoBroadcast);
        // Must come before the bind, because address reuse has no effect on a bind already made.
        if (!nPlatform::IpSocketSetReuseAddress(mRecord.socket))
            return Fail(kClientNoReuse);
        mRecord.hasBindAddress = true;
        mRecord.bindAddress = kAnyAddress;
        // With local port 0 the system picks a free port.
        mRecord.bindPort = mLocalPort;
        uint32_t address = 0;
        // Text that is no address sends nowhere (as inet_addr's "none" would); the open itself still succeeds.
        if (!ParseHost(mHost, address))
            address = kNoAddress;
        mRecord.hasSendAddress = true;
        mRecord.sendAddress = address;
        mRecord.sendPort = mPort;
        if (!nPlatform::IpSocketBind(mRecord.socket, mRecord.bindAddress, mRecord.bindPort))
            return Fail(kSocketBindFailed);
        mOpen = true;
        return 0;
    }
    uint32_t address = 0;
    const bool parsed = ParseHost(mHost, address);
    // Unreadable host text ends differently by setting: with the check on it is kClientHostSilent
    // here, before a socket exists; with the check skipped it is kClientConnectFailed below, after
    // the socket was created.
    if (!GetSkipIPCheck() && (!parsed || !nPlatform::HostAnswersEcho(address, 1000)))
        return Fail(kClientHostSilent);
    mRecord.socket = nPlatform::IpSocketCreate(false);
    if (mRecord.socket < 0)
        return Fail(kClientNoStreamSocket);
    if (!parsed)
        return Fail(kClientConnectFailed);
    // The stream path sets neither address flag, and that is how RawReceive and RawSend know to
    // use the connection itself.
    switch (nPlatform::IpSocketConnect(mRecord.socket, address, mPort, kConnectMs, nOS::GetCurrentThreadWakeDescriptor())) {
    case nPlatform::kIpConnected:
        mOpen = true;
        return 0;
    case nPlatform::kIpConnectFailedAtOnce:
        return Fail(kClientConnectFailed);
    case nPlatform::kIpConnectWaitFailed:
        return Fail(kClientConnectWaitFailed);
    case nPlatform::kIpConnectTimedOut:
        return Fail(kClientConnectTimedOut);
    case nPlatform::kIpConnectRefused:
        return Fail(kClientConnectRefused);
    default:
        return Fail(kClientNoBlocking);
    }
}

void cClient::Close() {
    mRecord.CloseSocket();
    mRecord.ClearAddresses();
    mOpen = false;
}

int32_t cClient::PeekDatagramSize(int32_t& size) {
    return PeekSize(mRecord.socket, size, kClientPeekFailed);
}

int32_t cClient::RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) {
    uint32_t from = 0;
    // Only the datagram branch of Open sets this flag.
    const bool datagram = mRecord.hasBindAddress;
    const int32_t result = ReceiveInto(mRecord.socket, datagram, count, buffer, size, &from,
                                       datagram ? kClientDatagramReceiveFailed : kClientStreamReceiveFailed);
    if (result != 0)
        return result;
    // Counted before the sender text is made: if that text comes out empty, the call fails
    // although the data has arrived and count is set.
    mBytesReceived += count;
    if (datagram && sender != nullptr) {
        *sender = AddressText(from);
        if (sender->IsEmpty())
            return kClientSenderText;
    }
    return 0;
}

int32_t cClient::RawSend(int32_t& count, const void* data, int32_t size) {
    count = 0;
    const bool to = mRecord.hasSendAddress;
    // A null address sends over the connected stream; the port then has no use. A negative size is
    // sent as 0 bytes.
    const int64_t sent = nPlatform::IpSocketSend(mRecord.socket, data, size_t(size < 0 ? 0 : size),
                                                 to ? &mRecord.sendAddress : nullptr, mRecord.sendPort);
    if (sent < 0)
        return to ? kClientSendToFailed : kClientSendFailed;
    // Reports what was sent; nothing here loops to send a remainder, so the caller has to compare
    // it with size.
    count = int32_t(sent);
    mBytesSent += sent;
    return 0;
}

// ---- Connections ----------------------------------------------------------------------------------------------------

cConnection::cConnection(cServer* server, bool datagram) : cProtocolBasic(datagram), mServer(server) {
    // The reference keeps the server object alive as long as the connection, which asks it for the
    // send address when it sends datagrams.
    if (mServer != nullptr)
        mServer->AddRef();
}

cConnection::~cConnection() {
    nBase::cRefCountObject::Release(mServer);
}

cConnectionWin32::cConnectionWin32(cServer* server, bool datagram, int socket, const cWString& peerAddress)
    : cConnection(server, datagram), mSocket(socket), mPeerAddress(peerAddress) {
    // A stream has one peer for its whole life, so its address is set once; for datagrams it can
    // differ with each packet and RawReceive reports it.
    if (!datagram)
        SetSenderAddress(peerAddress);
}

cConnectionWin32::~cConnectionWin32() {
    // In datagram mode the descriptor is the server's, and closing it here would cut off the
    // server and its other connections.
    if (!IsDatagram())
        nPlatform::IpSocketClose(mSocket);
}

int32_t cConnectionWin32::PeekDatagramSize(int32_t& size) {
    return PeekSize(mSocket, size, kConnectionPeekFailed);
}

int32_t cConnectionWin32::RawReceive(int32_t& count, void* buffer, int32_t size, cWString* sender) {
    uint32_t from = 0;
    const int32_t result =
        ReceiveInto(mSocket, IsDatagram(), count, buffer, size, &from,
                    IsDatagram() ? kConnectionDatagramReceiveFailed : kConnectionStreamReceiveFailed);
    if (result != 0)
        return result;
    mBytesReceived += count;
    // Unlike the client, a connection also fills in the sender for streams, with the address noted
    // when it was accepted.
    if (sender != nullptr)
        *sender = IsDatagram() ? AddressText(from) : mPeerAddress;
    return 0;
}

int32_t cConnectionWin32::RawSend(int32_t& count, const void* data, int32_t size) {
    count = 0;
    // Stays -1 when there is no server or it has no send address, so both cases end as a failed
    // send.
    int64_t sent = -1;
    if (IsDatagram()) {
        uint32_t address = 0;
        int32_t port = 0;
        // Datagrams go to the address the server recorded in Open, which is broadcast with the
        // peer port, and not to the sender of the last packet.
        if (mServer != nullptr && mServer->GetSendAddress(address, port))
            sent = nPlatform::IpSocketSend(mSocket, data, size_t(size < 0 ? 0 : size), &address, port);
        if (sent < 0)
            return kConnectionSendToFailed;
    } else {
        sent = nPlatform::IpSocketSend(mSocket, data, size_t(size < 0 ? 0 : size), nullptr, 0);
        if (sent < 0)
            return kConnectionSendFailed;
    }
    count = int32_t(sent);
    mBytesSent += sent;
    return 0;
}

// ---- Listener -------------------------------------------------------------------------------------------------------

cServer::cServer(int32_t port, int32_t peerPort, bool datagram, bool broadcast)
    : nOS::cThread(u"::nSocket::cServer"), mPort(port), mPeerPort(peerPort), mDatagram(datagram),
      mBroadcast(broadcast) {}

cServer::~cServer() {
    Shutdown();
}

void cServer::Shutdown() {
    // The thread is stopped before the socket is closed, because Run waits on that descriptor.
    nOS::cThread::Stop();
    mRecord.CloseSocket();
    mRecord.ClearAddresses();
}

int32_t cServer::Open() {
    // An open server is left as it is, so calling Open twice does no harm to a running listener.
    if (mRecord.socket >= 0)
        return 0;
    // Closing sets the descriptor back to -1, without which the next Open would take the server
    // for open and answer 0.
    auto fail = [this](int32_t result) {
        mRecord.CloseSocket();
        return result;
    };
    if (mDatagram) {
        mRecord.socket = nPlatform::IpSocketCreate(true);
        if (mRecord.socket < 0)
            return kServerNoDatagramSocket;
        if (!nPlatform::IpSocketSetBroadcast(mRecord.socket, mBroadcast))
            return fail(kServerNoBroadcast);
        mRecord.hasBindAddress = true;
        mRecord.bindAddress = kAnyAddress;
        mRecord.bindPort = mPort;
        mRecord.hasSendAddress = true;
        mRecord.sendAddress = kBroadcastAddress;
        mRecord.sendPort = mPeerPort;
        if (!nPlatform::IpSocketSetReuseAddress(mRecord.socket))
            return fail(kServerNoOption);
        if (!nPlatform::IpSocketBind(mRecord.socket, mRecord.bindAddress, mRecord.bindPort))
            return fail(kSocketBindFailed);
        return 0;
    }
    mRecord.socket = nPlatform::IpSocketCreate(false);
    if (mRecord.socket < 0)
        return kServerNoSocket;
    if (!nPlatform::IpSocketSetReuseAddress(mRecord.socket))
        return fail(kServerNoOption);
    if (!nPlatform::IpSocketBind(mRecord.socket, kAnyAddress, mPort))
        return fail(kSocketBindFailed);
    // Up to about 10 connection requests can queue until Accept takes them.
    if (!nPlatform::IpSocketListen(mRecord.socket, 10))
        return fail(kServerNoListen);
    return 0;
}

// Without an earlier successful Open the thread runs, but its waits only time out.
int32_t cServer::Start() {
    return nOS::cThread::Start() ? 0 : kServerNoThread;
}

int32_t cServer::Wait(double seconds) {
    if (mRecord.socket < 0) {
        // Sleeps for the time asked even without a socket; returning at once would make the loop
        // in Run spin.
        nPlatform::SleepUntilWoken(nOS::GetCurrentThreadWakeDescriptor(), int64_t(std::lround(seconds * 1000.0)));
        return kServerTimeOut;
    }
    int32_t error = 0;
    // Seconds are rounded to whole milliseconds: 0.1 becomes 100, and 0.0004 becomes 0, a mere
    // poll.
    const int32_t ready =
        nPlatform::IpSocketWaitReadable(mRecord.socket, int32_t(std::lround(seconds * 1000.0)), error,
                                        nOS::GetCurrentThreadWakeDescriptor());
    if (ready > 0)
        return 0;
    return ready == 0 ? kServerTimeOut : error;
}

// Never answers null. Datagram mode has nothing to accept and wraps the shared socket; a failed
// accept gives a connection whose socket is -1, which the caller has to expect.
cConnectionWin32* cServer::Accept() {
    if (mDatagram)
        return new cConnectionWin32(this, true, mRecord.socket, cWString());
    uint32_t peer = 0;
    const int accepted = mRecord.socket >= 0 ? nPlatform::IpSocketAccept(mRecord.socket, peer) : -1;
    return new cConnectionWin32(this, false, accepted, accepted >= 0 ? AddressText(peer) : cWString());
}

// Answers 0 even when the listing fails; the list is then empty.
int32_t cServer::GetLocalAddresses(cWStringList& list) {
    (void)ListLocalAddresses(list);
    return 0;
}

bool ListLocalAddresses(cWStringList& list) {
    // Cleared before the query, so a failure cannot leave addresses from an earlier call.
    list.Clear();
    std::vector<uint32_t> addresses;
    if (!nPlatform::ListUpInterfaceAddresses(addresses))
        return false;
    for (uint32_t address : addresses)
        list.AppendDoubling(AddressText(address));
    return true;
}

void cServer::Run() {
    // The short wait limits how long a stop request can go unnoticed to about a tenth of a second,
    // plus the time HandleConnection takes. A wake request ends the loop as well.
    while (!IsStopRequested() && !IsWakeRequested()) {
        if (Wait(0.1) == 0)
            (void)HandleConnection();
    }
}

// The outputs are left untouched when the answer is false, so callers must test it first.
bool cServer::GetSendAddress(uint32_t& address, int32_t& port) const {
    if (!mRecord.hasSendAddress)
        return false;
    address = mRecord.sendAddress;
    port = mRecord.sendPort;
    return true;
}

// ---- Helpers --------------------------------------------------------------------------------------------------------

char* FormatSocketAddress(int32_t family, const uint8_t* address, char* destination, int32_t size) {
    if (address == nullptr || destination == nullptr || size <= 0)
        return nullptr;
    // The text is built here first, so destination is written only once the whole result is known
    // to fit.
    char text[65] = {};
    if (family == 2) {
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    } else if (family == 23) {
        const std::string formatted = nPlatform::FormatIpv6(address);
        // The size must stay below 65 to leave room for the closing zero, which the copy below
        // includes.
        if (formatted.empty() || formatted.size() >= sizeof(text))
            return nullptr;
        std::memcpy(text, formatted.c_str(), formatted.size() + 1);
    } else {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (length + 1 > size_t(size) || length + 1 > 65)
        return nullptr;
    std::memcpy(destination, text, length + 1);
    return destination;
}

void SetSkipIPCheck(bool skip) {
    // Relaxed order is enough, since the flag stands alone and announces no other data. Open reads
    // it for stream clients, so a change affects later opens only.
    gSkipIPCheck.store(skip, std::memory_order_relaxed);
}

bool GetSkipIPCheck() {
    return gSkipIPCheck.load(std::memory_order_relaxed);
}

} // namespace nSocket
