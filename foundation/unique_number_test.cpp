#include "foundation/unique_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// One test, because the counter is never reset: the first numbers are only seen once per run.
TEST(UniqueNumberTest, StartsAt1024AndNeverRepeatsAcrossThreads) {
    EXPECT_EQ(NextUniqueNumber(), 1024u);
    EXPECT_EQ(NextUniqueNumber(), 1025u);
    EXPECT_EQ(NextUniqueNumber(), 1026u);

    // Threads drawing at once get every number exactly once: no loss, no repeat.
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            drawn[size_t(t)].reserve(kEach);
            for (int i = 0; i < kEach; ++i) {
                drawn[size_t(t)].push_back(NextUniqueNumber());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& numbers : drawn) {
        // Each thread sees its numbers rise.
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        all.insert(all.end(), numbers.begin(), numbers.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t(kThreads) * kEach);
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i], 1027u + i);
    }
    EXPECT_EQ(NextUniqueNumber(), 1027u + all.size());
}

} // namespace
