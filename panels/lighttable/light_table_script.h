#pragma once
// The light-table settings as a script reads and sets them: a text of key-value items, each followed by a blank.
#include "foundation/wide_string.h"

class cPanellighttable;

// Writes the settings as they are ("Active on ", "Interval Instance ", "ModePrev Color ", "ModeNext Tint ",
// "Density 100 ", "BlendMode Back ", "ImageMarkColor 0 ", then "Value <level> <percent> " for each level that is on:
// levels -10 to -1 before the frame, 1 to 10 after it) and then applies the words of the arguments: "Active" with
// "on", "off", "toggle" or a number; "Interval" with "Instance", "Image", "Bookmark" or "Imagemark"; "ModePrev" and
// "ModeNext" with "Image", "Color", "Range" or "Tint"; "Density" 0..100; "BlendMode" with "Front" or "Back";
// "ImageMarkColor" 0..12; "Value <level> <percent>" (percent 0 switches the level off, 1..100 on). Keys and values
// are compared without case; an unknown key or a value out of its list changes nothing. Answers the text written
// first.
cWString SetLightTableFromScript(cPanellighttable& settings, const cWString& arguments);
