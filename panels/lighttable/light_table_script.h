#pragma once
// The light-table state as one line of text: what cv_lighttablemode takes and answers, what a custom-panel button of
// kind "LTable:" carries and what a light-table preset stores. The text covers the record's levels, interval, colour
// modes and colours, opacity, blending side and switch, and the out-of-peg state: the two options, the pegs bar and
// every out-of-peg value of the levels -10..10, and the value being edited.
#include "foundation/wide_string.h"

class cPanellighttable;

// The text of the current state, item after item, each ending with a blank: "Interval <word> ", "ModePrev <word> ",
// "ModeNext <word> ", "Density <n> ", "BlendMode Front|Back ", "Value <level> <percent> " for the levels -1, 1, -2, 2
// .. -10, 10 (0 for a level that is off), "ImageMarkColor <n> " (only with the interval Imagemark), the side colours
// ("ModePrevColor r g b ", "ModePrevRange " and ten "r g b ", "ModePrevTint r g b ", the same for the next side) by
// each side's mode, "Active <n> ", "OoPAntiAliasing <n> ", "OoPLinkAll <n> ", "OoPPegsBarBar <kind> ",
// "OoPPegsBarPosition top|bottom ", then for the indices -1, 1, .. -10, 10 "OoPValueActivate <i> <0|1> ",
// "OoPValuePosition <i> <x> <y> ", "OoPValueAngle <i> <degrees> ", "OoPValueScale <i> <percent> " (the identity for a
// missing value), and last "OoPValueCurrent <i> ". Reals are written with six significant digits.
cWString GetLightTableText(cPanellighttable& settings);

// Makes the text of the current state, then applies the words of `text`: a keyword (compared without case) is taken
// only when all its arguments follow it, its arguments are then passed over even when one is refused (a level or an
// index out of range, a word not listed); any other word is skipped alone. Then the panel is refreshed and the current
// image redrawn (an empty text changes nothing but still refreshes). Answers the text made first.
cWString ApplyLightTableText(cPanellighttable& settings, const cWString& text);

// The script command's name for the same work: cv_lighttablemode answers the state before its words.
inline cWString SetLightTableFromScript(cPanellighttable& settings, const cWString& arguments) {
    return ApplyLightTableText(settings, arguments);
}
