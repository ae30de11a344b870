#include "image/rle_compose.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "image/color_operators.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/cpu_features.h"
#include "image/internal/sse_arithmetic.h"
#include "image/rle_compose_avx2.h"

namespace {

using nBlendArithmetic::Mul255;

// d moved toward r by w / 255, on signed values with flooring shifts.
inline uint8_t Blend255Byte(int32_t d, int32_t r, int32_t w) {
    const int32_t t = (r - d) * w + 128;
    return static_cast<uint8_t>(d + ((t + (t >> 8)) >> 8));
}

inline uint8_t Clamp255(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Pixels in coded data are not aligned.
inline cRGBAPixel LoadPixel(const uint8_t* at) {
    cRGBAPixel pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

inline uint32_t LoadBits(const cRGBAPixel& pixel) {
    uint32_t bits;
    std::memcpy(&bits, &pixel, 4);
    return bits;
}

// n copies of one pixel word: two pixels to a 64-bit store, then the odd one.
inline void FillWords(cRGBAPixel* destination, uint32_t word, int32_t n) {
    const uint64_t pair = uint64_t(word) * 0x100000001u;
    int32_t i = 0;
    for (; i + 2 <= n; i += 2)
        std::memcpy(destination + i, &pair, 8);
    if (i < n)
        std::memcpy(destination + i, &word, 4);
}

// The same bytes, four pixels to a 16-byte store, the last store ending at the last pixel.
inline void FillWordsVector(cRGBAPixel* destination, uint32_t word, int32_t n) {
    if (n < 4) {
        FillWords(destination, word, n);
        return;
    }
    const __m128i v = _mm_set1_epi32(static_cast<int32_t>(word));
    for (int32_t i = 0; i + 4 < n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + n - 4), v);
}

inline uint8_t& PixelChannel(cRGBAPixel& p, int32_t i) {
    return reinterpret_cast<uint8_t*>(&p)[i];
}
inline uint8_t PixelChannel(const cRGBAPixel& p, int32_t i) {
    return reinterpret_cast<const uint8_t*>(&p)[i];
}

// Unpremultiplied colour channel (truncating); the alpha byte is left as it is.
inline cRGBAPixel Unpremultiply(cRGBAPixel p) {
    if (p.a == 0)
        return {0, 0, 0, 0};
    if (p.a == 255)
        return p;
    const int32_t a = p.a;
    auto straight = [a](int32_t c) { return uint8_t(nBlendArithmetic::DivideByAlpha(c * 255, a)); };
    return {straight(p.b), straight(p.g), straight(p.r), p.a};
}

// What a mode needs from its source pixel, computed once per repeat run.
struct cSource {
    cRGBAPixel s; // the source pixel
    cRGBAPixel p; // mode-specific scaled or unpremultiplied source
    int32_t k;    // coverage
    int32_t a;    // opacity on the partial path
    bool full;
};

// Walks one coded row; tMode::Prepare returns false where the whole source pixel (or repeat run) leaves the
// destination unchanged, tMode::Apply changes one destination pixel. tMode::cState is what the walk keeps: cSource,
// or a mode's own extension of it.
template <class tMode>
const uint8_t* WalkRow(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    if (count <= 0)
        return source;
    typename tMode::cState src{};
    src.full = opacity >= 255;
    src.a = src.full ? 255 : std::max(opacity, 0);
    while (count > 0) {
        const int32_t header = static_cast<int8_t>(*source++);
        if (header == -128) // a filler byte
            continue;
        if (header < 0) {
            const int32_t n = std::min(1 - header, count);
            src.s = LoadPixel(source);
            source += 4;
            if (tMode::Prepare(src))
                tMode::ApplyRun(src, destination, n);
            destination += n;
            count -= n;
        } else {
            const int32_t n = header + 1;
            const int32_t m = std::min(n, count);
            if constexpr (requires { tMode::kCopiesFullLiterals; }) {
                if (src.full) {
                    std::memcpy(destination, source, 4 * static_cast<size_t>(m));
                    source += 4 * n;
                    destination += m;
                    count -= m;
                    continue;
                }
            }
            for (int32_t i = 0; i < m; ++i) {
                src.s = LoadPixel(source + 4 * i);
                if (tMode::Prepare(src))
                    tMode::Apply(src, destination[i]);
            }
            source += 4 * n;
            destination += m;
            count -= m;
        }
    }
    return source;
}

// Common part: coverage and the skip of transparent or fully faded source pixels.
template <class tDerived> struct cModeBase {
    using cState = cSource;
    static bool Prepare(cSource& src) {
        if (src.s.a == 0)
            return false;
        src.k = src.full ? src.s.a : (src.a * src.s.a) >> 8;
        if (src.k == 0)
            return false;
        return tDerived::PrepareMore(src);
    }
    static bool PrepareMore(cSource&) { return true; }
    static void ApplyRun(const cSource& src, cRGBAPixel* d, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            tDerived::Apply(src, d[i]);
    }
};

// The source scaled by the opacity, as the modes that add a scaled source take it.
struct cColor : cModeBase<cColor> {
    static bool PrepareMore(cSource& src) {
        src.p = src.s;
        if (!src.full)
            for (int32_t i = 0; i < 4; ++i)
                PixelChannel(src.p, i) = uint8_t((src.a * PixelChannel(src.s, i)) >> 8);
        return true;
    }
};

// The normal mode's portable walk, two channels to a 16-bit lane of one 64-bit word: a pixel word b g r a spreads to
// lanes b r (bits 0 and 16) and g a (bits 32 and 48), so one multiply scales all four channels. Per source pixel s
// (its alpha k on the full path, s scaled by the opacity with alpha k = (opacity * s.a) >> 8 on the partial path):
// k 0 leaves the destination, an opaque source on the full path is written as it is, and otherwise each channel
// becomes s + Mul255(d, 255 - k), truncated to a byte, with a destination of alpha 0 taken as all zero (so the
// source is written as it is).
namespace nColorWords {

constexpr uint64_t kLanes = 0x00ff00ff00ff00ffull;
constexpr uint64_t kHalf = 0x0080008000800080ull;

inline uint64_t Spread(uint32_t word) {
    return (uint64_t(word) | (uint64_t(word) << 24)) & kLanes;
}
inline uint32_t Gather(uint64_t lanes) {
    lanes &= kLanes;
    return uint32_t(lanes) | uint32_t(lanes >> 24);
}
inline uint32_t Load(const void* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}
inline void Store(void* at, uint32_t word) {
    std::memcpy(at, &word, 4);
}
// The source lanes plus every channel of the destination word times w / 255, rounded to nearest.
inline uint32_t Over(uint64_t sourceLanes, uint32_t destination, uint64_t w) {
    destination &= 0u - uint32_t(destination >= 0x01000000u); // alpha 0: nothing of it shows through
    const uint64_t t = Spread(destination) * w + kHalf;
    return Gather(sourceLanes + (((t + ((t >> 8) & kLanes)) >> 8) & kLanes));
}

template <bool kFull>
const uint8_t* WalkRow(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    const uint64_t a = kFull ? 255 : uint64_t(std::max(opacity, 0));
    while (count > 0) {
        const int32_t header = static_cast<int8_t>(*source++);
        if (header == -128) // a filler byte
            continue;
        if (header < 0) {
            const int32_t n = std::min(1 - header, count);
            const uint32_t s = Load(source);
            source += 4;
            const uint32_t k = kFull ? s >> 24 : uint32_t((a * (s >> 24)) >> 8);
            if (kFull && k == 255) {
                FillWords(destination, s, n);
            } else if (k != 0) {
                const uint64_t p = kFull ? Spread(s) : ((Spread(s) * a) >> 8) & kLanes;
                const uint64_t w = 255 - k;
                for (int32_t i = 0; i < n; ++i)
                    Store(destination + i, Over(p, Load(destination + i), w));
            }
            destination += n;
            count -= n;
        } else {
            const int32_t n = header + 1;
            const int32_t m = std::min(n, count);
            for (int32_t i = 0; i < m; ++i) {
                const uint32_t s = Load(source + 4 * i);
                if (kFull) {
                    const uint32_t k = s >> 24;
                    if (k == 255)
                        Store(destination + i, s);
                    else if (k != 0)
                        Store(destination + i, Over(Spread(s), Load(destination + i), 255 - k));
                } else {
                    const uint64_t p = ((Spread(s) * a) >> 8) & kLanes;
                    const uint32_t k = uint32_t(p >> 48);
                    if (k != 0)
                        Store(destination + i, Over(p, Load(destination + i), 255 - k));
                }
            }
            source += 4 * n;
            destination += m;
            count -= m;
        }
    }
    return source;
}

} // namespace nColorWords

struct cBehind : cModeBase<cBehind> {
    static void Apply(const cSource& src, cRGBAPixel& d) {
        if (src.full) {
            const int32_t room = 255 - d.a;
            for (int32_t i = 0; i < 4; ++i)
                PixelChannel(d, i) = uint8_t(PixelChannel(d, i) + Mul255(room, PixelChannel(src.s, i)));
            return;
        }
        const int32_t l = Mul255(255 - d.a, src.a);
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = uint8_t(PixelChannel(d, i) + ((l * PixelChannel(src.s, i)) >> 8));
    }
};

struct cErase : cModeBase<cErase> {
    static bool PrepareMore(cSource& src) {
        // Partial path: f = 256 - mul255(a, S.A), applied only where a * S.A >= 256 (k != 0 above).
        src.k = src.full ? 255 - src.s.a : 256 - Mul255(src.a, src.s.a);
        return true;
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) =
                uint8_t(src.full ? Mul255(PixelChannel(d, i), src.k) : (PixelChannel(d, i) * src.k) >> 8);
    }
};

struct cShade : cModeBase<cShade> {
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 3; ++i)
            PixelChannel(d, i) = uint8_t(std::max(0, PixelChannel(d, i) - src.k));
    }
};

