#pragma once
#include <cstdint>

// Formatted reading of values from wide text, as the secure wide scanf of the C run-time reads them, in the C
// locale: "%d", "%lf %lf", "%ls" with a buffer size, ... (the full list is in platform/wide_scan.h). Returns the
// number of fields converted, or -1 when the text ends before the first conversion.
int32_t ScanWide(const char16_t* text, const char16_t* format, ...);
