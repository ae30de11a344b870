#include "network/curl_web_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "network/proxy_web.h"
#include "network/testing/loopback_web_server.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

using nWebTesting::cLoopbackWebServer;
using nWebTesting::HeaderOf;
using nWebTesting::HttpAnswer;

// The real transport, installed for the test as the program installs it; the proxy settings as the defaults give
// them (off), put back after.
class CurlWebTransport : public ::testing::Test {
protected:
    void SetUp() override { mPrevious = SetWebTransport(&mTransport); }
    void TearDown() override {
        SetWebTransport(mPrevious);
        *GetProxyWeb() = mProxy;
    }

    // One request through cWebRequest: its result, the response in *body.
    static int32_t Fetch(const std::string& address, std::string* body = nullptr, int32_t method = 0,
                         int32_t certificateId = 0, const char* key = nullptr, const char* value = nullptr) {
        cWebRequest request(u"Corvana (loopback test)");
        request.SetURL(cByteString(address.c_str()));
        if (key != nullptr)
            request.AddParameter(key, value);
        const int32_t result = request.Perform(method, certificateId);
        if (body != nullptr)
            *body = std::string(request.Response().View());
        return result;
    }

    static std::string ReadWhole(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    cCurlWebTransport mTransport{3};
    cWebTransport* mPrevious = nullptr;
    const cProxyWeb mProxy = *GetProxyWeb();
    // No proxy of the machine's environment may stand between the test and its loopback server.
    cScopedEnv mNoHttpProxy{"http_proxy", nullptr};
    cScopedEnv mNoHttpsProxy{"https_proxy", nullptr};
    cScopedEnv mNoAllProxy{"ALL_PROXY", nullptr};
};

} // namespace

// What the server answers decides the request's result: the body with status 200, the status in the low half
// otherwise, redirects followed to the web's own schemes only and at most five times, and a body over the bound
// refused whether its length is announced or not.
TEST_F(CurlWebTransport, AnswersOfALoopbackServerBecomeTheRequestsResult) {
    const std::string large(size_t(kMaxWebResponseBytes) + 1, 'x');
    cLoopbackWebServer server([&](const std::string& request) -> std::string {
        const std::string line = request.substr(0, request.find("\r\n"));
        if (line.find(" /news?") != std::string::npos)
            return HttpAnswer(200, "<root/>");
        if (line.find(" /empty ") != std::string::npos)
            return HttpAnswer(200, "");
        if (line.find(" /moved ") != std::string::npos)
            return HttpAnswer(302, "", "Location: /news?from=moved\r\n");
        if (line.find(" /to-file ") != std::string::npos)
            return HttpAnswer(302, "", "Location: file:///etc/passwd\r\n");
        if (line.find(" /loop ") != std::string::npos)
            return HttpAnswer(302, "", "Location: /loop\r\n");
        if (line.find(" /large ") != std::string::npos)
            return HttpAnswer(200, large);
        if (line.find(" /large-unannounced ") != std::string::npos)
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + large;
        return HttpAnswer(404, "gone");
    });
    ASSERT_TRUE(server.IsRunning());
    struct cCase {
        const char* path;
        int32_t result;
        const char* body;
    };
    const cCase cases[] = {
        {"/news", 0, "<root/>"},
        {"/empty", 0, ""},
        {"/moved", 0, "<root/>"},
        {"/missing", kWebStatusRefused | 404, nullptr},
        {"/to-file", kWebTransferFailed | 1, nullptr}, // the redirect's scheme is refused
        {"/loop", kWebTransferFailed | 47, nullptr},   // too many redirects
        {"/large", kWebTooLarge, nullptr},
        {"/large-unannounced", kWebTooLarge, nullptr},
    };
    for (const cCase& c : cases) {
        std::string body;
        const bool query = std::string(c.path) == "/news";
        EXPECT_EQ(Fetch(server.Address(c.path), &body, 0, 0, query ? "a b" : nullptr, "x~y"), c.result) << c.path;
        if (c.body != nullptr) {
            EXPECT_EQ(body, c.body) << c.path;
        }
    }
    const std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /news?a%20b=x%7Ey HTTP/1.1");
    EXPECT_EQ(HeaderOf(requests[0], "User-Agent"), "Corvana (loopback test)");
    int loops = 0;
    for (const std::string& request : requests)
        loops += request.rfind("GET /loop ", 0) == 0;
    EXPECT_EQ(loops, 1 + kWebMaxRedirects);
}

