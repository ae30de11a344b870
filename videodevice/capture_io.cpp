/*
 * Turns the capture calls into Linux system calls on V4L2 nodes, and decides which cCaptureIO the
 * rest of the program gets. CurrentCaptureIO and SetCaptureIO share one choice record behind a
 * mutex: an installed object wins, then the fake built from the environment, then the system
 * object. The lock covers only the choice, not later calls on the returned object.
 */
#include "videodevice/capture_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>

#include "videodevice/fake_capture_io.h"

namespace {

class cSystemCaptureIO : public cCaptureIO {
public:
    std::vector<std::string> ListDevices() override {
        std::vector<std::pair<int, std::string>> found;
        if (DIR* dir = opendir("/dev")) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                // The size test drops a bare "video", which has no number to parse.
                if (name.size() <= 5 || name.compare(0, 5, "video") != 0)
                    continue;
                int number = 0;
                // The whole rest of the name must parse, so "video2" passes and "video2x" does
                // not. The number is kept beside the path so that 2 sorts before 10.
                auto [end, error] = std::from_chars(name.data() + 5, name.data() + name.size(), number);
                if (error == std::errc() && end == name.data() + name.size())
                    found.emplace_back(number, "/dev/" + name);
            }
            closedir(dir);
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (auto& [number, path] : found)
            paths.push_back(path);
        return paths;
    }
    int Open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }
    void Close(int fd) override {
        if (fd >= 0)
            ::close(fd);
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        int result;
        // A signal can interrupt the call, so it is repeated and callers never see EINTR.
        do
            result = ::ioctl(fd, request, argument);
        while (result == -1 && errno == EINTR);
        return result;
    }
    void* Map(int fd, size_t length, int64_t offset) override {
        void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(offset));
        return address == MAP_FAILED ? nullptr : address;
    }
    void Unmap(void* address, size_t length) override {
        if (address != nullptr)
            ::munmap(address, length);
    }
    long Write(int fd, const void* data, size_t length) override {
        ssize_t result;
        do
            result = ::write(fd, data, length);
        while (result == -1 && errno == EINTR);
        return long(result);
    }
    int WaitForFrame(int fd, int timeoutMs) override {
        pollfd entry{fd, POLLIN, 0};
        const int result = ::poll(&entry, 1, timeoutMs);
        // An interrupted wait is reported like a time-out, not as a failure.
        if (result < 0)
            return errno == EINTR ? 0 : -1;
        if (result == 0)
            return 0;
        // The error flags win even when POLLIN is set as well.
        return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? -1 : 1;
    }
};

struct cCaptureIOChoice {
    std::mutex lock;
    cCaptureIO* installed = nullptr;
    bool environmentRead = false;
    std::unique_ptr<cFakeCaptureIO> fromEnvironment;
};

cCaptureIOChoice& Choice() {
    static cCaptureIOChoice choice;
    return choice;
}

} // namespace

cCaptureIO& SystemCaptureIO() {
    static cSystemCaptureIO io;
    return io;
}

cCaptureIO& CurrentCaptureIO() {
    cCaptureIOChoice& choice = Choice();
    std::lock_guard guard(choice.lock);
    if (choice.installed != nullptr)
        return *choice.installed;
    // Read at most once, on the first call that finds nothing installed. A null result is
    // remembered too, so changing the variable later has no effect.
    if (!choice.environmentRead) {
        choice.environmentRead = true;
        choice.fromEnvironment = FakeCaptureIOFromEnvironment();
    }
    if (choice.fromEnvironment != nullptr)
        return *choice.fromEnvironment;
    return SystemCaptureIO();
}

void SetCaptureIO(cCaptureIO* io) {
    cCaptureIOChoice& choice = Choice();
    std::lock_guard guard(choice.lock);
    choice.installed = io;
}