struct cLight : cModeBase<cLight> {
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = uint8_t(std::min(255, PixelChannel(d, i) + src.k));
    }
};

struct cAdd : cModeBase<cAdd> {
    static bool PrepareMore(cSource& src) { return cColor::PrepareMore(src); }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = uint8_t(std::min(255, PixelChannel(d, i) + PixelChannel(src.p, i)));
    }
};

struct cSub : cModeBase<cSub> {
    static bool PrepareMore(cSource& src) {
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t gap = src.s.a - PixelChannel(src.s, i);
            PixelChannel(src.p, i) = uint8_t(src.full ? gap : (src.a * gap) >> 8);
        }
        return true;
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 3; ++i)
            PixelChannel(d, i) = uint8_t(std::max(0, PixelChannel(d, i) - PixelChannel(src.p, i)));
    }
};

struct cMultiply : cModeBase<cMultiply> {
    static bool PrepareMore(cSource& src) {
        src.p = Unpremultiply(src.s);
        return true;
    }
    // The channels by name: a loop over bytes of the pixel kept the colour in memory.
    static void Apply(const cSource& src, cRGBAPixel& d) {
        const int32_t k = src.k;
        d.b = Blend255Byte(d.b, Mul255(src.p.b, d.b), k);
        d.g = Blend255Byte(d.g, Mul255(src.p.g, d.g), k);
        d.r = Blend255Byte(d.r, Mul255(src.p.r, d.r), k);
    }
};

struct cScreen : cModeBase<cScreen> {
    static bool PrepareMore(cSource& src) { return cColor::PrepareMore(src); }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t dc = PixelChannel(d, i);
            PixelChannel(d, i) = uint8_t(dc + Mul255(src.k, Mul255(d.a - dc, PixelChannel(src.p, i))));
        }
    }
};

struct cReplace : cModeBase<cReplace> {
    static bool PrepareMore(cSource& src) {
        src.k = src.full ? src.s.a : Mul255(src.s.a, src.k);
        return true;
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t t = (PixelChannel(src.s, i) * d.a * 256 / src.s.a) >> 8;
            PixelChannel(d, i) = Blend255Byte(PixelChannel(d, i), t, src.k);
        }
    }
};

// Copy writes every pixel, transparent ones too.
struct cCopy {
    using cState = cSource;
    static constexpr bool kCopiesFullLiterals = true; // full opacity: literal runs are copied as they stand
    static bool Prepare(cSource&) { return true; }
    static void ApplyRun(const cSource& src, cRGBAPixel* d, int32_t n) {
        if (src.full) {
            FillWords(d, LoadBits(src.s), n);
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            Apply(src, d[i]);
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        if (src.full) {
            d = src.s;
            return;
        }
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = uint8_t((PixelChannel(d, i) * (256 - src.a) + PixelChannel(src.s, i) * src.a) >> 8);
    }
};

// Source inside destination: the source masked by the destination's alpha; a transparent source clears.
struct cInside {
    using cState = cSource;
    static bool Prepare(cSource&) { return true; }
    static void ApplyRun(const cSource& src, cRGBAPixel* d, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Apply(src, d[i]);
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        if (src.s.a == 0) {
            d = {0, 0, 0, 0};
            return;
        }
        const int32_t w = src.full ? d.a : (src.a * d.a) >> 8;
        if (w == 0)
            return;
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = uint8_t(Mul255(PixelChannel(src.s, i), w));
    }
};

struct cSub2 : cModeBase<cSub2> {
    static void Apply(const cSource& src, cRGBAPixel& d) {
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t dc = PixelChannel(d, i);
            PixelChannel(d, i) =
                uint8_t(Mul255(std::max(dc - PixelChannel(src.s, i), 0), src.k) + Mul255(dc, 255 - src.k));
        }
    }
};

