#pragma once
// The dab brushes' section of a tool preset: every setting as text, written and read through the preset's handle in
// the section the caller names. Reading takes each key with the setting's current value as its default, so that a
// missing key keeps the setting; a value outside the setting's range is held there and the preset refused.
#include <cstdint>

#include "config/config_access.h"

struct cBrushTool;
class cWString;

// Writes "Radius" ("%.2f"), "Power", "Opacity", "Dry", "Angle", "Aspect", "StepOn" ("%d"), "StepVal" ("%.2f"),
// "ConAspect2", "ConAngle2", "ConPower2", "ConSize2" (the connections' text forms), "Gradient" (unless withGradient
// is false: a brush without a gradient), "Mode" ("%d") and the profile under the prefix "Prof_"; with withGrain,
// "Grain" ("%d") right after "StepVal". Returns 1.
int32_t SaveDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool withGradient = true,
                           bool withGrain = false);
// Reads the same keys in the same order; before each "2" key of a connection, the older key without the "2" in the
// short word form when it is not empty. Then the spacing Radius x StepVal x 0.01 x StepOn (cut to whole pixels when
// wholePixelSpacing is set), the mask with all factors 1 and the opacity table. Without withGradient the key
// "Gradient" is not read. Returns 1; 0 when a value had to be held within its range (HoldPresetDabSettings): the
// brush keeps the held values, and the preset list names the damaged preset and keeps it as it was.
int32_t LoadDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool wholePixelSpacing,
                           bool withGradient = true);

// The leading decimal real of a text: white space, an optional sign, digits with an optional fraction and an
// optional exponent. Text that is no such number, and a number too large for a double, give 0. With end, the first
// character after the number (the text itself when there is none).
double ReadLeadingReal(const char16_t* text, const char16_t** end = nullptr);
