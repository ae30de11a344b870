#pragma once
// The pencil, tool kind 6: a grainy line like graphite on paper. Its dab is the engine's smooth dab, laid into the
// coverage by random kernels: each pixel under the dab is hit or missed at random, with a chance that grows with the
// mask's value (with Grain set, every pixel takes a random share instead). The second pen button rubs coverage out
// grain by grain. Pen pressure sets both the strength and the size of each dab.
#include "tools/brushes/brush_template.h"

class cToolKind;

// The pencil's defaults as ResetDefaults restores them: radius 6, power 75, opacity 100, spacing on at 12.5, power
// and size on pen pressure, the straight profile.
cBrushDefaults PencilDefaults();

// A new pencil of the kind (radius 5); null when memory runs out.
cBrushTool* NewPencil(cToolKind* kind);

// Registers the pencil's factory for kind 6.
void RegisterPencilTool();
