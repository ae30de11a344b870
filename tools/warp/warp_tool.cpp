/*
 * Maps a source rectangle of the image onto four free corners by a projective transform, for an
 * image, its selection or both. The rectangle is measured on demand and cached under sourceValid;
 * the corners express the warp relative to it, so both must stay in step. Preview and apply read
 * backupImage, the clean copy, and write currentImage, so repeated previews do not add up. The
 * preview then puts the clean copy back, while the apply ends by committing the result, resetting
 * the corners and marking the rectangle for a new measurement. The functions at the end exchange,
 * analyse and reorder the corners.
 */
#include "tools/warp/warp_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/quad_mapping.h"
#include "image/rgba_block.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextWarpTool = 9581136;
constexpr uint32_t kTextWarpModeInside = 23911;
constexpr uint32_t kTextWarpModeTiled = 23941;
constexpr uint32_t kWarpModeEntryColour = 0xff000000;
// The source-width-to-pixels opacity of a plain copy.
constexpr int32_t kWarpFullOpacity = 256;
constexpr int32_t kWarpAllRows = 0;
constexpr int32_t kWarpTileBothWays = 3;

// The two drawing modes, shared by every warp tool.
struct cWarpModeList {
    cWString insideLabel;
    cWString tiledLabel;
    cWString insideName{u"inside"};
    cWString tiledName{u"tiled"};
    char action[16] = "Drawing Mode 1";
    cAIMenuItem menu[3];
    cAIMenuItem names[3];

    // The menu entries hold pointers to the labels and the action text inside this same object, so
    // it must not be copied or moved once built. The loop fills two of the three entries in each
    // array; the third keeps its default values.
    cWarpModeList() : insideLabel(GetLocalizedText(kTextWarpModeInside)), tiledLabel(GetLocalizedText(kTextWarpModeTiled)) {
        cWString* labels[2] = {&insideLabel, &tiledLabel};
        cWString* scriptNames[2] = {&insideName, &tiledName};
        const uint32_t codes[2] = {kWarpModeInside, kWarpModeTiled};
        for (int32_t i = 0; i < 2; ++i) {
            menu[i].label = labels[i];
            menu[i].labelColor = kWarpModeEntryColour;
            menu[i].id = int32_t(codes[i]);
            menu[i].actionName = action;
            names[i].label = scriptNames[i];
            names[i].labelColor = kWarpModeEntryColour;
            names[i].id = int32_t(codes[i]);
        }
    }
};

// Built on the first call, so the localised labels are read once, then. The tools keep pointers
// into this list without owning it, which works because a static object outlives them.
cWarpModeList& WarpModes() {
    static cWarpModeList modes;
    return modes;
}

// A null context gives null here, so callers that return on a null tool may use ctx afterwards
// without a check of its own.
cWarpTool* WarpOf(cPaintContext* ctx) {
    return ctx != nullptr ? AsWarpTool(ctx->tool) : nullptr;
}

// Gates every render: without a strictly convex quadrilateral the renderers refuse to run, and
// SetWarpSource drops the present transform instead of mapping through it.
bool CornersConvex(const cWarpToolParams& p) {
    return IsConvexQuad(p.corners[0], p.corners[1], p.corners[2], p.corners[3]);
}

// The bounding box of the pixels that are not zero; false when every pixel is zero.
bool NonZeroBounds(const cRGBABlock* image, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    if (image == nullptr || !image->HasPixels()) {
        return false;
    }
    int32_t left = image->Width();
    int32_t right = -1;
    int32_t top = -1;
    int32_t bottom = -1;
    for (int32_t row = 0; row < image->Height(); ++row) {
        const cRGBAPixel* pixels = image->Row(row);
        for (int32_t column = 0; column < image->Width(); ++column) {
            const cRGBAPixel& p = pixels[column];
            // A pixel with zero alpha but some colour left still counts, so the box can be larger
            // than what is visible.
            if (p.a != 0 || p.r != 0 || p.g != 0 || p.b != 0) {
                left = std::min(left, column);
                right = std::max(right, column);
                if (top < 0) {
                    top = row;
                }
                bottom = row;
            }
        }
    }
    // No column was ever recorded, so the image is all zero and the output arguments stay as the
    // caller set them.
    if (right < 0) {
        return false;
    }
    x = left;
    y = top;
    // Both ends are inclusive, hence the + 1: non-zero pixels in columns 3 to 7 and rows 2 to 5
    // give x 3, y 2, width 5, height 4.
    width = right - left + 1;
    height = bottom - top + 1;
    return true;
}

