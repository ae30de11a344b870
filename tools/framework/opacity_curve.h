#pragma once
// An opacity curve: points (x, y) in 0..1, sorted by strictly rising x, from an end point at x = 0 to one at x = 1,
// joined by a cubic, straight lines or one polynomial through every point. It is evaluated into tables of 16-bit
// coverage (entry i stands for x = i / (n - 1), 65535 for full coverage) and kept in configuration files in two text
// forms: prefixed keys inside one section (the editor's presets) and a section of its own (opacity files and tool
// presets). The opacity mappings of the fill tool and the custom brush hold two of them.
#include <cstdint>
#include <vector>

#include "config/config_access.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cConfigFile;

enum eOpacityCurveMode : uint32_t {
    kOpacityCurveCurved = 0,
    kOpacityCurveLinear = 1,
    kOpacityCurvePolynomial = 2,
};

// A curve holds at most this many points: a placement that would pass it does nothing, and a file that names more
// is refused as too large.
inline constexpr int32_t kOpacityCurveMaxPoints = 1000;

class cOpacityCurve {
public:
    // The default curve: (0, 0) and (1, 1), current 0, `Curved`, not selected.
    cOpacityCurve();

    // Back to the default points, current point and mode; the select flag stays.
    void Reset();
    // The point at x gets the value y, or (x, y) is inserted before the first point beyond x; the placed point
    // becomes current. Beyond the last point, or when no memory can be had for it, nothing changes: false.
    bool SetPoint(double x, double y);
    // Removes the current point unless it is an end point; the point before it becomes current.
    void DeleteCurrentPoint();
    // Removes every point strictly between a and b (never an end point).
    void DeletePointsBetween(double a, double b);
    // Left to right (x becomes 1 - x, the same point stays current) and upside down (y becomes 1 - y).
    void Mirror();
    void Invert();
    // The source's points, mode and current point; the select flag stays.
    void CopyFrom(const cOpacityCurve& source);
    // The whole curve, select flag included, exchanged with the other.
    void Swap(cOpacityCurve& other);

    // The n entries of the table from the curve; only entries 0..n - 1 are written.
    void Evaluate(uint16_t* table, int32_t n) const;
    // The curve's value at x in 0..1 by the polynomial through every point (the `Polynomial` mode's form).
    double PolynomialAt(double x) const;

    // The prefixed keys P + "Count", "Current", "Mode", "Select" and "Point_%02d" of one section.
    void ReadKeys(const cConfigFile& file, const cWString& section, const cWString& prefix);
    void WriteKeys(cConfigFile& file, const cWString& section, const cWString& prefix) const;
    // The section of its own ("NumPoint", "Current", "Mode", "Select", "point0" ...), read into a default curve: 1
    // when read, 0 when the section holds fewer than two points (nothing else read) or more than the curve can hold.
    int32_t ReadSection(tConfigFileHandle file, const cWString& section);
    void WriteSection(tConfigFileHandle file, const cWString& section) const;

    int32_t Count() const { return int32_t(mPoints.size()); }
    const cPoint2D& Point(int32_t index) const { return mPoints[size_t(index)]; }
    // Moves a point in place; the caller keeps the x order (the editor's drags limit x between the neighbours).
    void MovePoint(int32_t index, double x, double y);
    void SetEndValue(bool last, double y);
    int32_t Current() const { return mCurrent; }
    // Held to 0..count - 1.
    void SetCurrent(int32_t index);
    uint32_t Mode() const { return mMode; }
    void SetMode(uint32_t mode) { mMode = mode; }
    int32_t Select() const { return mSelect; }
    void SetSelect(int32_t select) { mSelect = select; }

private:
    void NewtonCoefficients(std::vector<double>& coefficients) const;
    double NewtonValue(const std::vector<double>& coefficients, double x) const;

    std::vector<cPoint2D> mPoints;
    int32_t mCurrent = 0;
    uint32_t mMode = kOpacityCurveCurved;
    int32_t mSelect = 0;
};

// The text "%f %f" of a point as the configuration keeps it: two single-precision numbers, what does not parse 0.
cPoint2D ReadOpacityPointText(const cWString& text);
