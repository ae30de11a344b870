#pragma once
// The single-instance lock and the hand-over channel between a second program instance and the first.
//
// Both live in a private folder (mode 0700, owned by the user, not a symbolic link) named after the product: under
// $XDG_RUNTIME_DIR when it names a folder, else "/tmp/<product>-<uid>". The folder holds "instance.lock" (held with
// flock by the first instance for its whole life) and "instance.socket" (a Unix-domain stream socket the first
// instance listens on). Only processes of the same user may talk over the socket: both ends check the other's
// SO_PEERCRED user id.
//
// Wire format. Every frame is a 4-byte little-endian payload length followed by the payload, at most
// kInstanceLinkMaxFrame bytes; a longer announced length ends the connection before its bytes are read.
// - Client to server: the first frame opens the conversation: the service name, a line feed, the topic name. Every
//   later frame is one request: the command text (UTF-8, no NUL, not empty).
// - Server to client: one answer per frame received, in order. Its first byte is the status ('D' data follows,
//   'A' bare acknowledgement, 'R' refused), the rest is the answer text (UTF-8). A refused opening frame ends the
//   connection.
// A request whose command is never run (the program ends, a queue drops it) is answered 'R', so the client never
// waits out its time-out.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ucred;

namespace nPlatform {

// The largest frame payload either side accepts (the client's answer buffer holds 64 KiB).
inline constexpr size_t kInstanceLinkMaxFrame = 64 * 1024;
// How long a client waits for the connection and for each answer, in milliseconds.
inline constexpr int32_t kInstanceLinkDefaultTimeOut = 120000;
// How long the first instance keeps a connection that sends nothing while it owes it no answer, in milliseconds.
// A client sends its next request as soon as it has the answer before, so only a stuck or hostile peer is idle
// that long; without the limit a few of them would fill every connection place.
inline constexpr int32_t kInstanceLinkIdleTimeOut = 5000;

enum eInstanceAnswerStatus : int32_t {
    kAnswerData = 0,         // the command ran and gives a text (possibly empty)
    kAnswerAcknowledged = 1, // bare success without data
    kAnswerRefused = 2,      // not run, not understood, or dropped
};

struct cInstanceAnswer {
    int32_t status = kAnswerRefused; // eInstanceAnswerStatus
    std::string text;
};

// Where the hand-over files of a product live.
struct cInstancePaths {
    std::string folder;
    std::string lockFile;
    std::string socket;
};

// Works out the paths for a product name (a '/' or control character in it becomes '_') and makes the folder when
// missing. A runtime folder whose socket path would not fit a socket address gives way to the "/tmp" folder. False
// when no safe folder can be had: it exists but is not a folder, is a link, belongs to another user, others may write
// in it, or even the "/tmp" socket path would not fit. A folder that was there keeps its mode.
bool PrepareInstancePaths(const std::string& productName, cInstancePaths& paths);

// True when a peer's credentials name the allowed user.
bool IsPeerAllowed(const struct ucred& peer, uid_t allowedUser);

// Frame helpers, shared by both ends and the tests: the 4-byte header followed by the payload.
std::string EncodeInstanceFrame(const std::string& payload);
// The payload length a header announces (4 bytes read little-endian).
uint32_t DecodeInstanceFrameLength(const unsigned char* header);
// True for well-formed UTF-8 without NUL (overlong forms, surrogates and values above U+10FFFF are refused).
bool IsInstanceText(const std::string& text);

enum eInstanceRole : int32_t {
    kInstanceFailed = 0, // no lock could be had (folder or file unusable): run alone, without a hand-over
    kInstanceFirst = 1,  // this process holds the lock
    kInstanceSecond = 2, // another process holds it
};

// The first instance's side: the lock, the listening socket and its connections. Everything runs on one thread (the
// main loop's): `Serve` never blocks, and the descriptors to wait on are handed out for the loop's poll.
class cInstanceLink {
public:
    // A request taken off a connection: `id` names it for `Answer`.
    using cRequestHandler = std::function<void(uint64_t id, const std::string& text)>;

    cInstanceLink();
    // Answers every request still open with a refusal, closes the connections, removes the socket and drops the
    // lock.
    ~cInstanceLink();
    cInstanceLink(const cInstanceLink&) = delete;
    cInstanceLink& operator=(const cInstanceLink&) = delete;

    // Prepares the paths and tries to take the lock without waiting.
    int32_t Acquire(const std::string& productName);
    const cInstancePaths& GetPaths() const { return mPaths; }
    bool HoldsLock() const { return mLockDescriptor >= 0; }

    // Starts listening (only while holding the lock): a stale socket left by an ended instance is replaced.
    // Conversations open only for this service and topic (compared without regard to ASCII case; an empty name
    // on the client's side matches any).
    bool Listen(const std::string& service, const std::string& topic);
    bool IsListening() const { return mListenDescriptor >= 0; }
    // The listening socket, for the main loop's poll; -1 when not listening.
    int GetListenDescriptor() const { return mListenDescriptor; }
    // Every descriptor the loop should wait on for reading: the listener and the connections that may send a
    // request now (a connection with many unanswered requests is left out until some are answered).
    std::vector<int> GetPollDescriptors() const;