// The clip's selection while the stencil is on and something is selected, else null.
cSelectionMask* ActiveSelection(const cPaintContext* ctx) {
    if (ctx == nullptr || ctx->stencilMask == nullptr || ctx->clip == nullptr) {
        return nullptr;
    }
    cSelectionMask* selection = FindSelectionMask(ctx->clip);
    if (selection == nullptr || selection->mask == nullptr || !selection->mask->HasSamples() ||
        selection->trivial != 0) {
        return nullptr;
    }
    return selection;
}

// The selection the warp carries along: the active selection while the tool transforms the selection.
cSelectionMask* WarpedSelection(const cWarpTool* tool, const cPaintContext* ctx) {
    return tool->params.transformSelection != 0 ? ActiveSelection(ctx) : nullptr;
}

// The display copy back in step with the selection: the outline shows the selection where it is.
void ShowSelectionWhereItIs(cSelectionMask* selection) {
    if (cMask8Block* copy = selection->GetDisplayCopy(); copy != nullptr) {
        cMask8Block::CopyRectTo(selection->mask, 0, 0, copy, 0, 0, selection->mask->mWidth, selection->mask->mHeight);
    }
}

// The warped selection (the display copy) becomes the selection, as one undo step.
void TakeWarpedSelection(cSelectionMask* selection) {
    cMask8Block* warped = selection->displayCopy;
    if (warped == nullptr) {
        return;
    }
    const int32_t w = selection->mask->mWidth;
    const int32_t h = selection->mask->mHeight;
    // The undo step has to come before the copy, while the mask still holds the selection as it
    // was before the warp.
    PushSelectionUndo(selection, 0, 0, w, h, 0);
    cMask8Block::CopyRectTo(warped, 0, 0, selection->mask, 0, 0, w, h);
    selection->MarkChanged(0, 0, w, h);
    // The warp can carry the selection partly or wholly off the clip, so emptiness is tested again
    // once the new samples are in place.
    selection->TestEmpty();
}

void WarpFree(cTool* tool, int32_t flags) {
    (void)flags;
    // An open panel no longer reaches the tool.
    auto* warp = static_cast<cWarpTool*>(tool);
    if (warp->params.panel != nullptr && IsRequesterValid(warp->params.panel)) {
        cAIRequester::SetUserData(warp->params.panel, nullptr);
    }
    warp->params.panel = nullptr;
    ReleaseToolDisplayName(tool);
    delete static_cast<cWarpTool*>(tool);
}

// AAType is the one setting a preset holds; the corners, the source rectangle and the image and
// selection choice are not written.
int32_t WarpSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cWarpTool*>(base);
    SetConfigFileString(file, section, cWString(u"AAType"), cWString::Format(u"%d", tool->params.AAType));
    return 1;
}

int32_t WarpLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cWarpTool*>(base);
    // The present value goes in as the default text, so a section without the entry is meant to
    // leave the quality as it is.
    const cWString text =
        GetConfigFileString(file, section, cWString(u"AAType"), cWString::Format(u"%d", tool->params.AAType));
    const cNarrowText narrow(text);
    // Text that does not start with a number turns into 0, the nearest pixel quality.
    tool->params.AAType = int32_t(std::strtol(narrow.Data(), nullptr, 10));
    return 1;
}

