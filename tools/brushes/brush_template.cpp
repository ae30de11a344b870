/*
 * Turns pen samples into paint: each dab stamps a profile-shaped mask into the coverage buffer,
 * and the covered area is later composed onto the image through an opacity table. Dabs arrive by
 * two routes, single samples with their own spacing test and segments walked at a fixed step, and
 * both end in RenderBrushDab. The mask, the spacing and the opacity table are derived from the
 * settings, so whoever changes a setting must recompute what depends on it. The previews stamp the
 * same mask directly into the image and put the saved pixels back afterwards.
 */
#include "tools/brushes/brush_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/stroke_options.h"
#include "image/tool_span.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/callback_tool.h"

namespace {

// The walk's carried value of brushes made without a kind's own variable.
double gSharedWalkCarried = 0.0;

// The display names of the four connections.
constexpr uint32_t kSizeText = 23250;
constexpr uint32_t kPowerText = 23251;
constexpr uint32_t kAspectText = 23253;
constexpr uint32_t kAngleText = 23254;

// The cast is unchecked, so the tool must really be a cBrushTool; a plain cTool has no settings
// block behind its header.
cBrushParams& Params(cTool* tool) {
    return static_cast<cBrushTool*>(tool)->brush;
}

const cBrushParams& Params(const cTool* tool) {
    return static_cast<const cBrushTool*>(tool)->brush;
}

// Distance in plain image pixels; the pixel aspect plays no part in dab spacing.
double SampleDistance(const cPenEvent& a, const cPenEvent& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Makes the preview image at least width x height (exactly that size when exact is set); false when it cannot be
// made.
bool EnsurePreviewImage(cBrushParams& p, int32_t width, int32_t height, bool exact) {
    if (p.previewImage != nullptr) {
        const bool fits = exact ? p.previewImage->Width() == width && p.previewImage->Height() == height
                                : p.previewImage->Width() >= width && p.previewImage->Height() >= height;
        if (fits) {
            return true;
        }
        // The old image goes before the new one is made, so the pointer is null after a failure,
        // which the previews' callers can test, and two canvas-sized images are never held at
        // once.
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // The object can exist without its pixel storage, so both are tested before the image is kept.
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return false;
    }
    p.previewImage = image;
    return true;
}

// Radius feeds both the mask and the spacing, so both follow it. The clamp keeps repeated
// decreases from reaching 0: from 1.5, a delta of -1 gives 1.0, not 0.5.
void ChangeRadius(cBrushTool* brush, double delta) {
    cBrushParams& p = brush->brush;
    p.Radius = std::clamp(p.Radius + delta, kBrushMinimumRadius, kBrushMaximumRadius);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
}

// The spacing does not depend on Power and the opacity table depends on Opacity alone, so only the
// mask is rebuilt.
void ChangePower(cBrushTool* brush, int32_t delta) {
    cBrushParams& p = brush->brush;
    p.Power = std::clamp(p.Power + delta, 0, 100);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
}

// The interactive size drag's setter: the radius within its limits, the mask and spacing after it, and the panel.
void SetRadiusFromDrag(cTool* tool, double value) {
    auto* brush = static_cast<cBrushTool*>(tool);
    brush->brush.Radius = std::clamp(value, kBrushMinimumRadius, kBrushMaximumRadius);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
    ShowBrushRadius(brush);
}

int32_t BrushAdjustInteractive(cPaintContext* ctx, int32_t flags) {
    (void)flags;
    cBrushTool* brush = ContextBrush(ctx);
    return BeginInteractiveAdjust(SetRadiusFromDrag, brush, kBrushMinimumRadius, kBrushMaximumRadius,
                                  brush->brush.Radius)
               ? 1
               : 0;
}

} // namespace

namespace nBrushParts {

// Copies the raw values without limits and recomputes nothing. The caller follows with
// UpdateSpacing, RebuildDabMask and BuildOpacityTable, as ResetBrushDefaults does. Grain is not
// part of the defaults and keeps its value.
void SetBrushSettings(cBrushParams& p, const cBrushDefaults& defaults) {
    p.Radius = defaults.radius;
    p.Power = defaults.power;
    p.Opacity = defaults.opacity;
    p.Dry = defaults.dry;
    p.Aspect = defaults.aspect;
    p.Angle = defaults.angle;
    p.StepOn = defaults.stepOn;
    p.StepVal = defaults.stepVal;
}

void SetConnectionDefaults(cBrushParams& p, const cBrushDefaults& defaults) {
    SetConnectionDefault(p.ConSize, defaults.sizeChannel);
    SetConnectionDefault(p.ConPower, defaults.powerChannel);
    SetConnectionDefault(p.ConAspect, defaults.aspectChannel);
    SetConnectionDefault(p.ConAngle, defaults.angleChannel);
}

void CopyBrushSettings(cBrushParams& p, const cBrushParams& source) {
    p.Radius = source.Radius;
    p.Power = source.Power;
    p.Opacity = source.Opacity;
    p.Dry = source.Dry;
    p.Aspect = source.Aspect;
    p.Angle = source.Angle;
    p.StepOn = source.StepOn;
    p.StepVal = source.StepVal;
}

// Overwrites the pointers without deleting what they held, so the block must not own any parts
// yet. On false, the parts that were made stay in the block for DeleteBrushParts to free.
bool NewBrushParts(cBrushParams& p, const cWString& profileName, const cBrushConnectionNames& names,
                   const cBrushDefaults& defaults) {
    p.profile = new (std::nothrow) cProfile(profileName);
    p.ConSize = new (std::nothrow) cConnection(*names.size, defaults.sizeChannel);
    p.ConPower = new (std::nothrow) cConnection(*names.power, defaults.powerChannel);
    p.ConAspect = new (std::nothrow) cConnection(*names.aspect, defaults.aspectChannel);
    p.ConAngle = new (std::nothrow) cConnection(*names.angle, defaults.angleChannel);
    return p.profile != nullptr && p.ConSize != nullptr && p.ConPower != nullptr && p.ConAspect != nullptr &&
           p.ConAngle != nullptr;
}

// As with NewBrushParts, the target must not own parts beforehand. A part the source lacks is no
// failure: false means that a part present in the source has no copy, and the copies that did
// succeed remain for the caller to free.
bool CopyBrushParts(cBrushParams& p, const cBrushParams& source) {
    const cBrushParams& s = source;
    p.ConAspect = CopyConnection(s.ConAspect);
    p.ConAngle = CopyConnection(s.ConAngle);
    p.ConPower = CopyConnection(s.ConPower);
    p.ConSize = CopyConnection(s.ConSize);
    p.profile = s.profile != nullptr ? new (std::nothrow) cProfile(*s.profile) : nullptr;
    return !((s.ConAspect != nullptr && p.ConAspect == nullptr) || (s.ConAngle != nullptr && p.ConAngle == nullptr) ||
             (s.ConPower != nullptr && p.ConPower == nullptr) || (s.ConSize != nullptr && p.ConSize == nullptr) ||
             (s.profile != nullptr && p.profile == nullptr));
}

bool BrushPartsDiffer(const cBrushParams& a, const cBrushParams& b) {
    if (ConnectionsDiffer(a.ConAspect, b.ConAspect) || ConnectionsDiffer(a.ConAngle, b.ConAngle) ||
        ConnectionsDiffer(a.ConPower, b.ConPower) || ConnectionsDiffer(a.ConSize, b.ConSize)) {
        return true;
    }
    // With a profile missing on either side there is nothing to compare point by point: two nulls
    // count as equal, one null as a difference.
    if (a.profile == nullptr || b.profile == nullptr) {
        return a.profile != b.profile;
    }
    return a.profile->Differs(*b.profile);
}

// Every pointer is cleared after its delete, so a second call does no harm, and a block whose
// construction stopped halfway can be passed in as well.
void DeleteBrushParts(cBrushParams& p) {
    delete p.previewImage;
    p.previewImage = nullptr;
    delete p.mask;
    p.mask = nullptr;
    delete p.profile;
    p.profile = nullptr;
    delete p.ConAspect;
    delete p.ConAngle;
    delete p.ConPower;
    delete p.ConSize;
    p.ConAspect = p.ConAngle = p.ConPower = p.ConSize = nullptr;
}

// The assignment goes through cTool, so it copies the header alone and leaves the settings block
// behind it untouched. The clone keeps its own uid and starts outside any list.
void CopyToolHeader(cTool* clone, const cTool* source) {
    const cGUID uid = clone->uid;
    *clone = *source;
    clone->uid = uid;
    clone->prev = clone->next = nullptr;
    // After the assignment these still point at the source's texts. They are cleared before the
    // name is set, so that the clone neither releases nor shares them.
    clone->presetPath = nullptr;
    clone->displayName = nullptr;
    SetToolDisplayName(clone, GetToolDisplayName(source));
}

// Floor rather than a cast, because a cast rounds negative positions up: -0.5 must give -1, not 0.
// The stroke box takes inclusive corners while the dirty rectangle takes a size: x 90.5 with width
// 21 gives columns 90 to 110.
void GrowDabBox(cPaintContext* ctx, cBrushParams& p, double x, double y, int32_t width, int32_t height) {
    const int32_t fx = int32_t(std::floor(x));
    const int32_t fy = int32_t(std::floor(y));
    GrowStrokeBox(p, fx, fy, fx + width - 1, fy + height - 1);
    ctx->AddDirtyRect(fx, fy, width, height);
}

// Leaves out the mask, spacing, opacity table, preview image and panel, which belong to one record
// or are derived; BrushClone recomputes the derived ones. The kind's hooks must come along, since
// that recomputation runs through them.
bool CopyBrush(cBrushTool* clone, const cBrushTool* source) {
    // The source's slots: a brush kind may have replaced some of the engine's.
    CopyToolHeader(clone, source);
    const cBrushParams& s = source->brush;
    cBrushParams& p = clone->brush;
    CopyBrushSettings(p, s);
    p.Grain = s.Grain;
    p.walkCarried = s.walkCarried;
    p.defaults = s.defaults;
    p.fillOpacityTable = s.fillOpacityTable;
    p.opacityTableInReals = s.opacityTableInReals;
    p.dabCoverageMode = s.dabCoverageMode;
    p.panelForm = s.panelForm;
    p.rebuildMask = s.rebuildMask;
    p.renderDab = s.renderDab;
    return CopyBrushParts(p, s);
}

// The pending coverage is committed before it is erased; the other way round the stroke would
// vanish unpainted. The box can reach past the canvas, as dabs near an edge do, so it is cut to
// the canvas for the fill. Afterwards valid is 0 even when there was no buffer to clear.
void CommitCoverageBox(cPaintContext* ctx, int32_t& valid, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    CommitMainDirtyRegion(ctx);
    if (valid != 0) {
        if (ctx->coverage != nullptr && ctx->width > 0 && ctx->height > 0) {
            ctx->coverage->FillRect(std::max(x0, 0), std::max(y0, 0), std::min(x1, ctx->width - 1),
                                    std::min(y1, ctx->height - 1), 0);
        }
        valid = 0;
    }
}

// Decides whether a single sample earns a dab. A refused sample leaves lastSample alone, so the
// distance keeps being measured from the last accepted one and slow movement still adds up. The
// first dab and a brush with StepOn off skip the test.
bool DabDue(cBrushParams& p, const cPenEvent& sample, int32_t flags) {
    if ((flags & kToolDabFirst) == 0 && p.StepOn != 0) {
        const double size = Evaluate(p.ConSize, sample);
        if (size == 0.0) {
            return false;
        }
        const double d = SampleDistance(p.lastSample, sample) + p.carried;
        if (d < size * p.spacing) {
            return false;
        }
        // Half of the overshoot counts towards the next dab. With spacing 2.5, size factor 1 and a
        // distance of 4.5, the carried length becomes (4.5 - 2.5) x 0.5 = 1.0.
        p.carried = (d - size * p.spacing) * 0.5;
    }
    p.lastSample = sample;
    return true;
}

// Here carried is the distance from the segment's start to the next dab, handed on from one
// segment to the next. With a step of 2.5, a carried value of 2.5 and a length of 6, dabs fall at
// 2.5 and 5.0, and 7.5 - 6 = 1.5 is left for the next segment.
void WalkDabSegment(cPaintContext* ctx, const cBrushParams& p, double& carried, const cPenEvent& from,
                    const cPenEvent& to, int32_t first,
                    void (*dab)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags)) {
    cPenEvent start = from;
    cPenEvent end = to;
    start.ComputeDirection(end, ctx->pixelAspect);
    auto step = [&p](const cPenEvent& s) {
        // The floor of one pixel keeps the walk moving: a size factor of 0 would otherwise give a
        // step of 0 and a loop that never ends.
        return p.StepOn != 0 ? std::max(1.0, Evaluate(p.ConSize, s) * p.spacing) : 1.0;
    };
    // A stroke's first segment places a dab on its very start and sets carried anew, which
    // discards whatever an earlier stroke left there.
    if (first != 0) {
        dab(ctx, start, kToolDabFirst);
        carried = step(start);
    }
    const double d = SampleDistance(start, end);
    double c = carried;
    // A segment of no length would divide by zero in c / d; it is skipped and carried passes
    // through unchanged.
    if (d != 0.0) {
        while (c <= d) {
            cPenEvent sample;
            cPenEvent::Interpolate(sample, start, end, c / d);
            dab(ctx, sample, 0);
            c += step(sample);
        }
    }
    carried = c - d;
}

// Gets the mask ready for one sample and reports whether there is anything to stamp. A size factor
// of 0 returns before lastSample or the mask is touched. After true, p.mask is not null; it may be
// a new object, so references to the earlier mask must not be kept across the call.
bool PrepareDabMask(cBrushTool* brush, const cPenEvent& sample) {
    cBrushParams& p = brush->brush;
    const double size = Evaluate(p.ConSize, sample);
    if (size == 0.0) {
        return false;
    }
    p.lastSample = sample;
    const double aspect = Evaluate(p.ConAspect, sample);
    const double angle = Evaluate(p.ConAngle, sample);
    // Without a mask (out of memory) the dab is skipped.
    return UpdateDabMaskCache(brush, size, aspect, angle);
}

// The current tool's mode is changed through the selection call; for another tool only its stored
// mode is written, so the mode in use stays as it is. A negative code means no default, and the
// tool keeps its mode.
void ApplyDefaultDrawingMode(cTool* tool) {
    if (tool == GetCurrentTool()) {
        SelectDefaultDrawingMode();
    } else if (const int32_t code = GetToolDefaultDrawingMode(tool); code >= 0) {
        tool->drawingMode = uint32_t(code);
    }
}

} // namespace nBrushParts

