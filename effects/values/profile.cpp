#include "effects/values/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/wide_scan.h"
#include "foundation/wide_string_list.h"

namespace {

// Interior points read from one stored profile at most: a damaged "NumPoint" must not make loading add points
// without end (every missing key reads as a point).
constexpr int32_t kMostStoredPoints = 10000;

// Samples of the evaluation table that EvaluateAt interpolates in.
constexpr int32_t kCacheSpan = 1000;
constexpr int32_t kCacheEntries = 1002;
constexpr int32_t kFullScale16 = 65535;
constexpr int32_t kFullScaleFloat = 0x4000;

struct cPresetPoint {
    double x;
    double y;
};

struct cProfilePreset {
    int32_t mode;
    int32_t count;
    cPresetPoint points[11];
};

// Built-in curves 0 to 12: every point in order, the first and last at x = 0 and x = 1.
const cProfilePreset kProfilePresets[] = {
    {1, 2, {{0, 0}, {1, 1}}},
    {1, 2, {{0, 1}, {1, 0}}},
    {1, 6, {{0, 0}, {0.1, 1}, {0.2, 0}, {0.8, 0}, {0.9, 1}, {1, 0}}},
    {1, 11, {{0, 0}, {0.1, 1}, {0.2, 0}, {0.3, 1}, {0.4, 0}, {0.5, 1}, {0.6, 0}, {0.7, 1}, {0.8, 0}, {0.9, 1}, {1, 0}}},
    {1, 8, {{0, 0}, {0.25, 1}, {0.26, 0}, {0.5, 1}, {0.51, 0}, {0.75, 1}, {0.76, 0}, {1, 1}}},
    {1, 5, {{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 1}, {1, 0}}},
    {0, 3, {{0, 0}, {0.5, 1}, {1, 0}}},
    {0, 7, {{0, 0}, {0.2, 0.25}, {0.3, 0.75}, {0.5, 1}, {0.7, 0.75}, {0.8, 0.25}, {1, 0}}},
    {1, 3, {{0, 0}, {0.5, 1}, {1, 0}}},
    {0, 4, {{0, 0}, {0.25, 0.2}, {0.75, 0.8}, {1, 1}}},
    {1, 2, {{0, 0}, {1, 1}}},
    {1, 2, {{0, 1}, {1, 1}}},
    {0, 5, {{0, 0}, {0.15, 0.5}, {0.25, 0.75}, {0.5, 0.95}, {1, 1}}},
};
constexpr int32_t kProfilePresetCount = int32_t(sizeof(kProfilePresets) / sizeof(kProfilePresets[0]));

// The last table index for a sample span: n rounded up. False when no table of that span can exist (a span that is
// not a number or beyond the integers).
bool TableCount(double n, int32_t& count) {
    const double rounded = std::ceil(n);
    if (!(rounded >= -1.0 && rounded <= double(INT32_MAX - 16))) {
        return false;
    }
    count = int32_t(rounded);
    return true;
}

// A table value: truncated, limited to full and then raised to 0 (a value that is not a number gives 0).
uint16_t TableValue(double value, int32_t full) {
    value = std::trunc(value);
    if (value > double(full)) {
        value = double(full);
    }
    if (!(value >= 0.0)) {
        value = 0.0;
    }
    return uint16_t(int32_t(value));
}

// Draws a line into the table from position a with value b to position c with value d, writing only entries 0 to
// count. A line within one entry writes the average of its two values.
void DrawLine(uint16_t* table, int32_t count, int32_t full, double a, double b, double c, double d) {
    if (a > c) {
        std::swap(a, c);
        std::swap(b, d);
    }
    if (std::isnan(a) || std::isnan(c)) {
        return;
    }
    const double first = std::floor(a);
    const double last = std::floor(c);
    if (first == last) {
        if (first >= 0.0 && first <= double(count)) {
            table[int32_t(first)] = TableValue((b + d) * 0.5, full);
        }
        return;
    }
    const double from = std::max(first, 0.0);
    const double to = std::min(last, double(count));
    if (from > to) {
        return;
    }
    for (int32_t j = int32_t(from); j <= int32_t(to); ++j) {
        table[j] = TableValue(b + (double(j) - a) * (d - b) / (c - a), full);
    }
}

struct cTablePoint {
    double x;
    double y;
};

// Each segment is a cubic whose end slopes follow the neighbouring points, drawn as 50 short lines.
void SampleSmooth(uint16_t* table, int32_t count, int32_t full, const std::vector<cTablePoint>& points) {
    const int32_t n = int32_t(points.size());
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double h = points[size_t(i)].x;
        const double m = points[size_t(i)].y;
        const double o = points[size_t(i + 1)].x;
        const double t = points[size_t(i + 1)].y;
        const cTablePoint& previous = points[size_t(i > 0 ? i - 1 : i)];
        const cTablePoint& after = points[size_t(i + 2 < n ? i + 2 : i + 1)];
        const double w = std::fabs(o - h);
        const double startSlope = previous.x == h ? 0.0 : (t - previous.y) * w / (std::fabs(previous.x - h) + w);
        const double endSlope = o == after.x ? 0.0 : (after.y - m) * w / (std::fabs(o - after.x) + w);
        const double c2 = 3.0 * t - 3.0 * m - endSlope - 2.0 * startSlope;
        const double c3 = 2.0 * m - 2.0 * t + startSlope + endSlope;
        double lastX = h;
        double lastY = m;
        for (double u = 0.0; u < 1.0; u += 0.02) {
            const double x = h + (o - h) * u;
            const double y = m + startSlope * u + c2 * u * u + c3 * u * u * u;
            DrawLine(table, count, full, lastX, lastY, x, y);
            lastX = x;
            lastY = y;
        }
        DrawLine(table, count, full, lastX, lastY, o, t);
    }
}

