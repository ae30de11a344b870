/*
 * Starts a palette with its name; other members keep their declared defaults.
 */
#include "document/color_palette.h"

cColorPalette::cColorPalette(const cWString& name) : mName(name) {}
