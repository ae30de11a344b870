#pragma once
#include <cstdint>

// Globals of the runtime core are made before every other global that may use them. Constant data is constinit
// (made at compile time); a foundation global that needs code to build it is marked CORVANA_FOUNDATION_GLOBAL,
// which runs its constructor at priority 200: after the C++ library's own start-up (priorities up to 100 are
// reserved for it) and before every global of default priority, which is what every other folder uses.
// Destruction runs in the reverse order, so these outlive their users.
#define CORVANA_FOUNDATION_INIT_PRIORITY 200
#define CORVANA_FOUNDATION_GLOBAL __attribute__((init_priority(CORVANA_FOUNDATION_INIT_PRIORITY)))

// Windowed-sinc resampling weights: for each of 256 phases (fraction phase / 256 of a pixel) the weights of the 12
// taps at offsets -6..5, tap index offset + 6. Each phase sums to 1.
constexpr int32_t kSincPhases = 256;
constexpr int32_t kSincTaps = 12;
typedef double tSincPhase[kSincTaps];
const tSincPhase* GetSincTable();

// 16-byte constants of the paint-mode and row kernels, four equal 32-bit lanes each.
struct alignas(16) cLaneMask {
    uint32_t lanes[4];
};
enum eLaneMask : int32_t {
    kLaneMaskZero,
    kLaneMask00800080,
    kLaneMask00FF00FF,
    kLaneMaskFF000000,
    kLaneMask00FFFFFF,
    kLaneMaskCount
};
// Two identical sets (0 and 1), each kLaneMaskCount masks in the order of eLaneMask; null for another set.
const cLaneMask* GetLaneMasks(int32_t set);
