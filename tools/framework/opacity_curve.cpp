/*
 * Edits a piecewise opacity curve, renders it into 16-bit tables and keeps it in two text forms.
 * Every insertion goes through SetPoint, which relies on the points being sorted by x and makes
 * the placed point current, so loaders and CopyFrom set the current index last. Evaluate scales
 * the points to table coordinates and hands straight pieces to TableSegment in linear and curved
 * mode, then writes the final entry separately; polynomial mode computes each entry directly.
 * Results pass through CoverageOf, so a curve may overshoot 0..1 and still give valid coverage.
 */
#include "tools/framework/opacity_curve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "foundation/config_file.h"
#include "platform/wide_text.h"

namespace {

constexpr double kFullCoverage = 65535.0;
// The sample count and the step belong together: 50 steps of 0.02 take t from 0 to 0.98, and
// Evaluate closes the rest of the span with one last piece.
constexpr int32_t kCubicSamples = 50;
constexpr double kCubicStep = 0.02;

uint16_t CoverageOf(double value) {
    // Written as a negated comparison so that NaN also becomes 0 and never reaches the integer
    // conversion.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= kFullCoverage ? uint16_t(65535) : uint16_t(int64_t(value));
}

// The table between two places (X, V) in table coordinates: one entry per whole X from the left place up to, but
// not including, the right one's; a piece shorter than an entry writes the mean into the one entry it touches.
void TableSegment(uint16_t* table, int32_t n, double x0, double v0, double x1, double v1) {
    // MovePoint does not check the x order, so a piece can run backwards; swapping both ends keeps
    // the same line and lets the loop below run upwards.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(v0, v1);
    }
    const double f0 = std::floor(x0);
    const double f1 = std::floor(x1);
    // Converting a double outside the int64 range is undefined, so such a piece is dropped. NaN
    // fails the comparisons and is dropped too.
    if (!(f0 >= -1e15 && f1 <= 1e15)) {
        return;
    }
    const int64_t i0 = int64_t(f0);
    const int64_t i1 = int64_t(f1);
    // Equal floors would give an empty loop below. A piece from X 3.2 to 3.7 with values 100 and
    // 200 writes 150 into entry 3; a later piece touching that entry overwrites it.
    if (i0 == i1) {
        if (i0 >= 0 && i0 < n) {
            table[i0] = CoverageOf(std::trunc((v0 + v1) / 2.0));
        }
        return;
    }
    const double slope = (v1 - v0) / (x1 - x0);
    // Clipping to the table changes only which entries are written, as each value is still
    // measured from x0. From (1.5, 100) to (3.5, 300) the slope is 100, so entry 1 gets 50 and
    // entry 2 gets 150; entry 3 is left to the next piece.
    for (int64_t i = std::max<int64_t>(i0, 0); i < i1 && i < n; ++i) {
        table[i] = CoverageOf(std::trunc(v0 + (double(i) - x0) * slope));
    }
}

void WriteLastEntry(uint16_t* table, int32_t n, int32_t s, double y) {
    // Pieces leave out their right end, so the last point's entry has to be written here. For a
    // table of one entry s is 1, and nothing is written.
    if (s < n) {
        table[s] = CoverageOf(std::trunc(kFullCoverage * y));
    }
}

// Two decimals bound the stored precision: an x of 0.456 is written as 0.46 and reads back as
// that.
cWString PointText(const cPoint2D& point) {
    return cWString::Format(u"%.2f %.2f", point.x, point.y);
}

int32_t SectionInt(tConfigFileHandle file, const cWString& section, const char16_t* key) {
    return nWideText::ReadLong(GetConfigFileString(file, section, cWString(key), cWString()).Text());
}

} // namespace

cPoint2D ReadOpacityPointText(const cWString& text) {
    const char16_t* start = text.Text();
    const char16_t* end = start;
    cPoint2D point;
    point.x = double(float(nWideText::ReadDouble(start, &end)));
    // The second number is tried only if the first one consumed some text.
    if (end != start) {
        const char16_t* second = end;
        point.y = double(float(nWideText::ReadDouble(second, &end)));
    }
    // Checked after narrowing to float, since a number that fits a double, such as 1e39, can
    // become infinite there.
    if (!std::isfinite(point.x)) {
        point.x = 0.0;
    }
    if (!std::isfinite(point.y)) {
        point.y = 0.0;
    }
    return point;
}

