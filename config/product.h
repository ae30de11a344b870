#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The texts that identify the program: its internal name (the single-instance lock, the per-user settings key and
// the configuration root folder are named after it), its version in three precisions and the short title lines.

// The product name with its major version, "CRV Studio 11"; narrow constant text, never freed.
const char* GetProductName();

// The version, 11.0.8: "11.0.8" when bits 1, 2 and 4 of parts are all set, "11.0" when bits 2 and 4 are set and
// bit 1 is clear, "11" when parts is exactly 4, else "11.0.8".
cWString GetVersionText(int32_t parts);

// "name (major.minor)" in one process-wide narrow buffer that every call overwrites.
const char* GetProductTitle();

// "name (major.minor.patch-64 bits)".
cWString GetProgramVersionShort();

// The date the program was built, as "Mmm dd yyyy" ("Nov  2 2017": a blank before a one-digit day).
const char* GetBuildDate();
