/*
 * Keeps a profile as the two end heights of a straight line and turns it into copies, text and
 * 16-bit samples. Callers hold an opaque pointer that is really the small struct defined here, so
 * it must come from New or Copy and go back through Delete. Readers take null as the rising ramp,
 * except that Copy hands null back; writers leave null alone. Single values and whole tables share
 * one rounding step, Entry.
 */
#include "tools/framework/tool_profile.h"

#include <cmath>
#include <new>

#include "foundation/wide_string_list.h"

namespace {

// The stand-in curve: a straight line from (0, start) to (1, end).
struct cStraightCurve {
    double start = 0.0;
    double end = 1.0;
    int32_t current = 0;
};

constexpr double kFullScale = 65535.0;

cStraightCurve* Curve(cProfile* profile) {
    return reinterpret_cast<cStraightCurve*>(profile);
}

// The ramp returned for null is one shared constant, so code that changes a curve must check for
// null and go through Curve instead.
const cStraightCurve& CurveOrRamp(const cProfile* profile) {
    static const cStraightCurve kRamp;
    return profile != nullptr ? *reinterpret_cast<const cStraightCurve*>(profile) : kRamp;
}

void ApplyPreset(cStraightCurve& curve, int32_t preset) {
    curve.start = preset == 1 ? 1.0 : 0.0;
    curve.end = preset == 1 ? 0.0 : 1.0;
    curve.current = 0;
}

// Entry j of a table over `count` steps: the line from (0, trunc(end)) to (count, trunc(start)), clamped.
uint16_t Entry(const cStraightCurve& curve, int64_t j, int64_t count) {
    const double b = std::trunc(curve.end * kFullScale);
    const double d = std::trunc(curve.start * kFullScale);
    // On the rising ramp with 1000 steps, entry 250 is 65535 - 16383.75, cut to 49151. Zero steps
    // would divide by zero, so the single entry is the mean of both heights.
    const double value = count == 0 ? std::trunc((b + d) * 0.5) : std::trunc(b + double(j) * (d - b) / double(count));
    // Heights read from text can lie outside 0 to 1; the clamp keeps the conversion to 16 bits in
    // range.
    return uint16_t(std::fmax(std::fmin(value, kFullScale), 0.0));
}

} // namespace

namespace nToolProfile {

cProfile* New(int32_t preset) {
    cStraightCurve* curve = new (std::nothrow) cStraightCurve;
    if (curve == nullptr) {
        return nullptr;
    }
    ApplyPreset(*curve, preset);
    return reinterpret_cast<cProfile*>(curve);
}

cProfile* Copy(const cProfile* profile) {
    if (profile == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<cProfile*>(new (std::nothrow) cStraightCurve(CurveOrRamp(profile)));
}

void Delete(cProfile* profile) {
    delete Curve(profile);
}

void SetPreset(cProfile* profile, int32_t preset) {
    if (profile != nullptr) {
        ApplyPreset(*Curve(profile), preset);
    }
}

bool Differs(const cProfile* a, const cProfile* b) {
    const cStraightCurve& first = CurveOrRamp(a);
    const cStraightCurve& second = CurveOrRamp(b);
    // The current point is left out, and null equals an explicit rising ramp.
    return first.start != second.start || first.end != second.end;
}

double GetValue(const cProfile* profile, double s) {
    const cStraightCurve& curve = CurveOrRamp(profile);
    if (!(s > 0.0)) {
        return Entry(curve, 0, 1000) / kFullScale;
    }
    if (s >= 1.0) {
        return Entry(curve, 1000, 1000) / kFullScale;
    }
    const double v = s * 1000.0;
    // For s = 0.2505 on the rising ramp, v is 250.5, so entries 250 (49151) and 251 (49085) mix to
    // 49118, about 0.7495.
    const int64_t i = int64_t(v);
    const double f = v - double(i);
    return (Entry(curve, i, 1000) * (1.0 - f) + Entry(curve, i + 1, 1000) * f) / kFullScale;
}

cWString ToString(const cProfile* profile) {
    const cStraightCurve& curve = CurveOrRamp(profile);
    return cWString::Format(u"%d %d %d %g %g %g %g ", 2, curve.current, 1, 0.0, curve.start, 1.0, curve.end);
}

void FromString(cProfile* profile, const cWString& text) {
    if (profile == nullptr) {
        return;
    }
    cWStringList tokens;
    text.Split(tokens, u" ");
    if (tokens.Count() <= 2) {
        return;
    }
    cStraightCurve& curve = *Curve(profile);
    ApplyPreset(curve, 0);
    const int32_t count = tokens[0].ToInt();
    for (int32_t i = 0; i < count; ++i) {
        // Point i has its height at token 4 + 2 * i, after three header numbers and its own x. A
        // count larger than the text stops here, and a height not reached keeps its rising-ramp
        // value.
        if (4 + 2 * i >= tokens.Count()) {
            break;
        }
        const double y = tokens[4 + 2 * i].ToDouble();
        if (i == 0) {
            curve.start = y;
        } else if (i == count - 1) {
            curve.end = y;
        }
    }
}

void EvaluateTable16(const cProfile* profile, uint16_t* table, double n) {
    const cStraightCurve& curve = CurveOrRamp(profile);
    // The table needs room for count + 1 entries: n = 2.5 gives count 3 and writes entries 0 to 3.
    const int64_t count = int64_t(std::ceil(n));
    for (int64_t j = 0; j <= count; ++j) {
        table[j] = Entry(curve, j, count);
    }
}

} // namespace nToolProfile
