#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

namespace nOS {

// Processor count: from the system (NUMBER_OF_PROCESSORS overrides it when set), an override on top, capped at 64.
void InitProcessorCount();
int32_t GetProcessorCount();
void SetProcessorOverride(int32_t n);

// The one processor-feature switch between plain and vector pixel kernels (a relaxed atomic).
void EnableSIMD();
void SetUseSSE(bool use);
bool UseSSE();
void SetUseMMX(bool use);
bool UseMMX();

// Wall clock: seconds since 1970-01-01 00:00 UTC with microsecond resolution (follows changes of the clock).
double GetTime();
// Seconds on the monotonic clock, for intervals.
double GetMonotonicTime();
void GetLocalDate(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute, int32_t* second);
cWString FormatCurrentTime(const cWString& format);
cWString FormatTime(double secondsSince1970, const cWString& format);

uint64_t GetMACAddress(int32_t n);
cWString GetAdapterDescription(int32_t n);
cWString GetUserLanguageName();
cWString GetComputerName();
cWString GetUserName();
cWString GetPlatformName(); // "LINUX64"

} // namespace nOS
