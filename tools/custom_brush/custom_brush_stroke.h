#pragma once
// The custom brush's stroke: the stroke and dab slots, the previews and the stamp preparation, and the handle-move
// tool.
//
// A stroke stamps the brush along the path: BeginStroke chooses how the stamps are laid (straight into the image, or
// as coverage laid by the wet table), Segment walks the path at the spacing (a percentage of the brush's larger
// side, scaled by the size curve) and the stationary Dab counts the calls of a pen that does not move. Every dab takes
// the frame the animation mode gives, scaled, turned, jittered and stamped through the brush wrapper; an animated
// brush then steps to its next frame. The hover preview and the temporary stroke draw the same dabs into the live
// image only long enough for the views to show them. User-interface thread only.
#include <cstdint>

class cPaintContext;
class cRGBABlock;
class cWrappingCustomBrushImage;
struct cCustomBrushParams;
struct cCustomBrushTool;
struct cPenEvent;

// Puts the stroke's bodies into the tool's slots (BeginStroke, Dab, Segment, ContextChanged, CompositeRegion,
// ContinueStroke, EndStroke, the previews and the interactive size change); the tool's constructors call it.
void FillCustomBrushStrokeSlots(cCustomBrushTool* tool);
// Starts the tool that moves the brush's handle point on the canvas (handle mode 5).
void StartMoveHandleTool(cCustomBrushTool* tool);

// --- the slots ---
void CustomBrushBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// Dabs along the segment every step (1 pixel with spacing off), the path owed to the next dab carried over to the
// next segment; the first segment of a stroke places a dab at its start.
void CustomBrushSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first);
// The stationary pen: with spacing on, one dab per Size x size curve x Step calls (the first always).
void CustomBrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// Lays the coverage the stroke accumulated (second-button strokes and the mask stamps) over the area.
void CustomBrushCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
void CustomBrushContextChanged(cPaintContext* ctx, uint32_t reason);
void CustomBrushContinueStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void CustomBrushEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// The hover preview: the brush under the pointer while it is held on a guideline; mode 1234 shows it at full
// opacity, scale 1 and no angle.
void CustomBrushDrawCursorPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t mode);
// The temporary stroke: shown, then taken out of the live image again (flags 1 first dab, 2 last).
void CustomBrushSecondaryDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void CustomBrushSecondarySegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags);

// --- frames and stamps ---

// Makes the frame (-1: the current one) the current frame and returns it as it is stamped (recoloured by the stamp
// mode); the prepared frame is kept until another frame is asked for. Null without a brush.
cRGBABlock* SelectCustomBrushFrame(cCustomBrushTool* tool, int32_t index);
// The frame as the stamp mode stamps it: the frame itself, or for the stamp modes 2, 3 and 4 the tool's processed
// frame image recoloured from it (the frame itself when that image cannot be made).
cRGBABlock* PrepareStampImage(cCustomBrushTool* tool, cRGBABlock* frame);
void FreeProcessedFrame(cCustomBrushTool* tool);
// One use of the brush outside a stroke (a fill, a temporary dab) steps the animation; an effect randomizes it (mode
// 5 only). Both work on the custom brush tool when the context's tool is of another kind; a still brush stays.
void AdvanceCustomBrushFrame(cPaintContext* ctx);
void RandomizeCustomBrushFrame(cPaintContext* ctx);
// The smear stamps' colour after a pick-up: moved towards the colour under the brush by the smear strength.
void UpdateSmearColour(cCustomBrushParams& p, const cWrappingCustomBrushImage& job, double curve, double opacity);
// The image the second smear stamp picks its colour up from.
const cRGBABlock* GetPickUpImage(cPaintContext* ctx);
// Sets the handle point when the context's tool is the custom brush.
void SetCustomBrushHandlePoint(cPaintContext* ctx, int32_t x, int32_t y);

// Whether the pointer of the sample is held by a guideline, and where (the point on the guideline); the hover preview
// shows only then, at that point. The application installs it; without it the hover shows nothing.
using tCustomBrushGuideSnapHook = bool (*)(const cPenEvent& sample, double& x, double& y);
void SetCustomBrushGuideSnapHook(tCustomBrushGuideSnapHook hook);

// The process-wide values of the tool, for the tests: the size a random size curve drew last, and the path the
// stroke's segments owe the next dab.
double& CustomBrushLastRandomSize();
double& CustomBrushStrokeCarried();
