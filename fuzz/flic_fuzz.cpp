// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// FLI and FLC animations come from anywhere. Each input is probed, its palette read, and the animation walked with
// frames asked for out of order, so that restarts and every sub-chunk kind meet damaged data. The probe must bound
// the size by the file, and every frame handed back is opaque.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "formats/codecs/flic_file.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("flic");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    int32_t width = 0, height = 0, frames = 0, extra = -1;
    double rate = 0.0;
    const bool probed = FliProbe(path, &width, &height, &frames, &extra, &rate);
    if (probed)
        Check(width > 0 && height > 0 && extra == 0 && rate > 0.0 &&
              int64_t(width) * height <= std::max<int64_t>(kFlicMinPixels, 128 * int64_t(size)));
    cRGBAPixel palette[256];
    const int32_t entries = FliReadPaletteFile(path, palette);
    Check(entries == 0 || entries == 256);

    FliReader* reader = FliOpenReader(path);
    Check((reader != nullptr) == probed);
    if (reader == nullptr)
        return 0;
    // Sizes the input could not back are refused above; the rest are kept small for the fuzzer's speed.
    if (int64_t(width) * height <= (int64_t(1) << 18)) {
        cRGBABlock output(width, height);
        for (const int32_t index : {0, 2, 1, 3, 3, 0, 5, frames})
            if (FliReadFrame(reader, index, &output))
                for (int32_t y = 0; y < output.Height(); ++y)
                    for (int32_t x = 0; x < output.Width(); ++x)
                        Check(output.At(x, y).a == 255);
    }
    cRGBABlock small(7, 5);
    FliReadFrame(reader, 1, &small);
    FliCloseReader(reader);
    return 0;
}