using namespace nBrushParts;

// Holds the addresses of the localised texts, not copies, so it is meant for immediate use, as
// when NewBrushParts hands the names to the connections.
cBrushConnectionNames BrushConnectionNames() {
    return {&GetLocalizedText(kSizeText), &GetLocalizedText(kPowerText), &GetLocalizedText(kAspectText),
            &GetLocalizedText(kAngleText)};
}

double DabPreviewStrength(const cBrushParams& p) {
    if (p.Power == 0) {
        return 0.0;
    }
    const double peak = p.Power * 0.01;
    return p.Opacity * 0.01 / (peak * peak);
}

double SecondaryDabStrength(const cBrushParams& p, double pressureStrength) {
    if (p.Power == 0) {
        return 0.0;
    }
    // The conversion comes before the division, which would otherwise drop the fraction: Opacity
    // 50, Power 100 and a pressure strength of 0.5 give 0.25, not 0.
    return double(p.Opacity) / p.Power * pressureStrength;
}

cBrushTool* ContextBrush(cPaintContext* ctx) {
    return static_cast<cBrushTool*>(ctx->tool);
}

// Overwrites every slot listed, so a brush kind puts its own functions in after this has run, that
// is after NewBrushTool has returned.
void FillBrushSlots(cTool* tool) {
    tool->Equals = BrushEquals;
    tool->Free = BrushFree;
    tool->Clone = BrushClone;
    tool->ResetDefaults = BrushResetDefaults;
    tool->IncreaseParameter = BrushIncreaseParameter;
    tool->AdjustInteractive = BrushAdjustInteractive;
    tool->DecreaseParameter = BrushDecreaseParameter;
    tool->GetDabMask = BrushGetDabMask;
    tool->GetLabel = BrushGetLabel;
    tool->CompositeRegion = BrushCompositeRegion;
    tool->Hover = BrushShowDabPreview;
    tool->hasLivePreview = 1;
    tool->PreviewDab = BrushSecondaryDab;
    tool->BeginStroke = BrushBeginStroke;
    tool->EndStroke = BrushEndStroke;
    tool->ContextChanged = BrushContextChanged;
    tool->Dab = BrushDab;
    tool->Segment = WalkBrushSegment;
}

