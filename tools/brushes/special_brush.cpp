/*
 * Paints with what is already on the canvas: dabs carry an averaged colour or a block of pixels
 * along the stroke, or collect coverage for the warp modes. SpecialBeginStroke prepares the
 * carried data, SpecialDabSlot and SpecialSegment lead to the dabs, and SpecialBrushDab picks the
 * work by drawing mode and pen button. The carrying modes write straight into the current image,
 * while warp and dry-erase dabs fill the coverage, which SpecialCompositeRegion turns into pixels.
 * Mask, spacing and opacity table are derived from the settings, the table from the mode too, so a
 * change must be followed by remaking them.
 */
#include "tools/brushes/special_brush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "config/config_access.h"
#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/dab_coverage.h"
#include "image/filter_modes.h"
#include "image/mask_block.h"
#include "image/tool_span.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

using namespace nBrushParts;

namespace {

constexpr uint32_t kSpecialBrushNameText = 23358;

// Panel heights in interface units: without the opacity row in the warp modes.
constexpr int32_t kSpecialPanelHeight = 235;
constexpr int32_t kWarpPanelHeight = 216;

// Span kernels of the second button: restore (the work image back under the dab) and erase (a dry-erase stroke).
constexpr int32_t kRestoreKernel = 23;
constexpr int32_t kEraseKernel = 6;
// The flags word of an unavailable mode-list entry, and the impress entry's place in the lists.
constexpr uint32_t kEntryUnavailable = 8;
// Must stay the position of kSpecialModeImpress in kSpecialModes, counted from 0, because
// SetImpressAvailability finds the entry by this index.
constexpr int32_t kImpressEntry = 3;
constexpr uint32_t kEntryColour = 0xff000000;

// The segment walk's carried value, shared by every special brush.
double gSpecialWalkCarried = 0.0;

// Ties a mode's code to the id of its localised text and to the name that scripts use.
struct cSpecialModeEntry {
    uint32_t code;
    uint32_t text;
    const char16_t* name;
};

// The order is part of the behaviour: a script may give a mode as its position here, so "3" is
// impress, and the action names count the same positions from 1. Inserting a mode in the middle
// would shift both, and kImpressEntry as well.
constexpr cSpecialModeEntry kSpecialModes[kSpecialModeCount] = {
    {kSpecialModeSmear, 23875, u"smear"},
    {kSpecialModeShift, 23873, u"shift"},
    {kSpecialModeMixer, 23874, u"mixer"},
    {kSpecialModeImpress, 23872, u"impress"},
    {kSpecialModeColorSmear, 9523895, u"colorsmear"},
    {kSpecialModeWarpIn, 24250, u"Warp In"},
    {kSpecialModeWarpOut, 24251, u"Warp Out"},
};

// Keeps the texts beside the menu items because each item's label is a pointer into them, so the
// two must live equally long.
struct cSpecialModeList {
    cWStringList texts;
    cAIMenuItem items[kSpecialModeCount + 1];
};

// Each name is formatted on first use into its own static buffer, so the returned pointer stays
// valid: index 0 gives "Drawing Mode 1". The index must lie between 0 and kSpecialModeCount - 1.
char* ModeAction(int32_t index) {
    static char names[kSpecialModeCount][32];
    if (names[index][0] == '\0') {
        std::snprintf(names[index], sizeof(names[index]), "Drawing Mode %d", int(index + 1));
    }
    return names[index];
}

// Both lists are built once and then shared: the script names for true, the localised labels for
// false. The returned array is static and not the caller's to free, and a flag changed in it shows
// for every special brush.
cAIMenuItem* ModeList(bool names) {
    static cSpecialModeList lists[2];
    static bool built[2] = {};
    cSpecialModeList& list = lists[names ? 1 : 0];
    if (!built[names ? 1 : 0]) {
        // All texts are appended before any address is taken, so no label points into a list that
        // is still growing.
        for (const cSpecialModeEntry& entry : kSpecialModes) {
            list.texts.Append(names ? cWString(entry.name) : GetLocalizedText(entry.text));
        }
        for (int32_t i = 0; i < kSpecialModeCount; ++i) {
            cAIMenuItem& item = list.items[i];
            item.label = &list.texts[i];
            item.labelColor = kEntryColour;
            item.id = int32_t(kSpecialModes[i].code);
            item.actionName = names ? nullptr : ModeAction(i);
            item.flags = 0;
        }
        built[names ? 1 : 0] = true;
    }
    return list.items;
}

bool IsSpecialMode(uint32_t code) {
    return std::any_of(std::begin(kSpecialModes), std::end(kSpecialModes),
                       [code](const cSpecialModeEntry& e) { return e.code == code; });
}

// The opacity table, panel form, comparison, hover and dab all branch on this, so a further warp
// mode has to be added here as well as to SpecialCompositeRegion.
bool IsWarpMode(uint32_t code) {
    return code == kSpecialModeWarpIn || code == kSpecialModeWarpOut;
}

// The cast is unchecked. It holds because AllocateSpecialBrush installs these slots on special
// brushes.
cSpecialBrushTool* Special(cTool* tool) {
    return static_cast<cSpecialBrushTool*>(tool);
}

const cSpecialBrushTool* Special(const cTool* tool) {
    return static_cast<const cSpecialBrushTool*>(tool);
}

// The context's tool must be a special brush or null; null comes back as null, which
// SpecialBuildPanel tests for.
cSpecialBrushTool* ContextSpecial(cPaintContext* ctx) {
    return static_cast<cSpecialBrushTool*>(ctx->tool);
}

// The stencil when it covers the canvas; a smaller one counts as absent, as for the span kernels.
const cMask8Block* UsableStencil(const cMask8Block* stencil, int32_t width, int32_t height) {
    if (stencil == nullptr || stencil->mWidth < width || stencil->mHeight < height) {
        return nullptr;
    }
    return stencil;
}

// The rows that a field mode reads: 1 the odd rows, 2 the even ones, anything else all rows.
bool FieldRow(int32_t fieldMode, int32_t row) {
    return fieldMode == 1 ? (row & 1) != 0 : fieldMode == 2 ? (row & 1) == 0 : true;
}

// Clears the pick-up image and fills it with the image's pixels at (x, y), clipped to the image; in field modes 1
// and 2 only the rows of that field are taken.
void PickUp(const cRGBABlock* image, int32_t x, int32_t y, cRGBABlock* pickUp, int32_t fieldMode) {
    // Clearing first matters at the image's edges: pixels outside the image are not copied and
    // would otherwise keep what an earlier dab picked up. An absent or empty image leaves the
    // pick-up cleared.
    pickUp->Clear();
    if (image == nullptr || !image->HasPixels()) {
        return;
    }
    // For x -5, a pick-up 43 wide and an image 100 wide, x0 is 0 and x1 is 38, so 38 pixels land
    // in columns 5 to 42. The far edges are added in 64 bits because position plus size could pass
    // the int32_t range.
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + pickUp->Width(), image->Width()));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + pickUp->Height(), image->Height()));
    for (int32_t py = std::max(y, 0); py < y1; ++py) {
        if (x0 < x1 && FieldRow(fieldMode, py)) {
            std::copy(image->Row(py) + x0, image->Row(py) + x1, pickUp->Row(py - y) + (x0 - x));
        }
    }
}

