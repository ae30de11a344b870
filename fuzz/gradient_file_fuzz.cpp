// fuzz-deps: corvana_effects corvana_config corvana_foundation
// Gradient files (".grd") come from anywhere. Each input is read as such a file: a gradient it gives must pass the
// usability check (so that every table lookup has a stop on each side), must evaluate into a table without reading
// past its stops, and must write and read back to the same stop counts.
#include <cstdint>
#include <cstdlib>

#include "effects/values/gradient.h"
#include "effects/values/gradient_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(kGradientFileMaxBytes) + 16)
        return 0;
    static cFuzzScratchFile scratch("gradient");
    static cFuzzScratchFile copy("gradient-copy");
    scratch.Write(data, size);
    cGradient gradient;
    const int32_t result = ReadGradientFile(cFilePath(MultiByteToWString(scratch.Path().c_str(), 1)), &gradient);
    Check(result >= kGradientFileRead && result <= kGradientFileTooLarge);
    if (result != kGradientFileRead)
        return 0;
    Check(IsUsableGradient(gradient));
    uint32_t colors[256];
    cRGBAPixel pixels[256];
    gradient.EvaluateTable(colors, pixels, 256);
    const cFilePath second(MultiByteToWString(copy.Path().c_str(), 1));
    Check(WriteGradientFile(second, gradient) == 0);
    cGradient again;
    Check(ReadGradientFile(second, &again) == kGradientFileRead);
    Check(again.ColorStopCount() == gradient.ColorStopCount() &&
          again.OpacityStopCount() == gradient.OpacityStopCount());
    return 0;
}
