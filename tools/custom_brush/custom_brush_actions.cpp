/*
 * Changes the custom brush through one-shot actions and three pointer edits. StartEdit installs an
 * action and an overlay as the callback tool. An incoming event then passes EditTool and
 * EditPhase, the place and drag steps write geometry into gEdit and request a redraw, and the
 * overlay draws from gEdit. The edits share that one state, so a place step must fill in its
 * fields before a drag or an overlay reads them. Replacing the brush goes another way:
 * RunImageOperation calls back into ReplaceBrushCallback, which paints one dab with the handle
 * temporarily at the top-left corner.
 */
#include "tools/custom_brush/custom_brush_actions.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/image_operation.h"
#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_script.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/custom_brush/custom_brush_wrapper.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"

namespace {

// The texts of the replace operation: the undo step's name and the progress gauge's title.
constexpr uint32_t kTextReplaceBrushTitle = 23690;
constexpr uint32_t kTextReplaceBrushMessage = 23691;
// The colour of the edits' frames and marks.
constexpr uint32_t kEditColour = 0xFFFF0000;
// The free handle must stay the highest mode: ChangeCustomBrushHandle takes the next mode modulo
// this count, so the step after free gives 0, the centre.
constexpr int32_t kHandleModeCount = kCustomBrushHandleFree + 1;
// 180 / pi: dividing by it turns degrees into radians, multiplying turns radians into degrees.
constexpr double kDegreesPerRadianEdit = 57.29577951308232;
// The rotation follows the pointer only beyond this distance from the centre.
const double kRotateDeadZone = std::sqrt(2.0);

// StartEdit resets the drag count, the feedback flag and the pointer; the other fields keep what
// the last edit left until a place step writes them. A press places as well, so they are set even
// when no hover event came first.
cCustomBrushEditState gEdit;

// The cast is unchecked, so the tool passed in must be non-null and really be a custom brush tool.
cCustomBrushParams& EditParams(cTool* tool) {
    return static_cast<cCustomBrushTool*>(tool)->brush;
}

cCustomBrushTool* ActionTool(cTool* tool) {
    return static_cast<cCustomBrushTool*>(tool);
}

cCustomBrushImage* ActionBrushInUse(cTool* tool) {
    return GetCustomBrushInUse(ActionTool(tool));
}

// The current tool when it is the custom brush, else null.
cTool* ActionCurrentBrushTool() {
    return AsCustomBrushTool(GetCurrentTool());
}

// The current tool when it is the custom brush and holds a brush, else null.
cTool* CurrentCustomBrushWithImage() {
    cTool* tool = ActionCurrentBrushTool();
    return tool != nullptr && ActionBrushInUse(tool) != nullptr ? tool : nullptr;
}

// A brush with a source file gets its frames loaded before they are counted. EditTool calls this
// for the loading alone and drops the count.
int32_t FrameCountOf(cTool* tool) {
    cCustomBrushImage* brush = ActionBrushInUse(tool);
    if (brush != nullptr && brush->SourceFile() != nullptr) {
        brush->LoadFrames();
    }
    return cCustomBrushImage::GetFrameCount(brush);
}

// Changes the text in the panel and leaves the parameter alone: 33.3333 is shown as 33.33 while
// the brush keeps the full value. Without an open panel it does nothing.
void ShowPanelValue(cTool* tool, int32_t gadget, double value) {
    if (cAIRequester* panel = EditParams(tool).panel; panel != nullptr) {
        cAIRequester::SetStringGadgetText(panel, gadget, cWString::Format(u"%.02f", value));
    }
}

// --- the edits' common steps ---

void HandleMoveAction(cShape* shape, cPenEvent& event);
void RotateAction(cShape* shape, cPenEvent& event);
void ResizeAction(cShape* shape, cPenEvent& event);

void EndEdit(cShape* shape) {
    (void)shape;
    // The overlays return early while feedback is false, so it has to be cleared before the
    // redraw, or the last frame and marks would be drawn once more.
    gEdit.feedback = false;
    GetMainPaintContext().RequestRedraw();
}

void RedrawEdit() {
    gEdit.feedback = true;
    GetMainPaintContext().RequestRedraw();
}

// The phase an event falls in: placing until the first button goes down (the press itself places once more and
// starts the drag), dragging while it is held, then the release.
enum class eEditPhase { kPlace, kPress, kDrag, kRelease };

// The phase depends on dragCount as well as the button, so an action must raise dragCount after
// handling kPress; otherwise the next event with the button down would count as a press again.
// Buttons 0, 1, 1, 0 give place, press, drag, release. Zero or not zero is what matters, so drags
// need not count further.
eEditPhase EditPhase(const cPenEvent& event) {
    const bool down = (event.buttons & nShapeParts::kFirstButton) != 0;
    if (gEdit.dragCount == 0) {
        return down ? eEditPhase::kPress : eEditPhase::kPlace;
    }
    return down ? eEditPhase::kDrag : eEditPhase::kRelease;
}

// The custom brush tool for an edit's event, its frames made available; null (and the edit ended) when there is none
// or the second button went down.
cTool* EditTool(const cPenEvent& event) {
    cTool* tool = GetCustomBrushTool();
    // The second button is tested before the phase, so it ends the edit even while the first one
    // is held. Callers must return on null, because the edit is over by then.
    if (tool == nullptr || (event.buttons & nShapeParts::kSecondButton) != 0) {
        EndCallbackTool();
        return nullptr;
    }
    FrameCountOf(tool);
    return tool;
}

// The action's function pointer identifies the running edit. Asking for the same one again returns
// false and leaves its drag undisturbed.
bool StartEdit(tCallbackAction action, tCallbackOverlay overlay) {
    if (GetCallbackToolData() == action) {
        return false;
    }
    // With the count at 0 the first event is taken as a place or a press, and with feedback off
    // the overlay stays empty until that event has computed a position.
    gEdit.dragCount = 0;
    gEdit.feedback = false;
    const cPenEvent pointer = GetLastPenEvent();
    gEdit.pointerX = pointer.x;
    gEdit.pointerY = pointer.y;
    return StartCallbackToolWithOverlay(action, EndEdit, nullptr, overlay);
}

void DrawFrameInCorners(cHudContext* overlay, cTool* tool) {
    const cRGBABlock* frame = GetCustomBrushFrame(ActionBrushInUse(tool), -1);
    const cPoint2D corners[4] = {{gEdit.cornersX[0], gEdit.cornersY[0]},
                                 {gEdit.cornersX[1], gEdit.cornersY[1]},
                                 {gEdit.cornersX[2], gEdit.cornersY[2]},
                                 {gEdit.cornersX[3], gEdit.cornersY[3]}};
    if (frame != nullptr) {
        // The corners run round the frame from its top-left one, so index 2 is the corner opposite
        // index 0.
        overlay->DrawWarpedImage(*frame, corners[0], corners[1], corners[2], corners[3], 1.0);
    }
    const cHudStyle style(kEditColour);
    for (int32_t i = 0; i < 4; ++i) {
        // The remainder closes the outline, joining corner 3 to corner 0. It is drawn even when
        // there is no frame image.
        overlay->DrawLine(corners[i], corners[(i + 1) % 4], style);
    }
}

void DrawEditMark(cHudContext* overlay, double x, double y) {
    overlay->DrawHandleAt(cPoint2D{x, y}, 0, cHudStyle(kEditColour), 0);
}

// An aspect that is not positive becomes 1.0, since RotatePlace divides by the result.
double EditPixelAspect() {
    const double aspect = GetMainPaintContext().pixelAspect;
    return aspect > 0.0 ? aspect : 1.0;
}

// The corners of the brush (its size in use) with the handle on the place, scaled and turned.
void ComputeCorners(cTool* tool, double handleX, double handleY, double x, double y, double scale, double degrees) {
    cCustomBrushImage* brush = ActionBrushInUse(tool);
    const int32_t width = brush != nullptr ? brush->Width() : EditParams(tool).Width;
    const int32_t height = brush != nullptr ? brush->Height() : EditParams(tool).Height;
    cPoint2D corners[4];
    // The handle is the point of the brush that lands on (x, y); scale is a factor, not a
    // percentage. An unturned 8 x 6 brush at scale 1 and aspect 1, with handle (0, 0) on (92, 94),
    // has corner 0 there and corner 2 at (100, 100).
    GetBrushFrameCorners(width, height, EditPixelAspect(), handleX, handleY, x, y, scale,
                         degrees / kDegreesPerRadianEdit, corners);
    for (int32_t i = 0; i < 4; ++i) {
        gEdit.cornersX[i] = corners[i].x;
        gEdit.cornersY[i] = corners[i].y;
    }
}

// --- the handle move ---

void HandleMovePlace(cTool* tool) {
    // Puts the top-left corner where the present handle lies under the pointer: pointer (50, 50)
    // with handle (4, 3) gives (46, 47).
    gEdit.topLeftX = gEdit.pointerX - EditParams(tool).CenterX;
    gEdit.topLeftY = gEdit.pointerY - EditParams(tool).CenterY;
    RedrawEdit();
}

void HandleMoveAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cTool* tool = EditTool(event);
    if (tool == nullptr) {
        return;
    }
    // The constraint works on the event itself, so it has to come before the position is copied
    // into gEdit.
    ApplyPointerConstraint(event);
    gEdit.pointerX = event.x;
    gEdit.pointerY = event.y;
    switch (EditPhase(event)) {
    case eEditPhase::kPlace:
        HandleMovePlace(tool);
        break;
    case eEditPhase::kPress:
        HandleMovePlace(tool);
        ++gEdit.dragCount;
        break;
    case eEditPhase::kDrag:
        // The top-left corner is left alone here: the brush stands still while the pointer mark
        // moves over it to the new handle place.
        RedrawEdit();
        break;
    case eEditPhase::kRelease:
        // The pointer's offset from the top-left corner is the new handle: pointer (52, 49) over a
        // corner at (46, 47) gives (6, 2). trunc drops the fraction towards zero, so 6.7 becomes 6
        // and -0.5 becomes 0. The release event's own position counts, as it was stored before the
        // switch.
        SetCustomBrushHandle(std::trunc(gEdit.pointerX - gEdit.topLeftX), std::trunc(gEdit.pointerY - gEdit.topLeftY));
        EndCallbackTool();
        break;
    }
}

