/*
 * Converts between UTF-16 and UTF-8, compares text without regard to ASCII case, reads numbers and
 * runs a printf-style formatter over UTF-16. FormatV parses one conversion at a time into a cSpec,
 * fetches the matching argument and hands both to a Put function, which writes through the shared
 * cFormatSink; the sink enforces the capacity. Floating-point conversion in both directions goes
 * through the C library while a cCLocaleScope is alive. Both UTF-8 paths, the public converter and
 * the %s conversion, share one decoder, so malformed bytes are replaced alike in each.
 */
#include "platform/wide_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace nWideText {

namespace {

// Takes the place of ill-formed UTF-8 in the decoder and of unpaired surrogates in Utf16ToUtf8, so
// both directions go on past bad input instead of failing.
constexpr char32_t kReplacement = 0xFFFD;

// The C locale, made once and kept for the life of the process; numbers are converted under it so that the
// user's locale never changes a decimal point.
locale_t CLocale() {
    // The static is initialised on the first call only. If newlocale fails it holds a null handle,
    // which cCLocaleScope has to check for.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Switches the calling thread to the C locale for the lifetime of the object. uselocale acts on
// one thread, so other threads and the process-wide setlocale state are left alone.
class cCLocaleScope {
public:
    // uselocale returns the locale it replaces, which the destructor puts back. Without a C locale
    // nothing is switched and mPrevious stays null, so the destructor does nothing either.
    cCLocaleScope() : mPrevious(CLocale() ? uselocale(CLocale()) : locale_t(0)) {}
    ~cCLocaleScope() {
        if (mPrevious) {
            uselocale(mPrevious);
        }
    }
    // A copy would restore the previous locale a second time, possibly after another scope had
    // begun, so copying is ruled out.
    cCLocaleScope(const cCLocaleScope&) = delete;
    cCLocaleScope& operator=(const cCLocaleScope&) = delete;

private:
    locale_t mPrevious;
};

// Decodes one UTF-8 sequence from text[0..count). Continuation bytes are checked one at a time before the next is
// read, so on NUL-terminated text the decoder never reads past the NUL even with an unbounded count.
size_t DecodeUtf8(const unsigned char* text, size_t count, char32_t* codePoint) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t need;
    // The range allowed for the next continuation byte. Some leads narrow it for the second byte,
    // which is enough to reject overlong forms, surrogates and values above U+10FFFF before any
    // value is built.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    char32_t value;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; they fall
    // to the last branch and are replaced one byte at a time.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        // After 0xE0 a second byte below 0xA0 would encode a value under U+0800, which fits in two
        // bytes. The 0x90 bound after 0xF0 does the same for values under U+10000.
        if (lead == 0xE0) {
            lower = 0xA0;
        } else if (lead == 0xED) {
            upper = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            lower = 0x90;
        } else if (lead == 0xF4) {
            upper = 0x8F;
        }
    } else {
        *codePoint = kReplacement;
        return 1;
    }
    size_t used = 1;
    for (size_t i = 0; i < need; ++i) {
        if (used >= count || text[used] < lower || text[used] > upper) {
            *codePoint = kReplacement; // the maximal ill-formed prefix is replaced; the offending byte stays
            return used;
        }
        // Each continuation byte adds six bits. For E6 97 A5 the value goes from 0x6 to 0x197 to
        // 0x65E5.
        value = (value << 6) | (text[used] & 0x3F);
        ++used;
        // The narrowed range applies to the second byte alone; later bytes take the full 0x80 to
        // 0xBF.
        lower = 0x80;
        upper = 0xBF;
    }
    *codePoint = value;
    return used;
}

// Writes one to four bytes without a bounds check, so out needs room for four. Surrogates are not
// filtered here; Utf16ToUtf8 replaces them beforehand. For example, U+00E9 gives 0xC0 | 3 = C3 and
// 0x80 | 0x29 = A9.
size_t EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Output of the formatter: keeps writing until capacity - 1 units, then only counts.
struct cFormatSink {
    char16_t* out;
    size_t limit; // units that may be written before the terminator
    // Counts the units stored and stops at limit, so out[length] remains a valid place for the
    // terminator that FormatV writes at the end.
    size_t length = 0;

