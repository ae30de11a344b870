#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// UTF-16 text helpers standing in for the wide C library and the Windows code-page conversions. Everything here
// works in the C locale, whatever the user's locale is: classification and case mapping touch ASCII only, numbers
// are written and read with '.' as the decimal point.
namespace nWideText {

// Code units up to the first NUL; a null text has length 0.
size_t Length(const char16_t* text);

// UTF-16 to UTF-8. Reads exactly `count` units (the caller measures up to the NUL itself). An unpaired surrogate
// becomes U+FFFD. With a null `out` only the byte count is returned; otherwise at most `capacity` bytes are
// written, never a partial sequence, and the number written is returned. No terminator is written.
size_t Utf16ToUtf8(const char16_t* text, size_t count, char* out, size_t capacity);

// UTF-8 to UTF-16. Reads exactly `count` bytes; each maximal ill-formed subsequence becomes one U+FFFD. With a
// null `out` only the unit count is returned; otherwise at most `capacity` units are written (a surrogate pair is
// never split) and the number written is returned. No terminator is written.
size_t Utf8ToUtf16(const char* text, size_t count, char16_t* out, size_t capacity);

// C-locale classification and ASCII case mapping of one code unit.
inline bool IsSpace(char16_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}
inline bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline bool IsUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
inline bool IsLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}
inline char16_t ToLower(char16_t c) {
    return IsUpper(c) ? char16_t(c + 32) : c;
}
inline char16_t ToUpper(char16_t c) {
    return IsLower(c) ? char16_t(c - 32) : c;
}

// Case-insensitive comparison of NUL-terminated texts with ASCII folding to lower case (a null text is empty):
// the difference of the folded units at the first mismatch, else 0. The counted form looks at no more than
// `count` units.
int32_t CompareNoCase(const char16_t* a, const char16_t* b);
int32_t CompareNoCase(const char16_t* a, const char16_t* b, size_t count);

// Base-10 integer reader in the manner of wcstol with a 32-bit long: leading white space, an optional sign, then
// digits. Out-of-range values clamp to INT32_MIN / INT32_MAX; text without digits gives 0 and *end = text.
int32_t ReadLong(const char16_t* text, const char16_t** end = nullptr);

// Floating-point reader in the manner of wcstod in the C locale (decimal and hexadecimal forms, inf, nan).
// Text that is no number gives 0 and *end = text.
double ReadDouble(const char16_t* text, const char16_t** end = nullptr);

// printf-style formatting over UTF-16: flags - + space # 0, width and precision (also '*'), length modifiers
// hh h l ll z j t L, conversions d i u o x X c s f F e E g G a A p %. %s takes narrow UTF-8 text, %ls wide text,
// %c and %lc an int holding one code unit; a null text prints "(null)"; %n writes nothing. Width and precision
// count code units. The result is cut to capacity - 1 units and always NUL-terminated (capacity > 0); the number
// of units written is returned.
size_t FormatV(char16_t* out, size_t capacity, const char16_t* format, va_list args);
size_t Format(char16_t* out, size_t capacity, const char16_t* format, ...);

} // namespace nWideText
