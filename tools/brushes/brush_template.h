#pragma once
// The painting engine every brush shares. A brush is a `cTool` record whose slots hold the functions below, followed
// by its settings block. A stroke turns into paint in two passes: each dab accumulates its mask into the paint
// context's 16-bit coverage buffer, and flushing the dirty rectangle composes the coverage onto the image through the
// drawing mode's span kernel, with the coverage's high byte scaled by the brush's 256-entry opacity table (so the
// coverage of a stroke never paints above `Opacity`). Pen input modulates each dab through four pressure curves.
//
// User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cConnection;
struct cBrushPanelForm;
class cMask16Block;
class cPaintContext;
class cProfile;
class cRGBABlock;
class cWString;
struct cBrushTool;

// The drawing modes the engine treats itself: erase (the composition of a dry-erase stroke) and healing.
inline constexpr uint32_t kBrushEraseMode = 6;
inline constexpr uint32_t kBrushHealingMode = 36;
// The radius range of increase, decrease and the interactive size drag.
inline constexpr double kBrushMinimumRadius = 1.0;
inline constexpr double kBrushMaximumRadius = 1000000.0;

// A brush's defaults: what construction and ResetBrushDefaults give it.
struct cBrushDefaults {
    double radius = 10.0;
    int32_t power = 100;
    int32_t opacity = 100;
    int32_t dry = 0;
    int32_t aspect = 100;
    int32_t angle = 0;
    int32_t stepOn = 1;
    double stepVal = 25.0;
    // Channels of the four connections (eConnectionChannel; negative: the falling curve).
    int32_t sizeChannel = 0;
    int32_t powerChannel = 0;
    int32_t aspectChannel = 0;
    int32_t angleChannel = 0;
    // The built-in profile curve (cProfile::SetPreset); 0 is the straight rising profile.
    int32_t profilePreset = 0;
};

struct cBrushTool;

// The settings block of the dab brushes (the airbrush's, shared by the eraser and the wet brush).
struct cBrushParams {
    double Radius = 0.0;     // pixels, 1 to 1,000,000
    double sizeFactor = 1.0; // the size factor the current mask was built with
    int32_t Power = 0;       // percent: the dab's peak is (Power x 0.01) squared
    int32_t Opacity = 0;     // percent: ceiling of the stroke's coverage
    int32_t Dry = 0;         // the coverage is committed and cleared at the end of every stroke
    cMask16Block* mask = nullptr;
    int32_t Aspect = 100; // percent, 100 = round
    double aspectFactor = 1.0;
    int32_t Angle = 0; // degrees
    double angleFactor = 1.0;
    cConnection* ConAspect = nullptr; // multiplies Aspect
    cConnection* ConAngle = nullptr;  // turns added to Angle
    cConnection* ConPower = nullptr;  // strength of each dab
    cConnection* ConSize = nullptr;   // multiplies the dab's radius and the spacing
    int32_t Grain = 0;                // the pencil's deposit: 0 grains at whole pixels, 1 random shares at sub-pixels
    int32_t maskCentreX = 0;
    int32_t maskCentreY = 0;
    // Inclusive bounds of everything dabbed since the coverage was last cleared.
    int32_t strokeBoxValid = 0;
    int32_t strokeX0 = 0, strokeY0 = 0, strokeX1 = 0, strokeY1 = 0;
    int32_t StepOn = 0;   // dabs spaced by StepVal; off: one dab per pixel of path
    double StepVal = 0.0; // percent of the radius
    double spacing = 0.0; // pixels
    double carried = 0.0; // path length owed to the next dab by the Dab slot's own spacing test
    cPenEvent lastSample;
    cRGBABlock* previewImage = nullptr; // scratch copy of the target under the previews
    cProfile* profile = nullptr;        // falloff from the rim (x 0) to the centre (x 1)
    cAIRequester* panel = nullptr;      // the open options panel
    uint8_t opacityTable[256] = {};
    int32_t dryErase = 0; // the stroke began with the second button while Dry is set
    // The segment walk's carried value: one per brush kind, outside the record, so that copies of a brush share it.
    double* walkCarried = nullptr;
    // What ResetDefaults restores.
    cBrushDefaults defaults;
    // A brush kind's own filling of the opacity table (BuildOpacityTable runs it); null: the engine's.
    void (*fillOpacityTable)(cBrushTool* brush) = nullptr;
    // Set: the opacity table is filled in reals, entry i = trunc(i x (Opacity x 0.01)).
    int32_t opacityTableInReals = 0;
    // The dab coverage mode of a dab (image/dab_coverage.h), given whether it takes coverage away; null: build-up,
    // or subtract with the second button.
    int32_t (*dabCoverageMode)(const cBrushParams& p, bool subtract) = nullptr;
    // The options panel's layout and extra events (brush_panel.h); null: the airbrush's panel.
    const cBrushPanelForm* panelForm = nullptr;
    // A brush kind with masks or dabs of its own puts its builder and its dab here; null means the engine's.
    bool (*rebuildMask)(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor) = nullptr;
    void (*renderDab)(cPaintContext* ctx, const cPenEvent& sample) = nullptr;
};