// Draws the frame at its own pixel size, without the brush's size or angle. One canvas unit is
// then one brush pixel, which the subtraction at the release relies on.
void HandleMoveOverlay(cHudContext* overlay) {
    cTool* tool = GetCustomBrushTool();
    if (overlay == nullptr || tool == nullptr || !gEdit.feedback) {
        return;
    }
    cCustomBrushImage* brush = ActionBrushInUse(tool);
    const cRGBABlock* frame = GetCustomBrushFrame(brush, -1);
    if (frame == nullptr) {
        return;
    }
    const double x0 = gEdit.topLeftX;
    const double y0 = gEdit.topLeftY;
    const double x1 = x0 + frame->Width();
    const double y1 = y0 + frame->Height();
    overlay->DrawWarpedImage(*frame, cPoint2D{x0, y0}, cPoint2D{x1, y0}, cPoint2D{x1, y1}, cPoint2D{x0, y1}, 1.0);
    const cHudStyle style(kEditColour);
    overlay->DrawLine(cPoint2D{x0, y0}, cPoint2D{x1, y0}, style);
    overlay->DrawLine(cPoint2D{x1, y0}, cPoint2D{x1, y1}, style);
    overlay->DrawLine(cPoint2D{x1, y1}, cPoint2D{x0, y1}, style);
    overlay->DrawLine(cPoint2D{x0, y1}, cPoint2D{x0, y0}, style);
    DrawEditMark(overlay, gEdit.pointerX, gEdit.pointerY);
}

