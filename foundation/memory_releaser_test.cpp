#include "foundation/memory_releaser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "foundation/byte_helpers.h"

namespace {

std::vector<int> gCalls;

template <int N> void Releaser() {
    gCalls.push_back(N);
}

template <int... N>
constexpr std::array<tMemoryReleaser, sizeof...(N)> MakeReleasers(std::integer_sequence<int, N...>) {
    return {&Releaser<N>...};
}

constexpr auto kReleasers = MakeReleasers(std::make_integer_sequence<int, 20>());

class MemoryReleasers : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
};

TEST_F(MemoryReleasers, RegisteredOnceCalledInOrder) {
    cMemoryReleaserList list;
    list.ReleaseAll();
    EXPECT_TRUE(gCalls.empty());
    list.Add(kReleasers[3]);
    list.Add(kReleasers[1]);
    list.Add(kReleasers[3]);
    list.Add(nullptr);
    list.Add(kReleasers[2]);
    EXPECT_EQ(list.Count(), 3);
    list.ReleaseAll();
    EXPECT_EQ(gCalls, (std::vector<int>{3, 1, 2}));
}

TEST_F(MemoryReleasers, SeventeenthGrowsToThirtyThreeSlots) {
    cMemoryReleaserList list;
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 0; i < 16; ++i) {
        list.Add(kReleasers[size_t(i)]);
    }
    EXPECT_EQ(list.Capacity(), 16);
    list.Add(kReleasers[16]);
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list.Capacity(), 33);
    list.ReleaseAll();
    std::vector<int> expected;
    for (int i = 0; i < 17; ++i) {
        expected.push_back(i);
        EXPECT_EQ(list.Get(i), kReleasers[size_t(i)]);
    }
    EXPECT_EQ(gCalls, expected);
}

// The process-wide list never drops an entry, so a repeated run in the same process finds its releaser already there:
// the test checks only what its own registrations add.
TEST_F(MemoryReleasers, ProcessWideList) {
    const cMemoryReleaserList& list = GetMemoryReleasers();
    const int32_t before = list.Count();
    bool known = false;
    for (int32_t i = 0; i < before; ++i) {
        known = known || list.Get(i) == kReleasers[19];
    }
    AddMemoryReleaser(kReleasers[19]);
    AddMemoryReleaser(kReleasers[19]);
    EXPECT_EQ(list.Count(), before + (known ? 0 : 1));
    if (!known) {
        EXPECT_EQ(list.Get(before), kReleasers[19]);
    }
    ReleaseMemory();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), 19), 1);
}

TEST(ByteHelpers, TouchExactlyCountBytes) {
    struct cCase {
        const char* name;
        void (*apply)(uint8_t* bytes, int64_t count);
        int64_t count;
        std::vector<uint8_t> expected; // of the 6 bytes 1 2 3 4 5 6, the operation starting at byte 1
    };
    const std::vector<cCase> cases = {
        {"zero", [](uint8_t* b, int64_t n) { ZeroBytes(b, n); }, 3, {1, 0, 0, 0, 5, 6}},
        {"zero nothing", [](uint8_t* b, int64_t n) { ZeroBytes(b, n); }, 0, {1, 2, 3, 4, 5, 6}},
        {"zero a negative count", [](uint8_t* b, int64_t n) { ZeroBytes(b, n); }, -4, {1, 2, 3, 4, 5, 6}},
        {"fill uses the low byte", [](uint8_t* b, int64_t n) { FillBytes(b, 0x1AB, n); }, 2, {1, 0xAB, 0xAB, 4, 5, 6}},
        {"fill with -1", [](uint8_t* b, int64_t n) { FillBytes(b, -1, n); }, 4, {1, 0xFF, 0xFF, 0xFF, 0xFF, 6}},
        {"fill with 256", [](uint8_t* b, int64_t n) { FillBytes(b, 256, n); }, 1, {1, 0, 3, 4, 5, 6}},
        {"copy", [](uint8_t* b, int64_t n) { CopyBytes(b, "\x09\x08\x07", n); }, 3, {1, 9, 8, 7, 5, 6}},
        {"copy overlapping", [](uint8_t* b, int64_t n) { CopyBytes(b, b + 1, n); }, 3, {1, 3, 4, 5, 5, 6}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
        c.apply(bytes.data() + 1, c.count);
        EXPECT_EQ(bytes, c.expected);
    }
    // A count of 0 never touches the addresses, which may then be null.
    ZeroBytes(nullptr, 0);
    FillBytes(nullptr, 1, 0);
    CopyBytes(nullptr, nullptr, 0);
    EXPECT_TRUE(BytesEqual(nullptr, nullptr, 0));
}

TEST(ByteHelpers, BytesEqual) {
    const uint8_t a[] = {1, 2, 3, 4};
    const uint8_t b[] = {1, 2, 3, 5};
    EXPECT_TRUE(BytesEqual(a, b, 3));
    EXPECT_FALSE(BytesEqual(a, b, 4));
    EXPECT_FALSE(BytesEqual(a + 3, b + 3, 1));
    EXPECT_TRUE(BytesEqual(a, b, -1));
    const uint8_t high[] = {0x80};
    const uint8_t low[] = {0x7F};
    EXPECT_FALSE(BytesEqual(high, low, 1));
}

} // namespace
