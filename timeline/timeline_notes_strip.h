#pragma once
// The notes strip panel of the clip panel: a tool column (window 4) aligned with the layer header column and a
// drawing area (window 5) aligned with the time axis, built by cTimelineNotes::Build into the clip panel's notes
// window. The pieces here are the panel's gadget ids, the two pixel helpers of its renderer, the placement of the
// notes over a canvas view and the clip panel's view operations a drag in the area asks for.
//
// User-interface thread only, except ResampleTileColumns, which the parallel tile renderer calls on disjoint
// columns of one image.
#include <cstdint>

#include "foundation/geometry.h"

class cAIMenu;
class cRGBABlock;
class cTimelineNotes;

namespace nNotesStrip {

// Windows of the host (the clip panel's notes window).
inline constexpr int32_t kToolsWindowId = 4;
inline constexpr int32_t kAreaWindowId = 5;

// Gadgets of the tools window.
inline constexpr int32_t kBlueButton = 6;
inline constexpr int32_t kRedButton = 7;
inline constexpr int32_t kBlackButton = 8;
inline constexpr int32_t kPencilButton = 9;
inline constexpr int32_t kColourEraserButton = 10;
inline constexpr int32_t kTintButton = 11;
inline constexpr int32_t kInkButton = 12;
inline constexpr int32_t kRemoveColourButton = 13;
inline constexpr int32_t kPenEraserButton = 14;
inline constexpr int32_t kClearButton = 27;
inline constexpr int32_t kRadiusCaption = 28;
inline constexpr int32_t kRadiusField = 29;
inline constexpr int32_t kRadiusStepper = 30;
inline constexpr int32_t kUpperSeparator = 31;
inline constexpr int32_t kGridCaption = 32;
inline constexpr int32_t kGridField = 33;
inline constexpr int32_t kGridStepper = 34;
inline constexpr int32_t kLowerSeparator = 35;
inline constexpr int32_t kOptionsField = 36;
inline constexpr int32_t kLockButton = 37;
// Ink and remove buttons for each colour; the built panel has none, their events still work.
inline constexpr int32_t kInkBlue = 38;
inline constexpr int32_t kInkRed = 39;
inline constexpr int32_t kInkBlack = 40;
inline constexpr int32_t kRemoveBlue = 41;
inline constexpr int32_t kRemoveRed = 42;
inline constexpr int32_t kRemoveBlack = 43;
inline constexpr int32_t kHandButton = 47;
inline constexpr int32_t kCutButton = 48;

// The drawing area's one gadget, whose image is the display image.
inline constexpr int32_t kDisplayGadget = 21;

// Items of the options menu.
inline constexpr int32_t kOffsetLeftItem = 900;
inline constexpr int32_t kOffsetCentreItem = 901;
inline constexpr int32_t kOffsetRightItem = 902;
inline constexpr int32_t kSizeFullItem = 1000;
inline constexpr int32_t kSizeHalfItem = 1001;
inline constexpr int32_t kSizeThirdItem = 1002;
inline constexpr int32_t kSizeQuarterItem = 1003;
inline constexpr int32_t kCanvasItem = 1010;
inline constexpr int32_t kPreviewItem = 1020;

// The columns the base, work and mask images keep beyond each side of the area (a stroke may run out of it).
inline constexpr int32_t kMargin = 200;

// The drag running in the area.
enum class eDrag : int32_t { kNone, kStroke, kViewScroll, kViewZoom, kHand, kCut };

// The clip panel's scroll of the timeline by dx pixels and its zoom around a frame by a horizontal pointer movement;
// the clip panel installs them. Until then the area's Alt-drags do nothing.
struct cViewHooks {
    void (*scrollTimeline)(int32_t dx) = nullptr;
    void (*zoomTimeline)(double frame, int32_t dx) = nullptr;
};
void SetViewHooks(const cViewHooks& hooks);
const cViewHooks& GetViewHooks();

// The options menu of gadget 36 (placement, frame position, size, canvas and preview switches), and what a chosen
// item does; -1 or an unknown id changes nothing. After a choice the clip keeps the settings.
void BuildOptionsMenu(const cTimelineNotes& notes, cAIMenu& menu);
void ApplyOptionsChoice(cTimelineNotes& notes, int32_t id);

// The text id of the placement label of a display mode (1 to 6; any other value is mode 1's).
uint32_t PlacementTextId(int32_t mode);

// Where a strip of thickness l (view pixels) lies over a view of VW x VH for the display mode: the view points that
// the strip image's top-left, top-right, bottom-right and bottom-left corners go to. Modes outside 2 to 6 are 1.
void PlacementCorners(int32_t mode, int32_t viewWidth, int32_t viewHeight, int32_t thickness, cPoint2D (&corners)[4]);
// The strip's length in its own pixels for a view of VW x VH at the display scale k: along the width for the
// horizontal placements, along the height for modes 3, 4 and 6; at least 1.
int32_t StripLength(int32_t mode, int32_t viewWidth, int32_t viewHeight, double scale);

} // namespace nNotesStrip

// Composes the colour (0xAARRGGBB, premultiplied) behind the pixels of the rectangle of the image, clipped to it.
void FillBehind(uint32_t colour, cRGBABlock& image, int32_t x, int32_t y, int32_t w, int32_t h);

// Resamples a decoded notes tile (512 columns) into the columns x to x + width of the destination (view columns),
// averaging the tile columns when shrinking and interpolating between neighbours when enlarging. Destination row j
// takes tile row j / uiScale. Only columns whose tile position lies inside the tile are written.
void ResampleTileColumns(const cRGBABlock& tile, cRGBABlock& destination, double x, double width, int32_t uiScale);