// Colour-combining modes: op on the unpremultiplied colours, premultiplied by D.A, reached with weight k.
template <int32_t (*tOp)(int32_t u, int32_t v)> struct cCombine : cModeBase<cCombine<tOp>> {
    static bool PrepareMore(cSource& src) {
        src.p = Unpremultiply(src.s);
        return true;
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        const cRGBAPixel v = Unpremultiply(d);
        cRGBAPixel r{0, 0, 0, d.a};
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t c = tOp(PixelChannel(src.p, i), PixelChannel(v, i));
            PixelChannel(r, i) = d.a == 255 ? uint8_t(c) : d.a == 0 ? 0 : uint8_t(Mul255(c, d.a));
        }
        for (int32_t i = 0; i < 4; ++i)
            PixelChannel(d, i) = Blend255Byte(PixelChannel(d, i), PixelChannel(r, i), src.k);
    }
};

int32_t OpDifference(int32_t u, int32_t v) {
    return std::abs(v - u);
}
int32_t OpDivide(int32_t u, int32_t v) {
    return std::min(255, (v * 256) / (u + 1));
}
int32_t OpOverlay(int32_t u, int32_t v) {
    return Mul255(v, v + 2 * Mul255(u, 255 - v));
}
int32_t OpLight2(int32_t u, int32_t v) {
    return std::min(255, (v * 256) / (256 - u));
}
int32_t OpShade2(int32_t u, int32_t v) {
    const int32_t q = ((v - 255) * 256) / (u + 1);
    return q < -255 ? 0 : q + 255;
}
int32_t OpHardLight(int32_t u, int32_t v) {
    if (u <= 128)
        return std::min(255, (2 * u * v) >> 8);
    return 255 - (((255 - v) * (511 - 2 * u)) >> 8);
}
int32_t OpSoftLight(int32_t u, int32_t v) {
    return Mul255(Mul255(u, v), 255 - v) + Mul255(v, 255 - Mul255(255 - u, 255 - v));
}
int32_t OpGrainExtract(int32_t u, int32_t v) {
    return Clamp255(v - u + 128);
}
int32_t OpGrainMerge(int32_t u, int32_t v) {
    return Clamp255(v + u - 128);
}
int32_t OpDarken(int32_t u, int32_t v) {
    return std::min(u, v);
}
int32_t OpLighten(int32_t u, int32_t v) {
    return std::max(u, v);
}
int32_t OpOverlay2(int32_t u, int32_t v) {
    if (v < 128) {
        const int32_t t = 2 * u * v + 128;
        return (t + (t >> 8)) >> 8;
    }
    const int32_t t = 2 * (255 - u) * (255 - v) + 128;
    return 255 - ((t + (t >> 8)) >> 8);
}

// The colour operators take premultiplied pixels only: a straight colour above 255 can send their HSL arithmetic out
// of range. Stored images keep the pixels they were given, colour above alpha included, so such colour bytes are held
// at the alpha before the operators see them; premultiplied pixels pass unchanged.
inline cRGBAPixel HeldAtAlpha(cRGBAPixel p) {
    return {std::min(p.b, p.a), std::min(p.g, p.a), std::min(p.r, p.a), p.a};
}

// HSL and HSV modes through the one-pixel colour operators; transparent destinations stay as they are.
template <cRGBAPixel (*tFull)(cRGBAPixel, cRGBAPixel), cRGBAPixel (*tPartial)(cRGBAPixel, cRGBAPixel, int32_t)>
struct cColorModel : cModeBase<cColorModel<tFull, tPartial>> {
    static bool PrepareMore(cSource& src) {
        src.p = HeldAtAlpha(src.s);
        return true;
    }
    static void Apply(const cSource& src, cRGBAPixel& d) {
        if (d.a == 0)
            return;
        d = src.full ? tFull(HeldAtAlpha(d), src.p) : tPartial(HeldAtAlpha(d), src.p, src.a);
    }
};

// Hue leaves the destination where the source has no saturation (rounded to a byte). What a destination pixel is
// moved toward depends on it and the source's hue only, and sources of one colour at many alphas (a soft brush, an
// antialiased edge) come out at a few neighbouring hues: over a destination pixel equal to the one before, the targets
// of the last hues are kept, and the result itself where the hue and weight are also those of the pixel before.
struct cHue : cModeBase<cHue> {
    // Only the base and lastDestination are set up front (the rest is written before it is read): a row call
    // clears no more than the other modes' walks do.
    struct cState : cSource {
        cState() : cSource{}, lastDestination(0) {}
        int32_t hue; // the source's, in degrees
        // The last destination pixel worked out (0 before the first: a transparent destination is left before it
        // gets this far) with its HSV, the targets of the last source hues over it (slot hue mod 8; hue -1 for none)
        // and the last hue, weight and result.
        uint32_t lastDestination;
        cHsvBytes lastHsv;
        int32_t targetHues[8];
        cRGBAPixel targets[8];
        int32_t lastHue, lastK;
        cRGBAPixel lastResult;
    };
    static bool Prepare(cState& src) {
        if (!cModeBase<cHue>::Prepare(src))
            return false;
        src.p = HeldAtAlpha(src.s);
        const cHsvBytes hsv = HsvBytesOf(src.p);
        src.hue = hsv.hue;
        return hsv.saturation != 0;
    }
    static void ApplyRun(cState& src, cRGBAPixel* d, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Apply(src, d[i]);
    }
    static void Apply(cState& src, cRGBAPixel& d) {
        if (d.a == 0)
            return;
        const uint32_t word = LoadBits(d);
        if (word == src.lastDestination && src.hue == src.lastHue && src.k == src.lastK) {
            d = src.lastResult;
            return;
        }
        const cRGBAPixel held = HeldAtAlpha(d);
        if (word != src.lastDestination) {
            src.lastDestination = word;
            src.lastHsv = HsvBytesOf(held);
            std::fill(std::begin(src.targetHues), std::end(src.targetHues), -1);
        }
        const int32_t slot = src.hue & 7;
        if (src.targetHues[slot] != src.hue) {
            src.targetHues[slot] = src.hue;
            src.targets[slot] = HueTarget(held, src.lastHsv, src.hue);
        }
        src.lastHue = src.hue;
        src.lastK = src.k;
        src.lastResult = BlendPixelToward(src.targets[slot], held, src.k);
        d = src.lastResult;
    }
};

