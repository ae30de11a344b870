#pragma once
// The custom brush to and from files: a picture file made the brush, the frames of an animation file made the brush's
// animation, the brush written in the current save format, and image lists written as DEEP animations.
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;
class cImageList;
class cRGBABlock;

// The program's file chooser for picture and brush files: open or save mode with a title, proposing the path chosen
// holds (when it names one); false when the user declines. The main window installs it; without it every question is
// declined.
using tImageFileChooser = bool (*)(bool save, const cWString& title, cFilePath& chosen);
void SetImageFileChooser(tImageFileChooser chooser);
// Asks the chooser with the given title; false when declined or without a chooser.
bool ChooseImageFile(bool save, const cWString& title, cFilePath& chosen);
// Asks the chooser with the localised text as the title. For a save, the chosen path gets the save format's
// extension, and an existing file must be confirmed for overwriting. False when declined or not confirmed.
bool AskImageFilePath(bool save, uint32_t titleText, cFilePath& chosen);

// Makes the file's picture (a still, or the first frame of an animation) the custom brush, placed at (0, 0). An empty
// path asks for the file first (text 2704). False when the question is declined, for files that are not pictures
// (not recognised, clip and project files) and when the picture cannot be read.
bool LoadBrushFile(const cFilePath& path);

// The images first .. first + count - 1 of a picture or animation file (count 0: every image from first; a first
// image beyond the end gives the last one) as an image list of the file's size. With `time` and a file that has a
// frame rate of its own, the number of images is scaled by the current document's rate over the file's (24 without a
// document) and the file's images are spread over them, so the list plays at the file's speed. Null when the file
// cannot be read.
cImageList* LoadImageListFromFile(const cFilePath& path, int32_t first, int32_t count, bool time);
// Every image of the file as a list (the custom brush's frame loader); null when it cannot be read.
cImageList* LoadBrushFrames(const char* path);
// Makes those images the custom brush's animation: true when the brush took them. The images are read at once
// whether or not `preload` is set (a brush has no packed frames to defer to).
bool LoadBrushAnimation(const cFilePath& path, bool time, int32_t first, int32_t count, bool preload);

// Writes the custom brush's image at its current frame in the current save format (the path gets the format's
// extension). 0 written; -1 the writer failed, or without a custom brush (after warning text 2370) or its image.
int32_t SaveCurrentBrush(cFilePath& path);
// Writes every image of the custom brush: a brush of one image as SaveCurrentBrush, an animation as a DEEP
// animation when DEEP is the save format. An empty path asks for one (text 2953). False without a brush (after
// warning text 2371), when the question is declined, when the format writes no animations, or when writing fails.
bool SaveCurrentBrushAnimation(cFilePath& path);

// Writes the list's images as a DEEP animation of the image's size at the current document's frame rate (24 without
// one), with a progress bar (text 2930) that may stop it. An image that cannot be decoded or written ends the file
// early, which still counts as done. 0, or -1 when the file cannot be started.
int32_t SaveImageListAsDeep(cImageList* list, const cFilePath& path, const cRGBABlock* image);
