/*
 * Repaints each pixel of an image as part of a screen of repeating cells. RenderHalfTone builds a
 * cHalfTone for one run; its constructor picks the shape function, and Render fetches the jitter
 * table and read index before handing the pixels to ShadePixel. There the position becomes a place
 * inside a cell, the colour becomes a tone, and the shape turns both into a coverage that blends
 * the new colours. The table and the index outlive the engine and are shared by the whole process,
 * so the order of shading decides which jitter a pixel gets.
 */
#include "effects/engines/half_tone.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// Knuth's subtractive generator: a 55-entry state modulo 10^9 whose every output replaces the entry it was read
// from by the difference of two entries 31 places apart.
class cSubtractiveGenerator {
public:
    explicit cSubtractiveGenerator(int32_t seed) {
        constexpr int32_t kSeedConstant = 161803398;
        int32_t mj = std::abs(kSeedConstant - std::abs(seed)) % kModulus;
        mState[55] = mj;
        int32_t mk = 1;
        for (int32_t i = 1; i <= 54; ++i) {
            // 21 and 55 share no factor, so the 54 steps visit each of the entries 1 to 54 once:
            // 21, 42, 8, 29 and so on.
            const int32_t ii = (21 * i) % 55;
            mState[ii] = mk;
            mk = mj - mk;
            if (mk < 0)
                mk += kModulus;
            mj = mState[ii];
        }
        for (int32_t pass = 0; pass < 4; ++pass)
            for (int32_t i = 1; i <= 55; ++i) {
                mState[i] -= mState[1 + (i + 30) % 55];
                if (mState[i] < 0)
                    mState[i] += kModulus;
            }
    }

    int32_t Next() {
        if (++mNext == 56)
            mNext = 1;
        if (++mNextP == 56)
            mNextP = 1;
        // Both operands lie in 0 .. 999999999, so the difference stays above -10^9 and a single
        // addition of the modulus brings it back into range.
        int32_t value = mState[mNext] - mState[mNextP];
        if (value < 0)
            value += kModulus;
        mState[mNext] = value;
        return value;
    }

private:
    static constexpr int32_t kModulus = 1000000000;
    // Entries 1 to 55 hold the state; entry 0 is left unused so that the indices match the wrap
    // from 56 to 1 in Next.
    int32_t mState[56] = {};
    int32_t mNext = 0;
    int32_t mNextP = 31;
};

float gJitterTable[cHalfTone::kJitterCount];
std::once_flag gJitterFilled;
// Shared by every render; an atomic so that two renders at once only share jitter, never tear the index.
std::atomic<int32_t> gJitterIndex{2};

// The shapes that grow from a distance d: nothing below it, a ramp of slope 2 up to twice it, full beyond.
double HalfToneRamp(double d, double t) {
    if (t < d)
        return 0.0;
    // With d = 0.2 a tone of 0.3 gives 0.2 and a tone of 0.5 gives 1. The ramp ends at the value
    // 2d, from where the coverage steps up to 1.
    if (d >= t / 2)
        return (t - d) * 2.0;
    return 1.0;
}

double HalfToneCentreDistance(double fx, double fy) {
    return std::sqrt((fx - 0.5) * (fx - 0.5) + (fy - 0.5) * (fy - 0.5));
}

} // namespace

const float* cHalfTone::FillJitterTable() {
    // A render that arrives while another thread is filling the table waits here until it is
    // complete. The generator is local to the fill, so the contents depend on the seed alone.
    std::call_once(gJitterFilled, [] {
        cSubtractiveGenerator generator(kJitterSeed);
        for (float& value : gJitterTable)
            value = float(double(generator.Next()) * 1e-9);
    });
    return gJitterTable;
}

int32_t cHalfTone::JitterIndex() {
    // Relaxed order is enough because the index guards no other data: the table is published by
    // the call_once.
    return gJitterIndex.load(std::memory_order_relaxed);
}

void cHalfTone::SetJitterIndex(int32_t index) {
    gJitterIndex.store(index, std::memory_order_relaxed);
}

double cHalfTone::ShapeRoundSharp(double fx, double fy, double t) {
    // The distance is at most about 0.6, in the cell's corners, so a tone of 1 covers the whole
    // cell. The edge is a ramp 0.1 of tone wide: d = 0.3 gives 0.5 at tone 0.35.
    const double d = 0.85 * HalfToneCentreDistance(fx, fy);
    if (t < d)
        return 0.0;
    if (d > t - 0.1)
        return (t - d) * 10.0;
    return 1.0;
}

double cHalfTone::ShapeRoundSoft(double fx, double fy, double t) {
    return HalfToneRamp(0.85 * HalfToneCentreDistance(fx, fy), t);
}

double cHalfTone::ShapeSquare(double fx, double fy, double t) {
    // A centred square with side t. The comparison includes equality so that tone 1 also fills the
    // cell's border, where the right side is exactly 1.
    return t >= 2.0 * std::max(std::abs(fx - 0.5), std::abs(fy - 0.5)) ? 1.0 : 0.0;
}

