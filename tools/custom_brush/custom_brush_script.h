#pragma once
// The custom brush tool's script arguments (its ParseScriptArgs slot) and the two brush operations they reach:
// cropping the source brush to what its frames hold, and preparing an edited brush as a copy of the source.
//
// The arguments are pairs of a keyword and a value (words as ExtractQuotedWord takes them; "origine", "handle" and
// "border_color" take one or two more words). A keyword is compared, ignoring case, on the first characters of its
// entry (the end of a word counts as a character, so that an entry shorter than that matches only the whole word);
// a keyword that matches nothing is skipped with its value. Before an entry is applied its former value is appended
// to the answer, so that giving the answer back restores it; the single argument "backup" answers a whole
// cv_restorebrush command instead. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cTool;
struct cCustomBrushTool;

// Puts the script arguments' body into the tool's ParseScriptArgs slot; the tool's constructors call it.
void FillCustomBrushScriptSlots(cCustomBrushTool* tool);

// The slot: empties the answer first. The tool must be of kind 5.
void CustomBrushParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer);

// The keyword of the entry a word selects, compared as the arguments compare it (null when it selects none), and
// in valueWords how many words that entry takes after it: 1, or 2 for "origine" and "handle", 3 for "border_color".
const char16_t* FindCustomBrushScriptKeyword(const cWString& word, int32_t& valueWords);

// The answer to "backup": "cv_restorebrush " followed by every setting the arguments can restore.
cWString CustomBrushBackupLine(cTool* tool);

// Crops the source brush to the union of its frames' content (with forcing, or when that differs from the brush's
// size) and moves the grab place and a free handle with it; the processed frame and the edited brush are dropped.
// Nothing without a source brush. With two or more frames a progress gauge runs whose Escape cancels.
void OptimizeSourceBrush(cCustomBrushTool* tool, bool forcing);

// When the tool has a source brush and no edited brush: the edited brush becomes a copy of every frame of the source.
void PreloadEditedBrush(cCustomBrushTool* tool);

// The animation mode a word names (its localised name or its English word, whole, any case); -1 for none.
int32_t CustomBrushAnimModeFromWord(const cWString& word);
