/*
 * Moves, scales, turns and mirrors a layer's pixels, its selection or both by one placement, kept
 * as offset, scale, angle and flips about the centre of a source box. MeasurePositionSource finds
 * that box, FillPositionTransform turns the placement into four canvas corners, and the preview
 * and stroke hooks map the backup image onto them. SourceValid links these steps: context changes
 * and finished strokes clear it, and the next measure corrects the offsets if the box's centre has
 * moved. The backup must hold the unplaced layer meanwhile, since the mapping takes its pixels
 * from there.
 */
#include "tools/position/position_tool.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

#include "config/config_access.h"
#include "config/localisation.h"
#include "effects/engines/selection_transform.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/position_panel.h"
#include "tools/position/position_transform.h"
#include "tools/shapes/position_shape.h"

namespace {

constexpr uint32_t kTextFlipNone = 11023940;
constexpr uint32_t kTextFlipHorizontal = 11023941;
constexpr uint32_t kTextFlipVertical = 11023942;
constexpr uint32_t kTextFlipBoth = 11023943;
constexpr uint32_t kAATypeTexts[] = {23646, 23647, 23648, 10023649};
constexpr uint32_t kApplyToTexts[] = {9523656, 9523657, 9523658, 11023666};
// The label alignment of the value gadgets: left, inside.
constexpr uint32_t kAlignLeft = 1;

constexpr double kDegreesPerRadian = 57.29577951308232;

// A set pointer is not enough: the requester behind it has to be valid as well before a gadget is
// touched.
bool PositionPanelOpen(const cPositionTool* tool) {
    return tool->panel != nullptr && IsRequesterValid(tool->panel);
}

// Falls back to 1 without a context or with an aspect of zero or less, so the result can be
// divided by, as Turn does.
double PixelAspect(const cPaintContext* ctx) {
    return ctx != nullptr && ctx->pixelAspect > 0 ? ctx->pixelAspect : 1.0;
}

// The placement's linear part, s x M(a): the turn by a with the pixel aspect b, scaled by s.
cPoint2D Turn(double dx, double dy, double s, double a, double b) {
    // The y axis points down, so a positive angle turns counter-clockwise on the canvas: at 90
    // degrees, scale 1 and aspect 1, (10, 0) becomes (0, -10). With aspect 2 it becomes (0, -5),
    // because y is multiplied by b before the turn and divided by it after, which keeps the shape
    // undistorted on pixels that are not square.
    const double c = std::cos(a);
    const double n = std::sin(a);
    return {s * (dx * c + dy * b * n), s * (dy * c - dx * n / b)};
}

cPoint2D SourceCentre(const cPositionTool* tool) {
    return {tool->SourceLeft + tool->SourceWidth / 2.0, tool->SourceTop + tool->SourceHeight / 2.0};
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The bounding box of the mask's non-zero samples; all zero when it has none.
void MaskBounds(const cMask8Block* mask, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    int32_t minX = mask->mWidth;
    int32_t minY = mask->mHeight;
    int32_t maxX = -1;
    int32_t maxY = -1;
    for (int32_t row = 0; row < mask->mHeight; ++row) {
        const uint8_t* samples = mask->Row(row);
        for (int32_t column = 0; column < mask->mWidth; ++column) {
            if (samples[column] != 0) {
                minX = std::min(minX, column);
                maxX = std::max(maxX, column);
                minY = std::min(minY, row);
                // Rows come in rising order, so the latest hit is also the lowest one and needs no
                // comparison.
                maxY = row;
            }
        }
    }
    // maxY is still -1 when no sample was set, and minX and minY then hold the mask's size, which
    // must not get out. The bounds are inclusive, hence the + 1: a single sample at (3, 5) gives
    // the box 3, 5, 1, 1.
    const bool found = maxY >= 0;
    *x = found ? minX : 0;
    *y = found ? minY : 0;
    *width = found ? maxX - minX + 1 : 0;
    *height = found ? maxY - minY + 1 : 0;
}

// The placement's correction when the source centre moves by (dx, dy): the moved centre's image less the move, so
// that the placed pixels stay where they are.
cPoint2D CentreCorrection(const cPositionTool* tool, double dx, double dy, double b) {
    // With M for scale and turn, a point p lands at centre + offset + M(p - centre), so a centre
    // shifted by d asks for an offset changed by Md - d. At 200 % without a turn a shift of 10
    // gives 20 - 10 = 10; at 100 % without a turn it gives 0. Scale and Rotation must already be
    // the ones the placement is to have.
    const cPoint2D turned = Turn(dx, dy, tool->Scale / 100.0, Radians(tool->Rotation), b);
    return {turned.x - dx, turned.y - dy};
}

// An exact comparison works here, because centres are whole or half pixels and both y values get
// the same factor.
bool CentresDiffer(const cPoint2D& a, const cPoint2D& b, double aspect) {
    return a.x != b.x || a.y * aspect != b.y * aspect;
}

// Leaves AAType, ApplyTo, the drawing mode and the measured source box as they are; only the
// placement and the choice of what it moves go back.
int32_t PositionToolResetDefaults(cTool* base) {
    auto* tool = static_cast<cPositionTool*>(base);
    tool->OffsetX = tool->OffsetY = 0;
    tool->Rotation = 0;
    tool->PivotX = tool->PivotY = 0;
    tool->PivotAngle = 0;
    tool->Flip = 0;
    tool->Scale = 100;
    tool->TransformImage = 1;
    tool->TransformStencil = 1;
    ResetStoredPlacement();
    if (PositionPanelOpen(tool)) {
        RefreshPositionFields(tool);
        // The three choices are set one by one to agree with TransformImage and TransformStencil,
        // both 1 by now.
        cAIRequester::SelectGadget(tool->panel, kPositionPanelImageOnly, false);
        cAIRequester::SelectGadget(tool->panel, kPositionPanelStencilOnly, false);
        cAIRequester::SelectGadget(tool->panel, kPositionPanelImageAndStencil, true);
    }
    return 1;
}

void PositionToolFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cPositionTool*>(base);
    // An open panel no longer reaches any tool.
    if (PositionPanelOpen(tool)) {
        cAIRequester::SetUserData(tool->panel, nullptr);
    }
    // Only the tool's own copy is deleted; a selection's display copy belongs to the selection.
    // The name is released while the record that holds it still exists.
    delete tool->placedStencil;
    ReleaseToolDisplayName(tool);
    delete tool;
}

constexpr uint32_t kTextPositionTool = 23920;
// Drawing modes: the placed pixels alone, or the source repeated around them.
constexpr uint32_t kPositionModePlain = 26;
constexpr uint32_t kPositionModeTiled = 27;
constexpr uint32_t kTextPositionPlain = 23911;
constexpr uint32_t kTextPositionTiled = 23941;
constexpr uint32_t kPositionModeEntryColour = 0xff000000;
// Context-change reasons after which the placed stencil stays (redraws, view changes); the high bit marks a notice
// sent before the change.
constexpr uint32_t kContextReasonMask = 0xFFFF;
constexpr uint32_t kContextFrameRefresh = 7;

// The two drawing modes, shared by every position tool: the menu (labels) and the script names, each ended by an empty
// item.
struct cPositionModeList {
    // The menu items keep plain pointers to these strings and action buffers, so the object must
    // stay where it was built; PositionModes holds it in a static for that reason.
    cWString plainLabel;
    cWString tiledLabel;
    cWString plainName{u"plain"};
    cWString tiledName{u"tiled"};
    char plainAction[16] = "Drawing Mode 1";
    char tiledAction[16] = "Drawing Mode 2";
    // Two modes and the end item, which the constructor leaves as it is.
    cAIMenuItem menu[3];
    cAIMenuItem names[3];

