#include "platform/instance_link.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace nPlatform {

namespace {

constexpr int kListenBacklog = 16;
constexpr size_t kMaxConnections = 16;
// Requests of one connection waiting for their answers before it is read again.
constexpr size_t kMaxOpenRequests = 64;
// Answers not yet taken by a peer, in bytes, before it is read again.
constexpr size_t kMaxUnsentOutput = 256 * 1024;
constexpr size_t kHeaderSize = 4;

int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Milliseconds left until the deadline, for poll (never negative).
int RemainingMilliseconds(int64_t deadline) {
    const int64_t left = deadline - NowMilliseconds();
    if (left <= 0)
        return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

// Moves `size` bytes through a non-blocking socket, one `step(done)` at a time (a send or receive from offset `done`,
// its result as the system call gives it), waiting for the socket to be ready for `events` while it would block,
// until the deadline. The bytes moved: fewer than `size` after an error, a time-out or the end of the stream (then
// `ended` is true).
template <typename tStep>
size_t TransferBytes(int descriptor, short events, size_t size, int64_t deadline, bool& ended, tStep step) {
    ended = false;
    size_t done = 0;
    while (done < size) {
        const ssize_t count = step(done);
        if (count > 0) {
            done += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{descriptor, events, 0};
            const int wait = RemainingMilliseconds(deadline);
            const int ready = wait == 0 ? 0 : poll(&entry, 1, wait);
            if (ready > 0 || (ready < 0 && errno == EINTR))
                continue;
        }
        ended = count == 0;
        break;
    }
    return done;
}

void CloseAndReset(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

std::string SafeFolderName(const std::string& productName) {
    std::string name = productName.empty() ? std::string("corvana") : productName;
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    }
    if (name == "." || name == "..")
        name = "_";
    return name;
}

// Makes the folder (0700) when missing. A folder that was there is accepted only as a real folder of ours that
// nobody else may write in, and its mode is left as it is: the program changes the mode of nothing it did not make.
bool MakePrivateFolder(const std::string& path) {
    const bool made = mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        return false;
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool good = fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (good && made && (info.st_mode & 077) != 0)
        good = fchmod(descriptor, 0700) == 0;
    else if (good && (info.st_mode & 022) != 0)
        good = false;
    close(descriptor);
    return good;
}

bool IsFolder(const char* path) {
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool PeerIsUser(int descriptor, uid_t user) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return IsPeerAllowed(peer, user);
}

bool EqualsNoCaseAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The answer's text cut to fit one frame with its status byte, never inside a UTF-8 sequence.
std::string AnswerPayload(const cInstanceAnswer& answer) {
    const char status = answer.status == kAnswerData ? 'D' : answer.status == kAnswerAcknowledged ? 'A' : 'R';
    size_t length = answer.text.size();
    if (length > kInstanceLinkMaxFrame - 1) {
        length = kInstanceLinkMaxFrame - 1;
        while (length > 0 && (static_cast<unsigned char>(answer.text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::string payload(1, status);
    payload.append(answer.text, 0, length);
    return payload;
}

} // namespace

bool PrepareInstancePaths(const std::string& productName, cInstancePaths& paths) {
    paths = cInstancePaths();
    const std::string name = SafeFolderName(productName);
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/' && IsFolder(runtime)) {
        folder = std::string(runtime);
        if (folder.back() != '/')
            folder += '/';
        folder += name;
    } else {
        // /tmp is shared: the user id in the name keeps users apart, and the ownership check refuses a folder that
        // someone else made first.
        folder = "/tmp/" + name + "-" + std::to_string(static_cast<unsigned long>(geteuid()));
    }
    sockaddr_un address{};
    std::string socket = folder + "/instance.socket";
    if (!FillAddress(socket, address) && runtime != nullptr) {
        // A runtime folder too deep for a socket address: the shared temporary folder serves instead, so the
        // single-instance rule still holds (every start of the user works the paths out the same way).
        folder = "/tmp/" + name + "-" + std::to_string(static_cast<unsigned long>(geteuid()));
        socket = folder + "/instance.socket";
    }
    if (!FillAddress(socket, address) || !MakePrivateFolder(folder))
        return false;
    paths.folder = folder;
    paths.lockFile = folder + "/instance.lock";
    paths.socket = socket;
    return true;
}

bool IsPeerAllowed(const struct ucred& peer, uid_t allowedUser) {
    return peer.uid == allowedUser;
}

std::string EncodeInstanceFrame(const std::string& payload) {
    const uint32_t length = static_cast<uint32_t>(payload.size());
    std::string frame;
    frame.reserve(kHeaderSize + payload.size());
    for (int shift = 0; shift < 32; shift += 8)
        frame.push_back(static_cast<char>((length >> shift) & 0xFF));
    frame += payload;
    return frame;
}

uint32_t DecodeInstanceFrameLength(const unsigned char* header) {
    return uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 24);
}

bool IsInstanceText(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t value;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The first instance's side.

cInstanceLink::cInstanceLink() : mAllowedUser(geteuid()), mSelf(std::make_shared<cInstanceLink*>(this)) {}

cInstanceLink::~cInstanceLink() {
    *mSelf = nullptr;
    Close();
}

std::function<void(const cInstanceAnswer& answer)> cInstanceLink::MakeReply(uint64_t id) {
    std::weak_ptr<cInstanceLink*> self = mSelf;
    return [self, id](const cInstanceAnswer& answer) {
        if (std::shared_ptr<cInstanceLink*> link = self.lock(); link && *link != nullptr)
            (*link)->Answer(id, answer);
    };
}

int32_t cInstanceLink::Acquire(const std::string& productName) {
    if (mLockDescriptor >= 0)
        return kInstanceFirst;
    if (!PrepareInstancePaths(productName, mPaths))
        return kInstanceFailed;
    const int descriptor = open(mPaths.lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return kInstanceFailed;
    int result;
    do {
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        close(descriptor);
        return error == EWOULDBLOCK ? kInstanceSecond : kInstanceFailed;
    }
    mLockDescriptor = descriptor;
    return kInstanceFirst;
}

bool cInstanceLink::Listen(const std::string& service, const std::string& topic) {
    if (mLockDescriptor < 0)
        return false;
    if (mListenDescriptor >= 0)
        return true;
    sockaddr_un address{};
    if (!FillAddress(mPaths.socket, address))
        return false;
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return false;
    // Holding the lock makes any socket file there a leftover of an instance that ended without removing it.
    unlink(mPaths.socket.c_str());
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(mPaths.socket.c_str(), 0600) != 0 || listen(descriptor, kListenBacklog) != 0) {
        close(descriptor);
        unlink(mPaths.socket.c_str());
        return false;
    }
    mListenDescriptor = descriptor;
    mService = service;
    mTopic = topic;
    return true;
}

// Reading pauses while many requests wait for their answers or many answers wait for the peer to take them, which
// bounds what one peer can make us hold.
bool cInstanceLink::MayRead(const cConnection& connection) {
    return !connection.closeAfter && connection.open.size() < kMaxOpenRequests &&
           connection.output.size() < kMaxUnsentOutput;
}

std::vector<int> cInstanceLink::GetPollDescriptors() const {
    std::vector<int> descriptors;
    if (mListenDescriptor >= 0)
        descriptors.push_back(mListenDescriptor);
    for (const cConnection& connection : mConnections) {
        if (MayRead(connection))
            descriptors.push_back(connection.descriptor);
    }
    return descriptors;
}

void cInstanceLink::AcceptPeers() {
    for (;;) {
        const int descriptor = accept4(mListenDescriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: nobody else is waiting; other errors wait for the next pass
        }
        // Another user's process, or more peers than a hand-over ever needs, is dropped without a word.
        if (!PeerIsUser(descriptor, mAllowedUser) || mConnections.size() >= kMaxConnections) {
            close(descriptor);
            continue;
        }
        cConnection connection;
        connection.descriptor = descriptor;
        connection.lastActivity = NowMilliseconds();
        mConnections.push_back(std::move(connection));
    }
}

bool cInstanceLink::TakeFrames(cConnection& connection, cRequestList& requests) {
    while (MayRead(connection) && connection.input.size() >= kHeaderSize) {
        const uint32_t length =
            DecodeInstanceFrameLength(reinterpret_cast<const unsigned char*>(connection.input.data()));
        if (length > kInstanceLinkMaxFrame)
            return false;
        if (connection.input.size() - kHeaderSize < length)
            return true;
        std::string payload = connection.input.substr(kHeaderSize, length);
        connection.input.erase(0, kHeaderSize + length);
        cOpenRequest request;
        if (!connection.opened) {
            const size_t split = payload.find('\n');
            const std::string service = split == std::string::npos ? payload : payload.substr(0, split);
            const std::string topic = split == std::string::npos ? std::string() : payload.substr(split + 1);
            const bool match = (service.empty() || EqualsNoCaseAscii(service, mService)) &&
                               (topic.empty() || EqualsNoCaseAscii(topic, mTopic));
            request.answered = true;
            request.frame = EncodeInstanceFrame(std::string(1, match ? 'A' : 'R'));
            connection.opened = match;
            connection.closeAfter = !match;
        } else if (payload.empty() || !IsInstanceText(payload)) {
            request.answered = true;
            request.frame = EncodeInstanceFrame("R");
        } else {
            request.id = mNextRequest++;
            requests.emplace_back(request.id, std::move(payload));
        }
        connection.open.push_back(std::move(request));
    }
    return true;
}

bool cInstanceLink::ReadConnection(cConnection& connection, cRequestList& requests) {
    char buffer[16384];
    while (MayRead(connection)) {
        const ssize_t count = recv(connection.descriptor, buffer, sizeof(buffer), 0);
        if (count > 0) {
            connection.lastActivity = NowMilliseconds();
            connection.input.append(buffer, size_t(count));
            if (!TakeFrames(connection, requests))
                return false;
            continue;
        }
        if (count == 0)
            return false; // the peer closed its end
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool cInstanceLink::Flush(cConnection& connection) {
    while (!connection.open.empty() && connection.open.front().answered) {
        connection.output += connection.open.front().frame;
        connection.open.pop_front();
    }
    while (!connection.output.empty()) {
        const ssize_t count =
            send(connection.descriptor, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
        if (count > 0) {
            connection.lastActivity = NowMilliseconds();
            connection.output.erase(0, size_t(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // A full socket buffer is tried again on the next pass; anything else means the peer is gone.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return !connection.closeAfter;
}

void cInstanceLink::DropClosedConnections() {
    mConnections.erase(std::remove_if(mConnections.begin(), mConnections.end(),
                                      [](const cConnection& connection) { return connection.descriptor < 0; }),
                       mConnections.end());
}

// A peer that neither sends nor takes anything while no answer is owed to it is given up, so that stuck or hostile
// peers cannot hold every connection place. A request waiting for the program's answer keeps its connection: the
// slow side is then ours.
void cInstanceLink::CloseIdleConnections() {
    const int64_t now = NowMilliseconds();
    for (cConnection& connection : mConnections) {
        if (connection.open.empty() && now - connection.lastActivity >= mIdleTimeOut)
            CloseAndReset(connection.descriptor);
    }
    DropClosedConnections();
}

void cInstanceLink::ServeConnections(cRequestList& requests) {
    for (cConnection& connection : mConnections) {
        bool keep = TakeFrames(connection, requests) && ReadConnection(connection, requests);
        if (keep)
            keep = Flush(connection);
        if (!keep)
            CloseAndReset(connection.descriptor);
    }
    DropClosedConnections();
}

void cInstanceLink::Serve() {
    cRequestList requests;
    // What has arrived is read before idle peers are given up (a busy program may not have served for a while), and
    // they are given up before newcomers are accepted, so that those find the places free.
    ServeConnections(requests);
    CloseIdleConnections();
    if (mListenDescriptor >= 0) {
        AcceptPeers();
        ServeConnections(requests);
    }
    // Handlers run after the pass over the connections, so that one answering at once cannot disturb it. A request
    // whose peer has gone since is still handed out: it was sent, only its answer has nowhere to go.
    for (auto& [id, text] : requests) {
        if (mHandler)
            mHandler(id, text);
        else
            Answer(id, cInstanceAnswer());
    }
}

cInstanceLink::cOpenRequest* cInstanceLink::FindRequest(uint64_t id, cConnection** owner) {
    if (id == 0)
        return nullptr;
    for (cConnection& connection : mConnections) {
        if (connection.descriptor < 0)
            continue;
        for (cOpenRequest& request : connection.open) {
            if (request.id == id && !request.answered) {
                *owner = &connection;
                return &request;
            }
        }
    }
    return nullptr;
}

bool cInstanceLink::Answer(uint64_t id, const cInstanceAnswer& answer) {
    cConnection* connection = nullptr;
    cOpenRequest* request = FindRequest(id, &connection);
    if (request == nullptr)
        return false;
    request->frame = EncodeInstanceFrame(AnswerPayload(answer));
    request->answered = true;
    if (!Flush(*connection)) {
        CloseAndReset(connection->descriptor);
        return false;
    }
    return true;
}

void cInstanceLink::RefuseOpenRequests() {
    for (cConnection& connection : mConnections) {
        if (connection.descriptor < 0)
            continue;
        for (cOpenRequest& request : connection.open) {
            if (!request.answered) {
                request.frame = EncodeInstanceFrame(AnswerPayload(cInstanceAnswer()));
                request.answered = true;
            }
        }
        if (!Flush(connection))
            CloseAndReset(connection.descriptor);
    }
}

void cInstanceLink::Close() {
    RefuseOpenRequests();
    for (cConnection& connection : mConnections)
        CloseAndReset(connection.descriptor);
    mConnections.clear();
    if (mListenDescriptor >= 0) {
        CloseAndReset(mListenDescriptor);
        unlink(mPaths.socket.c_str());
    }
    // The lock file stays: removing it could let a third process lock a fresh file while a second still waits on
    // the old one.
    CloseAndReset(mLockDescriptor);
}

// ---------------------------------------------------------------------------------------------------------------
// The second instance's side.

cInstanceLinkClient::cInstanceLinkClient() : mAllowedUser(geteuid()) {}

cInstanceLinkClient::~cInstanceLinkClient() {
    Disconnect();
}

void cInstanceLinkClient::Disconnect() {
    CloseAndReset(mDescriptor);
    mAnswersOwed = 0;
    mBroken = false;
}

bool cInstanceLinkClient::WriteAll(const std::string& bytes, int64_t deadline) {
    bool ended = false;
    const size_t sent = TransferBytes(mDescriptor, POLLOUT, bytes.size(), deadline, ended, [&](size_t done) {
        return send(mDescriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    });
    return sent == bytes.size();
}

bool cInstanceLinkClient::ReadExact(char* buffer, size_t size, int64_t deadline) {
    bool ended = false;
    const size_t received = TransferBytes(mDescriptor, POLLIN, size, deadline, ended, [&](size_t done) {
        return recv(mDescriptor, buffer + done, size - done, 0);
    });
    if (received == size)
        return true;
    // A frame cut off in the middle leaves the stream out of step: the conversation cannot go on.
    if (received > 0 || ended)
        mBroken = true;
    return false;
}

bool cInstanceLinkClient::ReadAnswer(cInstanceAnswer& answer, int64_t deadline) {
    unsigned char header[kHeaderSize];
    if (!ReadExact(reinterpret_cast<char*>(header), kHeaderSize, deadline))
        return false;
    const uint32_t length = DecodeInstanceFrameLength(header);
    if (length == 0 || length > kInstanceLinkMaxFrame) {
        mBroken = true;
        return false;
    }
    std::string payload(length, '\0');
    if (!ReadExact(payload.data(), length, deadline))
        return false;
    switch (payload[0]) {
    case 'D':
        answer.status = kAnswerData;
        break;
    case 'A':
        answer.status = kAnswerAcknowledged;
        break;
    case 'R':
        answer.status = kAnswerRefused;
        break;
    default:
        mBroken = true;
        return false;
    }
    answer.text = payload.substr(1);
    return true;
}

bool cInstanceLinkClient::Connect(const std::string& socketPath, const std::string& service, const std::string& topic) {
    Disconnect();
    mReachedPeer = false;
    sockaddr_un address{};
    if (!FillAddress(socketPath, address))
        return false;
    mDescriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mDescriptor < 0)
        return false;
    const int64_t deadline = NowMilliseconds() + std::max<int32_t>(mTimeOut, 0);
    for (;;) {
        if (connect(mDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && RemainingMilliseconds(deadline) > 0) {
            // The first instance's backlog is full: it is busy, try again shortly.
            poll(nullptr, 0, std::min(10, RemainingMilliseconds(deadline)));
            continue;
        }
        if (errno == EINPROGRESS) {
            pollfd entry{mDescriptor, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            if (poll(&entry, 1, RemainingMilliseconds(deadline)) == 1 &&
                getsockopt(mDescriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                break;
        }
        Disconnect();
        return false;
    }
    mReachedPeer = true;
    // Only a first instance of our own user gets our names and commands.
    cInstanceAnswer answer;
    if (!PeerIsUser(mDescriptor, mAllowedUser) || !WriteAll(EncodeInstanceFrame(service + "\n" + topic), deadline) ||
        !ReadAnswer(answer, deadline) || answer.status != kAnswerAcknowledged) {
        Disconnect();
        return false;
    }
    return true;
}

bool cInstanceLinkClient::Request(const std::string& text, cInstanceAnswer& answer) {
    answer = cInstanceAnswer();
    if (mDescriptor < 0 || text.empty() || text.size() > kInstanceLinkMaxFrame || !IsInstanceText(text))
        return false;
    const int64_t deadline = NowMilliseconds() + std::max<int32_t>(mTimeOut, 0);
    if (!WriteAll(EncodeInstanceFrame(text), deadline)) {
        Disconnect();
        return false;
    }
    ++mAnswersOwed;
    while (mAnswersOwed > 0) {
        cInstanceAnswer received;
        if (!ReadAnswer(received, deadline)) {
            // Still connected after a time-out: this answer is owed and will be skipped when it comes.
            int error = 0;
            socklen_t size = sizeof(error);
            pollfd entry{mDescriptor, POLLIN, 0};
            const bool lost = getsockopt(mDescriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0 ||
                              (poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR)) != 0);
            if (lost || mBroken || RemainingMilliseconds(deadline) > 0)
                Disconnect();
            return false;
        }
        --mAnswersOwed;
        if (mAnswersOwed == 0)
            answer = std::move(received);
    }
    return true;
}

} // namespace nPlatform
