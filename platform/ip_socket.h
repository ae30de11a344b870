#pragma once
// IPv4 sockets for the share services between peers: UDP (broadcast included) and TCP, with every wait bounded by
// a time-out. Addresses are IPv4 numbers in host byte order (127.0.0.1 is 0x7F000001); ports are host numbers.
// Descriptors are close-on-exec; sends never raise SIGPIPE. A wait given a wake descriptor (an eventfd, -1 for
// none) ends at once as a time-out while that descriptor is readable: a thread asked to stop never waits out its
// time-out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nPlatform {

// A new IPv4 socket (UDP when datagram, else TCP), or -1.
int IpSocketCreate(bool datagram);
void IpSocketClose(int socket);
bool IpSocketSetBroadcast(int socket, bool on);
bool IpSocketSetReuseAddress(int socket);
bool IpSocketSetBlocking(int socket, bool blocking);
bool IpSocketBind(int socket, uint32_t address, int32_t port);
bool IpSocketListen(int socket, int32_t backlog);
// The accepted socket (blocking), or -1; peerAddress receives the client's address.
int IpSocketAccept(int socket, uint32_t& peerAddress);

enum eIpConnect : int32_t {
    kIpConnected = 0,
    kIpConnectFailedAtOnce = 1, // the connect call failed before any wait
    kIpConnectWaitFailed = 2,   // waiting for the outcome failed
    kIpConnectTimedOut = 3,     // no outcome within the time
    kIpConnectRefused = 4,      // the connection was refused or the host is unreachable
    kIpConnectNoMode = 5,       // the socket could not be made non-blocking or blocking again
};
// Connects a TCP socket within timeoutMs (non-blocking connect, then SO_ERROR); the socket is blocking afterwards.
int32_t IpSocketConnect(int socket, uint32_t address, int32_t port, int32_t timeoutMs, int wakeDescriptor = -1);

// Waits for the socket to become readable: 1 ready, 0 time-out, -1 failure (errorNumber receives errno).
int32_t IpSocketWaitReadable(int socket, int32_t timeoutMs, int32_t& errorNumber, int wakeDescriptor = -1);

// Receive results besides a byte count (0: the stream was closed).
inline constexpr int64_t kIpReceiveTimedOut = -1;
inline constexpr int64_t kIpReceiveFailed = -2;
// One receive of at most size bytes within timeoutMs; fromAddress (when given) receives the sender's address.
// With peek the bytes stay queued. On a datagram socket a datagram longer than size is cut and the rest dropped.
int64_t IpSocketReceive(int socket, void* buffer, size_t size, int32_t timeoutMs, bool peek, uint32_t* fromAddress,
                        int wakeDescriptor = -1);
// The size of the datagram waiting (it stays queued), kIpReceiveTimedOut or kIpReceiveFailed.
int64_t IpSocketPeekDatagramSize(int socket, int32_t timeoutMs, int wakeDescriptor = -1);
// Sends every byte (to the address when toAddress is given, a datagram): the count sent, or -1.
int64_t IpSocketSend(int socket, const void* data, size_t size, const uint32_t* toAddress, int32_t toPort);

// The dotted text of an IPv4 address and back; false for text that is not four dotted decimal numbers.
std::string FormatIpv4(uint32_t address);
bool ParseIpv4(const std::string& text, uint32_t& address);
// The compressed text of a 16-byte IPv6 address (as inet_ntop writes it); empty when it cannot be made.
std::string FormatIpv6(const uint8_t* address);
// The IPv4 addresses of the interfaces that are up, loopback included; false when the system cannot list them.
bool ListUpInterfaceAddresses(std::vector<uint32_t>& addresses);
// One ICMP echo to the host: true when it answered within timeoutMs. Without the right to send echoes (no ping
// socket, no raw socket) the answer is false.
bool HostAnswersEcho(uint32_t address, int32_t timeoutMs);

} // namespace nPlatform
