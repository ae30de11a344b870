#pragma once
// The script commands that make and change the custom brush: cv_brush and cv_brushcut (a brush from a rectangle of
// the current image), cv_brushpoly, cv_recut and cv_brushrecut (from the area polygon), cv_systextbrush (a line of
// text in the system font), cv_handle, cv_brushstretch, cv_brushrotate, cv_brushoutline, cv_flipx, cv_flipy,
// cv_smoothedge (the brush cut's edge smoothing) and cv_brushrestore / cv_restorebrush (the custom brush tool's
// settings from a key-value text, as its "backup" answer gives them).

void InstallCustomBrushCommands();