// The slots, the name and the parts must be in place before ResetBrushDefaults, which sets up the
// connections and the profile. The kind's hooks are not set yet, so the first mask and table are
// the engine's; a kind that adds hooks afterwards has to rebuild them.
cBrushTool* NewBrushTool(cToolKind* kind, const cWString& displayName, const cBrushDefaults& defaults,
                         const cBrushConnectionNames& names, double* walkCarried) {
    auto* brush = NewToolRecord<cBrushTool>();
    if (brush == nullptr) {
        return nullptr;
    }
    FillBrushSlots(brush);
    brush->kind = kind;
    SetToolDisplayName(brush, displayName);
    cBrushParams& p = brush->brush;
    p.walkCarried = walkCarried != nullptr ? walkCarried : &gSharedWalkCarried;
    p.defaults = defaults;
    if (!NewBrushParts(p, displayName, names, defaults)) {
        // Frees the half-built record together with the parts that were made.
        BrushFree(brush, 0);
        return nullptr;
    }
    ResetBrushDefaults(brush, defaults);
    return brush;
}

// The defaults may be the brush's own p.defaults, as in BrushResetDefaults; that works because
// nothing here writes to that member.
void ResetBrushDefaults(cBrushTool* brush, const cBrushDefaults& defaults) {
    cBrushParams& p = brush->brush;
    SetBrushSettings(p, defaults);
    SetConnectionDefaults(p, defaults);
    if (p.profile != nullptr) {
        p.profile->SetPreset(defaults.profilePreset);
    }
    brush->usesGradient = 0;
    UpdateSpacing(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildOpacityTable(brush);
}

// The engine's builder drops the old mask first, so a failure leaves null and not a mask of
// outdated settings. A kind's own builder replaces all of this, including the recording of the
// factors and the mask centre that UpdateDabMaskCache and the dabs read.
bool RebuildDabMask(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) {
    cBrushParams& p = brush->brush;
    if (p.rebuildMask != nullptr) {
        return p.rebuildMask(brush, sizeFactor, aspectFactor, angleFactor);
    }
    delete p.mask;
    p.mask = nullptr;
    p.sizeFactor = sizeFactor;
    p.aspectFactor = aspectFactor;
    p.angleFactor = angleFactor;
    if (p.profile == nullptr) {
        return false;
    }
    const double power = p.Power * 0.01;
    // The angle factor counts in whole turns: 0.25 with Angle 30 gives 90 + 30 = 120 degrees. The
    // neutral factor 1 is one full turn and so leaves Angle as set.
    const double angle = angleFactor * 2.0 * std::numbers::pi + p.Angle * std::numbers::pi / 180.0;
    p.mask = MakeRotatedDabMaskForClip(*p.profile, power * power, sizeFactor * p.Radius, p.Aspect * 0.01 * aspectFactor,
                                       angle);
    if (p.mask == nullptr) {
        return false;
    }
    p.maskCentreX = p.mask->mWidth / 2;
    p.maskCentreY = p.mask->mHeight / 2;
    return true;
}

// Must run again whenever Opacity changes. Both fillings clamp, because an Opacity above 100 would
// wrap in a byte: at 200, entry 128 comes to 256 and is held at 255.
void BuildOpacityTable(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    if (p.fillOpacityTable != nullptr) {
        p.fillOpacityTable(brush);
        return;
    }
    if (p.opacityTableInReals != 0) {
        // The product with 0.01 can fall just below a whole number: Opacity 29 gives entry 100 = 28.
        const double opacity = p.Opacity * 0.01;
        for (int32_t i = 0; i < 256; ++i) {
            p.opacityTable[i] = uint8_t(std::clamp(std::trunc(i * opacity), 0.0, 255.0));
        }
        return;
    }
    for (int32_t i = 0; i < 256; ++i) {
        // In 64 bits: a preset's opacity is taken as it stands, up to the ends of the int range.
        p.opacityTable[i] = uint8_t(std::clamp<int64_t>(int64_t(i) * p.Opacity / 100, 0, 255));
    }
}

void UpdateSpacing(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    // Radius 10 with StepVal 25 gives 2.5 pixels. The pen's size factor is left out here and
    // multiplied in by the spacing tests, so the value stays valid during a stroke.
    p.spacing = p.StepOn != 0 ? p.StepVal * p.Radius * 0.01 : 0.0;
}

bool UpdateDabMaskCache(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) {
    const cBrushParams& p = brush->brush;
    const bool same = int64_t(sizeFactor * 256.0) == int64_t(p.sizeFactor * 256.0) &&
                      int64_t(aspectFactor * 100.0) == int64_t(p.aspectFactor * 100.0) &&
                      int64_t(angleFactor * 360.0) == int64_t(p.angleFactor * 360.0);
    if (!same || p.mask == nullptr) {
        return RebuildDabMask(brush, sizeFactor, aspectFactor, angleFactor);
    }
    return true;
}

void AirbrushDab(cPaintContext* ctx, const cPenEvent& sample) {
    cBrushTool* brush = ContextBrush(ctx);
    cBrushParams& p = brush->brush;
    if (!PrepareDabMask(brush, sample)) {
        return;
    }
    const double strength = Evaluate(p.ConPower, sample);
    // Top left corner of the mask, placed so that its centre falls on the sample: a mask 21 wide
    // has centre 10, and a sample at 100 gives 90.5.
    const double x = sample.x - p.maskCentreX + 0.5;
    const double y = sample.y - p.maskCentreY + 0.5;
    // In a dry-erase stroke the second button still builds coverage up, because the erasing
    // happens later, when BrushCompositeRegion picks the erase kernel.
    const bool subtract = (sample.buttons & kSecondButton) != 0 && p.dryErase == 0;
    const cMask16Block& mask = *p.mask;
    const int32_t mode =
        p.dabCoverageMode != nullptr ? p.dabCoverageMode(p, subtract) : (subtract ? kDabSubtract : kDabBuildUp);
    RunDabCoverageKernel(mask, 0, 0, ctx->GetSpanContext().mDab, x, y, mask.mWidth, mask.mHeight, strength,
                         GetDabCoverageKernel(mode));

    GrowDabBox(ctx, p, x, y, mask.mWidth, mask.mHeight);
}

void RenderBrushDab(cPaintContext* ctx, const cPenEvent& sample) {
    const cBrushParams& p = ContextBrush(ctx)->brush;
    if (p.renderDab != nullptr) {
        p.renderDab(ctx, sample);
    } else {
        AirbrushDab(ctx, sample);
    }
}

// The gradient notice comes after the reset because the reset clears usesGradient.
int32_t BrushResetDefaults(cTool* tool) {
    auto* brush = static_cast<cBrushTool*>(tool);
    ResetBrushDefaults(brush, brush->brush.defaults);
    RefreshBrushProfile(brush);
    ToolContextChanged(kContextGradient);
    ApplyDefaultDrawingMode(tool);
    return 1;
}

// Compares settings, connections and profile; the mask, spacing, opacity table and current factors
// are left out, so a pen-scaled mask does not make two brushes differ.
bool BrushEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const cBrushParams& a = Params(tool);
    const cBrushParams& b = Params(other);
    if (a.Radius != b.Radius || a.Power != b.Power || a.Opacity != b.Opacity || a.Dry != b.Dry ||
        a.Aspect != b.Aspect || a.Angle != b.Angle || a.StepOn != b.StepOn || a.StepVal != b.StepVal ||
        a.Grain != b.Grain) {
        return false;
    }
    return !BrushPartsDiffer(a, b);
}