TEST_F(CurlWebTransport, APostSendsTheQueryAsItsBody) {
    cLoopbackWebServer server([](const std::string&) { return HttpAnswer(200, "taken"); });
    ASSERT_TRUE(server.IsRunning());
    std::string body;
    EXPECT_EQ(Fetch(server.Address("/form"), &body, 1, 0, "name", "a&b"), 0);
    EXPECT_EQ(body, "taken");
    const std::string request = server.Requests().at(0);
    EXPECT_EQ(request.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "name=a%26b");
}

TEST_F(CurlWebTransport, NobodyListeningAndASilentServerFailTheTransfer) {
    int closedPort = 0;
    {
        cLoopbackWebServer gone([](const std::string&) { return HttpAnswer(200, ""); });
        closedPort = gone.Port();
    }
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/"), kWebCannotConnect);

    cLoopbackWebServer silent([](const std::string&) { return std::string(nWebTesting::kHold); });
    ASSERT_TRUE(silent.IsRunning());
    EXPECT_EQ(Fetch(silent.Address("/")), kWebTransferFailed | 28) << "the time-out ends the transfer";
    EXPECT_EQ(Fetch("ftp://127.0.0.1:" + std::to_string(silent.Port()) + "/"), kWebTransferFailed | 1)
        << "only http and https";
}

// The server's chain must lead to the root the request names: a self-signed root set for identifier 1 is accepted;
// without it (or asked for by no identifier, or with another root set) the server is refused.
TEST_F(CurlWebTransport, HttpsIsVerifiedAgainstTheConfiguredRoot) {
    cTempFolder folder;
    const std::string certificate = folder.Path() + "/root.pem", key = folder.Path() + "/root.key";
    const std::string other = folder.Path() + "/other.pem", otherKey = folder.Path() + "/other.key";
    if (!nWebTesting::MakeSelfSignedRoot(certificate, key, "Loopback Root") ||
        !nWebTesting::MakeSelfSignedRoot(other, otherKey, "Other Root"))
        GTEST_SKIP() << "openssl cannot make a certificate here";
    cLoopbackWebServer server([](const std::string&) { return HttpAnswer(200, "secret news"); }, certificate, key);
    ASSERT_TRUE(server.IsRunning());
    const std::string address = server.Address("/changelog");
    constexpr int32_t kRefused = kWebTransferFailed | 60; // the peer's certificate cannot be verified

    EXPECT_EQ(Fetch(address, nullptr, 0, 1), kRefused) << "no root set: the system's roots do not know it";
    mTransport.SetTrustedCertificate(1, ReadWhole(other));
    EXPECT_EQ(Fetch(address, nullptr, 0, 1), kRefused) << "another root";
    mTransport.SetTrustedCertificate(1, "not a certificate");
    EXPECT_EQ(Fetch(address, nullptr, 0, 1), kRefused);
    mTransport.SetTrustedCertificate(1, ReadWhole(certificate));
    std::string body;
    EXPECT_EQ(Fetch(address, &body, 0, 1), 0);
    EXPECT_EQ(body, "secret news");
    EXPECT_EQ(Fetch(address, nullptr, 0, 0), kRefused) << "a request that names no root gets the system's";
    EXPECT_EQ(Fetch("https://localhost:" + std::to_string(server.Port()) + "/changelog", nullptr, 0, 1), 0)
        << "the host name is one the certificate names";
    mTransport.SetTrustedCertificate(1, "");
    EXPECT_EQ(Fetch(address, nullptr, 0, 1), kRefused) << "removed again";
}

// A request over https follows redirects that stay on https, and none that leads to plain http.
TEST_F(CurlWebTransport, AnHttpsRequestFollowsHttpsRedirectsOnly) {
    cTempFolder folder;
    const std::string certificate = folder.Path() + "/root.pem", key = folder.Path() + "/root.key";
    if (!nWebTesting::MakeSelfSignedRoot(certificate, key, "Loopback Root"))
        GTEST_SKIP() << "openssl cannot make a certificate here";
    cLoopbackWebServer plain([](const std::string&) { return HttpAnswer(200, "plain news"); });
    ASSERT_TRUE(plain.IsRunning());
    const std::string down = plain.Address("/news");
    cLoopbackWebServer server(
        [&](const std::string& request) -> std::string {
            const std::string line = request.substr(0, request.find("\r\n"));
            if (line.find(" /down ") != std::string::npos)
                return HttpAnswer(302, "", "Location: " + down + "\r\n");
            if (line.find(" /moved ") != std::string::npos)
                return HttpAnswer(302, "", "Location: /news\r\n");
            return HttpAnswer(200, "secret news");
        },
        certificate, key);
    ASSERT_TRUE(server.IsRunning());
    mTransport.SetTrustedCertificate(1, ReadWhole(certificate));
    std::string body;
    EXPECT_EQ(Fetch(server.Address("/moved"), &body, 0, 1), 0);
    EXPECT_EQ(body, "secret news");
    EXPECT_EQ(Fetch(server.Address("/down"), &body, 0, 1), kWebTransferFailed | 1) << body;
    EXPECT_EQ(Fetch(down, &body, 0, 0), 0) << "plain http itself is still allowed";
    mTransport.SetTrustedCertificate(1, "");
}

