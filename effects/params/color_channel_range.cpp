#include "effects/params/color_channel_range.h"

namespace {

// a when a < x, else x: an argument that is not a number is stored.
double Smaller(double a, double x) {
    return a < x ? a : x;
}

double Larger(double a, double x) {
    return a > x ? a : x;
}

// A position on the 359-step hue circle: trunc(x), its remainder by 359 made non-negative.
int32_t HueStep(int32_t x) {
    const int32_t r = x % 359;
    return r < 0 ? r + 359 : r;
}

// A band position (a fraction of the turn) on the 359-step circle; a value that is not a number counts as 0.
int32_t HuePosition(double v) {
    const double steps = v * 359.0;
    return HueStep(steps > -1e9 && steps < 1e9 ? int32_t(steps) : 0);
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

void cColorChannelRange::BuildHueTable(int32_t table[360]) const {
    if (!active) {
        for (int32_t k = 0; k < 360; ++k)
            table[k] = 359;
        return;
    }
    const int32_t start = HuePosition(softnessIn);
    const int32_t rise = HueStep(HuePosition(toleranceIn) - start);
    const int32_t core = HueStep(HuePosition(toleranceOut) - start);
    const int32_t end = HueStep(HuePosition(softnessOut) - start);
    int32_t profile[360] = {};
    double level = 0.0;
    for (int32_t k = 0; k < rise; ++k) {
        profile[k] = int32_t(level);
        level += 359.0 / rise;
    }
    for (int32_t k = rise; k < core; ++k)
        profile[k] = 359;
    level = 359.0;
    for (int32_t k = core; k < end; ++k) {
        profile[k] = int32_t(level);
        level -= 359.0 / (end - core);
    }
    for (int32_t k = 0; k < 360; ++k)
        table[(start + k) % 360] = profile[k];
}

void cColorChannelRange::BuildLevelTable(uint8_t table[256]) const {
    if (!active) {
        for (int32_t v = 0; v < 256; ++v)
            table[v] = 255;
        return;
    }
    const double low = Larger(softnessIn, 0.0) * 255.0;
    const double high = Smaller(softnessOut, 1.0) * 255.0;
    const double fullLow = toleranceIn * 255.0;
    const double fullHigh = toleranceOut * 255.0;
    for (int32_t v = 0; v < 256; ++v) {
        double weight = 0.0;
        if (!(v < low) && !(v > high)) {
            if (v >= fullLow && v <= fullHigh)
                weight = 255.0;
            else if (v < fullLow)
                weight = (v - low) / (fullLow - low) * 255.0;
            else
                weight = (high - v) / (high - fullHigh) * 255.0;
        }
        // Bands stored out of order (an edited file) may give weights outside the byte or no number at all.
        table[v] = weight >= 0.0 && weight <= 255.0 ? uint8_t(weight) : uint8_t(weight > 255.0 ? 255 : 0);
    }
}
