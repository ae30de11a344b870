#pragma once
// Test support: a private Xvfb server for tests that need an X display. The server picks a free display number
// itself (-displayfd) and is ended when the object goes. Start() is false when Xvfb is not installed or does not
// come up; tests then skip.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

class cXvfbServer {
public:
    cXvfbServer() = default;
    ~cXvfbServer() { Stop(); }
    cXvfbServer(const cXvfbServer&) = delete;
    cXvfbServer& operator=(const cXvfbServer&) = delete;

    // Starts "Xvfb -screen 0 <screen>" (width x height x depth) and waits up to `timeoutMs` for it to be ready.
    bool Start(const std::string& screen = "1280x1024x24", int timeoutMs = 30000) {
        Stop();
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        // The write end goes to Xvfb as descriptor 3, where it writes the display number when ready.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                              screen, "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int result = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (result != 0) {
            mPid = 0;
            close(pipeFds[0]);
            return false;
        }
        std::string number;
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (elapsed >= timeoutMs)
                break;
            pollfd descriptor{pipeFds[0], POLLIN, 0};
            if (poll(&descriptor, 1, int(timeoutMs - elapsed)) <= 0)
                continue;
            char c = 0;
            const ssize_t got = read(pipeFds[0], &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        close(pipeFds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            Stop();
            return false;
        }
        mName = ":" + number;
        return true;
    }

    void Stop() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            int status = 0;
            while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        mPid = 0;
        mName.clear();
    }

    bool IsRunning() const { return mPid > 0; }
    // The server's process, 0 when not running.
    pid_t Pid() const { return mPid; }
    // The display name (":N"), empty when not running.
    const std::string& DisplayName() const { return mName; }

private:
    pid_t mPid = 0;
    std::string mName;
};
