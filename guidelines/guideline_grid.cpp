/*
 * Keeps an anchor and a cell size, reduces them to an offset less than one cell from the canvas
 * origin, and uses that offset for both snapping and drawing, so points land on the lines shown.
 * Changes made by the constructor, a move, a scaling or a load go through the setters, which keep
 * the anchor finite and the cell sizes usable as fmod divisors.
 */
#include "guidelines/guideline_grid.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"

namespace {

constexpr uint32_t kTextGridName = 11022330;

double CellSize(double size) {
    double magnitude = std::fabs(size);
    if (!(magnitude > 1.0))
        magnitude = 1.0; // also a size that is no number
    return magnitude > cGuidelineGrid::kMaxCellSize ? cGuidelineGrid::kMaxCellSize : magnitude;
}

// One axis of the snap: the lattice line nearest to p, the farther one from the offset at exactly half a cell.
double SnapAxis(double p, double offset, double cell) {
    const double d = p - offset;
    // fmod keeps the sign of d, hence the two mirrored branches. With p = 79, offset 30 and cell
    // 50, d and m are 49 and r is 0, so a cell is added and the result is 80. With p = -25 and
    // offset 0, m is -25 and r becomes -50.
    const double m = std::fmod(d, cell);
    double r = d - m;
    if (d >= 0 && m >= cell / 2)
        r += cell;
    else if (d < 0 && -m >= cell / 2)
        r -= cell;
    return offset + r;
}

} // namespace

cGuidelineGrid::cGuidelineGrid(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextGridName)) {}

cGuidelineGrid::cGuidelineGrid(cMultiProject* clip, double x, double y, double cellWidth, double cellHeight)
    : cGuidelineGrid(clip) {
    SetX(x);
    SetY(y);
    SetCellWidth(cellWidth);
    SetCellHeight(cellHeight);
}

void cGuidelineGrid::SetX(double x) {
    mX = std::isfinite(x) ? x : 0.0;
}

void cGuidelineGrid::SetY(double y) {
    mY = std::isfinite(y) ? y : 0.0;
}

void cGuidelineGrid::SetCellWidth(double width) {
    mCellWidth = CellSize(width);
}

void cGuidelineGrid::SetCellHeight(double height) {
    mCellHeight = CellSize(height);
}

cPoint2D cGuidelineGrid::GetGridOffset() const {
    // With cells of 50 an anchor of 130 gives 30, and -130 gives -30.
    return {std::fmod(mX, mCellWidth), std::fmod(mY, mCellHeight)};
}

bool cGuidelineGrid::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    const cPoint2D offset = GetGridOffset();
    snapped = {SnapAxis(point.x, offset.x, mCellWidth), SnapAxis(point.y, offset.y, mCellHeight)};
    return true;
}

void cGuidelineGrid::Draw(cMultiProject& clip, cHudContext& hud) {
    if (IsVisible())
        DrawGridLines(clip, hud);
}

void cGuidelineGrid::DrawGridLines(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    hud.DrawGrid(GetGridOffset(), mCellWidth, mCellHeight, cHudStyle(GetDrawColor()));
}

void cGuidelineGrid::Translate(double dx, double dy) {
    SetX(mX + dx);
    SetY(mY + dy);
}

void cGuidelineGrid::Scale(double sx, double sy) {
    SetX(mX * sx);
    SetY(mY * sy);
    // A size held at a limit does not scale back: 1 halved stays 1, and doubling it then gives 2.
    // A negative factor mirrors the anchor but leaves the cell size positive.
    SetCellWidth(mCellWidth * sx);
    SetCellHeight(mCellHeight * sy);
}

void cGuidelineGrid::SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    // %g keeps six significant digits, so 33.3333333 is stored as 33.3333.
    file.SetString(section, prefix + cWString(u"_tile"),
                   cWString::Format(u"%g %g %g %g", mX, mY, mCellWidth, mCellHeight));
}

void cGuidelineGrid::LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    const cWString& tile = file.GetValue(section, prefix + cWString(u"_tile"));
    double values[4] = {0, 0, 50, 50};
    if (!tile.IsEmpty()) {
        const std::string text(cNarrowText(tile).View());
        // sscanf leaves values it does not reach untouched; without this reset, "10 20" would load
        // with cells of 50 instead of 1.
        values[0] = values[1] = values[2] = values[3] = 0;
        // Values that do not scan stay 0 (cell sizes then become 1).
        std::sscanf(text.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]);
    }
    SetX(values[0]);
    SetY(values[1]);
    SetCellWidth(values[2]);
    SetCellHeight(values[3]);
}
