#pragma once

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

    bool operator==(const cColorChannelRange&) const = default;
};
