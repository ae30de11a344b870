/*
 * Turns seconds into frame positions and does the sample arithmetic of mixing. 16-bit samples are
 * added into 32-bit sums and brought back to 16 bits only at the end, so several loud tracks can
 * pass the 16-bit range in between without being cut. cTrack::AddFrames is the default way for a
 * track to join a mix: it reads into scratch memory and hands the wanted part to AddSamples;
 * ScaleMix later turns the sums into output. The vector loops handle whole groups and leave their
 * index where they stopped; the plain loop finishes from there, so both must give the same values.
 */
#include "sound/track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/system_info.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace nSound {

// 1.5 s at 44100 gives 66150, and a product of -0.9 gives 0, not -1. The range is tested before
// the cast because converting a double that does not fit int32 is undefined.
int32_t TruncateToFrames(double seconds, int32_t samplingRate) {
    const double frames = std::trunc(seconds * double(samplingRate));
    // The comparison is negated so that NaN, which compares false with everything, also ends up
    // here.
    if (!(frames > -2147483648.0)) {
        return frames < 0.0 ? INT32_MIN : 0; // NaN gives 0
    }
    return frames < 2147483647.0 ? int32_t(frames) : INT32_MAX;
}

namespace {

int16_t ScaleOne(int32_t sum, float volume) {
    // Limited in single precision first, so that a product beyond the int32 range cannot wrap.
    const float product = std::min(32767.0f, std::max(-32768.0f, float(sum) * volume));
    // The cast drops the fraction just as _mm_cvttps_epi32 does in ScaleMix: -2.7 becomes -2 on
    // both paths.
    return int16_t(product);
}

} // namespace

int32_t cTrack::AddFrames(int32_t* sum, int16_t* scratch, int32_t frames, int32_t& delivered, int32_t firstFrame,
                          int32_t channels, int64_t begin, int64_t end) {
    // On failure nothing has been added to the sums, and `delivered` stays as ReadFrames left it,
    // without the limit below.
    if (const int32_t result = ReadFrames(scratch, frames, delivered, firstFrame); result != 0) {
        return result;
    }
    // The count comes from an overridden method, so it is forced into 0 .. frames before it bounds
    // the reads from scratch.
    delivered = std::clamp(delivered, 0, std::max(frames, 0));
    // `begin` and `end` count samples, not frames: 100 delivered frames of 2 channels limit `end`
    // to 200.
    end = std::min(end, int64_t(channels) * delivered);
    if (end > begin) {
        AddSamples(sum + begin, scratch + begin, end - begin);
    }
    return 0;
}

void ScaleMix(int16_t* buffer, const int32_t* accumulator, int32_t count, double volume) {
    const float gain = float(volume);
    int32_t k = 0;
#if defined(__SSE2__)
    const auto* bufferBytes = reinterpret_cast<const char*>(buffer);
    const auto* sumBytes = reinterpret_cast<const char*>(accumulator);
    // With overlapping arrays a store to `buffer` can change sums that are still to be read. The
    // vector loop loads eight sums before it stores, so it would see other values than the plain
    // loop; such calls take the plain loop.
    const bool apart = bufferBytes + size_t(std::max(count, 0)) * sizeof(int16_t) <= sumBytes ||
                       sumBytes + size_t(std::max(count, 0)) * sizeof(int32_t) <= bufferBytes;
    if (nOS::UseSSE() && count >= 8 && apart) {
        const __m128 g = _mm_set1_ps(gain);
        const __m128 low = _mm_set1_ps(-32768.0f);
        const __m128 high = _mm_set1_ps(32767.0f);
        for (; k + 8 <= count; k += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(accumulator + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(accumulator + k + 4));
            // The limits must come before the conversion: _mm_cvttps_epi32 turns a value beyond
            // int32 into INT32_MIN, which would make a very loud positive sum -32768 instead of
            // 32767.
            const __m128 pa = _mm_min_ps(high, _mm_max_ps(low, _mm_mul_ps(_mm_cvtepi32_ps(a), g)));
            const __m128 pb = _mm_min_ps(high, _mm_max_ps(low, _mm_mul_ps(_mm_cvtepi32_ps(b), g)));
            const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(pa), _mm_cvttps_epi32(pb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + k), packed);
        }
    }
