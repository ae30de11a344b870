#pragma once
// The stroke queries: the length and the samples of the path manager's current path, a gesture recorded as animation
// keys (its position, pressure and pen-down tracks).
#include "script/command_dispatcher.h"

// cv_strokesize: the frames between the position track's first and last keys (each time truncated), plus 1; "0"
// without a current path or position key.
void CvStrokeSize(cCommandContext& context, const cWString& arguments);
// cv_strokepoint t: "x y pressure pen" sampled t frames after the position track's first key, the pressure times 255;
// "0 0 0 0" without a current path.
void CvStrokePoint(cCommandContext& context, const cWString& arguments);
