#pragma once
#include <cstdarg>

// Formatted reading of UTF-16 text in the manner of the secure wide scanf of the C run-time, in the C locale.
//
// Directives: white space in the format skips any white space in the text (also none); an ordinary character must
// match; %% matches '%'. Conversions: %[*][width][hh|h|l|ll|j|z|t|L] with d i u o x X (integers; i takes the 0x and
// 0 prefixes, x accepts 0x), a A e E f F g G (floating point, as ReadDouble reads it: float, l double, L long
// double), p (hexadecimal, into void*), n (units consumed so far; not counted), c, s and [set] (with ^ and ranges).
// Length modifiers follow this platform's C types: l is long (64-bit). Integers beyond the target type clamp to its
// range; an unsigned conversion of a negative number wraps as strtoul does.
//
// %c, %s and %[ store narrow UTF-8 text into char buffers; with l (%lc, %ls, %l[) they store UTF-16 into char16_t
// buffers. Each of them takes two arguments: the buffer and its size in elements as an unsigned int. %s and %[
// store a terminator, %c does not (it stores exactly width units, default 1). When the text does not fit, the
// buffer receives an empty text (size > 0) and reading stops.
//
// Returns the number of fields assigned; -1 when the text ends before the first conversion, or when the text or
// the format is null. Reading stops at the first mismatch, at a null output pointer and at an unknown conversion.
namespace nWideText {

int ScanV(const char16_t* text, const char16_t* format, va_list args);
int Scan(const char16_t* text, const char16_t* format, ...);

} // namespace nWideText
