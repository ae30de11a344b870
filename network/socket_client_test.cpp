/*
 * Runs clients and listeners against each other over real sockets, and checks the address
 * formatter on fixed bytes. The fixture moves the process into a private network first, so the
 * tests can use fixed ports. Listener subclasses answer on their own thread and leave what they
 * saw in atomics, while the test body drives the client and polls for the answer. Listeners that
 * ran are stopped before their reference is released, so that the object is destroyed on the
 * test's thread.
 */
#include "network/socket_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "platform/testing/private_network.h"

namespace {

// Every test runs in a network namespace of the test process's own: its fixed ports and broadcasts meet nothing
// else on the machine.
bool InPrivateNetwork() {
    // The static is initialised by the first call only, so the process enters the namespace once
    // and a failure is remembered for all later tests.
    static const bool entered = nPrivateNetwork::EnterPrivateNetwork();
    return entered;
}

// One end of a veth pair holds 10.77.0.1/24 and the default route, the other end no address: broadcasts leave
// through it (and reach this host's own listeners), and a connect to another address of its network is never
// answered.
bool HasDummyNetwork() {
    // The chain stops at the first ip command that fails. The result is kept, so the pair is never
    // made twice. Callers need the fixture's SetUp to have run, or the interfaces would land
    // outside the private network.
    static const bool made =
        nPrivateNetwork::RunIp({"link", "add", "cvsock0", "type", "veth", "peer", "name", "cvsock1"}) &&
        nPrivateNetwork::RunIp({"link", "set", "cvsock1", "up"}) &&
        nPrivateNetwork::ConfigureLink("cvsock0", "10.77.0.1/24");
    return made;
}

// A stream listener whose thread answers every message with type 77, echoing the sender's address as text.
class cEchoServer : public nSocket::cServer {
public:
    explicit cEchoServer(int32_t port) : nSocket::cServer(port, 0, false, false) {}
    // The atomics below are destroyed only after this body, so an event still being served during
    // Shutdown can write to them.
    ~cEchoServer() override { Shutdown(); }

    // Runs on the listener thread. There is no early return, so the reference from Accept is
    // released on failures too.
    int32_t HandleConnection() override {
        nSocket::cConnectionWin32* connection = Accept();
        nSocket::cProtocolHeader header;
        int32_t result = connection->ReceiveMessage(header);
        if (result == 0) {
            // Stored before the answer goes out: a client that has received type 77 is sure to
            // find its own type here.
            lastType.store(header.type);
            connection->WriteString(connection->GetSenderAddress());
            result = connection->SendMessage(77);
        }
        // Drops the caller's reference and with it the accepted socket, so each TCP connection
        // carries one request and one answer.
        nBase::cRefCountObject::Release(connection);
        served.fetch_add(1);
        return result;
    }

    std::atomic<uint32_t> lastType{0};
    std::atomic<int32_t> served{0};
};

// A datagram listener that answers every datagram with type 78, broadcast to its peer port.
class cDatagramAnswerer : public nSocket::cServer {
public:
    cDatagramAnswerer(int32_t port, int32_t peerPort) : nSocket::cServer(port, peerPort, true, true) {}
    ~cDatagramAnswerer() override { Shutdown(); }

    // The connection borrows the listener's own socket, so releasing it leaves the listener able
    // to receive the next datagram. A datagram too short for an integer gets no answer.
    int32_t HandleConnection() override {
        nSocket::cConnectionWin32* connection = Accept();
        nSocket::cProtocolHeader header;
        int32_t result = connection->ReceiveMessage(header);
        if (result == 0) {
            int32_t value = 0;
            result = connection->ReadInt32(value);
            if (result == 0) {
                // Set before the send, so the test may read it as soon as the answer has arrived.
                lastValue.store(value);
                connection->WriteInt32(value + 1);
                result = connection->SendMessage(78);
            }
        }
        nBase::cRefCountObject::Release(connection);
        return result;
    }

    std::atomic<int32_t> lastValue{0};
};

class Sockets : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!InPrivateNetwork())
            GTEST_SKIP() << "no network namespace can be made here";
    }
};

TEST_F(Sockets, AStreamClientTalksToAListenerThatKnowsItsAddress) {
    nBase::cRefCountObject* keep = nullptr;
    auto* server = new cEchoServer(24901);
    keep = server;
    ASSERT_EQ(server->Open(), 0);
    ASSERT_EQ(server->Start(), 0);
    nSocket::cClient client(u"127.0.0.1", 24901, 0, false, false);
    ASSERT_EQ(client.Open(), 0);
    EXPECT_TRUE(client.IsOpen());
    ASSERT_EQ(client.SendMessage(4), 0);
    nSocket::cProtocolHeader header;
    int32_t result = nSocket::kReceiveTimeOut;
    // Only a time-out is retried. At 1,000 ms a receive, ten rounds allow the listener thread
    // about ten seconds; any other result ends the loop at once.
    for (int32_t i = 0; i < 10 && result == nSocket::kReceiveTimeOut; ++i)
        result = client.ReceiveMessage(header);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(header.type, 77u);
    cWString address;
    ASSERT_EQ(client.ReadString(address), 0);
    EXPECT_EQ(address, cWString(u"127.0.0.1"));
    EXPECT_EQ(server->lastType.load(), 4u);
    // The request has no payload, so 12 bytes is the bare header; the answer must exceed that
    // because it carries the address text.
    EXPECT_EQ(client.GetBytesSent(), 12);
    EXPECT_GT(client.GetBytesReceived(), 12);
    // A closed peer is 4100 on the next receive.
    server->nOS::cThread::Stop();
    nBase::cRefCountObject::Release(keep);
    EXPECT_EQ(client.ReceiveMessage(header), nSocket::kProtocolPeerClosed);
}

