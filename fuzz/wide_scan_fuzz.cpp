// fuzz-deps: corvana_foundation
// Values read from settings files and other outside text are scanned with fixed formats: the formats the program
// uses, and one of each other kind of conversion with small buffers, so that a write past a buffer shows. The text
// is the input decoded as UTF-8 and, separately, the input taken as raw UTF-16 units (unpaired surrogates included).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/wide_scan.h"
#include "platform/wide_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A NUL-terminated copy of exactly the text's length plus one, on the heap so that an overrun is caught.
std::unique_ptr<char16_t[]> Terminated(const std::u16string& text) {
    std::unique_ptr<char16_t[]> copy(new char16_t[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = 0;
    return copy;
}

void ScanAll(const char16_t* text, size_t length) {
    // The program's own formats.
    {
        double v[3] = {0, 0, 0};
        const int32_t n = ScanWide(text, u"%lf %lf %lf", &v[0], &v[1], &v[2]);
        Check(n >= -1 && n <= 3);
        Check(ScanWide(text, u"%lf %lf", &v[0], &v[1]) <= 2);
    }
    {
        int d[4] = {0, 0, 0, 0};
        const int32_t n = ScanWide(text, u"%d %d %d %d", &d[0], &d[1], &d[2], &d[3]);
        Check(n >= -1 && n <= 4);
        // The first field is read as the integer reader reads a number (both clamp to the 32-bit range).
        const char16_t* end = nullptr;
        const int32_t expected = nWideText::ReadLong(text, &end);
        Check((n >= 1) == (end != text));
        Check(n < 1 || d[0] == expected);
    }
    // Text conversions into buffers just large enough for a few units.
    constexpr unsigned kSmall = 6;
    {
        std::unique_ptr<char16_t[]> wide(new char16_t[kSmall]);
        std::unique_ptr<char[]> narrow(new char[kSmall]);
        int consumed = -1;
        const int32_t n = ScanWide(text, u"%ls %s%n", wide.get(), kSmall, narrow.get(), kSmall, &consumed);
        Check(n >= -1 && n <= 2);
        if (n >= 1) {
            Check(nWideText::Length(wide.get()) < kSmall);
        }
        if (n == 2) {
            Check(std::strlen(narrow.get()) < kSmall);
            Check(consumed >= 0 && size_t(consumed) <= length);
        }
    }
    {
        std::unique_ptr<char[]> set(new char[kSmall]);
        std::unique_ptr<char16_t[]> rest(new char16_t[kSmall]);
        std::unique_ptr<char[]> three(new char[3]);
        ScanWide(text, u"%[^,=]=%5l[a-z0-9]%3c", set.get(), kSmall, rest.get(), kSmall, three.get(), 3u);
        std::unique_ptr<char16_t[]> one(new char16_t[1]);
        ScanWide(text, u"%*[] ]%lc%4s", one.get(), 1u, set.get(), kSmall);
    }
    // Every integer size and base, widths and suppressed fields.
    {
        signed char c = 0;
        short h = 0;
        long l = 0;
        long long ll = 0;
        unsigned long long ull = 0;
        unsigned u = 0;
        unsigned x = 0;
        int i = 0;
        void* p = nullptr;
        ScanWide(text, u"%hhd %hd %ld %lld %llu %u %x %i %p", &c, &h, &l, &ll, &ull, &u, &x, &i, &p);
        ScanWide(text, u"%3d%*2o%2x%%%zu", &i, &x, &ull);
    }
    {
        float f = 0;
        long double ld = 0;
        double d = 0;
        ScanWide(text, u"%f %Lg %4la %*e", &f, &ld, &d);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    // As UTF-8 (stopping at a NUL, as a C string would).
    {
        const size_t bytes = size == 0 ? 0 : strnlen(reinterpret_cast<const char*>(data), size);
        std::u16string text(nWideText::Utf8ToUtf16(reinterpret_cast<const char*>(data), bytes, nullptr, 0), u'\0');
        text.resize(nWideText::Utf8ToUtf16(reinterpret_cast<const char*>(data), bytes, text.data(), text.size()));
        const std::unique_ptr<char16_t[]> copy = Terminated(text);
        ScanAll(copy.get(), text.size());
    }
    // As raw little-endian UTF-16 units, up to the first zero unit.
    {
        std::u16string text;
        for (size_t i = 0; i + 1 < size; i += 2) {
            const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
            if (unit == 0) {
                break;
            }
            text += unit;
        }
        const std::unique_ptr<char16_t[]> copy = Terminated(text);
        ScanAll(copy.get(), text.size());
    }
    return 0;
}
