#pragma once
#include <cstdint>

// A band on one colour channel: a fully selected inner part (tolerance in to tolerance out) with soft edges outside it
// (softness in to tolerance in, tolerance out to softness out). The positions are fractions of the channel's range.
// The four setters keep softness in <= tolerance in <= tolerance out <= softness out: an inner value pushes the outer
// value on its side along when it passes it, an outer value is stopped by the inner value on its side.
struct cColorChannelRange {
    double softnessIn = 0;
    double toleranceIn = 0;
    double toleranceOut = 0;
    double softnessOut = 0;
    bool active = false;

    // Each returns the value it stored.
    double SetSoftnessIn(double x);
    double SetToleranceIn(double x);
    double SetToleranceOut(double x);
    double SetSoftnessOut(double x);

    // The band as hue weights, for the keyers and replacers that look a pixel's hue up instead of measuring it: 360
    // entries indexed by trunc(hue x 359), 359 in the core, 0 outside, linear on the soft edges. Positions are taken
    // on a 359-step circle measured from softness in, so a band may wrap past hue 0. An inactive band gives 359
    // everywhere.
    void BuildHueTable(int32_t table[360]) const;
    // The band as byte weights of a channel's 256 values: 255 in the core (tolerance in x 255 to tolerance out x 255),
    // 0 below softness in x 255 (softness in taken as at least 0) and above softness out x 255 (taken as at most 1),
    // truncated straight lines on the soft edges. An inactive band gives 255 everywhere.
    void BuildLevelTable(uint8_t table[256]) const;

    bool operator==(const cColorChannelRange&) const = default;
};