struct cBrushTool : cTool {
    cBrushParams brush;
};

// The brush whose slots run on the context (its current tool).
cBrushTool* ContextBrush(cPaintContext* ctx);

// The display names of the four connections (the curve editor's titles).
struct cBrushConnectionNames {
    const cWString* size;
    const cWString* power;
    const cWString* aspect;
    const cWString* angle;
};

// The localised names of the four connections every dab brush shows ("Size", "Power", "Aspect", "Angle").
cBrushConnectionNames BrushConnectionNames();

// A new brush of the kind: zeroed record, InitToolBase, the engine's slots, the display name, the defaults, a profile
// named after the display name, the four connections, the spacing, the mask (all factors 1) and the opacity table. The
// walk's carried value is the kind's process-wide variable. Null when memory runs out.
cBrushTool* NewBrushTool(cToolKind* kind, const cWString& displayName, const cBrushDefaults& defaults,
                         const cBrushConnectionNames& names, double* walkCarried);
// Puts the engine's bodies into the tool's slots (the dab brushes' set; the feedback flag set).
void FillBrushSlots(cTool* tool);

// Every setting takes its default, the connections their default channels with the plain curve, the profile its
// default curve, the gradient flag 0; spacing, mask and opacity table are recomputed.
void ResetBrushDefaults(cBrushTool* brush, const cBrushDefaults& defaults);

// Deletes the old mask, records the factors and builds the mask of the settings and the factors at the current
// clip's pixel aspect; false (no mask) when it cannot be made. A brush with a builder of its own has it run instead.
bool RebuildDabMask(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor);
// Entry i = i x Opacity / 100 in integer arithmetic (in reals when the brush asks for it), or the brush kind's own
// table when it has one.
void BuildOpacityTable(cBrushTool* brush);
// StepVal x Radius x 0.01 when StepOn is set, else 0.
void UpdateSpacing(cBrushTool* brush);
// Rebuilds the mask when the factors, quantised by truncation (size x 256, aspect x 100, angle x 360), differ from
// the cached ones. False when there is no mask afterwards.
bool UpdateDabMaskCache(cBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor);

// The stamp strengths of the previews. The hover preview shows the dab at the `Opacity` level: the mask's peak is
// (Power x 0.01) squared, so the strength is (Opacity x 0.01) / that peak. The rubber band's dabs take
// Opacity / Power x the dab's pressure strength. A power of 0 makes a mask of zeros that no strength can show: both
// give 0 then instead of dividing by zero.
double DabPreviewStrength(const cBrushParams& p);
double SecondaryDabStrength(const cBrushParams& p, double pressureStrength);

// The dab render of the dab brushes: one dab of the sample into the coverage buffer, the stroke box and the dirty
// rectangle grown by it. A size factor of exactly 0 places nothing.
void AirbrushDab(cPaintContext* ctx, const cPenEvent& sample);
// The brush's own dab render when it has one, else AirbrushDab: what the Dab slot and the segment walk place.
void RenderBrushDab(cPaintContext* ctx, const cPenEvent& sample);

// The slots.
// ResetBrushDefaults with the brush's own defaults, then the gradient's context change and the tool's default
// drawing mode. Returns 1.
int32_t BrushResetDefaults(cTool* tool);
bool BrushEquals(const cTool* tool, const cTool* other);
void BrushFree(cTool* tool, int32_t flags);
cTool* BrushClone(const cTool* tool);
void BrushIncreaseParameter(cPaintContext* ctx, int32_t which);
void BrushDecreaseParameter(cPaintContext* ctx, int32_t which);
cMask16Block* BrushGetDabMask(cTool* tool);
int32_t BrushGetLabel(cTool* tool, char* buffer, int32_t size);
void BrushCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
void BrushShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// The hover preview's body; zeroAspectIsOne: an aspect factor of exactly 0 counts as 1 (the template's rule), else it
// stays 0.
void ShowBrushDabPreview(cPaintContext* ctx, const cPenEvent& sample, bool zeroAspectIsOne);
void BrushSecondaryDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void BrushBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void BrushEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void BrushContextChanged(cPaintContext* ctx, uint32_t reason);
void BrushDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void WalkBrushSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first);