    cPositionModeList()
        : plainLabel(GetLocalizedText(kTextPositionPlain)), tiledLabel(GetLocalizedText(kTextPositionTiled)) {
        Set(menu[0], &plainLabel, kPositionModePlain, plainAction);
        Set(menu[1], &tiledLabel, kPositionModeTiled, tiledAction);
        Set(names[0], &plainName, kPositionModePlain, nullptr);
        Set(names[1], &tiledName, kPositionModeTiled, nullptr);
    }
    static void Set(cAIMenuItem& item, cWString* label, uint32_t mode, char* action) {
        item.label = label;
        item.labelColor = kPositionModeEntryColour;
        item.id = int32_t(mode);
        item.actionName = action;
    }
};

// Built on the first call, so the labels are looked up when the first position tool is made and
// stay the same for the later ones.
cPositionModeList& PositionModes() {
    static cPositionModeList modes;
    return modes;
}

cTool* MakePositionTool() {
    return NewPositionTool();
}

// The smoothing type is all that a preset holds; the placement itself is not saved.
int32_t PositionSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cPositionTool*>(base);
    SetConfigFileString(file, section, cWString(u"AAType"), cWString::Format(u"%d", tool->AAType));
    return 1;
}

int32_t PositionLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cPositionTool*>(base);
    // The current type serves as the default text, so a section without the entry changes nothing.
    const cWString text =
        GetConfigFileString(file, section, cWString(u"AAType"), cWString::Format(u"%d", tool->AAType));
    // The range is tested on the double before the cast, so a huge number is never converted. A
    // fraction is cut off: 1.9 gives type 1.
    const double value = text.ToDouble();
    // Only the four known types; anything else keeps the current one.
    if (value >= 0 && value <= kPositionAAAutomatic) {
        tool->AAType = static_cast<int32_t>(value);
    }
    return 1;
}

// Takes over nothing but the kind. The copy starts with no panel and no placed stencil, so the two
// records never own the same mask.
cTool* PositionClone(const cTool* tool) {
    cTool* copy = NewPositionTool();
    if (copy != nullptr) {
        copy->kind = tool->kind;
    }
    return copy;
}

void AfterPlacementChange(cPositionTool* tool) {
    RefreshPositionFields(tool);
    RefreshPositionShape(true);
}

// Index 0 changes the scale, any other index the angle. Neither has an upper limit, and the angle
// is not wrapped: 360 goes on to 361.
void PositionIncrease(cPaintContext* ctx, int32_t index) {
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    if (index != 0) {
        tool->Rotation += 1;
    } else {
        tool->Scale += 1;
    }
    AfterPlacementChange(tool);
}

void PositionDecrease(cPaintContext* ctx, int32_t index) {
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    if (index != 0) {
        tool->Rotation -= 1;
    } else {
        // The floor of 1 % keeps the scale away from zero, where the four corners would fall onto
        // one point, and from negative values, which would turn the block over.
        tool->Scale = std::max(tool->Scale - 1, 1.0);
    }
    AfterPlacementChange(tool);
}

void PositionNudge(cPaintContext* ctx, uint32_t directions, int32_t amount) {
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    // The directions are bits and may be combined; left and right together cancel out, as do up
    // and down.
    double dx = 0;
    double dy = 0;
    if ((directions & kToolNudgeLeft) != 0) {
        dx -= amount;
    }
    if ((directions & kToolNudgeRight) != 0) {
        dx += amount;
    }
    if ((directions & kToolNudgeUp) != 0) {
        dy -= amount;
    }
    if ((directions & kToolNudgeDown) != 0) {
        dy += amount;
    }
    tool->OffsetX += dx;
    tool->OffsetY += dy;
    // The pivot goes along, so the direction from it to the moved centre stays the same and
    // PivotAngle needs no new value.
    tool->PivotX += dx;
    tool->PivotY += dy;
    AfterPlacementChange(tool);
}