cOpacityCurve::cOpacityCurve() {
    Reset();
}

void cOpacityCurve::Reset() {
    mPoints.assign({cPoint2D(0.0, 0.0), cPoint2D(1.0, 1.0)});
    mCurrent = 0;
    mMode = kOpacityCurveCurved;
}

bool cOpacityCurve::SetPoint(double x, double y) {
    for (size_t i = 0; i < mPoints.size(); ++i) {
        if (mPoints[i].x == x) {
            mPoints[i].y = y;
            mCurrent = int32_t(i);
            return true;
        }
        // The first larger x marks the insertion place: with points at 0, 0.5 and 1, an x of 0.3
        // goes in at index 1. The size limit is tested only here, so a full curve still accepts
        // new values for existing points.
        if (mPoints[i].x > x) {
            if (Count() >= kOpacityCurveMaxPoints) {
                return false;
            }
            try {
                // Reserving first means the insertion cannot need memory, so a failed allocation
                // leaves points and current index untouched.
                mPoints.reserve(mPoints.size() + 2);
            } catch (const std::bad_alloc&) {
                return false;
            }
            mPoints.insert(mPoints.begin() + std::ptrdiff_t(i), cPoint2D(x, y));
            mCurrent = int32_t(i);
            return true;
        }
    }
    return false;
}

void cOpacityCurve::DeleteCurrentPoint() {
    if (mCurrent <= 0 || mCurrent >= Count() - 1) {
        return;
    }
    mPoints.erase(mPoints.begin() + mCurrent);
    mCurrent = std::max(mCurrent - 1, 0);
}

void cOpacityCurve::DeletePointsBetween(double a, double b) {
    for (;;) {
        int32_t found = -1;
        for (int32_t i = 0; i < Count(); ++i) {
            if (mPoints[size_t(i)].x > a && mPoints[size_t(i)].x < b) {
                found = i;
                break;
            }
        }
        // Covers both no match (-1) and a match on an end point. The scan restarts after each
        // removal because the indices have shifted.
        if (found <= 0 || found >= Count() - 1) {
            return;
        }
        mCurrent = found;
        DeleteCurrentPoint();
    }
}

void cOpacityCurve::Mirror() {
    for (cPoint2D& point : mPoints) {
        point.x = 1.0 - point.x;
    }
    // Replacing x by 1 - x turns the order round, so reversing restores rising x. The current
    // index follows its point: index 1 of four points becomes 2.
    std::reverse(mPoints.begin(), mPoints.end());
    mCurrent = Count() - 1 - mCurrent;
}

void cOpacityCurve::Invert() {
    for (cPoint2D& point : mPoints) {
        point.y = 1.0 - point.y;
    }
}

void cOpacityCurve::CopyFrom(const cOpacityCurve& source) {
    // Without this check the Reset below would wipe the source before it is read.
    if (&source == this) {
        return;
    }
    Reset();
    for (int32_t i = 1; i + 1 < source.Count(); ++i) {
        SetPoint(source.Point(i).x, source.Point(i).y);
    }
    // The end points keep x at 0 and 1 from Reset; only their values are taken over.
    mPoints.front().y = source.mPoints.front().y;
    mPoints.back().y = source.mPoints.back().y;
    mMode = source.mMode;
    SetCurrent(source.mCurrent);
}

void cOpacityCurve::Swap(cOpacityCurve& other) {
    std::swap(mPoints, other.mPoints);
    std::swap(mCurrent, other.mCurrent);
    std::swap(mMode, other.mMode);
    std::swap(mSelect, other.mSelect);
}

void cOpacityCurve::MovePoint(int32_t index, double x, double y) {
    if (index < 0 || index >= Count()) {
        return;
    }
    mPoints[size_t(index)] = cPoint2D(x, y);
}

void cOpacityCurve::SetEndValue(bool last, double y) {
    (last ? mPoints.back() : mPoints.front()).y = y;
}

void cOpacityCurve::SetCurrent(int32_t index) {
    mCurrent = std::clamp(index, 0, Count() - 1);
}