TEST_F(Sockets, ConnectsThatFailSayHow) {
    // Nothing listens at the port: refused.
    nSocket::cClient refused(u"127.0.0.1", 24902, 0, false, false);
    EXPECT_EQ(refused.Open(), nSocket::kClientConnectRefused);
    EXPECT_FALSE(refused.IsOpen());
    // Text that is no address.
    nSocket::cClient nonsense(u"not.an.address", 24902, 0, false, false);
    EXPECT_NE(nonsense.Open(), 0);
    if (!HasDummyNetwork())
        GTEST_SKIP() << "the ip tool cannot make a veth pair";
    // Nobody answers on the dummy network: the connect gives up after half a second.
    nSocket::cClient silent(u"10.77.0.9", 24902, 0, false, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(silent.Open(), nSocket::kClientConnectTimedOut);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The connect limit is 500 ms: the lower bound leaves a little room for timer rounding, the
    // upper one plenty for a busy machine.
    EXPECT_GE(seconds, 0.45);
    EXPECT_LT(seconds, 3.0);
    // With the host check on, a host that does not answer echoes fails before any connect.
    nSocket::SetSkipIPCheck(false);
    EXPECT_EQ(silent.Open(), nSocket::kClientHostSilent);
    // The switch is global, so it must be restored for later tests. The check above is an EXPECT,
    // which lets execution reach this line even when it fails.
    nSocket::SetSkipIPCheck(true);
}

TEST_F(Sockets, DatagramsGoToTheBroadcastAddressAndAnswersComeBackBroadcast) {
    if (!HasDummyNetwork())
        GTEST_SKIP() << "the ip tool cannot make a veth pair";
    auto* listener = new cDatagramAnswerer(24903, 24904);
    ASSERT_EQ(listener->Open(), 0);
    ASSERT_EQ(listener->Start(), 0);
    // The ports mirror the listener's: the client sends to 24903 and is bound to 24904, where the
    // broadcast answers arrive.
    nSocket::cClient client(u"255.255.255.255", 24903, 24904, true, true);
    ASSERT_EQ(client.Open(), 0);
    client.WriteInt32(41);
    ASSERT_EQ(client.SendMessage(5), 0);
    nSocket::cProtocolHeader header;
    int32_t result = nSocket::kReceiveTimeOut;
    // Time-outs and messages of other types are passed over; ten receives of 500 ms bound the wait
    // to about five seconds.
    for (int32_t i = 0; i < 10; ++i) {
        result = client.ReceiveMessage(header);
        if (result == 0 && header.type == 78)
            break;
    }
    ASSERT_EQ(result, 0);
    // Needed besides the result: the last round may have succeeded with a message of another type.
    ASSERT_EQ(header.type, 78u);
    int32_t value = 0;
    ASSERT_EQ(client.ReadInt32(value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(listener->lastValue.load(), 41);
    EXPECT_FALSE(client.GetSenderAddress().IsEmpty());
    // A read past the datagram fails without touching anything beyond it.
    EXPECT_NE(client.ReadInt32(value), 0);
    listener->nOS::cThread::Stop();
    nBase::cRefCountObject::Release(listener);
}

TEST_F(Sockets, AListenerWithoutSocketIdlesAndTheAddressListIsOnlyUpInterfaces) {
    cEchoServer broken(24905);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(broken.Wait(0.1), nSocket::kServerTimeOut);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.09);
    cWStringList addresses;
    // Seeds the list so that the checks below show the query replaces old entries instead of
    // appending to them.
    addresses.AppendDoubling(u"stale");
    EXPECT_EQ(broken.GetLocalAddresses(addresses), 0);
    std::vector<std::u16string> listed;
    for (int32_t i = 0; i < addresses.Count(); ++i)
        listed.emplace_back(addresses[i].View());
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"127.0.0.1"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), u"stale"), listed.end());
}