void PositionNoComposite(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

// Tells whether a placement touches the mask at all. Ask this before calling PlacedStencil, which
// reads ctx->stencilMask without a null test when there is no usable selection.
bool MovesStencil(const cPositionTool* tool, const cPaintContext* ctx) {
    return ctx->stencilMask != nullptr && ctx->stencilMask->HasSamples() && tool->TransformStencil != 0;
}

// The clip's selection while the stencil is on and something is selected, else null.
cSelectionMask* PlacedSelection(const cPaintContext* ctx) {
    if (ctx->stencilMask == nullptr || ctx->clip == nullptr) {
        return nullptr;
    }
    cSelectionMask* selection = FindSelectionMask(ctx->clip);
    // The selection must have the stencil's size, because the two stand in for each other at the
    // same coordinates. On any mismatch the callers fall back to the stencil itself.
    if (selection == nullptr || selection->mask == nullptr || !selection->mask->HasSamples() ||
        selection->trivial != 0 || selection->mask->mWidth != ctx->stencilMask->mWidth ||
        selection->mask->mHeight != ctx->stencilMask->mHeight) {
        return nullptr;
    }
    return selection;
}

// The mask the placement moves: the clip's selection, or the stencil itself when nothing is selected (the layer
// stencils alone).
const cMask8Block* SourceMask(const cPaintContext* ctx) {
    const cSelectionMask* selection = PlacedSelection(ctx);
    return selection != nullptr ? selection->mask : ctx->stencilMask;
}

// The placed mask: the selection's display copy (so that the outline shows the placed selection), or the tool's own
// copy of the stencil; made from the source mask when missing or of another size; null without memory.
cMask8Block* PlacedStencil(cPositionTool* tool, const cPaintContext* ctx) {
    // This buffer stays with the selection. TakePlacedStencil later reads the same one through
    // displayCopy, and tool->placedStencil plays no part in this case.
    if (cSelectionMask* selection = PlacedSelection(ctx); selection != nullptr) {
        return selection->GetDisplayCopy();
    }
    const cMask8Block* stencil = ctx->stencilMask;
    if (tool->placedStencil != nullptr &&
        (tool->placedStencil->mWidth != stencil->mWidth || tool->placedStencil->mHeight != stencil->mHeight)) {
        delete tool->placedStencil;
        // Set to null at once, since the allocation below can fail and would otherwise leave a
        // pointer to the deleted mask.
        tool->placedStencil = nullptr;
    }
    if (tool->placedStencil == nullptr) {
        auto* mask = new (std::nothrow) cMask8Block(stencil->mWidth, stencil->mHeight, 0);
        // The block can exist without its samples, so both are tested; deleting a null mask is
        // allowed.
        if (mask == nullptr || !mask->HasSamples()) {
            delete mask;
            return nullptr;
        }
        cMask8Block::CopyRectUnclipped(stencil, 0, 0, mask, 0, 0, stencil->mWidth, stencil->mHeight);
        tool->placedStencil = mask;
    }
    // A copy of the right size is returned with whatever the last mapping left in it, so callers
    // map into it again before they use its contents.
    return tool->placedStencil;
}

// The placed mask back in step with the mask it was made from: the tool's copy is freed, the selection's display copy
// shows the selection where it is again.
void FreePlacedStencil(cPositionTool* tool, cPaintContext* ctx) {
    delete tool->placedStencil;
    tool->placedStencil = nullptr;
    // Only a display copy that already exists is refreshed; none is made just to be reset.
    if (cSelectionMask* selection = PlacedSelection(ctx); selection != nullptr && selection->displayCopy != nullptr) {
        cMask8Block::CopyRectTo(selection->mask, 0, 0, selection->displayCopy, 0, 0, selection->mask->mWidth,
                                selection->mask->mHeight);
    }
}

// The placed mask becomes the stencil's: the selection as one undo step (the stencil follows it), or the stencil
// itself when nothing is selected.
void TakePlacedStencil(cPositionTool* tool, cPaintContext* ctx) {
    if (cSelectionMask* selection = PlacedSelection(ctx); selection != nullptr) {
        cMask8Block* placed = selection->displayCopy;
        if (placed == nullptr) {
            return;
        }
        const int32_t w = selection->mask->mWidth;
        const int32_t h = selection->mask->mHeight;
        // The undo step is pushed while the mask still holds the old selection; after the copy
        // there would be nothing left to go back to.
        PushSelectionUndo(selection, 0, 0, w, h, 0);
        cMask8Block::CopyRectTo(placed, 0, 0, selection->mask, 0, 0, w, h);
        selection->MarkChanged(0, 0, w, h);
        // Tested after the copy, because a placement can move the whole selection off the canvas.
        selection->TestEmpty();
        return;
    }
    if (tool->placedStencil != nullptr) {
        cMask8Block::CopyRectUnclipped(tool->placedStencil, 0, 0, ctx->stencilMask, 0, 0, ctx->stencilMask->mWidth,
                                       ctx->stencilMask->mHeight);
    }
}

// The source and destination quadrilaterals of the placement, the destination with the flips applied, and the
// source box in whole pixels.
struct cPlacementQuads {
    cPoint2D source[4];
    cPoint2D destination[4];
    int32_t boxX, boxY, boxWidth, boxHeight;
};

cPlacementQuads PlacementQuads(cPositionTool* tool, cPaintContext* ctx) {
    cPositionTransform t;
    // This can measure the source and thereby change the tool's offsets, so the quadrilaterals are
    // taken from the filled record and not from fields read earlier.
    FillPositionTransform(tool, ctx, &t);
    cPlacementQuads q;
    const double left = t.SourceLeft;
    const double top = t.SourceTop;
    const double right = left + t.SourceWidth;
    const double bottom = top + t.SourceHeight;
    q.source[0] = {left, top};
    q.source[1] = {right, top};
    q.source[2] = {right, bottom};
    q.source[3] = {left, bottom};
    // Source and destination corners correspond by index, clockwise from the top left. A flip
    // shows only in the order of the destination corners, so the mapping needs no flip of its own.
    for (int32_t i = 0; i < 4; ++i) {
        q.destination[i] = t.Corners[i];
    }
    q.boxX = t.SourceLeft;
    q.boxY = t.SourceTop;
    q.boxWidth = t.SourceWidth;
    q.boxHeight = t.SourceHeight;
    return q;
}

constexpr int32_t kTileBothWays = 3;

// The tile mappers take a sample's pixel by truncation toward zero, which would show the wrong repeat's column (row)
// at the seam left of (above) the tile's origin. The placement is affine, so its quadrilateral moves by whole periods
// until every point of the canvas lies at non-negative tile positions; the repeats drawn are the same.
void ShiftToPositiveTiles(cPoint2D (&p)[4], int32_t width, int32_t height) {
    // across and down are one repeat's edges. A canvas point is p[0] + u * across + v * down, and
    // u and v follow from Cramer's rule with the determinant det.
    const cPoint2D across{p[1].x - p[0].x, p[1].y - p[0].y};
    const cPoint2D down{p[3].x - p[0].x, p[3].y - p[0].y};
    const double det = across.x * down.y - across.y * down.x;
    // A quadrilateral collapsed to a line or a point has no inverse, so it is left where it is.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) {
        return;
    }
    double leastU = 0;
    double leastV = 0;
    const cPoint2D canvas[4] = {{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}};
    // u and v are linear over the canvas, so their least values lie at its corners. Starting from
    // 0 means that a canvas already at non-negative positions causes no shift.
    for (const cPoint2D& c : canvas) {
        const double dx = c.x - p[0].x;
        const double dy = c.y - p[0].y;
        leastU = std::min(leastU, (dx * down.y - dy * down.x) / det);
        leastV = std::min(leastV, (across.x * dy - across.y * dx) / det);
    }
    // Rounded up to whole repeats, so that the pattern stays in place. With a tile 40 wide and its
    // left edge at 100, column 0 has u = -2.5; k is 3, the edge moves to -20 and column 0 gets u =
    // 0.5.
    const double k = std::ceil(-leastU);
    const double m = std::ceil(-leastV);
    for (cPoint2D& corner : p) {
        corner.x -= k * across.x + m * down.x;
        corner.y -= k * across.y + m * down.y;
    }
}

