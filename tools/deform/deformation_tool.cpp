/*
 * Builds three grid-based tools, for bending a picture, for texturizing and for auto-painting
 * scribbles, as objects whose function pointers the create functions fill in. The callbacks find
 * their tool through the paint context, and the Free pointer tells the kinds apart. The
 * deformation tool owns a grid together with its source and warped images: hovering shows the
 * warped one for a moment, a dab leaves it in the work image, and the end of the stroke commits
 * it. Auto-painting walks the frames forward from a start frame, then backward from it, and
 * prepares its images for each stop. The display settings hold raw pointers to the grid and
 * reference image, so they are handed to the view again whenever those are replaced.
 */
#include "tools/deform/deformation_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_retime.h"
#include "document/layer_scribbles.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/deform/pass_layer_range.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

constexpr uint32_t kTextDeformationTool = 11060000;
constexpr uint32_t kTextTexturizerTool = 11061000;
constexpr uint32_t kTextAutoPaintTool = 11060100;
constexpr int32_t kSamplingNearest = 0;

// Stays null until SetLibraryImageChooser is called; until then ChooseDeformationSource refuses
// the library item.
nDeformationTool::tChooseLibraryImage gChooseLibraryImage = nullptr;

// Gives back the reference that BuildDeformationFromLibraryEntry took. The identifier in
// libraryAuid is left alone, so RebuildDeformation can look the entry up again.
void ReleaseLibraryEntry(cDeformationTool* tool) {
    nBase::cRefCountObject::Release(tool->libraryEntry);
    tool->libraryEntry = nullptr;
}

// The library of the document the context's clip belongs to (the current document's without a clip).
cLibraryImages* LibraryOf(const cPaintContext* ctx) {
    // A context without a clip, or a clip without a document, falls through to the current
    // document; the result is null only if there is no document, or it has no library to give.
    cStoryboard* document = ctx != nullptr && ctx->clip != nullptr ? ctx->clip->GetStoryboard() : nullptr;
    if (document == nullptr) {
        document = GetCurrentStoryboard();
    }
    return document != nullptr ? document->GetLibraryImages() : nullptr;
}

// Frees the grid before the two images it was constructed on, then publishes the cleared pointers
// so that the view doesn't keep the freed grid. The parameters, the source kind and libraryAuid
// survive.
void FreeGridOf(cDeformationTool* tool) {
    ReleaseLibraryEntry(tool);
    delete tool->grid;
    tool->grid = nullptr;
    delete tool->warpedImage;
    tool->warpedImage = nullptr;
    delete tool->sourceImage;
    tool->sourceImage = nullptr;
    tool->params.display.model = nullptr;
    tool->params.display.reference = nullptr;
    SetDeformationView(tool->params.display);
}

// Exact comparison of sizes and pixels. A null image on either side counts as different, which
// makes the preview try to build a new grid.
bool SameImage(const cRGBABlock* a, const cRGBABlock* b) {
    if (a == nullptr || b == nullptr || a->Width() != b->Width() || a->Height() != b->Height()) {
        return false;
    }
    // Rows are fetched and compared one at a time, by the bytes of their visible pixels alone, so
    // nothing is assumed about how rows follow each other in memory.
    const size_t row = size_t(a->Width()) * sizeof(cRGBAPixel);
    for (int32_t y = 0; y < a->Height(); ++y) {
        if (std::memcmp(a->Row(y), b->Row(y), row) != 0) {
            return false;
        }
    }
    return true;
}

// Null when the context is missing or its current tool is of another kind; a non-null result
// therefore also proves that ctx itself is not null.
cDeformationTool* DeformationOf(cPaintContext* ctx) {
    return ctx != nullptr ? AsDeformationTool(ctx->tool) : nullptr;
}

cWString FormatDouble(const char16_t* format, double v) {
    return cWString::Format(format, v);
}

// The current value is passed as the fallback text, so a key that is absent keeps it. Text that
// doesn't start with a number reads as 0, which is why callers clamp or normalise the result.
int32_t ReadInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t current) {
    const cWString text = GetConfigFileString(file, section, cWString(key), cWString::Format(u"%d", current));
    return int32_t(std::strtol(cNarrowText(text).Data(), nullptr, 10));
}

// The fallback goes through text with six decimals, so a current value with more digits comes back
// rounded. Text that isn't a number reads as 0.
double ReadDouble(tConfigFileHandle file, const cWString& section, const char16_t* key, double current) {
    const cWString text = GetConfigFileString(file, section, cWString(key), FormatDouble(u"%lf", current));
    return std::strtod(cNarrowText(text).Data(), nullptr);
}

