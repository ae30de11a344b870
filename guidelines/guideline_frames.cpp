/*
 * Sets up, edits, draws and stores three guidelines that span the canvas. Each Draw checks
 * visibility and hands over to a drawing method that works out positions from the canvas size at
 * that moment, so a resize needs no recomputing. Only the safe area can be edited: PickHandle
 * stores the edge it hit in mPicked, and later OnDrag calls turn the pen position into a border
 * fraction for that edge's frame. Borders from the constructor, a drag or a settings file pass
 * through the same two clamping setters.
 */
#include "guidelines/guideline_frames.h"

#include <cmath>
#include <cstdio>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "guidelines/guideline_values.h"

namespace {

constexpr uint32_t kTextSafeAreaName = 11022380;
constexpr uint32_t kTextFieldChartName = 11022321;
constexpr uint32_t kTextAnimatorFieldName = 11022300;
// Opaque mid grey: the colour of every framing kind.
constexpr uint32_t kFrameGrey = 0xff808080u;
// Squared canvas pixels within which a frame edge is picked, whatever the zoom and the marge.
constexpr double kEdgePickSquared = 256.0;
// The dashes of the inner frame: 2^5 pieces per edge.
constexpr int32_t kDashLevels = 5;

void SetFrameColour(cGuideline& guideline) {
    guideline.SetColor(kFrameGrey);
    guideline.SetAlpha(255);
}

} // namespace

// ---- Safe area ---------------------------------------------------------------------------------------------------

cGuidelineSafeArea::cGuidelineSafeArea(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextSafeAreaName)) {
    SetFrameColour(*this);
}

cGuidelineSafeArea::cGuidelineSafeArea(cMultiProject* clip, double outBorder, double inBorder)
    : cGuidelineSafeArea(clip) {
    SetOutBorder(outBorder);
    SetInBorder(inBorder);
}

void cGuidelineSafeArea::SetOutBorder(double border) {
    // The negated test also catches NaN, which fails the comparison and so becomes 0.
    if (!(border >= 0))
        border = 0;
    // At 0.49 the frame still spans 2% of the canvas, so its opposite edges stay apart.
    mOutBorder = border >= 0.49 ? 0.49 : border;
}

void cGuidelineSafeArea::SetInBorder(double border) {
    if (!(border >= 0.01))
        border = 0.01;
    // At 0.5 the inner frame shrinks to the canvas centre. Neither setter looks at the other
    // border, so the inner frame may lie outside the outer one.
    mInBorder = border >= 0.5 ? 0.5 : border;
}

cPoint2D cGuidelineSafeArea::Corner(double border, int32_t k) const {
    const double w = GetClip()->mWidth;
    const double h = GetClip()->mHeight;
    // The mask wraps the index, so PickHandle can ask for corner k + 1 with k = 3 and get corner
    // 0.
    switch (k & 3) {
    case 0:
        return {w * border, h * border};
    case 1:
        return {w * (1 - border), h * border};
    case 2:
        return {w * (1 - border), h * (1 - border)};
    default:
        return {w * border, h * (1 - border)};
    }
}

bool cGuidelineSafeArea::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    // A miss leaves -1, which makes OnDrag do nothing.
    mPicked = -1;
    const double borders[2] = {mOutBorder, mInBorder};
    // The outer frame is tested first and the first edge within reach wins, even when an inner
    // edge is nearer.
    for (int32_t frame = 0; frame < 2; ++frame) {
        for (int32_t k = 0; k < 4; ++k) {
            const cPoint2D closest =
                cLine2D::ClosestPointOnSegment(Corner(borders[frame], k), Corner(borders[frame], k + 1), position);
            const cPoint2D d = closest - position;
            if (d.x * d.x + d.y * d.y <= kEdgePickSquared) {
                handle = closest;
                // Codes 0 to 3 are the outer top, right, bottom and left edges, 4 to 7 the inner
                // ones in the same order, so 6 is the inner bottom. OnDrag takes the code apart
                // again.
                mPicked = frame * 4 + k;
                return true;
            }
        }
    }
    return false;
}

void cGuidelineSafeArea::OnDrag(const cPoint2D& position) {
    if (mPicked < 0)
        return;
    const double w = GetClip()->mWidth;
    const double h = GetClip()->mHeight;
    if (w <= 0 || h <= 0)
        return;
    double value = 0;
    // The fraction is the distance from the canvas side that the edge belongs to: with a width of
    // 400, the right edge dragged to x = 380 gives 20 / 400 = 0.05. All four edges of the frame
    // follow, as they share one fraction. A pen outside the canvas gives a negative value, which
    // the setter raises to its minimum.
    switch (mPicked & 3) {
    case 0:
        value = position.y / h;
        break;
    case 1:
        value = (w - position.x) / w;
        break;
    case 2:
        value = (h - position.y) / h;
        break;
    default:
        value = position.x / w;
        break;
    }
    if (mPicked < 4)
        SetOutBorder(value);
    else
        SetInBorder(value);
}