    void Put(char16_t c) {
        if (length < limit) {
            out[length++] = c;
        }
    }
    void Repeat(char16_t c, size_t n) {
        // Ending at the limit keeps a huge width or precision cheap: the work is bounded by the
        // buffer, not by n.
        for (; n > 0 && length < limit; --n) {
            out[length++] = c;
        }
    }
    void PutAscii(const char* text, size_t n) {
        for (size_t i = 0; i < n && length < limit; ++i) {
            // The step through unsigned char keeps a byte above 0x7F from being sign-extended into
            // a 0xFFxx unit where char is signed.
            out[length++] = char16_t(static_cast<unsigned char>(text[i]));
        }
    }
    bool Full() const { return length >= limit; }
};

// One parsed conversion specification. FormatV starts a fresh one at each '%', and a function that
// needs different settings changes a copy.
struct cSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    enum eLength { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble } length = kNone;
};

// Pads a finished piece of `units` code units to the field width, on the left unless the '-' flag is set.
size_t PadCount(const cSpec& spec, size_t units) {
    // Text that already fills the field gets 0, so the width never truncates and the unsigned
    // subtraction cannot wrap.
    return spec.width > units ? spec.width - units : 0;
}

// Lays the number out as spaces, prefix (sign or base), zeros, digits and trailing spaces. The
// sign comes separately in negative so that the magnitude can cover the whole 64-bit range.
void PutInteger(cFormatSink& sink, const cSpec& spec, char conversion, uint64_t magnitude, bool negative) {
    const bool isSigned = conversion == 'd' || conversion == 'i';
    unsigned base = 10;
    const char* digitsOf = "0123456789abcdef";
    if (conversion == 'o') {
        base = 8;
    } else if (conversion == 'x' || conversion == 'p') {
        base = 16;
    } else if (conversion == 'X') {
        base = 16;
        digitsOf = "0123456789ABCDEF";
    }
    // Octal is the longest form: 64 bits need 22 digits, which fit.
    char digits[24];
    size_t count = 0;
    // Digits are collected lowest first and written out backwards below. A magnitude of 0 yields
    // none, so the default precision of 1 supplies the single '0', while an explicit precision of
    // 0 prints no digit at all.
    for (uint64_t v = magnitude; v != 0; v /= base) {
        digits[count++] = digitsOf[v % base];
    }
    size_t precision = spec.hasPrecision ? spec.precision : 1;
    if (conversion == 'o' && spec.alternate && precision <= count) {
        precision = count + 1; // the alternate octal form always starts with 0
    }
    size_t zeros = precision > count ? precision - count : 0;

    char prefix[3];
    size_t prefixLength = 0;
    if (isSigned) {
        if (negative) {
            prefix[prefixLength++] = '-';
        } else if (spec.plus) {
            prefix[prefixLength++] = '+';
        } else if (spec.space) {
            prefix[prefixLength++] = ' ';
        }
    }
    // Zero gets no "0x" with the '#' flag, but a pointer keeps its prefix even when null.
    if ((conversion == 'x' || conversion == 'X') && spec.alternate && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    } else if (conversion == 'p') {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = 'x';
    }
    size_t units = prefixLength + zeros + count;
    // The '0' flag gives way to '-' and to an explicit precision. Zeros are added after the
    // prefix: -42 under %05d has 3 units, gains 2 zeros and becomes -0042.
    if (spec.zero && !spec.left && !spec.hasPrecision && spec.width > units) {
        zeros += spec.width - units;
        units = spec.width;
    }
    const size_t pad = PadCount(spec, units);
    if (!spec.left) {
        sink.Repeat(u' ', pad);
    }
    sink.PutAscii(prefix, prefixLength);
    sink.Repeat(u'0', zeros);
    while (count > 0 && !sink.Full()) {
        sink.Put(char16_t(digits[--count]));
    }
    if (spec.left) {
        sink.Repeat(u' ', pad);
    }
}

