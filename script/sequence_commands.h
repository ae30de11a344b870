#pragma once
// The script commands that load image sequences into the current clip and save its frames as sequences.
#include "script/command_dispatcher.h"

// cv_loadsequence <file> [lower|upper] [stretch] [time] [preload] [first [count]]: the file's frames (a picture
// with its numbered siblings, a GIF or DEEP animation) as a new layer above the current one, made current as one
// undo step. Answers the number of frames the layer spans, "-1" when nothing was loaded, "ERROR -1" without a file.
void CvLoadSequence(cCommandContext& context, const cWString& arguments);
// cv_savesequence <file> [first last]: the whole current clip, or its frames first to last, as numbered files in the
// current save format. No answer on success; "ERROR -1" on failure and for two words or none.
void CvSaveSequence(cCommandContext& context, const cWString& arguments);
