#include "foundation/global_objects.h"

#include <cmath>

namespace {

double gSincTable[kSincPhases][kSincTaps];

// Sinc weighted by a Blackman window spanning six taps on each side. The fraction and the tap offset are taken in
// single precision, and so is pi, which is why the weights at whole offsets are tiny rather than exactly 0.
void BuildSincTable() {
    const double pi = double(3.1415927410125732f);
    for (int32_t phase = 0; phase < kSincPhases; phase++) {
        const float a = float(phase) / 256.0f;
        double* weights = gSincTable[phase];
        double sum = 0.0;
        for (int32_t j = -6; j <= 5; j++) {
            const double x = double(float(j) - a);
            double weight = 1.0;
            if (x != 0.0) {
                const double b = x * pi;
                const double c = b / 6.0;
                weight = (0.42 + 0.5 * std::cos(c) + 0.08 * std::cos(2.0 * c)) * std::sin(b) / b;
            }
            weights[j + 6] = weight;
            sum += weight;
        }
        for (int32_t tap = 0; tap < kSincTaps; tap++)
            weights[tap] /= sum;
    }
}

struct cSincTableBuilder {
    cSincTableBuilder() { BuildSincTable(); }
};
CORVANA_FOUNDATION_GLOBAL cSincTableBuilder gSincTableBuilder;

constexpr cLaneMask Lanes(uint32_t value) {
    return cLaneMask{{value, value, value, value}};
}

constinit const cLaneMask kLaneMasks[2][kLaneMaskCount] = {
    {Lanes(0), Lanes(0x00800080), Lanes(0x00FF00FF), Lanes(0xFF000000), Lanes(0x00FFFFFF)},
    {Lanes(0), Lanes(0x00800080), Lanes(0x00FF00FF), Lanes(0xFF000000), Lanes(0x00FFFFFF)},
};

} // namespace

const tSincPhase* GetSincTable() {
    return gSincTable;
}

const cLaneMask* GetLaneMasks(int32_t set) {
    if (set < 0 || set > 1)
        return nullptr;
    return kLaneMasks[set];
}
