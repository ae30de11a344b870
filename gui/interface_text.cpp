#include "gui/interface_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <emmintrin.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <immintrin.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H

#include "config/localisation.h"
#include "config/system_message.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "image/compositing.h"
#include "image/rgba_block.h"

namespace {

// Used when text 31 is missing or 0, where the system would pick its own default height.
constexpr int32_t kDefaultCharacterHeight = 12;
// The same hinting and rendering for measuring and drawing, so that both see the same advances.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LCD;

struct cTextRenderer {
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cWString faceName;
    int32_t ascent = 0;
    int32_t descent = 0;
    bool initialised = false;
    // Set after a failed attempt, so that the font search is not repeated on every measurement.
    bool failed = false;
    cRGBABlock* render = nullptr;
    // Advances already measured: the toolkit measures the same few characters over and over.
    std::unordered_map<char32_t, int32_t> advances;
    // Glyphs already loaded (and rendered once their ink was needed), by code point: rows of labels draw the same
    // few characters over and over, and hinting and rendering them again gives the same bitmap every time.
    struct cGlyph {
        bool loaded = false;
        FT_Pos advance = 0;
        FT_Pos bearingX = 0;
        FT_Pos width = 0;
        bool rendered = false;
        bool renderFailed = false;
        FT_Bitmap bitmap{};
        int32_t left = 0;
        int32_t top = 0;
        std::vector<uint8_t> buffer;
        // The coverage as render-image pixel words (alpha 0), row by row, and each row's first and last inked
        // column (first > last for a blank row): the vector placing reads these instead of the bitmap's bytes.
        std::vector<uint32_t> words;
        std::vector<int16_t> inkFirst;
        std::vector<int16_t> inkLast;
        int32_t pixelWidth = 0;
    };
    std::unordered_map<char32_t, cGlyph> glyphs;
    // The loaded glyphs of the first 128 code points, found without hashing (the map's elements stay in place).
    cGlyph* ascii[128] = {};
    // The measured advances of the first 128 code points plus one (0: not measured yet).
    int32_t asciiAdvances[128] = {};
};

cTextRenderer gRenderer;
// The system's font set, loaded once: releasing the renderer (on every resize of the main window) keeps it, and it is
// loaded again only when fontconfig reports that its configuration or font folders changed.
FcConfig* gFontSet = nullptr;
// The failure message is shown once per run, not once per attempt.
bool gFailureReported = false;

std::string NarrowUtf8(const cWString& text) {
    cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

// The next code point of a UTF-16 run; an unpaired surrogate stands for itself (the font has no glyph for it).
char32_t NextCodePoint(const char16_t* text, int32_t count, int32_t& index) {
    const char32_t unit = text[index++];
    if (unit >= 0xD800 && unit < 0xDC00 && index < count) {
        const char32_t low = text[index];
        if (low >= 0xDC00 && low < 0xE000) {
            ++index;
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return unit;
}

int32_t CharacterHeightSetting() {
    // Text 31: the character height.
    const char* text = GetLocalizedTextA(31);
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
        view.remove_prefix(1);
    int32_t n = 0;
    std::from_chars(view.data(), view.data() + view.size(), n);
    return n;
}

// The pixel height of the font: |n| x interface scale.
int32_t PixelHeight() {
    int32_t n = std::abs(CharacterHeightSetting());
    if (n == 0)
        n = kDefaultCharacterHeight;
    return n * GetUiScale();
}

// The family the fontconfig pattern names first, and its file.
bool ReadMatch(FcPattern* match, std::string& family, std::string& file, int& index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) != FcResultMatch)
        return false;
    family = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(match, FC_FILE, 0, &value) != FcResultMatch)
        return false;
    file = reinterpret_cast<const char*>(value);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return true;
}

FcPattern* MakePattern(const std::string& family, int32_t pixelHeight) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(pixelHeight));
    FcConfigSubstitute(gRenderer.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Opens the face at the pixel height; false (nothing kept) when FreeType cannot use it.
bool OpenFace(const std::string& file, int index, int32_t pixelHeight) {
    FT_Face face = nullptr;
    if (FT_New_Face(gRenderer.library, file.c_str(), index, &face) != 0)
        return false;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0) {
        FT_Done_Face(face);
        return false;
    }
    gRenderer.face = face;
    return true;
}