// Colours are packed as alpha, red, green, blue from the high byte down, and stored as decimal
// numbers in the order red, green, blue and, where wanted, alpha.
uint32_t ReadColour(tConfigFileHandle file, const cWString& section, const char16_t* key, uint32_t current,
                    bool withAlpha) {
    const int32_t r = int32_t((current >> 16) & 0xFF), g = int32_t((current >> 8) & 0xFF);
    const int32_t b = int32_t(current & 0xFF), a = int32_t(current >> 24);
    const cWString fallback =
        withAlpha ? cWString::Format(u"%d %d %d %d", r, g, b, a) : cWString::Format(u"%d %d %d", r, g, b);
    const cWString text = GetConfigFileString(file, section, cWString(key), fallback);
    // sscanf stops at the first thing that isn't a number, and the components it didn't reach keep
    // these starting values. With alpha wanted, "10 20 30" gives 0xFF0A141E, because a missing
    // alpha counts as 255.
    int32_t v[4] = {r, g, b, 255};
    std::sscanf(cNarrowText(text).Data(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    const uint32_t alpha = withAlpha ? uint32_t(v[3] & 0xFF) : 0xFFu;
    // Only the low byte of each number is kept, so an out-of-range value wraps instead of spilling
    // into its neighbour: 256 becomes 0.
    return (alpha << 24) | (uint32_t(v[0] & 0xFF) << 16) | (uint32_t(v[1] & 0xFF) << 8) | uint32_t(v[2] & 0xFF);
}

// Writes the text form that ReadColour parses; the two must agree on the order of the numbers and
// on which keys carry alpha.
void WriteColour(tConfigFileHandle file, const cWString& section, const char16_t* key, uint32_t c, bool withAlpha) {
    const int32_t r = int32_t((c >> 16) & 0xFF), g = int32_t((c >> 8) & 0xFF), b = int32_t(c & 0xFF);
    SetConfigFileString(file, section, cWString(key),
                        withAlpha ? cWString::Format(u"%d %d %d %d", r, g, b, int32_t(c >> 24))
                                  : cWString::Format(u"%d %d %d", r, g, b));
}

int32_t DeformationSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    const cGridToolParams& p = static_cast<cDeformationTool*>(base)->params;
    // Written without decimals because the loader reads this key as an integer; a fractional
    // rigidity is rounded here.
    SetConfigFileString(file, section, cWString(u"Rigidity"), FormatDouble(u"%.0lf", p.rigidity));
    SetConfigFileString(file, section, cWString(u"SquareSize"), cWString::Format(u"%d", p.squareSize));
    SetConfigFileString(file, section, cWString(u"RegisterLocked"), cWString(p.display.locked != 0 ? u"1" : u"0"));
    SetConfigFileString(file, section, cWString(u"GridOpacity"), FormatDouble(u"%lf", p.display.opacity));
    WriteColour(file, section, u"GridColor", p.display.outlineColour, false);
    return 1;
}

int32_t DeformationLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    // Only the stored parameters change; no grid is touched. Each key falls back to the value the
    // tool has now, so a preset with a few keys changes just those.
    cGridToolParams& p = static_cast<cDeformationTool*>(base)->params;
    p.rigidity = ClampGridRigidity(ReadInt(file, section, u"Rigidity", int32_t(p.rigidity)));
    p.squareSize = ClampGridSquareSize(ReadInt(file, section, u"SquareSize", p.squareSize));
    // Any non-zero number counts as locked and is stored as 1, so the flag holds 0 or 1 whatever
    // the preset says.
    p.display.locked = ReadInt(file, section, u"RegisterLocked", p.display.locked) != 0 ? 1 : 0;
    p.display.opacity = std::clamp(ReadDouble(file, section, u"GridOpacity", p.display.opacity), 0.0, 1.0);
    p.display.outlineColour = ReadColour(file, section, u"GridColor", p.display.outlineColour, false);
    return 1;
}

int32_t GridToolResetDefaults(cTool*) {
    return 1;
}

void GridToolParseScriptArgs(cTool*, const cWString&, cWString&) {}

cTool* GridToolClone(const cTool*) {
    return nullptr;
}

// Besides freeing the tool, this function's address is its type tag: AsDeformationTool compares
// against it. Each tool kind therefore needs a Free function of its own, even if the bodies were
// alike.
void DeformationFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cDeformationTool*>(base);
    FreeGridOf(tool);
    nPanelRows::LetGoOfPanel(tool->panel);
    ReleaseToolDisplayName(tool);
    delete tool;
}

void DeformationBuildPanel(cPaintContext* ctx) {
    BuildDeformationPanel(DeformationOf(ctx), false);
}

// The warped picture into the work image: the bent current image replaces it, a bent library picture is laid over it.
void PutWarpedPicture(const cDeformationTool* tool, cRGBABlock* work) {
    // A library picture may differ in size from the work image, so it is blended in scaled; the
    // bent current image started as a clone of the same canvas and can be copied over pixel for
    // pixel.
    if (tool->sourceKind == kDeformSourceLibrary) {
        tool->warpedImage->BlendScaledTo(0, work, 0, 255, 0);
    } else {
        cRGBABlock::CopyPixelsTo(tool->warpedImage, work);
    }
}

// The warped picture over the work image while the canvas shows it, then the work image back as it was.
void DeformationPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cDeformationTool* tool = DeformationOf(ctx);
    if (tool == nullptr || ctx->currentImage == nullptr || ctx->backupImage == nullptr) {
        return;
    }
    // A picture changed under the grid (painted on while the tool waited, or an undo put an older one back) gives a
    // fresh grid over it.
    if (tool->sourceKind == kDeformSourceCurrentImage &&
        (tool->imageChanged || !SameImage(tool->sourceImage, ctx->backupImage))) {
        BuildDeformationFromCurrentImage(tool, ctx);
    } else if (tool->sourceKind == kDeformSourceLibrary && tool->imageChanged) {
        RebuildDeformation(tool, ctx);
    }
    // A rebuild just above can leave the tool without a grid, for instance when an image could not
    // be cloned. The overlay is then switched off and published, so the view doesn't go on drawing
    // it.
    if (tool->grid == nullptr || tool->warpedImage == nullptr) {
        tool->params.display.showOverlay = 0;
        SetDeformationView(tool->params.display);
        return;
    }
    tool->params.display.showOverlay = 1;
    SetDeformationView(tool->params.display);
    if (tool->sourceKind != kDeformSourceCurrentImage && tool->sourceKind != kDeformSourceLibrary) {
        return;
    }
    LockTools();
    // The feedback call has to come while the work image holds the warped picture. The copy from
    // backupImage after it takes the picture out again, so a preview leaves no pixels behind.
    PutWarpedPicture(tool, ctx->currentImage);
    ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
    cRGBABlock::CopyPixelsTo(ctx->backupImage, ctx->currentImage);
    UnlockTools();
}

