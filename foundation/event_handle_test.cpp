#include "foundation/event_handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits on the event in a helper thread and reports when that wait has returned.
class cWaiter {
public:
    explicit cWaiter(cEventHandle& event)
        : mThread([this, &event] {
              event.Wait();
              mReleased.store(true);
          }) {}
    ~cWaiter() {
        if (mThread.joinable()) {
            mThread.join();
        }
    }
    bool Released() const { return mReleased.load(); }
    void Join() { mThread.join(); }

private:
    std::atomic<bool> mReleased{false};
    std::thread mThread;
};

// Gives a blocked thread ample time to (wrongly) get through; only used to show that it stays blocked.
void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(EventHandleTest, SetBeforeWaitIsConsumedByOneWait) {
    cEventHandle event;
    event.Set();
    event.Wait(); // returns at once

    cWaiter second(event);
    Pause();
    EXPECT_FALSE(second.Released());
    event.Set();
    second.Join();
    EXPECT_TRUE(second.Released());
}

TEST(EventHandleTest, TwoSetsReleaseOneWait) {
    cEventHandle event;
    event.Set();
    event.Set();
    event.Wait();

    cWaiter next(event);
    Pause();
    EXPECT_FALSE(next.Released());
    event.Set();
    next.Join();
}

TEST(EventHandleTest, TryWaitConsumesOnlyAPendingSignal) {
    cEventHandle event;
    EXPECT_FALSE(event.TryWait());
    event.Set();
    event.Set();
    EXPECT_TRUE(event.TryWait());
    EXPECT_FALSE(event.TryWait()) << "two Sets count as one";

    // A signal taken by TryWait no longer releases a Wait.
    event.Set();
    EXPECT_TRUE(event.TryWait());
    cWaiter waiter(event);
    Pause();
    EXPECT_FALSE(waiter.Released());
    event.Set();
    waiter.Join();
    EXPECT_TRUE(waiter.Released());
}

TEST(EventHandleTest, SetReleasesAWaiterOnAnotherThread) {
    cEventHandle event;
    cWaiter waiter(event);
    event.Set();
    waiter.Join();
    EXPECT_TRUE(waiter.Released());
}

TEST(EventHandleTest, OneSetReleasesOneOfTwoWaiters) {
    cEventHandle event;
    cWaiter a(event);
    cWaiter b(event);
    event.Set();
    // Wait (without a deadline) until one has passed, then check that the other is still held.
    while (!a.Released() && !b.Released()) {
        std::this_thread::yield();
    }
    Pause();
    EXPECT_NE(a.Released(), b.Released());
    event.Set();
}

TEST(EventHandleTest, PingPongBetweenThreads) {
    cEventHandle ping;
    cEventHandle pong;
    constexpr int kRounds = 1000;
    int counter = 0; // guarded by the hand-over
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            ping.Wait();
            ++counter;
            pong.Set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.Set();
        pong.Wait();
        EXPECT_EQ(counter, i + 1);
    }
    other.join();
}

} // namespace
