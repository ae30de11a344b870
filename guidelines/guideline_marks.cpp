/*
 * Spreads a grid of crosses over the clip's canvas, snaps points to them, draws them and stores
 * the two counts. Positions are worked out from the counts and the clip's size on each call, so
 * Snap and DrawMarks agree and nothing needs refreshing after a resize. Each change to a count
 * passes through Count, which keeps the loops bounded and the spacing defined.
 */
#include "guidelines/guideline_marks.h"

#include <cmath>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"

namespace {

constexpr uint32_t kTextMarksName = 11022370;
// The arms of a cross, in screen pixels whatever the zoom.
constexpr double kArmLength = 10.0;

// Gives 1 for -3, for 0 and for a NaN, which fails the negated comparison, and 1000 for 5000. A
// double holds every int32_t exactly, so the integer setters lose nothing here.
int32_t Count(double count) {
    // Compared as a double first, so that a huge or unnumbered product never reaches the integer conversion.
    if (!(count >= 1.0))
        return 1;
    return count >= cGuidelineMarks::kMaxCount ? cGuidelineMarks::kMaxCount : int32_t(count);
}

// The first and last marks sit on the edges: size 300 with 4 marks gives 0, 100, 200 and 300. A
// single mark goes to the middle, 150, which also avoids dividing by zero.
double Spread(int32_t index, int32_t count, int32_t size) {
    if (count > 1)
        return index * (double(size) / (count - 1));
    return double(size) / 2;
}

} // namespace

cGuidelineMarks::cGuidelineMarks(cMultiProject* clip)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(kTextMarksName)) {}

cGuidelineMarks::cGuidelineMarks(cMultiProject* clip, int32_t countX, int32_t countY) : cGuidelineMarks(clip) {
    SetCount(countX);
    SetCountY(countY);
}

void cGuidelineMarks::SetCount(int32_t count) {
    mCountX = Count(count);
}

void cGuidelineMarks::SetCountY(int32_t count) {
    mCountY = Count(count);
}

double cGuidelineMarks::ColumnX(int32_t j) const {
    return Spread(j, mCountX, GetClip()->mWidth);
}

double cGuidelineMarks::RowY(int32_t i) const {
    return Spread(i, mCountY, GetClip()->mHeight);
}

// Returns the first mark in range, not the nearest, so loop order decides when crosses lie closer
// together than the marge. On false, snapped is untouched.
bool cGuidelineMarks::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    const double marge = GetMarge();
    for (int32_t i = 0; i < mCountY; ++i) {
        const double y = RowY(i);
        // A row farther than the marge holds no mark within it.
        if (std::fabs(point.y - y) > marge)
            continue;
        for (int32_t j = 0; j < mCountX; ++j) {
            const cPoint2D mark(ColumnX(j), y);
            if ((point - mark).Length() <= marge) {
                snapped = mark;
                return true;
            }
        }
    }
    return false;
}

void cGuidelineMarks::Draw(cMultiProject& clip, cHudContext& hud) {
    if (IsVisible())
        DrawMarks(clip, hud);
}

void cGuidelineMarks::DrawMarks(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    const cHudStyle style(GetDrawColor());
    for (int32_t i = 0; i < mCountY; ++i) {
        for (int32_t j = 0; j < mCountX; ++j) {
            const cPoint2D centre(ColumnX(j), RowY(i));
            // Each arm tip is found from the centre through the hud, so the cross keeps its size
            // on screen while its centre follows the canvas.
            const cPoint2D left = PointAtScreenDistance(centre, {-1, 0}, kArmLength, hud);
            const cPoint2D right = PointAtScreenDistance(centre, {1, 0}, kArmLength, hud);
            const cPoint2D top = PointAtScreenDistance(centre, {0, -1}, kArmLength, hud);
            const cPoint2D bottom = PointAtScreenDistance(centre, {0, 1}, kArmLength, hud);
            hud.DrawLine(left, right, style);
            hud.DrawLine(top, bottom, style);
        }
    }
}

void cGuidelineMarks::Scale(double sx, double sy) {
    // Truncated toward zero, then at least 1.
    mCountX = Count(std::trunc(mCountX * sx));
    mCountY = Count(std::trunc(mCountY * sy));
}

void cGuidelineMarks::SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    file.SetInt(section, prefix + cWString(u"_countx"), mCountX);
    file.SetInt(section, prefix + cWString(u"_county"), mCountY);
}

void cGuidelineMarks::LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // Read through the setters, so a stored count outside the range is brought into it before any
    // loop uses it.
    SetCount(file.GetInt(section, prefix + cWString(u"_countx"), 5));
    SetCountY(file.GetInt(section, prefix + cWString(u"_county"), 5));
}
