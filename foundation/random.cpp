#include "foundation/random.h"

#include <bit>

namespace RNG {

namespace {

// All 52 mantissa bits of a double and all 23 of a float. They are constants, so every thread sees them set.
constexpr uint64_t kDoubleMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr uint32_t kFloatMantissaMask = 0x007FFFFFu;

constexpr uint32_t kSeedTable[32] = {
    0xbdcc47e5, 0x54aea45d, 0xec0df859, 0xda84637b, 0xc8c6cb4f, 0x35574b01, 0x28260b7d, 0x0d07fdbf,
    0x9faaeeb0, 0x613dd169, 0x5ce2d818, 0x85b9e706, 0xab2469db, 0xda02b0dc, 0x45c60d6e, 0xffe49d10,
    0x7224fea3, 0xf9684fc9, 0xfc7ee074, 0x326ce92a, 0x366d13b5, 0x17aaa731, 0xeb83a675, 0x7781cb32,
    0x4ec7c92d, 0x7f187521, 0x2cf346b4, 0xad13310f, 0xb89cff2b, 0x12164de1, 0xa865168d, 0x32b56cdf,
};

// Wrapping 32-bit arithmetic: done on unsigned values and read back as two's complement.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrapAbs(int32_t a) {
    return a < 0 ? WrapSub(0, a) : a;
}

int32_t MapSeed(int32_t s) {
    if (s < 0) {
        s = WrapAbs(WrapAdd(s, 2147483561));
    }
    const uint32_t u = static_cast<uint32_t>(s);
    const uint32_t v = u <= 31 ? kSeedTable[u] : (u ^ kSeedTable[u & 31]);
    return static_cast<int32_t>(v);
}

} // namespace

double Rng::AsDouble() {
    const uint32_t low = Next();
    const uint32_t high = Next();
    const uint64_t bits = (uint64_t{0x3FF00000u} << 32) | ((uint64_t{high} << 32 | low) & kDoubleMantissaMask);
    return std::bit_cast<double>(bits) - 1.0;
}

float Rng::AsFloat() {
    const uint32_t bits = 0x3F800000u | (Next() & kFloatMantissaMask);
    return std::bit_cast<float>(bits) - 1.0f;
}

MLCG::MLCG(int32_t seedOne, int32_t seedTwo) : mSeedOne(seedOne), mSeedTwo(seedTwo), mStateOne(0), mStateTwo(0) {
    Reset();
}

void MLCG::Reset() {
    // The remainders keep the sign of the mapped seed, so a state may start zero or negative; Next copes.
    mStateOne = MapSeed(mSeedOne) % 2147483561 + 1;
    mStateTwo = MapSeed(mSeedTwo) % 2147483397 + 1;
}

uint32_t MLCG::Next() {
    int32_t k = mStateOne % 53668;
    mStateOne = WrapSub(WrapMul(40014, mStateOne), WrapMul(k, 2147483563));
    if (mStateOne < 0) {
        mStateOne = WrapAdd(mStateOne, 2147483563);
    }

    k = mStateTwo % 52774;
    mStateTwo = WrapSub(WrapMul(40692, mStateTwo), WrapMul(k, 2147483399));
    if (mStateTwo < 0) {
        mStateTwo = WrapAdd(mStateTwo, 2147483399);
    }

    int32_t z = WrapSub(mStateOne, mStateTwo);
    if (z < 1) {
        z = WrapAdd(z, 2147483562);
    }
    return static_cast<uint32_t>(z);
}

Uniform::Uniform(double a, double b, Rng* generator)
    : Random(generator), mLow(a < b ? a : b), mHigh(a < b ? b : a), mDelta(mHigh - mLow) {}

double Uniform::Sample() {
    return mGenerator->AsDouble() * mDelta + mLow;
}

} // namespace RNG

namespace {
thread_local uint32_t gRuntimeRandState = 1;
} // namespace

int32_t RuntimeRand() {
    gRuntimeRandState = gRuntimeRandState * 214013u + 2531011u;
    return int32_t((gRuntimeRandState >> 16) & 0x7FFF);
}

void RuntimeSrand(uint32_t seed) {
    gRuntimeRandState = seed;
}

void RuntimeRandFill(int32_t* draws, int32_t count) {
    constexpr uint32_t kMultiplier = 214013u;
    constexpr uint32_t kIncrement = 2531011u;
    uint32_t state = gRuntimeRandState;
    int32_t i = 0;
    if (count >= 16) {
        // Eight states a step apart, each jumping eight steps at a time (state x a^8 + c (a^7 + ... + 1), modulo
        // 2^32): the same sequence, without every draw waiting on the one before it.
        uint32_t jumpMultiplier = 1;
        uint32_t jumpIncrement = 0;
        uint32_t lanes[8];
        for (int32_t k = 0; k < 8; ++k) {
            jumpIncrement = jumpIncrement * kMultiplier + kIncrement;
            jumpMultiplier *= kMultiplier;
            state = state * kMultiplier + kIncrement;
            lanes[k] = state;
        }
        for (; i + 8 <= count; i += 8) {
            for (int32_t k = 0; k < 8; ++k) {
                draws[i + k] = int32_t((lanes[k] >> 16) & 0x7FFF);
            }
            // The state of the last draw given, from which the rest go on one at a time.
            state = lanes[7];
            for (int32_t k = 0; k < 8; ++k) {
                lanes[k] = lanes[k] * jumpMultiplier + jumpIncrement;
            }
        }
    }
    for (; i < count; ++i) {
        state = state * kMultiplier + kIncrement;
        draws[i] = int32_t((state >> 16) & 0x7FFF);
    }
    gRuntimeRandState = state;
}