// --- the rotation ---

void RotatePlace(cTool* tool) {
    cCustomBrushParams& brush = EditParams(tool);
    cCustomBrushImage* image = ActionBrushInUse(tool);
    const double width = image != nullptr ? image->Width() : brush.Width;
    // The arm is half the brush's width but at least 16, so that a small brush still leaves room
    // to turn: 8 wide gives 16, 100 wide gives 50. The size percentage then scales it.
    const double length = std::max(16.0, width / 2.0);
    const double scale = brush.Size * 0.01;
    const double radians = brush.Angle / kDegreesPerRadianEdit;
    // The arm from the centre to the pointer, turned by the angle like the brush (y counted in the clip's aspect).
    const double armX = length * scale * std::cos(radians);
    // Canvas y grows downwards while a positive angle turns anticlockwise, hence the minus sign.
    // At 90 degrees, size 100 and aspect 1 the arm is (0, -16), so the centre lies 16 below the
    // pointer. RotateDrag multiplies by the aspect to undo the division.
    const double armY = -length * scale * std::sin(radians) / EditPixelAspect();
    gEdit.centreX = gEdit.pointerX - armX;
    gEdit.centreY = gEdit.pointerY - armY;
    // The working angle starts from the brush's own, so a click without a real drag stores the
    // same angle again.
    gEdit.angle = brush.Angle;
    ComputeCorners(tool, brush.CenterX, brush.CenterY, gEdit.centreX, gEdit.centreY, scale, gEdit.angle);
    RedrawEdit();
}