void PutFloat(cFormatSink& sink, const cSpec& spec, char conversion, long double value, bool isLong) {
    // The body comes from the C library in the C locale; width and zero padding are applied here so that a huge
    // width costs nothing. Past 20000 fractional digits even a long double's decimal expansion is exact zeros, so
    // clamping the precision there keeps the result the same while bounding the work.
    std::string narrowFormat = "%";
    // Only flags that change the body itself are passed on. The '-' and '0' flags and the width
    // stay out of the narrow format, or padding would be applied twice.
    if (spec.plus) {
        narrowFormat += '+';
    }
    if (spec.space) {
        narrowFormat += ' ';
    }
    if (spec.alternate) {
        narrowFormat += '#';
    }
    if (spec.hasPrecision) {
        narrowFormat += '.';
        narrowFormat += std::to_string(spec.precision > 20000 ? 20000 : spec.precision);
    }
    // The 'L' in the format and the type of the argument must agree, because snprintf reads its
    // argument by the format; isLong decides both.
    if (isLong) {
        narrowFormat += 'L';
    }
    narrowFormat += conversion;

    char small[128];
    std::string large;
    const char* body = small;
    int length;
    {
        cCLocaleScope scope;
        length = isLong ? snprintf(small, sizeof small, narrowFormat.c_str(), value)
                        : snprintf(small, sizeof small, narrowFormat.c_str(), double(value));
        // snprintf returns the length the full text needs even when it was cut, so the second call
        // can use a buffer of exactly that size plus the terminator. Large values under %f or long
        // precisions get here.
        if (length >= int(sizeof small)) {
            large.resize(size_t(length) + 1);
            length = isLong ? snprintf(large.data(), large.size(), narrowFormat.c_str(), value)
                            : snprintf(large.data(), large.size(), narrowFormat.c_str(), double(value));
            body = large.data();
        }
    }
    if (length < 0) {
        return;
    }
    const size_t units = size_t(length);
    const size_t pad = PadCount(spec, units);
    if (spec.left) {
        sink.PutAscii(body, units);
        // Infinities and NaN fall through to space padding, since zeros in front of "inf" would
        // make no sense.
        sink.Repeat(u' ', pad);
    } else if (spec.zero && std::isfinite(value)) {
        // Zeros go after the sign and the "0x" of the hexadecimal form.
        size_t head = 0;
        // With %08.3f, -3.14159 gives the body "-3.142" and a pad of 2; head becomes 1, and the
        // result is -003.142.
        if (head < units && (body[head] == '-' || body[head] == '+' || body[head] == ' ')) {
            ++head;
        }
        // With %010a, 1.0 typically gives "0x1p+0", 6 units; the 4 zeros go in after head = 2,
        // giving 0x00001p+0.
        if ((conversion == 'a' || conversion == 'A') && head + 1 < units && body[head] == '0' &&
            (body[head + 1] == 'x' || body[head + 1] == 'X')) {
            head += 2;
        }
        sink.PutAscii(body, head);
        sink.Repeat(u'0', pad);
        sink.PutAscii(body + head, units - head);
    } else {
        sink.Repeat(u' ', pad);
        sink.PutAscii(body, units);
    }
}

void PutWideText(cFormatSink& sink, const cSpec& spec, const char16_t* text) {
    if (!text) {
        // The substitution comes before measuring, so precision and width apply to it as to other
        // text: %.3ls prints "(nu".
        text = u"(null)";
    }
    size_t units = 0;
    if (spec.hasPrecision) {
        // The precision is tested before the unit is read, so text with a precision needs no NUL
        // as long as it holds that many units.
        while (units < spec.precision && text[units] != 0) {
            ++units;
        }
    } else {
        units = Length(text);
    }
    const size_t pad = PadCount(spec, units);
    if (!spec.left) {
        sink.Repeat(u' ', pad);
    }
    for (size_t i = 0; i < units && !sink.Full(); ++i) {
        sink.Put(text[i]);
    }
    if (spec.left) {
        sink.Repeat(u' ', pad);
    }
}

void PutNarrowText(cFormatSink& sink, const cSpec& spec, const char* text) {
    if (!text) {
        PutWideText(sink, spec, nullptr);
        return;
    }
    // Decode first (bounded by the precision) so that the field width can be measured in code units.
    const size_t maxUnits = spec.hasPrecision ? spec.precision : SIZE_MAX;
    std::u16string units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (bytes[i] != 0 && units.size() < maxUnits) {
        char32_t c;
        // The count can be unbounded because a NUL lies outside every continuation range: a
        // sequence cut short by the end of the text stops there, and the loop then sees the NUL.
        const size_t used = DecodeUtf8(bytes + i, SIZE_MAX, &c);
        if (c >= 0x10000) {
            // A pair that would pass the precision is dropped whole rather than halved, so %.1s of
            // a character above U+FFFF prints nothing.
            if (units.size() + 2 > maxUnits) {
                break;
            }
            // For U+1F600 the offset is 0xF600; its upper bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
        i += used;
    }
    cSpec wide = spec;
    // The precision was used up while decoding. The width is left for PutWideText, which measures
    // the units again; no NUL can be among them, since decoding stops at a NUL byte.
    wide.hasPrecision = false;
    PutWideText(sink, wide, units.c_str());
}

} // namespace