// The user's proxy: used with its credentials when active, not at all when inactive (whatever the environment
// names), and the environment's own when active without a host.
TEST_F(CurlWebTransport, TransfersGoThroughTheUsersProxy) {
    cLoopbackWebServer origin([](const std::string&) { return HttpAnswer(200, "from the origin"); });
    cLoopbackWebServer proxy([](const std::string& request) {
        // A proxy that asks for credentials before it forwards anything.
        if (HeaderOf(request, "Proxy-Authorization").empty())
            return HttpAnswer(407, "", "Proxy-Authenticate: Basic realm=\"loopback\"\r\n");
        return HttpAnswer(200, "from the proxy");
    });
    ASSERT_TRUE(origin.IsRunning() && proxy.IsRunning());
    cScopedEnv environmentProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str());

    cProxyWeb& settings = *GetProxyWeb();
    std::string body;
    EXPECT_EQ(Fetch(origin.Address("/direct"), &body), 0);
    EXPECT_EQ(body, "from the origin") << "inactive: no proxy, not even the environment's";
    EXPECT_TRUE(proxy.Requests().empty());

    settings.ToggleActive();
    settings.SetHost(u"127.0.0.1");
    settings.SetPort(proxy.Port());
    settings.SetScheme(10);
    settings.SetUser(u"artist");
    settings.SetPassword(u"pa:ss w");
    settings.ToggleAuth(10); // Basic allowed
    EXPECT_EQ(Fetch("http://update.invalid/changelog", &body), 0);
    EXPECT_EQ(body, "from the proxy");
    std::vector<std::string> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u) << "asked, then answered with the credentials";
    EXPECT_EQ(requests[1].rfind("GET http://update.invalid/changelog HTTP/1.1\r\n", 0), 0u) << requests[1];
    // Encoded on the way in, so that a ':' in the password stays part of it: "artist:pa:ss w" arrives.
    EXPECT_EQ(HeaderOf(requests[1], "Proxy-Authorization"), "Basic YXJ0aXN0OnBhOnNzIHc=");

    settings.ToggleAuth(10); // the default set again: Basic is not allowed, so no credentials go in the clear
    EXPECT_EQ(Fetch("http://update.invalid/changelog"), kWebStatusRefused | 407);
    EXPECT_TRUE(HeaderOf(proxy.Requests().back(), "Proxy-Authorization").empty());

    settings.SetHost(u"");
    EXPECT_EQ(Fetch(origin.Address("/by-environment")), kWebStatusRefused | 407)
        << "active without a host: the environment's proxy, and no credentials";
    EXPECT_EQ(proxy.Requests().back().rfind("GET " + origin.Address("/by-environment") + " HTTP/1.1\r\n", 0), 0u)
        << proxy.Requests().back();
    requests = origin.Requests();
    ASSERT_EQ(requests.size(), 1u) << "only the direct request reached the origin";
}