void RotateDrag(cTool* tool) {
    const double dx = gEdit.pointerX - gEdit.centreX;
    const double dy = gEdit.pointerY - gEdit.centreY;
    // The limit itself is still inside the zone. The angle and the corners keep their last values
    // there, because close to the centre a tiny movement would swing the direction widely.
    if (std::hypot(dx, dy) <= kRotateDeadZone) {
        return;
    }
    const double y = dy * EditPixelAspect();
    // The result lies between -180 and 180. With the pointer 10 above the centre, dx is 0 and y is
    // -10, atan2 gives -90 degrees and the angle becomes 90.
    gEdit.angle = (dx == 0.0 && y == 0.0) ? 0.0 : -std::atan2(y, dx) * kDegreesPerRadianEdit;
    ShowPanelValue(tool, kCustomBrushPanelAngleField, gEdit.angle);
    const cCustomBrushParams& brush = EditParams(tool);
    // Uses the working angle, since the brush's Angle is not written until the release.
    ComputeCorners(tool, brush.CenterX, brush.CenterY, gEdit.centreX, gEdit.centreY, brush.Size * 0.01, gEdit.angle);
    RedrawEdit();
}

void RotateAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cTool* tool = EditTool(event);
    if (tool == nullptr) {
        return;
    }
    gEdit.pointerX = event.x;
    gEdit.pointerY = event.y;
    switch (EditPhase(event)) {
    case eEditPhase::kPlace:
        RotatePlace(tool);
        break;
    case eEditPhase::kPress:
        RotatePlace(tool);
        ++gEdit.dragCount;
        break;
    case eEditPhase::kDrag:
        RotateDrag(tool);
        break;
    case eEditPhase::kRelease:
        // The one place where the rotation is stored; ending the edit with the second button skips
        // it and leaves Angle as it was.
        EditParams(tool).Angle = gEdit.angle;
        EndCallbackTool();
        break;
    }
}

void RotateOverlay(cHudContext* overlay) {
    cTool* tool = GetCustomBrushTool();
    if (overlay == nullptr || tool == nullptr || !gEdit.feedback) {
        return;
    }
    DrawFrameInCorners(overlay, tool);
    overlay->DrawLine(cPoint2D{gEdit.centreX, gEdit.centreY}, cPoint2D{gEdit.pointerX, gEdit.pointerY},
                      cHudStyle(kEditColour));
    DrawEditMark(overlay, gEdit.pointerX, gEdit.pointerY);
    DrawEditMark(overlay, gEdit.centreX, gEdit.centreY);
}

// --- the resize ---

void ResizeCornersFromAnchor(cTool* tool, double size) {
    // Handle (0, 0) on the anchor keeps the brush's top-left corner fixed while the other corners
    // move with the size, given in percent.
    ComputeCorners(tool, 0.0, 0.0, gEdit.anchorX, gEdit.anchorY, size * 0.01, EditParams(tool).Angle);
}

void ResizePlace(cTool* tool) {
    const cCustomBrushParams& brush = EditParams(tool);
    // This first pass, placed at the origin, serves to measure the way from corner 0 to corner 2
    // with size and angle applied. For an unturned 8 x 6 brush at 100 percent that is (8, 6), so
    // pointer (100, 100) puts the anchor at (92, 94). ResizeCornersFromAnchor then overwrites the
    // corners with the real ones.
    ComputeCorners(tool, 0.0, 0.0, 0.0, 0.0, brush.Size * 0.01, brush.Angle);
    gEdit.anchorX = gEdit.pointerX - (gEdit.cornersX[2] - gEdit.cornersX[0]);
    gEdit.anchorY = gEdit.pointerY - (gEdit.cornersY[2] - gEdit.cornersY[0]);
    gEdit.startX = gEdit.pointerX;
    gEdit.startY = gEdit.pointerY;
    // The drag measures against this start position and size, not against the previous event, so
    // rounding does not build up.
    gEdit.startSize = brush.Size;
    ResizeCornersFromAnchor(tool, brush.Size);
    RedrawEdit();
}

