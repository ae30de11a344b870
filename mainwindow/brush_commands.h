#pragma once
// The script commands of the brushes: each makes its brush the current tool, keeps the drawing mode of the tool that
// was current before (unless the arguments begin with "toolmode") and hands the rest of the arguments to the brush's
// script settings, whose answer becomes the command's result ("ERROR" when the brush cannot be made current).
// cv_airbrush and cv_airpen reach the airbrush; cv_airpower sets its power from one number. cv_eraserbrush and
// cv_eraser reach the eraser, cv_wetbrush and cv_wet the wet brush; cv_speedfillbrush and cv_speedfilleraser the
// speed fill pen and eraser of scribbles layers; cv_texttool the text brush, and cv_texttool2 the same with the words
// "power" and "opacity" for its two opacities; cv_brushpower sets the custom brush's opacity from one number.

// Fills the command table's rows of the brush commands.
void InstallBrushCommands();
