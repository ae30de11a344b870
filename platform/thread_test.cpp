/*
 * Checks thread names, joining, detaching and priorities by running real threads and asking the
 * system what took effect. A joined thread reports through a cThreadProbe on the test's stack, so
 * the probe must outlive the thread, and its plain fields are read only after JoinThread. The
 * detached thread leaves nothing to join, so it reports through an atomic flag that the test
 * polls.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>

namespace {

TEST(PlatformThread, ShortNamesKeepATrailingNumber) {
    struct cCase {
        const char* name;
        const char* expected;
    };
    // A kept number takes its blank along: " 12" uses 3 of the 15 bytes and leaves 12 for
    // "cParallelThr". In the last case 12 bytes are left too, but "a" and six "é" would need 13,
    // so five stay and the result has 14.
    const cCase cases[] = {
        {"cTimer", "cTimer"},
        {"abcdefghijklmno", "abcdefghijklmno"}, // exactly 15 bytes
        {"cParallelThread 12", "cParallelThr 12"},
        {"cParallelThread 1", "cParallelThre 1"},
        {"cParallelThread12", "cParallelThread"}, // digits without a blank: a plain cut
        {"abcdefghijklmnopq", "abcdefghijklmno"},
        {"x 123456789012345", "x 1234567890123"}, // the number alone does not fit: a plain cut
        // UTF-8: "é" is two bytes and is never split
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 42",
         "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 42"},
    };
    for (const cCase& c : cases) {
        std::string cut = nPlatform::ShortThreadName(c.name);
        EXPECT_EQ(cut, c.expected) << c.name;
        EXPECT_LE(cut.size(), 15u);
    }
}

struct cThreadProbe {
    // 0 stands for a thread that never ran.
    std::atomic<int32_t> threadId{0};
    char name[16] = {};
    // Outside the range of nice values, so a thread that stored nothing cannot match an expected
    // one.
    int nice = -100;
    int32_t priority = 0;
};

TEST(PlatformThread, CreatedThreadRunsAndIsJoined) {
    cThreadProbe probe;
    nPlatform::cThreadHandle handle;
    ASSERT_TRUE(nPlatform::CreateThread(
        [](void* argument) {
            cThreadProbe* probe = static_cast<cThreadProbe*>(argument);
            nPlatform::SetCurrentThreadName("cParallelThread 12");
            // Read back from the system, so the check covers the name the thread really carries.
            pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
            probe->threadId = nPlatform::GetCurrentThreadId();
        },
        &probe, handle));
    EXPECT_TRUE(handle.valid);
    nPlatform::JoinThread(handle);
    EXPECT_FALSE(handle.valid);
    EXPECT_NE(probe.threadId.load(), 0);
    EXPECT_NE(probe.threadId.load(), nPlatform::GetCurrentThreadId());
    EXPECT_STREQ(probe.name, "cParallelThr 12");
    nPlatform::JoinThread(handle); // an invalid handle is left alone
    nPlatform::DetachThread(handle);
}

TEST(PlatformThread, RelativePriorityBecomesNiceValue) {
    // Only lowered priorities: raising one needs a privilege that the test may not have.
    struct cCase {
        int32_t priority;
        int nice;
    };
    // Each step down adds 5, and -7 gives the same 10 as -2: the lowering ends there.
    const cCase cases[] = {{0, 0}, {-1, 5}, {-2, 10}, {-7, 10}};
    for (const cCase& c : cases) {
        cThreadProbe probe;
        probe.priority = c.priority;
        nPlatform::cThreadHandle handle;
        ASSERT_TRUE(nPlatform::CreateThread(
            [](void* argument) {
                cThreadProbe* probe = static_cast<cThreadProbe*>(argument);
                int32_t id = nPlatform::GetCurrentThreadId();
                nPlatform::SetThreadPriority(id, probe->priority);
                // Asked inside the thread, while its id still exists; on Linux a thread id here
                // gives that thread's own nice value.
                probe->nice = getpriority(PRIO_PROCESS, id_t(id));
            },
            &probe, handle));
        nPlatform::JoinThread(handle);
        // The test may itself run at a raised nice value; the value is absolute either way unless refused.
        if (getpriority(PRIO_PROCESS, 0) <= c.nice) {
            // A test started at nice 7 skips the cases for 0 and 5 and still checks both for 10.
            EXPECT_EQ(probe.nice, c.nice) << c.priority;
        }
    }
}

TEST(PlatformThread, DetachedThreadRunsToItsEnd) {
    // Static because the thread may still be running when the test gives up waiting and returns.
    static std::atomic<bool> done{false};
    nPlatform::cThreadHandle handle;
    ASSERT_TRUE(nPlatform::CreateThread([](void*) { done = true; }, nullptr, handle));
    nPlatform::DetachThread(handle);
    EXPECT_FALSE(handle.valid);
    // Gives up after 30000 sleeps, at least about 30 seconds, so a thread that never runs fails
    // the test instead of hanging it.
    for (int i = 0; i < 30000 && !done; ++i)
        nPlatform::SleepMilliseconds(1);
    EXPECT_TRUE(done);
    nPlatform::SleepMilliseconds(0); // only yields
    nPlatform::SleepMilliseconds(-5);
}

} // namespace
