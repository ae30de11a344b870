#include "foundation/time_code.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

std::atomic<int32_t> gFrameDisplayMode{0};

constexpr int64_t kDropFramesPerTenMinutes = 17982;
constexpr int64_t kDropFramesPerHour = 107892;

bool IsDropFrame(double rate) {
    return rate >= 29.97 && rate < 29.98;
}

// Truncation toward zero that saturates (far beyond 32 bits, with room to add, subtract and negate) instead of
// overflowing; not-a-number gives 0.
int64_t Trunc(double value) {
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    if (!(value == value))
        return 0;
    if (value >= kLimit)
        return int64_t(1) << 62;
    if (value <= -kLimit)
        return -(int64_t(1) << 62);
    return int64_t(value);
}

int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Appends formatted text after what the buffer holds, cutting it to fit.
void Append(char* buffer, size_t bufferSize, const char* format, int64_t a, int64_t b = 0, int64_t c = 0,
            int64_t d = 0) {
    const size_t used = strnlen(buffer, bufferSize);
    if (used + 1 >= bufferSize)
        return;
    snprintf(buffer + used, bufferSize - used, format, a, b, c, d);
}

// The C library's integer conversion (leading blanks and a sign accepted, no digits give 0), saturated to int32.
int64_t ReadInteger(const char* text) {
    return SaturateToInt32(strtoll(text, nullptr, 10));
}

} // namespace

int32_t GetFrameDisplayMode() {
    return gFrameDisplayMode.load(std::memory_order_relaxed);
}

void SetFrameDisplayMode(int32_t mode) {
    gFrameDisplayMode.store(mode, std::memory_order_relaxed);
}

void AppendTimeCode(char* buffer, size_t bufferSize, int32_t frame, double rate) {
    if (!buffer || bufferSize == 0)
        return;
    // Wide arithmetic: a day of frames at a high rate does not fit 32 bits.
    int64_t f = frame;
    if (f < 0)
        f += Trunc(rate * 86400.0);

    if (IsDropFrame(rate)) {
        const int64_t blocks = f / kDropFramesPerTenMinutes;
        const int64_t hours = blocks / 6;
        const int64_t inBlock = f % kDropFramesPerTenMinutes;
        int64_t minutes = 10 * (blocks % 6);
        int64_t counted = inBlock;
        if (inBlock >= 1800) {
            // Every minute but each tenth skips its first two frame numbers.
            minutes += 1 + (inBlock - 1800) / 1798;
            counted = (inBlock - 1800) % 1798 + 2;
        }
        if (hours % 24 != 0)
            Append(buffer, bufferSize, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ":%02" PRId64, hours % 24, minutes,
                   counted / 30, counted % 30);
        else
            Append(buffer, bufferSize, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, minutes, counted / 30, counted % 30);
        return;
    }

    // A rate that is not positive counts no seconds at all: every frame stays in the frames field.
    if (!(rate > 0.0) || std::isinf(rate)) {
        Append(buffer, bufferSize, "00:00:%02" PRId64, f);
        return;
    }
    const double frames = double(f);
    const int64_t hours = Trunc(0.0002777777777777778 / rate * frames);
    if (hours != 0)
        Append(buffer, bufferSize, "%02" PRId64 ":", hours % 24);
    const int64_t minutes = Trunc(0.016666666666666666 / rate * frames);
    Append(buffer, bufferSize, "%02" PRId64 ":", minutes % 60);
    const int64_t seconds = Trunc(frames / rate);
    Append(buffer, bufferSize, "%02" PRId64 ":", seconds % 60);
    // In doubles: at a tiny rate the hours are near the limit of Trunc and 3600 times them would not fit 64 bits.
    const double whole = (3600.0 * double(hours) + 60.0 * double(minutes % 60) + double(seconds % 60)) * rate;
    Append(buffer, bufferSize, "%02" PRId64, f - Trunc(whole));
}