// The pick-up image's top-left for a dab or a press at the position: centred on the nearest pixel.
void PickUpOrigin(const cRGBABlock& pickUp, double x, double y, int32_t& left, int32_t& top) {
    // Adding 0.5 before the floor rounds to the nearest pixel for negative positions too. With x
    // 10.4 and a width of 43 the left edge is 10 - 21 = -11.
    left = int32_t(std::floor(x + 0.5)) - pickUp.Width() / 2;
    top = int32_t(std::floor(y + 0.5)) - pickUp.Height() / 2;
}

// Smear, impress and colorsmear: the carried colour taken from under the dab and painted through it.
void CarryColour(cPaintContext* ctx, cSpecialBrushTool* brush, const cMask16Block& mask, int32_t x, int32_t y,
                 int32_t strength, int32_t flags) {
    cBrushParams& p = brush->brush;
    // The field that is painted (1 the odd rows, 2 the even ones): the complement of the rows the kernels skip.
    const int32_t field = int32_t(ctx->otherField);
    // The carried colour is read from the context's tool when this runs, so a mode that averages
    // first lays down the new colour and one that paints first lays down the old.
    auto paint = [&] {
        FillToolColourThrough(mask, 0, 0, x, y, mask.mWidth, mask.mHeight, ctx, p.opacityTable, strength);
    };
    switch (brush->drawingMode) {
    case kSpecialModeSmear:
        // The first dab drops the pen colour that SpecialBeginStroke stored, so if nothing can be
        // averaged the fallback is an empty pixel and not that colour.
        if (flags == kToolDabFirst) {
            brush->carriedColour = cRGBAPixel{};
        }
        // Smear averages before it paints, so each dab shows the mean of what lies under it now;
        // the former colour serves only as the fallback.
        brush->carriedColour = AverageUnderMask(mask, ctx->currentImage, x, y, mask.mWidth, mask.mHeight, field,
                                                brush->carriedColour, true);
        paint();
        break;
    case kSpecialModeImpress: {
        // Without a spare image the backup image is sampled, so impress still has a source when
        // its menu entry is marked unavailable.
        const cRGBABlock* from = ctx->spareImage != nullptr ? ctx->spareImage : ctx->backupImage;
        brush->carriedColour =
            AverageUnderMask(mask, from, x, y, mask.mWidth, mask.mHeight, field, brush->carriedColour, true);
        paint();
        break;
    }
    case kSpecialModeColorSmear: {
        // The colour carried so far is painted before it is mixed, so a stroke's first dab can lay
        // down the pen colour. A carried alpha of 0 skips the paint but not the averaging, which
        // lets a colour build up from the canvas.
        if (brush->carriedColour.a != 0) {
            paint();
        }
        const cRGBAPixel average = AverageUnderMask(mask, ctx->currentImage, x, y, mask.mWidth, mask.mHeight, field,
                                                    brush->carriedColour, false);
        // Each channel goes halfway to the average, with halves rounded up: 10 and 13 give 24 / 2
        // = 12. The average was taken after the paint, so it already includes this dab.
        cRGBAPixel& c = brush->carriedColour;
        c = cRGBAPixel{uint8_t((c.b + average.b + 1) / 2), uint8_t((c.g + average.g + 1) / 2),
                       uint8_t((c.r + average.r + 1) / 2), uint8_t((c.a + average.a + 1) / 2)};
        break;
    }
    default:
        break;
    }
}