// The polynomial through every point (Newton form over (x, 1 - y)), sampled at count evenly spaced places; entry
// count is not written.
void SamplePolynomial(uint16_t* table, int32_t count, int32_t full, const cValueArray<cProfilePoint>& points) {
    const int32_t n = points.Count();
    std::vector<double> xs(static_cast<size_t>(n));
    std::vector<double> coefficients(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        xs[size_t(k)] = points[k].x;
        coefficients[size_t(k)] = 1.0 - points[k].y;
    }
    for (int32_t level = 1; level < n; ++level) {
        for (int32_t k = n - 1; k >= level; --k) {
            coefficients[size_t(k)] =
                (coefficients[size_t(k)] - coefficients[size_t(k - 1)]) / (xs[size_t(k)] - xs[size_t(k - level)]);
        }
    }
    const double step = 1.0 / double(count - 1);
    for (int32_t j = 0; j < count; ++j) {
        const double t = double(j) * step;
        double value = coefficients[size_t(n - 1)];
        for (int32_t k = n - 2; k >= 0; --k) {
            value = value * (t - xs[size_t(k)]) + coefficients[size_t(k)];
        }
        table[count - 1 - j] = TableValue((1.0 - value) * double(full), full);
    }
}

cWString KeyPrefix(const cWString& prefix) {
    if (prefix.IsEmpty() || prefix == u"Prof_") {
        return prefix;
    }
    return prefix + u"Prof_";
}

// A stored point "x y", read in single precision; numbers that do not scan keep the key's default.
cProfilePoint ReadPoint(const cConfigFileInterface& file, const cWString& section, const cWString& key,
                        float defaultValue) {
    float x = defaultValue;
    float y = defaultValue;
    const cWString text = file.GetString(section, key, defaultValue == 0.0f ? u"0 0" : u"1 1");
    ScanWide(text.Text(), u"%f %f", &x, &y);
    return {double(x), double(y)};
}

} // namespace

cProfile::cProfile(const cWString& name) : mName(name) {
    ResetPoints();
}

cProfile::cProfile(int32_t presetType) : mName(u"Preset") {
    ApplyPreset(presetType);
}

void cProfile::EmptyCache() {
    mCache.Clear();
}

void cProfile::ResetPoints() {
    EmptyCache();
    mPoints.RemoveRange(0, mPoints.Count());
    mPoints.Append({0.0, 0.0});
    mPoints.Append({1.0, 1.0});
    mMode = kModeLinear;
    mCurrent = 0;
}

void cProfile::ApplyPreset(int32_t presetType) {
    const cProfilePreset& preset = kProfilePresets[presetType >= 0 && presetType < kProfilePresetCount ? presetType : 0];
    ResetPoints();
    for (int32_t i = 1; i + 1 < preset.count; ++i) {
        AddPoint(preset.points[i].x, preset.points[i].y);
    }
    mPoints[0].y = preset.points[0].y;
    mPoints[mPoints.Count() - 1].y = preset.points[preset.count - 1].y;
    mMode = preset.mode;
    mCurrent = 0;
}

