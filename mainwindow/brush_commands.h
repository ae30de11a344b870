#pragma once
// The script commands of the brushes: each makes its brush the current tool, keeps the drawing mode of the tool that
// was current before (unless the arguments begin with "toolmode") and hands the rest of the arguments to the brush's
// script settings, whose answer becomes the command's result ("ERROR" when the brush cannot be made current).
// cv_airbrush and cv_airpen reach the airbrush; cv_airpower sets its power from one number. cv_eraserbrush and
// cv_eraser reach the eraser, cv_wetbrush and cv_wet the wet brush.

// Fills the command table's rows of the brush commands.
void InstallBrushCommands();
