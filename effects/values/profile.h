#pragma once
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;

// One point of a profile curve.
struct cProfilePoint {
    double x = 0.0;
    double y = 0.0;
};

// A user-drawn curve y = f(x) over x from 0 to 1: the profile parameter's value, the time wrapper of filters, the
// channel curves of the Curves filter and the response curves of tools.
//
// The points are kept sorted by x; the first (the start point) sits at x = 0 and the last (the end point) at x = 1,
// and neither is ever removed. The curve joins the points with straight segments (mode 1), piecewise cubics (mode
// 0) or one polynomial through all of them (mode 2).
//
// Sampling runs the x axis backwards: with a sample span n, table entry k holds the curve at x = 1 - k / n, so
// f(t) is entry n - t n, or EvaluateAt(1 - t).
class cProfile {
public:
    static constexpr int32_t kModeSmooth = 0;
    static constexpr int32_t kModeLinear = 1;
    static constexpr int32_t kModePolynomial = 2;

    // The straight rising profile (0, 0) to (1, 1), mode 1, current 0.
    explicit cProfile(const cWString& name = cWString());
    // A built-in curve named "Preset"; types outside 1 to 12 give the straight rising profile.
    explicit cProfile(int32_t presetType);
    // Copies name, mode, current, points and the evaluation table as they are.
    cProfile(const cProfile& other) = default;
    cProfile& operator=(const cProfile& other) = default;
    ~cProfile() = default;

    // A new profile rebuilt from this one's points (interior points added one by one); the table is not copied.
    cProfile* Clone() const;
    // True when the names (ordinal), the modes or any point differ; current and the table are not compared.
    bool Differs(const cProfile& other) const;

    // Back to the straight rising profile, mode 1, current 0; the name stays.
    void Reset();
    // Takes the points, mode and current of a built-in curve; the name stays.
    void SetPreset(int32_t presetType);
    // Inserts (x, y) before the first point whose x is greater and makes it current; nothing is added at or beyond
    // the end point's x. A profile without points receives the two end points instead.
    void AddPoint(double x, double y);
    // Makes the point current; an index outside the points changes nothing.
    void SetCurrent(int32_t index);
    // Removes the current point unless it is the start or the end point; current moves to the point before.
    void DeleteCurrentPoint();
    // Stored as given; a mode outside 0 to 2 samples nothing.
    void SetMode(int32_t mode);
    // Overwrites a point; the caller keeps the order.
    void SetPoint(int32_t index, const cProfilePoint& point);
    // Mirrors the curve left to right (x becomes 1 - x) and keeps the same point current.
    void FlipHorizontal();
    // Mirrors the curve top to bottom (y becomes 1 - y).
    void FlipVertical();

    // Writes the curve into table entries 0 to count, count being n rounded up, with y scaled to full. The table
    // holds count + 1 entries; entries no segment reaches keep what they held. Mode 2 leaves entry count alone.
    void SampleTable(uint16_t* table, double n, int32_t full) const;
    // SampleTable with full scale 65535.
    void EvaluateTable16(uint16_t* table, double n) const;
    // The curve as fractions 0 to 1 in values[0] to values[count] (count + 1 floats), count being n rounded up.
    void EvaluateTableFloat(float* values, double n) const;
    // The curve at x = 1 - s, interpolated in a table of 1001 samples that the profile builds on first use.
    double EvaluateAt(double s);
    // The same lookup under the name the tools use.
    double GetValue(double s) { return EvaluateAt(s); }

    // Keys under the prefix followed by "Prof_" (an empty prefix or "Prof_" itself is used as it is). Load returns
    // false, leaving the profile as it was, when fewer than two points are stored; missing keys take defaults.
    bool Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    bool Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    // "count current mode x y x y ... " with a blank after every number.
    cWString ToString() const;
    // Reads the text form; a text of fewer than three words changes nothing.
    void FromString(const cWString& text);

    const cWString& GetName() const { return mName; }
    int32_t GetMode() const { return mMode; }
    int32_t GetCurrent() const { return mCurrent; }
    int32_t PointCount() const { return mPoints.Count(); }
    const cProfilePoint& GetPoint(int32_t index) const { return mPoints[index]; }
    // Entries of the evaluation table, 0 while it is not built.
    int32_t CachedEntryCount() const { return mCache.Count(); }

private:
    void EmptyCache();
    // The two end points (0, 0) and (1, 1), mode 1, current 0.
    void ResetPoints();
    // Replaces the points, mode and current by those of a built-in curve.
    void ApplyPreset(int32_t presetType);

    cWString mName;
    int32_t mMode = kModeLinear;
    int32_t mCurrent = 0;
    cValueArray<cProfilePoint> mPoints{0};
    cValueArray<uint16_t> mCache{0};
};
