/*
 * Tests the thread base class and the timer built on it with real threads, and the timer's
 * schedule with a fake clock. Small thread classes note in their members what Run saw, and the
 * tests poll for that with WaitUntil before they read it. For exact tick times, the fixture swaps
 * the timer clock for one that moves when the timer sleeps or a callback advances it. Callbacks
 * get a plain pointer to a log, so logs and entries have to outlive the run that uses them.
 */
#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "foundation/internal/thread_internal.h"
#include "platform/thread.h"

namespace {

// Polls a condition for up to 60 s; the generous limit keeps loaded machines under sanitizers from flaking.
template <typename tCondition> bool WaitUntil(tCondition condition) {
    for (int i = 0; i < 60000; ++i) {
        if (condition())
            return true;
        nOS::Sleep(1);
    }
    // One more look after the last sleep, so a condition that came true during it does not count
    // as a timeout.
    return condition();
}

// Loops until stop is requested (or, with endOnWake, until wake is requested) and records what it saw.
class cTestThread : public nOS::cThread {
public:
    explicit cTestThread(const cWString& name = cWString(), bool endOnWake = false)
        : nOS::cThread(name), mEndOnWake(endOnWake) {}
    // The stop has to happen here: the base destructor joins without asking the thread to end, and
    // by then the members that Run uses are gone.
    ~cTestThread() override { StopIfRunning(); }

    void Run() override {
        // Linux limits a thread name to 15 characters plus the terminating null.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        mOsName = name;
        if (mPriority != 0) {
            // Takes effect at once, because the thread entry has stored the kernel id before it
            // calls Run.
            SetPriority(mPriority);
            // On Linux the nice value belongs to the thread, so the kernel thread id is passed
            // rather than the process id.
            mNice = getpriority(PRIO_PROCESS, id_t(nPlatform::GetCurrentThreadId()));
        }
        // Counted after the name and the nice value are written: a test that has seen the new
        // count may read those plain members without a lock.
        ++mRuns;
        while (!IsStopRequested() && !(mEndOnWake && IsWakeRequested()))
            nOS::Sleep(1);
        // Both flags are read before Run returns, since Stop clears them as soon as it has joined
        // the thread.
        mSawStop = IsStopRequested();
        mSawWake = IsWakeRequested();
    }

    const bool mEndOnWake;
    int32_t mPriority = 0;
    // Outside the nice range of -20 to 19, so a value that was not read cannot pass for a real
    // one.
    int mNice = -100;
    std::string mOsName;
    std::atomic<int32_t> mRuns{0};
    std::atomic<bool> mSawStop{false};
    std::atomic<bool> mSawWake{false};
};

// Reads the decimal number behind the prefix of a generated name: "CRV:12" gives 1 * 10 + 2 = 12.
// The name must have at least four characters, or substr throws.
int32_t NameNumber(const cWString& name) {
    std::u16string text = Units(name);
    EXPECT_EQ(text.substr(0, 4), u"CRV:");
    int32_t number = 0;
    for (char16_t c : text.substr(4))
        number = number * 10 + (c - u'0');
    return number;
}

TEST(Thread, UnnamedThreadsCountEveryThreadObject) {
    cTestThread first;
    cTestThread named(cWString(u"Worker"));
    nOS::cTimer timer(1.0, 1.0, false);
    cTestThread second;
    EXPECT_EQ(Units(named.GetName()), u"Worker");
    EXPECT_EQ(Units(timer.GetName()), u"cTimer");
    // Objects with a name of their own use up a number too: if first gets n, named takes n + 1,
    // the timer n + 2 and second n + 3.
    EXPECT_EQ(NameNumber(second.GetName()), NameNumber(first.GetName()) + 3);
}

TEST(Thread, SystemSeesTheShortName) {
    cTestThread numbered(cWString(u"cParallelThread 12"));
    cTestThread unnamed;
    ASSERT_TRUE(numbered.Start());
    ASSERT_TRUE(unnamed.Start());
    ASSERT_TRUE(WaitUntil([&] { return numbered.mRuns == 1 && unnamed.mRuns == 1; }));
    // The full name has 18 characters. The expected 15 keep the number at the end and shorten the
    // text before it to 12, so numbered workers can still be told apart.
    EXPECT_EQ(numbered.mOsName, "cParallelThr 12");
    EXPECT_EQ(Units(numbered.GetName()), u"cParallelThread 12");
    EXPECT_EQ(Units(cWString(MultiByteToWString(unnamed.mOsName.c_str(), 0))), Units(unnamed.GetName()));
}

TEST(Thread, StartOnRunningThreadReturnsFalse) {
    cTestThread thread;
    ASSERT_TRUE(thread.Start());
    // No wait is needed: Start sets the running flag itself before it creates the thread.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    // Run counts itself before it first looks at the flags, so this is 1 even if the stop request
    // came before Run began.
    EXPECT_EQ(thread.mRuns.load(), 1);
}

TEST(Thread, StartAfterRunEndedByItselfClearsWakeRequest) {
    cTestThread thread(cWString(), true);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(WaitUntil([&] { return thread.mRuns == 1; }));
    thread.Wake();
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.mSawWake);
    EXPECT_FALSE(thread.mSawStop);
    EXPECT_TRUE(thread.IsWakeRequested()) << "the thread itself never clears a request";