// Also serves as the clean-up of a brush whose construction failed, so it must cope with missing
// parts. The delete goes through cBrushTool because the record is larger than the cTool the slot
// receives.
void BrushFree(cTool* tool, int32_t flags) {
    (void)flags;
    auto* brush = static_cast<cBrushTool*>(tool);
    // The panel belongs to the toolkit: an open one is removed and no longer reaches the brush.
    ReleaseBrushPanel(brush);
    DeleteBrushParts(brush->brush);
    ReleaseToolDisplayName(brush);
    delete brush;
}

cTool* BrushClone(const cTool* tool) {
    const auto* source = static_cast<const cBrushTool*>(tool);
    cBrushTool* brush = NewBrushClone(source, BrushFree);
    if (brush == nullptr) {
        return nullptr;
    }
    // The results are not checked: a clone without a mask is still returned, and
    // UpdateDabMaskCache tries again at its next dab.
    UpdateSpacing(brush);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildOpacityTable(brush);
    return brush;
}

void BrushIncreaseParameter(cPaintContext* ctx, int32_t which) {
    nBrushParts::StepRadiusOrPower(ContextBrush(ctx), which, 1, ChangeRadius, ChangePower);
}

void BrushDecreaseParameter(cPaintContext* ctx, int32_t which) {
    nBrushParts::StepRadiusOrPower(ContextBrush(ctx), which, -1, ChangeRadius, ChangePower);
}

