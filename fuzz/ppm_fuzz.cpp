// fuzz-deps: corvana_formats corvana_image corvana_foundation
// PPM files come from anywhere. Each input is probed and read into a fixed image and into one of the probed size;
// the probe bounds the size by the file's bytes, and every pixel read is opaque.
#include <cstdint>

#include "formats/codecs/raster_files.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

namespace {

void CheckPpmOpaque(const cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            Check(image.At(x, y).a == 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("ppm");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    cRGBABlock fixed(40, 30);
    const uint32_t opaque = 0xFF000000u;
    fixed.Fill(&opaque);
    const int32_t read = LoadPpm(path, &fixed);
    Check(read == 0 || read == 1);
    CheckPpmOpaque(fixed);
    int32_t width = 0, height = 0;
    if (IsPpmFile(path, &width, &height) == 1) {
        Check(width > 0 && height > 0 && int64_t(width) * height <= int64_t(size));
        cRGBABlock probed(width, height);
        probed.Fill(&opaque);
        Check(LoadPpm(path, &probed) == 1);
        CheckPpmOpaque(probed);
    }
    return 0;
}