// Shift and mixer: the carried pixels laid down through the dab, then the pixels under the dab picked up.
void CarryPixels(cPaintContext* ctx, cSpecialBrushTool* brush, const cMask16Block& mask, int32_t x, int32_t y,
                 int32_t strength) {
    // The pick-up image is absent when SpecialBeginStroke could not make it; the dab then leaves
    // the canvas unchanged.
    cRGBABlock* pickUp = brush->brush.previewImage;
    if (pickUp == nullptr || !pickUp->HasPixels()) {
        return;
    }
    // The mask follows the size and aspect connections while the pick-up keeps its size, so their
    // common part is centred in both. A mask 41 wide and a pick-up 43 wide give w 41, mx 0 and a
    // source offset of 1.
    const int32_t w = std::min(mask.mWidth, pickUp->Width());
    const int32_t h = std::min(mask.mHeight, pickUp->Height());
    const int32_t mx = (mask.mWidth - w) / 2;
    const int32_t my = (mask.mHeight - h) / 2;
    BlendImageThroughMask(mask, mx, my, *pickUp, (pickUp->Width() - w) / 2, (pickUp->Height() - h) / 2,
                          ctx->currentImage, x + mx, y + my, w, h, ctx->width, ctx->height,
                          UsableStencil(ctx->stencilMask, ctx->width, ctx->height), strength);
    // Centred on the dab's centre, on whole pixels: the top-left plus half the mask (where the press took it too).
    const int32_t left = x + mask.mWidth / 2 - pickUp->Width() / 2;
    // The same centring as in the blend: with widths 41 and 43 left is x + 20 - 21 = x - 1, which
    // puts pick-up column 1 on the mask's first column. Picking up after the blend means the new
    // pixels already hold part of what was carried.
    const int32_t top = y + mask.mHeight / 2 - pickUp->Height() / 2;
    PickUp(ctx->currentImage, left, top, pickUp, int32_t(ctx->otherField));
}

// Makes the pick-up image size x size; an existing one of that size is kept with its pixels. False when it cannot
// be made; fresh tells whether it was made now.
bool EnsurePickUp(cBrushParams& p, int32_t size, bool& fresh) {
    fresh = false;
    if (p.previewImage != nullptr && p.previewImage->Width() == size && p.previewImage->Height() == size &&
        p.previewImage->HasPixels()) {
        return true;
    }
    // The old image is released before a new one is tried, so previewImage is null whenever this
    // returns false.
    delete p.previewImage;
    p.previewImage = nullptr;
    if (size <= 0) {
        return false;
    }
    auto* image = new (std::nothrow) cRGBABlock(size, size);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return false;
    }
    p.previewImage = image;
    fresh = true;
    return true;
}

// ---- slots ---------------------------------------------------------------------------------------------------------

void SpecialCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    cSpecialBrushTool* brush = ContextSpecial(ctx);
    const cBrushParams& p = brush->brush;
    // In the remaining modes the dabs have already written into the current image, so without a
    // kernel there is nothing to compose here.
    tToolSpanKernel kernel = nullptr;
    if (brush->drawingMode == kSpecialModeWarpIn) {
        kernel = WarpInKernel;
    } else if (brush->drawingMode == kSpecialModeWarpOut) {
        kernel = WarpOutKernel;
    } else if (p.dryErase != 0) {
        kernel = GetToolSpanKernel(kEraseKernel);
    }
    if (kernel != nullptr) {
        RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable, kernel);
    }
}

void SpecialBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cSpecialBrushTool* brush = ContextSpecial(ctx);
    cBrushParams& p = brush->brush;
    p.carried = 0.0;
    const uint32_t mode = brush->drawingMode;
    if (mode == kSpecialModeMixer || mode == kSpecialModeShift) {
        // Radius 20 gives 43, the diameter plus 3. The cap comes before the cast because
        // converting a double beyond the int32_t range is undefined.
        const int32_t size = int32_t(std::min(p.Radius * 2.0 + 3.0, 2147483647.0));
        bool fresh = false;
        if (!EnsurePickUp(p, size, fresh)) {
            nBase::nUserInteraction::WarningDefault();
            return;
        }
        // Mixer fills the block with the pen colour at every stroke. Shift samples the canvas only
        // into a fresh image, so at an unchanged size a later stroke goes on with the pixels
        // already in it.
        if (mode == kSpecialModeMixer) {
            const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{};
            for (int32_t y = 0; y < size; ++y) {
                std::fill_n(p.previewImage->Row(y), size, colour);
            }
        } else if (fresh) {
            int32_t left = 0;
            int32_t top = 0;
            PickUpOrigin(*p.previewImage, sample.x, sample.y, left, top);
            PickUp(ctx->currentImage, left, top, p.previewImage, int32_t(ctx->otherField));
        }
    }
    // This is colorsmear's first paint and the averaging fallback for impress and colorsmear.
    brush->carriedColour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{};
    // Fixed here for the whole stroke, because the dabs choose between coverage and direct
    // restoring by it, and SpecialCompositeRegion has to compose with the matching kernel.
    p.dryErase = (sample.buttons & kSecondButton) != 0 && p.Dry != 0 ? 1 : 0;
    p.lastSample = sample;
}