// Nothing to prepare: the whole paste happens in the dab and is finished by DeformationEndStroke.
void DeformationBeginStroke(cPaintContext*, const cPenEvent&, int32_t) {}

// The paste: the warped picture into the work image, which the shape's flush stores in the current image.
void DeformationDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cDeformationTool* tool = DeformationOf(ctx);
    if (tool == nullptr || tool->warpedImage == nullptr || ctx->currentImage == nullptr ||
        (tool->sourceKind != kDeformSourceCurrentImage && tool->sourceKind != kDeformSourceLibrary)) {
        return;
    }
    LockTools();
    PutWarpedPicture(tool, ctx->currentImage);
    UnlockTools();
    // Unlike the preview, the picture stays in the work image. The whole canvas is marked dirty
    // because a bent grid can change pixels anywhere, and the commit at the end of the stroke
    // works from the dirty region.
    ctx->AddDirtyRect(0, 0, ctx->width, ctx->height);
}

void DeformationEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cDeformationTool* tool = DeformationOf(ctx);
    if (tool == nullptr) {
        return;
    }
    ctx->ClearFeedbackRect();
    // The pasted picture becomes the clean copy, and the next grid starts undeformed from it.
    CommitMainDirtyRegion(ctx);
    // A library picture stays the picture, bent as it was.
    if (tool->sourceKind == kDeformSourceCurrentImage) {
        // The build clones backupImage, so the commit has to come first; the other way round, the
        // new grid would cover the picture as it was before the paste.
        BuildDeformationFromCurrentImage(tool, ctx);
    }
    ctx->RequestRedraw();
}

// Without a clip or a current layer this is the default identifier, so two such states compare as
// the same image.
cGUID CurrentImageAuid(cPaintContext* ctx) {
    if (ctx->clip == nullptr || ctx->clip->mCurrentLayer == nullptr) {
        return cGUID();
    }
    return ctx->clip->mCurrentLayer->GetImageAuid(ctx->clip->mCurrentFrame);
}

void DeformationContextChanged(cPaintContext* ctx, uint32_t reason) {
    cDeformationTool* tool = DeformationOf(ctx);
    if (tool == nullptr) {
        return;
    }
    // The reason is a plain code with an optional flag for the call made before the change. They
    // are split here because the code is compared as a whole, while some steps may run only after
    // the change.
    const bool before = (reason & kContextBefore) != 0;
    const uint32_t plain = reason & ~kContextBefore;
    // Changes of colour, gradient, spare image or healing source don't alter the picture under the
    // grid, so they must not mark it as changed and cost the user the deformation.
    if (plain == kContextAPenColour || plain == kContextBPenColour || plain == kContextGradient ||
        plain == kContextSpareImage || plain == kContextHealingSource) {
        return;
    }
    // The source kind and the library picture's identifier outlast the tool's use: it comes back to the same picture.
    if (plain == kContextToolReplaced2) {
        FreeGridOf(tool);
        return;
    }
    // The grid was freed when the tool was put away, so it is made again once the tool is current.
    // The build also stores the image's identifier, so the comparison further down finds no
    // change.
    if (plain == kContextToolReplaced && !before) {
        RebuildDeformation(tool, ctx);
    } else if (plain == kContextClip) {
        // The grid isn't rebuilt here; the flag is picked up by the next DeformationPreview, so
        // several changes in a row cost one rebuild.
        tool->imageChanged = true;
    }
    if (tool->sourceKind == kDeformSourceCurrentImage && !before) {
        ctx->ClearFeedbackRect();
        if (ctx->clip != nullptr) {
            tool->frame = ctx->clip->mCurrentFrame;
        }
        // An undo, a redo or another drawing puts a new picture under the grid.
        const cGUID auid = CurrentImageAuid(ctx);
        // An undo or redo counts even if the identifier is the same, since the pixels behind it
        // can differ.
        if (!(auid == tool->imageAuid) || plain == kContextUndo || plain == kContextRedo) {
            tool->imageChanged = true;
            tool->imageAuid = auid;
        }
    }
}

// --- the texturizer ---

// The keys the texturizer and the auto-paint tool share, in their order of writing; the auto-paint tool's scribbles
// opacity goes after the content opacity.
void WriteRegistrationKeys(tConfigFileHandle file, const cWString& section, const cGridToolParams& p,
                           double contentOpacity, const double* scribblesOpacity) {
    SetConfigFileString(file, section, cWString(u"SquareSize"), cWString::Format(u"%d", p.squareSize));
    SetConfigFileString(file, section, cWString(u"Rigidity"), FormatDouble(u"%.0lf", p.rigidity));
    SetConfigFileString(file, section, cWString(u"RegisterLocked"), cWString(p.display.locked != 0 ? u"1" : u"0"));
    SetConfigFileString(file, section, cWString(u"ContentOpacity"), FormatDouble(u"%lf", contentOpacity));
    // The texturizer passes null here and so writes no such key.
    if (scribblesOpacity != nullptr)
        SetConfigFileString(file, section, cWString(u"ScribblesOpacity"), FormatDouble(u"%lf", *scribblesOpacity));
    SetConfigFileString(file, section, cWString(u"AutoScale"), cWString(p.display.solveOption != 0 ? u"1" : u"0"));
    SetConfigFileString(file, section, cWString(u"GridOpacity"), FormatDouble(u"%lf", p.display.opacity));
    // The key names and member names cross over: GridColor holds outlineColour without alpha,
    // while OutlinesColor holds gridColour with alpha, and DisplayOutlines holds showGrid.
    // ReadRegistrationKeys uses the same pairing, so a change on one side alone would mix up the
    // colours of stored presets.
    WriteColour(file, section, u"GridColor", p.display.outlineColour, false);
    WriteColour(file, section, u"OutlinesColor", p.display.gridColour, true);
    SetConfigFileString(file, section, cWString(u"DisplayOutlines"), cWString(p.display.showGrid != 0 ? u"1" : u"0"));
}