bool cGuidelineSafeArea::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    (void)point;
    (void)snapped;
    return false;
}

void cGuidelineSafeArea::Draw(cMultiProject& clip, cHudContext& hud) {
    if (IsVisible())
        DrawFrames(clip, hud);
}

void cGuidelineSafeArea::DrawFrames(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    // Corner measures GetClip(), not the clip passed in, so the edges drawn are the ones
    // PickHandle tests.
    const cHudStyle style(GetDrawColor());
    cPoint2D corners[4];
    for (int32_t k = 0; k < 4; ++k)
        corners[k] = Corner(mOutBorder, k);
    hud.DrawPolyline(corners, 4, 1, style);
    for (int32_t k = 0; k < 4; ++k)
        corners[k] = Corner(mInBorder, k);
    for (int32_t k = 0; k < 4; ++k)
        hud.DrawDottedLine(kDashLevels, corners[k], corners[(k + 1) & 3], style);
}

void cGuidelineSafeArea::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                      const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    file.SetDouble(section, prefix + cWString(u"_outborder"), mOutBorder);
    file.SetDouble(section, prefix + cWString(u"_inborder"), mInBorder);
}

void cGuidelineSafeArea::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                      const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // The setters clamp stored values that are out of range. The fallbacks equal the values a new
    // guideline starts with.
    SetOutBorder(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_outborder"), 0.05));
    SetInBorder(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_inborder"), 0.1));
}

// ---- Field chart -------------------------------------------------------------------------------------------------

cGuidelineFieldChart::cGuidelineFieldChart(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextFieldChartName)) {
    SetFrameColour(*this);
}

bool cGuidelineFieldChart::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    (void)point;
    (void)snapped;
    return false;
}

void cGuidelineFieldChart::Draw(cMultiProject& clip, cHudContext& hud) {
    if (IsVisible())
        DrawChart(clip, hud);
}

void cGuidelineFieldChart::DrawChart(cMultiProject& clip, cHudContext& hud) {
    const cHudStyle style(GetDrawColor());
    const double w = clip.mWidth;
    const double h = clip.mHeight;
    const double cx = w / 2;
    const double cy = h / 2;
    // Half the length of a tick: a width of 1200 gives horizontal ticks 48 long.
    const double tx = 0.02 * w;
    const double ty = 0.02 * h;
    auto vertical = [&](double x) { hud.DrawLine({x, cy - ty}, {x, cy + ty}, style); };
    auto horizontal = [&](double y) { hud.DrawLine({cx - tx, y}, {cx + tx, y}, style); };
    hud.DrawLine({0, cy}, {w, cy}, style);
    hud.DrawLine({cx, 0}, {cx, h}, style);
    // A width of 1200 puts ticks at 650 and 550, then on to 1150 and 50. The twelfth pair falls on
    // the canvas border and is drawn after the loop.
    for (int32_t i = 1; i <= 11; ++i) {
        vertical(cx + i * cx / 12);
        vertical(cx - i * cx / 12);
        horizontal(cy + i * cy / 12);
        horizontal(cy - i * cy / 12);
    }
    vertical(w);
    vertical(0);
    horizontal(h);
    horizontal(0);
}

// ---- Animator field ----------------------------------------------------------------------------------------------

cGuidelineAnimatorField::cGuidelineAnimatorField(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextAnimatorFieldName)) {
    SetFrameColour(*this);
}

bool cGuidelineAnimatorField::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    (void)point;
    (void)snapped;
    return false;
}

void cGuidelineAnimatorField::Draw(cMultiProject& clip, cHudContext& hud) {
    if (IsVisible())
        DrawField(clip, hud);
}

void cGuidelineAnimatorField::DrawField(cMultiProject& clip, cHudContext& hud) {
    const cHudStyle style(GetDrawColor());
    const double w = clip.mWidth;
    const double h = clip.mHeight;
    // 25 lines each way bound 24 cells; k = 0 and k = 24 lie on the canvas border.
    for (int32_t k = 0; k <= 24; ++k) {
        hud.DrawLine({0, k * h / 24}, {w, k * h / 24}, style);
        hud.DrawLine({k * w / 24, 0}, {k * w / 24, h}, style);
    }
    // Each step moves one cell inwards from all four corners: 12 stands at the corners, and the
    // last label, 2, two cells from the centre.
    for (int32_t i = 0; i <= 10; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", 12 - i);
        const double a = i * w / 24;
        const double b = i * h / 24;
        hud.DrawText({a, b}, label, 10, style);
        hud.DrawText({w - a, b}, label, 6, style);
        hud.DrawText({a, h - b}, label, 9, style);
        hud.DrawText({w - a, h - b}, label, 5, style);
    }
    // Both extents come from the width, so the figure stays round on a canvas that is not square.
    hud.DrawEllipse({w / 2, h / 2}, w / 48, w / 48, 0, style, 0);
}