bool HasBox(const cPlacementQuads& q) {
    return q.boxWidth > 0 && q.boxHeight > 0;
}

// Plain: the destination cleared, the source box mapped onto the placed quadrilateral, sampled at the quality aa (0
// nearest point, 1 mip-map, 2 Blackman mip-map). Tiled: the source box repeated both ways through the placement over
// the whole destination, which is not cleared first.
void MapImage(const cPlacementQuads& q, const cRGBABlock* source, cRGBABlock* destination, int32_t aa, bool tiled) {
    const cPoint2D* p = q.destination;
    if (tiled) {
        // An empty selection gives a box of zero size, which cannot be repeated.
        if (!HasBox(q)) {
            return;
        }
        cRGBABlock tile(q.boxWidth, q.boxHeight);
        if (!tile.HasPixels()) {
            return;
        }
        source->CopyRectTo(q.boxX, q.boxY, &tile, 0, 0, q.boxWidth, q.boxHeight);
        // A copy, since the shift alters the corners and q is used again for the mask or the
        // image.
        cPoint2D t[4] = {p[0], p[1], p[2], p[3]};
        ShiftToPositiveTiles(t, destination->mWidth, destination->mHeight);
        // No call on the mapper follows; the object does its drawing by being created.
        nImage8::cPerspectiveWrappingPixelTile mapper(&tile, destination, t[0], t[1], t[2], t[3], aa, 0, kBlendCopy, 256,
                                                      kTileBothWays);
        return;
    }
    nRender8::RenderPosition(source, destination, q.source, p, false, 0, aa);
}

// Works like MapImage on single-byte samples. The same corners and shift apply to both, so the
// repeated mask stays in register with the repeated image.
void MapMask(const cPlacementQuads& q, const cMask8Block* source, cMask8Block* destination, int32_t aa, bool tiled) {
    const cPoint2D* p = q.destination;
    if (tiled) {
        if (!HasBox(q)) {
            return;
        }
        cMask8Block tile(q.boxWidth, q.boxHeight, 0);
        if (!tile.HasSamples()) {
            return;
        }
        cMask8Block::CopyRectTo(source, q.boxX, q.boxY, &tile, 0, 0, q.boxWidth, q.boxHeight);
        cPoint2D t[4] = {p[0], p[1], p[2], p[3]};
        ShiftToPositiveTiles(t, destination->mWidth, destination->mHeight);
        nImage8::cPerspectiveWrappingByteTile mapper(&tile, destination, t[0], t[1], t[2], t[3], aa, 0);
        return;
    }
    nRender8::RenderPositionMask(source, destination, q.source, p, false, 0, aa);
}

// The selected pixels placed, over the pixels outside the selection where they were: the mapped image scaled by the
// placed mask, composed over the backup scaled by the unselected part of the source mask. Premultiplied. The plain
// mapping is the selection transform's, sampled at the quality aa; the tiled one repeats the source box.
void MapImageAndMask(cPositionTool* tool, cPaintContext* ctx, const cPlacementQuads& q, int32_t aa, bool tiled) {
    cMask8Block* placed = PlacedStencil(tool, ctx);
    const cMask8Block* selected = SourceMask(ctx);
    // Without a placed mask the live image is left untouched.
    if (placed == nullptr) {
        return;
    }
    if (!tiled) {
        nRender8::RenderPositionSelection(selected, placed, ctx->backupImage, ctx->currentImage, q.source,
                                          q.destination, true, false, 0, aa);
        return;
    }
    // The mask goes first and the image second, as the last step needs both. A pixel that was
    // selected and is not covered by the placed mask ends up empty; one that was neither keeps its
    // backup value.
    MapMask(q, selected, placed, aa, tiled);
    MapImage(q, ctx->backupImage, ctx->currentImage, aa, tiled);
    LayPlacedSelectionOver(*ctx->backupImage, *selected, *placed, *ctx->currentImage);
}

// Both images must have one size, because the preview copies the whole backup over the live image
// at the same coordinates.
bool CanMap(const cPaintContext* ctx) {
    return ctx != nullptr && ctx->currentImage != nullptr && ctx->backupImage != nullptr &&
           ctx->currentImage->mWidth == ctx->backupImage->mWidth &&
           ctx->currentImage->mHeight == ctx->backupImage->mHeight;
}

