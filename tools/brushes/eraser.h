#pragma once
// The eraser, tool kind 13: the airbrush's dabs, spacing and coverage, composed always in the erase mode, so that the
// current layer loses opacity where the stroke passes, down to full transparency. Its own drawing-mode lists hold that
// one mode; it has no gradient.
#include "tools/brushes/brush_template.h"

class cToolKind;

// The eraser's defaults: radius 20, power 100, opacity 100, spacing on at 12.5, power on pen pressure and the
// profile preset 9.
cBrushDefaults EraserDefaults();

// A new eraser of the kind with its mode lists, defaults, preset and script slots; null when memory runs out.
cBrushTool* NewEraser(cToolKind* kind);

// Registers the eraser's factory for kind 13.
void RegisterEraserTool();