void SetImpressAvailability(const cPaintContext* ctx) {
    // Only the shared menu list is marked; the list of script names keeps its flags at 0.
    ModeList(false)[kImpressEntry].flags = ctx->spareImage == nullptr ? kEntryUnavailable : 0;
}

void SpecialBuildPanel(cPaintContext* ctx);

void SpecialContextChanged(cPaintContext* ctx, uint32_t reason) {
    if (reason == kContextBPenColour) {
        return;
    }
    cSpecialBrushTool* brush = ContextSpecial(ctx);
    cBrushParams& p = brush->brush;
    // Dropping the pick-up image makes the next shift stroke sample the canvas again instead of
    // going on with old pixels.
    if (reason == kContextToolReplaced2) {
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    SetImpressAvailability(ctx);
    // The stroke box is committed ahead of the mask and table rebuilds, so it is dealt with before
    // the data its dabs used is replaced.
    CommitStrokeBox(ctx, p);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    if (reason == kContextDrawingMode) {
        // The opacity table follows the mode (the warp modes ignore Opacity); the panel shows the mode's rows.
        BuildSpecialOpacityTable(brush);
        // The two panel forms differ in height and rows, so an open panel is released and built
        // anew; refreshing its values would not be enough.
        if (p.panel != nullptr && IsRequesterValid(p.panel)) {
            ReleaseBrushPanel(brush);
            SpecialBuildPanel(ctx);
        }
    }
}

void SpecialDabSlot(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    // DabDue filters only the dabs that arrive through this slot. SpecialSegment hands
    // SpecialBrushDab to the walk directly, so the walk's dabs do not pass this test.
    if (DabDue(ContextSpecial(ctx)->brush, sample, flags)) {
        SpecialBrushDab(ctx, sample, flags);
    }
}

void SpecialSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    WalkDabSegment(ctx, ContextSpecial(ctx)->brush, gSpecialWalkCarried, from, to, first, SpecialBrushDab);
}

// The hover preview of the template; the warp modes show the dab at full opacity.
void SpecialHover(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cBrushParams& p = ContextSpecial(ctx)->brush;
    // Opacity is raised only for the length of the preview call and then put back, so the user's
    // setting survives a hover in a warp mode.
    const int32_t opacity = p.Opacity;
    if (IsWarpMode(ctx->tool->drawingMode)) {
        p.Opacity = 100;
    }
    BrushShowDabPreview(ctx, sample, flags);
    p.Opacity = opacity;
}

bool SpecialEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const cBrushParams& a = Special(tool)->brush;
    const cBrushParams& b = Special(other)->brush;
    if (a.Radius != b.Radius || a.Power != b.Power || a.Aspect != b.Aspect || a.Angle != b.Angle || a.Dry != b.Dry ||
        a.StepOn != b.StepOn || a.StepVal != b.StepVal) {
        return false;
    }
    // Opacity is left out for the warp modes because their table is built at 100 whatever the
    // setting says: two warp brushes at 30 and 80 paint alike.
    if (!IsWarpMode(tool->drawingMode) && a.Opacity != b.Opacity) {
        return false;
    }
    return !BrushPartsDiffer(a, b);
}

// Also the way out for a brush that was only partly made, when AllocateSpecialBrush or
// SpecialClone fails midway. The panel is released first, while the brush's parts still exist, and
// the record itself goes last.
void SpecialFree(cTool* tool, int32_t flags) {
    (void)flags;
    cSpecialBrushTool* brush = Special(tool);
    ReleaseBrushPanel(brush);
    DeleteBrushParts(brush->brush);
    ReleaseToolDisplayName(brush);
    delete brush;
}

