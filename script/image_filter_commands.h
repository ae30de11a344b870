#pragma once
// The script commands that run a fixed image operation on the current image (the current layer's image at the
// current frame) in one undoable step.
#include "script/command_dispatcher.h"

// Shuffles the current image with the Blender engine, continuing the run-time random sequence where it stands.
void CvBlend(cCommandContext& context, const cWString& arguments);