int32_t WarpResetDefaults(cTool* base) {
    auto* tool = static_cast<cWarpTool*>(base);
    cPaintContext& ctx = GetMainPaintContext();
    // The rectangle is brought up to date first, because the corners are then laid on it. The
    // quality and the layer scope are left alone by this reset.
    EnsureWarpSource(tool, &ctx);
    WarpSourceQuad(tool->params, tool->params.corners);
    tool->params.transformImage = 1;
    tool->params.transformSelection = 1;
    ShowWarpCorners(tool);
    if (ctx.clip != nullptr) {
        ctx.clip->SetRedrawPending();
    }
    return 1;
}

void WarpBuildPanel(cPaintContext* ctx) {
    if (ctx != nullptr) {
        BuildWarpPanel(AsWarpTool(ctx->tool), ctx);
    }
}

// The new tool starts with default settings; nothing is taken over from the tool passed in.
cTool* WarpClone(const cTool* tool) {
    (void)tool;
    return CreateWarpTool();
}

void WarpCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

// The preview: the warped clean copy shown over the whole clip, the work image left as it was.
void WarpPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t final) {
    (void)sample;
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr || ctx->currentImage == nullptr || ctx->backupImage == nullptr) {
        return;
    }
    EnsureWarpSource(tool, ctx);
    // Without a usable source or quadrilateral nothing is rendered, so the feedback shows the work
    // image unwarped and there is nothing to put back.
    if (tool->params.sourceWidth == 0 || !CornersConvex(tool->params)) {
        ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
        return;
    }
    // The lock is held from the first write to currentImage until the clean copy is back in it, so
    // code that takes the same lock does not meet the half-finished or warped work image.
    LockTools();
    // While the user is still dragging, nearest pixel sampling (0) keeps the preview quick; the
    // chosen quality is used when final is 1.
    const int32_t quality = final == 1 ? tool->params.AAType : 0;
    if (cSelectionMask* selection = WarpedSelection(tool, ctx); selection != nullptr) {
        // The warped selection goes to the selection's display copy, which the outline shows.
        if (tool->params.transformImage != 0) {
            WarpImageAndSelection(tool, ctx, selection, quality);
        } else {
            RenderWarpMask(tool, selection->mask, selection->GetDisplayCopy(), quality);
        }
        ctx->RequestRedraw();
    } else if (tool->params.transformImage != 0) {
        RenderWarpImage(tool, ctx, quality);
    }
    // This must come before the copy below, while currentImage still holds the warped picture that
    // the feedback is to show.
    ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
    ctx->backupImage->CopyRectTo(0, 0, ctx->currentImage, 0, 0, ctx->width, ctx->height);
    UnlockTools();
}

void WarpBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)ctx;
    (void)sample;
    (void)kind;
}

// The apply: the clean copy through the transform into the work image, stored by the shape's flush.
void WarpDab(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)sample;
    // With image and selection both on, the image passes have to run before the selection pass.
    // Each image pass cuts the selected area out with the unwarped selection->mask, and the
    // selection pass replaces that mask with the warped one; an image handled later would be cut
    // along the wrong outline.
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return;
    }
    EnsureWarpSource(tool, ctx);
    const int32_t quality = tool->params.AAType;
    cSelectionMask* selection = WarpedSelection(tool, ctx);
    // The selection is warped here only into its display copy, to cut the image; selection->mask
    // stays as it is, ready for the next image.
    if (selection != nullptr && tool->params.transformImage != 0 && kind != kWarpPassSelection) {
        WarpImageAndSelection(tool, ctx, selection, quality);
    } else if (tool->params.transformImage != 0 && kind != kWarpPassSelection) {
        RenderWarpImage(tool, ctx, quality);
    } else if (selection != nullptr && kind != kWarpPassImage) {
        // The mask is taken over only after a successful render; otherwise an old display copy
        // would become the selection.
        if (RenderWarpMask(tool, selection->mask, selection->GetDisplayCopy(), quality)) {
            TakeWarpedSelection(selection);
        }
        ctx->RequestRedraw();
    }
    ctx->AddDirtyRect(0, 0, ctx->width, ctx->height);
}

void WarpEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t kind) {
    (void)sample;
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // The corners return to the rectangle before it is marked stale below. The transform is then
    // the identity, so the next measurement puts the corners exactly on the new rectangle instead
    // of applying the finished warp again.
    ResetWarpCorners(tool, ctx);
    if (tool->params.transformImage != 0 && kind != kWarpPassSelection) {
        ctx->ClearFeedbackRect();
    }
    // The warped image becomes the clean copy, from which the next preview renders and which it puts back.
    CommitMainDirtyRegion(ctx);
    tool->params.sourceValid = 0;
}

void WarpContextChanged(cPaintContext* ctx, uint32_t reason) {
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // The image, clip or selection may be a different one now, so the rectangle is measured again
    // at the next use. The corners are kept, and that measurement carries them along.
    tool->params.sourceValid = 0;
    CommitMainDirtyRegion(ctx);
    if (ctx->clip != nullptr) {
        ctx->clip->SetRedrawPending();
    }
    // The kContextBefore bit is masked out so that a notice with it and one without it are
    // compared alike. The reasons listed here leave the preview and the selection outline
    // standing.
    const uint32_t plain = reason & ~kContextBefore;
    if (plain == kContextAPenColour || plain == kContextBPenColour || plain == kContextGradient ||
        plain == kContextSpareImage || plain == kContextHealingSource) {
        return;
    }
    ctx->ClearFeedbackRect();
    if (cSelectionMask* selection = ActiveSelection(ctx); selection != nullptr && selection->displayCopy != nullptr) {
        ShowSelectionWhereItIs(selection);
        ctx->RequestRedraw();
    }
}

} // namespace

cTool* CreateWarpTool() {
    auto* tool = new (std::nothrow) cWarpTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // The base set-up comes first, so that the slots and mode lists assigned below are the ones
    // that remain.
    InitToolBase(tool);
    tool->Free = WarpFree;
    tool->SavePreset = WarpSavePreset;
    tool->LoadPreset = WarpLoadPreset;
    tool->ResetDefaults = WarpResetDefaults;
    tool->Clone = WarpClone;
    tool->BuildPanel = WarpBuildPanel;
    tool->CompositeRegion = WarpCompositeRegion;
    tool->Hover = WarpPreview;
    tool->BeginStroke = WarpBeginStroke;
    tool->Dab = WarpDab;
    tool->EndStroke = WarpEndStroke;
    tool->ContextChanged = WarpContextChanged;
    cWarpModeList& modes = WarpModes();
    tool->modeList = modes.menu;
    tool->modeList2 = modes.names;
    tool->drawingMode = kWarpModeInside;
    tool->params = cWarpToolParams{};
    SetToolDisplayName(tool, GetLocalizedText(kTextWarpTool));
    return tool;
}

// The Free slot doubles as the type tag: a tool counts as a warp tool exactly when it points to
// WarpFree. Replacing that slot on a warp tool would make every entry point here ignore it.
cWarpTool* AsWarpTool(cTool* tool) {
    return tool != nullptr && tool->Free == WarpFree ? static_cast<cWarpTool*>(tool) : nullptr;
}

void RegisterWarpTool() {
    RegisterToolFactory(kToolKindWrap, CreateWarpTool);
}

// The far edges lie at x + w and y + h, one past the last pixel: a source at 10, 20 of size 30 by
// 40 gives (10,20), (40,20), (40,60), (10,60). Every transform here relies on this order,
// clockwise from the top left.
void WarpSourceQuad(const cWarpToolParams& p, cPoint2D (&quad)[4]) {
    const double x = p.sourceX;
    const double y = p.sourceY;
    const double w = p.sourceWidth;
    const double h = p.sourceHeight;
    quad[0] = cPoint2D(x, y);
    quad[1] = cPoint2D(x + w, y);
    quad[2] = cPoint2D(x + w, y + h);
    quad[3] = cPoint2D(x, y + h);
}