void ResizeDrag(cTool* tool) {
    const double reach = std::hypot(gEdit.startX - gEdit.anchorX, gEdit.startY - gEdit.anchorY);
    // Start and anchor coincide when the brush has no extent, for example at size 0. The size then
    // stays, as there is no distance to divide by.
    if (reach == 0.0) {
        return;
    }
    cCustomBrushParams& brush = EditParams(tool);
    // With the anchor at (92, 94) and the start at (100, 100) the reach is 10; a pointer at (108,
    // 106) is 20 away, so 100 percent becomes 200. Distance alone counts, not direction. The
    // parameter is written during the drag, so ending with the second button keeps the size
    // reached so far.
    brush.Size = std::hypot(gEdit.pointerX - gEdit.anchorX, gEdit.pointerY - gEdit.anchorY) / reach * gEdit.startSize;
    ResizeCornersFromAnchor(tool, brush.Size);
    ShowPanelValue(tool, kCustomBrushPanelSizeField, brush.Size);
    RedrawEdit();
}

void ResizeAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    cTool* tool = EditTool(event);
    if (tool == nullptr) {
        return;
    }
    gEdit.pointerX = event.x;
    gEdit.pointerY = event.y;
    switch (EditPhase(event)) {
    case eEditPhase::kPlace:
        ResizePlace(tool);
        break;
    case eEditPhase::kPress:
        ResizePlace(tool);
        ++gEdit.dragCount;
        break;
    case eEditPhase::kDrag:
        ResizeDrag(tool);
        break;
    case eEditPhase::kRelease:
        // Nothing is left to store: the size is the one from the last drag event, and the release
        // position does not alter it.
        EndCallbackTool();
        break;
    }
}

void ResizeOverlay(cHudContext* overlay) {
    cTool* tool = GetCustomBrushTool();
    if (overlay == nullptr || tool == nullptr || !gEdit.feedback) {
        return;
    }
    DrawFrameInCorners(overlay, tool);
    // Marks the corner that was under the pointer at the press, then the fixed anchor corner.
    DrawEditMark(overlay, gEdit.cornersX[2], gEdit.cornersY[2]);
    DrawEditMark(overlay, gEdit.cornersX[0], gEdit.cornersY[0]);
}

// Called before the handle mode changes. A move still running would set the handle again at its
// release, and StartEdit would refuse to start the same move afresh.
void EndRunningHandleMove() {
    if (GetCallbackToolData() == HandleMoveAction) {
        EndCallbackTool();
    }
}

// --- the replace operation ---

bool ReplaceBrushOnImage(cImageOperation* op, int32_t index, int32_t lastIndex) {
    (void)index;
    (void)lastIndex;
    // The index is not needed, because the stamp goes to the same place on whichever image the
    // operation hands over.
    return ReplaceBrushCallback(op) != 0;
}

} // namespace

int32_t ReplaceBrushCallback(cImageOperation* op) {
    cPaintContext* context = op != nullptr && op->paintContext != nullptr ? op->paintContext : &GetMainPaintContext();
    cTool* tool = AsCustomBrushTool(GetCurrentTool());
    if (tool == nullptr) {
        // Without the custom brush as current tool the image stays untouched, yet the result is
        // the same 1 as after a stamp.
        return 1;
    }
    cCustomBrushParams& brush = EditParams(tool);
    cPenEvent sample{};
    sample.x = brush.OrigineX;
    sample.y = brush.OrigineY;
    sample.buttons = nShapeParts::kFirstButton;
    const int32_t centreX = brush.CenterX;
    const int32_t centreY = brush.CenterY;
    // The stamp puts the handle on the sample position, so a zero handle brings the top-left
    // corner there. A brush grabbed at x 20 with its handle at 4 would otherwise start at 16. A
    // return added between here and the restoring lines would have to put the handle back too.
    brush.CenterX = 0;
    brush.CenterY = 0;
    tool->BeginStroke(context, sample, 0);
    tool->Dab(context, sample, kToolDabFirst);
    // The dab's changed area is flushed while the stroke is still open, before EndStroke.
    context->FlushDirtyRect();
    tool->EndStroke(context, sample, 0);
    brush.CenterX = centreX;
    brush.CenterY = centreY;
    return 1;
}

void StepCustomBrushFrame(int32_t step) {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    const int32_t current = EditParams(tool).CurrentImage;
    // Just the sign of step matters. With three frames, frame 2 stays because 2 + 1 is not below
    // 3.
    if (step > 0 && current + 1 < FrameCountOf(tool)) {
        SelectCustomBrushFrame(ActionTool(tool), current + 1);
    } else if (step < 0 && current > 0) {
        SelectCustomBrushFrame(ActionTool(tool), current - 1);
    }
}