// The live preview: the placement mapped into the live image, shown, and the live image restored from the backup.
void PositionPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t final) {
    (void)sample;
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr || !CanMap(ctx)) {
        return;
    }
    LockTools();
    // While the placement is still changing, the cheap nearest-point sampling is used; a final
    // preview gets the same quality as the commit.
    const int32_t aa = final != 0 ? ResolvePositionAAType(tool) : 0;
    const bool tiled = tool->drawingMode == kPositionModeTiled;
    const cPlacementQuads q = PlacementQuads(tool, ctx);
    bool mapped = false;
    // If no placed mask can be made, the next branch previews the whole layer without a mask,
    // provided the image is to move.
    if (MovesStencil(tool, ctx) && PlacedStencil(tool, ctx) != nullptr) {
        if (tool->TransformImage != 0) {
            MapImageAndMask(tool, ctx, q, aa, tiled);
            mapped = true;
        } else {
            // Only the selection moves here. The live image is not written, so mapped stays false
            // and nothing has to be restored.
            MapMask(q, SourceMask(ctx), PlacedStencil(tool, ctx), aa, tiled);
        }
        // The outline follows the placed selection.
        ctx->RequestRedraw();
    } else if (tool->TransformImage != 0) {
        MapImage(q, ctx->backupImage, ctx->currentImage, aa, tiled);
        mapped = true;
    }
    // The feedback has to go out before the restore below; afterwards the live image holds the
    // unplaced layer again.
    ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
    if (mapped) {
        ctx->backupImage->CopyRectTo(0, 0, ctx->currentImage, 0, 0, ctx->width, ctx->height);
    }
    UnlockTools();
}

// Makes the placed mask ahead of the first dab. The result can be ignored, because PositionDab
// asks for the mask again and copes with null.
void PositionBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t type) {
    (void)sample;
    (void)type;
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool != nullptr && MovesStencil(tool, ctx)) {
        PlacedStencil(tool, ctx);
    }
}

void PositionDab(cPaintContext* ctx, const cPenEvent& sample, int32_t type) {
    (void)sample;
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr || !CanMap(ctx)) {
        return;
    }
    // A commit uses the resolved quality in every case, unlike a preview that is not final.
    const int32_t aa = ResolvePositionAAType(tool);
    const bool tiled = tool->drawingMode == kPositionModeTiled;
    const bool stencil = MovesStencil(tool, ctx) && PlacedStencil(tool, ctx) != nullptr;
    const cPlacementQuads q = PlacementQuads(tool, ctx);
    // The image pass reads the selection where it was and leaves it there. It therefore has to run
    // before the stencil pass, which moves the selection and would make the image pass pick up
    // other pixels.
    if (type == kPositionPassImage && stencil && tool->TransformImage != 0) {
        MapImageAndMask(tool, ctx, q, aa, tiled);
    } else if (type == kPositionPassImage && tool->TransformImage != 0) {
        MapImage(q, ctx->backupImage, ctx->currentImage, aa, tiled);
    } else if (type == kPositionPassStencil && stencil) {
        MapMask(q, SourceMask(ctx), PlacedStencil(tool, ctx), aa, tiled);
        TakePlacedStencil(tool, ctx);
    }
    // The placement may empty or fill pixels anywhere, so the whole canvas counts as changed.
    ctx->AddDirtyRect(0, 0, ctx->width, ctx->height);
}

void PositionEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t type) {
    (void)sample;
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    if (type == kPositionPassStencil && MovesStencil(tool, ctx)) {
        ctx->RequestRedraw();
    }
    // The placement is spent after either pass, the stencil pass included. A caller that wants
    // both passes must set it again before the second.
    tool->OffsetX = tool->OffsetY = 0;
    tool->Flip = 0;
    tool->Rotation = 0;
    tool->PivotX = tool->PivotY = 0;
    tool->PivotAngle = 0;
    tool->Scale = 100;
    RefreshPositionFields(tool);
    // Only the image pass has changed layer pixels, so only that one is flushed and committed.
    if (type == kPositionPassImage && tool->TransformImage != 0) {
        ctx->FlushDirtyRect();
        CommitMainDirtyRegion(ctx);
    }
    // The pixels have moved, so the old box no longer fits them. SourceWidth keeps its value, and
    // the correction made by the next measure is zero at the identity.
    tool->SourceValid = 0;
}

void PositionContextChanged(cPaintContext* ctx, uint32_t reason) {
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    // The box is measured again after any reason, even those that return early below.
    tool->SourceValid = 0;
    ctx->RequestRedraw();
    // A notice sent ahead of a change is treated like the change itself: 0x80000002 and 2 both
    // give 2.
    const uint32_t plain = reason & kContextReasonMask;
    if (plain == 1 || plain == 2 || plain == 3 || plain == 5 || plain == 16) {
        return;
    }
    if (plain == kContextFrameRefresh) {
        RefreshPositionShape(false);
        RefreshPositionFields(tool);
    }
    CommitMainDirtyRegion(ctx);
    // The second test catches a copy left over from a stencil that has since been switched off; it
    // is still freed.
    if (MovesStencil(tool, ctx) || tool->placedStencil != nullptr) {
        FreePlacedStencil(tool, ctx);
        ctx->RequestRedraw();
    }
}

} // namespace

// Returns null without memory; otherwise the caller owns the record and gives it back through its
// Free hook. InitToolBase runs before the hooks are set, so that it cannot overwrite them.
cTool* NewPositionTool() {
    auto* tool = new (std::nothrow) cPositionTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->Free = PositionToolFree;
    tool->ResetDefaults = PositionToolResetDefaults;
    tool->SavePreset = PositionSavePreset;
    tool->LoadPreset = PositionLoadPreset;
    tool->Clone = PositionClone;
    tool->IncreaseParameter = PositionIncrease;
    tool->DecreaseParameter = PositionDecrease;
    tool->CompositeRegion = PositionNoComposite;
    tool->Hover = PositionPreview;
    tool->BeginStroke = PositionBeginStroke;
    tool->Dab = PositionDab;
    tool->EndStroke = PositionEndStroke;
    tool->ContextChanged = PositionContextChanged;
    tool->Nudge = PositionNudge;
    tool->BuildPanel = BuildPositionPanel;
    cPositionModeList& modes = PositionModes();
    tool->modeList = modes.menu;
    tool->modeList2 = modes.names;
    tool->drawingMode = kPositionModePlain;
    SetToolDisplayName(tool, GetLocalizedText(kTextPositionTool));
    tool->placedStencil = nullptr;
    tool->panel = nullptr;
    tool->TransformImage = 1;
    tool->TransformStencil = 1;
    tool->AAType = kPositionAAAutomatic;
    tool->ApplyTo = kPositionApplyCurrentLayer;
    // SourceWidth starts at 0, by which MeasurePositionSource knows a first measure. The scale
    // needs a value of its own, since 0 would shrink the layer to a point.
    tool->SourceValid = 0;
    tool->Scale = 100;
    return tool;
}