// A listed face is used only when fontconfig answers with exactly that family.
bool OpenListedFace(const std::string& family, int32_t pixelHeight) {
    FcPattern* pattern = MakePattern(family, pixelHeight);
    if (pattern == nullptr)
        return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(gRenderer.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    std::string matched, file;
    int index = 0;
    const bool opened =
        ReadMatch(match, matched, file, index) && matched == family && OpenFace(file, index, pixelHeight);
    FcPatternDestroy(match);
    return opened;
}

// The system's own choice: the first face of its preference list that FreeType can open. Its family becomes the
// face name.
bool OpenDefaultFace(int32_t pixelHeight, std::string& family) {
    FcPattern* pattern = MakePattern(std::string(), pixelHeight);
    if (pattern == nullptr)
        return false;
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(gRenderer.config, pattern, FcFalse, nullptr, &result);
    bool opened = false;
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->nfont && !opened; ++i) {
            FcPattern* candidate = FcFontRenderPrepare(gRenderer.config, pattern, fonts->fonts[i]);
            if (candidate == nullptr)
                continue;
            std::string file;
            int index = 0;
            opened = ReadMatch(candidate, family, file, index) && OpenFace(file, index, pixelHeight);
            FcPatternDestroy(candidate);
        }
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    return opened;
}

void FreeRenderer() {
    if (gRenderer.face != nullptr)
        FT_Done_Face(gRenderer.face);
    if (gRenderer.library != nullptr)
        FT_Done_FreeType(gRenderer.library);
    delete gRenderer.render;
    gRenderer = cTextRenderer();
}

// The advance of one code point in whole pixels, as drawn.
int32_t Advance(char32_t codePoint) {
    if (codePoint < 128 && gRenderer.asciiAdvances[codePoint] != 0)
        return gRenderer.asciiAdvances[codePoint] - 1;
    const auto known = gRenderer.advances.find(codePoint);
    if (known != gRenderer.advances.end())
        return known->second;
    const FT_UInt glyph = FT_Get_Char_Index(gRenderer.face, FT_ULong(codePoint));
    int32_t advance = 0;
    if (FT_Load_Glyph(gRenderer.face, glyph, kLoadFlags) == 0)
        advance = int32_t((gRenderer.face->glyph->advance.x + 32) >> 6);
    gRenderer.advances.emplace(codePoint, advance);
    if (codePoint < 128)
        gRenderer.asciiAdvances[codePoint] = advance + 1;
    return advance;
}

// The code point's glyph with its metrics, loaded once; null when the face cannot load it.
cTextRenderer::cGlyph* LoadCachedGlyph(char32_t codePoint) {
    if (codePoint < 128 && gRenderer.ascii[codePoint] != nullptr)
        return gRenderer.ascii[codePoint];
    cTextRenderer::cGlyph& glyph = gRenderer.glyphs[codePoint];
    if (!glyph.loaded) {
        const FT_UInt index = FT_Get_Char_Index(gRenderer.face, FT_ULong(codePoint));
        if (FT_Load_Glyph(gRenderer.face, index, kLoadFlags) != 0) {
            gRenderer.glyphs.erase(codePoint);
            return nullptr;
        }
        const FT_GlyphSlot slot = gRenderer.face->glyph;
        glyph.loaded = true;
        glyph.advance = slot->advance.x;
        glyph.bearingX = slot->metrics.horiBearingX;
        glyph.width = slot->metrics.width;
        if (codePoint < 128)
            gRenderer.ascii[codePoint] = &glyph;
    }
    return &glyph;
}

// The glyph's coverage as pixel words with each row's inked columns, made once from its bitmap (LCD, grey or mono).
void MakeCoverageWords(cTextRenderer::cGlyph& glyph) {
    const FT_Bitmap& bitmap = glyph.bitmap;
    int32_t pixelWidth = int32_t(bitmap.width);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD)
        pixelWidth /= 3;
    else if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        pixelWidth = 0;
    if (bitmap.buffer == nullptr || pixelWidth > INT16_MAX)
        pixelWidth = 0;
    const int32_t rows = pixelWidth > 0 ? int32_t(bitmap.rows) : 0;
    glyph.pixelWidth = pixelWidth;
    glyph.words.assign(size_t(rows) * size_t(pixelWidth), 0u);
    glyph.inkFirst.assign(size_t(rows), int16_t(1));
    glyph.inkLast.assign(size_t(rows), int16_t(0));
    for (int32_t gy = 0; gy < rows; ++gy) {
        const uint8_t* source = bitmap.buffer + int64_t(gy) * bitmap.pitch;
        uint32_t* out = glyph.words.data() + size_t(gy) * size_t(pixelWidth);
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t gx = 0; gx < pixelWidth; ++gx) {
            cRGBAPixel pixel{};
            if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD) {
                pixel.r = source[gx * 3];
                pixel.g = source[gx * 3 + 1];
                pixel.b = source[gx * 3 + 2];
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                pixel.r = pixel.g = pixel.b = source[gx];
            } else {
                pixel.r = pixel.g = pixel.b = (source[gx >> 3] & (0x80 >> (gx & 7))) ? 255 : 0;
            }
            if ((pixel.r | pixel.g | pixel.b) == 0)
                continue;
            std::memcpy(out + gx, &pixel, sizeof(uint32_t));
            if (first < 0)
                first = gx;
            last = gx;
        }
        if (first >= 0) {
            glyph.inkFirst[size_t(gy)] = int16_t(first);
            glyph.inkLast[size_t(gy)] = int16_t(last);
        }
    }
}