#endif
    for (; k < count; ++k) {
        buffer[k] = ScaleOne(accumulator[k], gain);
    }
}

#if defined(__SSE2__)
namespace {

// AddSamplesAvx2 is compiled for AVX2 whatever the rest of the file targets, so it may run only
// after this has returned true.
bool MixerHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The first sums of AddSamples sixteen samples at a time, each widened with its sign; returns the samples done.
__attribute__((target("avx2"))) int64_t AddSamplesAvx2(int32_t* sum, const int16_t* samples, int64_t count) {
    int64_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m256i low = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k)));
        const __m256i high = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k + 8)));
        auto* out = reinterpret_cast<__m256i*>(sum + k);
        _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), low));
        _mm256_storeu_si256(out + 1, _mm256_add_epi32(_mm256_loadu_si256(out + 1), high));
    }
    // A multiple of 16; up to 15 samples are left to the caller.
    return k;
}

} // namespace
#endif

void AddSamples(int32_t* sum, const int16_t* samples, int64_t count) {
    // `k` runs on through all the loops: 27 samples with AVX2 are done as 16, then 8, then 3 one
    // by one.
    int64_t k = 0;
#if defined(__SSE2__)
    if (nOS::UseSSE()) {
        if (MixerHasAvx2()) {
            k = AddSamplesAvx2(sum, samples, count);
        }
        for (; k + 8 <= count; k += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
            // Each sample widened with its sign: placed in the upper half of a 32-bit lane, shifted down.
            const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
            const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
            auto* out = reinterpret_cast<__m128i*>(sum + k);
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), low));
            _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), high));
        }
    }
#endif
    for (; k < count; ++k) {
        sum[k] += samples[k];
    }
}

// The shift rounds down, not toward zero: at gain 128 a sample of 3 becomes 1, but -3 becomes -384
// >> 8 = -2. With gain in 0 .. 256 the result fits 16 bits, so neither the cast nor the saturating
// pack alters it.
void ApplyFixedGain(int16_t* samples, int32_t count, int32_t gain) {
    int32_t k = 0;
#if defined(__SSE2__)
    if (nOS::UseSSE() && count >= 16) {
        const __m128i g = _mm_set1_epi16(int16_t(gain));
        for (; k + 8 <= count; k += 8) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
            const __m128i lo = _mm_mullo_epi16(s, g);
            const __m128i hi = _mm_mulhi_epi16(s, g);
            // Interleaving the low and high halves of the products rebuilds the full 32-bit
            // products, which are then shifted as in the plain loop.
            const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 8);
            const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + k), _mm_packs_epi32(p0, p1));
        }
    }
#endif
    for (; k < count; ++k) {
        samples[k] = int16_t((int32_t(samples[k]) * gain) >> 8);
    }
}

int32_t PeakOfFrames(const int16_t* samples, int32_t frames, int32_t channels, int32_t channel) {
    int32_t most = 0;
    int32_t f = 0;
#if defined(__SSE2__)
    // One or two channels: eight samples at a time, whose magnitudes a saturating negation keeps at 32767 at most;
    // the lanes of the channel are looked at in the end.
    if (nOS::UseSSE() && (channels == 1 || channels == 2) && frames >= 16) {
        const __m128i zero = _mm_setzero_si128();
        __m128i loudest = zero;
        const int32_t count = frames * channels;
        int32_t k = 0;
        for (; k + 8 <= count; k += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + k));
            loudest = _mm_max_epi16(loudest, _mm_max_epi16(v, _mm_subs_epi16(zero, v)));
        }
        alignas(16) int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), loudest);
        // Eight is a multiple of 1 and of 2, so a lane holds the same channel in each group;
        // channel 1 of 2 is in lanes 1, 3, 5 and 7.
        for (int32_t lane = channel; lane < 8; lane += channels) {
            most = std::max(most, int32_t(lanes[lane]));
        }
        // Back from samples to frames: 17 stereo frames are 34 samples, 32 are done, and the plain
        // loop goes on at frame 16.
        f = k / channels;
    }
#endif
    for (; f < frames; ++f) {
        most = std::max(most, std::abs(int32_t(samples[size_t(f) * size_t(channels) + size_t(channel)])));
    }
    return std::min(most, 32767);
}

} // namespace nSound