cProfile* cProfile::Clone() const {
    cProfile* copy = new cProfile(mName);
    const int32_t count = mPoints.Count();
    for (int32_t i = 1; i + 1 < count; ++i) {
        copy->AddPoint(mPoints[i].x, mPoints[i].y);
    }
    if (count > 0) {
        copy->mPoints[0].y = mPoints[0].y;
        copy->mPoints[copy->mPoints.Count() - 1].y = mPoints[count - 1].y;
    }
    copy->mMode = mMode;
    copy->mCurrent = mCurrent;
    return copy;
}

bool cProfile::Differs(const cProfile& other) const {
    if (mName.Compare(other.mName) != 0 || mMode != other.mMode || mPoints.Count() != other.mPoints.Count()) {
        return true;
    }
    for (int32_t i = 0; i < mPoints.Count(); ++i) {
        if (mPoints[i].x != other.mPoints[i].x || mPoints[i].y != other.mPoints[i].y) {
            return true;
        }
    }
    return false;
}

void cProfile::Reset() {
    ResetPoints();
}

void cProfile::SetPreset(int32_t presetType) {
    const cProfile preset(presetType);
    ResetPoints();
    const int32_t count = preset.mPoints.Count();
    for (int32_t i = 1; i + 1 < count; ++i) {
        AddPoint(preset.mPoints[i].x, preset.mPoints[i].y);
    }
    mPoints[0].y = preset.mPoints[0].y;
    mPoints[mPoints.Count() - 1].y = preset.mPoints[count - 1].y;
    mMode = preset.mMode;
    mCurrent = preset.mCurrent;
}

void cProfile::AddPoint(double x, double y) {
    EmptyCache();
    const int32_t count = mPoints.Count();
    if (count == 0) {
        mPoints.Append({0.0, 0.0});
        mPoints.Append({1.0, 1.0});
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (mPoints[i].x > x) {
            mPoints.InsertAt(i, {x, y});
            mCurrent = i;
            return;
        }
    }
}

void cProfile::SetCurrent(int32_t index) {
    if (index >= 0 && index < mPoints.Count()) {
        mCurrent = index;
    }
}

void cProfile::DeleteCurrentPoint() {
    EmptyCache();
    if (mCurrent > 0 && mCurrent < mPoints.Count() - 1) {
        mPoints.RemoveRange(mCurrent, 1);
        mCurrent = std::max(mCurrent - 1, 0);
    }
}

void cProfile::SetMode(int32_t mode) {
    EmptyCache();
    mMode = mode;
}

void cProfile::SetPoint(int32_t index, const cProfilePoint& point) {
    EmptyCache();
    mPoints[index] = point;
}

void cProfile::FlipHorizontal() {
    EmptyCache();
    const int32_t count = mPoints.Count();
    for (int32_t i = 0; i < count; ++i) {
        mPoints[i].x = 1.0 - mPoints[i].x;
    }
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (mPoints[j].x < mPoints[i].x) {
                std::swap(mPoints[i], mPoints[j]);
            }
        }
    }
    mCurrent = count - 1 - mCurrent;
}

void cProfile::FlipVertical() {
    EmptyCache();
    for (int32_t i = 0; i < mPoints.Count(); ++i) {
        mPoints[i].y = 1.0 - mPoints[i].y;
    }
}

void cProfile::SampleTable(uint16_t* table, double n, int32_t full) const {
    int32_t count = 0;
    if (!TableCount(n, count) || count < 0) {
        return;
    }
    const int32_t pointCount = mPoints.Count();
    std::vector<cTablePoint> points(static_cast<size_t>(pointCount));
    for (int32_t k = 0; k < pointCount; ++k) {
        points[size_t(k)] = {(1.0 - mPoints[k].x) * double(count), mPoints[k].y * double(full)};
    }
    if (pointCount == 2 || mMode == kModeLinear) {
        for (int32_t k = 0; k + 1 < pointCount; ++k) {
            DrawLine(table, count, full, std::trunc(points[size_t(k)].x), std::trunc(points[size_t(k)].y),
                     std::trunc(points[size_t(k + 1)].x), std::trunc(points[size_t(k + 1)].y));
        }
    } else if (mMode == kModeSmooth) {
        SampleSmooth(table, count, full, points);
    } else if (mMode == kModePolynomial) {
        SamplePolynomial(table, count, full, mPoints);
    }
}

