/*
 * Wraps the POSIX calls for opening, creating, reading, writing, seeking, flushing and closing
 * files. The functions keep no state of their own: the caller owns the descriptor it gets and
 * passes it back in until CloseDescriptor. Reads, writes and seeks share the descriptor's file
 * position, so their order matters. Failures come back as -1, false or null.
 */
#include "platform/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nPlatform {

int OpenFileDescriptor(const char* path, eFileOpen how) {
    if (path == nullptr) {
        return -1;
    }
    int flags = O_CLOEXEC;
    switch (how) {
    case eFileOpen::kRead:
        flags |= O_RDONLY;
        break;
    case eFileOpen::kWrite:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case eFileOpen::kReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    // A folder opens for reading on Linux; as a file it is refused.
    struct stat status;
    // Only kRead needs this check, because open itself refuses a folder when write access is asked
    // for.
    if (fd >= 0 && how == eFileOpen::kRead && (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode))) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    return fd;
}

FILE* OpenFileStream(const char* path, eFileOpen how) {
    int fd = OpenFileDescriptor(path, how);
    if (fd < 0) {
        return nullptr;
    }
    // Both writing kinds were opened with O_RDWR, which "r+b" matches; any truncation has already
    // happened in OpenFileDescriptor.
    FILE* stream = ::fdopen(fd, how == eFileOpen::kRead ? "rb" : "r+b");
    // On success the stream owns the descriptor and fclose releases it; on failure it is still
    // open and would leak.
    if (stream == nullptr) {
        ::close(fd);
    }
    return stream;
}

bool CreateUniqueFolder(const char* parent, std::string& path) {
    if (parent == nullptr) {
        return false;
    }
    std::string name(parent);
    if (name.empty() || name.back() != '/') {
        name += '/';
    }
    name += ".tmpXXXXXX";
    // mkdtemp replaces the six X in place, so it works on a local copy and path stays untouched on
    // failure.
    if (::mkdtemp(name.data()) == nullptr) {
        return false;
    }
    path = name;
    return true;
}

int CreateUniqueFile(const char* folder, std::string& path) {
    if (folder == nullptr) {
        return -1;
    }
    std::string name(folder);
    if (name.empty() || name.back() != '/') {
        name += '/';
    }
    name += ".tmpXXXXXX";
    // Passing O_CLOEXEC at creation leaves no moment in which a child program started by another
    // thread could inherit the descriptor.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        path = name;
    }
    return fd;
}

int64_t ReadDescriptor(int fd, void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes that already arrived are reported in place of the error, so a short count can
            // mean an error as well as the end of the file.
            return done > 0 ? int64_t(done) : -1;
        }
        if (n == 0) {
            break;
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t WriteDescriptor(int fd, const void* buffer, size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? int64_t(done) : -1;
        }
        if (n == 0) {
            break; // the device takes nothing more: report the short count
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t SeekDescriptor(int fd, int64_t offset, int origin) {
    int whence;
    // The callers' numbers are mapped explicitly; an unknown origin fails before the position is
    // touched.
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    off_t result = ::lseek(fd, off_t(offset), whence);
    return result < 0 ? -1 : int64_t(result);
}

int64_t DescriptorSize(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return -1;
    }
    return int64_t(status.st_size);
}

bool SyncDescriptor(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SyncFolder(const char* path) {
    if (path == nullptr) {
        return false;
    }
    // O_DIRECTORY makes open fail on a plain file, so only folders get flushed here.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = SyncDescriptor(fd);
    ::close(fd);
    return synced;
}

// Calling close again after EINTR could close a descriptor that another thread has just been given
// under the same number.
bool CloseDescriptor(int fd) {
    // close is not restarted after EINTR: the descriptor is released either way on Linux.
    return ::close(fd) == 0 || errno == EINTR;
}

} // namespace nPlatform