cWString FormatTimeCode(int32_t frame, double rate) {
    char buffer[256] = {};
    AppendTimeCode(buffer, sizeof(buffer), frame, rate);
    return MultiByteToWString(buffer, 0);
}

cWString FormatFrame(int32_t frame, double rate) {
    return FormatFrameMode(frame, rate, GetFrameDisplayMode());
}

cWString FormatFrameMode(int32_t frame, double rate, int32_t mode) {
    if (mode == 1)
        return FormatTimeCode(frame, rate);
    return cWString::Format(u"%d", frame);
}

void FormatFrameNarrow(char* buffer, size_t bufferSize, int32_t frame, double rate, int32_t mode) {
    if (!buffer || bufferSize == 0)
        return;
    if (mode == 1) {
        buffer[0] = 0;
        AppendTimeCode(buffer, bufferSize, frame, rate);
        return;
    }
    snprintf(buffer, bufferSize, "%d", frame);
}

int32_t ParseTimeCode(const cWString& text, double rate) {
    cNarrowText narrow(text);
    return ParseTimeCodeNarrow(narrow.Data(), rate);
}

int32_t ParseTimeCodeNarrow(const char* text, double rate) {
    if (!text)
        return 0;
    while (isspace((unsigned char)*text))
        ++text;
    int64_t sign = 1;
    if (*text == '-') {
        sign = -1;
        ++text;
    }

    int64_t numbers[4] = {};
    int count = 0;
    while (count < 4) {
        numbers[count++] = ReadInteger(text);
        // The digits are skipped from where the number starts: a blank or sign in front of it is taken as the
        // separator on the next round.
        while (isdigit((unsigned char)*text))
            ++text;
        if (!*text)
            break;
        ++text;
    }

    // Assigned from the right: frames, seconds, minutes, hours.
    int64_t fields[4] = {}; // hours, minutes, seconds, frames
    for (int i = 0; i < count; ++i)
        fields[4 - count + i] = numbers[i];
    int64_t hours = fields[0], minutes = fields[1], seconds = fields[2];
    const int64_t frames = fields[3];

    if (IsDropFrame(rate)) {
        const int64_t result = hours * kDropFramesPerHour + (minutes / 10) * kDropFramesPerTenMinutes +
                               (minutes % 10) * 1798 + seconds * 30 + frames;
        return SaturateToInt32(result * sign);
    }

    hours = std::min<int64_t>(hours, 23);
    minutes = std::min<int64_t>(minutes, 59);
    seconds = std::min<int64_t>(seconds, 59);
    const double value = double((hours * 60 + minutes) * 60 + seconds) * rate + double(frames);
    // A time after 20:59:59 stands for a negative frame of the previous day.
    if (hours > 20 && sign == 1)
        return SaturateToInt32(Trunc(value) - Trunc(rate * 86400.0));
    return SaturateToInt32(Trunc(value) * sign);
}

int32_t ParseFrame(const cWString& text, double rate, int32_t mode) {
    if (mode == 1)
        return ParseTimeCode(text, rate);
    return text.ToInt();
}

// ---- drawn time codes ---------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kGlyphCount = 12;
constexpr const char* kGlyphFiles[kGlyphCount] = {
    "TimeCode-0.dip", "TimeCode-1.dip", "TimeCode-2.dip",         "TimeCode-3.dip",
    "TimeCode-4.dip", "TimeCode-5.dip", "TimeCode-6.dip",         "TimeCode-7.dip",
    "TimeCode-8.dip", "TimeCode-9.dip", "TimeCode-SemiColon.dip", "TimeCode-Dot.dip",
};
// A drawn time code is at most this many pixels in either direction; glyphs are small, texts short.
constexpr int64_t kMaxSide = 1 << 15;

