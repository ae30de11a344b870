#pragma once
#include <cstdint>

// Seeded generators whose sequences repeat exactly for the same seeds: effects that scatter, shake or grain render
// the same frame the same way every time.
namespace RNG {

// Base of generators: 32-bit draws and their conversions to [0, 1).
class Rng {
public:
    Rng() = default;
    virtual ~Rng() = default;
    virtual void Reset() = 0;
    virtual uint32_t Next() = 0;

    // Two draws: the first gives the low 32 mantissa bits, the second the high 20.
    double AsDouble();
    // One draw: its low 23 bits are the mantissa.
    float AsFloat();
};

// Combined multiplicative linear congruential generator (L'Ecuyer's multipliers and moduli). The arithmetic wraps
// at 32 bits exactly as the stored sequences expect.
class MLCG : public Rng {
public:
    MLCG(int32_t seedOne, int32_t seedTwo);
    ~MLCG() override = default;

    void Reset() override;
    uint32_t Next() override;

    int32_t SeedOne() const { return mSeedOne; }
    int32_t SeedTwo() const { return mSeedTwo; }
    // The seeds take effect at the next Reset.
    void SetSeedOne(int32_t seed) { mSeedOne = seed; }
    void SetSeedTwo(int32_t seed) { mSeedTwo = seed; }
    int32_t StateOne() const { return mStateOne; }
    int32_t StateTwo() const { return mStateTwo; }

private:
    int32_t mSeedOne;
    int32_t mSeedTwo;
    int32_t mStateOne;
    int32_t mStateTwo;
};

// Base of distributions over a generator that it does not own.
class Random {
public:
    explicit Random(Rng* generator) : mGenerator(generator) {}
    virtual ~Random() = default;
    virtual double Sample() = 0;

    Rng* Generator() const { return mGenerator; }
    void SetGenerator(Rng* generator) { mGenerator = generator; }

protected:
    Rng* mGenerator;
};

// Uniform values in [low, high), where low and high are the smaller and larger of the two bounds.
class Uniform : public Random {
public:
    Uniform(double a, double b, Rng* generator);
    ~Uniform() override = default;

    double Sample() override;
    virtual double operator()() { return Sample(); }

    double Low() const { return mLow; }
    double High() const { return mHigh; }

private:
    double mLow;
    double mHigh;
    double mDelta;
};

} // namespace RNG

// The run-time library's rand(): the 15-bit linear congruential sequence (state x 214013 + 2531011, result bits 16
// to 30), one state per thread, first seeded with 1. Script and paint code share it, as they shared the C library's.
int32_t RuntimeRand();
// Seeds the calling thread's sequence (the run-time library's srand()).
void RuntimeSrand(uint32_t seed);
// The next count draws of the calling thread's sequence, in order, as count calls of RuntimeRand() give them.
void RuntimeRandFill(int32_t* draws, int32_t count);
