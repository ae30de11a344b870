#include "platform/display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/ascii_text.h"
#include "platform/display_headless.h"

extern char** environ;

namespace nPlatform {

cDisplayRect IntersectRects(const cDisplayRect& a, const cDisplayRect& b) {
    // 64-bit edges, so rectangles near the int32 limits do not overflow.
    const int64_t left = std::max<int64_t>(a.left, b.left);
    const int64_t top = std::max<int64_t>(a.top, b.top);
    const int64_t right = std::min<int64_t>(int64_t(a.left) + a.width, int64_t(b.left) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.top) + a.height, int64_t(b.top) + b.height);
    if (a.IsEmpty() || b.IsEmpty() || right <= left || bottom <= top)
        return {};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

cMonitorInfo PrimaryMonitor(const std::vector<cMonitorInfo>& monitors) {
    for (const cMonitorInfo& monitor : monitors)
        if (monitor.primary)
            return monitor;
    if (!monitors.empty())
        return monitors.front();
    cMonitorInfo fallback;
    fallback.area = {0, 0, 1024, 768};
    fallback.workArea = fallback.area;
    fallback.primary = true;
    return fallback;
}

cDisplayRect VirtualScreen(const std::vector<cMonitorInfo>& monitors) {
    if (monitors.empty())
        return PrimaryMonitor(monitors).area;
    int64_t left = monitors.front().area.left, top = monitors.front().area.top;
    int64_t right = left + monitors.front().area.width, bottom = top + monitors.front().area.height;
    for (const cMonitorInfo& monitor : monitors) {
        left = std::min<int64_t>(left, monitor.area.left);
        top = std::min<int64_t>(top, monitor.area.top);
        right = std::max<int64_t>(right, int64_t(monitor.area.left) + monitor.area.width);
        bottom = std::max<int64_t>(bottom, int64_t(monitor.area.top) + monitor.area.height);
    }
    return {int32_t(left), int32_t(top), int32_t(std::min<int64_t>(right - left, INT32_MAX)),
            int32_t(std::min<int64_t>(bottom - top, INT32_MAX))};
}

namespace {

bool HeadlessRequested() {
    const char* value = std::getenv(kHeadlessEnvironmentName);
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace

bool IsDisplayRequested(const char* displayName) {
    if (displayName != nullptr)
        return true;
    const char* value = std::getenv("DISPLAY");
    return value != nullptr && *value != '\0';
}

std::unique_ptr<cDisplayBackend> CreateDisplay(int32_t choice, const char* displayName) {
    if (choice == kDisplayHeadless || (choice == kDisplayAuto && HeadlessRequested()))
        return std::make_unique<cHeadlessDisplay>();
    // A display that was asked for and does not open is an error: running on an invisible screen instead would
    // leave the user with a program they cannot see.
    if (choice == kDisplayAuto && !IsDisplayRequested(displayName))
        return std::make_unique<cHeadlessDisplay>();
    return CreateX11Display(displayName);
}

bool IsWebAddress(const std::string& address) {
    size_t prefix = 0;
    if (StartsWithNoCase(address, "http://"))
        prefix = 7;
    else if (StartsWithNoCase(address, "https://"))
        prefix = 8;
    if (prefix == 0 || address.size() == prefix)
        return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace {

// Starts "xdg-open" with the one argument (found on PATH, started with an argument list: no shell ever sees it).
// The child is reaped in the background. True when it started.
bool SpawnXdgOpen(const std::string& argument) {
    // The child starts with the default signal dispositions and no blocked signals, whatever this process set.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string copy = argument;
    char* argv[] = {program.data(), copy.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return false;
    // xdg-open hands the argument to the associated program and ends; reap it without holding up the caller.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool LaunchWebAddress(const std::string& address) {
    return IsWebAddress(address) && SpawnXdgOpen(address);
}

bool IsLocalDocument(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    // A file anyone may execute is a program, not a document: the associated "program" could be the file itself.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0;
}

bool LaunchDocument(const std::string& path) {
    return IsLocalDocument(path) && SpawnXdgOpen(path);
}

bool LaunchAssociatedProgram(const std::string& text) {
    return IsWebAddress(text) ? LaunchWebAddress(text) : LaunchDocument(text);
}

} // namespace nPlatform