// The glyph set: loaded pictures, or the shared square for those that could not be had. The lock is also held while
// a text is composed, so that a reload cannot replace a glyph in use.
struct cGlyphSet {
    std::mutex lock;
    tLoadTimeCodeGlyphHook hook = nullptr;
    bool loaded = false;
    cTimeCodePicture pictures[kGlyphCount];
    const cTimeCodePicture* glyphs[kGlyphCount] = {};
};

cGlyphSet& Glyphs() {
    // Never destroyed: a time code may be drawn while the program exits.
    static cGlyphSet* const set = new cGlyphSet;
    return *set;
}

const cTimeCodePicture& MissingGlyph() {
    static const cTimeCodePicture* const square = new cTimeCodePicture{5, 5, std::vector<uint32_t>(25, 0)};
    return *square;
}

bool IsUsable(const cTimeCodePicture& picture) {
    return picture.width > 0 && picture.height > 0 && picture.width <= kMaxSide && picture.height <= kMaxSide &&
           picture.pixels.size() >= size_t(picture.width) * size_t(picture.height);
}

void LoadGlyphs(cGlyphSet& set) {
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        cTimeCodePicture& picture = set.pictures[i];
        picture = cTimeCodePicture();
        const bool read = set.hook != nullptr && set.hook(kGlyphFiles[i], picture);
        set.glyphs[i] = read && IsUsable(picture) ? &picture : &MissingGlyph();
    }
    set.loaded = true;
}

// The glyph index of a character, or -1 for one that is not drawn.
int32_t GlyphIndex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return c == ':' ? 10 : c == '.' ? 11 : -1;
}

std::atomic<tMakeTimeCodeImageHook> gMakeImageHook{nullptr};

} // namespace

void SetTimeCodeGlyphHook(tLoadTimeCodeGlyphHook hook) {
    cGlyphSet& set = Glyphs();
    std::lock_guard<std::mutex> guard(set.lock);
    set.hook = hook;
    set.loaded = false;
}

bool ComposeTimeCode(const char* text, cTimeCodePicture& picture) {
    picture = cTimeCodePicture();
    if (text == nullptr)
        text = "";
    cGlyphSet& set = Glyphs();
    std::lock_guard<std::mutex> guard(set.lock);
    if (!set.loaded)
        LoadGlyphs(set);

    int64_t width = 4;
    int64_t height = 0;
    for (const char* c = text; *c != 0 && width <= kMaxSide; ++c) {
        const int32_t index = GlyphIndex(*c);
        if (index < 0)
            continue;
        const cTimeCodePicture& glyph = *set.glyphs[index];
        width += glyph.width + (index >= 10 ? 2 : 0);
        height = std::max<int64_t>(height, glyph.height);
    }
    if (width + 2 > kMaxSide || height + 4 > kMaxSide)
        return false;

    picture.width = int32_t(width + 2);
    picture.height = int32_t(height + 4);
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0xFF000000u);
    int32_t x = 4;
    for (const char* c = text; *c != 0; ++c) {
        const int32_t index = GlyphIndex(*c);
        if (index < 0)
            continue;
        // The glyph's pixels replace the black, transparent ones included.
        const cTimeCodePicture& glyph = *set.glyphs[index];
        for (int32_t y = 0; y < glyph.height; ++y) {
            std::memcpy(&picture.pixels[size_t(y + 2) * size_t(picture.width) + size_t(x)],
                        &glyph.pixels[size_t(y) * size_t(glyph.width)], size_t(glyph.width) * sizeof(uint32_t));
        }
        x += glyph.width + (index >= 10 ? 2 : 0);
    }
    return true;
}

void SetTimeCodeImageHook(tMakeTimeCodeImageHook hook) {
    gMakeImageHook.store(hook, std::memory_order_release);
}

cRGBABlock* DrawTimeCode(const char* text) {
    const tMakeTimeCodeImageHook hook = gMakeImageHook.load(std::memory_order_acquire);
    if (hook == nullptr)
        return nullptr;
    cTimeCodePicture picture;
    return ComposeTimeCode(text, picture) ? hook(picture) : nullptr;
}
