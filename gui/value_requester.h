#pragma once
// Small modal dialogs that ask for one value: a real number (optionally an angle with a dial), an integer, a line of
// text or a block of text. The value is written through the caller's pointer only when the user confirms.
#include <cstdint>

#include "foundation/wide_string.h"

// 0 on OK (value written), -1 on Cancel (value untouched). The value is also the one shown first; an empty title
// becomes the default title of the number requesters.
int32_t RequestReal(const cWString& title, double* value, double minimum, double maximum);
// As RequestReal, with the angle dial beside the field and the degree suffix after the number.
int32_t RequestAngle(const cWString& title, double* value, double minimum, double maximum);
int32_t RequestInteger(const cWString& title, int32_t* value, int32_t minimum, int32_t maximum);
// 0 on OK, -1 on Cancel; an empty title becomes the default title of the text requesters.
int32_t RequestString(const cWString& title, cWString* text);
// RequestString on narrow (ANSI) text: on OK the buffer of length bytes receives the answer, cut to fit with its
// terminating NUL.
int32_t RequestStringA(const char* title, char* buffer, int32_t length);
// A block of text that may hold several lines; true on OK.
bool RequestText(const cWString& title, cWString* text);