double cHalfTone::ShapeDiagonals(double fx, double fy, double t) {
    return HalfToneRamp(std::min(std::abs(fx - (1.0 - fy)), std::abs(fx - fy)), t);
}

double cHalfTone::ShapeArc(double fx, double fy, double t) {
    // Distance from the middle of the edge fy = 0, scaled by the square root of 2. Coverage starts
    // near radius 1 and grows inwards as t rises; beyond that radius the far corners stay empty at
    // every tone.
    const double a = 1.414213562 * std::sqrt((fx - 0.5) * (fx - 0.5) + fy * fy);
    if (a > 1.41)
        return 0.0;
    return a > 1.414213562 * (1.0 - t) ? 1.0 : 0.0;
}

double cHalfTone::ShapeLines(double fx, double fy, double t) {
    return HalfToneRamp(std::abs(fx - 0.5), t);
}

double cHalfTone::ShapeCross(double fx, double fy, double t) {
    return HalfToneRamp(std::min(std::abs(fx - 0.5), std::abs(fy - 0.5)), t);
}

void cHalfTone::RGBToHSV(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& v) {
    v = std::max(r, std::max(g, b));
    const int32_t m = std::min(r, std::min(g, b));
    const int32_t d = v - m;
    h = 0;
    s = 0;
    if (v + m == 0) {
        v = 0;
        return;
    }
    // A full spread would give 256, hence the limit of 255.
    if (v != 0)
        s = std::min(255, d * 256 / v);
    // Greys leave with hue 0, as the divisions below need a spread above zero.
    if (d == 0)
        return;
    int32_t o;
    // The circle is measured in six sectors of 256 steps, chosen by which channel is largest and
    // which smallest, then divided by 6. For (100, 50, 25) the spread is 75, o = 255 - 170 = 85
    // and the hue is 14.
    if (r == v)
        o = g == m ? ((v - b) * 256) / d + 1280 : 255 - ((v - g) * 256) / d;
    else if (g == v)
        o = b == m ? ((v - r) * 256) / d + 255 : 768 - ((v - b) * 256) / d;
    else
        o = r == m ? ((v - g) * 256) / d + 768 : 1280 - ((v - r) * 256) / d;
    h = o / 6;
}

void cHalfTone::HSVToRGB(int32_t h, int32_t s, int32_t v, int32_t& r, int32_t& g, int32_t& b) {
    if (v == 0) {
        r = g = b = 0;
        return;
    }
    // Truncation can lose a level on the way back: hue 14, saturation 192, value 100 gives c = 75,
    // m = 25, f = 24 and so (100, 49, 25) in sector 0.
    const int32_t c = s * v / 256;
    const int32_t m = v - c;
    const int32_t f = c * ((h * 6) % 256) / 256;
    const int32_t rising = m + f;
    const int32_t falling = v - f;
    switch ((h * 6) / 256) {
    case 0:
        r = v, g = rising, b = m;
        break;
    case 1:
        r = falling, g = v, b = m;
        break;
    case 2:
        r = m, g = v, b = rising;
        break;
    case 3:
        r = m, g = falling, b = v;
        break;
    case 4:
        r = rising, g = m, b = v;
        break;
    default:
        r = v, g = m, b = falling;
        break;
    }
}

// mCos and mSin are computed from mAngle, so mAngle must stay declared before them in the class.
cHalfTone::cHalfTone(cRGBABlock* image, double frequencyX, double frequencyY, double jitterX, double jitterY,
                     double angle, int32_t type, int32_t mode, double amount)
    : mImage(image), mFrequencyX(frequencyX), mFrequencyY(frequencyY), mJitterX(jitterX), mJitterY(jitterY),
      mAngle(angle * 0.017453292519943295), mCos(std::cos(mAngle)), mSin(std::sin(mAngle)), mAmount(amount),
      mType(type), mMode(mode), mShape(nullptr), mStagger(0.0), mJitter(nullptr), mIndex(0) {
    // Indexed by eType, so the order must follow the enum; ShapeLines appears twice because the
    // two line types differ only in their stagger.
    static constexpr tShape kShapes[] = {ShapeRoundSharp, ShapeRoundSoft, ShapeSquare, ShapeDiagonals,
                                         ShapeArc,        ShapeLines,     ShapeLines,  ShapeCross};
    if (type >= 0 && type <= kCross) {
        mShape = kShapes[type];
        mStagger = type <= kLinesStaggered ? 0.5 : 0.0;
    }
}