// Changes the corners only. The old rectangle must still be in params during the call, since it
// defines the present transform; the caller stores the new one afterwards. For example, an old
// source of 100 by 100 at 0, 0 with corners at twice its size, and a new source of 50 by 50 at 50,
// 50, give corners from (100,100) to (200,200).
void SetWarpSource(cWarpTool* tool, int32_t x, int32_t y, int32_t width, int32_t height) {
    cWarpToolParams& p = tool->params;
    cWarpToolParams next = p;
    next.sourceX = x;
    next.sourceY = y;
    next.sourceWidth = width;
    next.sourceHeight = height;
    cPoint2D target[4];
    WarpSourceQuad(next, target);
    if (p.sourceWidth != 0 && CornersConvex(p)) {
        cPoint2D previous[4];
        WarpSourceQuad(p, previous);
        // The loop overwrites p.corners one by one, while each mapping needs all four old corners,
        // hence the copy.
        const cPoint2D corners[4] = {p.corners[0], p.corners[1], p.corners[2], p.corners[3]};
        for (int32_t i = 0; i < 4; ++i) {
            MapPointQuadToQuad(p.corners[i], target[i], corners[0], corners[1], corners[2], corners[3], previous[0],
                               previous[1], previous[2], previous[3]);
        }
    } else {
        std::copy(std::begin(target), std::end(target), std::begin(p.corners));
    }
}

void EnsureWarpSource(cWarpTool* tool, cPaintContext* ctx) {
    // A valid rectangle is kept as it is, so changes to the image or the selection are noticed
    // only after sourceValid has been cleared.
    if (tool == nullptr || tool->params.sourceValid != 0) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (const cSelectionMask* selection = WarpedSelection(tool, ctx); selection != nullptr) {
        // The selected area; nothing at all when nothing is selected.
        selection->GetBounds(&x, &y, &width, &height, 0);
    } else if (ctx == nullptr || !NonZeroBounds(ctx->currentImage, x, y, width, height)) {
        x = 0;
        y = 0;
        // An empty image is warped as a whole clip. Without a context the size becomes 0, which
        // the renderers refuse and which makes the next measurement set the corners afresh.
        width = ctx != nullptr ? ctx->width : 0;
        height = ctx != nullptr ? ctx->height : 0;
    }
    // Keep this before the assignments below: it reads the previous rectangle from params.
    SetWarpSource(tool, x, y, width, height);
    tool->params.sourceX = x;
    tool->params.sourceY = y;
    tool->params.sourceWidth = width;
    tool->params.sourceHeight = height;
    tool->params.sourceValid = 1;
}

void ResetWarpCorners(cWarpTool* tool, cPaintContext* ctx) {
    EnsureWarpSource(tool, ctx);
    WarpSourceQuad(tool->params, tool->params.corners);
    ShowWarpCorners(tool);
}

