#include "foundation/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// An independent model of the generator in 64-bit arithmetic, reducing to 32 bits after every step, to cross-check
// the wrapping 32-bit code.
struct ReferenceGenerator {
    static constexpr uint32_t kTable[32] = {
        0xbdcc47e5, 0x54aea45d, 0xec0df859, 0xda84637b, 0xc8c6cb4f, 0x35574b01, 0x28260b7d, 0x0d07fdbf,
        0x9faaeeb0, 0x613dd169, 0x5ce2d818, 0x85b9e706, 0xab2469db, 0xda02b0dc, 0x45c60d6e, 0xffe49d10,
        0x7224fea3, 0xf9684fc9, 0xfc7ee074, 0x326ce92a, 0x366d13b5, 0x17aaa731, 0xeb83a675, 0x7781cb32,
        0x4ec7c92d, 0x7f187521, 0x2cf346b4, 0xad13310f, 0xb89cff2b, 0x12164de1, 0xa865168d, 0x32b56cdf,
    };

    static int64_t To32(int64_t v) {
        v &= 0xFFFFFFFFll;
        return v >= 0x80000000ll ? v - 0x100000000ll : v;
    }

    static int64_t Map(int64_t s) {
        if (s < 0) {
            s = To32(s + 2147483561);
            s = To32(s < 0 ? -s : s);
        }
        const int64_t u = s & 0xFFFFFFFFll;
        return To32(u <= 31 ? kTable[u] : (u ^ kTable[u & 31]));
    }

    ReferenceGenerator(int64_t seedOne, int64_t seedTwo)
        : one(Map(seedOne) % 2147483561 + 1), two(Map(seedTwo) % 2147483397 + 1) {}

    uint32_t Next() {
        one = To32(40014 * one - (one % 53668) * 2147483563ll);
        if (one < 0) {
            one = To32(one + 2147483563);
        }
        two = To32(40692 * two - (two % 52774) * 2147483399ll);
        if (two < 0) {
            two = To32(two + 2147483399);
        }
        int64_t z = To32(one - two);
        if (z < 1) {
            z = To32(z + 2147483562);
        }
        return static_cast<uint32_t>(z & 0xFFFFFFFF);
    }

    int64_t one;
    int64_t two;
};

TEST(RandomTest, ZeroSeedsGiveTheKnownSequence) {
    RNG::MLCG rng(0, 0);
    EXPECT_EQ(rng.StateOne(), -1110685722);
    EXPECT_EQ(rng.StateTwo(), -1110685722);
    EXPECT_EQ(rng.Next(), 1424418991u);
    EXPECT_EQ(rng.Next(), 1160539280u);
    EXPECT_EQ(rng.Next(), 821408162u);

    RNG::MLCG fresh(0, 0);
    EXPECT_EQ(fresh.AsDouble(), 0.7765048328861146);
}

TEST(RandomTest, SeedMapping) {
    struct Case {
        int32_t seed;
        int32_t stateOne;
    };
    const std::vector<Case> cases = {
        {5, 894913282},   // table entry 5, plus 1
        {37, 894913317},  // 37 xor table entry 5, plus 1
        {-1, -531295975}, // -1 becomes 2147483560, then xor table entry 8
        {31, 850750688},  // the last entry taken as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        RNG::MLCG rng(c.seed, 0);
        EXPECT_EQ(rng.StateOne(), c.stateOne);
    }
    RNG::MLCG five(5, 5);
    RNG::MLCG thirtySeven(37, 37);
    EXPECT_NE(five.Next(), thirtySeven.Next());
}

TEST(RandomTest, MatchesSixtyFourBitReference) {
    const std::vector<std::pair<int32_t, int32_t>> seeds = {
        {0, 0},         {0, 1},           {5, 37},  {37, 5},          {-1, -1},         {12345, -678},
        {INT32_MIN, 0}, {INT32_MAX, -32}, {31, 32}, {-2147483561, 7}, {-2147483562, 9}, {1000000, 42},
    };
    for (const auto& [a, b] : seeds) {
        SCOPED_TRACE(testing::Message() << "seeds " << a << ", " << b);
        RNG::MLCG rng(a, b);
        ReferenceGenerator reference(a, b);
        EXPECT_EQ(rng.StateOne(), reference.one);
        EXPECT_EQ(rng.StateTwo(), reference.two);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(rng.Next(), reference.Next()) << "draw " << i;
        }
    }
}

