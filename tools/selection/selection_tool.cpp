/*
 * Turns clicks, ellipses and polygons into coverage and merges that coverage into the current
 * clip's selection mask instead of painting. The framework reaches the code through the function
 * slots that CreateSelectionTool fills: a dab runs the flood selection, while both outline slots
 * end in SelectPath. Both routes borrow the context's 16-bit coverage buffer, so they track a
 * rectangle around what they wrote, apply the coverage inside it and clear it again. BeginStroke
 * has to run before the shape arrives, because it records whether the second button turns the
 * stroke into a subtraction. Script arguments change the same params that these routes read.
 */
#include "tools/selection/selection_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/edge_smoothing.h"
#include "image/mask_block.h"
#include "image/mask_fill.h"
#include "image/mask_morphology.h"
#include "image/rgba_block.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/stroke_walks.h"
#include "tools/framework/tool_registry.h"
#include "tools/framework/tool_switching.h"
#include "tools/selection/selection_mask_actions.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr uint32_t kTextDisplayName = 23359;
constexpr uint32_t kTextSelectionStep = 10085056;
constexpr uint32_t kTextModeAdd = 23866;
constexpr uint32_t kTextModeSubtract = 23867;
constexpr uint32_t kTextModeReplace = 23876;
constexpr uint32_t kModeColour = 0xff000000u;
constexpr int32_t kSelectionWaitCursor = 2;
constexpr uint32_t kSelectionSecondButton = 0x2;
constexpr uint16_t kFull = 65535;

// An unchecked cast for slots that are handed a tool made by CreateSelectionTool. Where the tool
// may be null or come from another factory, AsSelectionTool is the one to use.
cSelectionTool* Selection(cTool* tool) {
    return static_cast<cSelectionTool*>(tool);
}

// The three drawing modes, one list shared by every selection tool.
cAIMenuItem* SelectionModeList() {
    // The items hold pointers to the texts beside them, so both live in one static object and the
    // labels stay valid for as long as tools point at the list. Three of the four items are filled
    // in; the last keeps its default state.
    struct cList {
        cWString texts[3];
        cAIMenuItem items[4];
    };
    static cList list;
    // The names follow the texts loaded by the time the next tool is made.
    const uint32_t texts[3] = {kTextModeAdd, kTextModeSubtract, kTextModeReplace};
    // Parallel to the texts above: entry i of both arrays describes the same mode, so they must be
    // reordered together.
    const uint32_t codes[3] = {kSelectionModeAdd, kSelectionModeSubtract, kSelectionModeReplace};
    for (int32_t i = 0; i < 3; ++i) {
        list.texts[i] = GetLocalizedText(texts[i]);
        list.items[i].label = &list.texts[i];
        list.items[i].labelColor = kModeColour;
        list.items[i].id = int32_t(codes[i]);
    }
    return list.items;
}