size_t Length(const char16_t* text) {
    if (!text) {
        return 0;
    }
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Measuring and writing run the same loop, so a first call with a null out returns exactly the
// capacity a second call needs.
size_t Utf16ToUtf8(const char16_t* text, size_t count, char* out, size_t capacity) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        // The next unit is read only when it lies within count, so a high surrogate at the very
        // end counts as unpaired.
        if (IsHighSurrogate(text[i]) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
            // The inverse of the split in the decoder's callers: D83D DE00 gives 0x10000 + 0xF400
            // + 0x200 = U+1F600. The extra step of i then passes over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            c = kReplacement;
        }
        char bytes[4];
        const size_t n = EncodeUtf8(c, bytes);
        if (out) {
            // Output ends at the first sequence that does not fit, even if a shorter one follows,
            // so what was written is a prefix of the full result. Three bytes used out of four
            // leave no room for a three-byte character.
            if (written + n > capacity) {
                break;
            }
            memcpy(out + written, bytes, n);
        }
        written += n;
    }
    return written;
}

size_t Utf8ToUtf16(const char* text, size_t count, char16_t* out, size_t capacity) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t written = 0;
    size_t i = 0;
    while (i < count) {
        char32_t c;
        // The loop condition guarantees at least one remaining byte, as the decoder requires. Only
        // the units written are returned, so a caller with a short buffer does not learn how much
        // input was used.
        i += DecodeUtf8(bytes + i, count - i, &c);
        const size_t n = c >= 0x10000 ? 2 : 1;
        if (out) {
            if (written + n > capacity) {
                break;
            }
            if (n == 2) {
                out[written] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                out[written + 1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                out[written] = char16_t(c);
            }
        }
        written += n;
    }
    return written;
}

int32_t CompareNoCase(const char16_t* a, const char16_t* b) {
    // With no practical limit on the count, the first mismatch or the NUL ends the comparison.
    return CompareNoCase(a, b, SIZE_MAX);
}

int32_t CompareNoCase(const char16_t* a, const char16_t* b, size_t count) {
    if (!a) {
        a = u"";
    }
    if (!b) {
        b = u"";
    }
    for (size_t i = 0; i < count; ++i) {
        const char16_t x = ToLower(a[i]);
        const char16_t y = ToLower(b[i]);
        if (x != y) {
            // Both units are widened first, so the difference keeps its sign: '_' against 'A'
            // folds to 95 - 97 = -2.
            return int32_t(x) - int32_t(y);
        }
        // The units are equal here, so one NUL means both texts have ended; going on would read
        // past them.
        if (x == 0) {
            break;
        }
    }
    return 0;
}

