#pragma once
// The wet brush, tool kind 3: the airbrush's dabs and coverage, composed through an opacity table of its own that
// climbs to twice the opacity at two thirds of full coverage and falls back to 1.15 times it at full coverage, so
// that where paint is laid on again and again it thins while the rim around it stays strong.
#include <cstdint>

#include "tools/brushes/brush_template.h"

class cToolKind;

// The wet brush's defaults: radius 10, power 100, opacity 50, spacing on at 12.5, no connection on any channel and
// the straight profile.
cBrushDefaults WetBrushDefaults();

// The wet opacity table of an opacity: entries 0 to 169 rise as trunc(opacity x (1 / 85) x i), entries 170 to 255
// fall as trunc((370 - i) x opacity x 0.01). The opacity is taken within 0 to 100, so that every entry is a byte.
void FillWetOpacityTable(uint8_t table[256], int32_t opacity);

// A new wet brush of the kind with its defaults, table, preset and script slots; null when memory runs out.
cBrushTool* NewWetBrush(cToolKind* kind);

// Registers the wet brush's factory for kind 3.
void RegisterWetBrushTool();
