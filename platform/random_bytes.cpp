/*
 * Fills a buffer with kernel random bytes, through getrandom first and by reading /dev/urandom
 * when that fails; the second attempt starts again at the first byte and overwrites whatever the
 * first one wrote.
 */
#include "platform/random_bytes.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace nPlatform {

namespace {

bool FillFromGetrandom(uint8_t* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // One call may deliver fewer bytes than asked, so the loop goes on from where it stopped.
        done += static_cast<size_t>(got);
    }
    return true;
}

bool FillFromDevice(uint8_t* out, size_t size) {
    int fd;
    do {
        fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file counts as failure too, since no further read would fill the rest.
        if (got <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(got);
    }
    close(fd);
    return true;
}

} // namespace

bool FillRandomBytes(void* buffer, size_t size) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    return FillFromGetrandom(out, size) || FillFromDevice(out, size);
}

} // namespace nPlatform