void RegisterPositionTool() {
    RegisterToolFactory(kToolKindPosition, MakePositionTool);
}

int32_t ResolvePositionAAType(const cPositionTool* tool) {
    if (tool->AAType != kPositionAAAutomatic) {
        return tool->AAType;
    }
    // The tolerance is the single-precision 1e-5.
    constexpr double kTolerance = 9.999999747378752e-6;
    // The scale decides first, so a reduced layer gets type 1 at any angle. The offset plays no
    // part: a move by half a pixel at 100 % still gives 0.
    if (tool->Scale < 100 - kTolerance) {
        return 1;
    }
    if (tool->Scale > 100 + kTolerance) {
        return 2;
    }
    // A quarter turn at 100 % sets pixels onto pixels, so nearest-point sampling has nothing to
    // smooth. An angle of 90.000005 still counts as 90, while 91 goes on to type 2.
    for (const double quarter : {0.0, 90.0, -90.0, 180.0, -180.0, 270.0, -270.0}) {
        if (std::fabs(tool->Rotation - quarter) <= kTolerance) {
            return 0;
        }
    }
    return 2;
}

// Compares exactly, which works because a new tool, a reset and EndStroke store exactly these
// values. A shifted pivot alone already makes it false, although no pixel would move.
bool IsPositionIdentity(const cPositionTool* tool) {
    return tool->Flip == 0 && tool->OffsetX == 0 && tool->OffsetY == 0 && tool->Rotation == 0 && tool->PivotX == 0 &&
           tool->PivotY == 0 && tool->PivotAngle == 0 && tool->Scale == 100;
}

// The Free pointer serves as the type mark that makes the cast valid. A record whose Free is
// replaced would be ignored by its own hooks.
cPositionTool* ContextPositionTool(cPaintContext* ctx) {
    // Only records made here carry this Free.
    if (ctx == nullptr || ctx->tool == nullptr || ctx->tool->Free != PositionToolFree) {
        return nullptr;
    }
    return static_cast<cPositionTool*>(ctx->tool);
}

void MeasurePositionSource(cPositionTool* tool, cPaintContext* ctx) {
    // The box is kept until SourceValid is cleared, so repeated calls during one placement are
    // cheap and leave the offsets alone.
    if (tool->SourceValid != 0) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // With a stencil the selection's box counts even if it is empty. Otherwise it is the box of
    // the layer's pixels, and the whole canvas when there is no image or no box can be had.
    if (ctx->stencilMask != nullptr && tool->TransformStencil != 0) {
        MaskBounds(SourceMask(ctx), &x, &y, &width, &height);
    } else if (ctx->currentImage == nullptr || !ctx->currentImage->GetBoundingBox(&x, &y, &width, &height)) {
        x = 0;
        y = 0;
        width = ctx->width;
        height = ctx->height;
    }
    const double b = PixelAspect(ctx);
    const cPoint2D oldCentre = SourceCentre(tool);
    const cPoint2D newCentre{x + width / 2.0, y + height / 2.0};
    // An earlier box exists, so a new centre must not move what is already placed. At 200 %, a box
    // growing from 100..140 to 100..160 moves its centre from 120 to 130; OffsetX rises by 10 and
    // the left edge stays at 80.
    if (tool->SourceWidth != 0) {
        if (CentresDiffer(oldCentre, newCentre, b)) {
            const cPoint2D c = CentreCorrection(tool, newCentre.x - oldCentre.x, newCentre.y - oldCentre.y, b);
            tool->OffsetX += c.x;
            tool->OffsetY += c.y;
            tool->PivotX += c.x;
            tool->PivotY += c.y;
            RefreshPositionFields(tool);
        }
    } else {
        // On a first measure the offset is dropped and the pivot keeps its distance from the moved
        // centre: offset 7 and pivot 10 become 0 and 3.
        tool->PivotX -= tool->OffsetX;
        tool->PivotY -= tool->OffsetY;
        tool->OffsetX = 0;
        tool->OffsetY = 0;
    }
    tool->SourceLeft = x;
    tool->SourceTop = y;
    tool->SourceWidth = width;
    tool->SourceHeight = height;
    tool->SourceValid = 1;
}