TEST(RandomTest, ResetRepeatsTheSequence) {
    RNG::MLCG rng(12345, -678);
    std::vector<uint32_t> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(rng.Next());
    }
    rng.AsDouble();
    rng.Reset();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(rng.Next(), first[i]) << "draw " << i;
    }

    // New seeds take effect at the next reset.
    rng.SetSeedOne(0);
    rng.SetSeedTwo(0);
    rng.Reset();
    EXPECT_EQ(rng.Next(), 1424418991u);
}

TEST(RandomTest, ConversionsStayInUnitInterval) {
    RNG::MLCG rng(7, 11);
    for (int i = 0; i < 10000; ++i) {
        const double d = rng.AsDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const float f = rng.AsFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }

    // AsFloat takes one draw and keeps its low 23 bits as the mantissa.
    RNG::MLCG a(3, 4);
    RNG::MLCG b(3, 4);
    const uint32_t draw = b.Next();
    EXPECT_EQ(a.AsFloat(), static_cast<float>(draw & 0x7FFFFF) / 8388608.0f);
    EXPECT_EQ(a.Next(), b.Next());
}

TEST(RandomTest, UniformOrdersItsBounds) {
    RNG::MLCG rng(0, 1);
    RNG::Uniform uniform(10, 2, &rng);
    EXPECT_EQ(uniform.Low(), 2.0);
    EXPECT_EQ(uniform.High(), 10.0);
    double lowest = 10.0;
    double highest = 2.0;
    for (int i = 0; i < 10000; ++i) {
        const double v = uniform.Sample();
        ASSERT_GE(v, 2.0);
        ASSERT_LT(v, 10.0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 2.1);
    EXPECT_GT(highest, 9.9);

    // A sample is the generator's AsDouble scaled into the range.
    RNG::MLCG a(0, 0);
    RNG::Uniform scaled(2, 10, &a);
    EXPECT_EQ(scaled(), 0.7765048328861146 * 8.0 + 2.0);
}

} // namespace

namespace {

// The run-time generator gives the C library's well-known sequence from seed 1, each thread its own.
TEST(RuntimeRandTest, KnownSequencePerThreadAndReseeded) {
    const std::vector<int32_t> fromOne = {41, 18467, 6334, 26500, 19169};
    auto draw = [] {
        std::vector<int32_t> values;
        for (int i = 0; i < 5; ++i)
            values.push_back(RuntimeRand());
        return values;
    };
    std::vector<int32_t> other;
    std::thread([&] { other = draw(); }).join();
    EXPECT_EQ(other, fromOne);
    RuntimeSrand(1);
    EXPECT_EQ(draw(), fromOne);
    RuntimeSrand(1);
    EXPECT_EQ(RuntimeRand(), 41);
}

// Filling draws many at once continues the sequence as single draws do, and single draws continue after it.
TEST(RuntimeRandTest, FillGivesTheSameDrawsInOrder) {
    // Short fills go one draw at a time, long ones eight at a time with a remainder.
    for (const int32_t count : {38, 9, 16, 301}) {
        SCOPED_TRACE(count);
        RuntimeSrand(9);
        std::vector<int32_t> single(size_t(count) + 2);
        for (int32_t& value : single)
            value = RuntimeRand();
        RuntimeSrand(9);
        std::vector<int32_t> filled(single.size(), -1);
        filled[0] = RuntimeRand();
        RuntimeRandFill(filled.data() + 1, 0);
        RuntimeRandFill(filled.data() + 1, count);
        filled.back() = RuntimeRand();
        EXPECT_EQ(filled, single);
    }
}

} // namespace
