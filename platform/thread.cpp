/*
 * Wraps pthreads, kernel thread ids and an eventfd. CreateThread passes the function and its
 * argument to ThreadEntry in a heap block and fills a handle, which JoinThread or DetachThread
 * then uses up and clears, so a second call on it does nothing. SleepUntilWoken polls the
 * descriptor that SignalWakeDescriptor makes readable, and without one falls back to
 * SleepMilliseconds.
 */
#include "platform/thread.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <type_traits>

namespace nPlatform {

// The header does without pthread.h, so a differing pthread_t has to stop the build here.
static_assert(std::is_same_v<pthread_t, unsigned long>, "cThreadHandle stores a pthread_t as unsigned long");

namespace {

struct cThreadStart {
    tThreadFunction function;
    void* argument;
};

void* ThreadEntry(void* start) {
    // Copied and freed before the call, so the block is released even if the function never
    // returns.
    cThreadStart call = *static_cast<cThreadStart*>(start);
    delete static_cast<cThreadStart*>(start);
    call.function(call.argument);
    return nullptr;
}

// Length of the longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
size_t Utf8Prefix(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return text.size();
    // text[length] is the first byte left out. While it is a continuation byte the cut splits a
    // character, so a two-byte character at 14 and 15 moves a cut at 15 back to 14.
    size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

} // namespace

bool CreateThread(tThreadFunction function, void* argument, cThreadHandle& handle) {
    handle = cThreadHandle();
    cThreadStart* start = new (std::nothrow) cThreadStart{function, argument};
    if (!start)
        return false;
    pthread_t thread;
    // After a success the block belongs to the new thread, which may have freed it already; only a
    // failure deletes it here.
    if (pthread_create(&thread, nullptr, ThreadEntry, start) != 0) {
        delete start;
        return false;
    }
    handle.native = thread;
    handle.valid = true;
    return true;
}

void JoinThread(cThreadHandle& handle) {
    if (!handle.valid)
        return;
    pthread_join(pthread_t(handle.native), nullptr);
    handle = cThreadHandle();
}

void DetachThread(cThreadHandle& handle) {
    if (!handle.valid)
        return;
    pthread_detach(pthread_t(handle.native));
    handle = cThreadHandle();
}

std::string ShortThreadName(std::string_view name) {
    const size_t limit = 15;
    if (name.size() <= limit)
        return std::string(name);
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits < name.size() && digits > 0 && name[digits - 1] == ' ') {
        // For "cParallelThread 12" digits is 16 and tail 3, so the head keeps 12 bytes and the
        // result has 15. A tail of 15 or more leaves no room for a head and takes the plain cut
        // below.
        size_t tail = name.size() - (digits - 1); // the blank and the digits
        if (tail < limit) {
            std::string_view head = name.substr(0, digits - 1);
            std::string result(head.substr(0, Utf8Prefix(head, limit - tail)));
            result.append(name.substr(digits - 1));
            return result;
        }
    }
    return std::string(name.substr(0, Utf8Prefix(name, limit)));
}

void SetCurrentThreadName(std::string_view name) {
    pthread_setname_np(pthread_self(), ShortThreadName(name).c_str());
}

int32_t GetCurrentThreadId() {
    return int32_t(syscall(SYS_gettid));
}

void SetThreadPriority(int32_t threadId, int32_t priority) {
    static const int niceValues[] = {10, 5, 0, -5, -10}; // priority -2 .. 2
    // The clamp keeps the index inside the table: priority 1 gives index 3, nice value -5.
    int value = niceValues[std::clamp(priority, -2, 2) + 2];
    setpriority(PRIO_PROCESS, id_t(threadId), value);
}

int CreateWakeDescriptor() {
    return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void SignalWakeDescriptor(int descriptor) {
    if (descriptor < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never reached: it only counts requests) or a signal leaves it readable all the same.
    (void)!write(descriptor, &one, sizeof(one));
}

void CloseWakeDescriptor(int descriptor) {
    if (descriptor >= 0)
        close(descriptor);
}

// The descriptor is polled but not read, so after one signal every later call returns at once.
void SleepUntilWoken(int descriptor, int64_t milliseconds) {
    if (descriptor < 0) {
        SleepMilliseconds(milliseconds);
        return;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t spent = int64_t(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        // Counted from the fixed start, so interruptions don't lengthen the wait. The lower bound
        // matters because poll takes a negative timeout as endless.
        const int64_t left = std::clamp<int64_t>(milliseconds - spent, 0, INT32_MAX);
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = poll(&entry, 1, int(left));
        if (ready < 0 && errno == EINTR && left > 0)
            continue;
        return;
    }
}

void SleepMilliseconds(int64_t milliseconds) {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec remaining;
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    remaining.tv_sec = time_t(milliseconds / 1000);
    remaining.tv_nsec = long(milliseconds % 1000) * 1000000;
    // A signal handler may cut the sleep short; sleep the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void YieldThread() {
    sched_yield();
}

} // namespace nPlatform