    // The handle of the ended run is still held, so Start joins it and clears the wake request
    // before it creates the new thread.
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.IsWakeRequested());
    ASSERT_TRUE(WaitUntil([&] { return thread.mRuns == 2; }));
    EXPECT_TRUE(thread.IsRunning()) << "the new run must not see the old wake request";
    thread.Stop();
}

TEST(Thread, RequestsOnThreadThatIsNotRunningDoNothing) {
    cTestThread thread;
    // Stop and Wake return before they set a flag when nothing runs, so a request made now is not
    // kept for a later Start.
    thread.Stop();
    thread.Wake();
    thread.StopIfRunning();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsWakeRequested());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.mRuns.load(), 0);
    thread.SetPriority(1); // recorded only
    EXPECT_NE(thread.GetLock(), nullptr);
}

TEST(Thread, StopRequestsStopAndWakeThenClearsBoth) {
    cTestThread thread;
    // Repeated on one object to show that Stop leaves it ready for another Start.
    for (int32_t run = 1; run <= 3; ++run) {
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(WaitUntil([&] { return thread.mRuns == run; }));
        thread.Stop();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.mSawStop);
        EXPECT_TRUE(thread.mSawWake);
        EXPECT_FALSE(thread.IsStopRequested());
        EXPECT_FALSE(thread.IsWakeRequested());
    }
}

TEST(Thread, StopIfRunningEndsAThreadThatEndsOnWake) {
    cTestThread thread(cWString(), true);
    ASSERT_TRUE(thread.Start());
    // The wake request alone may end this thread before Stop looks at it. Stop then returns early
    // without a join, and the destructor does the join instead.
    thread.StopIfRunning();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.mRuns.load(), 1);
}

// Waits once on its wake descriptor for a minute, then records how long it took; Wake or Stop ends the wait at once,
// also when asked before the thread reached it.
class cWaitingThread : public nOS::cThread {
public:
    cWaitingThread() : nOS::cThread(cWString()) {}
    ~cWaitingThread() override { Stop(); }
    void Run() override {
        // Stored before the wait, so a test can tell that Run has begun. The initial -2 differs
        // from -1, which stands for no descriptor.
        mDescriptor = nOS::GetCurrentThreadWakeDescriptor();
        const auto start = std::chrono::steady_clock::now();
        nPlatform::SleepUntilWoken(mDescriptor, 60000);
        mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Set last, so whoever sees it true also sees the measured time.
        mDone = true;
    }
    std::atomic<int> mDescriptor{-2};
    std::atomic<double> mSeconds{-1.0};
    std::atomic<bool> mDone{false};
};