// The shared keys in their order of reading (the auto-paint tool reads its scribbles opacity before them).
void ReadRegistrationKeys(tConfigFileHandle file, const cWString& section, cGridToolParams& p, double& contentOpacity) {
    // Every value passes through a clamp or is reduced to 0 or 1, apart from the colours, whose
    // components ReadColour masks. A preset edited by hand can't bring in an opacity above 1 or a
    // square size outside its range.
    p.rigidity = ClampGridRigidity(ReadInt(file, section, u"Rigidity", int32_t(p.rigidity)));
    p.squareSize = ClampGridSquareSize(ReadInt(file, section, u"SquareSize", p.squareSize));
    p.display.locked = ReadInt(file, section, u"RegisterLocked", p.display.locked) != 0 ? 1 : 0;
    contentOpacity = std::clamp(ReadDouble(file, section, u"ContentOpacity", contentOpacity), 0.0, 1.0);
    p.display.solveOption = ReadInt(file, section, u"AutoScale", int32_t(p.display.solveOption)) != 0 ? 1 : 0;
    p.display.opacity = std::clamp(ReadDouble(file, section, u"GridOpacity", p.display.opacity), 0.0, 1.0);
    p.display.gridColour = ReadColour(file, section, u"OutlinesColor", p.display.gridColour, true);
    p.display.showGrid = ReadInt(file, section, u"DisplayOutlines", p.display.showGrid) != 0 ? 1 : 0;
    p.display.outlineColour = ReadColour(file, section, u"GridColor", p.display.outlineColour, false);
}

int32_t TexturizerSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cTexturizerTool*>(base);
    WriteRegistrationKeys(file, section, tool->params, tool->contentOpacity, nullptr);
    return 1;
}

int32_t TexturizerLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cTexturizerTool*>(base);
    ReadRegistrationKeys(file, section, tool->params, tool->contentOpacity);
    return 1;
}

void TexturizerFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cTexturizerTool*>(base);
    // The pass is ended while the tool and its panel still exist; the tool itself goes last. As
    // with the other kinds, this function's address identifies the tool.
    EndTexturizerPass(tool);
    nPanelRows::LetGoOfPanel(tool->panel);
    ReleaseToolDisplayName(tool);
    delete tool;
}

void TexturizerContextChanged(cPaintContext* ctx, uint32_t reason) {
    cTexturizerTool* tool = ctx != nullptr ? AsTexturizerTool(ctx->tool) : nullptr;
    // The before flag is masked off, so both forms of this reason end the use; the other reasons
    // are ignored.
    if (tool == nullptr || (reason & ~kContextBefore) != kContextToolReplaced2) {
        return;
    }
    EndTexturizerUse(tool);
}

// The apply step of the pass, from the shape's apply.
void TexturizerBeginStroke(cPaintContext* ctx, const cPenEvent&, int32_t) {
    // The tool is null when another kind is current, and then nothing happens.
    if (cTexturizerTool* tool = ctx != nullptr ? AsTexturizerTool(ctx->tool) : nullptr) {
        TexturizerApplyStep(tool);
    }
}

void TexturizerBuildPanel(cPaintContext* ctx) {
    BuildTexturizerPanel(ctx != nullptr ? AsTexturizerTool(ctx->tool) : nullptr, false);
}

// --- the auto-paint tool ---

int32_t AutoPaintSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cAutoPaintTool*>(base);
    WriteRegistrationKeys(file, section, tool->params, tool->contentOpacity, &tool->scribblesOpacity);
    return 1;
}

int32_t AutoPaintLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cAutoPaintTool*>(base);
    // Read on its own because the shared reader has no place for it; the order of reading doesn't
    // matter to the values, since each key is looked up by name.
    tool->scribblesOpacity =
        std::clamp(ReadDouble(file, section, u"ScribblesOpacity", tool->scribblesOpacity), 0.0, 1.0);
    ReadRegistrationKeys(file, section, tool->params, tool->contentOpacity);
    return 1;
}

void AutoPaintFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cAutoPaintTool*>(base);
    // The pass is ended first, while the tool's grid and images can still be reached through it.
    EndAutoPaintPass(tool);
    nPanelRows::LetGoOfPanel(tool->panel);
    ReleaseToolDisplayName(tool);
    delete tool;
}


// The apply step of the pass, from the shape's apply or the panel's apply button.
void AutoPaintBeginStroke(cPaintContext* ctx, const cPenEvent&, int32_t) {
    if (cAutoPaintTool* tool = ctx != nullptr ? AsAutoPaintTool(ctx->tool) : nullptr) {
        AutoPaintApplyStep(tool);
    }
}

void AutoPaintEndStroke(cPaintContext*, const cPenEvent&, int32_t) {}

void AutoPaintBuildPanel(cPaintContext* ctx) {
    BuildAutoPaintPanel(ctx != nullptr ? AsAutoPaintTool(ctx->tool) : nullptr, false);
}

