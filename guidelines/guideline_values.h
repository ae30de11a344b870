#pragma once
// Helpers the guideline kinds share: points kept as "x y" texts in the clip's settings, angles reduced by whole turns
// and the pen's buttons.
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
struct cPenEvent;

namespace nGuidelineValues {

// The point stored under the key as "%g %g"; `missing` when the key is absent or empty. What does not scan reads
// as 0, and so does a value that is no finite number.
cPoint2D ReadPoint(const cConfigFileInterface& file, const cWString& section, const cWString& key,
                   const cPoint2D& missing);
void WritePoint(cConfigFileInterface& file, const cWString& section, const cWString& key, const cPoint2D& point);
// A number stored under the key, `missing` when absent; a value that is no finite number reads `missing` too.
double ReadReal(const cConfigFileInterface& file, const cWString& section, const cWString& key, double missing);
// While above 359.99 a turn is taken off, then while below -359.99 one is added.
double ReduceAngle(double degrees);
// Any of the three pen buttons is held.
bool ButtonDown(const cPenEvent& event);
// The polar angle of the vector counter-clockwise on screen (y downwards), in [0, 2 pi); 0 for the zero vector.
double ScreenPolarAngle(const cPoint2D& vector);

} // namespace nGuidelineValues
