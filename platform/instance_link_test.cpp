/*
 * Checks the instance lock, the private folder and the socket conversation by running both ends
 * inside one process over real Unix sockets. Most conversation tests start a first instance on its
 * own thread, then drive it from the test thread with the real client or with hand-built frames.
 * The two threads share the received texts and a list of posted actions under one mutex, and the
 * link itself is reached through those actions. The fixture points XDG_RUNTIME_DIR at a temporary
 * folder, so the socket and lock paths stay apart from those of a real session.
 */
#include "platform/instance_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace nInstanceLinkTest {
namespace {

using namespace nPlatform;

// The spaces are deliberate input: the folder test expects them unchanged in the folder name.
constexpr const char* kProduct = "CRV Studio 11";

// A first instance served on its own thread, as the main loop would: wait on the link's descriptors, then Serve.
// Actions posted by the test run on that thread between passes, so the link is only ever touched there.
class cServedLink {
public:
    using cHandler = std::function<void(cInstanceLink&, uint64_t, const std::string&)>;

    explicit cServedLink(cHandler handler) : mHandler(std::move(handler)) {}
    ~cServedLink() { Stop(); }

    // Everything is set up before the thread is launched, so none of these calls needs a lock. The
    // allowed user may be set after Listen because peers are accepted only in Serve, which first
    // runs on the new thread.
    bool Start(uid_t allowedUser = geteuid()) {
        if (mLink.Acquire(kProduct) != kInstanceFirst || !mLink.Listen("Corvana", "Commands"))
            return false;
        mLink.SetAllowedUser(allowedUser);
        // Runs on the serving thread, from inside Serve. The text is recorded before the test's
        // handler is called, so once a peer has read an answer, its request is already in
        // Received.
        mLink.SetRequestHandler([this](uint64_t id, const std::string& text) {
            {
                // The inner block releases the mutex before the handler runs. The mutex is not
                // recursive, so a handler that called Received while it was held would deadlock.
                std::lock_guard<std::mutex> hold(mMutex);
                mReceived.push_back(text);
            }
            mHandler(mLink, id, text);
        });
        mThread = std::thread([this] { Run(); });
        return true;
    }
    // Returns only after the serving thread has closed the link, so a caller can then rely on the
    // lock and socket being released. A second call does nothing more, because the thread is no
    // longer joinable; the destructor depends on that when a test has already stopped the server.
    void Stop() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // Runs the action on the serving thread and waits for it.
    void Run(std::function<void(cInstanceLink&)> action) {
        // Lives on this stack frame and is captured by reference, as is the action. That holds
        // because this method does not return before the flag is set, and setting it is the last
        // thing the closure does. The serving thread must be running, or the wait never ends.
        std::atomic<bool> done{false};
        {
            std::lock_guard<std::mutex> hold(mMutex);
            mActions.push_back([&](cInstanceLink& link) {
                action(link);
                done = true;
            });
        }
        while (!done)
            usleep(1000);
    }
    // Hands back a copy made under the mutex, so the caller can look at it while the serving
    // thread goes on adding texts.
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> hold(mMutex);
        return mReceived;
    }
    // Acquire fills the paths during Start, before the thread exists, so call this only after a
    // successful Start.
    std::string SocketPath() const { return mLink.GetPaths().socket; }

private:
    void Run() {
        while (!mStop) {
            // Asked for again on each pass, because connections come and go, and one with many
            // unanswered requests is left out for a while.
            std::vector<int> descriptors = mLink.GetPollDescriptors();
            std::vector<pollfd> entries;
            for (int descriptor : descriptors)
                entries.push_back(pollfd{descriptor, POLLIN, 0});
            // Neither a posted action nor Stop wakes the poll, so the 10 ms limit bounds how long
            // they wait. It also makes Serve run without traffic, which closing idle connections
            // depends on.
            poll(entries.data(), entries.size(), 10);
            mLink.Serve();
            std::vector<std::function<void(cInstanceLink&)>> actions;
            {
                // The list is swapped out under the mutex and run without it, so an action may
                // take as long as it likes or call Received without a deadlock.
                std::lock_guard<std::mutex> hold(mMutex);
                actions.swap(mActions);
            }
            for (auto& action : actions)
                action(mLink);
        }
        // Closed here rather than by the test thread, so the link is still used from one thread
        // only while it refuses its open requests.
        mLink.Close();
    }

