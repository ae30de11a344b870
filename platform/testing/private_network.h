#pragma once
// Test support for code that opens real sockets on fixed ports: the test process moves into a network namespace of
// its own (nothing else on the machine sees its ports or its broadcasts), and two such namespaces can be joined by
// a veth pair, like two hosts on one network. Needs the right to make network namespaces: root, or unprivileged user
// namespaces; without it the calls answer false and the test skips.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace nPrivateNetwork {

inline bool WriteWholeFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written;
}

// Sets the interface up (the loopback of a new namespace starts down).
inline bool SetInterfaceUp(const char* name) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request;
    std::memset(&request, 0, sizeof(request));
    std::snprintf(request.ifr_name, sizeof(request.ifr_name), "%s", name);
    bool done = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (done) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        done = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    close(fd);
    return done;
}

// Moves the calling process into a new network namespace with its loopback up. Without root, a user namespace is
// made first (the process must have one thread then), mapping the user to root inside it.
inline bool EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            return false;
        }
        WriteWholeFile("/proc/self/setgroups", "deny");
        if (!WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return SetInterfaceUp("lo");
}

// The ip tool of iproute2, or empty when it is not installed.
inline std::string IpTool() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

// Runs the ip tool with the arguments (no shell); true when it exits with 0.
inline bool RunIp(const std::vector<std::string>& arguments) {
    const std::string tool = IpTool();
    if (tool.empty()) {
        return false;
    }
    std::vector<std::string> words{tool};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the namespace of the caller: gives `name` the address (a.b.c.d/prefix), sets it up and routes everything,
// the limited broadcast included, through it.
inline bool ConfigureLink(const std::string& name, const std::string& addressWithPrefix) {
    return RunIp({"addr", "add", addressWithPrefix, "dev", name}) && RunIp({"link", "set", name, "up"}) &&
           RunIp({"route", "add", "default", "dev", name});
}

} // namespace nPrivateNetwork