// Renders the glyph's coverage once and keeps a copy of the bitmap; false when it cannot be rendered.
bool RenderCachedGlyph(char32_t codePoint, cTextRenderer::cGlyph& glyph) {
    if (glyph.rendered)
        return true;
    if (glyph.renderFailed)
        return false;
    const FT_UInt index = FT_Get_Char_Index(gRenderer.face, FT_ULong(codePoint));
    if (FT_Load_Glyph(gRenderer.face, index, kLoadFlags) != 0 ||
        FT_Render_Glyph(gRenderer.face->glyph, FT_RENDER_MODE_LCD) != 0) {
        glyph.renderFailed = true;
        return false;
    }
    const FT_GlyphSlot slot = gRenderer.face->glyph;
    const FT_Bitmap& source = slot->bitmap;
    // FreeType's renderers write rows top down (a positive pitch); a copy is kept of exactly those bytes.
    if (source.pitch < 0) {
        glyph.renderFailed = true;
        return false;
    }
    if (source.buffer != nullptr)
        glyph.buffer.assign(source.buffer, source.buffer + size_t(source.pitch) * source.rows);
    glyph.bitmap = source;
    glyph.bitmap.buffer = glyph.buffer.empty() ? nullptr : glyph.buffer.data();
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    MakeCoverageWords(glyph);
    glyph.rendered = true;
    return true;
}

// Writes the rendered glyph bitmap into the render image pixel by pixel (the plain kernel) with its origin at (penX,
// baseline), keeping the larger coverage where glyphs overlap. Widens the touched column range.
void PlaceGlyphPlain(const FT_Bitmap& bitmap, int32_t left, int32_t top, int32_t& touchedLeft, int32_t& touchedRight,
                     int32_t& touchedTop, int32_t& touchedBottom) {
    cRGBABlock& render = *gRenderer.render;
    int32_t pixelWidth = int32_t(bitmap.width);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD)
        pixelWidth /= 3;
    else if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    const int32_t row0 = gRenderer.ascent - top;
    for (int32_t gy = 0; gy < int32_t(bitmap.rows); ++gy) {
        const int32_t ry = row0 + gy;
        if (ry < 0 || ry >= render.Height())
            continue;
        const uint8_t* source = bitmap.buffer + int64_t(gy) * bitmap.pitch;
        for (int32_t gx = 0; gx < pixelWidth; ++gx) {
            const int32_t rx = left + gx;
            if (rx < 0 || rx >= render.Width())
                continue;
            uint8_t red, green, blue;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD) {
                red = source[gx * 3];
                green = source[gx * 3 + 1];
                blue = source[gx * 3 + 2];
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                red = green = blue = source[gx];
            } else {
                red = green = blue = (source[gx >> 3] & (0x80 >> (gx & 7))) ? 255 : 0;
            }
            if ((red | green | blue) == 0)
                continue;
            cRGBAPixel& pixel = render.At(rx, ry);
            pixel.r = std::max(pixel.r, red);
            pixel.g = std::max(pixel.g, green);
            pixel.b = std::max(pixel.b, blue);
            touchedLeft = std::min(touchedLeft, rx);
            touchedRight = std::max(touchedRight, rx);
            touchedTop = std::min(touchedTop, ry);
            touchedBottom = std::max(touchedBottom, ry);
        }
    }
}