// Relies on mJitter having been set by Render, and on mShape being non-null for the known modes.
void cHalfTone::ShadePixel(cRGBAPixel& pixel, float u, float v) {
    const float r = float(pixel.r) / 255.0f;
    const float g = float(pixel.g) / 255.0f;
    const float b = float(pixel.b) / 255.0f;

    // The index may be left up to two past the end by the previous pixel. From 4112 the reads are
    // entries 4112 and 1, and the next pixel starts at 3.
    if (mIndex > kJitterCount - 1)
        mIndex %= kJitterCount;
    const float nx = mJitter[mIndex];
    int32_t second = mIndex + kJitterStep;
    if (second > kJitterCount - 1)
        second %= kJitterCount;
    const float ny = mJitter[second];
    mIndex = second + kJitterStep;

    double x = double(u) * mFrequencyX + mJitterX * double(nx);
    double y = double(v) * mFrequencyY + mJitterY * double(ny);
    if (mAngle != 0.0) {
        // This is a rotation combined with a mirroring of y, so even a tiny angle flips the grid,
        // while an angle of exactly 0 skips the step and does not.
        const double rx = x * mCos + y * mSin;
        y = x * mSin - y * mCos;
        x = rx;
    }
    const double fy = y - std::floor(y);
    // The remainder is -1 for a negative odd row, so the test is against 0 and not 1. The shift
    // must come before fx is taken.
    if (mStagger != 0.0 && int64_t(y) % 2 != 0)
        x += mStagger;
    const double fx = x - std::floor(x);

    // In single precision, as the colour: opaque white has luminance exactly 1.
    const float luminance = 0.3f * r + 0.59f * g + 0.11f * b;
    double nr = r;
    double ng = g;
    double nb = b;
    switch (mMode) {
    case kGrey: {
        const double t = mShape(fx, fy, std::abs(luminance));
        nr = ng = nb = t;
        break;
    }
    case kValue:
    case kSaturation: {
        int32_t h, s, value, r1, g1, b1;
        RGBToHSV(pixel.r, pixel.g, pixel.b, h, s, value);
        if (mMode == kValue) {
            HSVToRGB(h, s, 255, r1, g1, b1);
            // The tone is the darkness: black spots grow over the colour at full value as the
            // pixel gets darker.
            const double t = mShape(fx, fy, 1.0 - value / 255.0);
            nr = (1.0 - t) * r1 / 255.0;
            ng = (1.0 - t) * g1 / 255.0;
            nb = (1.0 - t) * b1 / 255.0;
        } else {
            HSVToRGB(h, 255, value, r1, g1, b1);
            // Spots of neutral grey at the pixel's value grow over the fully saturated colour as
            // saturation falls. Where the coverage is 1 a grey pixel therefore stays grey.
            const double t = mShape(fx, fy, 1.0 - s / 255.0);
            nr = (1.0 - t) * r1 / 255.0 + t * value / 255.0;
            ng = (1.0 - t) * g1 / 255.0 + t * value / 255.0;
            nb = (1.0 - t) * b1 / 255.0 + t * value / 255.0;
        }
        break;
    }
    case kColourOnBlack: {
        const double t = mShape(fx, fy, luminance);
        nr = r * t;
        ng = g * t;
        nb = b * t;
        break;
    }
    case kColourOnWhite: {
        const double t = mShape(fx, fy, 1.0 - luminance);
        nr = (1.0 - t) + r * t;
        ng = (1.0 - t) + g * t;
        nb = (1.0 - t) + b * t;
        break;
    }
    default:
        break;
    }

    const double keep = double(1.0f - float(mAmount));
    // The colours are premultiplied, so no channel may exceed alpha: full white over an alpha of
    // 128 becomes 128, and a fully transparent pixel stays zero.
    auto mix = [&](double fresh, float old) {
        const double value = fresh * mAmount * 255.0 + double(old) * keep * 255.0;
        // The integer part, kept within the byte before it is limited to alpha.
        const int32_t byte = value <= 0.0 ? 0 : value >= 255.0 ? 255 : int32_t(value);
        return uint8_t(std::min<int32_t>(byte, pixel.a));
    };
    pixel.r = mix(nr, r);
    pixel.g = mix(ng, g);
    pixel.b = mix(nb, b);
}

void cHalfTone::Render() {
    if (mImage == nullptr || !mImage->HasPixels() || mShape == nullptr)
        return;
    mJitter = FillJitterTable();
    mIndex = JitterIndex();
    const float stepU = 1.0f / float(mImage->Width());
    const float stepV = 1.0f / float(mImage->Height());
    for (int32_t y = 0; y < mImage->Height(); ++y) {
        cRGBAPixel* row = mImage->Row(y);
        const float v = float(y) * stepV;
        for (int32_t x = 0; x < mImage->Width(); ++x)
            ShadePixel(row[x], float(x) * stepU, v);
    }
    // Stored once at the end; when renders overlap, the last to finish sets the start of the next.
    // The early return above leaves the index untouched.
    SetJitterIndex(mIndex);
}

void RenderHalfTone(cRGBABlock* image, double frequencyX, double frequencyY, double jitterX, double jitterY,
                    double angle, int32_t type, int32_t mode, double amount) {
    cHalfTone engine(image, frequencyX, frequencyY, jitterX, jitterY, angle, type, mode, amount);
    engine.Render();
}

} // namespace nRender8
