#pragma once
// The pen, tool kind 2: a round nib, hard-edged or anti-aliased, whose stroke is swept as one continuous band from
// sample to sample instead of being stamped as dabs. Pen pressure sets the band's width through the size curve and its
// strength through the power curve. The band writes the maximum of what the coverage buffer holds and its own strength,
// so a stroke never builds up over itself; the coverage is composed through the opacity table and the drawing mode as
// the other brushes' is.
//
// User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cConnection;
class cOutlineRasterizer;
class cOutlineSink;
class cPaintContext;
class cRGBABlock;
class cToolKind;
class cWString;

// The pen's limits: the radius of the fields, the size key and increase/decrease; the radius of the panel's slider and
// of a leading script number; power and opacity in percent.
inline constexpr double kPenMinimumRadius = 0.1;
inline constexpr double kPenMaximumRadius = 1000000.0;
inline constexpr double kPenSliderMinimumRadius = 0.5;
inline constexpr double kPenLeadingMinimumRadius = 0.5;
inline constexpr double kPenLeadingMaximumRadius = 100.0;
// The pen's own gadgets; the others share the brush panel's ids (tools/brushes/brush_panel.h).
inline constexpr int32_t kPenPanelOpacitySlider = 37;
inline constexpr int32_t kPenPanelOpacityLabel = 38;
inline constexpr int32_t kPenPanelAliasingCheck = 55;
inline constexpr int32_t kPenPanelAliasingLabel = 56;
// The panel's height in interface units.
inline constexpr int32_t kPenPanelHeight = 131;
// Sub-rows per pixel row of the band's scan conversion.
inline constexpr int32_t kPenSubRows = 16;

// The pen's settings block.
struct cPenParams {
    double Radius = 5.0;             // pixels at a size factor of 1
    int32_t Power = 100;             // percent: the band's strength
    int32_t Opacity = 100;           // percent: ceiling of the stroke's coverage
    int32_t Dry = 0;                 // the coverage is committed and cleared at the end of every stroke
    int32_t Aliasing = 1;            // 1: edges take fractional coverage; 0: hard edges
    cConnection* ConPower = nullptr; // multiplies the strength
    cConnection* ConSize = nullptr;  // multiplies the radius
    // Inclusive bounds of everything swept since the coverage was last cleared.
    int32_t strokeBoxValid = 0;
    int32_t strokeX0 = 0, strokeY0 = 0, strokeX1 = 0, strokeY1 = 0;
    cRGBABlock* previewImage = nullptr; // scratch copy of the target under the hover preview
    cAIRequester* panel = nullptr;      // the open options panel
    uint8_t opacityTable[256] = {};
    cOutlineRasterizer* rasterizer = nullptr; // kept from band to band
    double pieceStrength = 0.0;               // strength of the band piece being filled
    int32_t eraseSegment = 0;                 // the current segment takes coverage away
    double previousStrength = 0.0;            // at the end of the last segment
    double previousSizeFactor = 0.0;          // the size curve's value at the end of the last segment
    int32_t dryErase = 0;                     // the stroke began with the second button while Dry is set
};

struct cPenTool : cTool {
    cPenParams pen;
};

// The pen whose slots run on the context (its current tool).
cPenTool* ContextPen(cPaintContext* ctx);

// A new pen of the kind with its defaults and every slot; null when memory runs out.
cPenTool* NewPen(cToolKind* kind);
// Registers the pen's factory for kind 2.
void RegisterPenTool();

// Entry i = trunc(i x (Opacity x 0.01)) in reals: what the panel, the script and the defaults fill.
void BuildPenOpacityTable(cPenParams& p);
// Entry i = trunc((i x Opacity) x 0.01): what a preset read fills (the integer formula's values).
void BuildPenPresetOpacityTable(cPenParams& p);

// Receives the coverage of one pixel row of a band: columns column .. column + count - 1 of the row, one real coverage
// each (0 uncovered, about 1 covered).
using tPenSpanCallback = void (*)(int32_t column, int32_t row, int32_t count, const double* coverage,
                                  cPaintContext* ctx);

// The outline of a band: the convex hull of the discs (x0, y0, r0) and (x1, y1, r1), every vertical offset from a
// centre divided by the pixel aspect. Both radii 0 or less add nothing; one disc holding the other, or centres closer
// than 0.00001, give the larger disc alone.
void BuildCapsuleOutline(double aspect, cOutlineSink& outline, double x0, double y0, double r0, double x1, double y1,
                         double r1);
// Fills the band from (x0, y0) with radius r0 to (x1, y1) with radius r1 over the context's clip: every row with
// coverage goes to the callback. The pen's outline rasterizer is made on first use (and again for a taller clip);
// without one nothing is filled.
void FillPenBand(double x0, double y0, double r0, double x1, double y1, double r1, cPaintContext* ctx, cPenTool* pen,
                 tPenSpanCallback span);

// The pen's stroke slots.
void PenSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first);
void PenDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void PenBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void PenEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void PenContextChanged(cPaintContext* ctx, uint32_t reason);
void PenCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);

// The pen's options panel (tools/brushes/pen_panel.cpp): BuildPanel slot, event handler, the fields shown again from
// the settings, and the panel let go when the pen is freed.
void PenBuildPanel(cPaintContext* ctx);
int64_t PenPanelEvent(cAIRequester* panel, uint32_t code, void* data);
void RefreshPenPanel(cPenTool* pen);
void ReleasePenPanel(cPenTool* pen);