// The same as PlaceGlyphPlain from the glyph's coverage words: each row's inked columns, clipped to the render image,
// take the larger coverage four pixels a step (SSE2 byte maximum; the words' alpha bytes are 0 and keep the image's),
// and the touched range is widened once per row by the row's ink. Rows of short labels (a timeline row draws
// hundreds) spend most of their time here.
void PlaceGlyphWords(const cTextRenderer::cGlyph& glyph, int32_t left, int32_t top, int32_t& touchedLeft,
                     int32_t& touchedRight, int32_t& touchedTop, int32_t& touchedBottom) {
    cRGBABlock& render = *gRenderer.render;
    const int32_t pixelWidth = glyph.pixelWidth;
    const int32_t row0 = gRenderer.ascent - top;
    const int32_t gxFrom = std::max(0, -left);
    const int32_t gxTo = std::min(pixelWidth, render.Width() - left) - 1;
    if (gxFrom > gxTo)
        return;
    const int32_t rows = int32_t(glyph.inkFirst.size());
    const int32_t gyFrom = std::max(0, -row0);
    const int32_t gyTo = std::min(rows, render.Height() - row0) - 1;
    for (int32_t gy = gyFrom; gy <= gyTo; ++gy) {
        const int32_t first = std::max<int32_t>(glyph.inkFirst[size_t(gy)], gxFrom);
        const int32_t last = std::min<int32_t>(glyph.inkLast[size_t(gy)], gxTo);
        if (first > last)
            continue;
        const int32_t ry = row0 + gy;
        const uint32_t* source = glyph.words.data() + size_t(gy) * size_t(pixelWidth);
        cRGBAPixel* out = render.Row(ry);
        int32_t gx = first;
        for (; gx + 3 <= last; gx += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + gx));
            __m128i* at = reinterpret_cast<__m128i*>(out + left + gx);
            _mm_storeu_si128(at, _mm_max_epu8(a, _mm_loadu_si128(at)));
        }
        for (; gx <= last; ++gx) {
            int32_t word;
            std::memcpy(&word, out + left + gx, sizeof(word));
            const __m128i a = _mm_cvtsi32_si128(int32_t(source[gx]));
            word = _mm_cvtsi128_si32(_mm_max_epu8(a, _mm_cvtsi32_si128(word)));
            std::memcpy(out + left + gx, &word, sizeof(word));
        }
        touchedLeft = std::min(touchedLeft, left + first);
        touchedRight = std::max(touchedRight, left + last);
        touchedTop = std::min(touchedTop, ry);
        touchedBottom = std::max(touchedBottom, ry);
    }
}

void PlaceGlyph(const cTextRenderer::cGlyph& glyph, int32_t left, int32_t top, int32_t& touchedLeft,
                int32_t& touchedRight, int32_t& touchedTop, int32_t& touchedBottom) {
    if (!nOS::UseSSE()) {
        PlaceGlyphPlain(glyph.bitmap, left, top, touchedLeft, touchedRight, touchedTop, touchedBottom);
        return;
    }
    PlaceGlyphWords(glyph, left, top, touchedLeft, touchedRight, touchedTop, touchedBottom);
}

// One pixel of coverage blended in the paint colour: subpixel coverage on an opaque pixel, grey coverage composed
// over the others (DrawTextLine's plain loop, written out per channel).
inline void BlendCoveragePixel(cRGBAPixel coverage, cRGBAPixel& pixel, const cRGBAPixel paint) {
    auto mix = [](uint8_t& byte, int32_t channel, int32_t weight) {
        const int32_t d = (channel - int32_t(byte)) * weight + 128;
        byte = uint8_t(int32_t(byte) + ((d + (d >> 8)) >> 8));
    };
    if (pixel.a > 252) {
        mix(pixel.b, paint.b, coverage.b);
        mix(pixel.g, paint.g, coverage.g);
        mix(pixel.r, paint.r, coverage.r);
        pixel.a = 255;
    } else {
        const int32_t grey = (int32_t(coverage.r) + coverage.g + coverage.b) / 3;
        ComposePixelOverWithOpacity(&pixel, paint, pixel, grey);
    }
}

uint32_t PixelWord(const cRGBAPixel& pixel) {
    uint32_t word;
    std::memcpy(&word, &pixel, sizeof(word));
    return word;
}

bool TextBlendHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// Sixteen 16-bit channels p moved toward the paint's by weights w (0 .. 255): p + ((d + (d >> 8)) >> 8) with
// d = (paint - p) x w + 128, the products exact in 32 bits.
__attribute__((target("avx2"))) inline __m256i BlendChannelsAvx2(__m256i p, __m256i w, __m256i colour, __m256i round) {
    const __m256i difference = _mm256_sub_epi16(colour, p);
    const __m256i low = _mm256_mullo_epi16(difference, w);
    const __m256i high = _mm256_mulhi_epi16(difference, w);
    __m256i d0 = _mm256_add_epi32(_mm256_unpacklo_epi16(low, high), round);
    __m256i d1 = _mm256_add_epi32(_mm256_unpackhi_epi16(low, high), round);
    d0 = _mm256_srai_epi32(_mm256_add_epi32(d0, _mm256_srai_epi32(d0, 8)), 8);
    d1 = _mm256_srai_epi32(_mm256_add_epi32(d1, _mm256_srai_epi32(d1, 8)), 8);
    return _mm256_add_epi16(p, _mm256_packs_epi32(d0, d1));
}