void cProfile::EvaluateTable16(uint16_t* table, double n) const {
    SampleTable(table, n, kFullScale16);
}

void cProfile::EvaluateTableFloat(float* values, double n) const {
    int32_t count = 0;
    if (!TableCount(n, count) || count < 0) {
        return;
    }
    std::vector<uint16_t> table(static_cast<size_t>(count) + 8, 0);
    SampleTable(table.data(), n, kFullScaleFloat);
    for (int32_t k = 0; k <= count; ++k) {
        values[k] = float(table[size_t(k)]) / float(kFullScaleFloat);
    }
}

double cProfile::EvaluateAt(double s) {
    if (mCache.Count() == 0) {
        mCache.Append(0, kCacheEntries);
        SampleTable(mCache.Items(), kCacheSpan, kFullScale16);
    }
    if (!(s > 0.0)) {
        return mCache[0] / double(kFullScale16);
    }
    if (s >= 1.0) {
        return mCache[kCacheSpan] / double(kFullScale16);
    }
    const double v = s * kCacheSpan;
    const int32_t i = int32_t(v);
    const double f = v - double(i);
    return (mCache[i] * (1.0 - f) + mCache[i + 1] * f) / double(kFullScale16);
}

bool cProfile::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    EmptyCache();
    const cWString keys = KeyPrefix(prefix);
    const int32_t stored = file.GetInt(section, keys + u"NumPoint", 0);
    if (stored < 2) {
        return false;
    }
    ResetPoints();
    mCurrent = file.GetInt(section, keys + u"Current", 0);
    const int32_t mode = file.GetInt(section, keys + u"Linear", 0);
    mMode = mode == kModeSmooth || mode == kModePolynomial ? mode : kModeLinear;
    mPoints[0].y = ReadPoint(file, section, keys + u"point0", 0.0f).y;
    const int32_t interior = std::min(stored - 2, kMostStoredPoints);
    for (int32_t i = 1; i <= interior; ++i) {
        const cProfilePoint point = ReadPoint(file, section, keys + cWString::Format(u"point%d", i), 0.0f);
        AddPoint(point.x, point.y);
    }
    const int32_t last = mPoints.Count() - 1;
    mPoints[last].y = ReadPoint(file, section, keys + cWString::Format(u"point%d", last), 1.0f).y;
    mName = file.GetString(section, keys + u"Name", mName);
    return true;
}

bool cProfile::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    const cWString keys = KeyPrefix(prefix);
    file.SetInt(section, keys + u"NumPoint", mPoints.Count());
    file.SetInt(section, keys + u"Current", mCurrent);
    file.SetInt(section, keys + u"Linear", mMode);
    for (int32_t i = 0; i < mPoints.Count(); ++i) {
        file.SetString(section, keys + cWString::Format(u"point%d", i),
                       cWString::Format(u"%g %g", mPoints[i].x, mPoints[i].y));
    }
    file.SetString(section, keys + u"Name", mName);
    return true;
}

cWString cProfile::ToString() const {
    cWString text = cWString::Format(u"%d %d %d ", mPoints.Count(), mCurrent, mMode);
    for (int32_t i = 0; i < mPoints.Count(); ++i) {
        text += cWString::Format(u"%g %g ", mPoints[i].x, mPoints[i].y);
    }
    return text;
}

void cProfile::FromString(const cWString& text) {
    cWStringList words;
    text.Split(words, cWString(u" "));
    const int32_t wordCount = words.Count();
    if (wordCount <= 2) {
        return;
    }
    ResetPoints();
    const int32_t stated = words[0].ToInt();
    mCurrent = words[1].ToInt();
    mMode = words[2].ToInt();
    for (int32_t i = 0; i < stated; ++i) {
        const int64_t yIndex = 4 + 2 * int64_t(i);
        if (yIndex >= wordCount) {
            mCurrent = 0;
            return;
        }
        const double x = words[int32_t(yIndex - 1)].ToDouble();
        const double y = words[int32_t(yIndex)].ToDouble();
        if (i == 0) {
            mPoints[0].y = y;
        } else if (i == stated - 1) {
            mPoints[mPoints.Count() - 1].y = y;
        } else {
            AddPoint(x, y);
        }
    }
}
