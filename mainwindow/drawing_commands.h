#pragma once
// The script commands that paint into the current image of the current clip. Dots, lines, quadratic curves,
// rectangle, circle and ellipse outlines are pen events played through the current brush's stroke operations, so
// that its size, opacity, paper, pressure curves and drawing mode apply (cv_dot, cv_zdot, cv_line, cv_zline,
// cv_zspline, cv_rect, cv_circle, cv_ellipse); cv_writepixel and cv_fastline write pixels straight into the image;
// cv_setdrawmode and cv_getdrawmode choose and name the current tool's drawing mode; cv_pixelmatrix runs the whole
// image through a colour matrix as one undo step. A layer that cannot be painted makes the painting commands do
// nothing and answer nothing.

// Fills the command table's rows of the drawing commands.
void InstallDrawingCommands();
