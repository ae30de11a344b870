#include "platform/ip_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace nPlatform {

namespace {

sockaddr_in MakeAddress(uint32_t address, int32_t port) {
    sockaddr_in result;
    std::memset(&result, 0, sizeof(result));
    result.sin_family = AF_INET;
    result.sin_port = htons(uint16_t(port));
    result.sin_addr.s_addr = htonl(address);
    return result;
}

int64_t MonotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the events within timeoutMs, resuming after signals: 1 ready, 0 time-out (or the wake descriptor is
// readable), -1 failure.
int32_t WaitFor(int socket, short events, int32_t timeoutMs, short& revents, int wakeDescriptor) {
    const int64_t end = MonotonicMilliseconds() + (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd entries[2] = {{socket, events, 0}, {wakeDescriptor, POLLIN, 0}};
        const int64_t left = end - MonotonicMilliseconds();
        const int ready = poll(entries, wakeDescriptor >= 0 ? 2 : 1, int(left < 0 ? 0 : left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (wakeDescriptor >= 0 && entries[1].revents != 0)
            return 0;
        revents = entries[0].revents;
        return ready > 0 ? 1 : 0;
    }
}

uint16_t IcmpChecksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (size % 2 != 0)
        sum += uint32_t(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

} // namespace

int IpSocketCreate(bool datagram) {
    return socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
}

void IpSocketClose(int socket) {
    if (socket >= 0)
        close(socket);
}

bool IpSocketSetBroadcast(int socket, bool on) {
    const int value = on ? 1 : 0;
    return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0;
}

bool IpSocketSetReuseAddress(int socket) {
    const int value = 1;
    return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) == 0;
}

bool IpSocketSetBlocking(int socket, bool blocking) {
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool IpSocketBind(int socket, uint32_t address, int32_t port) {
    const sockaddr_in where = MakeAddress(address, port);
    return bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0;
}

bool IpSocketListen(int socket, int32_t backlog) {
    return listen(socket, backlog) == 0;
}

int IpSocketAccept(int socket, uint32_t& peerAddress) {
    sockaddr_in from;
    socklen_t length = sizeof(from);
    std::memset(&from, 0, sizeof(from));
    int accepted;
    do {
        accepted = accept4(socket, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    peerAddress = accepted >= 0 ? ntohl(from.sin_addr.s_addr) : 0;
    return accepted;
}

int32_t IpSocketConnect(int socket, uint32_t address, int32_t port, int32_t timeoutMs, int wakeDescriptor) {
    if (!IpSocketSetBlocking(socket, false))
        return kIpConnectNoMode;
    const sockaddr_in where = MakeAddress(address, port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0)
        return IpSocketSetBlocking(socket, true) ? kIpConnected : kIpConnectNoMode;
    if (errno != EINPROGRESS && errno != EINTR)
        return errno == ECONNREFUSED || errno == ENETUNREACH || errno == EHOSTUNREACH ? kIpConnectRefused
                                                                                      : kIpConnectFailedAtOnce;
    short revents = 0;
    const int32_t ready = WaitFor(socket, POLLOUT, timeoutMs, revents, wakeDescriptor);
    if (ready < 0)
        return kIpConnectWaitFailed;
    if (ready == 0)
        return kIpConnectTimedOut;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return kIpConnectRefused;
    return IpSocketSetBlocking(socket, true) ? kIpConnected : kIpConnectNoMode;
}

int32_t IpSocketWaitReadable(int socket, int32_t timeoutMs, int32_t& errorNumber, int wakeDescriptor) {
    short revents = 0;
    const int32_t ready = WaitFor(socket, POLLIN, timeoutMs, revents, wakeDescriptor);
    errorNumber = ready < 0 ? errno : 0;
    return ready;
}

int64_t IpSocketReceive(int socket, void* buffer, size_t size, int32_t timeoutMs, bool peek, uint32_t* fromAddress,
                        int wakeDescriptor) {
    short revents = 0;
    const int32_t ready = WaitFor(socket, POLLIN, timeoutMs, revents, wakeDescriptor);
    if (ready < 0)
        return kIpReceiveFailed;
    if (ready == 0)
        return kIpReceiveTimedOut;
    sockaddr_in from;
    socklen_t length = sizeof(from);
    std::memset(&from, 0, sizeof(from));
    ssize_t received;
    do {
        received = recvfrom(socket, buffer, size, MSG_DONTWAIT | (peek ? MSG_PEEK : 0),
                            reinterpret_cast<sockaddr*>(&from), &length);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kIpReceiveTimedOut : kIpReceiveFailed;
    if (fromAddress != nullptr)
        *fromAddress = ntohl(from.sin_addr.s_addr);
    return received;
}

int64_t IpSocketPeekDatagramSize(int socket, int32_t timeoutMs, int wakeDescriptor) {
    short revents = 0;
    const int32_t ready = WaitFor(socket, POLLIN, timeoutMs, revents, wakeDescriptor);
    if (ready < 0)
        return kIpReceiveFailed;
    if (ready == 0)
        return kIpReceiveTimedOut;
    uint8_t probe = 0;
    ssize_t size;
    do {
        // MSG_TRUNC gives the datagram's whole length without reading it.
        size = recv(socket, &probe, 1, MSG_DONTWAIT | MSG_PEEK | MSG_TRUNC);
    } while (size < 0 && errno == EINTR);
    if (size < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kIpReceiveTimedOut : kIpReceiveFailed;
    return size;
}

int64_t IpSocketSend(int socket, const void* data, size_t size, const uint32_t* toAddress, int32_t toPort) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (toAddress != nullptr) {
        const sockaddr_in where = MakeAddress(*toAddress, toPort);
        ssize_t sent;
        do {
            sent = sendto(socket, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&where), sizeof(where));
        } while (sent < 0 && errno == EINTR);
        return sent < 0 ? -1 : int64_t(sent);
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t sent = send(socket, bytes + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        done += size_t(sent);
    }
    return int64_t(done);
}

std::string FormatIpv4(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    const in_addr value{htonl(address)};
    return inet_ntop(AF_INET, &value, text, sizeof(text)) != nullptr ? std::string(text) : std::string();
}

std::string FormatIpv6(const uint8_t* address) {
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, address, text, sizeof(text)) != nullptr ? std::string(text) : std::string();
}

bool ParseIpv4(const std::string& text, uint32_t& address) {
    in_addr value{};
    if (inet_pton(AF_INET, text.c_str(), &value) != 1)
        return false;
    address = ntohl(value.s_addr);
    return true;
}

bool ListUpInterfaceAddresses(std::vector<uint32_t>& addresses) {
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const sockaddr_in* where = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        addresses.push_back(ntohl(where->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return true;
}

bool HostAnswersEcho(uint32_t address, int32_t timeoutMs) {
    // The unprivileged ping socket first (the kernel fills in the identifier), else a raw socket.
    bool raw = false;
    int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket < 0) {
        socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (socket < 0)
        return false;
    uint8_t packet[8 + 32] = {};
    packet[0] = ICMP_ECHO;
    const uint16_t identifier = uint16_t(getpid());
    packet[4] = uint8_t(identifier >> 8);
    packet[5] = uint8_t(identifier);
    packet[7] = 1;
    std::memcpy(packet + 8, "Data Buffer", 11);
    const uint16_t sum = IcmpChecksum(packet, sizeof(packet));
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);
    bool answered = false;
    if (IpSocketSend(socket, packet, sizeof(packet), &address, 0) == int64_t(sizeof(packet))) {
        const int64_t end = MonotonicMilliseconds() + timeoutMs;
        uint8_t reply[72 + 64];
        for (;;) {
            const int64_t left = end - MonotonicMilliseconds();
            if (left <= 0)
                break;
            uint32_t from = 0;
            const int64_t got = IpSocketReceive(socket, reply, sizeof(reply), int32_t(left), false, &from);
            if (got < 0)
                break;
            // A raw socket hands the IP header too.
            size_t offset = 0;
            if (raw && got > 0)
                offset = size_t(reply[0] & 0x0F) * 4;
            if (from == address && got >= int64_t(offset + 8) && reply[offset] == ICMP_ECHOREPLY) {
                answered = true;
                break;
            }
        }
    }
    close(socket);
    return answered;
}

} // namespace nPlatform