int32_t ReadLong(const char16_t* text, const char16_t** end) {
    // Set before anything is parsed, so that the early returns report that nothing was consumed,
    // including white space or a lone sign.
    if (end) {
        *end = text;
    }
    if (!text) {
        return 0;
    }
    const char16_t* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    if (!IsDigit(*p)) {
        return 0;
    }
    // Accumulate the magnitude and saturate just past the 32-bit range.
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t magnitude = 0;
    while (IsDigit(*p)) {
        // Once past the limit the magnitude stays put, but the remaining digits are still consumed
        // so that *end lands after them. The largest value reached is 2147483648 * 10 + 9, well
        // within 64 bits.
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (*p - u'0');
        }
        ++p;
    }
    if (end) {
        *end = p;
    }
    if (negative) {
        // Testing for the limit first keeps the cast in range: -2147483648 and anything lower
        // return INT32_MIN.
        return magnitude >= limit ? INT32_MIN : int32_t(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : int32_t(magnitude);
}

double ReadDouble(const char16_t* text, const char16_t** end) {
    if (end) {
        *end = text;
    }
    if (!text) {
        return 0.0;
    }
    size_t start = 0;
    while (IsSpace(text[start])) {
        ++start;
    }
    // Copy the run of units that can belong to a number (digits, letters of hex, exponent, inf and nan, sign,
    // point, and the parentheses and underscores of "nan(...)") and let the C library parse it.
    std::string narrow;
    // The NUL is not an accepted unit, so it ends the loop. The run may be longer than the number
    // itself; strtod decides where the number stops.
    for (size_t i = start;; ++i) {
        const char16_t c = text[i];
        const bool accepted = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                              c == u'.' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'_';
        if (!accepted) {
            break;
        }
        // Accepted units are all ASCII, so each becomes exactly one char and an offset in narrow
        // is also an offset in text.
        narrow += char(c);
    }
    if (narrow.empty()) {
        return 0.0;
    }
    char* stop = nullptr;
    double value;
    {
        cCLocaleScope scope;
        value = strtod(narrow.c_str(), &stop);
    }
    if (stop == narrow.c_str()) {
        return 0.0;
    }
    // For "  -2.5e2!" start is 2 and strtod consumes 6 chars, so *end is text + 8, at the '!'.
    if (end) {
        *end = text + start + size_t(stop - narrow.c_str());
    }
    return value;
}

size_t FormatV(char16_t* out, size_t capacity, const char16_t* format, va_list args) {
    if (!out || capacity == 0) {
        return 0;
    }
    // One unit is held back for the terminator; the subtraction is valid because a capacity of 0
    // has already returned.
    cFormatSink sink{out, capacity - 1};
    if (!format) {
        out[0] = 0;
        return 0;
    }
    va_list ap;
    // Arguments are read from a copy, so the caller's list is not advanced.
    va_copy(ap, args);
    const char16_t* p = format;
    // A full sink ends the parse, and arguments of later conversions are then not fetched.
    while (*p != 0 && !sink.Full()) {
        if (*p != u'%') {
            sink.Put(*p++);
            continue;
        }
        // Kept so that an unknown or unfinished conversion can be echoed from its '%' on.
        const char16_t* specStart = p;
        ++p;
        cSpec spec;
        // Flags may come in any order and may repeat; the first other character ends the loop.
        for (bool flags = true; flags;) {
            switch (*p) {
            case u'-':
                spec.left = true;
                ++p;
                break;
            case u'+':
                spec.plus = true;
                ++p;
                break;
            case u' ':
                spec.space = true;
                ++p;
                break;
            case u'#':
                spec.alternate = true;
                ++p;
                break;
            case u'0':
                spec.zero = true;
                ++p;
                break;
            default:
                flags = false;
                break;
            }
        }
        if (*p == u'*') {
            const int width = va_arg(ap, int);
            if (width < 0) {
                spec.left = true;
                // A negative '*' width means left alignment. Widening before the negation keeps
                // INT_MIN from overflowing.
                spec.width = size_t(-int64_t(width));
            } else {
                spec.width = size_t(width);
            }
            ++p;
        } else {
            while (IsDigit(*p)) {
                spec.width = spec.width * 10 + size_t(*p - u'0');
                if (spec.width > 0x7FFFFFFF) {
                    spec.width = 0x7FFFFFFF;
                }
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            // A point with no digits after it counts as precision 0, which differs from having no
            // precision: %.d of 0 prints nothing.
            spec.hasPrecision = true;
            if (*p == u'*') {
                const int precision = va_arg(ap, int);
                // A negative precision counts as none.
                spec.hasPrecision = precision >= 0;
                spec.precision = precision >= 0 ? size_t(precision) : 0;
                ++p;
            } else {
                while (IsDigit(*p)) {
                    spec.precision = spec.precision * 10 + size_t(*p - u'0');
                    if (spec.precision > 0x7FFFFFFF) {
                        spec.precision = 0x7FFFFFFF;
                    }
                    ++p;
                }
            }
        }
        switch (*p) {
        case u'h':
            ++p;
            spec.length = cSpec::kShort;
            if (*p == u'h') {
                ++p;
                spec.length = cSpec::kChar;
            }
            break;
        case u'l':
            ++p;
            spec.length = cSpec::kLong;
            if (*p == u'l') {
                ++p;
                spec.length = cSpec::kLongLong;
            }
            break;
        case u'z':
            ++p;
            spec.length = cSpec::kSize;
            break;
        case u'j':
            ++p;
            spec.length = cSpec::kMax;
            break;
        case u't':
            ++p;
            spec.length = cSpec::kPtrDiff;
            break;
        case u'L':
            ++p;
            spec.length = cSpec::kLongDouble;
            break;
        default:
            break;
        }
        const char16_t conversion = *p;
        if (conversion == 0) {
            // A format that ends inside a conversion prints what is there.
            for (const char16_t* q = specStart; q < p; ++q) {
                sink.Put(*q);
            }
            break;
        }
        ++p;
        switch (conversion) {
        case u'd':
        case u'i': {
            int64_t v;
            // Variadic char and short arguments arrive promoted to int, so they are fetched as int
            // and narrowed here: %hhd of 300 prints 44. The fetched type must match what the
            // caller passed, or later arguments go out of step.
            switch (spec.length) {
            case cSpec::kChar:
                v = static_cast<signed char>(va_arg(ap, int));
                break;
            case cSpec::kShort:
                v = static_cast<short>(va_arg(ap, int));
                break;
            case cSpec::kLong:
                v = va_arg(ap, long);
                break;
            case cSpec::kLongLong:
            case cSpec::kLongDouble:
                v = va_arg(ap, long long);
                break;
            case cSpec::kSize:
                v = va_arg(ap, ptrdiff_t);
                break;
            case cSpec::kMax:
                v = va_arg(ap, intmax_t);
                break;
            case cSpec::kPtrDiff:
                v = va_arg(ap, ptrdiff_t);
                break;
            default:
                v = va_arg(ap, int);
                break;
            }
            // Negating in unsigned arithmetic is defined even for INT64_MIN, whose magnitude 2^63
            // does not fit in int64_t.
            const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            PutInteger(sink, spec, char(conversion), magnitude, v < 0);
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            uint64_t v;
            switch (spec.length) {
            case cSpec::kChar:
                v = static_cast<unsigned char>(va_arg(ap, unsigned));
                break;
            case cSpec::kShort:
                v = static_cast<unsigned short>(va_arg(ap, unsigned));
                break;
            case cSpec::kLong:
                v = va_arg(ap, unsigned long);
                break;
            case cSpec::kLongLong:
            case cSpec::kLongDouble:
                v = va_arg(ap, unsigned long long);
                break;
            case cSpec::kSize:
                v = va_arg(ap, size_t);
                break;
            case cSpec::kMax:
                v = va_arg(ap, uintmax_t);
                break;
            case cSpec::kPtrDiff:
                v = uint64_t(va_arg(ap, ptrdiff_t));
                break;
            default:
                v = va_arg(ap, unsigned);
                break;
            }
            PutInteger(sink, spec, char(conversion), v, false);
            break;
        }
        case u'p': {
            const void* pointer = va_arg(ap, void*);
            cSpec pointerSpec = spec;
            // Dropping the precision keeps the default of one digit, so a null pointer prints 0x0,
            // and lets the '0' flag work.
            pointerSpec.hasPrecision = false;
            PutInteger(sink, pointerSpec, 'p', uint64_t(reinterpret_cast<uintptr_t>(pointer)), false);
            break;
        }
        case u'c': {
            const char16_t unit = char16_t(va_arg(ap, int));
            const char16_t text[2] = {unit, 0};
            const size_t pad = PadCount(spec, 1);
            if (!spec.left) {
                sink.Repeat(u' ', pad);
            }
            // The unit is stored as it is, even a NUL, which the returned length then counts.
            sink.Put(text[0]);
            if (spec.left) {
                sink.Repeat(u' ', pad);
            }
            break;
        }
        case u's':
            // Only 'l' selects wide text; other length modifiers leave the argument narrow.
            if (spec.length == cSpec::kLong) {
                PutWideText(sink, spec, va_arg(ap, const char16_t*));
            } else {
                PutNarrowText(sink, spec, va_arg(ap, const char*));
            }
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (spec.length == cSpec::kLongDouble) {
                PutFloat(sink, spec, char(conversion), va_arg(ap, long double), true);
            } else {
                PutFloat(sink, spec, char(conversion), va_arg(ap, double), false);
            }
            break;
        case u'n':
            (void)va_arg(ap, void*); // consumed, never written through
            break;
        case u'%':
            sink.Put(u'%');
            break;
        default:
            // Unknown conversions are printed as they stand.
            for (const char16_t* q = specStart; q < p; ++q) {
                sink.Put(*q);
            }
            break;
        }
    }
    va_end(ap);
    // The sink never goes beyond capacity - 1, so this index is inside the buffer.
    out[sink.length] = 0;
    return sink.length;
}

size_t Format(char16_t* out, size_t capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = FormatV(out, capacity, format, args);
    va_end(args);
    return n;
}

} // namespace nWideText