// Builds a separate mask from the settings alone, with full peak 1.0 in place of Power and without
// pen factors. The brush keeps no pointer to it, so the caller owns it, and p.mask stays as it
// was.
cMask16Block* BrushGetDabMask(cTool* tool) {
    const cBrushParams& p = Params(tool);
    if (p.profile == nullptr) {
        return nullptr;
    }
    return MakeRotatedDabMask(*p.profile, 1.0, p.Radius, p.Aspect * 0.01, p.Angle * std::numbers::pi / 180.0, 1.0);
}

int32_t BrushGetLabel(cTool* tool, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // A short buffer gets a cut but terminated text, and the result is still 1. Radius 12.34 reads
    // "12.3".
    std::snprintf(buffer, size_t(size), "%.1f", Params(tool).Radius);
    return 1;
}

void BrushCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    const cBrushParams& p = ContextBrush(ctx)->brush;
    tToolSpanKernel kernel = p.dryErase != 0 ? GetToolSpanKernel(int32_t(kBrushEraseMode)) : ctx->spanKernel;
    // The context's kernel is preferred, and the tool's own drawing mode stands in when there is
    // none.
    if (kernel == nullptr) {
        kernel = GetToolSpanKernel(int32_t(ctx->tool->drawingMode));
    }
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable, kernel);
}

void BrushShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    ShowBrushDabPreview(ctx, sample, true);
}

void ShowBrushDabPreview(cPaintContext* ctx, const cPenEvent& sample, bool zeroAspectIsOne) {
    if (IsBrushDrawDisplayed()) {
        return;
    }
    cBrushTool* brush = ContextBrush(ctx);
    cBrushParams& p = brush->brush;
    const double size = Evaluate(p.ConSize, sample);
    double aspect = Evaluate(p.ConAspect, sample);
    if (aspect == 0.0 && zeroAspectIsOne) {
        aspect = 1.0;
    }
    const double angle = Evaluate(p.ConAngle, sample);
    if (!UpdateDabMaskCache(brush, size, aspect, angle) || ctx->currentImage == nullptr) {
        return;
    }
    const cMask16Block& mask = *p.mask;
    // The scratch image matches the mask's size here, whereas the rubber band accepts any image
    // large enough for the canvas.
    if (!EnsurePreviewImage(p, mask.mWidth, mask.mHeight, true)) {
        return;
    }
    const int32_t x = int32_t(sample.x - p.maskCentreX + 0.5);
    const int32_t y = int32_t(sample.y - p.maskCentreY + 0.5);
    LockTools();
    // The order matters: save the pixels, stamp, announce the rectangle, put the pixels back. The
    // stamp thus never stays in the image, and the tools remain locked for as long as it is there.
    ctx->currentImage->CopyRectTo(x, y, p.previewImage, 0, 0, mask.mWidth, mask.mHeight);
    const double strength = DabPreviewStrength(p);
    if (strength > 0.0) {
        StampMaskAt(mask, 0, 0, x, y, mask.mWidth, mask.mHeight, ctx->GetSpanContext(), strength);
    }
    ctx->SetFeedbackRect(x, y, mask.mWidth, mask.mHeight);
    p.previewImage->CopyRectTo(0, 0, ctx->currentImage, x, y, mask.mWidth, mask.mHeight);
    UnlockTools();
}

void BrushSecondaryDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (IsBrushDrawDisplayed()) {
        return;
    }
    cBrushTool* brush = ContextBrush(ctx);
    cBrushParams& p = brush->brush;
    bool due = true;
    // The same spacing rule as DabDue, but a refused sample must not return early: the last sample
    // of the preview still has to restore the image below.
    if ((flags & kToolDabFirst) == 0 && p.StepOn != 0) {
        const double size = Evaluate(p.ConSize, sample);
        const double d = SampleDistance(p.lastSample, sample) + p.carried;
        if (size == 0.0 || d < size * p.spacing) {
            due = false;
        } else {
            p.carried = (d - size * p.spacing) * 0.5;
        }
    }
    if (due && ctx->currentImage != nullptr) {
        p.lastSample = sample;
        const bool masked = UpdateDabMaskCache(brush, Evaluate(p.ConSize, sample), Evaluate(p.ConAspect, sample),
                                               Evaluate(p.ConAngle, sample));
        if (EnsurePreviewImage(p, ctx->width, ctx->height, false)) {
            // The first dab saves the whole canvas before anything is stamped, and the later dabs
            // draw on top of one another. A preview must therefore begin with kToolDabFirst, or
            // the restore would bring back old pixels.
            if ((flags & kToolDabFirst) != 0) {
                ctx->currentImage->CopyRectTo(0, 0, p.previewImage, 0, 0, ctx->width, ctx->height);
                LockTools();
            }
            // The rubber band shows each dab at the stroke's opacity, scaled by the dab's pressure strength.
            const double strength = SecondaryDabStrength(p, Evaluate(p.ConPower, sample));
            if (masked && strength > 0.0) {
                const cMask16Block& mask = *p.mask;
                StampMaskAt(mask, 0, 0, sample.x - p.maskCentreX + 0.5, sample.y - p.maskCentreY + 0.5, mask.mWidth,
                            mask.mHeight, ctx->GetSpanContext(), strength);
            }
        }
    }
    // Stands outside the spacing test so that the canvas is restored and the tools unlocked even
    // when the last sample places no dab.
    if ((flags & kToolPreviewLast) != 0 && p.previewImage != nullptr && ctx->currentImage != nullptr) {
        ctx->SetFeedbackRect(0, 0, ctx->width, ctx->height);
        p.previewImage->CopyRectTo(0, 0, ctx->currentImage, 0, 0, ctx->width, ctx->height);
        UnlockTools();
    }
}