// Vector twins: each run's first n mod 4 pixels go through the plain formula, the rest in groups of four pixels
// widened to 16-bit lanes. tMode::Group(src, source16, destination16) returns the new four destination pixels; a
// mode with tMode::GroupsOfRun(src, destination, n) does the groups of a repeat run itself (n a multiple of 4).
template <class tMode>
const uint8_t* WalkRowVector(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    if (count <= 0)
        return source;
    typename tMode::cState src{};
    src.full = opacity >= 255;
    src.a = src.full ? 255 : std::max(opacity, 0);
    while (count > 0) {
        const int32_t header = static_cast<int8_t>(*source++);
        if (header == -128) // a filler byte
            continue;
        if (header < 0) {
            const int32_t n = std::min(1 - header, count);
            src.s = LoadPixel(source);
            source += 4;
            if (tMode::Prepare(src)) {
                const int32_t lead = n & 3;
                for (int32_t i = 0; i < lead; ++i)
                    tMode::Apply(src, destination[i]);
                if constexpr (requires { tMode::GroupsOfRun(src, destination, n); }) {
                    tMode::GroupsOfRun(src, destination + lead, n - lead);
                } else {
                    const __m128i s = _mm_set1_epi32(static_cast<int32_t>(LoadBits(src.s)));
                    for (int32_t i = lead; i < n; i += 4) {
                        auto* d = reinterpret_cast<__m128i*>(destination + i);
                        _mm_storeu_si128(d, tMode::Group(src, s, _mm_loadu_si128(d)));
                    }
                }
            }
            destination += n;
            count -= n;
        } else {
            const int32_t n = header + 1;
            const int32_t m = std::min(n, count);
            if constexpr (requires { tMode::kCopiesFullLiterals; }) {
                if (src.full) {
                    std::memcpy(destination, source, 4 * static_cast<size_t>(m));
                    source += 4 * n;
                    destination += m;
                    count -= m;
                    continue;
                }
            }
            const int32_t lead = m & 3;
            for (int32_t i = 0; i < lead; ++i) {
                src.s = LoadPixel(source + 4 * i);
                if (tMode::Prepare(src))
                    tMode::Apply(src, destination[i]);
            }
            for (int32_t i = lead; i < m; i += 4) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
                auto* d = reinterpret_cast<__m128i*>(destination + i);
                _mm_storeu_si128(d, tMode::Group(src, s, _mm_loadu_si128(d)));
            }
            source += 4 * n;
            destination += m;
            count -= m;
        }
    }
    return source;
}

// (x * f) >> 8 on the 16 bytes of v, f the same for every lane (0..256).
inline __m128i ScaleBytes(__m128i v, int32_t f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(f));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), scale), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), scale), 8);
    return _mm_packus_epi16(lo, hi);
}

// Each pixel's alpha byte copied into its four bytes.
inline __m128i SpreadAlpha(__m128i v) {
    const __m128i alpha = _mm_srli_epi32(v, 24);
    return _mm_or_si128(_mm_or_si128(alpha, _mm_slli_epi32(alpha, 8)),
                        _mm_or_si128(_mm_slli_epi32(alpha, 16), _mm_slli_epi32(alpha, 24)));
}

struct cAddVector : cAdd {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        return _mm_adds_epu8(d, src.full ? s : ScaleBytes(s, src.a));
    }
};

struct cLightVector : cLight {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        return _mm_adds_epu8(d, SpreadAlpha(src.full ? s : ScaleBytes(s, src.a)));
    }
};

// In groups the partial path rounds the two products separately: ((D * (256 - a)) >> 8) + ((S * a) >> 8).
struct cCopyVector : cCopy {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        if (src.full)
            return s;
        return _mm_adds_epu8(ScaleBytes(d, 256 - src.a), ScaleBytes(s, src.a));
    }
    // At full opacity a repeat run's groups are its pixel, stored without reading the destination.
    static void GroupsOfRun(const cSource& src, cRGBAPixel* d, int32_t n) {
        const __m128i s = _mm_set1_epi32(static_cast<int32_t>(LoadBits(src.s)));
        if (src.full) {
            for (int32_t i = 0; i < n; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), s);
            return;
        }
        for (int32_t i = 0; i < n; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(d + i);
            _mm_storeu_si128(at, Group(src, s, _mm_loadu_si128(at)));
        }
    }
};

// Runs f on the 16-bit widened halves (two pixels each) of the source and destination groups and packs back.
template <class tFunction> inline __m128i PerHalf(__m128i s, __m128i d, tFunction f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = f(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = f(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}

// The same on lanes whose x * y + 128 stays below 65536 (bytes by bytes): (t + (t >> 8)) >> 8 is then
// (t * 257) >> 16, one high multiply for two shifts and an add.
inline __m128i Mul255ByteLanes(__m128i x, __m128i y) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha lane copied into its four 16-bit lanes.
inline __m128i SpreadAlphaLanes(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// The colour bytes from c, the alpha bytes from a.
inline __m128i KeepAlpha(__m128i c, __m128i a) {
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    return _mm_or_si128(_mm_and_si128(colour, c), _mm_andnot_si128(colour, a));
}

struct cBehindVector : cBehind {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const bool full = src.full;
        const int32_t a = src.a;
        return PerHalf(s, d, [full, a](__m128i s16, __m128i d16) {
            const __m128i room = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlphaLanes(d16));
            if (full)
                return _mm_adds_epu16(d16, Mul255Lanes(room, s16));
            const __m128i l = Mul255Lanes(room, _mm_set1_epi16(static_cast<int16_t>(a)));
            return _mm_adds_epu16(d16, _mm_srli_epi16(_mm_mullo_epi16(l, s16), 8));
        });
    }
};

// The Erase twin applies its formula wherever the source alpha is not 0, also where a * S.A is below 256.
struct cEraseVector : cErase {
    static bool Prepare(cSource& src) {
        if (src.s.a == 0)
            return false;
        src.k = src.full ? 255 - src.s.a : 256 - Mul255(src.a, src.s.a);
        return true;
    }
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const bool full = src.full;
        const int32_t a = src.a;
        return PerHalf(s, d, [full, a](__m128i s16, __m128i d16) {
            const __m128i alpha = SpreadAlphaLanes(s16);
            if (full)
                return Mul255Lanes(d16, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
            const __m128i f =
                _mm_sub_epi16(_mm_set1_epi16(256), Mul255Lanes(alpha, _mm_set1_epi16(static_cast<int16_t>(a))));
            return _mm_srli_epi16(_mm_mullo_epi16(d16, f), 8);
        });
    }
};

struct cShadeVector : cShade {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const __m128i k = SpreadAlpha(src.full ? s : ScaleBytes(s, src.a));
        return _mm_subs_epu8(d, _mm_and_si128(k, _mm_set1_epi32(0x00FFFFFF)));
    }
};

struct cSubVector : cSub {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const __m128i gap = _mm_subs_epu8(SpreadAlpha(s), s);
        const __m128i take = src.full ? gap : ScaleBytes(gap, src.a);
        return _mm_subs_epu8(d, _mm_and_si128(take, _mm_set1_epi32(0x00FFFFFF)));
    }
};