// The rectangle grown by k on every side and clipped to width x height.
cIntRect Grown(const cIntRect& r, int32_t k, int32_t width, int32_t height) {
    // With x 2, width 5 and k 4 in a clip 100 wide, left becomes max(0, -2) = 0 and right 2 + 5 +
    // 4 = 11, giving a width of 11. The right and bottom sums are formed in 64 bits so that they
    // can't overflow before the clip size limits them.
    const int32_t left = std::max(0, r.x - k);
    const int32_t top = std::max(0, r.y - k);
    const int32_t right = int32_t(std::min<int64_t>(width, int64_t(r.x) + r.width + k));
    const int32_t bottom = int32_t(std::min<int64_t>(height, int64_t(r.y) + r.height + k));
    return cIntRect{false, left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The image and the coverage buffer may be larger than the context but not smaller. The row loops
// and rectangle calls below depend on this, since they take their limits from the context's width
// and height alone.
bool UsableContext(const cPaintContext* ctx) {
    return ctx != nullptr && ctx->width > 0 && ctx->height > 0 && ctx->currentImage != nullptr &&
           ctx->currentImage->HasPixels() && ctx->currentImage->Width() >= ctx->width &&
           ctx->currentImage->Height() >= ctx->height && ctx->coverage != nullptr && ctx->coverage->HasSamples() &&
           ctx->coverage->mWidth >= ctx->width && ctx->coverage->mHeight >= ctx->height;
}

// The second button turns any drawing mode into a subtraction for the stroke. In replace mode the
// callers still clear first, so the subtraction then meets an empty selection.
bool Subtracting(const cSelectionTool* tool) {
    return tool->drawingMode == kSelectionModeSubtract || tool->params.secondButtonSubtract;
}

// The selection is shown again: the views redraw the clip and the stencil follows it.
void RefreshAfterSelection() {
    RefreshCurrentImage(true);
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
}

// The flood pass up to the grow or shrink: the new coverage of a click at (x, y) in the context's coverage buffer,
// inside the rectangle r. The match mask is the caller's, clip-sized. False when nothing is selected (r empty).
bool BuildFloodCoverage(cPaintContext* ctx, const cSelectionToolParams& p, int32_t x, int32_t y, cMask16Block& match,
                        cIntRect& r) {
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    cRGBABlock& work = *ctx->currentImage;
    // With the display option the colours are matched against the composed frame rather than the
    // current image alone. Without a clip there is nothing to compose, so the option has no
    // effect.
    const bool composed = p.display && ctx->clip != nullptr;
    if (composed) {
        ComposeProjectFrame(work, ctx->clip, GetCurrentFrame(ctx->clip), 0);
    }
    // Read after the composition, so the seed is the colour of the composed frame when that is in
    // use. It is a copy, which keeps it valid when the work image is put back.
    const cRGBAPixel seed = work.Row(y)[x];
    // The colour-matching pass is the fill engine's, so that both tools take the same pixels for a mode.
    BuildSimilarityMask(ctx, &match, seed, p.range, p.floodMode);
    // The composed frame was only needed for the seed and the matching, so the layer's own picture
    // returns from the backup here. Moving this before BuildSimilarityMask would make it match
    // against the wrong picture.
    if (composed && ctx->backupImage != nullptr) {
        ctx->backupImage->CopyRectTo(0, 0, &work, 0, 0, width, height);
    }
    if (p.gap > 0) {
        // Every matching region narrows by the gap, so that openings up to about twice the gap no longer join.
        MaskGrowShrink(&match, 1.0, p.gap, p.gap, 0, 0, width, height, 0);
    }
    cMask16Block& coverage = *ctx->coverage;
    // Contiguous takes just the region connected to the click and gets its bounds back. Otherwise
    // the whole match mask becomes the coverage and r is the full clip, even if the matching
    // pixels fill a small part of it.
    if (p.contiguous) {
        r = MaskSeedFillBounds4(&match, &coverage, x, y);
    } else {
        cMask16Block::CopyRectTo(&match, 0, 0, &coverage, 0, 0, width, height);
        r = cIntRect{false, 0, 0, width, height};
    }
    if (r.width <= 0 || r.height <= 0) {
        return false;
    }
    // The gap's narrowing is undone and the expansion applied in one step.
    const int32_t k = p.expand + p.gap;
    // With gap 2 and expand 3, k is 5: the mask was narrowed by 2 and now grows by 5, a net growth
    // of 3. With gap 2 and expand -5, k is -3 and the coverage shrinks by 3 more. With expand -2
    // the two cancel and neither branch runs.
    if (k < 0) {
        MaskShrink(&coverage, 1.0, -k, -k, r.x, r.y, r.width, r.height);
    } else if (k > 0) {
        // The rectangle has to grow before the mask does, because the new coverage lands outside
        // the old bounds. A shrink stays within r, so that branch leaves it alone.
        r = Grown(r, k, width, height);
        MaskGrowShrink(&coverage, 1.0, k, k, r.x, r.y, r.width, r.height, kFull);
    }
    return true;
}

// Flood selection at the sample (Dab with flag 2).
void FloodSelect(cPaintContext* ctx, const cPenEvent& sample) {
    cSelectionTool* tool = Selection(ctx->tool);
    const cSelectionToolParams& p = tool->params;
    cSelectionMask* selection = GetSelectionMask();
    if (selection == nullptr) {
        return;
    }
    int32_t cursor = 0;
    PushCursor(cursor, kSelectionWaitCursor);
    // A replace clears first, whatever follows: a click outside the image still leaves nothing selected.
    if (tool->drawingMode == kSelectionModeReplace) {
        selection->Fill(0);
    }
    const int32_t x = int32_t(sample.x);
    const int32_t y = int32_t(sample.y);
    // The casts above truncate toward zero, so a sample at -0.4 becomes column 0 and is accepted,
    // while one at -1.0 or further out is turned away.
    if (UsableContext(ctx) && sample.x > -1.0 && sample.y > -1.0 && x >= 0 && y >= 0 && x < ctx->width &&
        y < ctx->height) {
        cMask16Block match(ctx->width, ctx->height, 0);
        cIntRect r;
        // The preview calls the same function, so the region shown and the region selected agree
        // up to this point. Edge smoothing and blur are added here only.
        if (match.HasSamples() && BuildFloodCoverage(ctx, p, x, y, match, r)) {
            cMask16Block& coverage = *ctx->coverage;
            if (p.aliasing) {
                // The smoothing reads one mask and writes another. The match mask has served its
                // purpose by now and is already clip-sized, so it holds the unsmoothed copy. The
                // extra pixel in r takes in edge samples that the smoothing changes just outside
                // the region.
                cMask16Block::CopyRectTo(&coverage, 0, 0, &match, 0, 0, ctx->width, ctx->height);
                SmoothMaskEdges(match, coverage);
                r = Grown(r, 1, ctx->width, ctx->height);
            }
            if (p.smooth > 0) {
                // The additive blur feathers the outside of the edge and keeps the inside full.
                r = Grown(r, p.smooth, ctx->width, ctx->height);
                coverage.GaussianBlur(p.smooth, p.smooth, r.x, r.y, r.width, r.height, 1);
            }
            // The mode must be set before ApplyCoverage, as the selection keeps whichever mode the
            // last stroke left: 1 subtracts, 0 adds.
            selection->SetMode(Subtracting(tool) ? 1 : 0);
            selection->ApplyCoverage(&coverage, r.x, r.y, r.width, r.height);
            // The coverage buffer belongs to the context and is used again by later strokes.
            // Clearing the final r, with its growth from smoothing and blur, keeps this region
            // from leaking into the next one.
            coverage.ClearRect(r.x, r.y, r.width, r.height);
        }
    }
    RefreshAfterSelection();
    PopCursor(cursor);
}

// The flood preview at the sample (PreviewDab with flag 1): the region the click would select, shown as a
// checkerboard of 4 x 4 cells and taken out of the work image again at once.
void FloodPreview(cPaintContext* ctx, const cPenEvent& sample) {
    if (!UsableContext(ctx)) {
        return;
    }
    // Taken after the early return, so every path from here on reaches UnlockTools at the end.
    LockTools();
    // The previous preview goes first, even when the pen has moved outside the image and no new
    // one is drawn.
    ctx->ClearFeedbackRect();
    const int32_t x0 = int32_t(sample.x);
    const int32_t y0 = int32_t(sample.y);
    if (sample.x > -1.0 && sample.y > -1.0 && x0 >= 0 && y0 >= 0 && x0 < ctx->width && y0 < ctx->height) {
        cMask16Block match(ctx->width, ctx->height, 0);
        cIntRect r;
        if (match.HasSamples() && BuildFloodCoverage(ctx, Selection(ctx->tool)->params, x0, y0, match, r)) {
            cMask16Block& coverage = *ctx->coverage;
            cRGBABlock& work = *ctx->currentImage;
            for (int32_t row = r.y; row < r.y + r.height; ++row) {
                const uint16_t* c = coverage.Row(row);
                cRGBAPixel* pixels = work.Row(row);
                // Rounding down to a multiple of 4 makes the pattern shift once every four rows.
                // For a click at (10, 5) the first row gives 15 & ~3 = 12 and the next gives 16,
                // so the topmost band may be shorter than four rows.
                const int32_t phase = (x0 + y0 + (row - r.y)) & ~3;
                for (int32_t column = r.x; column < r.x + r.width; ++column) {
                    if (c[column] == 0) {
                        continue;
                    }
                    cRGBAPixel& q = pixels[column];
                    // Bit 4 flips every four columns. With phase 12, column offsets 0 to 3 give 12
                    // to 15, where the bit is set and the cell is light; offsets 4 to 7 give 16 to
                    // 19, where it is clear and the cell is dark.
                    if (((phase + (column - r.x)) & 4) != 0) {
                        // A channel of 200 becomes 228 in a light cell and 100 in a dark one, so
                        // the picture shows through both. Alpha is raised in both kinds, and an
                        // opaque 255 stays 127 + 128 = 255.
                        q = cRGBAPixel{uint8_t(q.b / 2 + 128), uint8_t(q.g / 2 + 128), uint8_t(q.r / 2 + 128),
                                       uint8_t(q.a / 2 + 128)};
                    } else {
                        q = cRGBAPixel{uint8_t(q.b / 2), uint8_t(q.g / 2), uint8_t(q.r / 2), uint8_t(q.a / 2 + 128)};
                    }
                }
            }
            coverage.ClearRect(r.x, r.y, r.width, r.height);
            // Done while the checkerboard is still in the work image, because the copy from the
            // backup right after it removes the pattern from the same rectangle.
            ctx->SetFeedbackRect(r.x, r.y, r.width, r.height);
            if (ctx->backupImage != nullptr) {
                ctx->backupImage->CopyRectTo(r.x, r.y, &work, r.x, r.y, r.width, r.height);
            }
        }
    }
    UnlockTools();
}

// Path selection: the inside of the outline becomes coverage that is added to (or subtracted from) the selection,
// a replace clearing it first, all as one undo step.
void SelectPath(cPaintContext* ctx, const cShapePointList* path) {
    cSelectionTool* tool = Selection(ctx->tool);
    const cSelectionToolParams& p = tool->params;
    cSelectionMask* selection = GetSelectionMask();
    if (selection == nullptr) {
        return;
    }
    // Opened after the null check, so that return can't leave a group open. The clear and the new
    // coverage both fall inside it, and it is closed below only if this call opened it.
    const int32_t opened = BeginUndoGroup();
    if (tool->drawingMode == kSelectionModeReplace) {
        selection->Fill(0);
    }
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    // A missing path, or one without bounds, skips the drawing but not the steps around it: a
    // replace has already cleared the selection, and the undo group is still closed.
    if (UsableContext(ctx) && path != nullptr && GetPointListBounds(path, &minX, &minY, &maxX, &maxY) != 0) {
        const double x0 = std::floor(minX);
        const double y0 = std::floor(minY);
        const double x1 = std::floor(maxX);
        const double y1 = std::floor(maxY);
        if (x1 >= 0.0 && y1 >= 0.0 && x0 < ctx->width && y0 < ctx->height) {
            // The box clipped to the clip: what lies outside it can hold no coverage.
            const double left = std::max(0.0, x0);
            const double top = std::max(0.0, y0);
            const double right = std::min(double(ctx->width - 1), x1);
            const double bottom = std::min(double(ctx->height - 1), y1);
            // Both edges are inclusive pixel indices, hence the + 1. An outline from 2.3 to 5.7
            // covers columns 2 to 5, so x is 2 and the width is 5 - 2 + 1 = 4.
            cIntRect r{false, int32_t(left), int32_t(top), int32_t(right - left) + 1, int32_t(bottom - top) + 1};
            ctx->ClearFeedbackRect();
            cMask16Block& coverage = *ctx->coverage;
            if (RasterizePointList(ctx, path, p.aliasing ? 1 : 0) != 0) {
                if (p.smooth > 0) {
                    int32_t cursor = 0;
                    PushCursor(cursor, kSelectionWaitCursor);
                    // The plain blur softens the edge on both sides.
                    r = Grown(r, p.smooth, ctx->width, ctx->height);
                    coverage.GaussianBlur(p.smooth, p.smooth, r.x, r.y, r.width, r.height, 0);
                    PopCursor(cursor);
                }
                selection->SetMode(Subtracting(tool) ? 1 : 0);
                selection->ApplyCoverage(&coverage, r.x, r.y, r.width, r.height);
            }
            // Outside the rasterising test on purpose of order: whatever reached the buffer is
            // cleared even when RasterizePointList returns 0, and r already includes any growth
            // for the blur.
            coverage.ClearRect(r.x, r.y, r.width, r.height);
        }
    }
    if (opened != 0) {
        EndUndoGroup(GetLocalizedText(kTextSelectionStep));
    }
    RefreshAfterSelection();
}

// ---- slots ---------------------------------------------------------------------------------------------------------

void SelectionFree(cTool* base, int32_t flags) {
    (void)flags;
    cSelectionTool* tool = Selection(base);
    // An open panel no longer reaches the tool.
    if (tool->params.panel != nullptr && IsRequesterValid(tool->params.panel)) {
        // Done while the tool still exists, and only for a panel that IsRequesterValid accepts,
        // since the stored pointer may outlast the panel itself.
        cAIRequester::SetUserData(tool->params.panel, nullptr);
    }
    tool->params.panel = nullptr;
    ReleaseToolDisplayName(tool);
    // The record came from a new of cSelectionTool, so it has to be deleted through that type and
    // not through the base pointer.
    delete tool;
}

cTool* SelectionClone(const cTool* source) {
    // A clone starts from the defaults: the settings are the tool's own for the run.
    cTool* clone = CreateSelectionTool();
    if (clone != nullptr) {
        // The kind is the one thing taken from the source, so the copy answers to the same kind. A
        // failed allocation returns null to the caller.
        clone->kind = source->kind;
    }
    return clone;
}

// The tool keeps no preset keys: reading a preset succeeds without reading anything.
int32_t SelectionLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    (void)file;
    (void)section;
    return 1;
}

// Left empty because strokes of this tool change the selection mask and put no paint into the
// image that would need compositing.
void SelectionNoRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void SelectionPreviewDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (flags == 1) {
        FloodPreview(ctx, sample);
    }
}

