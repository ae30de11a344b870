#pragma once
// Two share peers for the tests of the share-services panel and the share services in the running program: a
// second host (a process that holds a network namespace of its own, joined to the test's namespace by a veth link)
// for a second program to run in, the per-user registry file that names a program's share user, and a fixture that
// runs two programs on two X servers and drives either with XTest.
#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "platform/testing/private_network.h"

namespace nSharePanelPeers {

// A process that only holds a network namespace of its own for a second program, with the far end `link` of the
// test's veth link in it at `address` (a.b.c.d/prefix); it goes when the object does.
class cSecondHost {
public:
    cSecondHost(const std::string& link, const std::string& address) {
        int ready[2];
        int linked[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(linked, O_CLOEXEC) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            char c = 0;
            const bool made = unshare(CLONE_NEWNET) == 0 && nPrivateNetwork::SetInterfaceUp("lo");
            (void)!write(ready[1], made ? "r" : "x", 1);
            if (!made || read(linked[0], &c, 1) != 1 || !nPrivateNetwork::ConfigureLink(link, address))
                _exit(1);
            (void)!write(ready[1], "u", 1);
            for (;;)
                pause();
        }
        char c = 0;
        if (mPid < 0 || read(ready[0], &c, 1) != 1 || c != 'r')
            return;
        if (!nPrivateNetwork::RunIp({"link", "set", link, "netns", std::to_string(mPid)}))
            return;
        (void)!write(linked[1], "l", 1);
        mUp = read(ready[0], &c, 1) == 1 && c == 'u';
        close(ready[0]);
        close(ready[1]);
        close(linked[0]);
        close(linked[1]);
    }
    ~cSecondHost() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
    }
    cSecondHost(const cSecondHost&) = delete;
    cSecondHost& operator=(const cSecondHost&) = delete;

    bool IsUp() const { return mUp; }
    // The namespace to run a program in.
    std::string NetworkNamespace() const { return "/proc/" + std::to_string(mPid) + "/ns/net"; }

private:
    pid_t mPid = -1;
    bool mUp = false;
};

// The per-user registry file with the share user's name in it, before the program's first start.
inline bool WriteUserName(const std::string& configHome, const std::string& name) {
    std::filesystem::create_directories(configHome + "/corvana");
    cConfigFile registry(cFilePath(MultiByteToWString((configHome + "/corvana/registry.ini").c_str(), 1)));
    registry.SetString(u"Software\\Corvana Ateliers\\crv-studio-11", u"CurrentUserName",
                       MultiByteToWString(name.c_str(), 1));
    return registry.SaveIfModified() == 0;
}

// Two programs, each on an X server of its own: the first one LaunchFirst starts, and a second one that
// LaunchSecond starts (in another network namespace when given). The fixture's pointer, keys and pictures go to one
// of them at a time; SwapPrograms turns them to the other. The two servers are started once for all the tests of a
// process, by StartServers, before the process moves into a network namespace of its own: so they choose their
// display numbers beside every other server of the machine, and the programs reach them through their socket files
// from any namespace.
class cTwoProgramsTest : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    void TearDown() override {
        if (mOtherPeer != nullptr)
            XCloseDisplay(mOtherPeer);
        mOtherPeer = nullptr;
        nXvfbProgramTest::cXvfbProgramTest::TearDown();
    }

    // Whether both servers run (started on the first call).
    static bool StartServers() {
        static const bool started = Servers()[0].Start("1280x1024x24") && Servers()[1].Start("1280x1024x24");
        return started;
    }

    // The first program, on the first server, with the test's own settings; the fixture talks to it.
    void LaunchFirst(std::unique_ptr<nProgramRunTest::cProgramRun>* run) {
        if (!StartServers())
            GTEST_SKIP() << "Xvfb is not available";
        *run = Start({mProgram}, DisplayEnvironment(Servers()[0].DisplayName()));
        mProgramPid = (*run)->Pid();
        mPeer = XOpenDisplay(Servers()[0].DisplayName().c_str());
        ASSERT_NE(mPeer, nullptr);
    }

    // The second program with the arguments and the configuration folder `configHome`, started through nsenter in
    // `networkNamespace` when that is not empty, on the second server; the fixture keeps talking to the first one.
    void LaunchSecond(std::unique_ptr<nProgramRunTest::cProgramRun>* run, const std::string& configHome,
                      const std::string& networkNamespace, const std::vector<std::string>& arguments = {}) {
        if (!StartServers())
            GTEST_SKIP() << "Xvfb is not available";
        const std::string temp = configHome + "-tmp";
        const std::string runtime = configHome + "-runtime";
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::vector<std::string> environment = Environment(configHome, temp);
        environment.erase(std::remove(environment.begin(), environment.end(), std::string("CORVANA_HEADLESS=1")),
                          environment.end());
        for (std::string& entry : environment)
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
                entry = "XDG_RUNTIME_DIR=" + runtime;
        environment.push_back("DISPLAY=" + Servers()[1].DisplayName());
        std::vector<std::string> command = {mProgram};
        if (!networkNamespace.empty())
            command = {"/usr/bin/nsenter", "--net=" + networkNamespace, mProgram};
        command.insert(command.end(), arguments.begin(), arguments.end());
        *run = Start(command, environment);
        mOtherPid = (*run)->Pid();
        mOtherPeer = XOpenDisplay(Servers()[1].DisplayName().c_str());
        ASSERT_NE(mOtherPeer, nullptr);
    }

    // The fixture's input and pictures go to the other program from now on.
    void SwapPrograms() {
        std::swap(mPeer, mOtherPeer);
        std::swap(mWindow, mOtherWindow);
        std::swap(mProgramPid, mOtherPid);
    }

    Display* mOtherPeer = nullptr;
    ::Window mOtherWindow = 0;
    pid_t mOtherPid = 0;

private:
    static cXvfbServer* Servers() {
        static cXvfbServer servers[2];
        return servers;
    }
};

} // namespace nSharePanelPeers
