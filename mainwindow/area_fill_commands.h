#pragma once
// The script commands that fill areas of the current image with the fill tool, and those that set the fill tool's
// density, range and wrap: a flood from a seed point (cv_fill); a filled rectangle, circle or ellipse, each of which
// becomes the area polygon (cv_arearect, cv_areacircle, cv_areaellipse and their second names); the area polygon
// built point by point and filled (cv_areainit, cv_areamove, cv_areadraw); the fill's gradient vector
// (cv_areagradientvector); the density maps and curves (cv_densityon .. cv_densityy), the gradient or brush map
// (cv_rangeon .. cv_rangev) and its wrapping (cv_wrapx, cv_wrapy). Like the drawing commands the fills are pen events
// played through the current tool's operations, and a layer that cannot be painted makes them do nothing. Without
// the word "toolmode" first, a fill paints in the drawing mode of the tool used before it.

// Fills the command table's rows of the area fill commands.
void InstallAreaFillCommands();