// Eight pixels blended: coverage at source, the target's pixels at destination (BlendCoverageEightsAvx2's step).
__attribute__((target("avx2"))) inline void BlendEightAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                           const cRGBAPixel paint, uint32_t alphaBits, __m256i colour,
                                                           __m256i opaqueFrom) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(128);
    const __m256i alpha = _mm256_set1_epi32(int32_t(alphaBits));
    const __m256i weights = _mm256_andnot_si256(alpha, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)));
    const __m256i uncovered = _mm256_cmpeq_epi32(weights, zero);
    if (_mm256_movemask_epi8(uncovered) == -1)
        return;
    auto* at = reinterpret_cast<__m256i*>(destination);
    const __m256i pixels = _mm256_loadu_si256(at);
    const __m256i alphas = _mm256_and_si256(pixels, alpha);
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_max_epu32(alphas, opaqueFrom), alphas);
    if (_mm256_movemask_epi8(_mm256_or_si256(uncovered, opaque)) != -1) {
        for (int32_t k = 0; k < 8; ++k) {
            if ((PixelWord(source[k]) & ~alphaBits) != 0)
                BlendCoveragePixel(source[k], destination[k], paint);
        }
        return;
    }
    const __m256i blended = _mm256_packus_epi16(
        BlendChannelsAvx2(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi8(weights, zero), colour, round),
        BlendChannelsAvx2(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi8(weights, zero), colour, round));
    // A pixel that took coverage becomes opaque.
    _mm256_storeu_si256(at, _mm256_or_si256(blended, _mm256_andnot_si256(uncovered, alpha)));
}

// A row of coverage blended eight pixels at a time with AVX2, with BlendCoveragePixel's rounding: every pixel is
// blended (one without coverage has weights 0 and keeps its bytes), and a group where a covered pixel is not opaque
// goes pixel by pixel; the last few columns go as one masked group. Returns columnTo + 1.
__attribute__((target("avx2"))) int32_t BlendCoverageEightsAvx2(const cRGBAPixel* source, cRGBAPixel* destination,
                                                                int32_t columnFrom, int32_t columnTo,
                                                                const cRGBAPixel paint, uint32_t alphaBits) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(PixelWord(paint))), zero);
    // The smallest alpha of an opaque pixel (above 252), at the alpha byte's place.
    const int32_t alphaShift = __builtin_ctz(alphaBits);
    const __m256i opaqueFrom = _mm256_set1_epi32(int32_t(253u << alphaShift));
    int32_t column = columnFrom;
    for (; column + 7 <= columnTo; column += 8)
        BlendEightAvx2(source + column, destination + column, paint, alphaBits, colour, opaqueFrom);
    if (column <= columnTo) {
        // The last few columns as one more group, loaded and stored through a mask; the lanes past the row read as
        // uncovered and are not written. Most label glyphs are narrower than eight pixels.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(columnTo - column + 1),
                                                 _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        alignas(32) cRGBAPixel coverage[8];
        alignas(32) cRGBAPixel pixels[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(coverage),
                           _mm256_maskload_epi32(reinterpret_cast<const int*>(source + column), lanes));
        _mm256_store_si256(reinterpret_cast<__m256i*>(pixels),
                           _mm256_maskload_epi32(reinterpret_cast<const int*>(destination + column), lanes));
        BlendEightAvx2(coverage, pixels, paint, alphaBits, colour, opaqueFrom);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(destination + column), lanes,
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(pixels)));
        column = columnTo + 1;
    }
    return column;
}

