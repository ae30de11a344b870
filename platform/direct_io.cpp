/*
 * Wraps the Linux file calls so that a cache bypass is used where the file system takes it and
 * dropped where it does not. OpenUnbuffered and CreateUnnamedFile give a descriptor together with
 * its direct flag; ReadAt and WriteAt use that flag and may clear it. The caller therefore keeps
 * one flag with each descriptor and passes the same variable to every transfer. Two process-wide
 * switches let tests force the fallbacks.
 */
#include "platform/direct_io.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nPlatform {

namespace {

// Relaxed order is enough for both switches, as no other data is published through them.
std::atomic<bool> gDirectRefused{false};
std::atomic<bool> gUnnamedRefused{false};

// Turns the cache bypass on for an open descriptor; false when the file system refuses it (it answers EINVAL).
bool EnableDirect(int fd) {
    if (gDirectRefused.load(std::memory_order_relaxed)) {
        return false;
    }
    // The present flags are read first because F_SETFL replaces the whole set.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

void DisableDirect(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
    }
}

// After a failed transfer: true when it is to be tried again, because it was interrupted or because the file system
// refused the bypass for its alignment (the bypass is then turned off for the descriptor).
bool RetryAfterFailure(int fd, bool& direct) {
    // Looks at errno, so it must run directly after the failed call. The bypass is dropped at most
    // once: a second EINVAL finds direct false and ends the transfer with an error.
    if (errno == EINTR) {
        return true;
    }
    if (errno == EINVAL && direct) {
        DisableDirect(fd);
        direct = false;
        return true;
    }
    return false;
}

int OpenRestarting(const char* path, int flags, mode_t permissions) {
    int fd;
    do {
        fd = ::open(path, flags, permissions);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void* AllocatePages(size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return memory == MAP_FAILED ? nullptr : memory;
}

void FreePages(void* memory, size_t bytes) {
    if (memory != nullptr && bytes > 0) {
        ::munmap(memory, bytes);
    }
}

int OpenUnbuffered(const char* path, eUnbufferedOpen how, bool& direct) {
    direct = false;
    if (path == nullptr) {
        return -1;
    }
    const int flags = how == eUnbufferedOpen::kRead ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int fd = OpenRestarting(path, flags, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    // Opening a folder read-only succeeds on Linux, so the kind of file is checked here.
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    // Asked for after opening, because open with O_DIRECT would fail outright on a file system
    // that refuses it.
    direct = EnableDirect(fd);
    return fd;
}

int CreateUnnamedFile(const char* folder, const char* prefix, bool& direct) {
    direct = false;
    if (folder == nullptr || folder[0] == '\0') {
        return -1;
    }
    int fd = gUnnamedRefused.load(std::memory_order_relaxed)
                 ? -1
                 : OpenRestarting(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The file system has no unnamed files: a unique name, removed as soon as the file is open.
        std::string name(folder);
        // Folder "/scratch" and prefix "tmp" give "/scratch/tmpXXXXXX"; without the slash the file
        // would land beside the folder.
        if (name.back() != '/') {
            name += '/';
        }
        name += prefix != nullptr ? prefix : "";
        name += "XXXXXX";
        // Writes the characters it chose over the six X in name, which is why unlink below finds
        // the right file.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        if (::unlink(name.c_str()) != 0) {
            ::close(fd);
            return -1;
        }
    }
    direct = EnableDirect(fd);
    return fd;
}

bool RemoveFileName(const char* path) {
    return path != nullptr && ::unlink(path) == 0;
}

// Each pass asks for what is still missing. Reading 8192 bytes from a file of 6000 gives 6000:
// with the bypass the loop stops after the short read, without it the next read returns 0.
int64_t ReadAt(int fd, void* buffer, size_t count, int64_t offset, bool& direct) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (RetryAfterFailure(fd, direct)) {
                continue;
            }
            // Bytes already read are reported in preference to the error.
            return done > 0 ? int64_t(done) : -1;
        }
        if (n == 0) {
            break;
        }
        done += size_t(n);
        // A short unbuffered read means the file ended; asking again from an unaligned offset would be refused.
        if (direct && done < count) {
            break;
        }
    }
    return int64_t(done);
}

// A short write goes on behind the bytes already taken. If that offset is no longer aligned and is
// refused, RetryAfterFailure drops the bypass and the rest is written normally.
int64_t WriteAt(int fd, const void* buffer, size_t count, int64_t offset, bool& direct) {
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, in + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (RetryAfterFailure(fd, direct)) {
                continue;
            }
            return done > 0 ? int64_t(done) : -1;
        }
        // Without this exit, a write that takes nothing would repeat for ever.
        if (n == 0) {
            return done > 0 ? int64_t(done) : -1;
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t FileSystemBlockSize(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_blksize <= 0) {
        return 0;
    }
    return int64_t(status.st_blksize);
}

bool SetFileLength(int fd, int64_t length) {
    if (length < 0) {
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    if (length > int64_t(status.st_size)) {
        int result;
        do {
            // Reserves just the added part: growing from 1000 to 5000 bytes asks for 4000 from
            // offset 1000. Mode 0 also moves the end of the file.
            result = ::fallocate(fd, 0, off_t(status.st_size), off_t(length - int64_t(status.st_size)));
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            return true;
        }
        // Just a missing fallocate leads on to ftruncate. A full disk must fail here, since
        // extending sparsely would hide it.
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            return false;
        }
    }
    int result;
    do {
        // Reached for shrinking, for an equal length, and for growth without reserved space.
        result = ::ftruncate(fd, off_t(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Affects descriptors opened while it is set; one that already has the bypass keeps it.
void SetDirectIORefusedForTesting(bool refused) {
    gDirectRefused.store(refused, std::memory_order_relaxed);
}

void SetUnnamedFilesRefusedForTesting(bool refused) {
    gUnnamedRefused.store(refused, std::memory_order_relaxed);
}

} // namespace nPlatform
