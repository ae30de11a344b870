#pragma once
// Test support: a small web server on the loopback address, in a thread of its own. It reads each request (head and
// body), records it, and writes back what the test's answer function gives for it; with a certificate and key it
// speaks TLS. It also serves as a stand-in proxy: a proxy's requests arrive the same way, and the answer kTunnel to a
// CONNECT opens the tunnel and speaks TLS inside it with the certificate (the server then stands in for the host
// asked for). An empty answer closes the connection without a reply; kHold keeps the connection open, unanswered,
// until the server stops.
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/run_program.h"

namespace nWebTesting {

inline constexpr const char* kHold = "\x01hold";
inline constexpr const char* kTunnel = "\x01tunnel";

// An answer with the status line, the headers given (each ending in "\r\n") and the body, with its length.
inline std::string HttpAnswer(int status, const std::string& body, const std::string& headers = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Answer\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The value of a request's header (names compared as written), or "" when it is missing.
inline std::string HeaderOf(const std::string& request, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const size_t at = request.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

// A self-signed root for 127.0.0.1 and localhost, made by openssl req in the folder: true when both files exist.
inline bool MakeSelfSignedRoot(const std::string& certificate, const std::string& key, const std::string& name) {
    return RunProgram({"openssl",
                       "req",
                       "-x509",
                       "-newkey",
                       "ec",
                       "-pkeyopt",
                       "ec_paramgen_curve:prime256v1",
                       "-nodes",
                       "-keyout",
                       key,
                       "-out",
                       certificate,
                       "-days",
                       "2",
                       "-subj",
                       "/CN=" + name,
                       "-addext",
                       "subjectAltName=IP:127.0.0.1,DNS:localhost",
                       "-addext",
                       "basicConstraints=critical,CA:TRUE"}) == 0;
}

class cLoopbackWebServer {
public:
    using cAnswer = std::function<std::string(const std::string& request)>;

    // Plain HTTP; with certificate and key files, HTTPS (or, as a proxy, plain HTTP with TLS in its tunnels).
    explicit cLoopbackWebServer(cAnswer answer, const std::string& certificate = "", const std::string& key = "",
                                bool tunnelsOnly = false)
        : mAnswer(std::move(answer)), mTunnelsOnly(tunnelsOnly) {
        if (!certificate.empty()) {
            mTls = SSL_CTX_new(TLS_server_method());
            if (mTls == nullptr || SSL_CTX_use_certificate_chain_file(mTls, certificate.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(mTls, key.c_str(), SSL_FILETYPE_PEM) != 1)
                return;
        }
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(mListener, 16) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~cLoopbackWebServer() {
        mStopping = true;
        if (mListener >= 0)
            shutdown(mListener, SHUT_RDWR);
        if (mThread.joinable())
            mThread.join();
        if (mListener >= 0)
            close(mListener);
        if (mTls != nullptr)
            SSL_CTX_free(mTls);
    }
    cLoopbackWebServer(const cLoopbackWebServer&) = delete;
    cLoopbackWebServer& operator=(const cLoopbackWebServer&) = delete;

    bool IsRunning() const { return mPort != 0; }
    int Port() const { return mPort; }
    std::string Address(const std::string& path) const {
        return std::string(mTls != nullptr && !mTunnelsOnly ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(mPort) + path;
    }
    // Every request read so far, head and body.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> hold(mLock);
        return mRequests;
    }
    // TLS handshakes the peer broke off (it refused the certificate, say), and those that went through.
    int RefusedHandshakes() const { return mRefusedHandshakes; }
    int Handshakes() const { return mHandshakes; }
    // The refused handshakes once they reach `count`, or as they stand after `patience`: the client may have given up
    // on the certificate and returned before the server's side of the handshake has seen it go.
    int RefusedHandshakesOnceAtLeast(int count, std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (mRefusedHandshakes < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return mRefusedHandshakes;
    }

private:
    // Reads one request (its head and, with a length, its body); false when the peer went away first.
    template <typename tRead> static bool ReadRequest(tRead read, std::string* request) {
        char chunk[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = request->find("\r\n\r\n")) == std::string::npos) {
            const int got = read(chunk, int(sizeof chunk));
            if (got <= 0)
                return false;
            request->append(chunk, size_t(got));
        }
        const std::string length = HeaderOf(*request, "Content-Length");
        const size_t want = headEnd + 4 + (length.empty() ? 0 : std::stoul(length));
        while (request->size() < want) {
            const int got = read(chunk, int(sizeof chunk));
            if (got <= 0)
                return false;
            request->append(chunk, size_t(got));
        }
        return true;
    }

    void Serve() {
        while (!mStopping) {
            const int connection = accept(mListener, nullptr, nullptr);
            if (connection < 0)
                return;
            timeval patience{5, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            SSL* tls = nullptr;
            // TLS on the connection from its first byte (or, for a tunnel, from the answer kTunnel on).
            auto startTls = [&] {
                tls = SSL_new(mTls);
                SSL_set_fd(tls, connection);
                if (SSL_accept(tls) == 1) {
                    ++mHandshakes;
                    return true;
                }
                ERR_clear_error();
                ++mRefusedHandshakes;
                SSL_free(tls);
                tls = nullptr;
                return false;
            };
            if (mTls != nullptr && !mTunnelsOnly && !startTls()) {
                close(connection);
                continue;
            }
            auto read = [&](char* bytes, int size) {
                return tls != nullptr ? SSL_read(tls, bytes, size) : int(recv(connection, bytes, size_t(size), 0));
            };
            // Keep-alive: answer requests on the connection until the peer closes it or the answer closes it.
            std::string request;
            while (ReadRequest(read, &request)) {
                {
                    std::lock_guard<std::mutex> hold(mLock);
                    mRequests.push_back(request);
                }
                const std::string answer = mAnswer(request);
                request.clear();
                if (answer == kHold) {
                    while (!mStopping)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    break;
                }
                if (answer.empty())
                    break;
                if (answer == kTunnel && tls == nullptr && mTls != nullptr) {
                    constexpr char kEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";
                    if (send(connection, kEstablished, sizeof kEstablished - 1, MSG_NOSIGNAL) < 0 || !startTls())
                        break;
                    continue;
                }
                for (size_t sent = 0; sent < answer.size();) {
                    const int piece = int(std::min<size_t>(answer.size() - sent, 65536));
                    const int wrote = tls != nullptr
                                          ? SSL_write(tls, answer.data() + sent, piece)
                                          : int(send(connection, answer.data() + sent, size_t(piece), MSG_NOSIGNAL));
                    if (wrote <= 0)
                        break;
                    sent += size_t(wrote);
                }
                if (answer.find("Connection: close") != std::string::npos)
                    break;
            }
            if (tls != nullptr) {
                SSL_shutdown(tls);
                SSL_free(tls);
            }
            close(connection);
        }
    }

    cAnswer mAnswer;
    bool mTunnelsOnly;
    SSL_CTX* mTls = nullptr;
    std::atomic<int> mHandshakes{0};
    std::atomic<int> mRefusedHandshakes{0};
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStopping{false};
    std::mutex mLock;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

} // namespace nWebTesting
