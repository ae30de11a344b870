#pragma once
// The script commands that run a fixed image operation on the current image (the current layer's image at the
// current frame) in one undoable step.
#include "script/command_dispatcher.h"

// Shuffles the current image with the Blender engine, continuing the run-time random sequence where it stands.
void CvBlend(cCommandContext& context, const cWString& arguments);

// cv_colorfactory "<start formula>" "<row formula>" "<pixel formula>": recomputes every pixel of the current image
// with the three formulas of the formula language (the colour factory), reading the image as it was before the
// command. Answers nothing; a formula that does not compile, or formulas that would run too long over the image, are
// refused: the user is told why, the image is left alone and the command answers "ERROR -1".
void CvColorFactory(cCommandContext& context, const cWString& arguments);