// The button is sampled once, at the start of the stroke, and the answer holds until the next
// stroke begins. Letting go of the button midway therefore doesn't turn a subtraction into an
// addition.
void SelectionBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    Selection(ctx->tool)->params.secondButtonSubtract = (sample.buttons & kSelectionSecondButton) != 0;
}

void SelectionEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    ctx->ClearFeedbackRect();
}

// Whatever the reason, the preview is removed and pending changes are committed before the stencil
// is touched.
void SelectionContextChanged(cPaintContext* ctx, uint32_t reason) {
    ctx->ClearFeedbackRect();
    CommitMainDirtyRegion(ctx);
    if (reason == kContextToolReplaced) {
        // Painting with the selection in place stays inside it.
        if (!IsPaintStencilOn()) {
            TogglePaintStencil();
        }
    } else if (reason == kContextToolReplaced2) {
        // The stencil goes off again only when the context has no stencil mask. With one present
        // it stays as it is.
        if (ctx->stencilMask == nullptr && IsPaintStencilOn()) {
            TogglePaintStencil();
        }
    }
}

void SelectionDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (flags == 2) {
        FloodSelect(ctx, sample);
    }
}

void SelectionEllipse(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY, double angle,
                      const cPenEvent& sample) {
    (void)sample;
    cShapePointList* path = CreatePointList(GetToolDisplayName(ctx->tool));
    if (path == nullptr) {
        return;
    }
    // With both radii zero the path stays empty but is still passed to SelectPath, so a replace
    // clears the selection as it would for any other shape.
    if (radiusX != 0.0 || radiusY != 0.0) {
        AddEllipseToPointList(path, centreX, centreY, radiusX, radiusY, angle);
    }
    SelectPath(ctx, path);
    // The path was created here and is deleted here. The polygon slot below works on the caller's
    // points and must not delete them.
    DeletePointList(path);
}

