#pragma once
#include <cstdint>

namespace nOS::nInternal {

// Replaces the clock and the sleep of every timer loop (tests only); null restores the monotonic clock and
// nOS::SleepSeconds. Set it while no timer runs.
void SetTimerClockForTesting(double (*now)(), void (*sleepSeconds)(double));

// The whole milliseconds that nOS::SleepSeconds sleeps for a time in seconds (truncated; 0 for negative times).
int32_t SecondsToMilliseconds(double seconds);

} // namespace nOS::nInternal