int32_t SpecialResetDefaults(cTool* tool) {
    cSpecialBrushTool* brush = Special(tool);
    cBrushParams& p = brush->brush;
    // The values come from the brush's stored defaults, whose power is 50. They are set first
    // because the spacing, mask and table below are computed from them.
    SetBrushSettings(p, p.defaults);
    SetConnectionDefaults(p, p.defaults);
    if (p.profile != nullptr) {
        p.profile->SetPreset(p.defaults.profilePreset);
    }
    UpdateSpacing(brush);
    RefreshBrushPanel(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildSpecialOpacityTable(brush);
    return 1;
}

cSpecialBrushTool* AllocateSpecialBrush();

// Makes a complete default brush and overwrites it with the source's name, settings, connections
// and profile. The mode is copied before the opacity table is built, since the table depends on
// it.
cTool* SpecialClone(const cTool* tool) {
    const cSpecialBrushTool* source = Special(tool);
    cSpecialBrushTool* brush = AllocateSpecialBrush();
    if (brush == nullptr) {
        return nullptr;
    }
    ReleaseToolDisplayName(brush);
    SetToolDisplayName(brush, GetToolDisplayName(source));
    brush->kind = source->kind;
    brush->drawingMode = source->drawingMode;
    brush->modeList = source->modeList;
    brush->modeList2 = source->modeList2;
    const cBrushParams& s = source->brush;
    cBrushParams& p = brush->brush;
    CopyBrushSettings(p, s);
    const cConnection* sources[] = {s.ConAspect, s.ConAngle, s.ConPower, s.ConSize};
    cConnection** targets[] = {&p.ConAspect, &p.ConAngle, &p.ConPower, &p.ConSize};
    for (int32_t i = 0; i < 4; ++i) {
        // The copy is made before the clone's own connection is deleted, so after a failure the
        // clone still owns whatever its pointers name and SpecialFree can release it whole. A
        // source connection that is null does not count as a failure.
        cConnection* copy = CopyConnection(sources[i]);
        if (sources[i] != nullptr && copy == nullptr) {
            SpecialFree(brush, 0);
            return nullptr;
        }
        delete *targets[i];
        *targets[i] = copy;
    }
    if (s.profile != nullptr) {
        *p.profile = *s.profile;
    }
    // The distance is a percentage of the radius: 12.5 at radius 20 gives 2.5 pixels, and StepOn 0
    // turns the result into 0.
    p.spacing = p.StepVal * p.Radius * 0.01 * p.StepOn;
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildSpecialOpacityTable(brush);
    return brush;
}

// ---- presets -------------------------------------------------------------------------------------------------------

int32_t SpecialSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    // The dab brushes' keys, without "Gradient": the brush has none.
    return SaveDabBrushPreset(Special(tool), file, section, false);
}

// A preset may come from anywhere: every value read is brought into the brush's limits before it is used, and a mode
// code that is none of the brush's keeps the current mode.
void ClampSettings(cSpecialBrushTool* brush, uint32_t formerMode) {
    cBrushParams& p = brush->brush;
    // Finiteness is tested separately because a clamp would let a NaN through; such a radius
    // becomes the minimum.
    p.Radius =
        std::isfinite(p.Radius) ? std::clamp(p.Radius, kBrushMinimumRadius, kBrushMaximumRadius) : kBrushMinimumRadius;
    p.Power = std::clamp(p.Power, 0, 100);
    p.Opacity = std::clamp(p.Opacity, 1, 100);
    p.Aspect = std::clamp(p.Aspect, 1, 100);
    // The remainder keeps its sign, so 725 becomes 5 and -370 becomes -10.
    p.Angle %= 360;
    p.Dry = p.Dry != 0 ? 1 : 0;
    p.StepOn = p.StepOn != 0 ? 1 : 0;
    p.StepVal = std::isfinite(p.StepVal) ? std::max(p.StepVal, 0.0) : 0.0;
    if (!IsSpecialMode(brush->drawingMode)) {
        brush->drawingMode = formerMode;
    }
}

int32_t SpecialLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cSpecialBrushTool* brush = Special(tool);
    // Mode and gradient are remembered before the shared loader can overwrite them. The gradient
    // is put back in every case, the mode only when the loaded code is unknown.
    const uint32_t mode = brush->drawingMode;
    const int32_t gradient = brush->usesGradient;
    LoadDabBrushPreset(brush, file, section, false);
    // The brush has no gradient: a "Gradient" key is not one of its keys.
    brush->usesGradient = gradient;
    // Clamping has to precede the lines below, which size the mask and fill the table from these
    // values. The preset is reported as loaded even when a value had to be clamped.
    ClampSettings(brush, mode);
    cBrushParams& p = brush->brush;
    p.spacing = p.StepVal * p.Radius * 0.01 * p.StepOn;
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildSpecialOpacityTable(brush);
    return 1;
}

// ---- script --------------------------------------------------------------------------------------------------------

// The backup line ends with the profile, after the connections.
const cBrushScriptForm kSpecialScript = {u"cv_specialbrush ", kBrushMaximumRadius, true, true};

// The mode by name: digits are an index into the name list; other texts are compared without regard to case with the
// script names, then with the localised texts. The brush in use changes its mode with the usual notices.
void SetSpecialModeByName(cSpecialBrushTool* brush, const cWString& text) {
    if (brush == GetCurrentTool()) {
        brush->SetDrawingModeByName(text);
        return;
    }
    const cAIMenuItem* names = ModeList(true);
    const cAIMenuItem* labels = ModeList(false);
    // Text made only of digits is never tried as a name: "3" picks impress, while "12" is out of
    // range and leaves the mode as it was. An empty text does not count as digits.
    bool digits = !text.IsEmpty();
    for (int32_t i = 0; i < text.Length(); ++i) {
        digits = digits && text[i] >= u'0' && text[i] <= u'9';
    }
    if (digits) {
        const int32_t index = nWideText::ReadLong(text.Text());
        if (index >= 0 && index < kSpecialModeCount) {
            brush->drawingMode = uint32_t(names[index].id);
        }
        return;
    }
    // Script names are tried first, so where a script name equals another mode's localised label,
    // the script name wins.
    for (const cAIMenuItem* list : {names, labels}) {
        for (int32_t i = 0; i < kSpecialModeCount; ++i) {
            if (list[i].label->EqualsNoCase(text)) {
                brush->drawingMode = uint32_t(list[i].id);
                return;
            }
        }
    }
}