struct cScreenVector : cScreen {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const __m128i p = src.full ? s : ScaleBytes(s, src.a);
        const __m128i lift = PerHalf(p, d, [](__m128i p16, __m128i d16) {
            const __m128i room = _mm_sub_epi16(SpreadAlphaLanes(d16), d16);
            return Mul255Lanes(SpreadAlphaLanes(p16), Mul255Lanes(room, p16));
        });
        return _mm_adds_epu8(d, _mm_and_si128(lift, _mm_set1_epi32(0x00FFFFFF)));
    }
};

struct cSub2Vector : cSub2 {
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const __m128i k = src.full ? s : ScaleBytes(s, src.a);
        const __m128i below = _mm_subs_epu8(d, s);
        const __m128i r = SpreadAlpha(k);
        const __m128i zero = _mm_setzero_si128();
        auto half = [&](__m128i b16, __m128i d16, __m128i k16) {
            return _mm_add_epi16(Mul255Lanes(b16, k16), Mul255Lanes(d16, _mm_sub_epi16(_mm_set1_epi16(255), k16)));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(r, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(r, zero));
        return KeepAlpha(_mm_packus_epi16(lo, hi), d);
    }
};

// In groups Multiply rounds its two products separately: min(255, mul255(mul255(U, D), k) + mul255(D, 255 - k)).
struct cMultiplyVector : cMultiply {
    // The colour lanes of two pixels (16-bit lanes) for straight colour u and coverage k.
    static __m128i Mix(__m128i u16, __m128i d16, __m128i k16, __m128i rest16) {
        return _mm_adds_epu16(Mul255ByteLanes(Mul255ByteLanes(u16, d16), k16), Mul255ByteLanes(d16, rest16));
    }

    // Straight colour of two pixels in 16-bit lanes, as Unpremultiply gives it: c * 255 / A truncated to a byte, 0
    // where A is 0. The single-precision quotient of these small integers truncates to the exact integer quotient.
    static __m128i UnpremultiplyLanes(__m128i pixels16) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i numerator = _mm_mullo_epi16(pixels16, _mm_set1_epi16(255));
        const __m128i low = _mm_set1_epi32(0xFF);
        auto pixel = [zero, low](__m128i n, __m128i p) {
            const __m128i alpha = _mm_shuffle_epi32(p, 0xFF);
            const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(alpha)));
            return _mm_and_si128(_mm_and_si128(q, low), _mm_cmpgt_epi32(alpha, zero));
        };
        return _mm_packs_epi32(pixel(_mm_unpacklo_epi16(numerator, zero), _mm_unpacklo_epi16(pixels16, zero)),
                               pixel(_mm_unpackhi_epi16(numerator, zero), _mm_unpackhi_epi16(pixels16, zero)));
    }

    // Four literal pixels: each un-premultiplied and weighted by its own coverage (S.A, or (a * S.A) >> 8).
    static __m128i Group(const cSource& src, __m128i s, __m128i d) {
        const bool full = src.full;
        const __m128i a = _mm_set1_epi16(static_cast<int16_t>(src.a));
        return KeepAlpha(PerHalf(s, d,
                                 [full, a](__m128i s16, __m128i d16) {
                                     const __m128i alpha = SpreadAlphaLanes(s16);
                                     const __m128i k16 = full ? alpha : _mm_srli_epi16(_mm_mullo_epi16(alpha, a), 8);
                                     return Mix(UnpremultiplyLanes(s16), d16, k16,
                                                _mm_sub_epi16(_mm_set1_epi16(255), k16));
                                 }),
                         d);
    }

    // n pixels under one repeated source pixel, whose straight colour (src.p) and coverage (src.k) Prepare made once,
    // so a repeat run un-premultiplies its pixel only once.
    static void GroupsOfRun(const cSource& src, cRGBAPixel* d, int32_t n) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i u16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(LoadBits(src.p))), zero);
        const __m128i k16 = _mm_set1_epi16(static_cast<int16_t>(src.k));
        const __m128i rest16 = _mm_set1_epi16(static_cast<int16_t>(255 - src.k));
        for (int32_t i = 0; i < n; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(d + i);
            const __m128i d8 = _mm_loadu_si128(at);
            __m128i lo, hi;
            if (src.k == 255) { // mul255(x, 255) = x and mul255(x, 0) = 0: the product alone
                lo = Mul255ByteLanes(u16, _mm_unpacklo_epi8(d8, zero));
                hi = Mul255ByteLanes(u16, _mm_unpackhi_epi8(d8, zero));
            } else {
                lo = Mix(u16, _mm_unpacklo_epi8(d8, zero), k16, rest16);
                hi = Mix(u16, _mm_unpackhi_epi8(d8, zero), k16, rest16);
            }
            _mm_storeu_si128(at, KeepAlpha(_mm_packus_epi16(lo, hi), d8));
        }
    }
};