// Made current on a scribbles layer, the tool starts a pass carrying the A pen colour from the current frame.
void AutoPaintContextChanged(cPaintContext* ctx, uint32_t reason) {
    cAutoPaintTool* tool = ctx != nullptr ? AsAutoPaintTool(ctx->tool) : nullptr;
    if (tool == nullptr) {
        return;
    }
    const uint32_t plain = reason & ~kContextBefore;
    if (plain == kContextToolReplaced2) {
        EndAutoPaintPass(tool);
        return;
    }
    // The test for a missing grid keeps a pass that is already under way from being started over.
    // A layer of another type, or a context without a pen colour, leaves the tool idle.
    if (plain == kContextToolReplaced && (reason & kContextBefore) == 0 && tool->grid == nullptr && ctx->clip != nullptr &&
        ctx->clip->mCurrentLayer != nullptr && ctx->clip->mCurrentLayer->mType == cLayer::kTypeScribbles &&
        ctx->aPenColour != nullptr) {
        if (StartAutoPaintPass(tool, ctx->clip, ctx->clip->mCurrentLayer, ScribblesPixelValue(*ctx->aPenColour),
                               ctx->clip->mCurrentFrame)) {
            ctx->RequestRedraw();
        }
    }
}

} // namespace

// Packs a pixel with alpha in the high byte: r 10, g 20, b 200, a 255 gives 0xFF0A14C8. Alpha is
// part of the value, so the same hue at another alpha doesn't match in the colour tests below.
uint32_t ScribblesPixelValue(const cRGBAPixel& p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

// Zero and negative sizes end up at the minimum as well. The panel test shows the limits: 2
// becomes 4, 250 becomes 100, and 95 stays as it is.
int32_t ClampGridSquareSize(int32_t n) {
    return n <= 3 ? kGridSquareSizeMin : n > kGridSquareSizeMax ? kGridSquareSizeMax : n;
}

// Zero and below give the minimum, and so does a fraction between zero and the minimum, through
// the final max.
double ClampGridRigidity(double r) {
    return r <= 0 ? kGridRigidityMin : r > kGridRigidityMax ? kGridRigidityMax : std::max(r, kGridRigidityMin);
}

double ClampGridScale(double s) {
    return std::clamp(s, kGridScaleMin, kGridScaleMax);
}

namespace {

// A new grid over the picture (taken by the tool) with the copy of the work image as its destination, at the old
// grid's scale. Without either image nothing changes and both are freed.
bool BuildDeformationOver(cDeformationTool* tool, cPaintContext* ctx, cRGBABlock* picture, cRGBABlock* warped,
                          int32_t kind) {
    if (picture == nullptr || warped == nullptr) {
        delete picture;
        delete warped;
        return false;
    }
    // Read before the old grid is deleted; it is the one setting carried from grid to grid, since
    // square size and rigidity come from the parameters. Pins and bending are lost.
    const double scale = tool->grid != nullptr ? tool->grid->GetScaleFactor() : 1.0;
    // The view is made to forget the old grid before it is deleted, so that it never holds a
    // pointer to freed memory; the new one is published once it is complete.
    tool->params.display.model = nullptr;
    SetDeformationView(tool->params.display);
    delete tool->grid;
    delete tool->sourceImage;
    delete tool->warpedImage;
    tool->sourceImage = picture;
    tool->warpedImage = warped;
    // The grid is given pointers to both images, but the tool stays their owner. They must live as
    // long as the grid does, hence the order of the deletes above.
    tool->grid =
        new nInkweave::cARAPGrid(tool->sourceImage, tool->warpedImage, tool->params.squareSize, tool->params.rigidity);
    if (scale != 1.0) {
        tool->grid->SetScaleFactor(scale);
    }
    tool->params.display.model = tool->grid;
    SetDeformationView(tool->params.display);
    if (ctx->clip != nullptr) {
        tool->frame = ctx->clip->mCurrentFrame;
    }
    // Recording the image's identifier and clearing the flag together tells the context and
    // preview callbacks that this grid matches what is on the canvas.
    tool->imageAuid = CurrentImageAuid(ctx);
    tool->imageChanged = false;
    tool->sourceKind = kind;
    ShowDeformationPanel(tool);
    return true;
}

} // namespace

void BuildDeformationFromCurrentImage(cDeformationTool* tool, cPaintContext* ctx) {
    // With an image missing, the old grid and source kind stay as they were; there is no return
    // value, so a caller has to look at sourceKind.
    if (ctx->backupImage == nullptr || ctx->currentImage == nullptr) {
        return;
    }
    ReleaseLibraryEntry(tool);
    // The grid bends a clone of the clean copy, so strokes in the work image can't alter its
    // source while it is in use.
    BuildDeformationOver(tool, ctx, cRGBABlock::Clone(ctx->backupImage), cRGBABlock::Clone(ctx->currentImage),
                         kDeformSourceCurrentImage);
}

bool BuildDeformationFromLibraryEntry(cDeformationTool* tool, cLibraryImageObject* entry, cPaintContext* ctx) {
    int32_t width = 0, height = 0;
    // A non-zero result from GetSize or GetImage means failure. All these checks come before the
    // tool is touched, so an entry that can't be read leaves the present grid in place.
    if (entry == nullptr || ctx->currentImage == nullptr || entry->GetSize(&width, &height) != 0 || width <= 0 ||
        height <= 0) {
        return false;
    }
    auto* picture = new (std::nothrow) cRGBABlock(width, height);
    if (picture == nullptr || entry->GetImage(picture) != 0) {
        delete picture;
        return false;
    }
    // The new reference is taken before the old one is dropped because both may be the same entry,
    // as when RebuildDeformation finds the picture already in use; releasing first could destroy
    // it.
    entry->AddRef();
    ReleaseLibraryEntry(tool);
    tool->libraryEntry = entry;
    tool->libraryAuid = entry->GetId();
    // The picture belongs to BuildDeformationOver from here on, which frees it on failure too;
    // only the entry's reference is left to give back.
    if (!BuildDeformationOver(tool, ctx, picture, cRGBABlock::Clone(ctx->currentImage), kDeformSourceLibrary)) {
        ReleaseLibraryEntry(tool);
        return false;
    }
    return true;
}

void RebuildDeformation(cDeformationTool* tool, cPaintContext* ctx) {
    if (tool->sourceKind == kDeformSourceLibrary) {
        // A picture gone from the library leaves the current image to bend.
        const cLibraryImages* library = LibraryOf(ctx);
        cLibraryImageObject* entry = library != nullptr ? library->FindEntry(tool->libraryAuid) : nullptr;
        if (entry != nullptr && BuildDeformationFromLibraryEntry(tool, entry, ctx)) {
            return;
        }
    }
    // Falling back also sets the source kind to the current image, so later rebuilds no longer try
    // the library until a picture is chosen again.
    BuildDeformationFromCurrentImage(tool, ctx);
}

bool ChooseDeformationSource(cDeformationTool* tool, cPaintContext* ctx, int32_t item) {
    if (item == kDeformSourceItemCurrentImage) {
        BuildDeformationFromCurrentImage(tool, ctx);
        // The build reports nothing, so success is judged by the source kind it leaves behind.
        return tool->sourceKind == kDeformSourceCurrentImage;
    }
    // An item that is neither of the two known ones gets a null library and is refused just below.
    cLibraryImages* library = item == kDeformSourceItemLibrary ? LibraryOf(ctx) : nullptr;
    if (library == nullptr || gChooseLibraryImage == nullptr) {
        return false;
    }
    // The chooser starts from the picture in use and writes its pick into the same variable. If it
    // returns false, the tool keeps its grid; a pick no longer in the library is a null entry,
    // which the build refuses.
    cGUID chosen = tool->libraryAuid;
    if (!gChooseLibraryImage(library, chosen)) {
        return false;
    }
    return BuildDeformationFromLibraryEntry(tool, library->FindEntry(chosen), ctx);
}

namespace nDeformationTool {
void SetLibraryImageChooser(tChooseLibraryImage chooser) {
    gChooseLibraryImage = chooser;
}
} // namespace nDeformationTool

// Rigidity can be changed on the living grid, so pins and bending are kept. The grid turns it into
// iterations as r x sqrt(r): 25 gives 125, and 100 gives 1000.
void SetDeformationRigidity(cDeformationTool* tool, double rigidity) {
    tool->params.rigidity = ClampGridRigidity(rigidity);
    if (tool->grid != nullptr) {
        tool->grid->SetRigidity(tool->params.rigidity);
    }
}

// The square size is fixed when a grid is constructed, so a change means a new grid, undeformed
// and without pins.
void SetDeformationSquareSize(cDeformationTool* tool, cPaintContext* ctx, int32_t size) {
    tool->params.squareSize = ClampGridSquareSize(size);
    RebuildDeformation(tool, ctx);
}

cTool* CreateDeformationTool() {
    auto* tool = new (std::nothrow) cDeformationTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    // The base is set up before the handlers are assigned, so its own values can't overwrite them.
    InitToolBase(tool);
    tool->Free = DeformationFree;
    tool->BuildPanel = DeformationBuildPanel;
    tool->SavePreset = DeformationSavePreset;
    tool->LoadPreset = DeformationLoadPreset;
    tool->ResetDefaults = GridToolResetDefaults;
    tool->ParseScriptArgs = GridToolParseScriptArgs;
    tool->Clone = GridToolClone;
    tool->Hover = DeformationPreview;
    tool->BeginStroke = DeformationBeginStroke;
    tool->Dab = DeformationDab;
    tool->EndStroke = DeformationEndStroke;
    tool->ContextChanged = DeformationContextChanged;
    tool->params = cGridToolParams{};
    SetToolDisplayName(tool, GetLocalizedText(kTextDeformationTool));
    return tool;
}

cTool* CreateTexturizerTool() {
    auto* tool = new (std::nothrow) cTexturizerTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->Free = TexturizerFree;
    tool->BuildPanel = TexturizerBuildPanel;
    tool->SavePreset = TexturizerSavePreset;
    tool->LoadPreset = TexturizerLoadPreset;
    tool->ResetDefaults = GridToolResetDefaults;
    tool->ParseScriptArgs = GridToolParseScriptArgs;
    tool->Clone = GridToolClone;
    tool->ContextChanged = TexturizerContextChanged;
    tool->Hover = TexturizerPreview;
    // The texturizer sets no dab or end handler of its own; its apply step runs from the start of
    // the stroke.
    tool->BeginStroke = TexturizerBeginStroke;
    tool->params = cGridToolParams{};
    SetToolDisplayName(tool, GetLocalizedText(kTextTexturizerTool));
    return tool;
}

// Makes a frame's scribbles in result: marks of the given colour come from the reference frame,
// warped by the grid, and all other colours come from current. Current must be at least as large
// as result, whose size sets the loops.
void PaintScribblesThroughGrid(nInkweave::cARAPGrid* grid, const cRGBABlock* referenceScribbles,
                               const cRGBABlock* current, uint32_t colour, cRGBABlock* result) {
    const int32_t w = result->Width(), h = result->Height();
    result->Clear();
    // Without a grid or reference, result simply becomes current with the given colour removed.
    if (grid != nullptr && referenceScribbles != nullptr) {
        cMask8Block whole(w, h, 0);
        Mask8FillCallback(&whole, 255);
        // Nearest sampling keeps pixel values exact. Interpolated edges would be blends that no
        // longer equal the colour, and the loop below would throw them away.
        grid->WarpImage(referenceScribbles, &whole, result, kSamplingNearest);
    }
    for (int32_t y = 0; y < h; ++y) {
        cRGBAPixel* out = result->Row(y);
        const cRGBAPixel* now = current->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (ScribblesPixelValue(out[x]) == colour) {
                continue;
            }
            // Marks of the colour already in current are dropped, so only the warped ones remain.
            // A pixel that is another colour in current is kept, unless a warped mark covers it.
            out[x] = ScribblesPixelValue(now[x]) == colour ? cRGBAPixel{} : now[x];
        }
    }
}

