#pragma once
// The position tool (kind 1003): it moves, scales, turns about the image's centre or about a pivot, and mirrors the
// pixels of the current layer image, of the stencil or of both. The "position" shape drives it; its options panel
// shows the same placement as numbers. The tool keeps the placement in its settings and the rectangle of clip pixels
// it moves (the source rectangle), measured again whenever SourceValid is 0. With the stencil on and the tool moving
// the selection, the selected pixels move through the clip's selection (placed in its display copy, which the outline
// shows) and the selection follows as one undo step; drawing mode 27 repeats the source rectangle over the whole image.
// User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cMask8Block;
class cPaintContext;
struct cPositionTransform;

// AAType values: the image library's anti-aliasing types 0 to 2, and the tool's automatic choice.
inline constexpr int32_t kPositionAAAutomatic = 3;
// ApplyTo values.
inline constexpr int32_t kPositionApplyCurrentLayer = 0;
inline constexpr int32_t kPositionApplyColourGroup = 1;
inline constexpr int32_t kPositionApplyAllLayers = 2;
inline constexpr int32_t kPositionApplySelectedLayers = 3;

// Gadget ids of the options panel that the tool writes.
inline constexpr int32_t kPositionPanelImageOnly = 1;
inline constexpr int32_t kPositionPanelStencilOnly = 3;
inline constexpr int32_t kPositionPanelImageAndStencil = 5;
inline constexpr int32_t kPositionPanelOffsetX = 10;
inline constexpr int32_t kPositionPanelOffsetXStep = 12;
inline constexpr int32_t kPositionPanelOffsetY = 20;
inline constexpr int32_t kPositionPanelOffsetYStep = 22;
inline constexpr int32_t kPositionPanelScale = 30;
inline constexpr int32_t kPositionPanelScaleStep = 32;
inline constexpr int32_t kPositionPanelRotation = 50;
inline constexpr int32_t kPositionPanelRotationDial = 52;
inline constexpr int32_t kPositionPanelOffsetReset = 60;
inline constexpr int32_t kPositionPanelDefaults = 70;
inline constexpr int32_t kPositionPanelFlip = 71;
inline constexpr int32_t kPositionPanelAAType = 76;
inline constexpr int32_t kPositionPanelPivotX = 80;
inline constexpr int32_t kPositionPanelPivotXStep = 82;
inline constexpr int32_t kPositionPanelPivotY = 83;
inline constexpr int32_t kPositionPanelPivotYStep = 85;
inline constexpr int32_t kPositionPanelPivotAngle = 86;
inline constexpr int32_t kPositionPanelPivotAngleDial = 88;
inline constexpr int32_t kPositionPanelApply = 100;
inline constexpr int32_t kPositionPanelApplyTo = 101;

struct cPositionTool : cTool {
    cAIRequester* panel; // the open options panel, or null
    uint8_t TransformImage;
    uint8_t TransformStencil;
    int32_t AAType;
    int32_t ApplyTo;
    uint8_t SourceValid;
    int32_t SourceLeft;
    int32_t SourceTop;
    int32_t SourceWidth;
    int32_t SourceHeight;
    int32_t Flip;
    double OffsetX;
    double OffsetY;
    double Scale;
    double Rotation;
    double PivotX;
    double PivotY;
    double PivotAngle;
    // The stencil as the last preview or commit placed it; owned, made from the stencil on first use and freed by a
    // context change that is not a plain redraw.
    cMask8Block* placedStencil;
};

// A new position tool with the settings at their defaults; null when memory runs out. The caller sets its kind.
cTool* NewPositionTool();
// The tool of the context when it is a position tool made by NewPositionTool, else null.
cPositionTool* ContextPositionTool(cPaintContext* ctx);

// The tool's kind: its factory, registered at start-up.
void RegisterPositionTool();

// The anti-aliasing a commit uses: AAType itself, or for the automatic choice 1 when shrinking, 2 when enlarging,
// and at 100 % 0 for quarter turns (within 1e-5) and 2 for any other angle.
int32_t ResolvePositionAAType(const cPositionTool* tool);
// True when the placement leaves every pixel where it is (no flip, no offset, turn, pivot or pivot angle, 100 %).
bool IsPositionIdentity(const cPositionTool* tool);

// Pass types of BeginStroke, Dab and EndStroke: the layer image and the stencil.
inline constexpr int32_t kPositionPassImage = 8;
inline constexpr int32_t kPositionPassStencil = 4;

// Measures the source rectangle when SourceValid is 0: the bounding box of the stencil while the context has one and
// the tool moves the stencil, else the bounding box of the image's non-zero pixels, or the whole canvas when it has
// none. A move of the rectangle's centre is made up in the offsets and the pivot, so that the placed pixels stay
// where they were; the first measure makes the pivot absolute and the offsets 0.
void MeasurePositionSource(cPositionTool* tool, cPaintContext* ctx);

// Fills the record from the settings (measuring the source rectangle first when needed): the placement, its corners
// and pivot point in clip pixels, the layer choice; the changed-parts mask 0.
void FillPositionTransform(cPositionTool* tool, cPaintContext* ctx, cPositionTransform* transform);
// Takes a placement back. With remeasure clear, by the changed-parts mask: the offsets (the pivot moving with them),
// else the pivot, else the pivot angle, else the whole placement. With remeasure set, the source rectangle is measured
// again and the placement carried over to it. Either way the mask is cleared and the panel's fields rewritten.
void ApplyPositionTransform(cPositionTool* tool, cPaintContext* ctx, cPositionTransform* transform, bool remeasure);

// The reset operations on the tool of the context; each does nothing unless that tool is a position tool: the offset
// (the pivot staying where it is on the canvas), the pivot angle, the pivot, the rotation and the scale.
void ResetPositionOffset(cPaintContext* ctx);
void ResetPositionOrbit(cPaintContext* ctx);
void ResetPositionPivot(cPaintContext* ctx);
void ResetPositionRotation(cPaintContext* ctx);
void ResetPositionScale(cPaintContext* ctx);

// Sets the pivot (clip pixels from the source centre) and gives PivotAngle the direction from it to the offset.
void SetPositionPivot(cPositionTool* tool, cPaintContext* ctx, double x, double y);
// Turns the whole placement about the pivot until the pivot angle is the angle: offsets and Rotation change, pivot
// and scale stay.
void SetPositionPivotAngle(cPositionTool* tool, cPaintContext* ctx, double angle);

// The direction of a vector in degrees, y pointing down on the canvas so that angles grow counter-clockwise; 0 for a
// vector shorter than 1e-10 in both parts; within -359.99 to 359.99.
double PositionAngleOfDirection(double dx, double dy);

// Panel refreshes; nothing while the panel is closed. The seven real settings into their fields with "%.2f" and the
// flip's text on gadget 71.
void RefreshPositionFields(cPositionTool* tool);
// The text of the value on gadget 76 (AAType) or 101 (ApplyTo); a value without a text changes nothing.
void ShowAATypeChoice(cAIRequester* panel, int32_t value);
void ShowApplyToChoice(cAIRequester* panel, int32_t value);
// The localised text ids of the choices: of a Flip value, an AAType value and an ApplyTo value (0 when it has none).
uint32_t PositionFlipText(int32_t flip);
uint32_t PositionAATypeText(int32_t value);
uint32_t PositionApplyToText(int32_t value);