// The normal mode's walk. Per pixel P = S (full) or (a * S) >> 8 per byte (partial), then D = P + mul255(D, 255 - P.A),
// which for premultiplied pixels is the plain formula everywhere (an opaque P gives P, an empty D gives P, P = 0
// leaves D). Literal runs and translucent repeat runs go in groups of four (eight with AVX2); the last group of a run
// ends at its last pixel and may overlap the one before, a run of one to three pixels is one group read and written
// with 4- and 8-byte moves.
struct cColorLanes {
    static __m128i Mul255(__m128i x, __m128i y) { return Mul255ByteLanes(x, y); }
    static __m128i Scale(__m128i v, __m128i a16) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), a16), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), a16), 8);
        return _mm_packus_epi16(lo, hi);
    }
    // Four source pixels (already scaled) over four destination pixels. The destination is taken apart in place
    // rather than widened: its blue and red bytes are the low bytes of 16-bit lanes, its green and alpha bytes the
    // high ones, and each pixel's 255 - P.A fills both lanes of its pixel, so neither unpacking nor packing is needed.
    static __m128i Over(__m128i p, __m128i d) {
        const __m128i low = _mm_set1_epi16(0x00FF);
        const __m128i alpha = _mm_srli_epi32(p, 24);
        const __m128i k = _mm_xor_si128(_mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)), low);
        const __m128i blueRed = Mul255(_mm_and_si128(d, low), k);
        const __m128i greenAlpha = Mul255(_mm_srli_epi16(d, 8), k);
        return _mm_adds_epu8(p, _mm_or_si128(blueRed, _mm_slli_epi16(greenAlpha, 8)));
    }
    // 1 to 3 pixels as one group: unused lanes are zero and their results are not stored.
    static __m128i LoadFew(const void* at, int32_t n) {
        const auto* bytes = static_cast<const uint8_t*>(at);
        int32_t w;
        if (n == 1) {
            std::memcpy(&w, bytes, 4);
            return _mm_cvtsi32_si128(w);
        }
        const __m128i two = _mm_loadl_epi64(static_cast<const __m128i*>(at));
        if (n == 2)
            return two;
        std::memcpy(&w, bytes + 8, 4);
        return _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(w));
    }
    static void StoreFew(void* at, __m128i v, int32_t n) {
        auto* bytes = static_cast<uint8_t*>(at);
        if (n == 1) {
            const int32_t w = _mm_cvtsi128_si32(v);
            std::memcpy(bytes, &w, 4);
            return;
        }
        _mm_storel_epi64(static_cast<__m128i*>(at), v);
        if (n == 3) {
            const int32_t w = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
            std::memcpy(bytes + 8, &w, 4);
        }
    }
    // n pixels: from source (literal, kRepeat false) or the one pixel in p (kRepeat true), scaled unless full.
    static void Fill(cRGBAPixel* d, uint32_t word, int32_t n) { FillWordsVector(d, word, n); }
    template <bool kRepeat, bool kFull>
    static void Span(cRGBAPixel* d, const uint8_t* s, __m128i p, __m128i a16, int32_t n) {
        auto scaled = [&](__m128i v) { return kFull || kRepeat ? v : Scale(v, a16); };
        if (n < 4) {
            if (n > 0) {
                const __m128i v = kRepeat ? p : LoadFew(s, n);
                StoreFew(d, Over(scaled(v), LoadFew(d, n)), n);
            }
            return;
        }
        auto group = [&](int32_t i) {
            const __m128i v = kRepeat ? p : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
            return Over(scaled(v), _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
        };
        // The last four pixels first, from the destination as it stands: the steps before may overlap them and
        // write the same bytes there.
        const __m128i last = group(n - 4);
        for (int32_t i = 0; i + 4 < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), group(i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), last);
    }
};

// The same arithmetic on eight pixels at a time; runs shorter than eight take the four-pixel steps.
struct cColorLanesAvx2 {
    CORVANA_AVX2 static __m256i Mul255(__m256i x, __m256i y) {
        return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128)),
                                  _mm256_set1_epi16(257));
    }
    CORVANA_AVX2 static __m256i Scale(__m256i v, __m256i a16) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), a16), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), a16), 8);
        return _mm256_packus_epi16(lo, hi);
    }
    CORVANA_AVX2 static __m256i Over(__m256i p, __m256i d) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i invert = _mm256_set1_epi16(255);
        const __m256i plo = _mm256_unpacklo_epi8(p, zero), phi = _mm256_unpackhi_epi8(p, zero);
        const __m256i klo = _mm256_sub_epi16(invert, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(plo, 0xFF), 0xFF));
        const __m256i khi = _mm256_sub_epi16(invert, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(phi, 0xFF), 0xFF));
        const __m256i lo = Mul255(_mm256_unpacklo_epi8(d, zero), klo);
        const __m256i hi = Mul255(_mm256_unpackhi_epi8(d, zero), khi);
        return _mm256_adds_epu8(p, _mm256_packus_epi16(lo, hi));
    }
    CORVANA_AVX2 static void Fill(cRGBAPixel* d, uint32_t word, int32_t n) {
        if (n < 8) {
            FillWordsVector(d, word, n);
            return;
        }
        const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(word));
        for (int32_t i = 0; i + 8 < n; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), v);
    }
    template <bool kRepeat, bool kFull>
    CORVANA_AVX2 static void Span(cRGBAPixel* d, const uint8_t* s, __m128i p, __m128i a16, int32_t n) {
        if (n < 8) {
            cColorLanes::Span<kRepeat, kFull>(d, s, p, a16, n);
            return;
        }
        const __m256i a32 = _mm256_broadcastsi128_si256(a16);
        const __m256i p32 = _mm256_broadcastsi128_si256(p);
        auto group = [&](int32_t i) CORVANA_AVX2 {
            __m256i v = kRepeat ? p32 : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
            if (!kFull && !kRepeat)
                v = Scale(v, a32);
            return Over(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)));
        };
        const __m256i last = group(n - 8); // as in the four-pixel steps: the last eight first
        for (int32_t i = 0; i + 8 < n; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), group(i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), last);
    }
};

template <class tLanes, bool kFull>
inline const uint8_t* WalkColorRow(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    const __m128i a16 = _mm_set1_epi16(static_cast<int16_t>(kFull ? 255 : std::max(opacity, 0)));
    while (count > 0) {
        const int32_t header = static_cast<int8_t>(*source++);
        if (header == -128) // a filler byte
            continue;
        if (header < 0) {
            const int32_t n = std::min(1 - header, count);
            const cRGBAPixel s = LoadPixel(source);
            source += 4;
            if (s.a == 255 && kFull) {
                tLanes::Fill(destination, LoadBits(s), n);
            } else if (s.a != 0) {
                __m128i p = _mm_set1_epi32(static_cast<int32_t>(LoadBits(s)));
                if (!kFull)
                    p = cColorLanes::Scale(p, a16);
                tLanes::template Span<true, kFull>(destination, nullptr, p, a16, n);
            }
            destination += n;
            count -= n;
        } else {
            const int32_t n = header + 1;
            const int32_t m = std::min(n, count);
            tLanes::template Span<false, kFull>(destination, source, _mm_setzero_si128(), a16, m);
            source += 4 * n;
            destination += m;
            count -= m;
        }
    }
    return source;
}

using cColorize = cColorModel<ColorizePixel, ColorizePixelWithOpacity>;
using cValue = cColorModel<ValuePixel, ValuePixelWithOpacity>;
using cSaturation = cColorModel<SaturationPixel, SaturationPixelWithOpacity>;

} // namespace

#define CORVANA_RUN_KERNEL(name, mode)                                                                                 \
    const uint8_t* BlendRunRow##name(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) { \
        return WalkRow<mode>(destination, source, count, opacity);                                                     \
    }