namespace {

// The source layers of a scribbles layer that the clip holds.
template <typename tVisit> void ForEachScribblesSource(const cMultiProject* clip, const cLayer* layer, tVisit visit) {
    if (layer == nullptr || layer->mScribbles == nullptr) {
        return;
    }
    const cValueArray<int32_t>& ids = layer->mScribbles->mSourceIds;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        // An identifier whose layer is no longer in the clip is skipped.
        if (const cLayer* source = cMultiProject::FindLayerById(clip, ids[i])) {
            visit(source);
        }
    }
}

// The stored frame of the drawing the layer shows at a clip frame, or false.
bool ShownDrawing(const cMultiProject* clip, const cLayer* layer, int32_t frame, int32_t* stored) {
    // Two mappings follow each other: clip frame to the layer's own frame, then own frame to the
    // stored drawing. On false, the output isn't written, so callers must test the result before
    // using it.
    int32_t own = 0;
    bool reversed = false;
    if (!cLayer::ResolveFrame(clip, layer, frame, &own, &reversed)) {
        return false;
    }
    *stored = layer->GetSourceFrame(own);
    return true;
}

} // namespace

// Starts from the layer's own span and can only widen it. A layer on 5 to 10 with sources on 3 to
// 8 and 7 to 14 gives 3 to 14.
void AutoPaintFrameRange(const cMultiProject* clip, const cLayer* layer, int32_t* first, int32_t* last) {
    *first = layer->mFirstFrame;
    *last = layer->mLastFrame;
    ForEachScribblesSource(clip, layer, [&](const cLayer* source) {
        *first = std::min(*first, source->mFirstFrame);
        *last = std::max(*last, source->mLastFrame);
    });
}