void SelectionPolygon(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1,
                      int32_t flags) {
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
    (void)flags;
    SelectPath(ctx, points);
}

// ---- script arguments ----------------------------------------------------------------------------------------------

// A decimal number: an optional sign and the leading digits; 0 when there are none.
int32_t ReadInteger(const cWString& text) {
    // A named object, because s points into its characters and it has to live until the digits
    // have been read.
    cNarrowText narrow(text);
    const char* s = narrow.View().data();
    const size_t n = narrow.View().size();
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Capping at 2^31 on every digit keeps the product far inside 64 bits, however long the
        // text is. "3000000000" stops at 2147483648 and is clamped to 2147483647 below; with a
        // minus sign it gives -2147483648, which fits. "12px" reads as 12.
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t(1) << 31);
    }
    return int32_t(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

cWString ModeAnswer(const cTool* tool) {
    return cWString::Format(u"mode \"%ls\" ", GetToolDrawingModeName(tool).Text());
}

// Builds one command line that describes the tool's present state, using the same keys that
// SelectionParseScriptArgs reads, so the settings can be restored by running it.
cWString Backup(const cSelectionTool* tool) {
    const cSelectionToolParams& p = tool->params;
    cWString line(u"cv_setactiveshape ");
    line += p.floodShape == 1 ? u"selectflood " : u"selectfreehand ";
    line += ModeAnswer(tool);
    line += cWString::Format(u"smooth %d aliasing %d gap %d contiguous %d expand %d range %d floodmode %d display %d ",
                             int(p.smooth), int(p.aliasing), int(p.gap), int(p.contiguous), int(p.expand), int(p.range),
                             int(p.floodMode), int(p.display));
    return line;
}

void SelectionParseScriptArgs(cTool* base, const cWString& arguments, cWString& answer) {
    cSelectionTool* tool = Selection(base);
    cSelectionToolParams& p = tool->params;
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();
    // Recognised only when it is the whole text apart from leading blanks. It answers without
    // changing a setting, so the panel needs no refresh.
    if (text.EqualsNoCase(u"backup")) {
        answer = Backup(tool);
        return;
    }
    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        // Words are taken in pairs, so an unknown key uses up its value too and adds nothing to
        // the answer. A value without digits counts as 0 for the numeric keys.
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (key.IsEmpty()) {
            continue;
        }
        const int32_t n = ReadInteger(value);
        if (key.EqualsNoCase(u"smooth")) {
            // The old value goes into the answer before the new one is stored, here and for the
            // other keys, so a script can put the settings back later. With gap at 3, "gap 40"
            // answers "gap 3 " and stores 25.
            answer += cWString::Format(u"smooth \"%d\" ", int(p.smooth));
            p.smooth = std::max(n, 0);
        } else if (key.EqualsNoCase(u"aliasing")) {
            answer += cWString::Format(u"aliasing %d ", int(p.aliasing));
            p.aliasing = n != 0;
        } else if (key.EqualsNoCase(u"gap")) {
            answer += cWString::Format(u"gap %d ", int(p.gap));
            p.gap = std::clamp(n, 0, 25);
        } else if (key.EqualsNoCase(u"contiguous")) {
            answer += cWString::Format(u"contiguous %d ", int(p.contiguous));
            p.contiguous = n != 0;
        } else if (key.EqualsNoCase(u"expand")) {
            answer += cWString::Format(u"expand %d ", int(p.expand));
            p.expand = std::clamp(n, -50, 50);
        } else if (key.EqualsNoCase(u"range")) {
            answer += cWString::Format(u"range %d ", int(p.range));
            p.range = std::clamp(n, 0, 255);
        } else if (key.EqualsNoCase(u"floodmode")) {
            answer += cWString::Format(u"floodmode %d ", int(p.floodMode));
            p.floodMode = n;
        } else if (key.EqualsNoCase(u"display")) {
            answer += cWString::Format(u"display %d ", int(p.display));
            p.display = n != 0;
        } else if (key.EqualsNoCase(u"mode")) {
            answer += ModeAnswer(tool);
            tool->SetDrawingModeByName(value);
        }
    }
    // Once, after the last pair, so an open panel shows the final values.
    RefreshSelectionPanel(tool);
}