// Returns true when it has dealt with the stroke, so that BrushEndStroke does not commit it a
// second time. The bounds are inclusive, hence the + 1: columns 10 to 19 are 10 wide.
bool nBrushParts::HealStrokeBox(cPaintContext* ctx, int32_t valid, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (valid == 0 || ctx->tool == nullptr || ctx->tool->drawingMode != kBrushHealingMode) {
        return false;
    }
    const int32_t width = x1 - x0 + 1;
    const int32_t height = y1 - y0 + 1;
    HealArea(ctx, x0, y0, width, height);
    ctx->SetFeedbackRect(x0, y0, width, height);
    ctx->tool->ContextChanged(ctx, kContextGeneral);
    return true;
}

void BrushBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cBrushParams& p = ContextBrush(ctx)->brush;
    BeginHealingStroke(sample);
    // Decided once at the start, so pressing or releasing the second button during the stroke does
    // not change how it is composed.
    p.dryErase = (sample.buttons & kSecondButton) != 0 && p.Dry != 0 ? 1 : 0;
    p.lastSample = sample;
    // Resets only the carried length of the Dab slot; the segment walk resets its own with its
    // first segment.
    p.carried = 0.0;
}

void BrushEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cBrushTool* brush = ContextBrush(ctx);
    cBrushParams& p = brush->brush;
    if (HealStroke(ctx, p)) {
        // Healed and committed.
    } else if (p.Dry != 0) {
        brush->ContextChanged(ctx, kContextGeneral);
    }
    // Brings the mask back to the unscaled size after a stroke whose last dab was scaled by the
    // pen.
    if (brush->brush.sizeFactor != 1.0) {
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
    }
}

// Ends the current accumulation: the stroke box is committed and the mask returns to neutral
// factors. A change of the B pen colour is ignored completely, so the coverage goes on building up
// through it.
void BrushContextChanged(cPaintContext* ctx, uint32_t reason) {
    if (reason == kContextBPenColour) {
        return;
    }
    cBrushTool* brush = ContextBrush(ctx);
    cBrushParams& p = brush->brush;
    if (reason == kContextToolReplaced2) {
        // The scratch image can be as large as the canvas, so it is given up when the tool is
        // replaced; EnsurePreviewImage makes it again when needed.
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    RefreshGradientGadget(brush, ctx);
    CommitStrokeBox(ctx, p);
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
}

void BrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    if (DabDue(ContextBrush(ctx)->brush, sample, flags)) {
        RenderBrushDab(ctx, sample);
    }
}

// Places dabs by the walk's step alone and skips DabDue, since a second spacing test would drop
// dabs. The carried length is the one shared through walkCarried, not p.carried.
void WalkBrushSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    cBrushParams& p = ContextBrush(ctx)->brush;
    WalkDabSegment(ctx, p, *p.walkCarried, from, to, first,
                   [](cPaintContext* c, const cPenEvent& sample, int32_t) { RenderBrushDab(c, sample); });
}