void FillPositionTransform(cPositionTool* tool, cPaintContext* ctx, cPositionTransform* transform) {
    // Must come first, as it can change the offsets and the pivot that are copied below.
    MeasurePositionSource(tool, ctx);
    transform->SourceLeft = tool->SourceLeft;
    transform->SourceTop = tool->SourceTop;
    transform->SourceWidth = tool->SourceWidth;
    transform->SourceHeight = tool->SourceHeight;
    transform->Flip = tool->Flip;
    transform->OffsetX = tool->OffsetX;
    transform->OffsetY = tool->OffsetY;
    transform->Rotation = tool->Rotation;
    transform->Scale = tool->Scale;
    transform->PivotX = tool->PivotX;
    transform->PivotY = tool->PivotY;
    transform->PivotAngle = tool->PivotAngle;

    const double b = PixelAspect(ctx);
    const double s = tool->Scale / 100.0;
    const double a = Radians(tool->Rotation);
    const cPoint2D centre = SourceCentre(tool);
    const double left = tool->SourceLeft;
    const double top = tool->SourceTop;
    const double right = left + tool->SourceWidth;
    const double bottom = top + tool->SourceHeight;
    const cPoint2D source[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int32_t i = 0; i < 4; ++i) {
        // The corners are turned and scaled about the source centre and then moved. A box of 40 by
        // 20 at (100, 50), turned by 90 degrees, has its top left corner at (-20, -10) from the
        // centre, which lands at (110, 80).
        const cPoint2D turned = Turn(source[i].x - centre.x, source[i].y - centre.y, s, a, b);
        transform->Corners[i] = {centre.x + tool->OffsetX + turned.x, centre.y + tool->OffsetY + turned.y};
    }
    cPoint2D* corners = transform->Corners;
    // Swapping the destination corners mirrors the content within the placed shape, whatever its
    // angle. With both flips corner 0 takes the place of corner 2, which equals a half turn.
    if ((tool->Flip & kPositionFlipHorizontal) != 0) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[3], corners[2]);
    }
    if ((tool->Flip & kPositionFlipVertical) != 0) {
        std::swap(corners[0], corners[3]);
        std::swap(corners[1], corners[2]);
    }
    // PivotX and PivotY count from the source centre; this point is the pivot on the canvas.
    transform->PivotPoint = {centre.x + tool->PivotX, centre.y + tool->PivotY};
    transform->TransformImage = tool->TransformImage;
    transform->TransformStencil = tool->TransformStencil;
    transform->ToColourGroup = tool->ApplyTo == kPositionApplyColourGroup ? 1 : 0;
    transform->ToAllLayers = tool->ApplyTo == kPositionApplyAllLayers ? 1 : 0;
    transform->ToSelectedLayers = tool->ApplyTo == kPositionApplySelectedLayers ? 1 : 0;
    transform->AAType = tool->AAType;
    // Starts at 0, so that a caller who edits one value can mark just that one before handing the
    // record back.
    transform->ChangedParts = 0;
}

void ApplyPositionTransform(cPositionTool* tool, cPaintContext* ctx, cPositionTransform* transform, bool remeasure) {
    const cPositionTransform& t = *transform;
    if (remeasure) {
        tool->SourceValid = 0;
        MeasurePositionSource(tool, ctx);
        // Scale and angle go into the tool before the correction is worked out, because
        // CentreCorrection reads them from there.
        tool->Rotation = t.Rotation;
        tool->Scale = t.Scale;
        tool->PivotAngle = t.PivotAngle;
        tool->Flip = t.Flip;
        const double b = PixelAspect(ctx);
        const cPoint2D toolCentre = SourceCentre(tool);
        const cPoint2D recordCentre{t.SourceLeft + t.SourceWidth / 2.0, t.SourceTop + t.SourceHeight / 2.0};
        if (CentresDiffer(toolCentre, recordCentre, b)) {
            // The record's offsets were made for another source centre. They are corrected as in
            // MeasurePositionSource, so the placed pixels land where the record meant them.
            const cPoint2D c = CentreCorrection(tool, toolCentre.x - recordCentre.x, toolCentre.y - recordCentre.y, b);
            tool->OffsetX = t.OffsetX + c.x;
            tool->OffsetY = t.OffsetY + c.y;
            tool->PivotX = t.PivotX + c.x;
            tool->PivotY = t.PivotY + c.y;
        } else {
            tool->OffsetX = t.OffsetX;
            tool->OffsetY = t.OffsetY;
        }
    } else if ((t.ChangedParts & kPositionChangedOffset) != 0) {
        // The pivot takes the same step as the offset, so the old offset has to be read before it
        // is replaced: going from 7 to 0 takes a pivot of 10 to 3.
        tool->PivotX += t.OffsetX - tool->OffsetX;
        tool->PivotY += t.OffsetY - tool->OffsetY;
        tool->OffsetX = t.OffsetX;
        tool->OffsetY = t.OffsetY;
    } else if ((t.ChangedParts & kPositionChangedPivot) != 0) {
        SetPositionPivot(tool, ctx, t.PivotX, t.PivotY);
    } else if ((t.ChangedParts & kPositionChangedPivotAngle) != 0) {
        SetPositionPivotAngle(tool, ctx, t.PivotAngle);
    } else {
        tool->OffsetX = t.OffsetX;
        tool->OffsetY = t.OffsetY;
        tool->Scale = t.Scale;
        tool->Rotation = t.Rotation;
        tool->PivotX = t.PivotX;
        tool->PivotY = t.PivotY;
        tool->PivotAngle = t.PivotAngle;
        tool->Flip = t.Flip;
    }
    // Cleared in the caller's record, so that handing it in again does not repeat a partial
    // change.
    transform->ChangedParts = 0;
    RefreshPositionFields(tool);
}

namespace {

// Fills a record from the tool, lets the change set one value and its change bit, and hands the record back.
template <typename tChange> void ResetPositionPart(cPaintContext* ctx, tChange change) {
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cPositionTransform t;
    FillPositionTransform(tool, ctx, &t);
    change(t);
    // No new measure is needed, as the record was filled from this very tool a moment ago.
    ApplyPositionTransform(tool, ctx, &t, false);
}

} // namespace

void ResetPositionOffset(cPaintContext* ctx) {
    ResetPositionPart(ctx, [](cPositionTransform& t) {
        t.OffsetX = t.OffsetY = 0;
        t.ChangedParts = kPositionChangedOffset;
    });
}

// Swings the layer back around its pivot to angle 0, so the offset and the rotation change as
// well.
void ResetPositionOrbit(cPaintContext* ctx) {
    ResetPositionPart(ctx, [](cPositionTransform& t) {
        t.PivotAngle = 0;
        t.ChangedParts = kPositionChangedPivotAngle;
    });
}

// Puts the pivot onto the source centre, not onto the moved one, and works out its angle afresh.
// The placed pixels stay where they are.
void ResetPositionPivot(cPaintContext* ctx) {
    ResetPositionPart(ctx, [](cPositionTransform& t) {
        t.PivotX = t.PivotY = 0;
        t.ChangedParts = kPositionChangedPivot;
    });
}

// Turns the layer back about its own centre; offset, pivot and pivot angle are copied back
// unchanged.
void ResetPositionRotation(cPaintContext* ctx) {
    ResetPositionPart(ctx, [](cPositionTransform& t) {
        t.Rotation = 0;
        t.ChangedParts = kPositionChangedAngle;
    });
}