void StepCustomBrushFrameLoop(int32_t step) {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    // At least 1, so that the remainder below does not divide by zero.
    const int32_t count = std::max(FrameCountOf(tool), 1);
    const int32_t current = EditParams(tool).CurrentImage;
    // A C++ remainder keeps the sign of the dividend, so count is added before the second one:
    // from frame 0 of 3 going back, -1 % 3 is -1, plus 3 is 2. A step of 0 goes back too.
    SelectCustomBrushFrame(ActionTool(tool), ((current + (step > 0 ? 1 : -1)) % count + count) % count);
}

void ChangeCustomBrushHandle() {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    EndRunningHandleMove();
    cCustomBrushParams& brush = EditParams(tool);
    brush.Handle = (brush.Handle + 1) % kHandleModeCount;
    ShowCustomBrushHandleChoice(ActionTool(tool));
    // Must follow the mode change, as it works out CenterX and CenterY for the new mode: top right
    // on a 10 x 6 brush gives (9, 0).
    UpdateHandlePoint(ActionTool(tool));
}

void MoveCustomBrushHandle() {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    EndRunningHandleMove();
    // The mode becomes free before the edit starts. Ending the move with the second button
    // therefore leaves the handle free, at its old coordinates.
    EditParams(tool).Handle = kCustomBrushHandleFree;
    ShowCustomBrushHandleChoice(ActionTool(tool));
    StartCustomBrushMoveHandleTool();
}

void ToggleCustomBrushStamp() {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    cCustomBrushParams& brush = EditParams(tool);
    brush.Stamp = (brush.Stamp + 1) % kCustomBrushStampCount;
    // Dropped so that no frame processed under the old stamp mode stays in use.
    FreeProcessedFrame(ActionTool(tool));
    // The parameter already holds the new mode, so without a panel there is nothing more to show.
    if (brush.panel != nullptr) {
        SetStampMode(ActionTool(tool), brush.Stamp);
    }
}

void OptimizeCustomBrushSourceAction() {
    cTool* tool = CurrentCustomBrushWithImage();
    if (tool == nullptr) {
        return;
    }
    OptimizeSourceBrush(ActionTool(tool), true);
    FreeProcessedFrame(ActionTool(tool));
}

void ReplaceCustomBrush() {
    if (ActionCurrentBrushTool() == nullptr) {
        return;
    }
    // op takes pointers into these two texts, so they must outlive the RunImageOperation call.
    const cNarrowText title(GetLocalizedText(kTextReplaceBrushTitle));
    const cNarrowText message(GetLocalizedText(kTextReplaceBrushMessage));
    cImageOperation op;
    op.name = title.Data();
    op.gaugeTitle = message.Data();
    op.process = ReplaceBrushOnImage;
    RunImageOperation(op, true, false, false);
}

bool StartCustomBrushMoveHandleTool() {
    return StartEdit(HandleMoveAction, HandleMoveOverlay);
}

bool StartCustomBrushRotateTool() {
    return StartEdit(RotateAction, RotateOverlay);
}

bool StartCustomBrushResizeTool() {
    return StartEdit(ResizeAction, ResizeOverlay);
}

int32_t CustomBrushAdjustSizeInteractive(cPaintContext* ctx, int32_t flags) {
    (void)ctx;
    (void)flags;
    // The start's result is dropped: 0 comes back whether the resize starts now or was already
    // running.
    StartCustomBrushResizeTool();
    return 0;
}

int32_t GetRunningCustomBrushEdit() {
    const tCallbackAction action = GetCallbackToolData();
    if (action == HandleMoveAction) {
        return 1;
    }
    if (action == RotateAction) {
        return 2;
    }
    return action == ResizeAction ? 3 : 0;
}

void SetCustomBrushSubPixel(int32_t mode) {
    if (mode < 0 || mode > 3) {
        return;
    }
    cTool* tool = GetCustomBrushTool();
    // ParseScriptArgs is a function pointer in the tool and may be unset, so it is tested before
    // the call.
    if (tool == nullptr || tool->ParseScriptArgs == nullptr) {
        return;
    }
    cWString answer;
    // Goes through the tool's script arguments, for example "subpixel 2", instead of writing the
    // parameter here. The answer text is not used.
    tool->ParseScriptArgs(tool, cWString::Format(u"subpixel %d", mode), answer);
}

const cCustomBrushEditState& GetCustomBrushEditState() {
    return gEdit;
}
