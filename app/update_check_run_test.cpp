// The built program, headless, with its real web transport: the start-up update check goes out through the proxy
// that the configuration set's "ProxyWeb" section names (here a stand-in proxy on the loopback address), and a check
// that fails stays silent: the program goes on and ends normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "network/testing/loopback_web_server.h"

namespace {

using namespace nProgramRunTest;

class UpdateCheckRun : public cProgramRunTest {
protected:
    // The environment of a run with nothing standing in for the web, and no proxy of the machine's.
    std::vector<std::string> RealWebEnvironment() const {
        std::vector<std::string> environment = Environment();
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [](const std::string& variable) {
                                             return variable.rfind("CORVANA_STANDIN_WEB_SERVER=", 0) == 0;
                                         }),
                          environment.end());
        return environment;
    }

    // The configuration set's settings with the proxy section replaced.
    void SetProxySection(const std::string& section) {
        std::string settings = ReadTestFile(ConfigSetFile());
        const size_t start = settings.find("[ProxyWeb]");
        if (start != std::string::npos) {
            const size_t end = settings.find("\n[", start);
            settings.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        }
        if (!settings.empty() && settings.back() != '\n')
            settings += "\n";
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), settings + section));
    }
};

} // namespace

// The proxy opens the tunnel and answers inside it with a certificate of a root the program does not know: the
// program refuses it, says nothing and goes on.
TEST_F(UpdateCheckRun, TheStartUpCheckGoesThroughTheConfiguredProxyAndVerifiesTheServer) {
    const std::string certificate = mBase + "/root.pem", key = mBase + "/root.key";
    if (!nWebTesting::MakeSelfSignedRoot(certificate, key, "Unknown Root"))
        GTEST_SKIP() << "openssl cannot make a certificate here";
    nWebTesting::cLoopbackWebServer proxy([](const std::string&) { return std::string(nWebTesting::kTunnel); },
                                          certificate, key, true);
    ASSERT_TRUE(proxy.IsRunning());
    ASSERT_NO_FATAL_FAILURE(RunOnce()); // makes the configuration set
    ASSERT_NO_FATAL_FAILURE(SetProxySection(
        "[ProxyWeb]\nActive=1\nScheme=10\nHost=127.0.0.1\nPort=" + std::to_string(proxy.Port()) + "\n"));

    auto run = Start({mProgram}, RealWebEnvironment());
    ASSERT_TRUE(WaitFor([&] { return proxy.RefusedHandshakes() > 0; }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    const std::vector<std::string> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u) << "nothing went into a tunnel whose server was refused";
    EXPECT_EQ(requests[0].rfind("CONNECT update.corvana.org:443 HTTP/1.1\r\n", 0), 0u)
        << "the check asks the proxy for a tunnel to the update server: " << requests[0];
    EXPECT_EQ(nWebTesting::HeaderOf(requests[0], "User-Agent").rfind("CRV Studio 11 (", 0), 0u) << requests[0];
    EXPECT_TRUE(nWebTesting::HeaderOf(requests[0], "Proxy-Authorization").empty()) << "no credentials were set";
    EXPECT_EQ(proxy.Handshakes(), 0);
    // The refused check shows nothing and holds nothing up.
    EXPECT_TRUE(run->IsRunning()) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_NE(ReadTestFile(ConfigSetFile()).find("port=" + std::to_string(proxy.Port())), std::string::npos)
        << "the proxy settings are written back at the end: " << ReadTestFile(ConfigSetFile());
}

// A proxy that takes the request and never answers: quitting does not wait for the check.
TEST_F(UpdateCheckRun, ACheckThatHangsDoesNotHoldUpQuitting) {
    nWebTesting::cLoopbackWebServer proxy([](const std::string&) { return std::string(nWebTesting::kHold); });
    ASSERT_TRUE(proxy.IsRunning());
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    ASSERT_NO_FATAL_FAILURE(SetProxySection("[ProxyWeb]\nActive=1\nScheme=10\nHost=127.0.0.1\nPort=" +
                                            std::to_string(proxy.Port()) + "\n"));
    auto run = Start({mProgram}, RealWebEnvironment());
    ASSERT_TRUE(WaitFor([&] { return !proxy.Requests().empty(); }, kPatience)) << run->Err();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20))
        << "the program ended well before the check's 30 seconds";
}