    cInstanceLink mLink;
    cHandler mHandler;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    // Guards mReceived and mActions, the two lists that both threads touch.
    std::mutex mMutex;
    std::vector<std::string> mReceived;
    std::vector<std::function<void(cInstanceLink&)>> mActions;
};

// The prefix lets a test tell an answer made from its own request apart from one that belongs to
// another request.
void AnswerWithEcho(cInstanceLink& link, uint64_t id, const std::string& text) {
    link.Answer(id, cInstanceAnswer{kAnswerData, "did " + text});
}

// A raw stream connection to the socket, for frames the real client never sends.
int ConnectRaw(const std::string& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and at most its size less one byte is copied, so the path always
    // ends in a NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(descriptor);
        return -1;
    }
    // Keeps a silent server from hanging the test run: a read gives up after ten seconds.
    // ReadRawFrame then returns "<closed>" just as for a real hang-up, so a test that must tell
    // the two apart has to measure the time.
    timeval limit{10, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    return descriptor;
}

// The payload of the next frame, or "<closed>" when the peer closed the connection instead.
std::string ReadRawFrame(int descriptor) {
    unsigned char header[4];
    // MSG_WAITALL gathers a header that arrives in pieces. End of stream, an error and the receive
    // time-out all give fewer than four bytes and so the same result.
    if (recv(descriptor, header, 4, MSG_WAITALL) != 4)
        return "<closed>";
    std::string payload(DecodeInstanceFrameLength(header), '\0');
    // A zero-length frame skips the read and gives an empty string, which stays distinct from
    // "<closed>".
    if (!payload.empty() && recv(descriptor, payload.data(), payload.size(), MSG_WAITALL) != ssize_t(payload.size()))
        return "<closed>";
    return payload;
}

// GoogleTest builds a new fixture for each test. mRuntime must stay declared before mEnv, because
// members are initialised in that order and mEnv takes its value from the folder's path.
class InstanceLinkTest : public ::testing::Test {
protected:
    cTempFolder mRuntime;
    cScopedEnv mEnv{"XDG_RUNTIME_DIR", mRuntime.Path().c_str()};
};