const uint8_t* BlendRunRowColor(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    return opacity >= 255 ? nColorWords::WalkRow<true>(destination, source, count, opacity)
                          : nColorWords::WalkRow<false>(destination, source, count, opacity);
}
CORVANA_RUN_KERNEL(Behind, cBehind)
CORVANA_RUN_KERNEL(Erase, cErase)
CORVANA_RUN_KERNEL(Shade, cShade)
CORVANA_RUN_KERNEL(Light, cLight)
CORVANA_RUN_KERNEL(Colorize, cColorize)
CORVANA_RUN_KERNEL(Hue, cHue)
CORVANA_RUN_KERNEL(Add, cAdd)
CORVANA_RUN_KERNEL(Sub, cSub)
CORVANA_RUN_KERNEL(Multiply, cMultiply)
CORVANA_RUN_KERNEL(Screen, cScreen)
CORVANA_RUN_KERNEL(Replace, cReplace)
CORVANA_RUN_KERNEL(Copy, cCopy)
CORVANA_RUN_KERNEL(Inside, cInside)
CORVANA_RUN_KERNEL(Difference, cCombine<OpDifference>)
CORVANA_RUN_KERNEL(Divide, cCombine<OpDivide>)
CORVANA_RUN_KERNEL(Overlay, cCombine<OpOverlay>)
CORVANA_RUN_KERNEL(Light2, cCombine<OpLight2>)
CORVANA_RUN_KERNEL(Shade2, cCombine<OpShade2>)
CORVANA_RUN_KERNEL(HardLight, cCombine<OpHardLight>)
CORVANA_RUN_KERNEL(SoftLight, cCombine<OpSoftLight>)
CORVANA_RUN_KERNEL(GrainExtract, cCombine<OpGrainExtract>)
CORVANA_RUN_KERNEL(GrainMerge, cCombine<OpGrainMerge>)
CORVANA_RUN_KERNEL(Sub2, cSub2)
CORVANA_RUN_KERNEL(Darken, cCombine<OpDarken>)
CORVANA_RUN_KERNEL(Lighten, cCombine<OpLighten>)
CORVANA_RUN_KERNEL(Value, cValue)
CORVANA_RUN_KERNEL(Saturation, cSaturation)
CORVANA_RUN_KERNEL(Overlay2, cCombine<OpOverlay2>)

#define CORVANA_RUN_KERNEL_SSE(name, mode)                                                                             \
    const uint8_t* BlendRunRow##name##SSE(cRGBAPixel* destination, const uint8_t* source, int32_t count,               \
                                          int32_t opacity) {                                                           \
        return WalkRowVector<mode>(destination, source, count, opacity);                                               \
    }

CORVANA_RUN_KERNEL_SSE(Add, cAddVector)
CORVANA_RUN_KERNEL_SSE(Light, cLightVector)
CORVANA_RUN_KERNEL_SSE(Copy, cCopyVector)
CORVANA_RUN_KERNEL_SSE(Behind, cBehindVector)
CORVANA_RUN_KERNEL_SSE(Erase, cEraseVector)
CORVANA_RUN_KERNEL_SSE(Shade, cShadeVector)
CORVANA_RUN_KERNEL_SSE(Sub, cSubVector)
CORVANA_RUN_KERNEL_SSE(Screen, cScreenVector)
CORVANA_RUN_KERNEL_SSE(Sub2, cSub2Vector)
CORVANA_RUN_KERNEL_SSE(Multiply, cMultiplyVector)

#undef CORVANA_RUN_KERNEL_SSE

bool HasRunKernelAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

const uint8_t* BlendRunRowColorSSE2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    return opacity >= 255 ? WalkColorRow<cColorLanes, true>(destination, source, count, opacity)
                          : WalkColorRow<cColorLanes, false>(destination, source, count, opacity);
}

CORVANA_AVX2 __attribute__((flatten)) const uint8_t*
BlendRunRowColorAVX2(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    return opacity >= 255 ? WalkColorRow<cColorLanesAvx2, true>(destination, source, count, opacity)
                          : WalkColorRow<cColorLanesAvx2, false>(destination, source, count, opacity);
}

namespace {

// A row that is a single repeat run of a transparent pixel covering the whole row: the normal mode leaves the
// destination as it is and the walk would consume exactly these five bytes.
inline bool IsTransparentRow(const uint8_t* source, int32_t count) {
    const int32_t header = static_cast<int8_t>(source[0]);
    return header < 0 && header != -128 && 1 - header >= count && source[4] == 0;
}

template <class tLanes>
inline const uint8_t* WalkColorRows(cRGBAPixel* destination, int64_t stride, const uint8_t* source, int32_t count,
                                    int32_t rows, int32_t opacity) {
    if (count <= 0)
        return source;
    while (rows > 0) {
        // Transparent rows in a tight loop of their own (the walk's registers are not needed there).
        while (rows > 0 && IsTransparentRow(source, count)) {
            source += 5;
            destination += stride;
            --rows;
        }
        if (rows == 0)
            break;
        source = opacity >= 255 ? WalkColorRow<tLanes, true>(destination, source, count, opacity)
                                : WalkColorRow<tLanes, false>(destination, source, count, opacity);
        destination += stride;
        --rows;
    }
    return source;
}

} // namespace

const uint8_t* BlendRunRowsColorSSE2(cRGBAPixel* destination, int64_t stride, const uint8_t* source, int32_t count,
                                     int32_t rows, int32_t opacity) {
    return WalkColorRows<cColorLanes>(destination, stride, source, count, rows, opacity);
}

CORVANA_AVX2 __attribute__((flatten)) const uint8_t* BlendRunRowsColorAVX2(cRGBAPixel* destination, int64_t stride,
                                                                           const uint8_t* source, int32_t count,
                                                                           int32_t rows, int32_t opacity) {
    return WalkColorRows<cColorLanesAvx2>(destination, stride, source, count, rows, opacity);
}

namespace {
const bool gColorAvx2 = HasRunKernelAvx2();
} // namespace

const uint8_t* BlendRunRowColorSSE(cRGBAPixel* destination, const uint8_t* source, int32_t count, int32_t opacity) {
    return gColorAvx2 ? BlendRunRowColorAVX2(destination, source, count, opacity)
                      : BlendRunRowColorSSE2(destination, source, count, opacity);
}

const uint8_t* BlendRunRows(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride, const uint8_t* source,
                            int32_t count, int32_t rows, int32_t opacity) {
    if (kernel == BlendRunRowColorSSE || kernel == BlendRunRowColorAVX2 || kernel == BlendRunRowColorSSE2) {
        if (kernel != BlendRunRowColorSSE2 && gColorAvx2)
            return BlendRunRowsColorAVX2(destination, stride, source, count, rows, opacity);
        return BlendRunRowsColorSSE2(destination, stride, source, count, rows, opacity);
    }
    for (int32_t row = 0; row < rows; ++row, destination += stride)
        source = kernel(destination, source, count, opacity);
    return source;
}

namespace {

// The position after one coded row of count pixels.
const uint8_t* SkipCodedRow(const uint8_t* source, int32_t count) {
    for (int32_t done = 0; done < count;) {
        const int8_t header = int8_t(*source++);
        if (header == -128) {
            continue;
        }
        const int32_t length = header < 0 ? 1 - header : header + 1;
        source += header < 0 ? 4 : 4 * length;
        done += length;
    }
    return source;
}

} // namespace

