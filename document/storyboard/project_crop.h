#pragma once
// Cropping a project into a new project: every clip cut out at a rectangle (and masked by a selection).
#include <cstdint>

class cGuidelines;
class cMask8Block;
class cMultiProject;

// Copies the source clip into the target clip (of the crop's size, made with one empty layer): every layer with its
// images cut out at (x, y) and masked by the selection (of the source's size) when one is given, and the clip's
// settings, marks, notes, sound, camera path (moved by (-x, -y)) and exposure-sheet sources. False when the user
// stopped the progress or an image could not be stored.
bool CopyClipCropped(cMultiProject* source, cMultiProject* target, int32_t x, int32_t y, const cMask8Block* selection);

// Moves every guideline of a clip's list by (dx, dy) canvas pixels. The guidelines install it at start-up; until then
// a cropped copy keeps its guides where they were.
using tGuidelineMover = void (*)(cGuidelines& list, double dx, double dy);
void SetCropGuidelineMover(tGuidelineMover mover);