bool RenderWarpImage(const cWarpTool* tool, cPaintContext* ctx, int32_t quality) {
    const cWarpToolParams& p = tool->params;
    if (ctx == nullptr || ctx->currentImage == nullptr || ctx->backupImage == nullptr || p.sourceWidth <= 0 ||
        p.sourceHeight <= 0 || !CornersConvex(p)) {
        return false;
    }
    const cPoint2D* c = p.corners;
    if (tool->drawingMode == kWarpModeTiled) {
        // The source rectangle on its own, repeated both ways through the transform.
        auto tile = std::make_unique<cRGBABlock>(p.sourceWidth, p.sourceHeight);
        ctx->backupImage->CopyRectTo(p.sourceX, p.sourceY, tile.get(), 0, 0, p.sourceWidth, p.sourceHeight);
        nImage8::cPerspectiveWrappingPixelTile run(tile.get(), ctx->currentImage, c[0], c[1], c[2], c[3], quality,
                                                   kWarpAllRows, kBlendCopy, kWarpFullOpacity, kWarpTileBothWays);
        return true;
    }
    cPoint2D s[4];
    WarpSourceQuad(p, s);
    // Constructing run does the rendering; the object is not used afterwards. The source is the
    // full clean copy, with the source rectangle marking which part of it lands on the four
    // corners.
    nImage8::cPerspectiveWrappingPixel run(ctx->backupImage, ctx->currentImage, s[0], s[1], s[2], s[3], c[0], c[1],
                                           c[2], c[3], quality, kWarpAllRows, kBlendCopy, kWarpFullOpacity, true);
    return true;
}

bool RenderWarpMask(const cWarpTool* tool, const cMask8Block* source, cMask8Block* destination, int32_t quality) {
    const cWarpToolParams& p = tool->params;
    if (source == nullptr || destination == nullptr || !source->HasSamples() || !destination->HasSamples() ||
        p.sourceWidth <= 0 || p.sourceHeight <= 0 || !CornersConvex(p)) {
        return false;
    }
    const cPoint2D* c = p.corners;
    if (tool->drawingMode == kWarpModeTiled) {
        cMask8Block tile(p.sourceWidth, p.sourceHeight, 0);
        if (!tile.HasSamples()) {
            return false;
        }
        cMask8Block::CopyRectTo(source, p.sourceX, p.sourceY, &tile, 0, 0, p.sourceWidth, p.sourceHeight);
        nImage8::cPerspectiveWrappingByteTile run(&tile, destination, c[0], c[1], c[2], c[3], quality, kWarpAllRows);
        return true;
    }
    cPoint2D s[4];
    WarpSourceQuad(p, s);
    // Samples that the transform does not reach must end as 0, or remains of an earlier preview
    // would stay selected.
    destination->Clear();
    nImage8::cPerspectiveWrappingByte run(source, destination, s[0], s[1], s[2], s[3], c[0], c[1], c[2], c[3], quality,
                                          kWarpAllRows, false);
    return true;
}

bool WarpImageAndSelection(const cWarpTool* tool, cPaintContext* ctx, cSelectionMask* selection, int32_t quality) {
    cMask8Block* warped = selection != nullptr ? selection->GetDisplayCopy() : nullptr;
    // The mask goes first, and the image is rendered only if that worked. When the image render
    // fails, the display copy already holds the warped mask, but the work image is untouched.
    if (warped == nullptr || !RenderWarpMask(tool, selection->mask, warped, quality) ||
        !RenderWarpImage(tool, ctx, quality)) {
        return false;
    }
    // currentImage enters as the fully warped picture and leaves as the combined one, so both
    // renders must be finished by now.
    LayPlacedSelectionOver(*ctx->backupImage, *selection->mask, *warped, *ctx->currentImage);
    return true;
}

bool GetWrapSettings(cPaintContext* ctx, cWarpState& state) {
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return false;
    }
    // Measuring can move the corners, so it has to happen before they are copied out.
    EnsureWarpSource(tool, ctx);
    const cWarpToolParams& p = tool->params;
    state.sourceX = p.sourceX;
    state.sourceY = p.sourceY;
    state.sourceWidth = p.sourceWidth;
    state.sourceHeight = p.sourceHeight;
    std::copy(std::begin(p.corners), std::end(p.corners), std::begin(state.corners));
    state.transformImage = p.transformImage;
    state.transformSelection = p.transformSelection;
    // The scope number is spread over three flags of which at most one is set: 2 gives 0, 1, 0,
    // and 0, the current layer, leaves all three at 0.
    state.scopeSameGroup = p.layerScope == 1 ? 1 : 0;
    state.scopeAllLayers = p.layerScope == 2 ? 1 : 0;
    state.scopeSelectedLayers = p.layerScope == 3 ? 1 : 0;
    return true;
}