    // Receives each request; it may answer at once (from inside the call) or later. Without a handler every
    // request is refused.
    void SetRequestHandler(cRequestHandler handler) { mHandler = std::move(handler); }
    // Accepts waiting peers, reads what has arrived, hands complete requests to the handler and sends pending
    // answers, without blocking. Call it when a descriptor is ready and once per pass of the loop.
    void Serve();
    // Sends the answer of an open request (the text is cut to fit a frame, at a character boundary), after the
    // answers of the connection's earlier requests. False when the request is unknown, already answered, or its
    // peer has gone (requests that arrived before the peer went are still handed out).
    bool Answer(uint64_t id, const cInstanceAnswer& answer);
    // A function that answers the request once; it may outlive the link (it then does nothing). For queues that
    // answer later.
    std::function<void(const cInstanceAnswer& answer)> MakeReply(uint64_t id);
    // Answers every open request with a refusal.
    void RefuseOpenRequests();

    int32_t GetConnectionCount() const { return static_cast<int32_t>(mConnections.size()); }
    // Milliseconds after which an idle connection is closed (kInstanceLinkIdleTimeOut at first; tests shorten it).
    // A connection is idle while no byte comes from it or leaves to it and none of its requests waits for an
    // answer; it is closed on the next `Serve` after the time is up (a newcomer's arrival makes one).
    void SetIdleTimeOut(int32_t milliseconds) { mIdleTimeOut = milliseconds; }
    // The user whose peers are accepted (the effective user by default); tests use another to see a refusal.
    void SetAllowedUser(uid_t user) { mAllowedUser = user; }

    void Close();

private:
    // A request taken off a connection; answers leave in the order the requests came.
    struct cOpenRequest {
        uint64_t id = 0; // 0 for a frame answered on arrival (the opening, a refused text)
        bool answered = false;
        std::string frame; // the answer's frame once answered
    };
    struct cConnection {
        int descriptor = -1;
        bool opened = false;     // the conversation's opening frame was accepted
        bool closeAfter = false; // close once the output is sent
        std::deque<cOpenRequest> open;
        std::string input;
        std::string output;
        int64_t lastActivity = 0; // monotonic milliseconds of the last byte in or out
    };
    using cRequestList = std::vector<std::pair<uint64_t, std::string>>;

    static bool MayRead(const cConnection& connection);
    void AcceptPeers();
    // Reads and handles one connection's input; false when the connection is to be dropped.
    bool ReadConnection(cConnection& connection, cRequestList& requests);
    bool TakeFrames(cConnection& connection, cRequestList& requests);
    // Moves the answers that are next in order to the output and sends what the socket takes.
    bool Flush(cConnection& connection);
    // Reads, takes the requests of and answers every connection; drops the ones that ended.
    void ServeConnections(cRequestList& requests);
    void DropClosedConnections();
    void CloseIdleConnections();
    cOpenRequest* FindRequest(uint64_t id, cConnection** connection);

    cInstancePaths mPaths;
    int mLockDescriptor = -1;
    int mListenDescriptor = -1;
    uid_t mAllowedUser;
    std::string mService;
    std::string mTopic;
    std::vector<cConnection> mConnections;
    uint64_t mNextRequest = 1;
    int32_t mIdleTimeOut = kInstanceLinkIdleTimeOut;
    cRequestHandler mHandler;
    // Shared with the reply functions handed out; cleared when the link goes.
    std::shared_ptr<cInstanceLink*> mSelf;
};

// The second instance's side: one conversation with the first instance.
class cInstanceLinkClient {
public:
    cInstanceLinkClient();
    ~cInstanceLinkClient();
    cInstanceLinkClient(const cInstanceLinkClient&) = delete;
    cInstanceLinkClient& operator=(const cInstanceLinkClient&) = delete;

    // Milliseconds to wait for the connection and for each answer (kInstanceLinkDefaultTimeOut at first).
    void SetTimeOut(int32_t milliseconds) { mTimeOut = milliseconds; }
    // The user the server must run as (the effective user by default).
    void SetAllowedUser(uid_t user) { mAllowedUser = user; }

    // Ends any earlier conversation, connects to the socket and opens the conversation for the service and topic.
    // False when nothing listens, the peer is another user, or the server refuses or does not answer in time.
    bool Connect(const std::string& socketPath, const std::string& service, const std::string& topic);
    bool IsConnected() const { return mDescriptor >= 0; }
    // Whether the last Connect reached a listening socket (then a failure means the peer did not answer or was
    // refused, not that nobody listens).
    bool ReachedPeer() const { return mReachedPeer; }
    // Sends one request and waits for its answer. False when there is no conversation, the text is empty, too long
    // or not UTF-8, or the answer does not come in time (the answer then arriving later is skipped). A lost peer ends
    // the conversation.
    bool Request(const std::string& text, cInstanceAnswer& answer);
    void Disconnect();

private:
    bool WriteAll(const std::string& bytes, int64_t deadline);
    bool ReadExact(char* buffer, size_t size, int64_t deadline);
    bool ReadAnswer(cInstanceAnswer& answer, int64_t deadline);

    int mDescriptor = -1;
    bool mReachedPeer = false;
    int32_t mTimeOut = kInstanceLinkDefaultTimeOut;
    uid_t mAllowedUser;
    // Answers of timed-out requests still to come; they are read and dropped before the next answer.
    int32_t mAnswersOwed = 0;
    // The stream lost its framing (a cut frame, a bad header): the conversation must end.
    bool mBroken = false;
};

} // namespace nPlatform