// The dab brushes' pairs apply here too, but for three: a leading number is a key like any other word, "gradient"
// is no key of this brush, and "mode" names the brush's own modes. Each other pair goes through the shared reader,
// quoted so that its words stay whole.
void SpecialParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    cSpecialBrushTool* brush = Special(tool);
    auto pair = [&](const cWString& key, const cWString& value) {
        if (KeyIs(key, u"gradient", 4)) {
            return;
        }
        if (key.EqualsNoCase(u"mode")) {
            // The answer reports the mode from before the change, so it has to be written before
            // the new one is set.
            AnswerQuoted(answer, u"mode", GetToolDrawingModeName(brush));
            SetSpecialModeByName(brush, value);
            return;
        }
        // Keys the shared reader takes as a leading number (or that contain a quote) match nothing there either.
        if (nWideText::IsDigit(key[0]) || key.FindChar(u'"') >= 0 || value.FindChar(u'"') >= 0) {
            return;
        }
        // Each pair gets its own call and answer, and the answers are joined in the order in which
        // the pairs were given.
        cWString pairAnswer;
        ParseBrushScriptArgs(brush, cWString::Format(u"\"%ls\" \"%ls\"", key.Text(), value.Text()), pairAnswer,
                             kSpecialScript);
        answer += pairAnswer;
    };
    if (!ReadScriptArguments(
            arguments, answer, nullptr, [&] { return BrushBackupLine(brush, kSpecialScript); }, pair)) {
        return;
    }
    // Derived data is remade once, after the last pair, when the final values are known. The table
    // is among it because "mode" can switch it between the Opacity setting and a full 100.
    BuildSpecialOpacityTable(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
    RefreshBrushPanel(brush);
}

// ---- panel ---------------------------------------------------------------------------------------------------------

void FillOpacityTable(cBrushTool* brush) {
    BuildSpecialOpacityTable(static_cast<cSpecialBrushTool*>(brush));
}

constexpr cBrushPanelForm kSpecialPanelForm = {.height = kSpecialPanelHeight,
                                               .gradientRow = false,
                                               .fillOpacityTable = FillOpacityTable,
                                               .stepLabel = 41,
                                               .stepField = 42,
                                               .stepSlider = 43};
// Omits the opacity row, since that setting has no effect on the warp modes' table.
constexpr cBrushPanelForm kWarpPanelForm = {.height = kWarpPanelHeight,
                                            .opacityRow = false,
                                            .gradientRow = false,
                                            .fillOpacityTable = FillOpacityTable,
                                            .stepLabel = 41,
                                            .stepField = 42,
                                            .stepSlider = 43};

void SpecialBuildPanel(cPaintContext* ctx) {
    cSpecialBrushTool* brush = ContextSpecial(ctx);
    if (brush == nullptr) {
        return;
    }
    // The form is chosen once, at building time, which is why SpecialContextChanged has to rebuild
    // an open panel after a mode change.
    BuildBrushPanelWithForm(ctx, IsWarpMode(brush->drawingMode) ? &kWarpPanelForm : &kSpecialPanelForm);
}

// ---- construction --------------------------------------------------------------------------------------------------

cSpecialBrushTool* AllocateSpecialBrush() {
    auto* brush = NewToolRecord<cSpecialBrushTool>();
    if (brush == nullptr) {
        return nullptr;
    }
    brush->Equals = SpecialEquals;
    brush->Free = SpecialFree;
    brush->BuildPanel = SpecialBuildPanel;
    brush->SavePreset = SpecialSavePreset;
    brush->LoadPreset = SpecialLoadPreset;
    brush->ResetDefaults = SpecialResetDefaults;
    brush->ParseScriptArgs = SpecialParseScriptArgs;
    brush->Clone = SpecialClone;
    brush->IncreaseParameter = BrushIncreaseParameter;
    brush->DecreaseParameter = BrushDecreaseParameter;
    brush->GetDabMask = BrushGetDabMask;
    brush->GetLabel = BrushGetLabel;
    brush->CompositeRegion = SpecialCompositeRegion;
    brush->Hover = SpecialHover;
    brush->BeginStroke = SpecialBeginStroke;
    brush->EndStroke = BrushEndStroke;
    brush->ContextChanged = SpecialContextChanged;
    brush->Dab = SpecialDabSlot;
    brush->Segment = SpecialSegment;
    brush->modeList = ModeList(false);
    brush->modeList2 = ModeList(true);
    brush->drawingMode = kSpecialModeSmear;

    const cWString& name = GetLocalizedText(kSpecialBrushNameText);
    SetToolDisplayName(brush, name);
    cBrushParams& p = brush->brush;
    p.walkCarried = &gSpecialWalkCarried;
    // These are the values that SpecialResetDefaults returns to, with power 50. The settings of
    // the new brush come further down from SpecialBrushDefaults, without that change.
    p.defaults = SpecialBrushDefaults();
    p.defaults.power = 50;
    // The connections start without a channel, as the defaults give them.
    if (!NewBrushParts(p, name, BrushConnectionNames(), p.defaults)) {
        SpecialFree(brush, 0);
        return nullptr;
    }
    // StepOn starts at 0, for which the usual formula gives a spacing of 0. The line below stores
    // 20 * 0.125 = 2.5 instead, and that holds until the spacing is next computed.
    SetBrushSettings(p, SpecialBrushDefaults());
    // Construction stores an eighth of the radius whatever the spacing switch says.
    p.spacing = p.Radius * 0.125;
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildSpecialOpacityTable(brush);
    return brush;
}

