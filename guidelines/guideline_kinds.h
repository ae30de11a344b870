#pragma once
// The kinds of guidelines by number: the factory the list uses when it loads a clip's settings and the actions use
// when they add a guideline.
#include <cstdint>

class cGuideline;
class cMultiProject;

// A new guideline of the kind with its defaults, for the clip; null for a number that names no kind and for the
// kinds this program does not make yet (only the grid and the marks are made so far).
cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip);