TEST(Thread, StopAndWakeEndTheThreadsWaitsAtOnce) {
    EXPECT_EQ(nOS::GetCurrentThreadWakeDescriptor(), -1); // not a thread object's thread
    enum eAsk { kStopAtOnce, kStopWhileWaiting, kWakeWhileWaiting };
    for (eAsk ask : {kStopAtOnce, kStopWhileWaiting, kWakeWhileWaiting}) {
        SCOPED_TRACE(int(ask));
        cWaitingThread thread;
        ASSERT_TRUE(thread.Start());
        // Stopping at once may come before the descriptor exists; the thread entry then signals it
        // on creation, and the wait still ends.
        if (ask != kStopAtOnce) {
            ASSERT_TRUE(WaitUntil([&] { return thread.mDescriptor.load() != -2; }));
            // Gives the thread time to get from storing its descriptor into the wait itself.
            nOS::Sleep(20);
        }
        const auto start = std::chrono::steady_clock::now();
        if (ask == kWakeWhileWaiting) {
            thread.Wake();
            // Waits for the end of the wait before Stop is called; otherwise the signal from Stop
            // could hide a Wake that did nothing.
            ASSERT_TRUE(WaitUntil([&] { return thread.mDone.load(); }));
        }
        thread.Stop();
        EXPECT_TRUE(thread.mDone);
        EXPECT_GE(thread.mDescriptor.load(), 0);
        // Half of the 60 s wait: far above what a woken thread needs, yet clearly below a wait
        // that ran to its end.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
        EXPECT_LT(thread.mSeconds.load(), 30.0);
    }
}

// A global counter, because an object that deletes itself cannot be asked afterwards.
std::atomic<int32_t> gAutoDeleted{0};

class cAutoDeleteThread : public nOS::cThread {
public:
    explicit cAutoDeleteThread(int32_t loops) : nOS::cThread(cWString()), mLoops(loops) {}
    // Runs on the thread itself once Run has returned, so there is nothing left to stop.
    ~cAutoDeleteThread() override { ++gAutoDeleted; }
    void Run() override {
        for (int32_t i = 0; i < mLoops; ++i)
            nOS::Sleep(1);
    }

private:
    int32_t mLoops;
};

TEST(Thread, AutoDeleteThreadDeletesItselfWhenRunReturns) {
    // Runs that end at once race Start's bookkeeping; the entry must wait for Start before deleting.
    gAutoDeleted = 0;
    const int32_t count = 20;
    for (int32_t i = 0; i < count; ++i) {
        // Even rounds return from Run at once and may finish before Start does; odd ones sleep
        // three times, which lets Start finish first as a rule.
        cAutoDeleteThread* thread = new cAutoDeleteThread(i % 2 == 0 ? 0 : 3);
        // Must come before Start: the entry reads this flag once, right after Run returns.
        thread->SetAutoDelete();
        // The object may already be deleted when Start returns, so the pointer must not be used
        // after this.
        ASSERT_TRUE(thread->Start());
    }
    EXPECT_TRUE(WaitUntil([&] { return gAutoDeleted == count; }));
}

TEST(Thread, SetPriorityFromRunAppliesToTheRunningThread) {
    // A new thread inherits the nice value of its creator. From above 5, going to 5 would raise
    // the priority, which normally needs a privilege.
    if (getpriority(PRIO_PROCESS, 0) > 5)
        GTEST_SKIP() << "the test already runs below the priority it would set";
    cTestThread thread;
    thread.mPriority = -1; // lowering needs no privilege
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(WaitUntil([&] { return thread.mRuns == 1; }));
    EXPECT_EQ(thread.mNice, 5);
    thread.Stop();
}