// Uses one folder through its whole life: made with mode 0700, then found again with other modes.
// The last case fails under "/tmp" as well, since a name of 120 characters alone exceeds the 108
// bytes Linux gives a socket path.
TEST_F(InstanceLinkTest, PrivateFolderUnderRuntimeDirIsMadeKeptOrRefused) {
    cInstancePaths paths;
    ASSERT_TRUE(PrepareInstancePaths(kProduct, paths));
    EXPECT_EQ(paths.folder, mRuntime.Path() + "/CRV Studio 11");
    EXPECT_EQ(paths.socket, paths.folder + "/instance.socket");
    struct stat info {};
    ASSERT_EQ(lstat(paths.folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask removes the file type bits, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder that was there keeps its mode: one that others may read serves, one they may write in is refused.
    const std::string folder = paths.folder;
    for (const mode_t mode : {mode_t(0755), mode_t(0777), mode_t(0730)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        cInstancePaths again;
        // The mask 022 picks the write bits of group and others. 0755 gives 0 and is accepted;
        // 0777 gives 022 and 0730 gives 020, so both are refused, the latter for group write
        // alone.
        EXPECT_EQ(PrepareInstancePaths(kProduct, again), (mode & 022) == 0);
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    // A symbolic link in the folder's place is not followed; names with separators stay one component.
    ASSERT_EQ(symlink(mRuntime.Path().c_str(), (mRuntime / "Linked").c_str()), 0);
    EXPECT_FALSE(PrepareInstancePaths("Linked", paths));
    ASSERT_TRUE(PrepareInstancePaths("a/../b", paths));
    // Only the two slashes are replaced. The dots may stay, because ".." inside a longer name is
    // no longer a path component of its own.
    EXPECT_EQ(paths.folder, mRuntime.Path() + "/a_.._b");
    // A socket path that would not fit a socket address.
    EXPECT_FALSE(PrepareInstancePaths(std::string(120, 'x'), paths));
}

TEST_F(InstanceLinkTest, WithoutRuntimeDirTheFolderIsUnderTmpNamedWithTheUser) {
    cScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    // "/tmp" is shared by the whole machine, so the process id keeps parallel test runs from using
    // the same folder.
    const std::string product = "corvana-link-test-" + std::to_string(getpid());
    cInstancePaths paths;
    ASSERT_TRUE(PrepareInstancePaths(product, paths));
    EXPECT_EQ(paths.folder, "/tmp/" + product + "-" + std::to_string(geteuid()));
    struct stat info {};
    ASSERT_EQ(lstat(paths.folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    // rmdir removes only an empty folder. That is enough here, because no lock was taken and so no
    // lock file was made.
    rmdir(paths.folder.c_str());
}

// A runtime folder too deep for a socket address must not turn the single-instance rule off: every start falls back
// to the same "/tmp" folder and one of two holds the lock.
TEST_F(InstanceLinkTest, ARuntimeFolderTooDeepForASocketFallsBackToTmp) {
    // Adds 41 characters per turn until the folder's path alone is as long as the socket address
    // field, so no socket name below it can fit.
    std::string deep = mRuntime.Path();
    while (deep.size() < sizeof(sockaddr_un::sun_path))
        deep += "/" + std::string(40, 'd');
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    cScopedEnv runtime("XDG_RUNTIME_DIR", deep.c_str());
    const std::string product = "corvana-link-deep-" + std::to_string(getpid());
    cInstancePaths paths;
    ASSERT_TRUE(PrepareInstancePaths(product, paths));
    EXPECT_EQ(paths.folder, "/tmp/" + product + "-" + std::to_string(geteuid()));
    {
        cInstanceLink first;
        cInstanceLink second;
        // flock belongs to the open file, not to the process, so two links in one process compete
        // just as two programs would.
        EXPECT_EQ(first.Acquire(product), kInstanceFirst);
        EXPECT_EQ(second.Acquire(product), kInstanceSecond);
        ASSERT_TRUE(first.Listen("s", "t"));
        cInstanceLinkClient client;
        // The kernel completes a connection to a listening socket before anyone accepts it. With
        // no waiting time the client therefore reaches the listener but gets no answer, which is
        // the difference ReachedPeer reports.
        client.SetTimeOut(0);
        EXPECT_FALSE(client.Connect(paths.socket, "s", "t")) << "nobody serves the listener";
        EXPECT_TRUE(client.ReachedPeer()) << "but it was there";
    }
    // The lock file outlives the links, so it must go before rmdir can succeed. The socket was
    // already removed when the first link was destroyed.
    unlink(paths.lockFile.c_str());
    rmdir(paths.folder.c_str());
    cInstanceLinkClient nobody;
    EXPECT_FALSE(nobody.Connect(paths.socket, "s", "t"));
    EXPECT_FALSE(nobody.ReachedPeer());
}

TEST_F(InstanceLinkTest, OnlyOneHolderOfTheLock) {
    auto first = std::make_unique<cInstanceLink>();
    EXPECT_EQ(first->Acquire(kProduct), kInstanceFirst);
    cInstanceLink second;
    EXPECT_EQ(second.Acquire(kProduct), kInstanceSecond);
    EXPECT_FALSE(second.Listen("Corvana", "Commands"));
    // Destroying the holder drops the lock, and the object that was turned away before can then
    // acquire it without being rebuilt.
    first.reset();
    EXPECT_EQ(second.Acquire(kProduct), kInstanceFirst);
}

TEST_F(InstanceLinkTest, PeerCheckAcceptsOnlyTheSameUser) {
    struct cCase {
        uid_t peer;
        uid_t allowed;
        bool accepted;
    };
    // The third case shows that root gets no exception: user 0 is refused when 1000 is allowed.
    const cCase cases[] = {{1000, 1000, true}, {1001, 1000, false}, {0, 1000, false}, {0, 0, true}};
    for (const cCase& c : cases) {
        struct ucred peer {};
        peer.pid = 1;
        peer.uid = c.peer;
        peer.gid = c.peer;
        EXPECT_EQ(IsPeerAllowed(peer, c.allowed), c.accepted) << c.peer << " vs " << c.allowed;
    }
}

TEST_F(InstanceLinkTest, RequestsGetTheirAnswersInOrder) {
    cServedLink server(AnswerWithEcho);
    ASSERT_TRUE(server.Start());
    cInstanceLinkClient client;
    // The names of the conversation are compared without regard to case.
    ASSERT_TRUE(client.Connect(server.SocketPath(), "corvana", "COMMANDS"));
    // Quotes, backslashes and a two-byte character must come through unchanged, since the link
    // carries text and does not parse commands.
    const std::vector<std::string> texts = {"cv_corvana2front", "cv_loadproject \"/a b/\\\"c\\\".cvp\"", "cv_nop é"};
    for (const std::string& text : texts) {
        cInstanceAnswer answer;
        ASSERT_TRUE(client.Request(text, answer)) << text;
        EXPECT_EQ(answer.status, kAnswerData);
        EXPECT_EQ(answer.text, "did " + text);
    }
    EXPECT_EQ(server.Received(), texts);
}

TEST_F(InstanceLinkTest, StatusesAndLongAnswersArriveAsSent) {
    // The status byte leaves 65535 bytes for text. The 65534 letters fit, but the next character
    // needs two bytes and only one is left, so the cut falls before it and the trailing letters go
    // too. The string is declared before the server because the handler refers to it from the
    // serving thread.
    const std::string longText = std::string(kInstanceLinkMaxFrame - 2, 'a') + "\xC3\xA9" + "zzz";
    cServedLink server([&](cInstanceLink& link, uint64_t id, const std::string& text) {
        if (text == "ack")
            link.Answer(id, cInstanceAnswer{kAnswerAcknowledged, ""});
        else if (text == "long")
            link.Answer(id, cInstanceAnswer{kAnswerData, longText});
        else
            link.Answer(id, cInstanceAnswer{kAnswerRefused, ""});
    });
    ASSERT_TRUE(server.Start());
    cInstanceLinkClient client;
    ASSERT_TRUE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    cInstanceAnswer answer;
    ASSERT_TRUE(client.Request("ack", answer));
    EXPECT_EQ(answer.status, kAnswerAcknowledged);
    ASSERT_TRUE(client.Request("other", answer));
    EXPECT_EQ(answer.status, kAnswerRefused);
    // Cut to fit one frame, before the two-byte character that would straddle the limit.
    ASSERT_TRUE(client.Request("long", answer));
    EXPECT_EQ(answer.status, kAnswerData);
    EXPECT_EQ(answer.text, std::string(kInstanceLinkMaxFrame - 2, 'a'));
}

TEST_F(InstanceLinkTest, ConversationsAreRefusedForOtherNamesAndOtherUsers) {
    cServedLink server(AnswerWithEcho);
    ASSERT_TRUE(server.Start());
    cInstanceLinkClient client;
    EXPECT_FALSE(client.Connect(server.SocketPath(), "Other", "Commands"));
    EXPECT_FALSE(client.Connect(server.SocketPath(), "Corvana", "Other"));
    // Empty names match any service and topic. This also shows that a client refused twice can
    // still be used for a new conversation.
    EXPECT_TRUE(client.Connect(server.SocketPath(), "", ""));
    // The client will not talk to a server run by another user.
    client.SetAllowedUser(geteuid() + 1);
    EXPECT_FALSE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    EXPECT_FALSE(client.Connect(server.SocketPath() + ".missing", "Corvana", "Commands"));
}

TEST_F(InstanceLinkTest, ServerDropsPeersOfAnotherUser) {
    cServedLink server(AnswerWithEcho);
    // The test cannot change its own user, so it moves the allowed one instead and thereby becomes
    // the stranger.
    ASSERT_TRUE(server.Start(geteuid() + 1));
    cInstanceLinkClient client;
    client.SetTimeOut(5000);
    EXPECT_FALSE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    EXPECT_TRUE(server.Received().empty());
    // Starts at -1, so the expected 0 can only come from the link itself.
    int32_t connections = -1;
    server.Run([&](cInstanceLink& link) { connections = link.GetConnectionCount(); });
    EXPECT_EQ(connections, 0);
}

TEST_F(InstanceLinkTest, BadFramesAreRefused) {
    cServedLink server(AnswerWithEcho);
    ASSERT_TRUE(server.Start());
    {
        // An oversized frame ends the connection before its bytes are read.
        const int raw = ConnectRaw(server.SocketPath());
        ASSERT_GE(raw, 0);
        const std::string open = EncodeInstanceFrame("Corvana\nCommands");
        ASSERT_EQ(send(raw, open.data(), open.size(), MSG_NOSIGNAL), ssize_t(open.size()));
        EXPECT_EQ(ReadRawFrame(raw), "A");
        // Only the header is kept: 65537 is announced as the bytes 01 00 01 00 and no payload
        // follows. A server that waited for the payload would not hang up at this point.
        std::string huge = EncodeInstanceFrame(std::string(kInstanceLinkMaxFrame + 1, 'x')).substr(0, 4);
        ASSERT_EQ(send(raw, huge.data(), huge.size(), MSG_NOSIGNAL), 4);
        EXPECT_EQ(ReadRawFrame(raw), "<closed>");
        close(raw);
    }
    {
        // Text that is not UTF-8, holds a NUL or is empty is refused, and the conversation goes on.
        const int raw = ConnectRaw(server.SocketPath());
        ASSERT_GE(raw, 0);
        // All frames leave in one send, so the server must split a single read into several frames
        // and still answer in order. C0 AF is an overlong form of '/', and the explicit length 5
        // keeps the text after the NUL.
        std::string frames = EncodeInstanceFrame("Corvana\nCommands") + EncodeInstanceFrame("bad \xC0\xAF") +
                             EncodeInstanceFrame(std::string("nul\0x", 5)) + EncodeInstanceFrame("") +
                             EncodeInstanceFrame("good");
        ASSERT_EQ(send(raw, frames.data(), frames.size(), MSG_NOSIGNAL), ssize_t(frames.size()));
        EXPECT_EQ(ReadRawFrame(raw), "A");
        EXPECT_EQ(ReadRawFrame(raw), "R");
        EXPECT_EQ(ReadRawFrame(raw), "R");
        EXPECT_EQ(ReadRawFrame(raw), "R");
        EXPECT_EQ(ReadRawFrame(raw), "Ddid good");
        close(raw);
    }
    // Refused texts are answered by the link itself and never reach the handler.
    EXPECT_EQ(server.Received(), std::vector<std::string>{"good"});

    // The client refuses to send what the server would refuse.
    cInstanceLinkClient client;
    ASSERT_TRUE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    cInstanceAnswer answer;
    EXPECT_FALSE(client.Request(std::string(kInstanceLinkMaxFrame + 1, 'x'), answer));
    EXPECT_FALSE(client.Request("", answer));
    EXPECT_FALSE(client.Request("\xFF", answer));
    // Requests rejected on the client's side send nothing, so the conversation is still in step
    // and usable.
    EXPECT_TRUE(client.Request("fine", answer));
}

TEST_F(InstanceLinkTest, ClientRefusesAnOversizedAnswer) {
    // A fake server that accepts the opening and then announces a frame longer than the limit.
    cInstancePaths paths;
    ASSERT_TRUE(PrepareInstancePaths(kProduct, paths));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths.socket.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // Plays the server by hand: takes the opening, acknowledges it, takes the request, then sends
    // a header without a payload.
    std::thread fake([&] {
        const int peer = accept(listener, nullptr, nullptr);
        ReadRawFrame(peer);
        std::string reply = EncodeInstanceFrame("A");
        send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
        ReadRawFrame(peer);
        const uint32_t length = kInstanceLinkMaxFrame + 1;
        // Little-endian bytes of 65537: 01 00 01 00.
        const unsigned char header[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                         uint8_t(length >> 24)};
        send(peer, header, 4, MSG_NOSIGNAL);
        char ignored;
        // Holding the connection open matters: if the fake server closed first, the client would
        // fail for a lost peer and the length check would go untested.
        recv(peer, &ignored, 1, 0); // until the client hangs up
        close(peer);
    });
    cInstanceLinkClient client;
    client.SetTimeOut(10000);
    ASSERT_TRUE(client.Connect(paths.socket, "Corvana", "Commands"));
    cInstanceAnswer answer;
    EXPECT_FALSE(client.Request("cv_nop", answer));
    // Unlike a time-out, a bad header leaves no way to find the next frame, so the conversation
    // has to end. The join below relies on this too, as the fake server waits for the hang-up.
    EXPECT_FALSE(client.IsConnected());
    fake.join();
    close(listener);
}

TEST_F(InstanceLinkTest, TimeOutIsHonouredAndTheLateAnswerSkipped) {
    // Both the handler and the posted action run on the serving thread, so this list needs no
    // lock.
    std::vector<uint64_t> held;
    cServedLink server([&](cInstanceLink& link, uint64_t id, const std::string& text) {
        if (text == "slow")
            held.push_back(id); // answered later by the test
        else
            AnswerWithEcho(link, id, text);
    });
    ASSERT_TRUE(server.Start());
    cInstanceLinkClient client;
    client.SetTimeOut(300);
    ASSERT_TRUE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    cInstanceAnswer answer;
    EXPECT_FALSE(client.Request("slow", answer));
    EXPECT_TRUE(client.IsConnected());
    server.Run([&](cInstanceLink& link) {
        // The client has given up on this request, but its connection is still there, so the link
        // accepts the answer and sends it.
        EXPECT_TRUE(link.Answer(held.at(0), cInstanceAnswer{kAnswerData, "late"}));
    });
    client.SetTimeOut(10000);
    // The late answer comes first in the stream. The client still counts one answer as owed, drops
    // "late" and returns the one after it; without that count each later request would get its
    // predecessor's answer.
    ASSERT_TRUE(client.Request("next", answer));
    EXPECT_EQ(answer.text, "did next");
}

TEST_F(InstanceLinkTest, OpenRequestsAreRefusedWhenTheServerCloses) {
    cServedLink server([](cInstanceLink&, uint64_t, const std::string&) {});
    ASSERT_TRUE(server.Start());
    cInstanceLinkClient client;
    ASSERT_TRUE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    // Request blocks this thread, so another one has to stop the server, and only after the
    // request has arrived; stopping earlier would test a lost peer instead of an open request.
    std::thread stopper([&] {
        while (server.Received().empty())
            usleep(1000);
        server.Stop();
    });
    cInstanceAnswer answer;
    // True although the command never ran: a refusal is an answer, while false would mean that
    // none came.
    ASSERT_TRUE(client.Request("never run", answer));
    EXPECT_EQ(answer.status, kAnswerRefused);
    stopper.join();
    // The socket went with the server; the lock is free again.
    EXPECT_FALSE(client.Request("more", answer));
    // The server object still exists here, so it is closing the link, not destroying it, that
    // frees the lock.
    cInstanceLink next;
    EXPECT_EQ(next.Acquire(kProduct), kInstanceFirst);
}

TEST_F(InstanceLinkTest, ReplyFunctionsAnswerLaterAndOutliveTheLink) {
    std::function<void(const cInstanceAnswer&)> reply;
    // Held by pointer so that the test can destroy the server while the reply function lives on.
    auto server = std::make_unique<cServedLink>(
        [&](cInstanceLink& link, uint64_t id, const std::string&) { reply = link.MakeReply(id); });
    ASSERT_TRUE(server->Start());
    cInstanceLinkClient client;
    ASSERT_TRUE(client.Connect(server->SocketPath(), "Corvana", "Commands"));
    std::thread answerer([&] {
        while (server->Received().empty())
            usleep(1000);
        // The text is recorded just before the handler stores the reply function. Posting an
        // action closes that gap, because it runs on the same thread and so only after the handler
        // has returned.
        server->Run([&](cInstanceLink&) {
            reply(cInstanceAnswer{kAnswerData, "queued result"});
            reply(cInstanceAnswer{kAnswerData, "second answer is dropped"});
        });
    });
    cInstanceAnswer answer;
    ASSERT_TRUE(client.Request("cv_getwidth", answer));
    answerer.join();
    EXPECT_EQ(answer.text, "queued result");
    server.reset();
    // Nothing is left to observe, so the check is simply that the call returns without touching
    // the destroyed link.
    reply(cInstanceAnswer{kAnswerData, "after the link went"});
}

TEST_F(InstanceLinkTest, APeerThatTakesNoAnswersIsNotReadEither) {
    // Each answer frame takes 60005 bytes, so 200 of them come to about 12 MB, far more than the
    // socket is expected to hold while nobody reads.
    const std::string big(60000, 'b');
    cServedLink server([&](cInstanceLink& link, uint64_t id, const std::string&) {
        link.Answer(id, cInstanceAnswer{kAnswerData, big});
    });
    ASSERT_TRUE(server.Start());
    const int raw = ConnectRaw(server.SocketPath());
    ASSERT_GE(raw, 0);
    std::string frames = EncodeInstanceFrame("Corvana\nCommands");
    const int kRequests = 200;
    for (int i = 0; i < kRequests; ++i)
        frames += EncodeInstanceFrame("cv_getpalette");
    // The requests themselves are small, 3420 bytes in all, so they fit in one send even though
    // the server stops reading.
    ASSERT_EQ(send(raw, frames.data(), frames.size(), MSG_NOSIGNAL), ssize_t(frames.size()));
    // Answers pile up only to a bound: the rest of the requests wait unread.
    for (int wait = 0; wait < 1000 && server.Received().empty(); ++wait)
        usleep(10000);
    // Gives the server time to go through all the requests if nothing held it back; the count
    // taken next would then be 200.
    usleep(300000);
    const size_t whileBlocked = server.Received().size();
    EXPECT_GT(whileBlocked, 0u);
    EXPECT_LT(whileBlocked, size_t(kRequests));
    // Once the peer takes its answers, every request is handled, in order.
    EXPECT_EQ(ReadRawFrame(raw), "A");
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ(ReadRawFrame(raw), "D" + big) << i;
    // Needs no waiting: each text is recorded before its answer is sent, and the last answer has
    // been read.
    EXPECT_EQ(server.Received().size(), size_t(kRequests));
    close(raw);
}

// Peers that connect and then send nothing must not keep a second instance out: once idle for the time-out they are
// closed, at the latest when a newcomer arrives. A peer waiting for its answer is not idle.
TEST_F(InstanceLinkTest, IdlePeersAreClosedSoTheyCannotLockOutASecondInstance) {
    std::vector<uint64_t> held;
    cServedLink server([&](cInstanceLink& link, uint64_t id, const std::string& text) {
        if (text == "slow")
            held.push_back(id); // answered later by the test
        else
            AnswerWithEcho(link, id, text);
    });
    ASSERT_TRUE(server.Start());
    // Posted as an action because the link is in use on the serving thread by now.
    server.Run([](cInstanceLink& link) { link.SetIdleTimeOut(300); });

    const int waiting = ConnectRaw(server.SocketPath());
    ASSERT_GE(waiting, 0);
    const std::string request = EncodeInstanceFrame("Corvana\nCommands") + EncodeInstanceFrame("slow");
    ASSERT_EQ(send(waiting, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    EXPECT_EQ(ReadRawFrame(waiting), "A");
    // Fifteen more fill every place: silent ones, and one that stops in the middle of a frame.
    std::vector<int> idle;
    // Together with the waiting peer these make 16 connections, the count checked below.
    for (int i = 0; i < 15; ++i) {
        idle.push_back(ConnectRaw(server.SocketPath()));
        ASSERT_GE(idle.back(), 0);
    }
    // Two bytes of a four-byte header: an unfinished frame must not protect its sender from the
    // idle limit.
    ASSERT_EQ(send(idle[0], "\x10\0", 2, MSG_NOSIGNAL), 2);
    int32_t count = 0;
    // Connecting succeeds before the server accepts, so the count has to be polled. Each call
    // waits for a pass of the serving loop, which paces the loop.
    for (int wait = 0; wait < 1000 && count < 16; ++wait)
        server.Run([&](cInstanceLink& link) { count = link.GetConnectionCount(); });
    ASSERT_EQ(count, 16);

    // Longer than the 300 ms limit, so the silent peers are overdue, and so would the waiting one
    // be if its open request did not exempt it.
    usleep(500000);
    cInstanceLinkClient client;
    client.SetTimeOut(5000);
    ASSERT_TRUE(client.Connect(server.SocketPath(), "Corvana", "Commands"));
    cInstanceAnswer answer;
    ASSERT_TRUE(client.Request("cv_nop", answer));
    EXPECT_EQ(answer.text, "did cv_nop");
    for (int descriptor : idle) {
        EXPECT_EQ(ReadRawFrame(descriptor), "<closed>");
        close(descriptor);
    }
    // The peer whose request is still being run kept its connection and gets its answer.
    server.Run([&](cInstanceLink& link) {
        // True only if the connection survived the clean-up, since the link reports false for a
        // peer that has gone.
        EXPECT_TRUE(link.Answer(held.at(0), cInstanceAnswer{kAnswerData, "late"}));
    });
    EXPECT_EQ(ReadRawFrame(waiting), "Dlate");
    close(waiting);
}

// Leaves the limit at its default, where the test before shortens it, and measures the real delay.
TEST_F(InstanceLinkTest, AnIdlePeerIsClosedAfterFiveSeconds) {
    cServedLink server(AnswerWithEcho);
    ASSERT_TRUE(server.Start());
    const int raw = ConnectRaw(server.SocketPath());
    ASSERT_GE(raw, 0);
    const std::string opening = EncodeInstanceFrame("Corvana\nCommands");
    ASSERT_EQ(send(raw, opening.data(), opening.size(), MSG_NOSIGNAL), ssize_t(opening.size()));
    ASSERT_EQ(ReadRawFrame(raw), "A");
    const auto start = std::chrono::steady_clock::now();
    // The read gives up after ten seconds on its own; the server must have closed the connection before.
    EXPECT_EQ(ReadRawFrame(raw), "<closed>");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The server counts from its last byte sent, slightly before this clock starts, so the
    // measured time may fall a little short of 5000 ms; 500 ms are allowed for that.
    EXPECT_GE(waited.count(), kInstanceLinkIdleTimeOut - 500);
    // The upper bound stays below the ten-second receive limit, so a read that merely timed out
    // cannot pass for a closed connection.
    EXPECT_LT(waited.count(), 9500);
    close(raw);
}

} // namespace
} // namespace nInstanceLinkTest
