// fuzz-deps: corvana_platform
// The first instance's side of the hand-over reads whatever a peer sends. The input goes as raw bytes over a real
// connection to a listening link (in a private runtime folder made once); the link is served until the peer's bytes
// are used up, and every answer that comes back must be a well-formed frame in order. Requests are answered at once,
// refused, or kept open and answered after the peer has gone, in turn.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/instance_link.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct cFixture {
    std::string folder;
    nPlatform::cInstanceLink link;
    std::vector<std::function<void(const nPlatform::cInstanceAnswer&)>> kept;
    uint64_t count = 0;

    cFixture() {
        char pattern[] = "/tmp/corvana-fuzz-XXXXXX";
        Check(mkdtemp(pattern) != nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", pattern, 1);
        Check(link.Acquire("fuzz") == nPlatform::kInstanceFirst);
        Check(link.Listen("Corvana", "Commands"));
        link.SetRequestHandler([this](uint64_t id, const std::string& text) {
            Check(!text.empty() && nPlatform::IsInstanceText(text));
            switch (count++ % 3) {
            case 0:
                link.Answer(id, nPlatform::cInstanceAnswer{nPlatform::kAnswerData, text + text});
                break;
            case 1:
                link.Answer(id, nPlatform::cInstanceAnswer{nPlatform::kAnswerRefused, ""});
                break;
            default:
                kept.push_back(link.MakeReply(id));
                break;
            }
        });
    }
};

cFixture* gFixture = nullptr;

void RemoveFixture() {
    if (gFixture == nullptr)
        return;
    const std::string folder = gFixture->folder;
    const nPlatform::cInstancePaths paths = gFixture->link.GetPaths();
    delete gFixture;
    gFixture = nullptr;
    unlink(paths.lockFile.c_str());
    rmdir(paths.folder.c_str());
    rmdir(folder.c_str());
}

int Connect(const std::string& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    Check(descriptor >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    Check(connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
    return descriptor;
}

// Takes the answer frames received so far off the front of the bytes; each must be a known status within bounds.
void CheckAnswers(std::string& received) {
    while (received.size() >= 4) {
        const uint32_t length =
            nPlatform::DecodeInstanceFrameLength(reinterpret_cast<const unsigned char*>(received.data()));
        Check(length >= 1 && length <= nPlatform::kInstanceLinkMaxFrame);
        if (received.size() - 4 < length)
            return;
        const char status = received[4];
        Check(status == 'D' || status == 'A' || status == 'R');
        received.erase(0, 4 + length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cFixture* fixture = [] {
        auto* made = new cFixture();
        // The runtime folder goes at the end of the run: the link removes its socket, the rest is removed here.
        std::atexit([] { RemoveFixture(); });
        return made;
    }();
    gFixture = fixture;
    nPlatform::cInstanceLink& link = fixture->link;
    const int peer = Connect(link.GetPaths().socket);
    size_t sent = 0;
    std::string received;
    char buffer[65536];
    bool shut = false;
    for (int pass = 0; pass < 10000; ++pass) {
        if (sent < size) {
            const ssize_t count = send(peer, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0)
                sent += size_t(count);
            else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                sent = size; // the link closed the connection
        } else if (!shut) {
            shutdown(peer, SHUT_WR);
            shut = true;
        }
        link.Serve();
        // Requests kept open are answered a few passes later, possibly after their peer has gone.
        if (pass % 4 == 3) {
            for (auto& reply : fixture->kept)
                reply(nPlatform::cInstanceAnswer{nPlatform::kAnswerData, "late"});
            fixture->kept.clear();
        }
        for (;;) {
            const ssize_t count = recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count <= 0)
                break;
            received.append(buffer, size_t(count));
        }
        CheckAnswers(received);
        if (shut && link.GetConnectionCount() == 0 && fixture->kept.empty())
            break;
    }
    close(peer);
    for (auto& reply : fixture->kept)
        reply(nPlatform::cInstanceAnswer{nPlatform::kAnswerData, "late"});
    fixture->kept.clear();
    link.Serve();
    link.Serve();
    Check(link.GetConnectionCount() == 0);
    return 0;
}
