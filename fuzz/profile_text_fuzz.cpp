// fuzz-deps: corvana_effects
// Profile curves arrive as one line of text from script commands and exported files ("count current mode x y ...").
// Any text is read, then sampled in the mode it names and in each of the three curve modes: tables and the evaluation
// at a position must stay inside their buffers and their scale. Reading the curve's own text form settles: from then
// on reading and writing change nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "foundation/wide_string.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A table with a guard entry after it, which sampling must not write.
void Sample(cProfile& profile) {
    constexpr uint16_t kGuard = 0xA5A5;
    for (double n : {255.0, 16.5, 1.0, 0.0}) {
        std::vector<uint16_t> table(size_t(std::ceil(n)) + 2, kGuard);
        profile.EvaluateTable16(table.data(), n);
        Check(table.back() == kGuard);
        std::vector<uint16_t> scaled(size_t(std::ceil(n)) + 2, kGuard);
        profile.SampleTable(scaled.data(), n, 100);
        for (size_t i = 0; i + 1 < scaled.size(); ++i)
            Check(scaled[i] <= 100 || scaled[i] == kGuard);
        Check(scaled.back() == kGuard);
    }
    std::vector<float> values(66, -1.0f);
    profile.EvaluateTableFloat(values.data(), 64);
    Check(values[65] == -1.0f);
    for (double s : {-1.0, 0.0, 0.3333, 0.5, 0.9999, 1.0, 2.0, double(NAN)}) {
        const double v = profile.EvaluateAt(s);
        Check(v >= 0.0 && v <= 1.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    cProfile profile;
    profile.FromString(MultiByteToWString(input.c_str(), 1));
    Check(profile.PointCount() >= 2);
    Sample(profile);
    for (int32_t mode = 0; mode <= 2; ++mode) {
        cProfile copy(profile);
        copy.SetMode(mode);
        Sample(copy);
    }

    // Each reading turns at most one point left of x = 0 (which the text lists first) into the start point, and drops
    // inner points that %g rounds onto the end point; after as many readings as there are points the text is stable.
    cWString text = profile.ToString();
    bool settled = false;
    for (int32_t round = 0; round <= profile.PointCount() + 2 && !settled; ++round) {
        cProfile read;
        read.FromString(text);
        const cWString next = read.ToString();
        settled = next == text;
        text = next;
    }
    Check(settled);
    return 0;
}
