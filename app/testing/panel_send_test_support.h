#pragma once
// Test support for two programs on two hosts: the test's own network namespace with a veth link, a process that holds
// a network namespace of its own with the far end of that link in it (the second host, where a second program runs
// through nsenter), and the share user name a program announces, written before its first start.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "platform/testing/private_network.h"

namespace nPanelSendTest {

// Moves the test process into a network namespace of its own with one end (`near`, given the address) of a new veth
// pair; the other end (`far`) waits there for a cPeerHost to take it. False when either cannot be made.
inline bool EnterNetworkWithLink(const std::string& near, const std::string& far, const std::string& addressWithPrefix) {
    return nPrivateNetwork::EnterPrivateNetwork() &&
           nPrivateNetwork::RunIp({"link", "add", near, "type", "veth", "peer", "name", far}) &&
           nPrivateNetwork::RunIp({"link", "set", far, "up"}) && nPrivateNetwork::ConfigureLink(near, addressWithPrefix);
}

class cPeerHost {
public:
    // The link (made by the test in its own namespace) moves into the host's namespace and gets the address there.
    cPeerHost(const std::string& link, const std::string& addressWithPrefix) {
        int ready[2];
        int linked[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(linked, O_CLOEXEC) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            char c = 0;
            const bool made = unshare(CLONE_NEWNET) == 0 && nPrivateNetwork::SetInterfaceUp("lo");
            (void)!write(ready[1], made ? "r" : "x", 1);
            if (!made || read(linked[0], &c, 1) != 1 || !nPrivateNetwork::ConfigureLink(link, addressWithPrefix))
                _exit(1);
            (void)!write(ready[1], "u", 1);
            for (;;)
                pause();
        }
        char c = 0;
        if (mPid > 0 && read(ready[0], &c, 1) == 1 && c == 'r' &&
            nPrivateNetwork::RunIp({"link", "set", link, "netns", std::to_string(mPid)})) {
            (void)!write(linked[1], "l", 1);
            mUp = read(ready[0], &c, 1) == 1 && c == 'u';
        }
        for (const int fd : {ready[0], ready[1], linked[0], linked[1]})
            close(fd);
    }
    ~cPeerHost() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
    }
    cPeerHost(const cPeerHost&) = delete;
    cPeerHost& operator=(const cPeerHost&) = delete;

    bool IsUp() const { return mUp; }
    // What nsenter takes to run a program on this host.
    std::string NetworkOption() const { return "--net=/proc/" + std::to_string(mPid) + "/ns/net"; }

private:
    pid_t mPid = -1;
    bool mUp = false;
};

// The per-user registry file under configHome with the share user's name, before the program's first start.
inline bool WriteShareUserName(const std::string& configHome, const char16_t* name) {
    std::filesystem::create_directories(configHome + "/corvana");
    cConfigFile registry(cFilePath(MultiByteToWString((configHome + "/corvana/registry.ini").c_str(), 1)));
    registry.SetString(u"Software\\Corvana Ateliers\\crv-studio-11", u"CurrentUserName", cWString(name));
    return registry.SaveIfModified() == 0;
}

} // namespace nPanelSendTest