void SetWrapSettings(cPaintContext* ctx, const cWarpState& state, bool withBox) {
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return;
    }
    cWarpToolParams& p = tool->params;
    if (withBox) {
        p.sourceX = state.sourceX;
        p.sourceY = state.sourceY;
        p.sourceWidth = state.sourceWidth;
        p.sourceHeight = state.sourceHeight;
        // The state's box still serves as the reference for its corners: the next EnsureWarpSource
        // measures the real source and carries the corners over through the transform from that
        // box. This lets one warp be applied to sources of different sizes.
        p.sourceValid = 0;
    }
    std::copy(std::begin(state.corners), std::end(state.corners), std::begin(p.corners));
    // The image and selection choice and the layer scope in the state are not taken back into the
    // tool.
    ShowWarpCorners(tool);
}

bool ComputeWrapVanishingPoints(cWarpState& s, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    // Cleared first, so that after any false return the flags and the horizon read as not
    // available, whatever an earlier call left there.
    s.analysisFlags = 0;
    s.horizonValid = 0;
    const cPoint2D* p = s.corners;
    if (p[0] == p[1] || p[1] == p[2] || p[2] == p[3] || p[3] == p[0]) {
        return false;
    }
    const cLine2D l12 = cLine2D::Through(p[0], p[1]);
    const cLine2D l23 = cLine2D::Through(p[1], p[2]);
    const cLine2D l34 = cLine2D::Through(p[2], p[3]);
    const cLine2D l41 = cLine2D::Through(p[3], p[0]);
    const bool u = l12.IsParallel(l34);
    const bool v = l23.IsParallel(l41);
    if (u && v) {
        return false;
    }
    // The sides 2-3 and 4-1 are parallel and have no meeting point. A second point is set off from
    // the first along their direction, which gives the horizon its slope. With corners (0,0),
    // (100,20), (100,80), (0,100) the other two sides meet at (250,50), the second point is
    // (250,-10) and the horizon is the vertical x = 250. Only bit 0 is set, as the second point is
    // no real intersection.
    if (v) {
        if (!l12.Intersect(l34, s.vanishing1)) {
            return false;
        }
        s.vanishing2 = s.vanishing1 + (p[1] - p[2]);
        s.analysisFlags |= 1;
    } else if (u) {
        if (!l23.Intersect(l41, s.vanishing2)) {
            return false;
        }
        s.vanishing1 = s.vanishing2 + (p[1] - p[0]);
        s.analysisFlags |= 2;
    } else {
        if (!l12.Intersect(l34, s.vanishing1) || !l23.Intersect(l41, s.vanishing2)) {
            return false;
        }
        s.analysisFlags |= 3;
    }
    // The horizon through both vanishing points, cut by the analysis rectangle's edges in a fixed order.
    const cLine2D horizon = cLine2D::Through(s.vanishing1, s.vanishing2);
    cPoint2D found[2];
    int32_t count = 0;
    // Keeps at most two hits that lie within the edge's extent. For the horizon x = 250 and a
    // rectangle from 0, 0 to 400, 300, the top and bottom edges give (250,0) and (250,300), and
    // the other two edges are skipped.
    auto take = [&](const cLine2D& edge, bool horizontal) {
        cPoint2D at;
        if (count >= 2 || !horizon.Intersect(edge, at)) {
            return;
        }
        const bool inside = horizontal ? (left <= at.x && at.x <= right) : (top <= at.y && at.y <= bottom);
        if (inside) {
            found[count++] = at;
        }
    };
    // The lines are written as a, b, c with ax + by + c = 0, so {0, 1, -top} is y = top and {1, 0,
    // -left} is x = left.
    take(cLine2D{0, 1, -double(top)}, true);
    take(cLine2D{0, 1, -double(bottom)}, true);
    take(cLine2D{1, 0, -double(left)}, false);
    take(cLine2D{1, 0, -double(right)}, false);
    s.horizon[0] = count > 0 ? found[0] : cPoint2D();
    s.horizon[1] = count > 1 ? found[1] : cPoint2D();
    s.horizonValid = count > 0 ? 1 : 0;
    return true;
}