// One row of coverage blended into the target, two pixels at a time with SSE2 where both are opaque (or carry no
// coverage): the channel products are made exactly in 32 bits from 16-bit halves, with the plain loop's rounding.
void BlendCoverageRow(const cRGBAPixel* source, cRGBAPixel* destination, int32_t columnFrom, int32_t columnTo,
                      const cRGBAPixel paint) {
    static_assert(sizeof(cRGBAPixel) == 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(PixelWord(paint))), zero);
    const __m128i round = _mm_set1_epi32(128);
    // The alpha byte's place in a pixel word, wherever the channel order puts it.
    cRGBAPixel alphaOnly{};
    alphaOnly.a = 0xff;
    const uint32_t alphaBits = PixelWord(alphaOnly);
    const __m128i weightMask = _mm_set1_epi32(int32_t(~alphaBits));
    int32_t column = columnFrom;
    if (TextBlendHasAvx2())
        column = BlendCoverageEightsAvx2(source, destination, columnFrom, columnTo, paint, alphaBits);
    for (; column + 1 <= columnTo; column += 2) {
        const uint32_t cover0 = PixelWord(source[column]) & ~alphaBits;
        const uint32_t cover1 = PixelWord(source[column + 1]) & ~alphaBits;
        if ((cover0 | cover1) == 0)
            continue;
        cRGBAPixel& pixel0 = destination[column];
        cRGBAPixel& pixel1 = destination[column + 1];
        if ((cover0 != 0 && pixel0.a <= 252) || (cover1 != 0 && pixel1.a <= 252)) {
            if (cover0 != 0)
                BlendCoveragePixel(source[column], pixel0, paint);
            if (cover1 != 0)
                BlendCoveragePixel(source[column + 1], pixel1, paint);
            continue;
        }
        const __m128i pixels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&pixel0));
        const __m128i weights =
            _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + column)), weightMask);
        const __m128i p = _mm_unpacklo_epi8(pixels, zero);
        const __m128i w = _mm_unpacklo_epi8(weights, zero);
        const __m128i difference = _mm_sub_epi16(colour, p);
        const __m128i low = _mm_mullo_epi16(difference, w);
        const __m128i high = _mm_mulhi_epi16(difference, w);
        __m128i d0 = _mm_add_epi32(_mm_unpacklo_epi16(low, high), round);
        __m128i d1 = _mm_add_epi32(_mm_unpackhi_epi16(low, high), round);
        d0 = _mm_srai_epi32(_mm_add_epi32(d0, _mm_srai_epi32(d0, 8)), 8);
        d1 = _mm_srai_epi32(_mm_add_epi32(d1, _mm_srai_epi32(d1, 8)), 8);
        const __m128i blended = _mm_packus_epi16(_mm_add_epi16(p, _mm_packs_epi32(d0, d1)), zero);
        // A pixel that took coverage becomes opaque; one without keeps its bytes (its weights were zero).
        const __m128i opaque =
            _mm_set_epi32(0, 0, int32_t(cover1 != 0 ? alphaBits : 0u), int32_t(cover0 != 0 ? alphaBits : 0u));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&pixel0), _mm_or_si128(blended, opaque));
    }
    for (; column <= columnTo; ++column) {
        const cRGBAPixel coverage = source[column];
        if ((coverage.r | coverage.g | coverage.b) != 0)
            BlendCoveragePixel(coverage, destination[column], paint);
    }
}

// The loaded font set, brought up to date when fonts or the configuration changed since it was loaded or last
// checked; null when fontconfig cannot load one.
FcConfig* CurrentFontSet() {
    if (gFontSet != nullptr && FcConfigUptoDate(gFontSet) == FcFalse) {
        FcConfigDestroy(gFontSet);
        gFontSet = nullptr;
    }
    if (gFontSet == nullptr) {
        // The set lives until the end of the run when nobody releases it before.
        static const bool sFreedAtExit = std::atexit([] {
                                             if (gFontSet != nullptr)
                                                 FcConfigDestroy(gFontSet);
                                             gFontSet = nullptr;
                                         }) == 0;
        (void)sFreedAtExit;
        gFontSet = FcInitLoadConfigAndFonts();
    }
    return gFontSet;
}

