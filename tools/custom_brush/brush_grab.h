#pragma once
// The brush grabs: a new custom brush made from the picture. The area is marked as coverage in the paint context's
// coverage buffer (by a shape's outline or by a flood from a clicked pixel); the pixels under it, scaled by the
// coverage, become a new brush (over the frames of the operation's range when an animated brush is wanted), the custom
// brush tool becomes current with it, and the cut variants also remove the area from the picture (with undo).
//
// The brush grab tool (tools/custom_brush/brush_grab_tool.h) supplies the options (smooth, anti-aliasing and the flood
// settings); the program-wide keep, optimize, display and sub-pixel options come with it. User-interface thread only.
#include <cstdint>

class cCustomBrushImage;
class cPaintContext;
struct cPenEvent;
struct cShapePointList;
class cSelectionMask;

// Animation choice: -1 asks the user when the frame range holds more than one frame, 0 never animates, any other
// value animates when the range holds more than one frame. Source choice: -1 the program-wide display option, 0 the
// current layer, any other value the picture as displayed. 1 when a brush was made, else 0 and nothing changed.
int32_t GrabBrushByShape(cPaintContext* context, const cShapePointList* shape, int32_t animation, int32_t source);
int32_t CutBrushByShape(cPaintContext* context, const cShapePointList* shape, int32_t animation, int32_t source);
// The selection's grabs: the selected pixels of its bounding box, scaled by how much they are selected; the user is
// asked about an animation when the frame range holds more than one frame. The cut also clears the selected pixels
// (with undo). 0 when the selection selects nothing.
int32_t GrabBrushFromSelection(cPaintContext* context, cSelectionMask* selection, int32_t source);
int32_t CutBrushFromSelection(cPaintContext* context, cSelectionMask* selection, int32_t source);
// The flood grabs at the sample (its position truncated to whole pixels) with the grab tool's flood settings; the
// user is asked about an animation when the frame range holds more than one frame.
int32_t GrabBrushByFlood(cPaintContext* context, const cPenEvent& sample, int32_t source);
int32_t CutBrushByFlood(cPaintContext* context, const cPenEvent& sample, int32_t source);

// Fills the brush from the box (x, y, width, height) of the picture under the coverage buffer: a still brush from
// the current frame, an animated one from every frame of the range (each appended as a frame). False when the brush
// image cannot be made.
bool FillBrushFromImage(cPaintContext* context, cCustomBrushImage* brush, int32_t x, int32_t y, int32_t width,
                        int32_t height, bool animated, int32_t source);
// The custom brush tool made current with the brush (the caller's reference) as its source brush, placed where it
// was taken at (x, y); its settings kept (keep not 0) or reset; when the program-wide keep option is off the
// program-wide sub-pixel choice is applied, and with the program-wide optimize option the brush is cropped to its
// content. False, the brush released, when the tool cannot be made current.
bool PlaceGrabbedBrush(int32_t keep, cCustomBrushImage* brush, int32_t x, int32_t y);

// One brush pixel from the picture's pixel and its coverage: 0 when either is 0, the pixel when fully covered, each
// premultiplied channel scaled by the coverage otherwise.
struct cRGBAPixel;
cRGBAPixel CoveredBrushPixel(const cRGBAPixel& pixel, uint16_t coverage);

// The cut-brush shapes' hooks: the rectangle, freehand and polygon cuts grab through the grab tool's mode (the shapes
// decide copy or cut) and show the freehand line afterwards, so that the next stroke paints with the new brush.
void InstallBrushGrabShapeHooks();
void RemoveBrushGrabShapeHooks();