cTool* MakeSpecialBrush() {
    return NewSpecialBrush(nullptr);
}

} // namespace

// What differs from cBrushDefaults' own values.
cBrushDefaults SpecialBrushDefaults() {
    return {.radius = 20.0, .stepOn = 0, .stepVal = 12.5};
}

// The kind may be null, as it is from MakeSpecialBrush. A null result means that the record or its
// parts could not be made.
cSpecialBrushTool* NewSpecialBrush(cToolKind* kind) {
    cSpecialBrushTool* brush = AllocateSpecialBrush();
    if (brush != nullptr) {
        brush->kind = kind;
    }
    return brush;
}

void RegisterSpecialBrushTool() {
    RegisterToolFactory(kToolKindSpecialBrush, MakeSpecialBrush);
}

// Callers get the shared list itself, with the impress flag as SetImpressAvailability last left
// it.
cAIMenuItem* GetSpecialBrushModeMenu() {
    return ModeList(false);
}

cAIMenuItem* GetSpecialBrushModeNames() {
    return ModeList(true);
}

void BuildSpecialOpacityTable(cSpecialBrushTool* brush) {
    cBrushParams& p = brush->brush;
    // Opacity 50 gives factor 0.5 and entry 255 the value 127, truncated from 127.5; a warp mode's
    // 100 maps each index to itself. Because the factor is formed first, Opacity 29 gives entry
    // 100 the value 28: 100 * 0.29 falls just under 29 in doubles.
    const int32_t k = IsWarpMode(brush->drawingMode) ? 100 : std::clamp(p.Opacity, 0, 100);
    const double factor = k * 0.01;
    for (int32_t i = 0; i < 256; ++i) {
        p.opacityTable[i] = uint8_t(std::trunc(i * factor));
    }
}

// Takes the mask-weighted mean over the part of the rectangle that lies on the image. The fallback
// comes back unchanged when there is no image, no overlap, no weight or, for a straight colour,
// next to no alpha. The mask's top-left lies at (x, y), so clipping the image on the left or top
// skips the same columns or rows of the mask.
cRGBAPixel AverageUnderMask(const cMask16Block& mask, const cRGBABlock* image, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t fieldMode, cRGBAPixel fallback, bool premultiplied) {
    if (image == nullptr || !image->HasPixels()) {
        return fallback;
    }
    width = std::min(width, mask.mWidth);
    height = std::min(height, mask.mHeight);
    const int32_t x0 = std::max(x, 0);
    const int32_t y0 = std::max(y, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + width, image->Width()));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + height, image->Height()));
    if (x0 >= x1 || y0 >= y1) {
        return fallback;
    }
    // One pixel can add 65535 * 255, about 16.7 million, so a 32-bit sum could overflow after 257
    // full pixels.
    uint64_t weight = 0;
    uint64_t sums[4] = {};
    for (int32_t py = y0; py < y1; ++py) {
        if (!FieldRow(fieldMode, py)) {
            continue;
        }
        const uint16_t* m = mask.Row(py - y) + (x0 - x);
        const cRGBAPixel* pixel = image->Row(py) + x0;
        for (int32_t px = x0; px < x1; ++px, ++m, ++pixel) {
            if (*m == 0) {
                continue;
            }
            weight += *m;
            sums[0] += uint64_t(*m) * pixel->b;
            sums[1] += uint64_t(*m) * pixel->g;
            sums[2] += uint64_t(*m) * pixel->r;
            sums[3] += uint64_t(*m) * pixel->a;
        }
    }
    if (weight == 0) {
        return fallback;
    }
    if (premultiplied) {
        // Weights 100 and 300 over values 10 and 50 give 16000 / 400 = 40; the added 0.5 rounds to
        // the nearest value.
        auto mean = [weight](uint64_t sum) { return uint8_t(std::min(255.0, double(sum) / double(weight) + 0.5)); };
        return cRGBAPixel{mean(sums[0]), mean(sums[1]), mean(sums[2]), mean(sums[3])};
    }
    // The straight colour divides by the alpha sum, so 0 must not get past this point; sums of 1
    // to 4 count as no colour too.
    if (sums[3] < 5) {
        return fallback;
    }
    // Dividing by the alpha sum undoes the premultiplication: a single pixel with blue 64 and
    // alpha 128 gives 255 * 64 / 128 + 0.5 = 128. The result is then returned opaque, whatever the
    // alphas were.
    auto straight = [&sums](uint64_t sum) {
        return uint8_t(std::min(255.0, 255.0 * double(sum) / double(sums[3]) + 0.5));
    };
    return cRGBAPixel{straight(sums[0]), straight(sums[1]), straight(sums[2]), 255};
}

