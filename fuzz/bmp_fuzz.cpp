// fuzz-deps: corvana_formats corvana_image corvana_foundation
// BMP files come from anywhere. Each input is probed and read into a fixed image and, when the probe accepts it and
// the size is modest, into an image of the probed size. A file that is read must leave premultiplied pixels; a
// refusal must say why. The probe refuses sizes beyond what the file holds, so the image it sizes stays small.
#include <cstdint>

#include "formats/codecs/bmp_file.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("bmp");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    cRGBABlock fixed(40, 30);
    CheckRead(ReadBMP, path, fixed);
    int32_t width = 0, height = 0, bits = 0;
    if (ProbeBMP(path, &width, &height, &bits) == 0) {
        Check(width > 0 && height > 0);
        if (int64_t(width) * height <= (1 << 22)) {
            cRGBABlock probed(width, height);
            CheckRead(ReadBMP, path, probed);
        }
    }
    return 0;
}