void MoveWrapVanishingPoint(cWarpState& s, int32_t which, int32_t a, int32_t b, const cPoint2D& offset) {
    if ((which != 0 && which != 1) || a < 0 || a > 3 || b < 0 || b > 3) {
        return;
    }
    // The anchor is the other end of the side that runs to the vanishing point. For point 0 these
    // are the sides 0-1 and 2-3, so a must be 0 or 1 and b must be 2 or 3; other values give an
    // anchor out of range and are refused below. For point 1 they are 0-3 and 1-2.
    const int32_t anchorA = which == 0 ? 1 - a : 3 - a;
    const int32_t anchorB = which == 0 ? 5 - b : 3 - b;
    if (anchorA < 0 || anchorA > 3 || anchorB < 0 || anchorB > 3) {
        return;
    }
    const cPoint2D v = which == 0 ? s.vanishing1 : s.vanishing2;
    const cPoint2D moved = v + offset;
    const cPoint2D A = s.corners[anchorA];
    const cPoint2D B = s.corners[anchorB];
    const double av = (A - v).Length();
    const double bv = (B - v).Length();
    // The distances are divisors further down; an anchor practically on the vanishing point gives
    // no direction or ratio, so nothing is moved.
    if (av < 1e-5 || bv < 1e-5) {
        return;
    }
    const double ap = (A - s.corners[a]).Length();
    const double bp = (B - s.corners[b]).Length();
    // The corner keeps its share of the distance from anchor to vanishing point. With the anchor
    // at (0,0), the corner at (100,0) and the point moved from (400,0) to (400,40), the share is
    // 0.25 and the corner goes to (100,10). The vanishing points in the state are not updated;
    // they have to be computed again from the new corners.
    s.corners[a] = A + (moved - A) * (ap / av);
    s.corners[b] = B + (moved - B) * (bp / bv);
}

namespace {

// The new corner k takes the old corner order[k].
void ReorderWarpCorners(cPaintContext* ctx, const int32_t (&order)[4]) {
    cWarpTool* tool = WarpOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // On a tool without a source yet, the first measurement sets the corners outright and would
    // wipe out a reordering done before it.
    EnsureWarpSource(tool, ctx);
    const cPoint2D* old = tool->params.corners;
    // The old points are copied out first because old refers to the same array that is written
    // next.
    const cPoint2D next[4] = {old[order[0]], old[order[1]], old[order[2]], old[order[3]]};
    std::copy(std::begin(next), std::end(next), tool->params.corners);
    ShowWarpCorners(tool);
}

} // namespace

void WrapFlipCornersX(cPaintContext* ctx) {
    // The source's left corners go where its right ones were and the reverse, mirroring the
    // picture within the same quadrilateral.
    ReorderWarpCorners(ctx, {1, 0, 3, 2});
}

void WrapFlipCornersY(cPaintContext* ctx) {
    // Top and bottom corners change places: 0 with 3, and 1 with 2.
    ReorderWarpCorners(ctx, {3, 2, 1, 0});
}

void WrapRotateCorners90(cPaintContext* ctx) {
    // Each source corner moves to the place of the one before it in the corner order: the top-left
    // goes where the bottom-left was, the top-right where the top-left was. Four calls restore the
    // start.
    ReorderWarpCorners(ctx, {3, 0, 1, 2});
}

void WrapRotateCornersCounter90(cPaintContext* ctx) {
    // The exact inverse of WrapRotateCorners90: each corner moves to the place of the next one,
    // the top-left going where the top-right was.
    ReorderWarpCorners(ctx, {1, 2, 3, 0});
}
