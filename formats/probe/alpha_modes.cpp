#include "formats/probe/alpha_modes.h"

#include <emmintrin.h>

#include <atomic>
#include <cstdlib>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

namespace {

std::atomic<int32_t> gAlphaSaveMode{2};

const cWString kAlphaModesSection(u"IO");
const cWString kLoadKey(u"AlphaLoadMode");
const cWString kSaveKey(u"AlphaSaveMode");

// The text identifiers of modes 0 to 4: in a choice list, and in a field.
constexpr uint32_t kChoiceTexts[5] = {3045, 3047, 3049, 3050, 3051};
constexpr uint32_t kFieldTexts[5] = {3045, 3046, 3048, 3050, 3051};

// The key's decimal value, or the current value when the key is absent.
int32_t ReadMode(const cWString& key, int32_t current) {
    char buffer[32];
    GetConfigStringA(kAlphaModesSection, key, buffer, cWString::Format(u"%d", current), int32_t(sizeof buffer));
    return int32_t(std::strtol(buffer, nullptr, 10));
}

cWString ModeText(const uint32_t (&table)[5], int32_t mode) {
    if (mode < 0 || mode > 4)
        return cWString();
    return cWString(GetLocalizedText(table[mode]));
}

// Straight colour c x 255 / a (truncated) for c <= a < 255 without a division: x / a is (x x m) >> 24 with
// m = ceil(2^24 / a), exact for every x below 2^16 (the error x (m a - 2^24) / 2^24 stays below 1 / a).
struct cStraightScale {
    uint32_t multiplier[256] = {};
    cStraightScale() {
        for (uint32_t a = 1; a < 256; ++a)
            multiplier[a] = uint32_t(((uint64_t(1) << 24) + a - 1) / a);
    }
    uint8_t Straight(uint8_t c, uint8_t a) const {
        return uint8_t((uint64_t(c) * 255u * multiplier[a]) >> 24);
    }
};
const cStraightScale kStraightScale;

// Save mode 2 on one pixel.
cRGBAPixel StraightPixel(cRGBAPixel p) {
    if (p.a > 0 && p.a < 255 && p.b <= p.a && p.g <= p.a && p.r <= p.a) {
        p.b = kStraightScale.Straight(p.b, p.a);
        p.g = kStraightScale.Straight(p.g, p.a);
        p.r = kStraightScale.Straight(p.r, p.a);
    }
    return p;
}

// Save mode 2 four pixels at a time, with the same bytes: c x 255 is exact in single precision, and so is the
// truncated quotient c x 255 / a, since a quotient that is not whole lies at least 1 / a (1 / 254 or more) from the
// next whole number while the division's rounding moves it by less than 2^-17 below 256. Pixels of alpha 0 divide by 1;
// they are kept as they are anyway.
void StraightPixelsSse2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    const __m128 scale = _mm_set1_ps(255.0f);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i a = _mm_srli_epi32(p, 24);
        const __m128i b = _mm_and_si128(p, byte);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), byte);
        const __m128i above = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(b, a), _mm_cmpgt_epi32(g, a)),
                                           _mm_cmpgt_epi32(r, a));
        const __m128i scaled =
            _mm_andnot_si128(above, _mm_and_si128(_mm_cmpgt_epi32(a, zero), _mm_cmplt_epi32(a, byte)));
        if (_mm_movemask_epi8(scaled) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), p);
            continue;
        }
        const __m128 divisor = _mm_cvtepi32_ps(_mm_or_si128(a, _mm_and_si128(_mm_cmpeq_epi32(a, zero), one)));
        auto straight = [&](__m128i c) {
            return _mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(c), scale), divisor));
        };
        const __m128i q = _mm_or_si128(_mm_or_si128(straight(b), _mm_slli_epi32(straight(g), 8)),
                                       _mm_or_si128(_mm_slli_epi32(straight(r), 16), _mm_slli_epi32(a, 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_or_si128(_mm_and_si128(scaled, q), _mm_andnot_si128(scaled, p)));
    }
    for (; i < count; ++i)
        destination[i] = StraightPixel(source[i]);
}

} // namespace

int32_t GetAlphaSaveMode() {
    return gAlphaSaveMode.load(std::memory_order_relaxed);
}

int32_t SetAlphaSaveMode(int32_t mode) {
    return gAlphaSaveMode.exchange(mode, std::memory_order_relaxed);
}

void ApplyAlphaSaveMode(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode) {
    if (count <= 0)
        return;
    switch (mode) {
    case 2:
        if (nOS::UseSSE()) {
            StraightPixelsSse2(source, destination, count);
            break;
        }
        for (int32_t i = 0; i < count; ++i)
            destination[i] = StraightPixel(source[i]);
        break;
    case 3:
        for (int32_t i = 0; i < count; ++i) {
            cRGBAPixel p = source[i];
            p.a = 255;
            destination[i] = p;
        }
        break;
    case 4:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t a = source[i].a;
            destination[i] = cRGBAPixel{a, a, a, a};
        }
        break;
    case 5:
        for (int32_t i = 0; i < count; ++i) {
            cRGBAPixel p = source[i];
            if (p.a == 0)
                p = cRGBAPixel{0, 0, 0, 0};
            else
                p.a = 255;
            destination[i] = p;
        }
        break;
    default:
        if (destination != source)
            CopyPixels32(destination, source, count);
        break;
    }
}

void LoadAlphaModes() {
    SetAlphaLoadMode(ReadMode(kLoadKey, GetAlphaLoadMode()));
    SetAlphaSaveMode(ReadMode(kSaveKey, GetAlphaSaveMode()));
}

void SaveAlphaModes() {
    SetConfigString(kAlphaModesSection, kLoadKey, cWString::Format(u"%d", GetAlphaLoadMode()));
    SetConfigString(kAlphaModesSection, kSaveKey, cWString::Format(u"%d", GetAlphaSaveMode()));
}

cWString GetAlphaModeChoiceText(int32_t mode) {
    return ModeText(kChoiceTexts, mode);
}

cWString GetAlphaModeText(int32_t mode) {
    return ModeText(kFieldTexts, mode);
}
