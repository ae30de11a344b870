/*
 * Checks on one thread that the counter returns its old value and wraps at INT32_MAX, then lets
 * four threads update one counter at once. A lost update would show in the final total, and two
 * threads handed the same old value would show as a repeat.
 */
#include "foundation/atomic_int.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(AtomicIntTest, ReturnsThePreviousValue) {
    cAtomicInt counter(1);
    EXPECT_EQ(counter.Add(-1), 1);
    EXPECT_EQ(counter.Get(), 0);
    EXPECT_EQ(counter.Increment(), 0);
    EXPECT_EQ(counter.Add(10), 1);
    EXPECT_EQ(counter.Get(), 11);
    counter.Set(-5);
    EXPECT_EQ(counter.Get(), -5);

    cAtomicInt zero;
    EXPECT_EQ(zero.Get(), 0);

    // Wraps like the interlocked instruction.
    cAtomicInt top(INT32_MAX);
    EXPECT_EQ(top.Increment(), INT32_MAX);
    EXPECT_EQ(top.Get(), INT32_MIN);
}

TEST(AtomicIntTest, ConcurrentUpdatesAreNotLost) {
    cAtomicInt counter(0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    std::vector<std::vector<int32_t>> seen(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each thread appends only to its own inner vector, and these exist before the
                // first thread starts, so the counter is all they contend for.
                seen[t].push_back(counter.Increment());
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter.Get(), kThreads * kRounds);

    // Every increment saw a different previous value.
    std::vector<bool> taken(kThreads * kRounds, false);
    for (const auto& values : seen) {
        for (int32_t v : values) {
            ASSERT_GE(v, 0);
            ASSERT_LT(v, int32_t(taken.size()));
            ASSERT_FALSE(taken[size_t(v)]) << v;
            taken[size_t(v)] = true;
        }
    }

    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                counter.Add(3);
                counter.Add(-1);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // The first phase left 80,000. Each round here adds 3 - 1 = 2, so 80,000 rounds add 160,000
    // and give 240,000.
    EXPECT_EQ(counter.Get(), kThreads * kRounds * 3);
}

} // namespace
