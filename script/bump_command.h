#pragma once
// The script command "cv_bump": embosses the current image with heights from the spare image.
#include "script/command_dispatcher.h"

// cv_bump (angle in degrees, depth, smoothing; whole numbers, missing ones 0): the current image shaded as lit from
// the angle over the relief of the spare image. Without a spare image the user is told and nothing changes.
void CvBump(cCommandContext& context, const cWString& arguments);
