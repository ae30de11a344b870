#pragma once
// The kinds of guidelines by number: the factory the list uses when it loads a clip's settings and the actions use
// when they add a guideline, the kind names of the script commands and the guidelines made from script words.
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cGuideline;
class cMultiProject;

// A new guideline of the kind with its defaults, for the clip; null for a number that names no kind and for the
// kinds this program does not make yet (the grid, the marks and the perspective kinds 10 to 15 are made so far).
cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip);

// The kind a script names ("grid", "marks", "vanishpoint1", ...; exact case), kGuidelineNoKind for any other word.
// The perspective kinds found from lines have no name.
int32_t GuidelineKindFromName(const cWString& name);

// A guideline complete at once from script words: the kind name, then key and value pairs (a key the kind does not
// know is skipped with its value, the last of a key given twice counts, a trailing key without value is ignored).
// Null for no words, a word that names no kind, and the kinds this program does not make yet.
cGuideline* CreateGuidelineFromArguments(const std::vector<cWString>& words, cMultiProject* clip);