// One wait of a transport on a thread of its own, timed.
class cWaitOnThread : public nOS::cThread {
public:
    explicit cWaitOnThread(std::function<int32_t()> wait) : nOS::cThread(u"wait"), mWait(std::move(wait)) {}
    ~cWaitOnThread() override { Stop(); }
    void Run() override {
        // Tells the test that the thread has reached Run, not that the wait itself has begun.
        mWaiting = true;
        const auto start = std::chrono::steady_clock::now();
        mResult = mWait();
        mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::function<int32_t()> mWait;
    std::atomic<bool> mWaiting{false};
    // The initial -1 matches no expected result, so a wait that never finished fails the
    // comparison.
    std::atomic<int32_t> mResult{-1};
    std::atomic<double> mSeconds{-1.0};
};

TEST_F(Sockets, AThreadAskedToStopNeverWaitsOutItsTimeOut) {
    auto* silent = new cEchoServer(24907); // listening, never started: a connect succeeds, nothing answers
    ASSERT_EQ(silent->Open(), 0);
    auto* listener = new cEchoServer(24908);
    ASSERT_EQ(listener->Open(), 0);
    auto* portless = new cEchoServer(24908); // the port is taken: no socket, its wait is a sleep
    // The kernel completes the connect from the listen backlog, so this succeeds although nobody
    // calls Accept.
    nSocket::cClient stream(u"127.0.0.1", 24907, 0, false, false);
    ASSERT_EQ(stream.Open(), 0);
    nSocket::cClient datagram(u"127.0.0.1", 24909, 24910, true, false);
    ASSERT_EQ(datagram.Open(), 0);
    nSocket::cProtocolHeader header;
    const struct {
        const char* name;
        std::function<int32_t()> wait;
        int32_t timedOut;
        double timeOut; // seconds the wait takes when nobody asks
    } cases[] = {
        {"stream receive", [&] { return stream.ReceiveMessage(header); }, nSocket::kReceiveTimeOut, 1.0},
        {"datagram receive", [&] { return datagram.ReceiveMessage(header); }, nSocket::kReceiveTimeOut, 0.5},
        {"listener", [&] { return listener->Wait(60.0); }, nSocket::kServerTimeOut, 60.0},
        {"listener without socket", [&] { return portless->Wait(60.0); }, nSocket::kServerTimeOut, 60.0},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        cWaitOnThread thread(one.wait);
        ASSERT_TRUE(thread.Start());
        for (int32_t i = 0; i < 5000 && !thread.mWaiting; ++i)
            nOS::Sleep(1);
        // Gives the thread time to get from setting the flag into the blocking call, so that the
        // stop interrupts a wait in progress.
        nOS::Sleep(20);
        thread.Stop();
        EXPECT_EQ(thread.mResult.load(), one.timedOut);
        // At 70% of the full time-out the limits are 0.7, 0.35 and 42 seconds, so a wait that ran
        // its whole time fails.
        EXPECT_LT(thread.mSeconds.load(), one.timeOut * 0.7);
    }
    nBase::cRefCountObject::Release(portless);
    nBase::cRefCountObject::Release(listener);
    nBase::cRefCountObject::Release(silent);
}

TEST_F(Sockets, TwoStreamListenersCannotShareAPort) {
    auto* first = new cEchoServer(24906);
    auto* second = new cEchoServer(24906);
    EXPECT_EQ(first->Open(), 0);
    EXPECT_EQ(second->Open(), nSocket::kSocketBindFailed);
    // A failed bind must not leave a half-opened socket behind in the listener.
    EXPECT_FALSE(second->HasSocket());
    nBase::cRefCountObject::Release(second);
    nBase::cRefCountObject::Release(first);
}

// Uses no fixture: formatting needs no network, so this runs even where no namespace can be made.
TEST(SocketAddresses, FormatsIpv4AndCompressedIpv6) {
    // The IPv6 rows cover the compression rules: in 1:0:0:1:0:0:0:1 the run of three zero groups
    // is shortened, not the run of two, and an IPv4-mapped address ends in dotted form.
    const struct {
        int32_t family;
        std::vector<uint8_t> bytes;
        const char* text; // null: refused
    } cases[] = {
        {2, {192, 168, 7, 21}, "192.168.7.21"},
        {2, {255, 255, 255, 255}, "255.255.255.255"},
        {23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "::"},
        {23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {23, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8::1"},
        {23, {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "1:0:0:1::1"},
        {23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 4}, "::ffff:1.2.3.4"},
        {7, {1, 2, 3, 4}, nullptr},
    };
    for (const auto& one : cases) {
        std::vector<uint8_t> bytes = one.bytes;
        // Pads the four-byte rows to sixteen, so that a formatter reading a full IPv6 address
        // stays inside the buffer.
        bytes.resize(16);
        char text[65] = {};
        const char* made = nSocket::FormatSocketAddress(one.family, bytes.data(), text, sizeof(text));
        if (one.text == nullptr) {
            EXPECT_EQ(made, nullptr);
        } else {
            ASSERT_NE(made, nullptr) << one.text;
            EXPECT_STREQ(made, one.text);
        }
    }
    const uint8_t address[4] = {10, 0, 0, 1};
    char small[8] = {};
    EXPECT_EQ(nSocket::FormatSocketAddress(2, address, small, sizeof(small)), nullptr);
}

} // namespace