int32_t TextLength(const char16_t* text) {
    int32_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

bool InitTextRenderer() {
    if (gRenderer.initialised)
        return true;
    if (gRenderer.failed)
        return false;
    const int32_t pixelHeight = PixelHeight();
    gRenderer.config = CurrentFontSet();
    bool made = gRenderer.config != nullptr && FT_Init_FreeType(&gRenderer.library) == 0;
    if (made) {
        // Subpixel coverage with the usual filter against colour fringes; FreeType builds without it still give
        // per-channel coverage by their own method.
        FT_Library_SetLcdFilter(gRenderer.library, FT_LCD_FILTER_DEFAULT);
        // Text 30: the faces to try, separated by line feeds.
        const cWString& list = GetLocalizedText(30);
        std::string faces = NarrowUtf8(list);
        bool found = false;
        size_t start = 0;
        while (!found && start <= faces.size()) {
            size_t end = faces.find('\n', start);
            if (end == std::string::npos)
                end = faces.size();
            const std::string family = faces.substr(start, end - start);
            if (!family.empty() && OpenListedFace(family, pixelHeight)) {
                gRenderer.faceName = MultiByteToWString(family.c_str(), 1);
                found = true;
            }
            start = end + 1;
        }
        if (!found) {
            std::string family;
            found = OpenDefaultFace(pixelHeight, family);
            if (found)
                gRenderer.faceName = MultiByteToWString(family.c_str(), 1);
        }
        made = found;
    }
    // The font set only serves the choice; the face stays open on its own.
    gRenderer.config = nullptr;
    if (!made) {
        FreeRenderer();
        gRenderer.failed = true;
        if (!gFailureReported) {
            gFailureReported = true;
            ShowSystemWarning(cWString(u"CreateFont Error !"));
        }
        return false;
    }
    const FT_Size_Metrics& metrics = gRenderer.face->size->metrics;
    gRenderer.ascent = int32_t((metrics.ascender + 63) >> 6);
    gRenderer.descent = int32_t((-metrics.descender + 63) >> 6);
    gRenderer.initialised = true;
    return true;
}

void ReleaseTextRenderer() {
    FreeRenderer();
}

void ReleaseInterfaceFontSet() {
    FreeRenderer();
    if (gFontSet != nullptr)
        FcConfigDestroy(gFontSet);
    gFontSet = nullptr;
}

int32_t MeasureText(const char16_t* text, int32_t count) {
    if (text == nullptr || count <= 0 || !InitTextRenderer())
        return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < count;)
        width += Advance(NextCodePoint(text, count, i));
    return width;
}

int32_t MeasureTextPrefix(const cWString& text, int32_t n) {
    if (n < 0)
        return 0;
    return MeasureText(text.Text(), std::min(n, text.Length()));
}

void DrawTextLine(const char16_t* text, cRGBABlock* target, uint32_t colour, int32_t x, int32_t y, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2) {
    if (text == nullptr || target == nullptr || !target->HasPixels() || !InitTextRenderer())
        return;
    if (x2 < 0 || y2 < 0 || x1 >= target->Width() || y1 >= target->Height())
        return;
    const int32_t renderHeight = gRenderer.ascent + gRenderer.descent + 1;
    if (gRenderer.render == nullptr || gRenderer.render->Width() < target->Width()) {
        delete gRenderer.render;
        gRenderer.render = new cRGBABlock(target->Width(), renderHeight);
        if (!gRenderer.render->HasPixels()) {
            delete gRenderer.render;
            gRenderer.render = nullptr;
            return;
        }
    }
    const int32_t left = std::max(x1, 0);
    const int32_t right = std::min(target->Width() - 1, x2);
    const int32_t top = std::max(y1, 0);
    const int32_t bottom = std::min(target->Height() - 1, y2);

    // Render white on black, glyph by glyph from x, and take the width from the same advances. The render image's
    // column 0 stands for the first column that can be blended (origin): the columns left of it are never blended,
    // and a row of short labels keeps reusing the same few cached columns of the render image instead of walking
    // across it.
    const int32_t origin = std::max(left, x);
    const int32_t length = TextLength(text);
    int32_t touchedLeft = INT32_MAX, touchedRight = INT32_MIN;
    int32_t touchedTop = INT32_MAX, touchedBottom = INT32_MIN;
    int32_t pen = x;
    for (int32_t i = 0; i < length;) {
        const char32_t codePoint = NextCodePoint(text, length, i);
        cTextRenderer::cGlyph* glyph = LoadCachedGlyph(codePoint);
        if (glyph == nullptr)
            continue;
        const int32_t advance = int32_t((glyph->advance + 32) >> 6);
        // Glyphs wholly outside the clip columns are only measured; the LCD filter may spread a glyph by a pixel.
        const int32_t inkLeft = pen + int32_t(glyph->bearingX >> 6) - 2;
        const int32_t inkRight = pen + int32_t((glyph->bearingX + glyph->width + 63) >> 6) + 2;
        if (inkRight >= left && inkLeft <= right && RenderCachedGlyph(codePoint, *glyph))
            PlaceGlyph(*glyph, pen + glyph->left - origin, glyph->top, touchedLeft, touchedRight, touchedTop,
                       touchedBottom);
        pen += advance;
    }
    const int32_t width = pen - x;

    const cRGBAPixel paint{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    const int32_t channels[3] = {paint.b, paint.g, paint.r};
    const cRGBABlock& render = *gRenderer.render;
    const bool fast = nOS::UseSSE();
    const bool touched = touchedLeft <= touchedRight;
    const int32_t columnFrom = touched ? std::max({left, x, touchedLeft + origin}) : 1;
    const int32_t columnTo = touched ? std::min({right, x + width - 1, touchedRight + origin}) : 0;
    // Only the rows and columns that glyphs touched hold coverage.
    for (int32_t r = std::max(touchedTop, 0); r <= std::min(touchedBottom, renderHeight - 1) && columnFrom <= columnTo;
         ++r) {
        const int32_t i = y - gRenderer.ascent + r;
        if (i < top || i > bottom)
            continue;
        const cRGBAPixel* source = render.Row(r);
        cRGBAPixel* destination = target->Row(i);
        if (fast) {
            BlendCoverageRow(source + (columnFrom - origin), destination + columnFrom, 0, columnTo - columnFrom, paint);
            continue;
        }
        for (int32_t column = columnFrom; column <= columnTo; ++column) {
            const cRGBAPixel coverage = source[column - origin];
            if (coverage.r == 0 && coverage.g == 0 && coverage.b == 0)
                continue;
            cRGBAPixel& pixel = destination[column];
            if (pixel.a > 252) {
                uint8_t* bytes[3] = {&pixel.b, &pixel.g, &pixel.r};
                const int32_t weights[3] = {coverage.b, coverage.g, coverage.r};
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t d = (channels[k] - int32_t(*bytes[k])) * weights[k] + 128;
                    *bytes[k] = uint8_t(int32_t(*bytes[k]) + ((d + (d >> 8)) >> 8));
                }
                pixel.a = 255;
            } else {
                const int32_t grey = (int32_t(coverage.r) + coverage.g + coverage.b) / 3;
                ComposePixelOverWithOpacity(&pixel, paint, pixel, grey);
            }
        }
    }

    // Back to black for the next line; only the touched columns were written.
    if (touched) {
        for (int32_t r = touchedTop; r <= touchedBottom; ++r)
            std::memset(static_cast<void*>(gRenderer.render->Row(r) + touchedLeft), 0,
                        size_t(touchedRight - touchedLeft + 1) * sizeof(cRGBAPixel));
    }
}