// True if at least one source layer starts a drawing at this frame: it shows one here, and the
// frame before shows none or a different one. A drawing held from 4 to 6 counts at 4 but not at 5
// or 6, so the walks don't stop on held frames.
bool AutoPaintShowsNewDrawing(const cMultiProject* clip, const cLayer* layer, int32_t frame) {
    bool fresh = false;
    ForEachScribblesSource(clip, layer, [&](const cLayer* source) {
        int32_t now = 0, before = 0;
        if (ShownDrawing(clip, source, frame, &now) &&
            (!ShownDrawing(clip, source, frame - 1, &before) || before != now)) {
            fresh = true;
        }
    });
    return fresh;
}

bool AutoPaintStepForward(cAutoPaintTool* tool, const cMultiProject* clip) {
    int32_t first = 0, last = 0;
    AutoPaintFrameRange(clip, tool->layer, &first, &last);
    // The frame moves on even if nothing is found, so after false it no longer names a stop;
    // AutoPaintNextFrame sets it back to the start frame.
    tool->currentFrame += 1;
    for (int32_t j = tool->currentFrame; j <= last; ++j) {
        if (AutoPaintShowsNewDrawing(clip, tool->layer, j)) {
            tool->currentFrame = j;
            return true;
        }
    }
    return false;
}

// The mirror of the forward step. It stops at the first frame of each drawing, not the last: from
// 9, with drawings beginning at 1, 4 and 8, the stops are 8, 4 and 1.
bool AutoPaintStepBackward(cAutoPaintTool* tool, const cMultiProject* clip) {
    int32_t first = 0, last = 0;
    AutoPaintFrameRange(clip, tool->layer, &first, &last);
    tool->currentFrame -= 1;
    for (int32_t b = tool->currentFrame; b >= first; --b) {
        if (AutoPaintShowsNewDrawing(clip, tool->layer, b)) {
            tool->currentFrame = b;
            return true;
        }
    }
    return false;
}

namespace {

// Exact match, alpha included; all other pixels become empty.
void KeepOnlyColour(cRGBABlock* image, uint32_t colour) {
    for (int32_t y = 0; y < image->Height(); ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < image->Width(); ++x) {
            if (ScribblesPixelValue(row[x]) != colour) {
                row[x] = cRGBAPixel{};
            }
        }
    }
}