namespace {

// Most bytes a row copied into the stitch buffer may have.
constexpr int32_t kMaxStitchBytes = 20480;

// The end of one coded row of count pixels that starts at `source` and lies wholly before `end`; null when it does
// not (it runs past `end`, or the bytes end first).
inline const uint8_t* RowEndBefore(const uint8_t* source, const uint8_t* end, int32_t count) {
    for (int32_t done = 0; done < count;) {
        if (source >= end) {
            return nullptr;
        }
        const int32_t header = int8_t(*source);
        if (header == -128) {
            ++source;
            continue;
        }
        const int32_t length = header < 0 ? 1 - header : header + 1;
        const int64_t bytes = header < 0 ? 5 : 1 + 4 * int64_t(length);
        if (end - source < bytes) {
            return nullptr;
        }
        source += bytes;
        done += length;
    }
    return source;
}

// The byte length of the coded row of count pixels at offset `at` of the pieced bytes; -1 when the bytes end first.
int32_t PiecedRowBytes(const uint8_t* const* pieces, int32_t pieceBytes, int32_t size, int32_t at, int32_t count) {
    int64_t position = at;
    for (int32_t done = 0; done < count;) {
        if (position >= size) {
            return -1;
        }
        const int32_t header = int8_t(pieces[position / pieceBytes][position % pieceBytes]);
        if (header == -128) {
            ++position;
            continue;
        }
        const int32_t length = header < 0 ? 1 - header : header + 1;
        position += header < 0 ? 5 : 1 + 4 * int64_t(length);
        done += length;
    }
    return position <= size ? int32_t(position - at) : -1;
}

} // namespace

bool BlendRunRowsInPieces(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride,
                          const uint8_t* const* pieces, int32_t pieceBytes, int32_t size, int32_t count, int32_t rows,
                          int32_t opacity, uint8_t* stitch) {
    if (count <= 0 || rows <= 0) {
        return true;
    }
    if (pieceBytes <= 0 || size <= 0) {
        return false;
    }
    // The walk finds each row's end from its run headers, one load after another: a piece's lines are asked for
    // together before it is walked (and the next piece's while it is), so that the walk does not wait for each line
    // in turn.
    const int32_t pieceCount = int32_t((int64_t(size) + pieceBytes - 1) / pieceBytes);
    auto fetch = [&](int32_t which) {
        if (which < pieceCount) {
            const int32_t bytes = int32_t(std::min<int64_t>(pieceBytes, size - int64_t(which) * pieceBytes));
            PrefetchBytes(pieces[which], bytes);
        }
    };
    fetch(0);
    int32_t fetched = 0; // the last piece asked for
    int64_t position = 0; // where the next row starts
    int32_t row = 0;
    while (row < rows) {
        if (position >= size) {
            return false;
        }
        // Pieces that follow one another in memory are walked as one: no row inside them needs joining.
        const int32_t piece = int32_t(position / pieceBytes);
        int32_t lastPiece = piece;
        while (lastPiece + 1 < pieceCount && pieces[lastPiece + 1] == pieces[lastPiece] + pieceBytes) {
            ++lastPiece;
        }
        if (fetched <= piece) {
            fetch(piece + 1);
            fetched = piece + 1;
        }
        const int64_t pieceStart = int64_t(piece) * pieceBytes;
        const int64_t groupEnd = std::min<int64_t>(int64_t(lastPiece + 1) * pieceBytes, size);
        const uint8_t* start = pieces[piece] + (position - pieceStart);
        const uint8_t* end = pieces[piece] + (groupEnd - pieceStart);
        // The rows that start in this piece and end inside these pieces, in one call: a piece at a time, so that the
        // rows walked for their ends are still in the processor's cache when they are blended.
        const uint8_t* at = start;
        int32_t whole = 0;
        const uint8_t* pieceEnd = std::min(end, pieces[piece] + pieceBytes);
        while (row + whole < rows && at < pieceEnd) {
            const uint8_t* next = RowEndBefore(at, end, count);
            if (next == nullptr) {
                break;
            }
            at = next;
            ++whole;
        }
        if (whole > 0) {
            BlendRunRows(kernel, destination + stride * row, stride, start, count, whole, opacity);
            row += whole;
            position += at - start;
        }
        if (row == rows) {
            return true;
        }
        if (at != end && at >= pieceEnd) {
            // The next row starts in a later piece of these.
            continue;
        }
        if (at == end) {
            // The pieces end with the row before: the next row starts in the next piece.
            if (groupEnd >= size) {
                return false;
            }
            continue;
        }
        // The row runs into a piece elsewhere: copied whole, piece by piece.
        const int32_t length = PiecedRowBytes(pieces, pieceBytes, size, int32_t(position), count);
        if (length < 0 || length > kMaxStitchBytes) {
            return false;
        }
        for (int32_t copied = 0; copied < length;) {
            const int64_t from = position + copied;
            const int32_t offset = int32_t(from % pieceBytes);
            const int32_t n = std::min(length - copied, pieceBytes - offset);
            std::memcpy(stitch + copied, pieces[from / pieceBytes] + offset, size_t(n));
            copied += n;
        }
        kernel(destination + stride * row, stitch, count, opacity);
        ++row;
        position += length;
    }
    return true;
}

void BlendRunWindow(tBlendRunKernel kernel, cRGBAPixel* destination, int64_t stride, const uint8_t* source,
                    int32_t count, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t opacity) {
    left = std::max(left, 0);
    right = std::min(right, count);
    top = std::max(top, 0);
    if (left >= right || top >= bottom) {
        return;
    }
    for (int32_t row = 0; row < top; ++row) {
        source = SkipCodedRow(source, count);
    }
    destination += stride * top;
    if (left == 0 && right == count) {
        BlendRunRows(kernel, destination, stride, source, count, bottom - top, opacity);
        return;
    }
    // A run's pixels may take other bytes when the kernel starts part of the way into it (the vector kernels group
    // a run's pixels from its start), so every run the window touches is laid whole, by itself.
    cRGBAPixel copy[128];
    for (int32_t row = top; row < bottom; ++row, destination += stride) {
        for (int32_t done = 0; done < count;) {
            const uint8_t* run = source;
            const int8_t header = int8_t(*source++);
            if (header == -128) {
                continue;
            }
            const int32_t length = header < 0 ? 1 - header : header + 1;
            source += header < 0 ? 4 : 4 * length;
            const int32_t start = done;
            const int32_t end = std::min(done + length, count);
            done += length;
            if (end <= left || start >= right) {
                continue;
            }
            if (start >= left && end <= right) {
                kernel(destination + start, run, end - start, opacity);
                continue;
            }
            std::copy(destination + start, destination + end, copy);
            kernel(copy, run, end - start, opacity);
            const int32_t from = std::max(start, left);
            std::copy(copy + (from - start), copy + (std::min(end, right) - start), destination + from);
        }
    }
}

#undef CORVANA_RUN_KERNEL