TEST(Thread, SleepSecondsTruncatesToWholeMilliseconds) {
    struct cCase {
        double seconds;
        int32_t milliseconds;
    };
    // Truncation shows in 0.0009 s, which is 0.9 ms and gives 0. 1e12 s would be 1e15 ms and is
    // capped at the largest int32_t. Not a number fails the comparison with zero and so ends up as
    // 0, like a negative time.
    const cCase cases[] = {
        {0.0009, 0}, {0.0251, 25}, {0.001, 1},      {1.0, 1000},
        {0.0, 0},    {-0.5, 0},    {1e12, INT_MAX}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(nOS::nInternal::SecondsToMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

// A fake clock for the timer loop: sleeping advances the fake time by exactly the requested amount, so schedules
// are exact. The times used are binary fractions, so every sum is exact too.
struct cFakeClock {
    // Static, because the clock hooks are plain function pointers and cannot carry an object.
    static std::atomic<double> now;
    static std::atomic<int32_t> sleeps;
    static std::atomic<double> longestSleep;
    // Not atomic: replace it while no timer thread runs.
    static std::function<void()> onSleep; // run by the timer thread before each sleep

    static double Now() { return now.load(); }
    // A load and a store, not one atomic step, so two threads must not advance the clock at the
    // same time.
    static void Advance(double seconds) { now.store(now.load() + seconds); }
    static void Sleep(double seconds) {
        if (onSleep)
            onSleep();
        ++sleeps;
        if (seconds > longestSleep.load())
            longestSleep.store(seconds);
        Advance(seconds);
        std::this_thread::yield();
    }
};

std::atomic<double> cFakeClock::now{0.0};
std::atomic<int32_t> cFakeClock::sleeps{0};
std::atomic<double> cFakeClock::longestSleep{0.0};
std::function<void()> cFakeClock::onSleep;

class TimerSchedule : public ::testing::Test {
protected:
    static constexpr double kStart = 1000.0;
    // 0.0078125 s, less than the timer's sleep slice of 0.02 s, so one sleep covers a whole
    // period.
    static constexpr double kPeriod = 1.0 / 128;

    void SetUp() override {
        Reset();
        nOS::nInternal::SetTimerClockForTesting(cFakeClock::Now, cFakeClock::Sleep);
    }
    void TearDown() override {
        // Null hooks bring back the real clock. The timers of a test must have ended by now, or
        // they would change clocks in the middle of a run.
        nOS::nInternal::SetTimerClockForTesting(nullptr, nullptr);
        cFakeClock::onSleep = nullptr;
    }
    static void Reset() {
        cFakeClock::now = kStart;
        cFakeClock::sleeps = 0;
        cFakeClock::longestSleep = 0.0;
        cFakeClock::onSleep = nullptr;
    }
    // Starts the timer and waits until its thread has ended by itself.
    static void RunToEnd(nOS::cTimer& timer) {
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(timer.Start());
        // The running flag drops after Run has returned, so the test may then read the log without
        // a lock.
        ASSERT_TRUE(WaitUntil([&] { return !timer.IsRunning(); }));
    }
};

// Records the fake time of every tick; the first tick may take extra time; asks the timer to finish at a count.
struct cTickLog {
    nOS::cTimer* timer = nullptr;
    std::vector<double> times;
    int32_t sleepsBeforeFirst = -1;
    double firstTickTakes = 0.0;
    size_t finishAfter = 1000;

    static void Tick(void* object) {
        cTickLog* log = static_cast<cTickLog*>(object);
        log->times.push_back(cFakeClock::Now());
        if (log->times.size() == 1) {
            log->sleepsBeforeFirst = cFakeClock::sleeps.load();
            // Moving the clock inside the callback makes the tick look slow to the timer.
            cFakeClock::Advance(log->firstTickTakes);
        }
        // Wake and not Stop: Stop would join the very thread this callback runs on. The timer loop
        // sees the request after the tick and ends.
        if (log->times.size() >= log->finishAfter)
            log->timer->Wake();
    }
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "tick " << i + 1;
}

TEST_F(TimerSchedule, FirstTickAfterTheDelay) {
    struct cCase {
        double delay;
        bool oneShot;
        std::vector<double> offsets; // tick times from the start
    };
    const double p = kPeriod;
    // The delay sets the first tick and the period those after it, hence 2p, 3p, 4p in the last
    // case. A delay of 0.0625 s takes three slices of 0.02 s and then about 0.0025 s, so the tick
    // does not overshoot to 0.08 s.
    const std::vector<cCase> cases = {
        {0.0, false, {0.0, p, 2 * p}},
        {0.0, true, {0.0}},
        {3 * p, true, {3 * p}},
        {0.0625, true, {0.0625}}, // longer than one sleep slice
        {2 * p, false, {2 * p, 3 * p, 4 * p}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << (c.oneShot ? " one-shot" : " periodic"));
        // The case before has moved the clock, and the expected times count from kStart.
        Reset();
        nOS::cTimer timer(c.delay, kPeriod, c.oneShot);
        cTickLog log;
        log.timer = &timer;
        // A one-shot timer must end by itself: its callback never asks it to finish.
        log.finishAfter = c.oneShot ? 1000 : c.offsets.size();
        timer.AddCallback(cTickLog::Tick, &log);
        RunToEnd(timer);
        std::vector<double> expected;
        for (double offset : c.offsets)
            expected.push_back(kStart + offset);
        ExpectTimes(log.times, expected);
        // Without a delay the deadline equals the start time, so the waiting loop is skipped.
        if (c.delay == 0.0) {
            EXPECT_EQ(log.sleepsBeforeFirst, 0) << "a timer without delay ticks at once";
        }
        EXPECT_LE(cFakeClock::longestSleep.load(), 0.02) << "a stop request must be noticed within one slice";
    }
}

TEST_F(TimerSchedule, OverrunIsCaughtUpByTicksBackToBack) {
    nOS::cTimer timer(0.0, kPeriod, false);
    cTickLog log;
    log.timer = &timer;
    log.firstTickTakes = 2.5 * kPeriod;
    log.finishAfter = 5;
    timer.AddCallback(cTickLog::Tick, &log);
    RunToEnd(timer);
    const double p = kPeriod;
    // The first tick ends at 2.5p, past the deadlines p and 2p, so two ticks follow at once at
    // 2.5p. The next deadline, 3p, lies ahead again: the timer sleeps 0.5p and is back on its old
    // grid.
    ExpectTimes(log.times, {kStart, kStart + 2.5 * p, kStart + 2.5 * p, kStart + 3 * p, kStart + 4 * p});
}

TEST_F(TimerSchedule, SetIntervalTakesEffectFromTheNextDeadline) {
    const double newPeriod = 1.0 / 32;
    nOS::cTimer timer(0.0, kPeriod, false);
    cTickLog log;
    log.timer = &timer;
    log.finishAfter = 4;
    timer.AddCallback(cTickLog::Tick, &log);
    // Changed while the timer sleeps toward its second tick, whose deadline is already computed.
    bool changed = false;
    // Called on the timer thread after the deadline is computed and before the clock moves. One
    // logged tick means this is the sleep toward the second.
    cFakeClock::onSleep = [&] {
        if (!changed && log.times.size() == 1) {
            timer.SetInterval(newPeriod);
            changed = true;
        }
    };
    RunToEnd(timer);
    const double p = kPeriod;
    // The second tick keeps its old deadline p. The loop reads the period again after that tick,
    // so the later gaps are 1/32 s.
    ExpectTimes(log.times, {kStart, kStart + p, kStart + p + newPeriod, kStart + p + 2 * newPeriod});
    EXPECT_EQ(timer.GetPeriod(), newPeriod);

    // The delay changed too: the next run's first tick comes one new period after its start.
    cFakeClock::onSleep = nullptr;
    cFakeClock::now = kStart;
    log.times.clear();
    log.finishAfter = 1;
    // The same timer can run again: Start clears the wake request that ended the first run.
    RunToEnd(timer);
    ExpectTimes(log.times, {kStart + newPeriod});
}

void CountTick(void* object) {
    // The counters are atomic because the timer thread counts while the test polls.
    ++*static_cast<std::atomic<int32_t>*>(object);
}

TEST(Timer, StoppedDuringItsDelayNeverTicks) {
    std::atomic<int32_t> ticks{0};
    nOS::cTimer timer(3600.0, 1.0, false);
    timer.AddCallback(CountTick, &ticks);
    ASSERT_TRUE(timer.Start());
    EXPECT_TRUE(timer.IsRunning());
    // Returns soon despite the delay of an hour: the timer sleeps in slices of at most 0.02 s and
    // leaves before its first tick once it sees the wake request.
    timer.StopIfRunning();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(ticks.load(), 0);
}

TEST(Timer, DestructorStopsARunningTimer) {
    std::atomic<int32_t> ticks{0};
    {
        nOS::cTimer timer(0.0, 0.001, false);
        timer.AddCallback(CountTick, &ticks);
        timer.StartIfStopped();
        timer.StartIfStopped(); // already running: nothing
        // Makes sure the timer is ticking when its destructor runs at the end of the block.
        ASSERT_TRUE(WaitUntil([&] { return ticks >= 2; }));
    }
    int32_t after = ticks.load();
    // Several periods of 0.001 s: a timer thread still alive would raise the count meanwhile.
    nOS::Sleep(5);
    EXPECT_EQ(ticks.load(), after);
}

// A callback that registers one more callback during a tick; the timer must call it in the same tick.
struct cOrderLog {
    nOS::cTimer* timer;
    std::vector<int32_t> calls;
    bool added = false;
};

struct cOrderEntry {
    cOrderLog* log;
    int32_t id;
    bool addsOne;
};

void OrderTick(void* object) {
    cOrderEntry* entry = static_cast<cOrderEntry*>(object);
    entry->log->calls.push_back(entry->id);
    // The flag keeps the next tick from registering the extra entry again.
    if (entry->addsOne && !entry->log->added) {
        entry->log->added = true;
        // Static because the timer keeps the pointer after this function returns. It is filled by
        // assignment, so a repeated test gets its own log and not the first one.
        static cOrderEntry extra;
        extra = {entry->log, 17, false};
        // Tick holds the timer's lock while it calls back, and AddCallback takes it again on the
        // same thread, so that lock has to be re-entrant.
        entry->log->timer->AddCallback(OrderTick, &extra);
    }
}

TEST(Timer, CallbackAddedDuringATickRunsInTheSameTick) {
    nOS::cTimer timer(0.0, 1.0, false);
    cOrderLog log{&timer, {}};
    // Sixteen entries fill the first capacity: the one added during the tick moves the array.
    std::vector<cOrderEntry> entries;
    for (int32_t id = 1; id <= 16; ++id)
        entries.push_back({&log, id, id == 16});
    // Registered in a second loop, since push_back may move the entries and leave earlier
    // addresses dangling.
    for (cOrderEntry& entry : entries)
        timer.AddCallback(OrderTick, &entry);
    std::vector<int32_t> expected;
    for (int32_t id = 1; id <= 17; ++id)
        expected.push_back(id);

    // Called directly, without Start: everything runs on this thread, so the order is fixed and
    // the log needs no lock.
    timer.Tick();
    EXPECT_EQ(log.calls, expected);
    log.calls.clear();
    // The extra entry stays registered and comes last again, with no second copy of it.
    timer.Tick();
    EXPECT_EQ(log.calls, expected);
}

TEST(Timer, CallbacksAddedWhileTheTimerRuns) {
    std::atomic<int32_t> counters[40] = {};
    nOS::cTimer timer(0.0, 0.001, false);
    timer.AddCallback(CountTick, &counters[0]);
    ASSERT_TRUE(timer.Start());
    // Forty callbacks outgrow the array twice, from 16 to 33 and then to 50 places, while the
    // timer may be ticking.
    for (int32_t i = 1; i < 40; ++i)
        timer.AddCallback(CountTick, &counters[i]);
    EXPECT_TRUE(WaitUntil([&] { return counters[39] >= 1; }));
    // Joins the timer thread, so the counters no longer change while they are compared.
    timer.Stop();
    // A tick holds the lock for its whole pass and calls the first entry first, so no later entry
    // can get ahead of it.
    for (int32_t i = 1; i < 40; ++i)
        EXPECT_LE(counters[i].load(), counters[0].load())
            << "an entry added later cannot have run more often than the first";
}

} // namespace
