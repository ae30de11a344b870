#pragma once
// The airbrush, tool kind 0: the engine's soft dab with an S-shaped falloff, stamped every 12.5 % of the radius and
// built up in the coverage buffer, so that paint gathers where the pen lingers or passes again, up to the opacity.
// Pen pressure sets the strength of each dab.
#include "tools/brushes/brush_template.h"

class cToolKind;

// The airbrush's defaults: radius 100, power 30, opacity 100, spacing on at 12.5, power on pen pressure and the
// profile preset 9.
cBrushDefaults AirbrushDefaults();

// A new airbrush of the kind with its defaults, preset and script slots; null when memory runs out.
cBrushTool* NewAirbrush(cToolKind* kind);

// Registers the airbrush's factory for kind 0 (which also serves the numbers without a kind of their own).
void RegisterAirbrushTool();
