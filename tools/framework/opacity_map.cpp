#include "tools/framework/opacity_map.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/wide_text.h"

namespace {

cOpacityMap* gCurrent = nullptr;
cOpacityEditorHooks gOpacityEditorHooks;
std::vector<cDensityPoint> gHorizontalDensity;
std::vector<cDensityPoint> gVerticalDensity;

void TellEditor() {
    if (gOpacityEditorHooks.modesChanged != nullptr) {
        gOpacityEditorHooks.modesChanged();
    }
}

int32_t ReadMode(tConfigFileHandle file, const cWString& section, const char16_t* key) {
    return int32_t(nWideText::ReadLong(GetConfigFileString(file, section, cWString(key), cWString(u"1")).Text()));
}

// 0..1; a value that is no number is 0.
double UnitValue(double value) {
    return value >= 0.0 ? std::min(value, 1.0) : 0.0;
}

// The point of the curve at x gets the value, inserted in x order when there is none.
void SetDensityPoint(std::vector<cDensityPoint>& curve, double x, double y) {
    auto at = std::lower_bound(curve.begin(), curve.end(), x,
                               [](const cDensityPoint& point, double place) { return point.x < place; });
    if (at != curve.end() && at->x == x) {
        at->y = y;
        return;
    }
    curve.insert(at, cDensityPoint{x, y});
}

void SetDensityLine(std::vector<cDensityPoint>& curve, double x1, double y1, double x2, double y2) {
    x1 = UnitValue(x1);
    x2 = UnitValue(x2);
    if (curve.empty()) {
        curve = {{0.0, 0.0}, {1.0, 1.0}};
    }
    const double low = std::min(x1, x2);
    const double high = std::max(x1, x2);
    std::erase_if(curve, [low, high](const cDensityPoint& point) { return point.x > low && point.x < high; });
    SetDensityPoint(curve, x1, UnitValue(y1));
    SetDensityPoint(curve, x2, UnitValue(y2));
    TellEditor();
}

// The curve at n even places from x = 0 to x = 1, straight between its points and level beyond its ends; the
// axis's mode, or 0 (the table untouched) for an empty curve.
int32_t SampleDensityCurve(const std::vector<cDensityPoint>& curve, uint16_t* table, int32_t n, int32_t mode) {
    if (curve.empty()) {
        return 0;
    }
    size_t next = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
        while (next < curve.size() && curve[next].x < x) {
            ++next;
        }
        double y = 0.0;
        if (next == 0) {
            y = curve.front().y;
        } else if (next == curve.size()) {
            y = curve.back().y;
        } else {
            const cDensityPoint& a = curve[next - 1];
            const cDensityPoint& b = curve[next];
            y = b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
        table[i] = uint16_t(std::lround(UnitValue(y) * 65535.0));
    }
    return mode;
}

} // namespace

cOpacityMap* cOpacityMap::Create(const cWString& name) {
    auto* map = new (std::nothrow) cOpacityMap();
    if (map != nullptr) {
        map->mName = name;
    }
    return map;
}

void cOpacityMap::Free(cOpacityMap* map) {
    if (map == nullptr) {
        return;
    }
    if (gCurrent == map) {
        gCurrent = nullptr;
    }
    delete map;
}

cOpacityMap* cOpacityMap::Copy() const {
    cOpacityMap* copy = Create(mName);
    if (copy != nullptr) {
        copy->mXMode = mXMode;
        copy->mYMode = mYMode;
    }
    return copy;
}

void cOpacityMap::Save(tConfigFileHandle file, const cWString& section) const {
    SetConfigFileString(file, section, cWString(u"Statx"), cWString::Format(u"%d", mXMode));
    SetConfigFileString(file, section, cWString(u"Staty"), cWString::Format(u"%d", mYMode));
}

void cOpacityMap::Load(tConfigFileHandle file, const cWString& section) {
    mXMode = ReadMode(file, section, u"Statx");
    mYMode = ReadMode(file, section, u"Staty");
    if (gCurrent == this) {
        TellEditor();
    }
}

void cOpacityMap::MakeCurrent() {
    gCurrent = this;
    TellEditor();
}

cOpacityMap* cOpacityMap::GetCurrent() {
    return gCurrent;
}

int32_t cOpacityMap::GetXMode() {
    return gCurrent != nullptr ? gCurrent->mXMode : 0;
}

int32_t cOpacityMap::GetYMode() {
    return gCurrent != nullptr ? gCurrent->mYMode : 0;
}

void cOpacityMap::SetXMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mXMode = mode;
        TellEditor();
    }
}

void cOpacityMap::SetYMode(int32_t mode) {
    if (gCurrent != nullptr) {
        gCurrent->mYMode = mode;
        TellEditor();
    }
}

cRGBABlock* cOpacityMap::MakePreview(int32_t size) {
    if (gCurrent == nullptr || gOpacityEditorHooks.makePreview == nullptr || size <= 0) {
        return nullptr;
    }
    return gOpacityEditorHooks.makePreview(size);
}

void OpenOpacityEditor() {
    if (gOpacityEditorHooks.open != nullptr) {
        gOpacityEditorHooks.open();
    }
}

void CloseOpacityEditor() {
    if (gOpacityEditorHooks.close != nullptr) {
        gOpacityEditorHooks.close();
    }
}

void SetOpacityEditorHooks(const cOpacityEditorHooks& hooks) {
    gOpacityEditorHooks = hooks;
}

int32_t SampleOpacityCurveX(uint16_t* table, int32_t n) {
    if (table == nullptr || n <= 0) {
        return 0;
    }
    if (gOpacityEditorHooks.sampleCurveX == nullptr) {
        return SampleDensityCurve(gHorizontalDensity, table, n, cOpacityMap::GetXMode());
    }
    return gOpacityEditorHooks.sampleCurveX(table, n);
}

int32_t SampleOpacityCurveY(uint16_t* table, int32_t n) {
    if (table == nullptr || n <= 0) {
        return 0;
    }
    if (gOpacityEditorHooks.sampleCurveY == nullptr) {
        return SampleDensityCurve(gVerticalDensity, table, n, cOpacityMap::GetYMode());
    }
    return gOpacityEditorHooks.sampleCurveY(table, n);
}

const std::vector<cDensityPoint>& GetHorizontalDensityCurve() {
    return gHorizontalDensity;
}

const std::vector<cDensityPoint>& GetVerticalDensityCurve() {
    return gVerticalDensity;
}

void SetHorizontalDensityLine(double x1, double y1, double x2, double y2) {
    SetDensityLine(gHorizontalDensity, x1, y1, x2, y2);
}

void SetVerticalDensityLine(double x1, double y1, double x2, double y2) {
    SetDensityLine(gVerticalDensity, x1, y1, x2, y2);
}

void ClearDensityCurves() {
    gHorizontalDensity.clear();
    gVerticalDensity.clear();
}