// The mask is read from its own top-left corner, so width and height are cut to its size. A null
// target or table makes the call do nothing.
void PaintColourThroughMask(const cMask16Block& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                            cRGBABlock* target, int32_t canvasWidth, int32_t canvasHeight, const cMask8Block* stencil,
                            const uint8_t* table, int32_t strength, cRGBAPixel colour) {
    if (target == nullptr || table == nullptr) {
        return;
    }
    mask.FillColourThrough(0, 0, x, y, std::min(width, mask.mWidth), std::min(height, mask.mHeight), *target,
                           canvasWidth, canvasHeight, stencil, colour, table, strength);
}

// Writes the carried colour of the context's tool into the current image, so that tool must be a
// special brush. The call does nothing without a context, an image or a tool.
void FillToolColourThrough(const cMask16Block& coverage, int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t width,
                           int32_t height, cPaintContext* ctx, const uint8_t* table, int32_t opacity) {
    if (ctx == nullptr || ctx->currentImage == nullptr || ctx->tool == nullptr) {
        return;
    }
    const cSpecialBrushTool* brush = ContextSpecial(ctx);
    coverage.FillColourThrough(cx, cy, x, y, width, height, *ctx->currentImage, ctx->width, ctx->height,
                               UsableStencil(ctx->stencilMask, ctx->width, ctx->height), brush->carriedColour, table,
                               opacity);
}

// Cuts the rectangle at the right and bottom before blending: with a canvas 100 wide, a target 120
// wide and x 90, a width of 43 becomes 10. The room left is computed in 64 bits, so a far-off x
// cannot overflow the subtraction.
void BlendImageThroughMask(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cRGBABlock& source, int32_t sx,
                           int32_t sy, cRGBABlock* target, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t canvasWidth, int32_t canvasHeight, const cMask8Block* stencil, int32_t strength) {
    if (target == nullptr) {
        return;
    }
    // The canvas may be smaller than the target: the part past it is cut first.
    width = int32_t(std::min<int64_t>(width, int64_t(std::min(canvasWidth, target->Width())) - x));
    height = int32_t(std::min<int64_t>(height, int64_t(std::min(canvasHeight, target->Height())) - y));
    mask.BlendImageThrough(maskX, maskY, source, sx, sy, *target, x, y, width, height, stencil, strength);
}

void SpecialBrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    cSpecialBrushTool* brush = ContextSpecial(ctx);
    cBrushParams& p = brush->brush;
    const double size = Evaluate(p.ConSize, sample);
    // A size of exactly 0 leaves no trace: the last sample, the mask and the stroke's box stay as
    // they were.
    if (size == 0.0) {
        return;
    }
    p.lastSample = sample;
    if (!UpdateDabMaskCache(brush, size, Evaluate(p.ConAspect, sample), Evaluate(p.ConAngle, sample))) {
        return;
    }
    const double c = Evaluate(p.ConPower, sample);
    // A power of 0.5 becomes 128 and full power 256. The clamp serves the modes that paint
    // directly; the coverage kernels below receive c itself.
    const int32_t strength = int32_t(std::clamp(c, 0.0, 1.0) * 256.0);
    const cMask16Block& mask = *p.mask;
    // The added 0.5 makes the floor below round to the nearest pixel: sample.x 100.3 with the
    // mask's centre at 20 gives ox 80.8 and x 80.
    const double ox = sample.x - p.maskCentreX + 0.5;
    const double oy = sample.y - p.maskCentreY + 0.5;
    const int32_t x = int32_t(std::floor(ox));
    const int32_t y = int32_t(std::floor(oy));
    const uint32_t mode = brush->drawingMode;
    const bool warp = IsWarpMode(mode);
    // The second button takes something back. In a warp mode it lowers the coverage, in a
    // dry-erase stroke it builds coverage for the erase kernel, and otherwise it restores the
    // image at once. The button is read at every dab, while dryErase was settled when the stroke
    // began.
    if ((sample.buttons & kSecondButton) != 0) {
        if (warp || p.dryErase != 0) {
            RunDabCoverageKernel(mask, 0, 0, ctx->GetSpanContext().mDab, ox, oy, mask.mWidth, mask.mHeight, c,
                                 GetDabCoverageKernel(warp ? kDabSubtract : kDabBuildUp));
        } else {
            RunToolSpanKernel(mask, 0, 0, x, y, mask.mWidth, mask.mHeight, ctx->GetSpanContext(), p.opacityTable,
                              GetToolSpanKernel(kRestoreKernel));
        }
    } else if (warp) {
        RunDabCoverageKernel(mask, 0, 0, ctx->GetSpanContext().mDab, double(x), double(y), mask.mWidth, mask.mHeight, c,
                             GetDabCoverageKernel(kDabBuildUp));
    } else if (mode == kSpecialModeShift || mode == kSpecialModeMixer) {
        CarryPixels(ctx, brush, mask, x, y, strength);
    } else {
        CarryColour(ctx, brush, mask, x, y, strength, flags);
    }
    // The box grows by the whole mask for the modes that paint directly as well, not just for
    // those that leave coverage to be composed.
    GrowDabBox(ctx, p, ox, oy, mask.mWidth, mask.mHeight);
}