// HTTPS through the user's proxy: the proxy is asked for a tunnel to the host, and the certificate that comes back
// through it is verified like one from a direct connection.
TEST_F(CurlWebTransport, HttpsGoesThroughTheProxysTunnelAndIsVerifiedInIt) {
    cTempFolder folder;
    const std::string certificate = folder.Path() + "/root.pem", key = folder.Path() + "/root.key";
    if (!nWebTesting::MakeSelfSignedRoot(certificate, key, "Loopback Root"))
        GTEST_SKIP() << "openssl cannot make a certificate here";
    cLoopbackWebServer proxy(
        [](const std::string& request) {
            return request.rfind("CONNECT ", 0) == 0 ? std::string(nWebTesting::kTunnel)
                                                     : HttpAnswer(200, "through the tunnel");
        },
        certificate, key, true);
    ASSERT_TRUE(proxy.IsRunning());
    cProxyWeb& settings = *GetProxyWeb();
    settings.ToggleActive();
    settings.SetHost(u"127.0.0.1");
    settings.SetPort(proxy.Port());

    EXPECT_EQ(Fetch("https://localhost:8443/changelog", nullptr, 0, 1), kWebTransferFailed | 60);
    EXPECT_EQ(proxy.RefusedHandshakesOnceAtLeast(1), 1);
    mTransport.SetTrustedCertificate(1, ReadWhole(certificate));
    std::string body;
    EXPECT_EQ(Fetch("https://localhost:8443/changelog", &body, 0, 1), 0);
    EXPECT_EQ(body, "through the tunnel");
    const std::vector<std::string> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("CONNECT localhost:8443 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[2].rfind("GET /changelog HTTP/1.1\r\n", 0), 0u) << "the request itself went inside the tunnel";
}

namespace {

// A proxy that only listens: it keeps the first bytes of each connection (answering a SOCKS5 greeting with "no
// authentication", so that the connect request follows), then hangs up.
class cListeningProxy {
public:
    cListeningProxy() {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener >= 0 && bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(mListener, 4) == 0 && getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            mPort = ntohs(address.sin_port);
    }
    ~cListeningProxy() {
        if (mListener >= 0)
            close(mListener);
    }
    int Port() const { return mPort; }

    // Serves one connection on a thread while the transfer runs; what came is returned after it.
    std::string Capture(const std::function<void()>& transfer) {
        std::string bytes;
        std::thread server([&] {
            const int connection = accept(mListener, nullptr, nullptr);
            if (connection < 0)
                return;
            timeval patience{2, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            char chunk[512];
            ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got > 0) {
                bytes.assign(chunk, size_t(got));
                if (chunk[0] == 5 && send(connection, "\x05\x00", 2, MSG_NOSIGNAL) == 2 &&
                    (got = recv(connection, chunk, sizeof chunk, 0)) > 0)
                    bytes.append(chunk, size_t(got));
            }
            close(connection);
        });
        transfer();
        server.join();
        return bytes;
    }

private:
    int mListener = -1;
    int mPort = 0;
};

} // namespace

// Each proxy kind of the preferences is spoken to in its own protocol, and the kinds that leave the name to the proxy
// send the name rather than an address.
TEST_F(CurlWebTransport, EachProxyKindSpeaksItsOwnProtocol) {
    cListeningProxy proxy;
    ASSERT_NE(proxy.Port(), 0);
    cProxyWeb& settings = *GetProxyWeb();
    settings.ToggleActive();
    settings.SetHost(u"127.0.0.1");
    settings.SetPort(proxy.Port());
    const std::string loopback("\x7F\x00\x00\x01", 4);
    struct cCase {
        int32_t scheme;
        std::function<bool(const std::string&)> spoken;
    };
    const cCase cases[] = {
        {10, [](const std::string& b) { return b.rfind("CONNECT localhost:9 HTTP/1.1\r\n", 0) == 0; }},
        {11, [](const std::string& b) { return b.rfind("CONNECT localhost:9 HTTP/1.0\r\n", 0) == 0; }},
        // SOCKS4: version 4, connect, port 9, the address resolved here.
        {12, [&](const std::string& b) { return b.rfind(std::string("\x04\x01\x00\x09", 4) + loopback, 0) == 0; }},
        // SOCKS4a: the address 0.0.0.x, and the name after the user.
        {13,
         [](const std::string& b) {
             return b.rfind(std::string("\x04\x01\x00\x09\x00\x00\x00", 7), 0) == 0 &&
                    b.find(std::string("localhost\0", 10)) != std::string::npos;
         }},
        // SOCKS5: the greeting, then a connect request to an IPv4 address (type 1) ...
        {14,
         [&](const std::string& b) {
             return b[0] == 5 && b.find(std::string("\x05\x01\x00\x01", 4)) != std::string::npos;
         }},
        // ... or to the name (type 3, its length, its bytes) that the proxy resolves.
        {15,
         [](const std::string& b) {
             return b[0] == 5 && b.find(std::string("\x05\x01\x00\x03\x09localhost", 14)) != std::string::npos;
         }},
    };
    for (const cCase& c : cases) {
        settings.SetScheme(c.scheme);
        int32_t result = 0;
        const std::string spoken = proxy.Capture([&] { result = Fetch("https://localhost:9/changelog"); });
        EXPECT_TRUE(!spoken.empty() && c.spoken(spoken)) << c.scheme << ": " << spoken;
        EXPECT_NE(result, 0) << c.scheme;
    }
}