void ResetPositionScale(cPaintContext* ctx) {
    ResetPositionPart(ctx, [](cPositionTransform& t) {
        t.Scale = 100;
        t.ChangedParts = kPositionChangedScale;
    });
}

double PositionAngleOfDirection(double dx, double dy) {
    // No direction can be told from a vector this short, and the division by its length below
    // would fail for zero.
    if (std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10) {
        return 0;
    }
    const double length = std::sqrt(dx * dx + dy * dy);
    // The y is negated because the canvas counts downwards: (0, -5) gives 90 degrees and (0, 5)
    // gives -90, the same sense as in Turn.
    double angle = std::atan2(-(dy / length), dx / length) * kDegreesPerRadian;
    while (angle > 359.99) {
        angle -= 360;
    }
    while (angle < -359.99) {
        angle += 360;
    }
    return angle;
}

void SetPositionPivot(cPositionTool* tool, cPaintContext* ctx, double x, double y) {
    // The angle is the direction from the pivot to the moved centre, with y brought to square
    // units first. With no offset and the pivot at (0, 10) it is 90. The placement itself does not
    // change.
    tool->PivotAngle = PositionAngleOfDirection(tool->OffsetX - x, (tool->OffsetY - y) * PixelAspect(ctx));
    tool->PivotX = x;
    tool->PivotY = y;
}

void SetPositionPivotAngle(cPositionTool* tool, cPaintContext* ctx, double angle) {
    MeasurePositionSource(tool, ctx);
    const double b = PixelAspect(ctx);
    const double s = tool->Scale / 100.0;
    const double a = Radians(tool->Rotation);
    const double halfWidth = tool->SourceWidth / 2.0;
    const double halfHeight = tool->SourceHeight / 2.0;
    const cPoint2D source[4] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    // The layer is turned by the difference to the stored angle, so PivotAngle may only be
    // overwritten at the end.
    const double delta = Radians(angle - tool->PivotAngle);
    const double c = std::cos(delta);
    const double n = std::sin(delta);
    cPoint2D turned[4];
    cPoint2D sum;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D placed = Turn(source[i].x, source[i].y, s, a, b);
        const double qx = tool->OffsetX + placed.x - tool->PivotX;
        const double qy = tool->OffsetY + placed.y - tool->PivotY;
        // The same turn as in Turn, without scale and about the pivot instead of the source
        // centre. With offset (10, 0), pivot (0, 0) and a difference of 90 degrees the centre goes
        // to (0, -10).
        turned[i] = {tool->PivotX + c * qx + b * n * qy, tool->PivotY - n * qx / b + c * qy};
        sum.x += turned[i].x;
        sum.y += turned[i].y;
    }
    // The corners were taken relative to the source centre, so their mean is the new offset.
    tool->OffsetX = sum.x / 4;
    tool->OffsetY = sum.y / 4;
    // Corners 1 and 2 bound the unflipped right edge, and the direction from the centre to its
    // middle is the new rotation. Read back this way the angle is also wrapped: 350 turned on by
    // 20 gives 10, not 370.
    const double edgeX = (turned[1].x + turned[2].x) / 2;
    const double edgeY = (turned[1].y + turned[2].y) / 2;
    tool->Rotation = PositionAngleOfDirection(edgeX - tool->OffsetX, (edgeY - tool->OffsetY) * b);
    tool->PivotAngle = angle;
}

uint32_t PositionFlipText(int32_t flip) {
    // Both flips are tested first, since either of the single tests below would match them too.
    if (flip == (kPositionFlipHorizontal | kPositionFlipVertical)) {
        return kTextFlipBoth;
    }
    if ((flip & kPositionFlipHorizontal) != 0) {
        return kTextFlipHorizontal;
    }
    if ((flip & kPositionFlipVertical) != 0) {
        return kTextFlipVertical;
    }
    return kTextFlipNone;
}

// Returns 0 outside the table, which ShowAATypeChoice takes as no text and leaves the label alone.
uint32_t PositionAATypeText(int32_t value) {
    return value >= 0 && value < 4 ? kAATypeTexts[value] : 0;
}

uint32_t PositionApplyToText(int32_t value) {
    return value >= 0 && value < 4 ? kApplyToTexts[value] : 0;
}

// Does nothing without an open panel, so tool code can call it after a change without asking
// first. The fields show two decimals while the tool keeps the full value: 33.333 appears as
// 33.33.
void RefreshPositionFields(cPositionTool* tool) {
    if (!PositionPanelOpen(tool)) {
        return;
    }
    cAIRequester* panel = tool->panel;
    const struct {
        int32_t gadget;
        double value;
    } fields[] = {
        {kPositionPanelOffsetX, tool->OffsetX},       {kPositionPanelOffsetY, tool->OffsetY},
        {kPositionPanelScale, tool->Scale},           {kPositionPanelRotation, tool->Rotation},
        {kPositionPanelPivotX, tool->PivotX},         {kPositionPanelPivotY, tool->PivotY},
        {kPositionPanelPivotAngle, tool->PivotAngle},
    };
    for (const auto& field : fields) {
        cAIRequester::SetStringGadgetText(panel, field.gadget, cWString::Format(u"%.2f", field.value));
    }
    panel->SetGadgetLabel(kPositionPanelFlip, GetLocalizedText(PositionFlipText(tool->Flip)));
}

// Changes the label only; the tool's AAType has to be set by the caller.
void ShowAATypeChoice(cAIRequester* panel, int32_t value) {
    if (const uint32_t text = PositionAATypeText(value); text != 0 && panel != nullptr) {
        panel->SetGadgetLabelAlign(kPositionPanelAAType, kAlignLeft, GetLocalizedText(text));
    }
}

// Like ShowAATypeChoice, this leaves the tool's ApplyTo alone, and an unknown value or a null
// panel has no effect.
void ShowApplyToChoice(cAIRequester* panel, int32_t value) {
    if (const uint32_t text = PositionApplyToText(value); text != 0 && panel != nullptr) {
        panel->SetGadgetLabelAlign(kPositionPanelApplyTo, kAlignLeft, GetLocalizedText(text));
    }
}
