#pragma once
// Character filters for input fields: each removes from the text every character it does not keep and returns 1
// when it removed something, else 0. Panels call them after each edit of a number, timecode or colour field; the
// order and number of signs, points and colons are left to the field's parser. A digit is what `iswdigit` accepts.
#include <cstdint>

class cWString;

// Digits.
int32_t KeepDigits(cWString& text);
// Digits and '-'.
int32_t KeepSignedInteger(cWString& text);
// Digits, '-' and '.'.
int32_t KeepSignedReal(cWString& text);
// Digits and '.'.
int32_t KeepUnsignedReal(cWString& text);
// Digits and ':'.
int32_t KeepTimecode(cWString& text);
// Digits and the letters 'a' to 'f' and 'A' to 'F'.
int32_t KeepHexDigits(cWString& text);
