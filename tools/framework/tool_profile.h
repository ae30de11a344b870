#pragma once
// The profile curves the tools use: the brushes' dab profile and the pen response curves. They are the effect-stack
// core's `cProfile`, which is not linked with the tools yet; the tool framework reaches the few profile operations it
// needs through these functions, which take the place of the profile's own members until then. Meanwhile they stand
// in with a straight curve from a start height (at x = 0) to an end height (at x = 1): the rising and the falling
// ramp every tool starts with. A text form with inner points keeps only its start and end heights. A null profile
// reads as the rising ramp.
#include <cstdint>

#include "foundation/wide_string.h"

class cProfile;

namespace nToolProfile {

// A new profile of the preset (1 the falling ramp, any other the rising ramp); null when memory runs out.
cProfile* New(int32_t preset);
// A copy; null for null or when memory runs out.
cProfile* Copy(const cProfile* profile);
// Null is ignored.
void Delete(cProfile* profile);
// Replaces the points by those of the preset.
void SetPreset(cProfile* profile, int32_t preset);
bool Differs(const cProfile* a, const cProfile* b);
// The curve near x = 1 - s, from a table of 1001 entries (entry i at x = 1 - i / 1000) read with linear
// interpolation: s at or below 0 (or not a number) reads entry 0, s at or above 1 entry 1000. Divided by 65535.
double GetValue(const cProfile* profile, double s);
// "%d %d %d " (point count, current point, mode), then "%g %g " per point.
cWString ToString(const cProfile* profile);
// Reads the text form; a text of fewer than three numbers leaves the profile unchanged.
void FromString(cProfile* profile, const cWString& text);
// Fills entries 0 to ceil(n) of the table with the curve, entry k holding the curve at x = 1 - k / ceil(n) times
// 65535.
void EvaluateTable16(const cProfile* profile, uint16_t* table, double n);

} // namespace nToolProfile