void DrawTextLineOnBox(const char16_t* text, cRGBABlock* target, uint32_t textColour, uint32_t boxColour, int32_t x,
                       int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (text == nullptr || target == nullptr || !InitTextRenderer())
        return;
    const int32_t width = MeasureText(text, TextLength(text));
    const cRGBAPixel box{uint8_t(boxColour), uint8_t(boxColour >> 8), uint8_t(boxColour >> 16),
                         uint8_t(boxColour >> 24)};
    target->FillRectInClip(x, y - gRenderer.ascent + 1, x + width, y + gRenderer.descent - 1, &box, x1, y1, x2, y2);
    DrawTextLine(text, target, textColour, x, y, x1, y1, x2, y2);
}

cWString FitTextWithEllipsis(const cWString& text, int32_t width) {
    std::u16string result(text.View());
    auto fits = [&result, width] { return MeasureText(result.data(), int32_t(result.size())) <= width; };
    if (fits())
        return text;
    while (!result.empty() && result.back() == u' ')
        result.pop_back();
    // Words move together: the blanks between them go first, from the left.
    for (size_t blank = result.find(u' '); !fits() && blank != std::u16string::npos; blank = result.find(u' '))
        result.erase(blank, 1);
    if (!fits() && result.size() > 3) {
        const size_t middle = result.size() / 2;
        result.replace(middle - 1, 3, u"...");
    }
    while (!fits()) {
        const size_t length = result.size();
        if (length < 5)
            return cWString(length >= 3 ? u"..." : length == 2 ? u".." : u".");
        // The middle gives way one character at a time around the dots.
        result = result.substr(0, length / 2 - 1) + u"..." + result.substr(length / 2 + 3);
    }
    return cWString(result.data(), int32_t(result.size()));
}

int32_t GetInterfaceFontHeight() {
    return -PixelHeight();
}

const char* GetInterfaceFontFaceAnsi() {
    static std::string face;
    static bool made = false;
    if (!made) {
        InitTextRenderer();
        face = NarrowUtf8(gRenderer.faceName);
        made = true;
    }
    return face.c_str();
}

int32_t GetDesktopCharset() {
    return 0;
}

const cWString& GetTextRendererFaceName() {
    return gRenderer.faceName;
}
int32_t GetTextRendererAscent() {
    return gRenderer.ascent;
}
int32_t GetTextRendererDescent() {
    return gRenderer.descent;
}

std::vector<cWString> SplitTextLines(const cWString& text) {
    std::vector<cWString> lines;
    int32_t start = 0;
    for (;;) {
        const int32_t end = text.FindChar(u'\n', start);
        if (end < 0) {
            lines.emplace_back(text.Text() + start, text.Length() - start);
            return lines;
        }
        lines.emplace_back(text.Text() + start, end - start);
        start = end + 1;
    }
}
