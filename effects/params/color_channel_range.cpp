#include "effects/params/color_channel_range.h"

namespace {

// a when a < x, else x: an argument that is not a number is stored.
double Smaller(double a, double x) {
    return a < x ? a : x;
}

double Larger(double a, double x) {
    return a > x ? a : x;
}

} // namespace

double cColorChannelRange::SetSoftnessIn(double x) {
    softnessIn = Smaller(toleranceIn, x);
    return softnessIn;
}

double cColorChannelRange::SetToleranceIn(double x) {
    toleranceIn = Smaller(toleranceOut, x);
    softnessIn = Smaller(softnessIn, toleranceIn);
    return toleranceIn;
}

double cColorChannelRange::SetToleranceOut(double x) {
    toleranceOut = Larger(toleranceIn, x);
    softnessOut = Larger(softnessOut, toleranceOut);
    return toleranceOut;
}

double cColorChannelRange::SetSoftnessOut(double x) {
    softnessOut = Larger(toleranceOut, x);
    return softnessOut;
}
