// fuzz-deps: corvana_foundation
// Frame numbers are typed as time codes ("[-][[[hh:]mm:]ss:]ff"). The first byte picks the clip's rate (the rates
// clips use, and odd ones a damaged setting may give); the rest is the typed text, read in both display modes and
// drawn as a time code. For whole rates a frame that was read must format and read back to itself, up to 21:00:00
// (later times read back as negative frames of the previous day).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/time_code.h"
#include "foundation/wide_string.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

const double kRates[] = {24.0,
                         25.0,
                         30.0,
                         29.97,
                         29.975,
                         23.976,
                         50.0,
                         60.0,
                         1.0,
                         0.5,
                         0.0,
                         -24.0,
                         1e-300,
                         1e300,
                         120.0,
                         std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    const double rate = kRates[data[0] % (sizeof(kRates) / sizeof(kRates[0]))];
    const std::string typed(reinterpret_cast<const char*>(data + 1), size - 1);

    const int32_t narrow = ParseTimeCodeNarrow(typed.c_str(), rate);
    const cWString wide = MultiByteToWString(typed.c_str(), 1);
    (void)ParseTimeCode(wide, rate);
    (void)ParseFrame(wide, rate, 0);
    const int32_t frame = ParseFrame(wide, rate, 1);
    char buffer[256];
    FormatFrameNarrow(buffer, sizeof(buffer), narrow, rate, 1);
    FormatFrameNarrow(buffer, sizeof(buffer), narrow, rate, 0);
    (void)FormatFrameMode(frame, rate, 1);
    cTimeCodePicture picture;
    (void)ComposeTimeCode(typed.c_str(), picture);

    if (rate >= 1.0 && rate <= 120.0 && rate == std::floor(rate) && narrow >= 0 && narrow < 21 * 3600 * rate) {
        const cWString shown = FormatTimeCode(narrow, rate);
        Check(ParseTimeCode(shown, rate) == narrow);
    }
    return 0;
}