bool UsesColour(const cRGBABlock& image, uint32_t colour) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (ScribblesPixelValue(row[x]) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Loads the images for the current frame. False means there is nothing to work on here: no layer,
// no memory, or a frame that already has the colour.
bool AutoPaintPrepare(cAutoPaintTool* tool) {
    cLayer* layer = tool->layer;
    if (layer == nullptr) {
        return false;
    }
    const int32_t w = layer->mWidth, h = layer->mHeight;
    cRGBABlock now(w, h);
    layer->GetEditImage(now, tool->currentFrame);
    // A frame that already holds marks of this colour is left as it is, so the pass doesn't
    // replace what is there.
    if (UsesColour(now, tool->colour)) {
        return false;
    }
    // These three are made once and reused from frame to frame. If one can't be allocated, those
    // already made stay with the tool.
    for (cRGBABlock** image : {&tool->referenceScribbles, &tool->preview, &tool->deformedDrawing}) {
        if (*image == nullptr) {
            *image = new (std::nothrow) cRGBABlock(w, h);
            if (*image == nullptr) {
                return false;
            }
        }
    }
    bool fresh = false;
    // A missing reference drawing marks the first preparation, the only one that can construct the
    // grid here.
    if (tool->referenceDrawing == nullptr) {
        tool->referenceDrawing = new (std::nothrow) cRGBABlock(w, h);
        if (tool->referenceDrawing == nullptr) {
            return false;
        }
        layer->GetEditImage(*tool->referenceDrawing, tool->referenceFrame);
        KeepOnlyColour(tool->referenceDrawing, tool->colour);
        fresh = true;
    }
    // The tool owns each composed image, so the previous frame's is freed first. The display holds
    // the same pointer and has to be given the new one straight after.
    delete tool->targetDrawing;
    tool->targetDrawing = layer->ComposeScribblesSources(tool->currentFrame);
    tool->params.display.reference = tool->targetDrawing;
    SetGridEditDisplay(tool->params.display);
    tool->referenceScribbles->Clear();
    layer->GetEditImage(*tool->referenceScribbles, tool->referenceFrame);
    KeepOnlyColour(tool->referenceScribbles, tool->colour);
    // The grid is constructed while referenceDrawing still holds nothing but the colour's marks.
    // The source layers' art replaces that image further down, so moving this block below it would
    // build the grid from a different picture.
    if (fresh && tool->grid == nullptr) {
        tool->grid = new nInkweave::cARAPGrid(tool->referenceDrawing, tool->deformedDrawing, tool->params.squareSize,
                                              tool->params.rigidity);
        tool->params.display.model = tool->grid;
        SetGridEditDisplay(tool->params.display);
    }
    // If no art can be composed for the reference frame, the old image stays and the grid keeps
    // pointing at it.
    if (cRGBABlock* art = layer->ComposeScribblesSources(tool->referenceFrame)) {
        delete tool->referenceDrawing;
        tool->referenceDrawing = art;
        if (tool->grid != nullptr) {
            // The grid and its warp each keep a raw pointer to the source image that was just
            // deleted; both have to be moved to the new one before Render reads it.
            tool->grid->mSource = art;
            if (tool->grid->mWarp != nullptr) {
                tool->grid->mWarp->source = art;
            }
            tool->grid->Render();
        }
    }
    return true;
}

// Moves the pass to its next stop. Phase 1 walks forward and phase 2 backward; false means that
// both walks are done, or that the phase is neither.
bool AutoPaintNextFrame(cAutoPaintTool* tool, const cMultiProject* clip) {
    if (tool->phase == 1) {
        if (AutoPaintStepForward(tool, clip)) {
            return true;
        }
        // The forward walk is over: the layer's last drawing is held to the end of its source layers.
        int32_t first = 0, last = 0;
        AutoPaintFrameRange(clip, tool->layer, &first, &last);
        // The range includes the layer's own span, so a difference can only mean that a source
        // layer ends later.
        if (last != tool->layer->mLastFrame) {
            ExtendPassLayer(tool->layer, kStretchHold, tool->layer->mFirstFrame, last);
        }
        // The backward walk begins again at the start frame, with that frame as its reference too,
        // instead of carrying on from where the forward walk ended. The same call then goes on to
        // the first backward step.
        tool->currentFrame = tool->referenceFrame = tool->startFrame;
        tool->phase = 2;
    }
    return tool->phase == 2 && AutoPaintStepBackward(tool, clip);
}

cTool* CreateAutoPaintTool() {
    auto* tool = new (std::nothrow) cAutoPaintTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->Free = AutoPaintFree;
    tool->BuildPanel = AutoPaintBuildPanel;
    tool->SavePreset = AutoPaintSavePreset;
    tool->LoadPreset = AutoPaintLoadPreset;
    tool->ResetDefaults = GridToolResetDefaults;
    tool->ParseScriptArgs = GridToolParseScriptArgs;
    tool->Clone = GridToolClone;
    tool->Hover = AutoPaintPreview;
    // As with the texturizer, the work is done at the start of the stroke; the end handler does
    // nothing, and no dab handler is set here.
    tool->BeginStroke = AutoPaintBeginStroke;
    tool->EndStroke = AutoPaintEndStroke;
    tool->ContextChanged = AutoPaintContextChanged;
    tool->params = cGridToolParams{};
    SetToolDisplayName(tool, GetLocalizedText(kTextAutoPaintTool));
    return tool;
}

// Free is set once, by the create function, and is unique to the kind, so comparing it makes the
// downcast valid without run-time type information. Null gives null.
cAutoPaintTool* AsAutoPaintTool(cTool* tool) {
    return tool != nullptr && tool->Free == AutoPaintFree ? static_cast<cAutoPaintTool*>(tool) : nullptr;
}

cDeformationTool* AsDeformationTool(cTool* tool) {
    return tool != nullptr && tool->Free == DeformationFree ? static_cast<cDeformationTool*>(tool) : nullptr;
}

cTexturizerTool* AsTexturizerTool(cTool* tool) {
    return tool != nullptr && tool->Free == TexturizerFree ? static_cast<cTexturizerTool*>(tool) : nullptr;
}

// Has to run before one of these kinds is activated, as the panel test does; the factories return
// null when memory runs out.
void RegisterDeformationTools() {
    RegisterToolFactory(kToolKindAutoPaint, CreateAutoPaintTool);
    RegisterToolFactory(kToolKindGrid, CreateDeformationTool);
    RegisterToolFactory(kToolKindTexturizer, CreateTexturizerTool);
}
