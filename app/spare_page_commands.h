#pragma once
// The script commands of the spare page and of a few current-image utilities:
//   cv_sparecopy, cv_copytospare   copy the current image into the spare page (made at the image's size when there
//                                  is none), never asking;
//   cv_sparekill, cv_killspare     drawing mode 0 on the current tool, then the spare page deleted (nothing without
//                                  one);
//   cv_imagegetbound               the box of the current image's pixels that are not 0: "x y width height", with
//                                  "format XYXY" "x y right bottom"; "empty" for an empty image, "-1" for other words;
//   cv_flipimagex, cv_flipimagey   mirror the current image left to right or top to bottom (each field apart in an
//                                  interlaced clip), with no undo step, and show it.

// Registers the commands with the dispatcher.
void InstallSparePageCommands();
