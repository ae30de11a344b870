/*
 * Wraps the va_list reader nWideText::ScanV in a variadic call and returns its result unchanged.
 */
#include "foundation/wide_scan.h"

#include <cstdarg>

#include "platform/wide_scan.h"

int32_t ScanWide(const char16_t* text, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = nWideText::ScanV(text, format, args);
    va_end(args);
    return result;
}
