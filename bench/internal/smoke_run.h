#pragma once
// The sanitized test kind runs every benchmark once as a smoke test (CTest's bench.smoke.* tests), so that none can
// rot; its figures are not judged and only the release build's are. There the rows that fix their own repeat counts,
// time limits or set-up sizes take the smallest that still run every step of the row: a smoke run of the full
// set-ups would take most of a CI run.
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSmokeRun = true;
#else
inline constexpr bool kSmokeRun = false;
#endif

// `count` in a measuring build, `smoke` (by default once) in the smoke run.
constexpr int64_t MeasuredOr(int64_t count, int64_t smoke = 1) {
    return kSmokeRun ? smoke : count;
}
