// fuzz-deps: corvana_formats corvana_image corvana_foundation
// Sun raster files come from anywhere. Each input is probed and read into a fixed image and into one of the probed
// size, under each alpha load mode; the probe bounds the size by what the file's bytes can fill, and a file that is
// read leaves premultiplied pixels.
#include <cstdint>

#include "formats/codecs/raster_files.h"
#include "fuzz/image_fuzz.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("sun");
    // The first byte chooses the alpha load mode (2, premultiplied, for the checks below).
    scratch.Write(data + 1, size - 1);
    const char* path = scratch.Path().c_str();
    const int32_t mode = SetAlphaLoadMode(data[0] % 5);

    cRGBABlock fixed(40, 30);
    fixed.Clear();
    const int32_t read = LoadSunRaster(path, &fixed);
    Check(read == 0 || read == 1);
    if (read == 1 && data[0] % 5 == 2)
        CheckPremultiplied(fixed);
    int32_t width = 0, height = 0, bits = 0;
    if (IsSunRasterFile(path, &width, &height, &bits) == 1) {
        Check(width > 0 && height > 0 && int64_t(width) * height <= 86 * int64_t(size));
        if (int64_t(width) * height <= (int64_t(1) << 20)) {
            cRGBABlock probed(width, height);
            probed.Clear();
            LoadSunRaster(path, &probed);
        }
    }
    SetAlphaLoadMode(mode);
    return 0;
}