double cOpacityCurve::PolynomialAt(double x) const {
    std::vector<double> coefficients;
    NewtonCoefficients(coefficients);
    return NewtonValue(coefficients, x);
}

void cOpacityCurve::NewtonCoefficients(std::vector<double>& c) const {
    // Newton's divided differences over the points' x.
    const size_t count = mPoints.size();
    c.resize(count);
    for (size_t i = 0; i < count; ++i) {
        c[i] = mPoints[i].y;
    }
    for (size_t j = 1; j < count; ++j) {
        // Runs downwards because c[i - 1] must still hold the previous order's difference. For (0,
        // 0), (0.25, 1), (1, 0) the coefficients become 0, 4 and -16/3.
        for (size_t i = count - 1; i >= j; --i) {
            const double dx = mPoints[i].x - mPoints[i - j].x;
            // Two points moved onto the same x would divide by zero; their difference counts as 0.
            c[i] = dx != 0.0 ? (c[i] - c[i - 1]) / dx : 0.0;
        }
    }
}

double cOpacityCurve::NewtonValue(const std::vector<double>& c, double x) const {
    // Nested multiplication from the highest difference down.
    double value = c.empty() ? 0.0 : c.back();
    // The test comes before the decrement, so three coefficients give i = 1, then 0. With 0, 4,
    // -16/3 and x = 0.5 the value goes from -16/3 to 8/3 to 4/3, which the table holds at 65535.
    for (size_t i = c.size() - 1; i-- > 0;) {
        value = value * (x - mPoints[i].x) + c[i];
    }
    return value;
}

void cOpacityCurve::Evaluate(uint16_t* table, int32_t n) const {
    if (table == nullptr || n <= 0 || mPoints.size() < 2) {
        return;
    }
    // The scale is the last index, but stays 1 for a single entry so that the points do not all
    // collapse onto X = 0.
    const int32_t s = n >= 2 ? n - 1 : 1;
    const auto X = [&](size_t k) { return s * mPoints[k].x; };
    const auto V = [&](size_t k) { return kFullCoverage * mPoints[k].y; };
    const size_t count = mPoints.size();
    // Two points are always joined straight; the cubic would have flat tangents at both ends and
    // give an S shape instead.
    if (mMode == kOpacityCurveLinear || count == 2) {
        for (size_t k = 0; k + 1 < count; ++k) {
            TableSegment(table, n, X(k), V(k), X(k + 1), V(k + 1));
        }
        WriteLastEntry(table, n, s, mPoints.back().y);
        return;
    }
    if (mMode == kOpacityCurveCurved) {
        for (size_t k = 0; k + 1 < count; ++k) {
            const size_t before = k == 0 ? k : k - 1;
            const size_t after = k + 2 < count ? k + 2 : k + 1;
            const double d0 = std::fabs(X(k) - X(before));
            const double d1 = std::fabs(X(k + 1) - X(k));
            const double d2 = std::fabs(X(after) - X(k + 1));
            // Each tangent is the slope between the neighbouring points, scaled to this span's
            // width. It is 0 at the curve's ends, where the neighbour is the point itself, which
            // also keeps the divisor above zero.
            const double m0 = X(before) == X(k) ? 0.0 : (V(k + 1) - V(before)) * d1 / (d0 + d1);
            const double m1 = X(after) == X(k + 1) ? 0.0 : (V(after) - V(k)) * d1 / (d1 + d2);
            // With a and b the cubic a t^3 + b t^2 + m0 t + V(k) starts at V(k) and reaches V(k +
            // 1) at t = 1, with slopes m0 and m1.
            const double a = 2.0 * V(k) - 2.0 * V(k + 1) + m0 + m1;
            const double b = 3.0 * V(k + 1) - 3.0 * V(k) - 2.0 * m0 - m1;
            double lastX = X(k);
            double lastV = V(k);
            double t = 0.0;
            for (int32_t j = 0; j < kCubicSamples; ++j, t += kCubicStep) {
                const double sx = X(k) + t * (X(k + 1) - X(k));
                const double sv = ((a * t + b) * t + m0) * t + V(k);
                TableSegment(table, n, lastX, lastV, sx, sv);
                lastX = sx;
                lastV = sv;
            }
            // Ends exactly on the next point, free of the rounding gathered by adding up t.
            TableSegment(table, n, lastX, lastV, X(k + 1), V(k + 1));
        }
        WriteLastEntry(table, n, s, mPoints.back().y);
        return;
    }
    // With three or more points, a mode other than the three known ones leaves the table as it
    // was.
    if (mMode == kOpacityCurvePolynomial) {
        std::vector<double> coefficients;
        NewtonCoefficients(coefficients);
        for (int32_t i = 0; i < n; ++i) {
            const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
            table[i] = CoverageOf(std::trunc(kFullCoverage * NewtonValue(coefficients, x)));
        }
    }
}