// Variant 1 selects the flood shape and any other number the freehand one. Backup uses the value
// to choose its command word. A tool that is null or made elsewhere is ignored.
void SetFloodShapeVariant(cTool* tool, int32_t variant) {
    if (cSelectionTool* selection = AsSelectionTool(tool); selection != nullptr) {
        selection->params.floodShape = variant == 1 ? 1 : 0;
    }
}

void SelectionBuildPanelSlot(cPaintContext* ctx);

} // namespace

// Defined in tools/selection/selection_tool_panel.cpp.
void BuildSelectionPanel(cSelectionTool* tool);

namespace {

// BuildSelectionPanel is declared between the two unnamed namespaces because a declaration inside
// one would get internal linkage and not refer to the definition in the panel's source.
void SelectionBuildPanelSlot(cPaintContext* ctx) {
    if (ctx != nullptr) {
        if (cSelectionTool* tool = AsSelectionTool(ctx->tool); tool != nullptr) {
            BuildSelectionPanel(tool);
        }
    }
}

} // namespace

cTool* CreateSelectionTool() {
    auto* tool = new (std::nothrow) cSelectionTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // The base is set up before the slots are filled, so its defaults can't overwrite the
    // functions assigned below.
    InitToolBase(tool);
    tool->params = cSelectionToolParams{};
    // This pointer also marks the record as a selection tool, since AsSelectionTool compares
    // against it. Giving the slot another function would make the panel, variant and flood shape
    // calls ignore the tool.
    tool->Free = SelectionFree;
    tool->BuildPanel = SelectionBuildPanelSlot;
    tool->LoadPreset = SelectionLoadPreset;
    tool->ParseScriptArgs = SelectionParseScriptArgs;
    tool->Clone = SelectionClone;
    tool->CompositeRegion = SelectionNoRegion;
    tool->PreviewDab = SelectionPreviewDab;
    tool->BeginStroke = SelectionBeginStroke;
    tool->EndStroke = SelectionEndStroke;
    tool->ContextChanged = SelectionContextChanged;
    tool->Dab = SelectionDab;
    tool->EllipseOutline = SelectionEllipse;
    tool->FillPolygon = SelectionPolygon;
    tool->drawingMode = kSelectionModeAdd;
    tool->modeList = SelectionModeList();
    tool->modeList2 = nullptr;
    SetToolDisplayName(tool, GetLocalizedText(kTextDisplayName));
    return tool;
}

void RegisterSelectionTool() {
    RegisterToolFactory(kToolKindSelection, CreateSelectionTool);
    RegisterToolVariantSetter(kToolKindSelection, SetFloodShapeVariant);
}

// The checked way from a general tool to this type. It returns null for a null tool as well as for
// a foreign one, so callers need a single test.
cSelectionTool* AsSelectionTool(cTool* tool) {
    // Only records made here carry this Free: another factory may stand in for kind 1005.
    return tool != nullptr && tool->Free == SelectionFree ? static_cast<cSelectionTool*>(tool) : nullptr;
}

// Works on the tool that GetToolOfKind returns and not on clones. If that is null or not a
// selection tool, nothing happens.
void SetSelectionFloodShape(int32_t flag) {
    SetFloodShapeVariant(GetToolOfKind(kToolKindSelection), flag);
}