void cOpacityCurve::ReadKeys(const cConfigFile& file, const cWString& section, const cWString& prefix) {
    Reset();
    // A larger count is cut to the limit here, while ReadSection refuses it. With no keys stored,
    // two points of "0 0" are read and the default curve remains.
    const int32_t count = std::min(file.GetInt(section, prefix + u"Count", 2), kOpacityCurveMaxPoints);
    const int32_t current = file.GetInt(section, prefix + u"Current", 0);
    mMode = uint32_t(file.GetInt(section, prefix + u"Mode", 0));
    mSelect = file.GetInt(section, prefix + u"Select", mSelect);
    for (int32_t i = 0; i < count; ++i) {
        const cPoint2D point =
            ReadOpacityPointText(file.GetString(section, prefix + cWString::Format(u"Point_%02d", i), u"0 0"));
        // A stored place before the start would move the first end point: it is left out.
        if (point.x >= 0.0) {
            // The stored end points match the default ones at x = 0 and 1, so they only change
            // their values; an x beyond 1 is refused.
            SetPoint(point.x, point.y);
        }
    }
    SetCurrent(current);
}

void cOpacityCurve::WriteKeys(cConfigFile& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, prefix + u"Count", Count());
    file.SetInt(section, prefix + u"Current", mCurrent);
    file.SetInt(section, prefix + u"Mode", int32_t(mMode));
    file.SetInt(section, prefix + u"Select", mSelect);
    for (int32_t i = 0; i < Count(); ++i) {
        file.SetString(section, prefix + cWString::Format(u"Point_%02d", i), PointText(mPoints[size_t(i)]));
    }
}

int32_t cOpacityCurve::ReadSection(tConfigFileHandle file, const cWString& section) {
    const int32_t count = SectionInt(file, section, u"NumPoint");
    // Tested before any member changes, so a refused section leaves the curve as it was.
    if (count < 2 || count > kOpacityCurveMaxPoints) {
        return 0;
    }
    const int32_t current = SectionInt(file, section, u"Current");
    mMode = uint32_t(SectionInt(file, section, u"Mode"));
    mSelect = SectionInt(file, section, u"Select");
    const auto pointAt = [&](int32_t i) {
        return ReadOpacityPointText(GetConfigFileString(file, section, cWString::Format(u"point%d", i), cWString()));
    };
    // Only the value of the stored first and last points is used; their x is ignored. There is no
    // Reset, so inner points are added to those the curve already has.
    mPoints.front().y = pointAt(0).y;
    for (int32_t i = 1; i <= count - 2; ++i) {
        const cPoint2D point = pointAt(i);
        if (point.x >= 0.0) {
            SetPoint(point.x, point.y);
        }
    }
    mPoints.back().y = pointAt(count - 1).y;
    // Set last, because each SetPoint moves the current index; a stored 77 in a curve of two
    // points becomes 1.
    SetCurrent(current);
    return 1;
}

void cOpacityCurve::WriteSection(tConfigFileHandle file, const cWString& section) const {
    SetConfigFileString(file, section, cWString(u"NumPoint"), cWString::Format(u"%d", Count()));
    SetConfigFileString(file, section, cWString(u"Current"), cWString::Format(u"%d", mCurrent));
    SetConfigFileString(file, section, cWString(u"Mode"), cWString::Format(u"%d", int32_t(mMode)));
    SetConfigFileString(file, section, cWString(u"Select"), cWString::Format(u"%d", mSelect));
    for (int32_t i = 0; i < Count(); ++i) {
        // The key format must match the one in ReadSection, without the zero padding that the
        // prefixed keys use.
        SetConfigFileString(file, section, cWString::Format(u"point%d", i), PointText(mPoints[size_t(i)]));
    }
}
